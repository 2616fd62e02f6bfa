/*
 * Hands the command line to ProgramMain and returns its result as the exit code.
 */
#include "game/program_entry.h"

int main(int argc, char** argv) { return ProgramMain(argc, argv); }
