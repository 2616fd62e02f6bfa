/*
 * Formats each message into a fixed stack buffer and hands it to the sink kept in an atomic
 * pointer, loaded once so the test and the call agree.
 */
#include "platform/os/log_sink.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace os {

static std::atomic<LogSinkFn> g_sink{nullptr};

void SetLogSink(LogSinkFn sink) { g_sink.store(sink); }

void Log(const char* fmt, ...) {
    char line[1024];
    va_list args;
    va_start(args, fmt);
    vsnprintf(line, sizeof(line), fmt, args);
    va_end(args);
    LogSinkFn sink = g_sink.load();
    if (sink) {
        sink(line);
    } else {
        fprintf(stderr, "%s\n", line);
    }
}

}  // namespace os
