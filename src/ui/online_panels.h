// The panels of the master-server windows: the log-in form's labels and its
// note that the log-in travels unencrypted, the log-in progress and failure, the
// global lobby bar (chat and connection clock), who's online, the news picture,
// the account page, the gang page and the rankings. They draw what the master
// client received and change nothing. The account picture is the player's
// converted gang symbol; the failure note and the gang page have pictures of
// their own from the GUI folder. Each is loaded on its first use.
#pragma once

#include <cstdint>

class CGUI;

// Draws the panel of that kind at (x, y); false for a kind that is not one of these.
bool DrawOnlinePanel(CGUI* gui, int32_t kind, int32_t alpha, float x, float y);

// The account picture is read again at its next use (after a new gang symbol was converted).
void ForgetAccountPicture(CGUI* gui);
