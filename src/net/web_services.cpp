/*
 * Fetches the master server's address and the news picture, and uploads the gang symbol, without
 * waiting for the network. Each job starts a transfer in one call and collects its result in a
 * later one, so the functions are meant to be called repeatedly. The two downloads keep their slot
 * and retry time in the caller's WebFetch, where a negative slot means no transfer is running; the
 * upload keeps its slot here. Failed downloads wait longer before each new try, while a failed
 * upload is just reported.
 */
#include "net/web_services.h"

#include <sys/stat.h>

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "net/web_browser.h"
#include "net/web_transfer.h"

const char* const NEWS_IMAGE_FILE = "data/cache/tempnews.tga";
const char* const GANG_SYMBOL_UPLOAD_FILE = "data/cache/gangsymbols/1.jpg";

namespace {

constexpr long kConnectTimeoutMs = 5000;
constexpr long kPageTimeoutMs = 15000;
constexpr long kFileTimeoutMs = 30000;
constexpr int kMasterAddressChars = 29;
constexpr int kNewsImageLargestSide = 2048;

// Negative while no upload runs. It allows one upload at a time and is released by
// PollGangSymbolUpload.
int32_t s_uploadSlot = -1;

// A variable that is set but empty counts as unset.
const char* Setting(const char* name, const char* fallback) {
    const char* value = std::getenv(name);
    return value && *value ? value : fallback;
}

// The attribute makes the compiler check the arguments against the format string.
void Print(WebPrintFn print, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
// Text beyond 699 characters is cut, and a null print function drops the line.
void Print(WebPrintFn print, const char* fmt, ...) {
    char text[700];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(text, sizeof(text), fmt, args);
    va_end(args);
    if (print) print(text);
}

// Host text without the trailing slash, so the fixed paths join cleanly.
void JoinAddress(char* out, size_t size, const char* host, const char* path) {
    // Expects the path to begin with a slash: "host//" and "/page" join to "host/page".
    size_t length = std::strlen(host);
    while (length > 0 && host[length - 1] == '/') --length;
    std::snprintf(out, size, "%.*s%s", int(length), host, path);
}

// The waits run to one, two, four and eight times WEB_RETRY_FIRST_MS and so on, up to
// WEB_RETRY_LAST_MS. Callers set backoffMs to 0 on success, which starts the series again.
void Backoff(WebFetch* fetch, double now) {
    fetch->backoffMs = fetch->backoffMs <= 0.0 ? WEB_RETRY_FIRST_MS : fetch->backoffMs * 2.0;
    if (fetch->backoffMs > WEB_RETRY_LAST_MS) fetch->backoffMs = WEB_RETRY_LAST_MS;
    fetch->nextTry = now + fetch->backoffMs;
}

bool AcceptNewsImage(const char* path, const char** why) { return IsNewsImageFile(path, why); }

}  // namespace

void MasterPageAddress(char* out, size_t size) {
    JoinAddress(out, size, Setting("BX_MASTER_WEB_HOST", "http://www.krovane.com"), "/brontax/MasterServer.html");
}

// Takes the first line that is not blank, so "  host-a:7000 \r\nnotes" gives "host-a:7000". A null
// body is treated as an empty page. On failure the output is empty and why holds the reason; on
// success why is left alone.
bool ParseMasterAddressPage(const char* body, char* out, size_t size, const char** why) {
    out[0] = 0;
    const char* start = body ? body : "";
    while (*start == ' ' || *start == '\t' || *start == '\r' || *start == '\n') ++start;
    if (!*start) return *why = "the page is empty", false;
    if (*start == '<') return *why = "the page is HTML, not an address", false;
    size_t length = 0;
    while (start[length] && start[length] != '\r' && start[length] != '\n' && length < size_t(kMasterAddressChars))
        ++length;
    while (length > 0 && (start[length - 1] == ' ' || start[length - 1] == '\t')) --length;
    for (size_t i = 0; i < length; ++i) {
        // isalnum is undefined for negative values, which a plain char above 127 can have.
        const unsigned char c = static_cast<unsigned char>(start[i]);
        if (!std::isalnum(c) && c != '.' && c != '-' && c != ':')
            return *why = "the page holds characters no host name has", false;
    }
    // The extra one is for the terminating zero.
    if (length + 1 > size) return *why = "the address is too long", false;
    std::memcpy(out, start, length);
    out[length] = 0;
    return true;
}

// Returns true in the one call that collects a good address, with the address in out. A false
// result covers waiting, running and failed alike, so the caller simply calls again.
bool ResolveMasterServer(WebFetch* fetch, double now, char* out, size_t size, WebPrintFn print) {
    if (fetch->slot < 0) {
        if (now < fetch->nextTry) return false;
        WebTransferRequest request{};
        request.kind = WEB_GET_TO_MEMORY;
        MasterPageAddress(request.address, sizeof(request.address));
        request.maxBytes = WEB_BODY_LENGTH;
        request.connectTimeoutMs = kConnectTimeoutMs;
        request.totalTimeoutMs = kPageTimeoutMs;
        fetch->slot = StartWebTransfer(request);
        // With no slot obtained the retry time is left as it was, so the next call may try again
        // at once.
        if (fetch->slot < 0) return false;
        Print(print, "Attempting to resolve IP address of Krovane Master Server...");
        Print(print, "*Resolving Master IP - '%s'", request.address);
        return false;
    }
    static WebTransferResult result;
    if (PollWebTransfer(fetch->slot, &result) != WEB_DONE) return false;
    // Released before the result is judged, so after a failure a later call starts a new transfer
    // instead of polling a finished one.
    fetch->slot = -1;
    // Holds the transfer's own error, which the parser replaces if the page arrived but has no
    // usable address.
    const char* why = result.error;
    if (result.ok && ParseMasterAddressPage(result.body, out, size, &why)) {
        Print(print, "Master Server IP: '%s'", out);
        fetch->backoffMs = 0.0;
        return true;
    }
    Backoff(fetch, now);
    Print(print, "WARNING: Failed to reach Master Server! (%s; trying again in %.0f s)", why,
          fetch->backoffMs / 1000.0);
    return false;
}

// Reads just the 18-byte TGA header, not the pixels. A file that cannot be opened counts as 0
// bytes read and is reported as too short.
bool IsNewsImageFile(const char* path, const char** why) {
    FILE* file = std::fopen(path, "rb");
    uint8_t header[18] = {};
    const size_t got = file ? std::fread(header, 1, sizeof(header), file) : 0;
    if (file) std::fclose(file);
    if (got != sizeof(header)) return *why = "not a TGA picture (too short)", false;
    const uint8_t type = header[2];
    // TGA stores sizes with the low byte first: bytes 0 and 2 give 0 + 2 * 256 = 512.
    const int width = header[12] | (header[13] << 8), height = header[14] | (header[15] << 8);
    const uint8_t bits = header[16];
    // Accepts no colour map, and true colour either uncompressed (type 2) or run-length encoded
    // (type 10), with 24 or 32 bits per pixel.
    if (header[1] != 0 || (type != 2 && type != 10) || (bits != 24 && bits != 32))
        return *why = "not a TGA picture (no true-colour header)", false;
    if (width < 1 || height < 1 || width > kNewsImageLargestSide || height > kNewsImageLargestSide)
        return *why = "not a TGA picture the game draws (size)", false;
    return true;
}

bool DownloadNewsImage(WebFetch* fetch, double now, WebPrintFn print) {
    struct stat info {};
    // A picture already on disk counts as success without a request, so a new one is fetched only
    // after the file is gone. The disk is not looked at while a transfer is running.
    if (fetch->slot < 0 && stat(NEWS_IMAGE_FILE, &info) == 0 && S_ISREG(info.st_mode)) return true;
    if (fetch->slot < 0) {
        if (now < fetch->nextTry) return false;
        WebTransferRequest request{};
        request.kind = WEB_GET_TO_FILE;
        JoinAddress(request.address, sizeof(request.address), Setting("BX_NEWS_WEB_HOST", WebSiteAddress()),
                    "/GAME_news/Current_News.tga");
        std::snprintf(request.file, sizeof(request.file), "%s", NEWS_IMAGE_FILE);
        request.maxBytes = NEWS_IMAGE_MAX_BYTES;
        request.connectTimeoutMs = kConnectTimeoutMs;
        request.totalTimeoutMs = kFileTimeoutMs;
        request.accept = AcceptNewsImage;
        // The result is ignored because the call also fails when the directory already exists. It
        // creates just this last level, so data itself must be there.
        mkdir("data/cache", 0755);
        fetch->slot = StartWebTransfer(request);
        if (fetch->slot >= 0)
            Print(print, "Attempting to Downloading file '%s' -> '%s'", request.address, NEWS_IMAGE_FILE);
        return false;
    }
    static WebTransferResult result;
    if (PollWebTransfer(fetch->slot, &result) != WEB_DONE) return false;
    fetch->slot = -1;
    if (result.ok) {
        Print(print, "File download success! %llu Bytes", static_cast<unsigned long long>(result.bytes));
        fetch->backoffMs = 0.0;
        return true;
    }
    Backoff(fetch, now);
    Print(print, "ERROR! - News download failed: %s (code %d, status %d); trying again in %.0f s", result.error,
          result.curlCode, result.status, fetch->backoffMs / 1000.0);
    return false;
}

// True means the upload has started; its outcome comes from PollGangSymbolUpload. Without that
// polling the slot stays taken and further uploads are refused.
bool UploadGangSymbol(int32_t accountId, WebPrintFn print) {
    if (s_uploadSlot >= 0) {
        Print(print, "CGameEngine::[Upload refused: an upload is still running]");
        return false;
    }
    WebTransferRequest request{};
    request.kind = WEB_FTP_UPLOAD;
    char path[64];
    // An account id of 0 or less uploads under the name 1.jpg.
    std::snprintf(path, sizeof(path), "/gang_symbols/%d.jpg", accountId > 0 ? accountId : 1);
    JoinAddress(request.address, sizeof(request.address), Setting("BX_FTP_HOST", "ftp://ftp.krovane.com"), path);
    std::snprintf(request.file, sizeof(request.file), "%s", GANG_SYMBOL_UPLOAD_FILE);
    // "/gang_symbols/" is 14 characters long, so path + 14 is the bare file name, such as 42.jpg.
    Print(print, "CGameEngine::[Uploading custom gang symbol '%s' '%s' '%s'...]", request.address,
          GANG_SYMBOL_UPLOAD_FILE, path + 14);
    struct stat info {};
    // Checked before a transfer slot is requested, so a missing file occupies none.
    if (stat(GANG_SYMBOL_UPLOAD_FILE, &info) != 0 || !S_ISREG(info.st_mode)) {
        Print(print, "CGameEngine::[Upload refused: '%s' is missing; convert the gang symbol first]",
              GANG_SYMBOL_UPLOAD_FILE);
        return false;
    }
    Print(print, "CGameEngine::[Gang symbol file size = %lld]", static_cast<long long>(info.st_size));
    std::snprintf(request.user, sizeof(request.user), "%s", Setting("BX_FTP_USER", "BX_Client"));
    std::snprintf(request.password, sizeof(request.password), "%s", Setting("BX_FTP_PASSWORD", "klebrund"));
    request.maxBytes = GANG_SYMBOL_MAX_BYTES;
    request.connectTimeoutMs = kConnectTimeoutMs;
    request.totalTimeoutMs = kFileTimeoutMs;
    s_uploadSlot = StartWebTransfer(request);
    if (s_uploadSlot < 0) Print(print, "CGameEngine::[Upload refused: no transfer slot free]");
    return s_uploadSlot >= 0;
}

void PollGangSymbolUpload(WebPrintFn print) {
    static WebTransferResult result;
    // The idle test comes first, so a negative slot is not polled.
    if (s_uploadSlot < 0 || PollWebTransfer(s_uploadSlot, &result) != WEB_DONE) return;
    // Cleared on success and failure alike, which lets the next upload start.
    s_uploadSlot = -1;
    if (result.ok)
        Print(print, "CGameEngine::[Upload success!]");
    else
        Print(print, "CGameEngine::[Upload failed! %d %s]", result.curlCode, result.error);
}
