#include "net/client.h"

// The client's record: the simulation asks it whether a server is connected, so it
// lives apart from the client's loop and handlers, which reach into the GUI.
CClient g_client{};
int32_t StartedGameMap = -1;
