/*
 * Forwards its variable arguments to vfprintf, then flushes stdout after every call.
 */
#include "net/server_output.h"

#include <cstdarg>
#include <cstdio>

void ServerPrint(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    std::vfprintf(stdout, fmt, args);
    va_end(args);
    std::fflush(stdout);
}
