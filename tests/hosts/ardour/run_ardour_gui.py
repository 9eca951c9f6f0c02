#!/usr/bin/env python3
"""The shipped editor in a real DAW's GUI: Debian's Ardour on the test's X
display, with a home folder of its own and the dummy audio back end.

1. ardour7-lua prepares a session with one stereo track and the VST 3
   bundle on it (found through the ~/.vst3 folder of the test's home, where
   Ardour's own scanner has cached it); the session's window state marks
   the plug-in's editor open, so Ardour opens it as it loads the session.
   The prepared configuration leaves out every first-start dialog (the new
   user wizard, the audio/MIDI set-up: the dummy back end starts by itself).
2. The editor's window is found in the display's window tree (1024 x 384
   inside Ardour's plug-in window) and its pixels, read back from the
   server with xwd, equal the reviewed picture within 2 per channel, as in
   our own VST 3 test host (the plug-in's software drawer: its GPU setting
   is off in the test's data folder).
3. A Lua action hook installed in the home's ui_scripts sets the track's
   plug-in automation of "Time" to "Write" and rolls the transport; an
   XTest drag of 100 pixels up on the "Time" knob meanwhile; the hook stops
   the transport and saves the session, and Ctrl+Q typed into Ardour's
   main window through XTest quits it (a hook cannot: Ardour would free
   the hook's Lua state while it runs). The saved session
   file holds points in that automation lane, values the drag made among
   them, and the knob's pixels moved from the reviewed picture.

Exits 77 with "skipped" when Ardour's GUI program (Debian package ardour),
its Lua session tool or the X display is missing, 1 with the reasons when a
check fails.

Usage: run_ardour_gui.py --vst3 BUNDLE --golden PNG --layout-script PY
                         --definition XML --images H [--keep FOLDER]
"""
import argparse
import base64
import ctypes
import ctypes.util
import os
import re
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import xml.etree.ElementTree as ElementTree
import zlib

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
SKIPPED = 77
TIME = 12  # the plug-in parameter of multiparameter 13, "Time"
TIME_MULTI = 13
WIDTH, HEIGHT = 1024, 384
TOLERANCE = 2
STEP_TIMEOUT = 120
# Where the plug-in's window is put: below Ardour's tool bar.
WINDOW_AT = (0, 600)


def find_program(names):
    for name in names:
        path = shutil.which(name)
        if path:
            return path
    return None


def library_folder(tool):
    """Where the Lua tool's wrapper runs Ardour from (its scanners live there)."""
    try:
        with open(tool, "r", encoding="utf-8", errors="replace") as handle:
            match = re.search(r"exec\s+(\S+)/luasession", handle.read(4096))
        if match:
            return match.group(1)
    except OSError:
        pass
    return "/usr/lib/ardour7"


def environment(home, display):
    env = dict(os.environ)
    env["HOME"] = home
    for name in ("XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_DATA_DIRS"):
        env.pop(name, None)
    env["DISPLAY"] = display
    return env


# --- the X display ----------------------------------------------------------


class Display:
    """XTest input through libxcb (the project's X11 tests use the same
    library), and the window tree and captures through xwininfo and xwd."""

    def __init__(self, name):
        self.name = name
        self.xcb = ctypes.CDLL(ctypes.util.find_library("xcb") or "libxcb.so.1")
        self.xtest = ctypes.CDLL(ctypes.util.find_library("xcb-xtest") or "libxcb-xtest.so.0")
        self.xcb.xcb_connect.restype = ctypes.c_void_p
        self.xcb.xcb_connect.argtypes = [ctypes.c_char_p, ctypes.c_void_p]
        self.xcb.xcb_connection_has_error.argtypes = [ctypes.c_void_p]
        self.xcb.xcb_flush.argtypes = [ctypes.c_void_p]
        self.xcb.xcb_disconnect.argtypes = [ctypes.c_void_p]
        self.xcb.xcb_get_setup.restype = ctypes.c_void_p
        self.xcb.xcb_get_setup.argtypes = [ctypes.c_void_p]
        self.xcb.xcb_get_keyboard_mapping.restype = ctypes.c_uint
        self.xcb.xcb_get_keyboard_mapping.argtypes = [ctypes.c_void_p, ctypes.c_uint8, ctypes.c_uint8]
        self.xcb.xcb_get_keyboard_mapping_reply.restype = ctypes.c_void_p
        self.xcb.xcb_get_keyboard_mapping_reply.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_void_p]
        self.xcb.xcb_set_input_focus.restype = ctypes.c_uint
        self.xcb.xcb_set_input_focus.argtypes = [ctypes.c_void_p, ctypes.c_uint8, ctypes.c_uint32, ctypes.c_uint32]
        self.libc = ctypes.CDLL(ctypes.util.find_library("c") or "libc.so.6")
        self.libc.free.argtypes = [ctypes.c_void_p]
        self.xtest.xcb_test_fake_input.restype = ctypes.c_uint
        self.xtest.xcb_test_fake_input.argtypes = [ctypes.c_void_p, ctypes.c_uint8, ctypes.c_uint8, ctypes.c_uint32,
                                                   ctypes.c_uint32, ctypes.c_int16, ctypes.c_int16, ctypes.c_uint8]
        self.connection = self.xcb.xcb_connect(name.encode(), None)
        if not self.connection or self.xcb.xcb_connection_has_error(self.connection):
            raise OSError("cannot connect to the X display %s" % name)

    def close(self):
        self.xcb.xcb_disconnect(self.connection)

    def fake(self, kind, detail, x=0, y=0):
        # Root window none: the screen the pointer is on.
        self.xtest.xcb_test_fake_input(self.connection, kind, detail, 0, 0, x, y, 0)
        self.xcb.xcb_flush(self.connection)

    def move(self, x, y):
        self.fake(6, 0, x, y)  # MotionNotify, absolute

    def keycode(self, keysym):
        """The key that gives keysym unshifted, from the server's mapping."""
        setup = ctypes.cast(self.xcb.xcb_get_setup(self.connection), ctypes.POINTER(ctypes.c_uint8))
        first, last = setup[34], setup[35]  # min_keycode, max_keycode
        cookie = self.xcb.xcb_get_keyboard_mapping(self.connection, first, last - first + 1)
        reply = self.xcb.xcb_get_keyboard_mapping_reply(self.connection, cookie, None)
        if not reply:
            raise OSError("the X server gives no keyboard mapping")
        try:
            bytes_ = ctypes.cast(reply, ctypes.POINTER(ctypes.c_uint8))
            per_key = bytes_[1]
            count = struct.unpack("<I", bytes(bytes_[4:8]))[0]  # in 4-byte words
            syms = struct.unpack("<%dI" % count, ctypes.string_at(reply + 32, 4 * count))
        finally:
            self.libc.free(ctypes.c_void_p(reply))
        for i in range(0, len(syms), per_key):
            if syms[i] == keysym:
                return first + i // per_key
        raise OSError("no key gives the keysym 0x%x" % keysym)

    def key(self, code, press):
        self.fake(2 if press else 3, code)

    def focus_follows_pointer(self):
        """The keyboard focus back to PointerRoot, the X server's own
        (without a window manager nothing else sets it back after a client
        took the focus, as the plug-in's window does when it is clicked)."""
        self.xcb.xcb_set_input_focus(self.connection, 1, 1, 0)  # revert to / focus PointerRoot, CurrentTime
        self.xcb.xcb_flush(self.connection)

    def button(self, press):
        self.fake(4 if press else 5, 1)

    def tree(self):
        """Every window as (id, depth, name, width, height, x, y on the root)."""
        text = subprocess.run(["xwininfo", "-display", self.name, "-root", "-tree"], capture_output=True, text=True,
                              check=True, timeout=30).stdout
        windows = []
        for line in text.splitlines():
            head = re.match(r"^(\s*)(0x[0-9a-f]+) (.*)$", line)
            tail = re.search(r"\s(\d+)x(\d+)\+-?\d+\+-?\d+\s+\+(-?\d+)\+(-?\d+)\s*$", line)
            if head and tail:
                windows.append((int(head.group(2), 16), len(head.group(1)), head.group(3), int(tail.group(1)),
                                int(tail.group(2)), int(tail.group(3)), int(tail.group(4))))
        return windows

    def viewable(self, window):
        text = subprocess.run(["xwininfo", "-display", self.name, "-id", hex(window)], capture_output=True,
                              text=True, timeout=30).stdout
        return "IsViewable" in text

    def capture(self, window=None):
        """The window's pixels (the root window's without one) as rows of
        (R, G, B), from xwd's dump."""
        which = ["-root"] if window is None else ["-id", hex(window)]
        data = subprocess.run(["xwd", "-display", self.name, "-silent"] + which, capture_output=True, check=True,
                              timeout=30).stdout
        fields = struct.unpack(">25I", data[:100])
        header, width, height, byte_order, bits, line = fields[0], fields[4], fields[5], fields[7], fields[11], \
            fields[12]
        masks, colours = fields[14:17], fields[19]
        if bits != 32:
            raise RuntimeError("xwd gives %d bits a pixel, not 32" % bits)
        raw = np.frombuffer(data, dtype=np.uint8, count=line * height, offset=header + 12 * colours)
        words = raw.reshape(height, line)[:, :width * 4].copy().view("<u4" if byte_order == 0 else ">u4")
        planes = []
        for mask in masks:
            shift = (mask & -mask).bit_length() - 1
            planes.append(((words >> shift) & 255).astype(np.int16))
        return np.stack(planes, axis=-1)


def plugin_window(display):
    """The plug-in's own window: the 1024 x 384 window deepest inside the
    top-level window whose title names the plug-in, and where it is."""
    found, inside = None, None
    for window, depth, name, width, height, x, y in display.tree():
        if inside is not None and depth <= inside:
            inside = None
        if "Driftchamber" in name and inside is None:
            inside = depth
        elif inside is not None and (width, height) == (WIDTH, HEIGHT):
            found = (window, x, y)
    return found


# --- pictures ---------------------------------------------------------------


def png_rgb(path):
    """The RGB pixels of an 8-bit, non-interlaced RGB or RGBA PNG file."""
    with open(path, "rb") as handle:
        data = handle.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise RuntimeError("%s is no PNG file" % path)
    at, idat = 8, b""
    while at < len(data):
        (n,) = struct.unpack(">I", data[at:at + 4])
        tag, body = data[at + 4:at + 8], data[at + 8:at + 8 + n]
        if tag == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">2I5B", body)
        elif tag == b"IDAT":
            idat += body
        at += 12 + n
    if depth != 8 or colour not in (2, 6) or interlace:
        raise RuntimeError("%s: only 8-bit RGB(A) pictures without interlacing are read" % path)
    channels = 4 if colour == 6 else 3
    stride = width * channels
    raw = zlib.decompress(idat)
    out = np.zeros((height, stride), dtype=np.uint8)
    previous = np.zeros(stride, dtype=np.int32)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        row = np.frombuffer(raw, dtype=np.uint8, count=stride, offset=y * (stride + 1) + 1).astype(np.int32)
        if kind == 2:
            row = (row + previous) & 255
        elif kind in (1, 3, 4):
            line = row.tolist()
            up = previous.tolist()
            for i in range(stride):
                left = line[i - channels] if i >= channels else 0
                if kind == 1:
                    line[i] = (line[i] + left) & 255
                elif kind == 3:
                    line[i] = (line[i] + ((left + up[i]) >> 1)) & 255
                else:
                    corner = up[i - channels] if i >= channels else 0
                    p = left + up[i] - corner
                    pa, pb, pc = abs(p - left), abs(p - up[i]), abs(p - corner)
                    guess = left if pa <= pb and pa <= pc else (up[i] if pb <= pc else corner)
                    line[i] = (line[i] + guess) & 255
            row = np.array(line, dtype=np.int32)
        elif kind != 0:
            raise RuntimeError("%s: unknown row filter %d" % (path, kind))
        out[y] = row
        previous = row
    return out.reshape(height, width, channels)[:, :, :3].astype(np.int16)


def write_png(path, rgb):
    """rgb as an 8-bit RGB PNG file (for looking at a failed run)."""
    height, width = rgb.shape[:2]
    rows = b"".join(b"\0" + rgb[y].astype(np.uint8).tobytes() for y in range(height))

    def chunk(tag, body):
        return struct.pack(">I", len(body)) + tag + body + struct.pack(">I", zlib.crc32(tag + body))

    with open(path, "wb") as handle:
        handle.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">2I5B", width, height, 8, 2, 0, 0, 0)) +
                     chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def difference(a, b, rect=None):
    """The largest channel difference over rect (x, y, w, h), 256 when the
    pictures do not cover it."""
    x, y, w, h = rect or (0, 0, WIDTH, HEIGHT)
    if a is None or b is None or a.shape[0] < y + h or a.shape[1] < x + w or b.shape[0] < y + h or \
            b.shape[1] < x + w:
        return 256
    return int(np.abs(a[y:y + h, x:x + w] - b[y:y + h, x:x + w]).max())


def first_difference(a, b):
    if a is None or a.shape != b.shape:
        return "sizes %s and %s" % (None if a is None else a.shape, b.shape)
    ys, xs = np.nonzero(np.abs(a - b).max(axis=-1) > TOLERANCE)
    if len(ys) == 0:
        return "none"
    y, x = ys[0], xs[0]
    return "at %d,%d: %s against %s (%d pixels differ)" % (x, y, a[y, x].tolist(), b[y, x].tolist(), len(ys))


def layout_rect(script, definition, images, kind, target):
    text = subprocess.run([sys.executable, script, definition, images], capture_output=True, text=True, check=True,
                          timeout=60).stdout
    for line in text.splitlines():
        m = re.match(r"^(\w+) (\w+) (\d+),(\d+) (\d+)x(\d+)", line)
        if m and m.group(1) == kind and m.group(2) == target:
            return tuple(int(m.group(i)) for i in range(3, 7))
    raise RuntimeError("no %s %s in the editor's layout" % (kind, target))


# --- the home folder, the session and Ardour ---------------------------------


def lua_string(text):
    level = "=" * 4
    if "]" + level + "]" in text:
        raise RuntimeError("cannot quote %r" % text)
    return "[" + level + "[" + text + "]" + level + "]"


def prepare_home(home, bundle, control):
    """The plug-in where Ardour looks for VST 3 bundles (a copy that keeps
    the file times, which Ardour's scan cache compares), Ardour's
    configuration without first-start dialogs, the Lua hook, and the
    plug-in's software drawer."""
    target = os.path.join(home, ".vst3", os.path.basename(os.path.normpath(bundle)))
    shutil.copytree(bundle, target)
    config = os.path.join(home, ".config", "ardour7")
    os.makedirs(config)
    # Ardour's "been here before" mark: no new user wizard.
    open(os.path.join(config, ".a7"), "w").close()
    # The dummy back end (hidden by default), started without the
    # audio/MIDI set-up dialog.
    with open(os.path.join(config, "config"), "w", encoding="utf-8") as handle:
        handle.write("""<?xml version="1.0" encoding="UTF-8"?>
<Ardour>
  <Config>
    <Option name="try-autostart-engine" value="1"/>
    <Option name="hide-dummy-backend" value="0"/>
    <Option name="discover-vst-on-start" value="0"/>
  </Config>
  <Extra>
    <AudioMIDISetup>
      <EngineStates>
        <State backend="None (Dummy)" driver="Normal Speed" device="Sine Wave" input-device="" output-device=""
               sample-rate="48000" buffer-size="1024" n-periods="0" input-latency="0" output-latency="0"
               input-channels="0" output-channels="0" active="1" use-buffered-io="0" midi-option="No MIDI I/O"
               lm-input="" lm-output="" lru="1"><MIDIDevices/></State>
      </EngineStates>
    </AudioMIDISetup>
  </Extra>
</Ardour>
""")
    # The hook, as Ardour saves one: its state is Lua that sets s (name,
    # script text, factory, arguments); its signals are a bit per signal,
    # all set here (the hook itself answers the tenth-of-a-second timer).
    with open(os.path.join(HERE, "drift_gui_hook.lua"), "r", encoding="utf-8") as handle:
        hook = handle.read()
    state = "s = {} s[\"n\"] = \"drift\" s[\"s\"] = %s s[\"f\"] = %s s[\"a\"] = {} s[\"a\"][\"folder\"] = %s " \
            "s[\"a\"][\"index\"] = \"%d\" " % (lua_string(hook), lua_string(hook), lua_string(control), TIME)
    with open(os.path.join(config, "ui_scripts"), "w", encoding="utf-8") as handle:
        handle.write("""<?xml version="1.0" encoding="UTF-8"?>
<UIScripts>
  <ActionScript lua="Lua 5.3">%s</ActionScript>
  <ActionHooks>
    <LuaCallback lua="Lua 5.3" id="4242" name="drift" signals="%s">%s</LuaCallback>
  </ActionHooks>
</UIScripts>
""" % (base64.b64encode(b"scripts = {} ").decode(), "1" * 64, base64.b64encode(state.encode()).decode()))
    data = os.path.join(home, ".local", "share", "Tarvolin")
    os.makedirs(data)
    with open(os.path.join(data, "GPU.xml"), "w", encoding="utf-8") as handle:
        handle.write('<?xml version="1.0" encoding="utf-8"?>\n<GPU Enable="0"/>\n')
    return target


def scan(folder, home, display, target):
    env = environment(home, display)
    env["LD_LIBRARY_PATH"] = folder + (":" + env["LD_LIBRARY_PATH"] if env.get("LD_LIBRARY_PATH") else "")
    result = subprocess.run([os.path.join(folder, "ardour-vst3-scanner"), "-q", "-f", target], env=env,
                            capture_output=True, text=True, timeout=STEP_TIMEOUT)
    if result.returncode != 0:
        raise RuntimeError("ardour-vst3-scanner failed: %s%s" % (result.stdout, result.stderr))


def prepare_session(tool, home, display, session):
    result = subprocess.run([tool, os.path.join(HERE, "drift_gui_session.lua"), session],
                            env=environment(home, display), capture_output=True, text=True, timeout=STEP_TIMEOUT)
    if "DONE" not in result.stderr.splitlines():
        raise RuntimeError("the session is not prepared (exit %d):\n%s" % (result.returncode, result.stderr[-3000:]))
    path = os.path.join(session, "drift.ardour")
    tree = ElementTree.parse(path)
    route = next((r for r in tree.iter("Route") if r.get("name") == "Drift"), None)
    processor = next((p for p in route.iter("Processor") if p.get("name") == "Driftchamber"), None) \
        if route is not None else None
    if processor is None:
        raise RuntimeError("the prepared session holds no track with the plug-in")
    # The plug-in's editor marked open, as Ardour saves its windows: it opens
    # it when it loads the session.
    root = tree.getroot()
    extra = root.find("Extra")
    if extra is None:
        extra = ElementTree.SubElement(root, "Extra")
    ui = ElementTree.SubElement(extra, "UI")
    ElementTree.SubElement(ui, "Window", {"name": "P-%s-%s" % (route.get("id"), processor.get("id")),
                                          "visible": "1", "x-off": str(WINDOW_AT[0]), "y-off": str(WINDOW_AT[1]),
                                          "x-size": "-1", "y-size": "-1", "custom-ui": "1"})
    tree.write(path, encoding="UTF-8", xml_declaration=True)
    return path


class Ardour:
    """Ardour's GUI with the session, its output in a log file."""

    def __init__(self, program, home, display, session_file):
        self.log_path = os.path.join(home, "ardour.log")
        self.log = open(self.log_path, "wb")
        self.process = subprocess.Popen([program, "--no-splash", "--no-announcements", session_file],
                                        env=environment(home, display), stdout=self.log, stderr=subprocess.STDOUT,
                                        start_new_session=True, cwd=home)

    def running(self):
        return self.process.poll() is None

    def tail(self):
        self.log.flush()
        with open(self.log_path, "rb") as handle:
            return handle.read()[-3000:].decode("utf-8", "replace")

    def wait(self, seconds):
        try:
            self.process.wait(seconds)
            return True
        except subprocess.TimeoutExpired:
            return False

    def end(self):
        """Stops what is left of Ardour (only after a failed check)."""
        if self.running():
            os.killpg(self.process.pid, signal.SIGTERM)
            if not self.wait(10):
                os.killpg(self.process.pid, signal.SIGKILL)
                self.wait(10)
        self.log.close()


class Hook:
    """The Lua hook's command and status files."""

    def __init__(self, folder):
        self.folder = folder

    def lines(self):
        try:
            with open(os.path.join(self.folder, "status"), "r", encoding="utf-8") as handle:
                return handle.read().splitlines()
        except OSError:
            return []

    def say(self, word):
        path = os.path.join(self.folder, "command")
        with open(path + ".new", "w", encoding="utf-8") as handle:
            handle.write(word + "\n")
        os.replace(path + ".new", path)

    def until(self, ardour, predicate, seconds, what):
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            lines = self.lines()
            failures = [line for line in lines if line.startswith("FAIL")]
            if failures:
                raise RuntimeError("the Lua hook: %s" % "; ".join(failures))
            if predicate(lines):
                return lines
            if not ardour.running():
                raise RuntimeError("Ardour ended while waiting for %s:\n%s" % (what, ardour.tail()))
            time.sleep(0.1)
        raise RuntimeError("no %s within %d s (the hook said %s):\n%s" % (what, seconds, self.lines(), ardour.tail()))


def settled(display, window, reference, seconds=10):
    """Captures until the window shows reference within the tolerance."""
    end = time.monotonic() + seconds
    last = None
    while True:
        try:
            last = display.capture(window)
        except subprocess.CalledProcessError:
            # Mapped, but not yet drawable for a moment: the next round.
            if time.monotonic() > end:
                raise
        if difference(last, reference) <= TOLERANCE or time.monotonic() > end:
            return last
        time.sleep(0.2)


def drag(display, x, y, dy):
    """Pressed on the knob's ring above its value display, moved in ten
    steps, released."""
    display.move(x, y)
    time.sleep(0.3)
    display.button(True)
    time.sleep(0.3)
    for step in range(1, 11):
        display.move(x, y + dy * step // 10)
        time.sleep(0.08)
    time.sleep(0.3)
    display.button(False)


def window_below(display, top):
    """A point of Ardour's main window above the plug-in's window (whose top
    edge is at top): where its keyboard shortcuts are typed."""
    for window, depth, name, width, height, x, y in display.tree():
        if name.startswith('"drift - Ardour"') and y < top - 20:
            return x + width // 2, (y + top) // 2
    raise RuntimeError("no main window of Ardour above the plug-in's window")


def quit(display, at):
    """Ctrl+Q typed into Ardour's main window: its Quit (the session was
    saved, so no question comes up). Without a window manager the keyboard
    follows the pointer."""
    control, q = display.keycode(0xFFE3), display.keycode(0x71)  # Control_L, q
    display.focus_follows_pointer()
    display.move(*at)
    time.sleep(0.5)
    display.key(control, True)
    display.key(q, True)
    time.sleep(0.1)
    display.key(q, False)
    display.key(control, False)


def lane_points(session_file):
    """The (time, value) points of the plug-in's "Time" lane in a saved session."""
    tree = ElementTree.parse(session_file)
    for processor in tree.iter("Processor"):
        if processor.get("name") != "Driftchamber":
            continue
        for lane in processor.iter("AutomationList"):
            if lane.get("automation-id") == "parameter-%d" % TIME:
                events = lane.find("events")
                points = []
                for line in (events.text or "").splitlines() if events is not None else []:
                    parts = line.split()
                    if len(parts) == 2:
                        points.append((parts[0], float(parts[1])))
                return lane.get("state"), points
    raise RuntimeError("the saved session has no automation lane of the plug-in's \"Time\"")


def check(args, home, display_name, problems, lines):
    tool = find_program(("ardour7-lua", "ardour8-lua", "ardour-lua"))
    program = find_program(("ardour7", "ardour8", "ardour"))
    control = os.path.join(home, "control")
    os.makedirs(control)
    target = prepare_home(home, args.vst3, control)
    scan(library_folder(tool), home, display_name, target)
    session_file = prepare_session(tool, home, display_name, os.path.join(home, "session"))
    golden = png_rgb(args.golden)
    knob = layout_rect(args.layout_script, args.definition, args.images, "knob", str(TIME_MULTI))

    display = Display(display_name)
    ardour = Ardour(program, home, display_name, session_file)
    hook = Hook(control)
    try:
        hook.until(ardour, lambda l: any(x.startswith("write") for x in l), 180, "session in the GUI")
        if "write true" not in hook.lines():
            problems.append("Ardour did not take \"Write\" for the plug-in's \"Time\" automation")
        # The window is in the tree a moment before it is mapped.
        found, viewable = None, False
        end = time.monotonic() + 60
        while not viewable and time.monotonic() < end:
            found = plugin_window(display)
            viewable = found is not None and display.viewable(found[0])
            if not viewable:
                time.sleep(0.3)
        if found is None:
            raise RuntimeError("no plug-in window of %dx%d in the display's tree:\n%s" % (WIDTH, HEIGHT,
                                                                                      ardour.tail()))
        window, x, y = found
        lines.append("the plug-in's window 0x%x at %d,%d" % (window, x, y))
        if not viewable:
            raise RuntimeError("the plug-in's window is not viewable")
        shown = settled(display, window, golden)
        d = difference(shown, golden)
        lines.append("the window against the reviewed picture: largest difference %d" % d)
        if d > TOLERANCE:
            problems.append("the plug-in's window differs from the reviewed picture by %d, first %s" % (
                d, first_difference(shown, golden)))
            if args.keep:
                write_png(os.path.join(home, "shown.png"), shown)

        hook.say("roll")
        hook.until(ardour, lambda l: "rolling" in l, 30, "rolling transport")
        time.sleep(1.0)
        drag(display, x + knob[0] + knob[2] // 2, y + knob[1] + knob[3] // 5, -100)
        time.sleep(1.0)
        moved = display.capture(window)
        hook.say("stop")
        hook.until(ardour, lambda l: "saved" in l, 30, "saved session")
        if difference(moved, golden, knob) <= TOLERANCE:
            problems.append("the knob's pixels did not move with the drag")
        quit(display, window_below(display, y))
        if not ardour.wait(60):
            problems.append("Ardour did not quit within a minute of Ctrl+Q")
            if args.keep:
                write_png(os.path.join(home, "screen.png"), display.capture())
        elif ardour.process.returncode != 0:
            problems.append("Ardour quit with exit status %d:\n%s" % (ardour.process.returncode, ardour.tail()))
    finally:
        ardour.end()
        display.close()

    state, points = lane_points(session_file)
    values = [v for _, v in points]
    lines.append("the \"Time\" lane (%s): %d points, values %s" % (
        state, len(points), " ".join("%.4g" % v for v in values[:12]) + (" ..." if len(values) > 12 else "")))
    if len(points) < 2:
        problems.append("the saved \"Time\" lane holds %d points" % len(points))
    elif max(values) - values[0] < 0.1:
        # The drag upwards raised "Time" well above where the pass began.
        problems.append("the saved \"Time\" lane holds no value the drag made (from %g up to %g only)" % (
            values[0], max(values)))


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--vst3", required=True, help="the built Driftchamber.vst3 bundle")
    parser.add_argument("--golden", required=True, help="the reviewed picture of the editor (PNG)")
    parser.add_argument("--layout-script", required=True, help="editor_layout.py")
    parser.add_argument("--definition", required=True, help="the product's definition file")
    parser.add_argument("--images", required=True, help="the embedded image list header")
    parser.add_argument("--keep", help="work in this folder (kept) instead of a temporary one")
    args = parser.parse_args(argv[1:])
    if find_program(("ardour7", "ardour8", "ardour")) is None:
        print("skipped: Ardour's GUI program (Debian package ardour) is not installed")
        return SKIPPED
    if find_program(("ardour7-lua", "ardour8-lua", "ardour-lua")) is None:
        print("skipped: Ardour's Lua session tool (ardour7-lua, Debian package ardour) is not installed")
        return SKIPPED
    display_name = os.environ.get("DISPLAY", "")
    if not display_name:
        print("skipped: no X display (DISPLAY is not set)")
        return SKIPPED
    for tool in ("xwininfo", "xwd"):
        if shutil.which(tool) is None:
            print("skipped: %s (x11-utils, x11-apps) is not installed" % tool)
            return SKIPPED
    try:
        Display(display_name).close()
    except OSError as error:
        print("skipped: %s" % error)
        return SKIPPED
    if not os.path.isdir(args.vst3):
        print("no such bundle: %s" % args.vst3)
        return 1
    home = args.keep or tempfile.mkdtemp(prefix="drift-ardour-gui-")
    if args.keep:
        shutil.rmtree(home, ignore_errors=True)
        os.makedirs(home)
    problems, lines = [], []
    try:
        check(args, home, display_name, problems, lines)
    except (RuntimeError, subprocess.SubprocessError, OSError, ElementTree.ParseError) as error:
        problems.append(str(error))
    finally:
        if not args.keep:
            shutil.rmtree(home, ignore_errors=True)
    print("\n".join(lines))
    if problems:
        print("\n".join(["FAILED:"] + problems))
        return 1
    print("passed: Ardour opened the plug-in's window as reviewed, and a drag on \"Time\" in \"Write\" left "
          "points in the track's automation lane of the saved session")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
