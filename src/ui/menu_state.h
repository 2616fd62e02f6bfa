// The process-wide state of the menu commands and of the GUI input: the online
// flow bytes, the shop and list pages, the player's choice of map and robot
// counts, and the small values the input and drawing keep between frames.
#pragma once

#include <cstdint>

#include "world/infantry.h"  // InfantryCount, which the game set-up writes
#include "world/robot.h"     // RobotCount

// The Car Dealership window stores its window kind as its frame style.
constexpr int32_t MENU_WINDOW_CAR_DEALERSHIP_STYLE = 17;
constexpr uint8_t MAP_POINT_NONE = 255;
constexpr int32_t LOBBY_SYMBOL_COUNT = 20;
constexpr int32_t RECRUIT_PAGE_COUNT = 10;
constexpr int32_t WEAPONS_PAGE_ROWS = 5;
constexpr int32_t MEMBERS_PAGE_ROWS = 8;
constexpr int32_t RECRUIT_PAGE_ROWS = 5;
constexpr int32_t DEALERSHIP_LAST_VEHICLE = 13;
constexpr int32_t LOGIN_PENDING = 0;
constexpr int32_t LOGIN_ACCEPTED = 1;
constexpr int32_t LOGIN_REFUSED = 255;

extern uint8_t lanOnlyMode;
extern uint8_t inGlobalLobby;
extern uint8_t loginState;
extern int32_t weaponsPage, weaponsRow;
extern int32_t membersPage, membersRow;
extern int32_t recruitPage, recruitRow;
extern int32_t lobbySymbolChoice;
extern int32_t brushPage;
extern int32_t dealershipVehicle;
extern int32_t physicsSpawnKind;
extern int32_t drugChoice;
// The map of the current offline game (its files are numbered PlayerChoice + 2), or
// the lobby's game-mode vote; -1 for none.
extern int32_t PlayerChoice;
extern int32_t previousChoice;
// The tile picked on the "Map Selection" window; -1 for none.
extern int32_t selectedMapTile;
// 1 while the robot-choice screen of offline practice is shown.
extern uint8_t robotChoiceActive;
// 1 while the physics editor's panel was handled this frame.
extern uint8_t physicsEditorOpen;
// 1 while the large server finder shows the master server's list.
extern uint8_t useMasterList;
// 0 .. 1: 1 with the strategy camera near the ground.
extern float zoomBlend;
extern uint8_t chatSpeakMode;
extern int32_t ChatScrollOffset;
// The "Practice Offline" map points: hovered, picked, and their previous values.
extern uint8_t mapPointHovered, mapPointPicked, mapPointHoveredBefore, mapPointPickedBefore;
extern uint8_t caretBlink;
// The lobby panel's two hover states.
extern int32_t lobbyHover[2];

// The lobby panel's hover states back to none.
void ClearLobbyHover();
