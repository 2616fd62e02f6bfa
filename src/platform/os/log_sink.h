// The platform layers report through one sink that the game installs at start-up,
// so their lines land in the game's log. Without a sink they go to stderr.
#pragma once

namespace os {

using LogSinkFn = void (*)(const char* line);

void SetLogSink(LogSinkFn sink);
// printf-style; the text is cut at 1023 characters.
void Log(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

}  // namespace os
