#!/usr/bin/env python3
"""Checks that the source folders include only their own floor and the floors below,
and that no two folders include each other in a circle.

Floors, bottom to top:
  platform;
  base; devices and net beside it (they may use the base);
  the simulation: physics, world, and the logic side of city and the data side of
    models (the stems src/simulation_files.txt names); it may use the platform's
    os, physkit and netlib layers, the base and net, never devices or drawing;
  the drawing: render, models (drawing), city (drawing);
  the server's game (net/server_game*, net/server_state_*): the simulation's floor;
  ui, and the game client's side of net (the files CLIENT_FILES names: the client's
    receive loop, handlers and senders, which fill the GUI's tables and the world);
  game (the top).
A folder's files may include its own folder and the floors below; folders of one
floor may include each other, but never in a circle. The circles still to untangle
are listed in REMAINING_CIRCLES: any other circle fails the check.
Prints each offending include or circle and exits 1 when any is found.
Usage: check_layers.py SRC_DIR
"""
import os
import re
import sys

SIMULATION = {"physics", "world", "city", "models"}
DRAWING = {"render", "models (drawing)", "city (drawing)"}
LOW = {"platform", "base", "devices", "net"}

# The game client's files of net: they stand beside ui (and link into the game
# library), while the rest of net (protocol, server, the client's record) stays low.
CLIENT_FILES = {
    "net/client.cpp",
    "net/client_messages.cpp",
    "net/client_senders.cpp",
    "net/client_purchases.cpp",
    "net/chat_history.cpp",
    "net/client_vehicle_messages.cpp",
    "net/master_tick.cpp",
}
# The client's handlers of the running game's state messages (net/client_state_*.cpp
# and their headers) stand with the client's files.
CLIENT_PREFIXES = ("net/client_state_",)
# The server's running game (net/server_state_*, net/server_game*; not
# net/server_state.h, the state senders' entry points) reads and writes the
# world: it stands with the simulation, never the drawing or the GUI.
SERVER_GAME_PREFIXES = ("net/server_state_", "net/server_game")

# What each folder (or side of one) may include, besides itself.
ALLOWED = {
    "platform": {"platform"},
    "base": {"platform", "base"},
    "devices": {"platform", "base"},
    "net": {"platform", "base"},
    "ui": LOW | SIMULATION | DRAWING,
    "net (client)": LOW | SIMULATION | DRAWING | {"ui"},
    "net (server game)": {"platform", "base", "net"} | SIMULATION,
    "game": LOW | SIMULATION | DRAWING | {"ui", "net (server game)"},
}
for name in SIMULATION:
    ALLOWED[name] = {"platform", "base", "net"} | SIMULATION
for name in DRAWING:
    ALLOWED[name] = LOW | SIMULATION | DRAWING

# The platform layers the simulation may include: no window, drawing, sound or input.
SIMULATION_PLATFORM = ("platform/os/", "platform/physkit/", "platform/netlib/", "platform/vectors.h")

# Files of the simulation that still include a drawing layer of the platform, each
# with the one header; still to move to the drawing side. Any other fails the check.
REMAINING_PLATFORM_INCLUDES = {
    ("city/walkability.cpp", "platform/gfx/image_file.h"),  # the walkability table's BMP dump
    ("world/picking.cpp", "platform/gfx/device.h"),  # RenderWorldOverlays draws the pending lines
    ("world/picking.cpp", "platform/gfx/math.h"),  # the cursor's ray through the view transforms
    ("world/robot_records.cpp", "platform/gfx/device.h"),  # the robot record's self-shadow texture
}

# Circles between folders that are known and still to untangle; each is one set of
# folders that include each other.
REMAINING_CIRCLES = [
    {"physics", "world"},
    {"render", "city (drawing)", "models (drawing)"},
]

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
SOURCE_ENDINGS = (".h", ".hpp", ".cpp", ".cc")


def read_simulation_stems(src):
    stems = set()
    path = os.path.join(src, "simulation_files.txt")
    if not os.path.exists(path):
        return stems
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.strip()
            if line and not line.startswith("#"):
                stems.add(line)
    return stems


def node_of(relative, stems):
    """The folder, or side of a folder, a path under src/ belongs to."""
    top = relative.split("/", 1)[0]
    if relative in CLIENT_FILES or relative.startswith(CLIENT_PREFIXES):
        return "net (client)"
    if relative.startswith(SERVER_GAME_PREFIXES):
        return "net (server game)"
    if top in ("city", "models"):
        stem = os.path.splitext(relative)[0]
        return top if stem in stems else f"{top} (drawing)"
    return top


def strongly_connected(graph):
    """Tarjan's components of a small graph {node: set(node)}."""
    index, low, stack, on_stack, result = {}, {}, [], set(), []
    counter = [0]

    def visit(node):
        index[node] = low[node] = counter[0]
        counter[0] += 1
        stack.append(node)
        on_stack.add(node)
        for other in sorted(graph.get(node, ())):
            if other not in index:
                visit(other)
                low[node] = min(low[node], low[other])
            elif other in on_stack:
                low[node] = min(low[node], index[other])
        if low[node] == index[node]:
            component = set()
            while True:
                other = stack.pop()
                on_stack.discard(other)
                component.add(other)
                if other == node:
                    break
            result.append(component)

    for node in sorted(graph):
        if node not in index:
            visit(node)
    return result


def main():
    if len(sys.argv) != 2:
        print("usage: check_layers.py SRC_DIR")
        return 2
    src = sys.argv[1]
    stems = read_simulation_stems(src)
    known = set(ALLOWED) | {"platform"}
    faults = 0
    checked = 0
    graph = {}
    example = {}
    for top in sorted(os.listdir(src)):
        if top not in ("platform", "base", "devices", "net", "ui", "game") and top not in SIMULATION | {"render"}:
            continue
        for folder, _, names in os.walk(os.path.join(src, top)):
            for name in sorted(names):
                if not name.endswith(SOURCE_ENDINGS):
                    continue
                path = os.path.join(folder, name)
                rel = os.path.relpath(path, src)
                node = node_of(rel, stems)
                checked += 1
                with open(path, encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        match = INCLUDE.match(line)
                        if not match or "/" not in match.group(1):
                            continue  # not an include, or a header beside the file
                        included = match.group(1)
                        target = node_of(included, stems)
                        if target not in known:
                            continue  # not a folder of src/
                        if target == node:
                            continue
                        if target not in ALLOWED[node]:
                            print(f"{rel}:{number}: {node} includes \"{included}\" ({target}) across the floors")
                            faults += 1
                            continue
                        if (node in SIMULATION | {"net (server)"} and target == "platform" and not included.startswith(SIMULATION_PLATFORM)
                                and (rel, included) not in REMAINING_PLATFORM_INCLUDES):
                            print(f"{rel}:{number}: the simulation includes \"{included}\", a platform layer it may not use")
                            faults += 1
                            continue
                        graph.setdefault(node, set()).add(target)
                        example.setdefault((node, target), f"{rel}:{number} includes \"{included}\"")
    for component in strongly_connected(graph):
        if len(component) < 2 or any(component <= allowed for allowed in REMAINING_CIRCLES):
            continue
        names = sorted(component)
        print(f"folders include each other in a circle: {', '.join(names)}")
        for a in names:
            for b in names:
                if b in graph.get(a, ()) and (a, b) in example:
                    print(f"  {example[(a, b)]}")
        faults += 1
    if checked == 0:
        print(f"no sources found under {src}")
        return 1
    if faults:
        print(f"{faults} fault(s): includes across the floors or circles between folders")
        return 1
    print(f"{checked} files keep to their floors; no new circle between folders")
    return 0


if __name__ == "__main__":
    sys.exit(main())
