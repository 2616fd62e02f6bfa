#!/usr/bin/env python3
"""Checks that the source folders include only their own layer and the layers below it.

Layers, bottom to top: platform; base; devices (beside the base, may use it);
the subsystems; game (the top). Prints each offending include and exits 1 when any is found.
Usage: check_layers.py SRC_DIR
"""
import os
import re
import sys

SUBSYSTEMS = {"render", "models", "city", "physics", "world", "ui", "net"}
GAME_FOLDERS = {"base", "devices", "game"} | SUBSYSTEMS

# Folders each layer may include from (its own folder is always allowed).
ALLOWED = {
    "platform": {"platform"},
    "base": {"platform", "base"},
    "devices": {"platform", "base", "devices"},
    "game": {"platform"} | GAME_FOLDERS,
}
for name in SUBSYSTEMS:
    ALLOWED[name] = {"platform", "base", "devices"} | SUBSYSTEMS

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def main():
    if len(sys.argv) != 2:
        print("usage: check_layers.py SRC_DIR")
        return 2
    src = sys.argv[1]
    faults = 0
    checked = 0
    for top in sorted(os.listdir(src)):
        if top not in ALLOWED:
            continue
        for folder, _, names in os.walk(os.path.join(src, top)):
            for name in sorted(names):
                if not name.endswith((".h", ".hpp", ".cpp", ".cc")):
                    continue
                path = os.path.join(folder, name)
                checked += 1
                with open(path, encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        match = INCLUDE.match(line)
                        if not match:
                            continue
                        included = match.group(1)
                        first = included.split("/", 1)[0]
                        if "/" not in included:
                            continue  # a header beside the file
                        if first in GAME_FOLDERS or first == "platform":
                            if first not in ALLOWED[top]:
                                rel = os.path.relpath(path, src)
                                print(f"{rel}:{number}: the {top} layer includes \"{included}\"")
                                faults += 1
    if checked == 0:
        print(f"no sources found under {src}")
        return 1
    if faults:
        print(f"{faults} include(s) cross the layers upward")
        return 1
    print(f"{checked} files keep to their layers")
    return 0


if __name__ == "__main__":
    sys.exit(main())
