// The program's road from the command line to the exit code: the switches, the
// one-shot tools, start-up, the message and frame loop, and the shutdown order.
#pragma once

#include <cstddef>

constexpr int COMMAND_LINE_LENGTH = 1024;

enum ProgramSwitch { SWITCH_PLAY, SWITCH_GEN_TEXTURES, SWITCH_VERSION };

// Joins the arguments (program path included) with blanks, cut to fit the buffer.
void CopyCommandLine(int argc, char** argv, char* out, size_t size);
// "play" anywhere in the line wins over the others; then "gen_textures", then
// "version"; a line with none of them plays.
ProgramSwitch ChooseSwitch(const char* commandLine);
// Writes "0 101" to ver.txt; a message box when the file can't be written.
void WriteVersionFile();
// The whole program; returns the process exit code.
int ProgramMain(int argc, char** argv);
