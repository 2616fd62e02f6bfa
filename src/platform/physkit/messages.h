// The kit's warnings and errors go to one report function that the game can
// install; without one they go to the platform log.
#pragma once

namespace phys {

using MessageFn = void (*)(const char* text, void* user);

void SetMessageHandler(MessageFn handler, void* user);
// printf-style; the text is cut at 1023 characters.
void Report(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

}  // namespace phys
