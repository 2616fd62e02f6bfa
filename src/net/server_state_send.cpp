// The state messages' sender until the per-player encodings are in: it says once
// that the server does not mirror its world yet.
#include "net/server_game.h"
#include "net/server_output.h"

void ServerSendStateMessages() {
    static bool told = false;
    if (told) return;
    told = true;
    ServerPrint("CServer::[State messages: not yet]\n");
}
