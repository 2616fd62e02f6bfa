#!/bin/sh
# Plays a short offline match unattended in a window: the main menu, "Practice
# Offline", a robot taken, about a minute of driving and fighting, the spectator
# camera, and back to the main menu, which quits. The game's clock moves one
# thirtieth of a second a frame, so the match plays the same on every machine, at
# the speed the machine draws it.
#   scripts/demo/play_practice.sh [GAME_FOLDER]   (default: build/game)
set -e
demo=$(cd "$(dirname "$0")" && pwd)
game=${1:-$demo/../../build/game}
cd "$game"
exec env BX_CLOCK=virtual BX_SEED=26 BX_INPUT_SCRIPT="$demo/practice_input.txt" \
    BX_CONSOLE_SCRIPT="$demo/practice_console.txt" BX_FRAME_LIMIT=4000 ./BrontaxOnline play
