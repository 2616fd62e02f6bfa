// The game's uses of the web and FTP servers, each a transfer on the worker of
// net/web_transfer.h polled once a frame: the master server's address from the
// maker's page, the news image, the gang-symbol upload. A failed fetch is tried
// again after a back-off that doubles up to a minute.
//
// Settings (environment): BX_MASTER_WEB_HOST (the page's host, http or https,
// default "http://www.krovane.com"), BX_NEWS_WEB_HOST (default: the web site of
// BX_WEB_SITE), BX_FTP_HOST (default "ftp://ftp.krovane.com"), BX_FTP_USER and
// BX_FTP_PASSWORD (defaults "BX_Client" and "klebrund").
#pragma once

#include <cstddef>
#include <cstdint>

constexpr double WEB_RETRY_FIRST_MS = 2000.0;
constexpr double WEB_RETRY_LAST_MS = 60000.0;
constexpr uint64_t NEWS_IMAGE_MAX_BYTES = 4u << 20;
constexpr uint64_t GANG_SYMBOL_MAX_BYTES = 1u << 20;
extern const char* const NEWS_IMAGE_FILE;          // "data/cache/tempnews.tga"
extern const char* const GANG_SYMBOL_UPLOAD_FILE;  // "data/cache/gangsymbols/1.jpg"

// One repeating fetch: its transfer slot (-1 none) and when it may start again.
struct WebFetch {
    int32_t slot = -1;
    double nextTry = 0.0;
    double backoffMs = 0.0;
};

// Where the lines go: the console in the game, standard output on a server.
using WebPrintFn = void (*)(const char* text);

// The master-address page's address.
void MasterPageAddress(char* out, size_t size);
// The page's body as a master address: the first line, trimmed, cut to 29
// characters; refused (false, `why` set) when empty, HTML or not a host name.
bool ParseMasterAddressPage(const char* body, char* out, size_t size, const char** why);
// Starts or polls the fetch of the master's address; true once `out` holds it.
bool ResolveMasterServer(WebFetch* fetch, double now, char* out, size_t size, WebPrintFn print);

// Starts the news image's download unless one runs or waits for its back-off;
// polls it. True once the image file is there and whole (a TGA picture).
bool DownloadNewsImage(WebFetch* fetch, double now, WebPrintFn print);
// Whether a file holds a TGA picture the game draws (checked before it replaces the cache).
bool IsNewsImageFile(const char* path, const char** why);

// Starts the upload of the converted gang symbol as "<id>.jpg" under "gang_symbols/"
// (id: the account's database id, 1 when not logged in); false, with a line,
// when the file is missing or a transfer runs. PollGangSymbolUpload reports the end.
bool UploadGangSymbol(int32_t accountId, WebPrintFn print);
void PollGangSymbolUpload(WebPrintFn print);
