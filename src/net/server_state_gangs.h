// The server's gang status (87) and territory (80) messages, each found once
// per sending against one copy for all players.
#pragma once

// Every actor's paths and every tile as never sent.
void ClearSentGangCopies();
// Message 87 to each player: its gang's money, respect, gangster and vehicle
// counts and the changed paths of its gang's actors.
void SendGangStatus();
// Message 80 to all: the tiles whose owner or kind changed since the last one.
void SendTerritoryChanges();
