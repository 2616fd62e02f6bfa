// HTTP and FTP transfers with libcurl on one worker thread, so that no transfer
// ever holds up a frame: a caller starts a transfer and polls it each frame.
// Every transfer has a connect and a total time limit, a size limit, allows only
// its own protocols and follows no redirect; an HTTP answer counts only with
// status 200. A download to a file is written to "<file>.part" and renamed over
// the file once whole, so a failed transfer never replaces a good file.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int WEB_ADDRESS_LENGTH = 512;
constexpr int WEB_PATH_LENGTH = 260;
constexpr int WEB_BODY_LENGTH = 1024;  // a page read into memory is at most this long
constexpr int WEB_TRANSFER_SLOTS = 4;

enum WebTransferKind : uint8_t {
    WEB_GET_TO_MEMORY = 0,  // HTTP(S) GET into the transfer's body
    WEB_GET_TO_FILE,        // HTTP(S) GET into a file
    WEB_FTP_UPLOAD,         // FTP upload of a file
};

enum WebTransferState : uint8_t {
    WEB_IDLE = 0,
    WEB_RUNNING,
    WEB_DONE,
};

struct WebTransferResult {
    bool ok;
    int32_t curlCode;                // libcurl's code, 0 for success
    int32_t status;                  // HTTP status or FTP reply code, 0 when none arrived
    uint64_t bytes;                  // bytes moved
    char error[160];                 // why it failed, for the log
    char body[WEB_BODY_LENGTH + 1];  // WEB_GET_TO_MEMORY: the answer, zero-terminated
};

struct WebTransferRequest {
    WebTransferKind kind;
    char address[WEB_ADDRESS_LENGTH];
    char file[WEB_PATH_LENGTH];  // the download's target, or the upload's source
    char user[64];               // FTP log-in; never logged
    char password[64];
    uint64_t maxBytes;  // a longer answer is refused
    long connectTimeoutMs;
    long totalTimeoutMs;
    // WEB_GET_TO_FILE: checks the whole download before it replaces the file (may be null).
    bool (*accept)(const char* path, const char** why);
};

// Queues a transfer; its slot (0 .. WEB_TRANSFER_SLOTS - 1), or -1 when every slot is busy.
int32_t StartWebTransfer(const WebTransferRequest& request);
// WEB_RUNNING while it runs; WEB_DONE once with its result, after which the slot is free.
WebTransferState PollWebTransfer(int32_t slot, WebTransferResult* result);
// Runs one transfer on the calling thread (the worker's own step; tests and tools use it too).
void RunWebTransfer(const WebTransferRequest& request, WebTransferResult* result);
// Stops the worker after its current transfer (at exit).
void StopWebTransfers();
