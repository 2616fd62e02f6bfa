/*
 * Formats each message into a stack buffer, so a handler must copy text it wants to keep;
 * installing a null handler sends messages back to the platform log.
 */
#include "platform/physkit/messages.h"

#include <cstdarg>
#include <cstdio>

#include "platform/os/log_sink.h"

namespace phys {

static MessageFn g_handler = nullptr;
static void* g_handlerUser = nullptr;

void SetMessageHandler(MessageFn handler, void* user) {
    g_handler = handler;
    g_handlerUser = user;
}

void Report(const char* fmt, ...) {
    char text[1024];
    va_list args;
    va_start(args, fmt);
    vsnprintf(text, sizeof(text), fmt, args);
    va_end(args);
    if (g_handler) {
        g_handler(text, g_handlerUser);
    } else {
        os::Log("phys: %s", text);
    }
}

}  // namespace phys
