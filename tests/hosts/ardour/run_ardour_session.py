#!/usr/bin/env python3
"""The shipped module in a real DAW: Debian's Ardour, run headless by its Lua
session tool (ardour7-lua) on the dummy audio back end, with a home folder
of its own. For the VST 3 bundle and for the VST 2 module, each in a
session of its own:

1. a new session at 48 kHz with one stereo track, the plug-in inserted on
   it: every published parameter's default (what "reset to default" moves it
   to) is the value it has;
2. the transport rolls for a second: no value moves;
3. "Time" is set to 0.25 and the transport rolls again; the session is saved
   and closed;
4. the session is opened again: every value is the saved one, also after
   the transport rolled once more, and the plug-in's state as the reopened
   instance gives it (saved as a second snapshot) is the state saved in
   step 3, byte for byte but for the published values' last bits (Ardour
   keeps VST 3 values as 32-bit floats and hands them back on reopening),
   holding the values Ardour shows (read by the kernel tests' independent
   MBX decoder).

A second session per format does the same with "One" set to 1 in step 3:
the trigger draws new values for the controls it names and springs back
to 0 by itself, and Ardour must show what the plug-in made of it (the
trigger at 0, some control moved) before saving, and exactly that after
reopening and in the state.

Exits 77 with "skipped" when ardour7-lua is not installed (CTest counts
that as skipped), 1 with the differences when a check fails.

Usage: run_ardour_session.py --vst3 BUNDLE --vst2 MODULE [--keep FOLDER]
"""
import argparse
import base64
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "kernel"))
import mbx_decode  # noqa: E402

SKIPPED = 77
PUBLISHED = 26
TIME = 12
TIME_VALUE = 0.25
# The randomising trigger "One" and the controls it draws ("X", "Y").
ONE = 6
# Ardour hands VST 2 values over as 32-bit floats.
TOLERANCE = 1e-6
STEP_TIMEOUT = 180


def find_tool():
    for name in ("ardour7-lua", "ardour8-lua", "ardour-lua"):
        path = shutil.which(name)
        if path:
            return path
    return None


def library_folder(tool):
    """Where the wrapper script runs Ardour from (its scanners live there)."""
    try:
        with open(tool, "r", encoding="utf-8", errors="replace") as handle:
            text = handle.read(4096)
        match = re.search(r"exec\s+(\S+)/luasession", text)
        if match:
            return match.group(1)
    except OSError:
        pass
    return "/usr/lib/ardour7"


def environment(home):
    env = dict(os.environ)
    env["HOME"] = home
    for name in ("XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"):
        env.pop(name, None)
    env["DRIFT_LXVST_PATH"] = os.path.join(home, ".lxvst")
    return env


def scan(folder, home, vst3, vst2):
    """Ardour's own scanners write the plug-in caches its session tool reads
    (the tool itself reads caches only)."""
    env = environment(home)
    env["LD_LIBRARY_PATH"] = folder + (":" + env["LD_LIBRARY_PATH"] if env.get("LD_LIBRARY_PATH") else "")
    for scanner, target in (("ardour-vst3-scanner", vst3), ("ardour-vst-scanner", vst2)):
        result = subprocess.run([os.path.join(folder, scanner), "-q", "-f", target], env=env,
                                capture_output=True, text=True, timeout=STEP_TIMEOUT)
        if result.returncode != 0:
            raise RuntimeError("%s %s failed: %s%s" % (scanner, target, result.stdout, result.stderr))


def run_step(tool, home, session, kind, step, extra=()):
    """Runs one step of drift_session.lua; its reports by stage and index."""
    command = [tool, os.path.join(HERE, "drift_session.lua"), session, kind, step] + [str(e) for e in extra]
    result = subprocess.run(command, env=environment(home), capture_output=True, text=True, timeout=STEP_TIMEOUT)
    reports = {}
    done = False
    failures = []
    for line in result.stderr.splitlines():
        if line.startswith("PARAM "):
            _, stage, index, default, value, name = line.split(" ", 5)
            reports.setdefault(stage, {})[int(index)] = (float(default), float(value), name)
        elif line.startswith("FAIL "):
            failures.append(line[5:])
        elif line == "DONE":
            done = True
    if failures or not done:
        raise RuntimeError("%s %s: %s (exit %d)\n%s" % (kind, step, "; ".join(failures) or "no DONE",
                                                        result.returncode, result.stderr[-4000:]))
    return reports


def plugin_state(session_file, kind):
    """The plug-in state blob Ardour saved in a snapshot: the VST 3 preset's
    component chunk ("Comp" in its chunk list), or the VST 2 chunk."""
    tree = ElementTree.parse(session_file)
    for processor in tree.iter("Processor"):
        if processor.get("name") != "Driftchamber":
            continue
        holder = processor.find("vst3" if kind == "VST3" else "lxvst")
        chunk = holder.find("chunk") if holder is not None else None
        if chunk is None or not chunk.text:
            raise RuntimeError("%s holds no %s chunk" % (session_file, kind))
        data = base64.b64decode(chunk.text.strip())
        if kind == "VST3":
            if data[:4] != b"VST3":
                raise RuntimeError("the VST 3 chunk is no preset")
            (list_at,) = struct.unpack_from("<q", data, 40)
            if data[list_at:list_at + 4] != b"List":
                raise RuntimeError("the VST 3 preset has no chunk list")
            (count,) = struct.unpack_from("<i", data, list_at + 4)
            for i in range(count):
                entry = list_at + 8 + 20 * i
                ident = data[entry:entry + 4]
                offset, size = struct.unpack_from("<qq", data, entry + 4)
                if ident == b"Comp":
                    return data[offset:offset + size]
            raise RuntimeError("the VST 3 preset has no component state")
        return data
    raise RuntimeError("%s holds no Driftchamber processor" % session_file)


def same_state(saved, again):
    """The two states alike but for the published values' last bits: Ardour
    keeps a VST 3 value as a 32-bit float and hands it back to the reopened
    plug-in, so a value the plug-in drew itself (the trigger's randomiser)
    comes back within float precision."""
    def tree(blob):
        start = blob.find(mbx_decode.MAGIC)
        return mbx_decode.parse(blob[start:]) if start >= 0 else None

    def alike(a, b):
        if a.name != b.name or a.attributes != b.attributes or len(a.children) != len(b.children):
            return False
        if a.name in ("a", "b") and a.parent is not None and a.parent.parent is None:
            if a.value is None or b.value is None or len(a.value) != len(b.value) or len(a.value) % 8:
                return False
            count = len(a.value) // 8
            pairs = zip(struct.unpack("<%dd" % count, a.value), struct.unpack("<%dd" % count, b.value))
            if any(abs(x - y) > TOLERANCE for x, y in pairs):
                return False
        elif a.value != b.value:
            return False
        return all(alike(x, y) for x, y in zip(a.children, b.children))

    try:
        first, second = tree(saved), tree(again)
    except mbx_decode.MbxError:
        return False
    return first is not None and second is not None and alike(first, second)


def published_values(blob):
    """Slot A of the product state: the 26 published values."""
    start = blob.find(mbx_decode.MAGIC)
    if start < 0:
        raise RuntimeError("the plug-in state is no MBX document")
    top = mbx_decode.parse(blob[start:])
    for child in top.children:
        if child.name == "a":
            return struct.unpack("<%dd" % PUBLISHED, child.value)
    raise RuntimeError("the plug-in state has no slot a")


def check_format(tool, home, kind, problems, lines, index=TIME, value=TIME_VALUE):
    """One session: index set to value. For "Time" the value stays; for the
    trigger "One" Ardour must show what the plug-in made of the press."""
    trigger = index == ONE
    session = os.path.join(home, "session-%s-%d" % (kind, index))
    created = run_step(tool, home, session, kind, "create", (index, value))
    reopened = run_step(tool, home, session, kind, "reopen")
    stages = dict(created)
    stages.update(reopened)
    for stage in ("insert", "played", "set", "reopened", "replayed"):
        if len([i for i in stages.get(stage, {}) if i < PUBLISHED]) != PUBLISHED:
            problems.append("%s: %s reports %d parameters, not %d" % (kind, stage, len(stages.get(stage, {})),
                                                                       PUBLISHED))
            return

    def differ(a, b):
        return abs(a - b) > TOLERANCE

    expected = {}
    for i in range(PUBLISHED):
        default, value, name = stages["insert"][i]
        lines.append("%-5s %2d %-22s default %-6g at insert %-6g played %-6g set %-6g reopened %-6g replayed %g" % (
            kind, i, name, default, value, stages["played"][i][1], stages["set"][i][1], stages["reopened"][i][1],
            stages["replayed"][i][1]))
        if differ(default, value):
            problems.append("%s %s: the default is %g, the inserted plug-in holds %g" % (kind, name, default, value))
        if differ(stages["played"][i][1], value):
            problems.append("%s %s: %g at insert, %g after playing" % (kind, name, value, stages["played"][i][1]))
        if trigger:
            # What Ardour shows after the press, checked below.
            expected[i] = stages["set"][i][1]
        else:
            expected[i] = TIME_VALUE if i == TIME else value
        for stage in ("set", "reopened", "replayed"):
            if differ(stages[stage][i][1], expected[i]):
                problems.append("%s %s: %s shows %g, expected %g" % (kind, name, stage, stages[stage][i][1],
                                                                     expected[i]))
    if trigger:
        if differ(stages["set"][ONE][1], 0.0):
            problems.append("%s: after the press Ardour shows the trigger at %g, not back at 0" % (
                kind, stages["set"][ONE][1]))
        if not [i for i in range(PUBLISHED) if i != ONE and differ(stages["set"][i][1], stages["played"][i][1])]:
            problems.append("%s: after the press Ardour shows no control moved" % kind)
    saved = plugin_state(os.path.join(session, "drift.ardour"), kind)
    again = plugin_state(os.path.join(session, "reopened.ardour"), kind)
    if saved != again and not same_state(saved, again):
        problems.append("%s: the reopened plug-in gives another state (%d bytes, saved %d)" % (kind, len(again),
                                                                                            len(saved)))
    values = published_values(again)
    for i in range(PUBLISHED):
        if differ(values[i], expected[i]):
            problems.append("%s %s: the state holds %g, Ardour shows %g" % (kind, stages["insert"][i][2], values[i],
                                                                          expected[i]))
    lines.append("%-5s state: %d bytes, the same after reopening: %s" % (
        kind, len(saved), "yes" if saved == again else ("within float precision" if same_state(saved, again) else "no")))


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--vst3", required=True, help="the built Driftchamber.vst3 bundle")
    parser.add_argument("--vst2", required=True, help="the built Driftchamber.so for VST 2 hosts")
    parser.add_argument("--keep", help="work in this folder (kept) instead of a temporary one")
    args = parser.parse_args(argv[1:])
    tool = find_tool()
    if tool is None:
        print("skipped: Ardour's Lua session tool (ardour7-lua, Debian package ardour) is not installed")
        return SKIPPED
    for path in (args.vst3, args.vst2):
        if not os.path.exists(path):
            print("no such module: %s" % path)
            return 1
    home = args.keep or tempfile.mkdtemp(prefix="drift-ardour-")
    if args.keep:
        shutil.rmtree(home, ignore_errors=True)
        os.makedirs(home)
    try:
        # Copies in the home folder, where the scanners and the session find them.
        vst3 = os.path.join(home, ".vst3", os.path.basename(os.path.normpath(args.vst3)))
        vst2 = os.path.join(home, ".lxvst", os.path.basename(args.vst2))
        shutil.copytree(args.vst3, vst3)
        os.makedirs(os.path.dirname(vst2))
        shutil.copy2(args.vst2, vst2)
        scan(library_folder(tool), home, vst3, vst2)
        problems = []
        lines = []
        # One session per format: the two formats' copies of the module are
        # two files, and one process loads them as two modules.
        for kind in ("VST3", "LXVST"):
            check_format(tool, home, kind, problems, lines)
            check_format(tool, home, kind, problems, lines, ONE, 1.0)
        print("\n".join(lines))
        if problems:
            print("\n".join(["FAILED:"] + problems))
            return 1
        print("passed: Ardour shows the defaults at insert, keeps the values through playing, saving and reopening, "
              "shows what a trigger press made, and the reopened plug-in gives back the saved state")
        return 0
    except (RuntimeError, subprocess.TimeoutExpired, OSError, mbx_decode.MbxError) as error:
        print("FAILED: %s" % error)
        return 1
    finally:
        if not args.keep:
            shutil.rmtree(home, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
