// A routine whose full work comes with a later piece of the world logs that once,
// the first time the running game reaches it.
#pragma once

void LogWaitingOnce(bool* told, const char* what);
