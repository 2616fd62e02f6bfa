// "Apply & Save Settings" of the "Video Settings" window: each control's value
// into its own slot of "Settings.set" and its console variable, the display
// settings applied and the file written.
#include "base/console_variables.h"
#include "base/settings_files.h"
#include "ui/gui.h"
#include "ui/gui_host.h"
#include "ui/menu_commands.h"

namespace {

// The slider value is multiplied by the maximum and then held between both limits, so 0.5 gives
// 1900, while 0.2 gives 760 and is raised to 1000.
constexpr float kViewDistanceMin = 1000.0f;
constexpr float kViewDistanceMax = 3800.0f;

enum ValueOf { SELECTION, BOX_OFF, BOX_STATE, VIEW_DISTANCE, SLIDER };

// The caption is the key handed to FindControl, so its padding spaces and dashes are part of it
// and have to change together with the window's control. Slot numbers do not follow the row order,
// and slot 2 has no row, so applying leaves it alone.
struct SettingRow {
    const char* caption;
    ValueOf value;
    int slot;
    int variable;
};

constexpr SettingRow kSettings[] = {
    {"Screen Resolution", SELECTION, 0, GV_RESOLUTION},
    {" Run in Fullscreen", BOX_OFF, 1, GV_WINDOWED},
    {"Shader Quality", SELECTION, 8, GV_O_SHADER_QUALITY},
    {"Texture Resolution", SELECTION, 3, GV_O_TEX_QUALITY},
    {"Post Processing", SELECTION, 4, GV_O_POST_PROCESS},
    {"Water Quality", SELECTION, 5, GV_O_WATER_QUALITY},
    {"Fullscreen Antialiasing", SELECTION, 7, GV_O_FSAA},
    {"Terrain Quality", SELECTION, 6, GV_O_TERRAIN_QUALITY},
    {" Display FPS Counter", BOX_STATE, 11, GV_SHOWFPS},
    {" Render Humans", BOX_STATE, 12, GV_O_HUMANS},
    {"-         View Distance         +", VIEW_DISTANCE, 9, GV_O_VIEW_DIST},
    {"-      God Ray Quality      +", SLIDER, 10, GV_O_GOD_RAY_AMT},
};

float ValueFrom(const CGUIControl& control, ValueOf value) {
    switch (value) {
        case SELECTION:
            return control.selection;
        case BOX_OFF:
            // Inverted because the box asks for fullscreen while the variable holds windowed: a
            // ticked box stores 0, a clear one stores 1.
            return control.state == 0 ? 1.0f : 0.0f;
        case BOX_STATE:
            return float(control.state);
        case VIEW_DISTANCE: {
            float distance = control.sliderValue * kViewDistanceMax;
            if (distance < kViewDistanceMin) distance = kViewDistanceMin;
            if (distance > kViewDistanceMax) distance = kViewDistanceMax;
            return distance;
        }
        case SLIDER:
            return control.sliderValue;
    }
    return 0.0f;
}

}  // namespace

void ApplyVideoSettings(CGUI* gui) {
    const int32_t slot = FindOpenWindow(gui, "Video Settings");
    if (slot < 0) return;
    for (const SettingRow& row : kSettings) {
        const CGUIControl* control = FindControl(gui, slot, row.caption);
        // A control that is not found leaves its slot and its console variable at their previous
        // values.
        if (!control) continue;
        const float value = ValueFrom(*control, row.value);
        SettingsFile[row.slot] = value;
        ConsoleVariables[row.variable].value = value;
        if (row.variable == GV_WINDOWED) GuiSetWindowed(value != 0.0f ? 1 : 0);
    }
    // Runs after the loop, once the variables and the windowed flag hold their new values.
    GuiApplyDisplaySettings();
    SaveSettingsFile("Settings.set");
}
