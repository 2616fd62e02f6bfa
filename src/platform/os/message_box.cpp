/*
 * Logs each box before calling the presenter, so its text is on record while the box waits for the
 * user; null strings become empty first, for the log and the presenter alike.
 */
#include "platform/os/message_box.h"

#include <atomic>

#include "platform/os/log_sink.h"

namespace os {

static std::atomic<MessageBoxPresenterFn> g_presenter{nullptr};

void SetMessageBoxPresenter(MessageBoxPresenterFn presenter) { g_presenter.store(presenter); }

void ShowMessageBox(const char* title, const char* text, MessageBoxIcon icon) {
    if (!title) {
        title = "";
    }
    if (!text) {
        text = "";
    }
    Log("MessageBox::['%s' %s]", title, text);
    MessageBoxPresenterFn presenter = g_presenter.load();
    if (presenter) {
        presenter(title, text, icon);
    }
}

}  // namespace os
