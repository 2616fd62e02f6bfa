// Message boxes. Every box is logged; it is shown only when a presenter (the
// window layer's) has been installed, so a headless run never blocks on one.
#pragma once

namespace os {

enum class MessageBoxIcon { Information, Warning, Stop };

// Shows the box and returns when the user has closed it.
using MessageBoxPresenterFn = void (*)(const char* title, const char* text, MessageBoxIcon icon);

void SetMessageBoxPresenter(MessageBoxPresenterFn presenter);
void ShowMessageBox(const char* title, const char* text, MessageBoxIcon icon);

}  // namespace os
