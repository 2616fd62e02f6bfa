/*
 * Runs queued HTTP downloads and FTP uploads through libcurl, one after another, on a background
 * thread. StartWebTransfer copies a request into a free slot and wakes the worker, which runs it
 * through RunWebTransfer and stores the result in the same slot, where PollWebTransfer collects it
 * and frees the slot. The slots and the stop flag are shared under one mutex, which is not held
 * during a transfer, so starting and polling do not wait for the network. StopWebTransfers is
 * final: later starts get -1.
 */
#include "net/web_transfer.h"

#include <curl/curl.h>
#include <sys/stat.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

namespace {

// The state goes from WEB_IDLE to WEB_RUNNING in StartWebTransfer, to WEB_DONE in Run and back in
// PollWebTransfer. `queued` is true only until the worker picks the request up, so a waiting
// transfer already reports WEB_RUNNING.
struct Slot {
    WebTransferState state;
    bool queued;
    WebTransferRequest request;
    WebTransferResult result;
};

struct Worker {
    std::mutex mutex;
    std::condition_variable wake;
    std::thread thread;
    bool stop = false;
    std::atomic<bool> abandon{false};  // set at exit: the running transfer ends at once
    Slot slots[WEB_TRANSFER_SLOTS] = {};

    ~Worker() { Stop(); }

    // Can be called twice, by StopWebTransfers and then by the destructor: after the first join
    // the thread is no longer joinable.
    void Stop() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            stop = true;
        }
        abandon = true;
        wake.notify_all();
        if (thread.joinable()) thread.join();
    }

    void Run() {
        for (;;) {
            int32_t next = -1;
            WebTransferRequest request;
            {
                std::unique_lock<std::mutex> lock(mutex);
                // The lowest queued slot goes first, not the oldest request: with slots 1 and 3
                // waiting, 1 runs next.
                wake.wait(lock, [this, &next] {
                    for (int32_t i = 0; i < WEB_TRANSFER_SLOTS && next < 0; ++i)
                        if (slots[i].queued) next = i;
                    return stop || next >= 0;
                });
                // Stop wins over waiting work, so requests still queued at exit are not run.
                if (stop) return;
                slots[next].queued = false;
                request = slots[next].request;
            }
            static WebTransferResult result;
            RunWebTransfer(request, &result);
            // Result and state change under one lock, so a poll that sees WEB_DONE also sees the
            // whole result. The slot could not be reused meanwhile, as it was still WEB_RUNNING.
            std::lock_guard<std::mutex> lock(mutex);
            slots[next].result = result;
            slots[next].state = WEB_DONE;
        }
    }
};

Worker s_worker;

struct Sink {
    const WebTransferRequest* request;
    WebTransferResult* result;
    FILE* file;
    bool tooLong;
};

size_t WriteBlock(char* data, size_t size, size_t count, void* user) {
    Sink* sink = static_cast<Sink*>(user);
    const size_t bytes = size * count;
    // Tested before anything is stored: with a limit of 1024 and 1000 bytes held, a block of 24
    // fits and one of 25 is refused.
    if (sink->result->bytes + bytes > sink->request->maxBytes) {
        sink->tooLong = true;
        return 0;  // aborts the transfer
    }
    if (sink->request->kind == WEB_GET_TO_MEMORY) {
        std::memcpy(sink->result->body + sink->result->bytes, data, bytes);
        sink->result->body[sink->result->bytes + bytes] = 0;
    } else if (!sink->file || std::fwrite(data, 1, bytes, sink->file) != bytes) {
        return 0;
    }
    sink->result->bytes += bytes;
    return bytes;
}

// A non-zero return makes libcurl abort the transfer. The flag is atomic because it is read here
// without the mutex.
int Progress(void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t) { return s_worker.abandon ? 1 : 0; }

size_t ReadBlock(char* data, size_t size, size_t count, void* user) {
    Sink* sink = static_cast<Sink*>(user);
    const size_t got = std::fread(data, 1, size * count, sink->file);
    sink->result->bytes += got;
    return got;
}

void Fail(WebTransferResult* result, const char* why) {
    result->ok = false;
    std::snprintf(result->error, sizeof(result->error), "%.*s", int(sizeof(result->error) - 1), why);
}

}  // namespace

// Blocks until the transfer ends. `result` is cleared first, so each early return leaves only the
// error text set.
void RunWebTransfer(const WebTransferRequest& request, WebTransferResult* result) {
    std::memset(result, 0, sizeof(*result));
    static std::once_flag global;
    std::call_once(global, [] { curl_global_init(CURL_GLOBAL_ALL); });  // cleaned up by StopWebTransfers
    Sink sink{&request, result, nullptr, false};
    char part[WEB_PATH_LENGTH + 8] = {};
    uint64_t uploadSize = 0;
    if (request.kind == WEB_GET_TO_FILE) {
        std::snprintf(part, sizeof(part), "%s.part", request.file);
        sink.file = std::fopen(part, "wb");
        if (!sink.file) return Fail(result, "the download's file cannot be written");
    } else if (request.kind == WEB_FTP_UPLOAD) {
        struct stat info {};
        sink.file = std::fopen(request.file, "rb");
        // Opening a directory for reading can succeed on some systems, hence the test for a
        // regular file.
        if (!sink.file || fstat(fileno(sink.file), &info) != 0 || !S_ISREG(info.st_mode)) {
            if (sink.file) std::fclose(sink.file);
            return Fail(result, "the file to upload is missing");
        }
        uploadSize = uint64_t(info.st_size);
        if (uploadSize > request.maxBytes) {
            std::fclose(sink.file);
            return Fail(result, "the file to upload is too large");
        }
    }
    CURL* curl = curl_easy_init();
    if (!curl) {
        if (sink.file) std::fclose(sink.file);
        return Fail(result, "libcurl could not start a transfer");
    }
    char curlError[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl, CURLOPT_URL, request.address);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, curlError);
    // Keeps libcurl from using signals for its timeouts, which is unsafe in a program with several
    // threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, request.connectTimeoutMs);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, request.totalTimeoutMs);
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    // libcurl leaves the progress callback uncalled by default; without this line Stop could not
    // cut a transfer short.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, Progress);
    if (request.kind == WEB_FTP_UPLOAD) {
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "ftp,ftps");
        curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(curl, CURLOPT_READFUNCTION, ReadBlock);
        curl_easy_setopt(curl, CURLOPT_READDATA, &sink);
        curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(uploadSize));
        curl_easy_setopt(curl, CURLOPT_USERNAME, request.user);
        curl_easy_setopt(curl, CURLOPT_PASSWORD, request.password);
    } else {
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, WriteBlock);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
        // Lets libcurl refuse early when the server announces the size; WriteBlock catches answers
        // whose length is not known beforehand.
        if (request.maxBytes < 0x7FFFFFFF) curl_easy_setopt(curl, CURLOPT_MAXFILESIZE, long(request.maxBytes));
    }
    const CURLcode code = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(curl);
    result->curlCode = int32_t(code);
    result->status = int32_t(status);
    bool fileOk = true;
    // Closing flushes the last buffered bytes, so it must come before `accept` reads the file and
    // before the rename, and its failure counts as a failed write.
    if (sink.file) fileOk = std::fclose(sink.file) == 0;
    // Comes before the general error test, because the abort from WriteBlock would otherwise be
    // reported as a plain write error.
    if (sink.tooLong || code == CURLE_FILESIZE_EXCEEDED) {
        Fail(result, "the answer is longer than allowed");
    } else if (code != CURLE_OK) {
        Fail(result, curlError[0] ? curlError : curl_easy_strerror(code));
    } else if (request.kind != WEB_FTP_UPLOAD && status != 200) {
        char why[64];
        std::snprintf(why, sizeof(why), "the server answered with status %ld", status);
        Fail(result, why);
    } else if (!fileOk) {
        Fail(result, "the download's file could not be written");
    } else {
        result->ok = true;
    }
    if (request.kind == WEB_GET_TO_FILE) {
        const char* why = nullptr;
        // `accept` runs on the transferring thread, normally the worker, and sees the ".part"
        // file; a refusal leaves the existing file untouched.
        if (result->ok && request.accept && !request.accept(part, &why)) Fail(result, why ? why : "refused");
        if (result->ok && std::rename(part, request.file) != 0) Fail(result, "the download could not be put in place");
        if (!result->ok) std::remove(part);
    }
}

int32_t StartWebTransfer(const WebTransferRequest& request) {
    std::lock_guard<std::mutex> lock(s_worker.mutex);
    if (s_worker.stop) return -1;
    for (int32_t i = 0; i < WEB_TRANSFER_SLOTS; ++i) {
        Slot& slot = s_worker.slots[i];
        // A finished slot stays taken until it is polled, so a caller that never polls uses up a
        // slot for good.
        if (slot.state != WEB_IDLE) continue;
        slot.state = WEB_RUNNING;
        slot.queued = true;
        slot.request = request;
        // The thread is created by the first transfer and then reused.
        if (!s_worker.thread.joinable()) s_worker.thread = std::thread([] { s_worker.Run(); });
        s_worker.wake.notify_all();
        return i;
    }
    return -1;
}

// A slot of -1 from a refused start reads as WEB_IDLE. A null `result` drops the outcome but still
// frees the slot.
WebTransferState PollWebTransfer(int32_t slot, WebTransferResult* result) {
    if (slot < 0 || slot >= WEB_TRANSFER_SLOTS) return WEB_IDLE;
    std::lock_guard<std::mutex> lock(s_worker.mutex);
    Slot& s = s_worker.slots[slot];
    if (s.state != WEB_DONE) return s.state;
    if (result) *result = s.result;
    s.state = WEB_IDLE;
    return WEB_DONE;
}

void StopWebTransfers() {
    // The worker must be joined before libcurl's global state goes, since a running transfer still
    // uses it.
    s_worker.Stop();
    curl_global_cleanup();
}
