/*
 * Holds the single copy of the values that the menu commands, the GUI input and the window
 * building share as plain globals, set here to their state at program start.
 */
#include "ui/menu_state.h"

uint8_t lanOnlyMode = 0;
uint8_t inGlobalLobby = 0;
uint8_t loginState = LOGIN_PENDING;
int32_t weaponsPage = 0, weaponsRow = 0;
int32_t membersPage = 0, membersRow = 0;
int32_t recruitPage = 0, recruitRow = 0;
int32_t lobbySymbolChoice = 0;
int32_t brushPage = 0;
int32_t dealershipVehicle = 0;
int32_t physicsSpawnKind = 0;
int32_t drugChoice = 0;
int32_t PlayerChoice = -1;
int32_t previousChoice = -1;
int32_t selectedMapTile = -1;
uint8_t robotChoiceActive = 0;
uint8_t physicsEditorOpen = 0;
uint8_t useMasterList = 0;
float zoomBlend = 1.0f;
uint8_t chatSpeakMode = 0;
int32_t ChatScrollOffset = 0;
uint8_t mapPointHovered = MAP_POINT_NONE, mapPointPicked = MAP_POINT_NONE;
uint8_t mapPointHoveredBefore = MAP_POINT_NONE, mapPointPickedBefore = MAP_POINT_NONE;
uint8_t caretBlink = 0;
int32_t lobbyHover[2] = {0, 0};

// Returns both entries to their starting value of 0; opening the lobby window runs this through
// AfterLobby.
void ClearLobbyHover() { lobbyHover[0] = lobbyHover[1] = 0; }
