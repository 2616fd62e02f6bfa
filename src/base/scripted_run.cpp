/*
 * Drives a run without a user from environment variables. SetupScriptedRun fills g_scriptedRun
 * with a frame limit and the console lines of a script; ScriptedRunFrame then runs the lines due
 * at the current frame, moves a virtual clock and counts the frame. Setup has to come first, as it
 * resets the whole state, frame counter included.
 */
#include "base/scripted_run.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/console.h"
#include "base/engine_core.h"
#include "base/log.h"
#include "base/text_lines.h"
#include "platform/os/clock.h"
#include "platform/os/virtual_clock.h"

ScriptedRun g_scriptedRun{};

namespace {

// Logs a refused line as the console shows a line: a password on it masked.
void LogBadLine(const char* line, const char* why) {
    // Only the part behind the frame number goes through the masking, so that it starts with the
    // command as a console line does.
    const char* text = line;
    while (*text == ' ' || *text == '\t' || (*text >= '0' && *text <= '9')) ++text;  // past the frame
    char masked[SCRIPT_LINE_LENGTH * 2];
    MaskConsoleSecret(text, masked, sizeof(masked));
    masked[std::strcspn(masked, "\r\n")] = '\0';
    WriteLog("CGameEngine::[Console script: bad line '%.*s%s'%s]", int(text - line), line, masked, why);
}

}  // namespace

bool ParseScriptLine(const char* line, ScriptedLine* out) {
    char* end = nullptr;
    errno = 0;
    long frame = std::strtol(line, &end, 10);
    // Demanding a blank behind the number refuses "12quit" and a bare "12"; "120 quit" gives frame
    // 120 and the text "quit".
    if (end == line || errno != 0 || frame < 0 || frame > INT32_MAX || (*end != ' ' && *end != '\t')) {
        LogBadLine(line, "");
        return false;
    }
    while (*end == ' ' || *end == '\t') ++end;
    size_t length = std::strcspn(end, "\r\n");
    // The text needs room for its terminator, so a length equal to the buffer is already too long.
    if (length == 0 || length >= SCRIPT_LINE_LENGTH) {
        LogBadLine(line, length ? ": longer than a console line" : "");
        return false;
    }
    out->frame = static_cast<int32_t>(frame);
    std::memcpy(out->text, end, length);
    out->text[length] = '\0';
    return true;
}

bool LoadConsoleScript(const char* path, ScriptedRun* run) {
    FILE* file = std::fopen(path, "rb");
    if (!file) {
        WriteLog("CGameEngine::[Console script '%s' could not be opened]", path);
        return false;
    }
    char line[SCRIPT_LINE_LENGTH * 2];
    uint32_t flags = 0;
    while (ReadTextLine(file, line, sizeof(line), &flags)) {
        if (line[0] == '\0' || line[0] == '#') continue;
        // A line too long for the buffer is refused whole: its rest is never
        // read as a line of its own.
        if (flags & (TEXT_LINE_CUT | TEXT_LINE_NUL)) {
            LogBadLine(line, flags & TEXT_LINE_CUT ? ": longer than a console line" : ": it holds a zero byte");
            continue;
        }
        // Blank and comment lines were skipped above and do not count towards this limit.
        if (run->lineCount >= SCRIPT_LINE_COUNT) {
            WriteLog("CGameEngine::[Console script: more than %d lines, the rest is ignored]", SCRIPT_LINE_COUNT);
            break;
        }
        ScriptedLine parsed{};
        // Parsed into a local first, so a refused line takes no slot and the others keep their
        // file order.
        if (ParseScriptLine(line, &parsed)) run->lines[run->lineCount++] = parsed;
    }
    std::fclose(file);
    return true;
}

void SetupScriptedRun() {
    g_scriptedRun = ScriptedRun{};
    if (const char* limit = std::getenv("BX_FRAME_LIMIT")) {
        long frames = std::strtol(limit, nullptr, 10);
        if (frames > 0 && frames <= INT32_MAX) {
            g_scriptedRun.frameLimit = static_cast<int32_t>(frames);
        } else {
            WriteLog("CGameEngine::[BX_FRAME_LIMIT '%s' is not a frame count]", limit);
        }
    }
    if (const char* script = std::getenv("BX_CONSOLE_SCRIPT")) LoadConsoleScript(script, &g_scriptedRun);
}

bool ScriptedRunFrame() {
    ScriptedRun& run = g_scriptedRun;
    // With a limit of 100, frames 0 to 99 run and the next call asks the engine to quit. A limit
    // of zero means none.
    if (run.frameLimit > 0 && run.frame >= run.frameLimit) {
        if (g_engineCore.m_state != ENGINE_STATE_QUIT) g_engineCore.SetEngineState(ENGINE_STATE_QUIT);
        return false;
    }
    for (int32_t i = 0; i < run.lineCount; ++i) {
        // The whole list is searched each frame, so the script need not be sorted; lines for the
        // same frame run in file order.
        if (run.lines[i].frame == run.frame) ConsoleExecute(&g_engineCore.m_console, run.lines[i].text, 1);
    }
    // Only a virtual clock is moved, by the same step each frame; with any other clock, time is
    // left alone.
    if (auto* clock = dynamic_cast<os::VirtualClock*>(&os::CurrentClock())) clock->Advance(SCRIPT_FRAME_MS);
    ++run.frame;
    return true;
}
