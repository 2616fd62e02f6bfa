// The online services as the menus and the console reach them: the log-in
// window's watch over the master's answer, the news picture, the internet server
// list, who's online, rankings, global chat and the gang symbol's conversion and
// upload. The console's "online" command runs the same steps for scripted runs.
#pragma once

#include <cstdint>

class CGUI;

// "Connection Status": an accepted log-in opens the lobby bar and "News", a
// refused one "Login Failed!".
void WatchLoginState(CGUI* gui);
// "News": downloads the picture while it is missing, then shows it.
void WatchNewsPicture(CGUI* gui);
// The server finder's refresh of the internet list (menu command 30, master branch).
void RefreshInternetServers();
// Menu commands 77 and 78.
void UploadGangSymbolCommand();
void ConvertGangSymbolCommand();
// "online login <user> <password>" | "online lan" | "online internet" | "online join <row>"
// | "online whos" | "online ranks" | "online symbol" | "online upload" | "online news"
// | "online status" | "online frames" (the frames since the last ask, the longest
// of them and the master client's longest step in them, then counting starts
// again); a wrong line is answered on the console.
void RunOnlineCommand(const char* word, const char* rest);
