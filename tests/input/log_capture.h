// Collects the platform layers' log lines during a test.
#pragma once

#include <string>
#include <vector>

#include "platform/os/log_sink.h"

// All instances share one static list, so keep only one alive at a time: a second would clear the
// first's lines, and its destructor would remove the sink. Lines stay readable after destruction.
class LogCapture {
public:
    LogCapture() {
        Lines().clear();
        os::SetLogSink([](const char* line) { Lines().emplace_back(line); });
    }
    ~LogCapture() { os::SetLogSink(nullptr); }

    static std::vector<std::string>& Lines() {
        static std::vector<std::string> lines;
        return lines;
    }
    bool Contains(const std::string& part) const {
        for (const std::string& line : Lines()) {
            if (line.find(part) != std::string::npos) return true;
        }
        return false;
    }
};
