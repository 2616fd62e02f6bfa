// The dedicated server's standard-output lines: printed and flushed at once so
// a host piping them to a file or a supervisor sees each line as it happens.
#pragma once

void ServerPrint(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
