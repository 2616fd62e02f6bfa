// The HUD's drawn messages: the floating texts anchored at world points, which
// climb and fade, and the centre message, which fades out under the top edge.
#include <cstring>

#include "ui/gui.h"
#include "ui/gui_host.h"
#include "ui/gui_text.h"
#include "ui/hud.h"
#include "ui/notifications.h"

// Draws straight from the notification table and changes nothing in it.
void DrawFloatingNotifications(CGUI* gui) {
    CTextureFont* font = gui->m_fonts[GUI_FONT_ARIAL_7];
    int32_t w = 0, h = 0;
    GuiScreenSize(&w, &h);
    for (const GuiNotification& notification : gui->m_notifications.notifications) {
        // Free slots are skipped, and so are points behind the camera, which would otherwise
        // project into view.
        if (!notification.used || !HudInFront(notification.position)) continue;
        int32_t tw = 0, th = 0;
        GuiTextSize(font, notification.text, &tw, &th);
        float sx = 0, sy = 0;
        HudProject(notification.position, &sx, &sy);
        // The layout needs the measured text size and the projected point, so both calls come
        // before it. It returns the positions and colours of text and shadow alike.
        const NotificationLabel label = LayOutNotification(notification, sx, sy, tw, th, w);
        GuiDrawText(font, float(label.shadowX), float(label.shadowY), label.shadowColour, notification.text);
        GuiDrawText(font, float(label.x), float(label.y), label.colour, notification.text);
    }
}

void DrawCenterMessage(CGUI* gui) {
    NotificationTables& tables = gui->m_notifications;
    if (tables.centerFade <= 0.0f) return;
    // The fade is written into the colour's alpha before PackColour reads it; without this the
    // text would not fade along with its shadow.
    tables.centerColour[3] = tables.centerFade;
    CTextureFont* font = gui->m_fonts[GUI_FONT_IMPACT_24];
    int32_t w = 0, h = 0;
    GuiScreenSize(&w, &h);
    const float x = float(w / 2 - GuiTextWidth(font, tables.centerText) / 2);
    // The shadow's alpha peaks at 130 for a fade of 1, and a fade of 0.5 gives 65.
    GuiDrawText(font, x + 3.0f, 203.0f, GuiArgb(int32_t(tables.centerFade * 130.0f), 0, 0, 0), tables.centerText);
    GuiDrawText(font, x, 200.0f, PackColour(tables.centerColour), tables.centerText);
}
