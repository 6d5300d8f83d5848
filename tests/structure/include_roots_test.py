#!/usr/bin/env python3
"""Checks that every target sees only the folders it links, using the build's own compile commands.

No command may put the top of the source tree on the include path, and a handful of probes run the
preprocessor with a library's real command on a one-line file: a header of a folder the library
links must be found, one of a folder it does not link must not. Preprocessing one include takes a
few milliseconds, so the check costs no configure of its own.

    include_roots_test.py SOURCE_DIR BUILD_DIR
"""
import json
import os
import shlex
import subprocess
import sys
import tempfile

# (a source file of the target, the header it includes, whether the include must be found)
PROBES = [
    ("engine/log.cpp", "engine/frame_loop.h", True),
    ("engine/log.cpp", "game/level_tuning.h", False),
    ("engine/log.cpp", "tests/support/temp_folder.h", False),
    # The service base owns a few headers of services/, not the folder.
    ("content/crypto_helper.cpp", "services/singletons.h", True),
    ("content/crypto_helper.cpp", "services/firebase_manager.h", False),
    # level/ and screens/ are one library: each sees the other, neither sees the game.
    ("level/song.cpp", "screens/canvas_controller.h", True),
    ("screens/canvas_controller.cpp", "level/song.h", True),
    ("level/song.cpp", "game/level_tuning.h", False),
    ("platform/headless/input_script.cpp", "platform/sdl/desktop_window.h", False),
    # A test sees the shared test base and its own folder's fixtures, not another folder's.
    ("tests/engine/log_test.cpp", "tests/support/engine_test.h", True),
    ("tests/engine/log_test.cpp", "tests/level/level_test_support.h", False),
]


def probe_command(entry, probe_file):
    """The entry's compile command, turned into a preprocessor run of probe_file."""
    args = shlex.split(entry["command"]) if "command" in entry else list(entry["arguments"])
    kept = [args[0]]
    skip = False
    for arg in args[1:]:
        if skip:
            skip = False
            continue
        if arg in ("-o", "-MF", "-MT", "-MQ", "-c"):
            skip = True
            continue
        if arg in ("-MD", "-MMD") or arg == entry["file"]:
            continue
        kept.append(arg)
    return kept + ["-E", "-o", os.devnull, probe_file]


def main():
    source_dir, build_dir = (os.path.realpath(path) for path in sys.argv[1:3])
    database_path = os.path.join(build_dir, "compile_commands.json")
    if not os.path.isfile(database_path):
        print(f"{database_path} is missing: this generator writes no compile commands", file=sys.stderr)
        return 1
    with open(database_path, encoding="utf-8") as database:
        entries = json.load(database)
    by_file = {os.path.relpath(os.path.realpath(entry["file"]), source_dir): entry for entry in entries}
    failures = []

    for relative, entry in sorted(by_file.items()):
        args = shlex.split(entry["command"]) if "command" in entry else entry["arguments"]
        for at, arg in enumerate(args):
            folder = arg[2:] if arg.startswith("-I") and len(arg) > 2 else None
            if arg == "-I" and at + 1 < len(args):
                folder = args[at + 1]
            if folder and os.path.realpath(os.path.join(entry["directory"], folder)) == source_dir:
                failures.append(f"{relative}: the whole source tree is on its include path")

    with tempfile.TemporaryDirectory() as scratch:
        probe_file = os.path.join(scratch, "probe.cpp")
        for source, header, must_be_found in PROBES:
            # A renamed file must fail the check, not pass it for the wrong reason.
            for path in (source, header):
                if not os.path.isfile(os.path.join(source_dir, path)):
                    failures.append(f"probe names {path}, which is not in the source tree")
            if source not in by_file:
                failures.append(f"probe names {source}, which is not in the compile commands")
                continue
            with open(probe_file, "w", encoding="utf-8") as out:
                out.write(f'#include "{header}"\n')
            entry = by_file[source]
            run = subprocess.run(probe_command(entry, probe_file), cwd=entry["directory"],
                                 capture_output=True, text=True, check=False)
            found = run.returncode == 0
            if found != must_be_found:
                said = "" if found else ": " + run.stderr.strip().splitlines()[0]
                failures.append(f'{source}: #include "{header}" is {"found" if found else "not found"}'
                                f', expected {"found" if must_be_found else "not found"}{said}')
            elif not found and not header.startswith("tests/") and "include_rules_test.cpp" not in run.stderr:
                # A product header out of reach says which rule it breaks, not just "No such file".
                failures.append(f'{source}: #include "{header}" fails without naming the dependency table: '
                                + run.stderr.strip().splitlines()[0])

    for failure in failures:
        print(failure, file=sys.stderr)
    print(f"{len(by_file)} compile commands, {len(PROBES)} probes, {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
