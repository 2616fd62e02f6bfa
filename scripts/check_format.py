#!/usr/bin/env python3
"""Checks that the C++ sources follow the repository's .clang-format.

Runs `clang-format --dry-run --Werror` over every .h and .cpp under src/, tests/,
tools/, bench/ and fuzz/, and prints the files it would change; exits 1 when any
would change, 2 when clang-format is missing.
Usage: check_format.py REPO_DIR [CLANG_FORMAT]
"""
import os
import shutil
import subprocess
import sys

FOLDERS = ("src", "tests", "tools", "bench", "fuzz")
BATCH = 200


def main():
    if len(sys.argv) not in (2, 3):
        print("usage: check_format.py REPO_DIR [CLANG_FORMAT]")
        return 2
    root = sys.argv[1]
    tool = sys.argv[2] if len(sys.argv) == 3 else shutil.which("clang-format")
    if not tool:
        print("clang-format not found (scripts/install-deps.sh installs it)")
        return 2
    files = []
    for top in FOLDERS:
        for folder, dirs, names in os.walk(os.path.join(root, top)):
            dirs[:] = sorted(d for d in dirs if not d.startswith(("build", ".")))
            files.extend(os.path.join(folder, n) for n in sorted(names) if n.endswith((".h", ".cpp")))
    faulty = set()
    for start in range(0, len(files), BATCH):
        batch = files[start:start + BATCH]
        run = subprocess.run([tool, "--dry-run", "--Werror", *batch], capture_output=True, text=True)
        for line in run.stderr.splitlines():
            if ": error: code should be clang-formatted" in line:
                faulty.add(line.split(":", 1)[0])
        if run.returncode != 0 and not faulty:
            print(run.stderr)
            return 1
    for path in sorted(faulty):
        print(f"{os.path.relpath(path, root)}: not formatted (clang-format -i fixes it)")
    if faulty:
        return 1
    print(f"{len(files)} files follow .clang-format")
    return 0


if __name__ == "__main__":
    sys.exit(main())
