// The file dialogs' browser ("Open City..." and "Save File..."): the cities
// folder listed with the pattern of the chosen file type, rows chosen by a press
// (the name copied into the dialog's name box) and taken by a second press or the
// "Open" button, which loads the city or saves it under that name. The browser
// never leaves the cities folder; the other file dialogs list nothing.
#pragma once

#include <cstdint>

#include "city/city_folder.h"

class CGUI;

struct FileBrowser {
    CityFolderEntry entries[CITY_FOLDER_ENTRIES];
    int32_t count = 0;
    int32_t selected = -1;
    float scroll = 0.0f;  // pixels, 0 or below
    char pattern[32] = {};
    int32_t slot = -1;  // the dialog's window slot; -1 none listed
    int32_t lastPressed = -1;
    double lastPress = 0.0;
    uint8_t wasDown = 0;
};
extern FileBrowser g_fileBrowser;

// A file dialog opened in `slot`: lists the cities folder for the city dialogs.
void OpenFileBrowser(CGUI* gui, int32_t slot);
// The dialog's input while the pointer is over it; false when the window's
// handling ends for this frame (the dialog closed).
bool HandleFileBrowserInput(CGUI* gui, int32_t slot, float x, float y, float cursorX, float cursorY, bool pressed);
// The listing, its header, scroll bar and labels.
void DrawFileBrowser(CGUI* gui, int32_t alpha, float x, float y);
// The "Open" button of the top dialog: the typed or chosen name taken.
void TakeBrowsedFile(CGUI* gui);
// The size column's text: whole kilobytes of 1000 bytes ("%ld KB").
void FileSizeText(int64_t bytes, char* out, int outSize);
