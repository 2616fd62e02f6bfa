// The city editor's menu commands: entering it, the brush selector's "Next", the
// command points at the selected tile and the road tool's "Construct Road".
#pragma once

class CGUI;

// Command 2: an empty city of the editor's size, the world emptied, and the
// editor's frame in place of the game frame.
void EnterCityEditor(CGUI* gui);
// Command 59's own part: the editor's and the physics editor's bytes cleared.
void LeaveCityEditor();
// Command 42: the brush selector's first shown type moves on while the type after
// the current one is defined.
void NextBrushPage();
// Commands 60 and 61: the selected tile gets the name typed in the top window's
// first control, or loses its name.
void AddCommandPoint(CGUI* gui);
void RemoveCommandPoint();
// Commands 15 and 44 on a grid too small for one block of the generator make it
// the editor's size first.
void PrepareGeneratedCity();

// The console's "play_city NAME": the city "data\cities\NAME.map2" is laid over the
// map of the next offline start. False (logged) for a name that would leave the
// cities folder.
bool ChoosePlayCity(const char* name);
// The offline start's part: the chosen city loaded over the map, once.
void LoadChosenCity();
