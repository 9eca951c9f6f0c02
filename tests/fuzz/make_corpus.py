#!/usr/bin/env python3
"""Writes the seed corpus of the fuzz targets under corpus/<target>/.

Each seed is a small valid input of the target's format, built here from the
formats' own rules (the resource library header, the large library's tail
with its MD5, zlib and bzip2 streams, RIFF and FORM chunks, FLAC frames with
their CRCs, MPEG frame headers, stored documents), so that a short fuzzing
run starts inside the format instead of at its first byte. Run again after
changing a seed; the files are kept in the repository.
"""
import base64
import bz2
import hashlib
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def write(target, name, data):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    if isinstance(data, str):
        data = data.encode("utf-8")
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def resource_library(definition, data):
    return struct.pack("<III", 0, len(definition), len(data)) + definition + data


def large_library(entries, definition, flags):
    """Entries' bytes as stored, then the definition part and the tail."""
    part = zlib.compress(definition) if flags & 2 else definition
    tail = hashlib.md5(definition).digest() + struct.pack("<QI", len(part), flags)
    return entries + part + tail


def mbx_value(value):
    """The compact variant form: 8-bit and 32-bit integers, doubles, ASCII text."""
    if isinstance(value, bool) or (isinstance(value, int) and -128 <= value <= 127):
        return b"1" + struct.pack("<b", int(value))
    if isinstance(value, int):
        return b"4" + struct.pack("<i", value)
    if isinstance(value, float):
        return b"d" + struct.pack("<d", value)
    return b"s" + value.encode("ascii") + b"\x00"


def mbx_element(name, attributes=(), children=(), top=True):
    """An element as MBX commands; the top one with the magic and '~'."""
    out = b"X" + name.encode("utf-8") + b"\x00"
    for key, value in attributes:
        out += b"A" + key.encode("ascii") + b"\x00" + mbx_value(value)
    for child in children:
        out += mbx_element(*child, top=False)
    out += b"~" if top else b"/"
    return (b"\x00MBX" + out) if top else out


class Bits:
    """Bit fields, most significant bit first."""

    def __init__(self):
        self.bytes = bytearray()
        self.used = 0

    def put(self, value, bits):
        for i in range(bits - 1, -1, -1):
            if self.used % 8 == 0:
                self.bytes.append(0)
            if value >> i & 1:
                self.bytes[-1] |= 0x80 >> (self.used % 8)
            self.used += 1

    def signed(self, value, bits):
        self.put(value & ((1 << bits) - 1), bits)

    def align(self):
        while self.used % 8:
            self.put(0, 1)


def chunk(ident, data, big_endian=False):
    """A RIFF or FORM chunk with its pad byte."""
    size = struct.pack(">I" if big_endian else "<I", len(data))
    return ident + size + data + (b"\0" if len(data) & 1 else b"")


def wav(tag, channels, rate, bits, data, extra=b""):
    block = channels * bits // 8
    fmt = struct.pack("<HHIIHH", tag, channels, rate, rate * block, block, bits)
    if tag == 0xFFFE:
        sub = 3 if bits == 32 else 1
        fmt += struct.pack("<HHIH", 22, bits, 3, sub) + bytes.fromhex("000000001000800000aa00389b71")
    body = b"WAVE" + chunk(b"fmt ", fmt) + extra + chunk(b"data", data)
    return b"RIFF" + struct.pack("<I", len(body)) + body


def extended(rate):
    """The 80-bit extended number of an integer sample rate."""
    top = rate.bit_length() - 1
    return struct.pack(">HQ", 16383 + top, rate << (63 - top))


def aiff(form, channels, rate, bits, data, compression=None):
    comm = struct.pack(">hIh", channels, len(data) // max(1, channels * bits // 8), bits) + extended(rate)
    if compression:
        comm += compression + b"\0\0"
    body = form + chunk(b"COMM", comm, True) + chunk(b"SSND", struct.pack(">II", 0, 0) + data, True)
    return b"FORM" + struct.pack(">I", len(body)) + body


def crc(data, polynomial, width):
    top, mask, value = 1 << (width - 1), (1 << width) - 1, 0
    for byte in data:
        value ^= byte << (width - 8)
        for _ in range(8):
            value = ((value << 1) ^ polynomial if value & top else value << 1) & mask
    return value


def flac_metadata(channels, bits, rate, block, more=()):
    """"fLaC", STREAMINFO (no MD5, sizes unknown) and further blocks."""
    info = Bits()
    for value, width in ((block, 16), (block, 16), (0, 24), (0, 24), (rate, 20), (channels - 1, 3),
                         (bits - 1, 5), (0, 36)):
        info.put(value, width)
    blocks = [(0, bytes(info.bytes) + bytes(16))] + list(more)
    out = b"fLaC"
    for i, (kind, data) in enumerate(blocks):
        out += bytes([(0x80 if i == len(blocks) - 1 else 0) | kind]) + len(data).to_bytes(3, "big") + data
    return out


def rice(w, residuals):
    """One partition of Rice-coded residuals, its parameter from their mean."""
    folded = [(r << 1) ^ (r >> 63) for r in residuals]
    k = min(14, (sum(folded) // max(1, len(folded))).bit_length())
    w.put(0, 2)  # 4-bit parameters
    w.put(0, 4)  # partition order 0
    w.put(k, 4)
    for u in folded:
        w.put(0, u >> k)
        w.put(1, 1)
        w.put(u & ((1 << k) - 1), k)


def flac_frame(number, bits, subframes, assignment=None):
    """A frame of fixed block size; subframes are (kind, samples, extra)
    with kind "constant", "verbatim", ("fixed", order) or ("lpc", coefficients,
    shift); assignment 8 is left/side (the second subframe one bit wider)."""
    block = len(subframes[0][1])
    w = Bits()
    w.put(0x3FFE, 14)
    w.put(0, 2)
    w.put(6, 4)  # block size - 1 in 8 bits
    w.put(0, 4)  # the stream's sample rate
    w.put(assignment if assignment is not None else len(subframes) - 1, 4)
    w.put({8: 1, 16: 4, 24: 6}[bits], 3)
    w.put(0, 1)
    w.put(number, 8)
    w.put(block - 1, 8)
    w.put(crc(w.bytes, 0x07, 8), 8)
    for index, (kind, x) in enumerate(subframes):
        width = bits + (1 if assignment == 8 and index == 1 else 0)
        if kind == "constant":
            w.put(0, 8)
            w.signed(x[0], width)
        elif kind == "verbatim":
            w.put(0x02, 8)
            for v in x:
                w.signed(v, width)
        elif kind[0] == "fixed":
            order = kind[1]
            w.put((0x08 | order) << 1, 8)
            for v in x[:order]:
                w.signed(v, width)
            residual = list(x)
            for _ in range(order):
                residual = [residual[i] - residual[i - 1] for i in range(1, len(residual))]
            rice(w, residual)
        else:
            coefficients, shift = kind[1], kind[2]
            order = len(coefficients)
            w.put((0x20 | (order - 1)) << 1, 8)
            for v in x[:order]:
                w.signed(v, width)
            w.put(14, 4)  # 15-bit coefficients
            w.signed(shift, 5)
            for c in coefficients:
                w.signed(c, 15)
            rice(w, [x[n] - (sum(c * x[n - 1 - j] for j, c in enumerate(coefficients)) >> shift)
                     for n in range(order, len(x))])
    w.align()
    w.put(crc(w.bytes, 0x8005, 16), 16)
    return bytes(w.bytes)


def mpeg_frames(header, size, count, body=b""):
    """count MPEG audio frames of size bytes: header, body, zeros."""
    frame = header + body
    return (frame + bytes(size - len(frame))) * count


def layer1_loud(channels):
    """MPEG-1 Layer I, 48 kHz, 448 kbit/s: subband 0 loud."""
    w = Bits()
    for value, width in ((0xFFF, 12), (1, 1), (3, 2), (1, 1), (14, 4), (1, 2), (0, 2),
                         (3 if channels == 1 else 0, 2), (0, 6)):
        w.put(value, width)
    for sb in range(32):
        for _ in range(channels):
            w.put(3 if sb == 0 else 0, 4)
    for _ in range(channels):
        w.put(0, 6)
    for s in range(12):
        for _ in range(channels):
            w.put(0 if s & 1 else 15, 4)
    return bytes(w.bytes) + bytes(448 - len(w.bytes))


def mbx(element):
    """An element (name, [(attribute, text)], [children]) in MBX form."""

    def put(e, top):
        name, attributes, children = e
        out = b"X" + name.encode() + b"\0"
        for key, value in attributes:
            out += b"A" + key.encode() + b"\0s" + value.encode() + b"\0"
        for c in children:
            out += put(c, False)
        return out + (b"~" if top else b"/")

    return b"\0MBX" + put(element, True)


def font_seeds():
    """Two fixture faces (regular and bold) as bytes, or None without fontTools."""
    import importlib.util
    import sys
    import tempfile
    if importlib.util.find_spec("fontTools") is None:
        return None
    sys.path.insert(0, os.path.join(HERE, "..", "graphics", "fonts"))
    import make_font_fixtures
    with tempfile.TemporaryDirectory() as folder:
        out = []
        for name, family, style, bold, italic in make_font_fixtures.FILES[:2]:
            path = os.path.join(folder, name)
            make_font_fixtures.build(path, family, style, bold, italic)
            with open(path, "rb") as f:
                out.append(f.read())
    return out


def main():
    # Resource library: one plain and one compressed item.
    plain = b"HELLO"
    packed = zlib.compress(b"compressed item " * 8)
    definition = ('<Library><resources><resource id="A" offset="0" size="%d"/>'
                  '<resource id="B" offset="%d" size="%d" compressed="1"/></resources></Library>'
                  % (len(plain), len(plain), len(packed))).encode()
    write("fuzz_resource_library", "two_items", resource_library(definition, plain + packed))
    write("fuzz_resource_library", "empty", resource_library(b"<Library/>", b""))

    # Large library and preset backup: stored and zlib entries.
    one, two = b"first entry", b"second entry " * 4
    two_packed = zlib.compress(two)
    stored_def = ('<PresetBackup><file path="a.presets" filestart="0" filesize="%d"/>'
                  '<file path="sub/b.presets" filestart="%d" filesize="%d"/></PresetBackup>'
                  % (len(one), len(one), len(two))).encode()
    packed_def = ('<PresetBackup><file path="a.presets" filestart="0" filesize="%d"/></PresetBackup>'
                  % len(two)).encode()
    for target in ("fuzz_large_resource_library", "fuzz_preset_backup_restore"):
        write(target, "stored", large_library(one + two, stored_def, 0))
        write(target, "zlib_entries", large_library(two_packed, packed_def, 1))
        write(target, "zlib_definition", large_library(two_packed, packed_def, 3))

    # Envelope CSV files: the first byte picks the range.
    write("fuzz_gui_envelope_csv", "semicolons", b"\x00" + b"0.250000;1.000000\r\n0,5;0,75\r\n1;2;3\r\n")
    write("fuzz_gui_envelope_csv", "header_commas_tabs", b"\x01" + b"x;y\n0.5,0.75\n-7\t1e400\nnone\n")
    write("fuzz_gui_envelope_csv", "cr_only_and_zero", b"\x02" + b"100;-3\r200;-6\r\x00nan;inf\n")
    # A point before "inf": no number to from_chars, infinity to GetDouble.
    write("fuzz_gui_envelope_csv", "point_infinity", b"\x05" + b".inf;-.Inf\n")

    # Envelope formulas: the first byte gives the point count.
    write("fuzz_gui_envelope_formula", "diagonal", b"\x0e" + b"x")
    write("fuzz_gui_envelope_formula", "example", b"\xff" + b"ln(x^3 + 1) - sin(x*x)")
    write("fuzz_gui_envelope_formula", "square_root", b"\x20" + b"sqrt(x - 0.5) * 10")
    write("fuzz_gui_envelope_formula", "unbalanced", b"\x05" + b"(x + 1")

    # Base64 and hexadecimal texts.
    write("fuzz_base64_hex", "base64", "SGVsbG8sIHdvcmxkIQ==")
    write("fuzz_base64_hex", "dollar", "$SGVsbG8-")
    write("fuzz_base64_hex", "hex", "48656C6C6F0A")

    # Decoders: the first byte picks zlib (0), scrambled zlib (1), bzip2 (2).
    text = b"a reverb tail, a reverb tail, a reverb tail"
    write("fuzz_inflate", "zlib", b"\x00" + zlib.compress(text))
    write("fuzz_inflate", "bzip2", b"\x02" + bz2.compress(text))

    # Settings archive.
    write("fuzz_settings_store", "settings",
          '<S On="1" C="2" S="-3" U="4" Big="5000000000" F="0.5" D="2.25" Name="n" Text="t" Any="v" '
          '#="1"><Point X="1.5" F="2"/><Point F="3"/><Inner Name="inner"><Inner D="3"/></Inner></S>')

    write("fuzz_plugin_oscillator_store", "normal",
          '<Osc value="7.5" Smoothness="0.3" EnvelopeDepth="0.5"><Step StepItemCount="3" StepDepth="0.5" '
          'Item0="0.5" Types1="12"/><Operations Skew="0.2" Halve="-0.3" PostEnable="1" TransformEnable="1" '
          'Harmonic3="0.4"><Transform/></Operations></Osc>')
    write("fuzz_plugin_oscillator_store", "harmonics",
          '<Osc Mode="Harmonics"><Harmonics Count="4" Harmonicity="0.5" Slope="-0.5" Fullness="0.5" '
          'FundamentalMinimum="0.75" SampleRatio="1" Seed="7" SamplePosition="0.2" SampleFilePath="" '
          'X0="1" Y0="0" X1="0.5" Y1="0.25" DetectionMode="Quick"/></Osc>')

    # One LFO element per mode: the follower with the detector's advanced
    # settings, curves and equalizer element, the MIDI and audio envelope,
    # random, pitch, and the older "Enabled" switch.
    write("fuzz_plugin_lfo", "envelope",
          '<LFO0 Frequency="3.5" Mode="Envelope" SideChain="1" PitchModulation="0.25" TransientModulation="0.5" '
          'TransientMode="Basic" Enabled="1"><MIDIReset Enabled="1" ArpReset="1"/><Envelope LFOModulation="0.2" '
          'Attack="0.05" Release="0.7" ReleaseTimeMode="Opto" Hold="0.3" RMSLength="0.04" Delay="0.01" Project="0" '
          'Maximize="1" FollowerMode="Squared" LevelMin="-70" Threshold="0.2" BandPassMin="2" BandPassMax="4" '
          'BandPassQ="2" FeedbackChannel="1"><Meters2 Zoom="2"/><Advanced ReleaseMin="0.01" TrueRMS="0" '
          'AttackMode="Custom" ReleaseMode="Custom (logarithmic)" EnabledSideChain="1" ThreePhaseFiltering="1" '
          'SideChainEqEnabled="1"><CustomAttackShape><Point x="0" y="0.5"/><Point x="1" y="1"/></CustomAttackShape>'
          '<CustomReleaseShape><Point x="0" y="3"/><Point x="1" y="0.25"/></CustomReleaseShape>'
          '<SideChainEq Bands="6"/></Advanced></Envelope><Signal STEPPRESET="0"/><Sync Length="2"/>'
          '<Parameter ParameterName="P1" FullRange="1"/></LFO0>')
    write("fuzz_plugin_lfo", "midi_envelope",
          '<LFO0 Mode="MIDI Envelope" TransientModulation="1" TransientMode="Enhanced (attack only)"><Envelope>'
          '<Advanced DynamicsPsychoAcousticPrefilteringITU1770="1"/></Envelope><MIDIEnvelope Attack="0.3" '
          'ActionOn="Start legato" ActionOff="Ignore" MIDINoteMin="36"/><AudioEnvelope Trigger="1" '
          'Threshold="Audio" ThresholdOn="-20" BandPassMin="2.5"><Meters2 Mode="Bars"/></AudioEnvelope></LFO0>')
    write("fuzz_plugin_lfo", "random",
          '<LFO0 Mode="Random"><Random Speed="-2" Smoothness="0.05" Mode="Steps" EachTargetDifferent="1" '
          'TrueRandom="1"/><Parameter ParameterName="P0" FullRange="2"/></LFO0>')
    write("fuzz_plugin_lfo", "pitch",
          '<LFO0 Mode="Pitch"><Envelope/><Pitch ShiftOctaves="-2" ShiftCents="-25" MinFrequency="2" '
          'MaxFrequency="3.5" Accuracy="0.6" FFTSize="20" AutoTuneEnable="1"/></LFO0>')
    write("fuzz_plugin_lfo", "legacy", '<LFO0 Mode="Random"><Envelope Enabled="1" Release="0.4"/></LFO0>')

    # Equalizer band lists and areas as MBX: static and dynamic band names,
    # Q values inside and beyond the range, orders and harmonic counts
    # beyond the switches, harmonic switches in both entry forms, dynamics
    # with a link grid of twelve channels (separated and joined cell names),
    # and areas with both colour forms.
    points = [
        ("point", [("X", 2.5), ("Y", -3.0), ("q", 40.0), ("type", "lowpass"), ("Order", 40),
                   ("Harmonics.MaxCount", -5), ("Harmonics.Depth", 0.5)],
         [("Harmonics", [("Item2", 0), ("Item15", "")], [("Item4", [("value", "0")], [])])]),
        ("point", [("X", 5.0), ("Y", -40.0), ("Enabled", 0), ("type", "LowShelfHO"), ("q", 0.01),
                   ("Dynamics.Depth", -6.0), ("Dynamics.Mode", "Entire spectrum"), ("Dynamics.Shape", ""),
                   ("Dynamics.LinkGridEnabled", 1), ("LinkGrid1_11", 0.25), ("LinkGrid111", 0.5)],
         [("DynamicGainShape", [], [("Point", [("x", 0.0), ("y", 0.5)], []), ("Point", [("x", 1.0), ("y", 1.0)], [])])]),
        ("point", [("type", "Bell"), ("Harmonics.Semitones", 7.0), ("L", 0), ("Mute", 1)], []),
    ]
    areas = [
        ("Item", [("Color", "00FF0080"), ("Name", "Low"), ("Row", 1), ("Height", 2)],
         [("Min", [("value", "1.5")], []), ("Max", [("value", "2.5")], [])]),
        ("Item", [("Color", "102030"), ("Enabled", 0)], []),
    ]
    write("fuzz_equalizer_graph_load", "bands",
          mbx_element("Equalizer", [], [("Graph", [], points), ("Areas", [("MaximizeRows", 1), ("Alpha", 0.25)], areas)]))
    write("fuzz_equalizer_graph_load", "empty",
          mbx_element("Equalizer", [("AutoListenEnabled", 1)], [("Graph", [], []), ("Areas", [], [])]))

    # Documents and texts for the older kernel targets.
    document = '<?xml version="1.0" encoding="utf-8"?>\n<Root a="1" b="&amp;x"><C>text</C><!-- c --><D/></Root>'
    for target in ("fuzz_xml_reader", "fuzz_mbx_load"):
        write(target, "document", document)
    # The reader in memory against the scanner: what each takes, and what
    # the first declines (references, encodings, line ends, sections).
    write("fuzz_xml_reader", "settings",
          '<?xml version="1.0" encoding="utf-8"?>\r\n<State version="3">\r\n  <Module id="1" name="Hall &amp; '
          'Plate" v="a\nb&#10;c"><Param id="Mix"/>\n    <Text>Room &lt;large&gt; caf\u00e9 \U0001F3B5</Text>'
          '<!-- a - comment --></Module>\n</State>\n')
    write("fuzz_xml_reader", "declined",
          b'\xef\xbb\xbf<?xml encoding="iso-8859-1"?><a x=\'1\' y=2>\xe9<![CDATA[ <raw> ]]>&nbsp;&AMP;\r</A>')
    write("fuzz_mbx_load", "mbx", b"\x00MBXXR\x00Aa\x001\x01XC\x00As\x00shi\x00V2\x2c\x01/XE\x00/~")
    write("fuzz_mbx_load", "compressed_text", zlib.compress(document.encode()))
    write("fuzz_utf8", "mixed", "caf\u00e9 \U0001F3B5\nline\r\n".encode() + b"\xc0\x80\xed\xa0\x80\xff")
    write("fuzz_variant_load", "values", b"sabc\x00" + b"4" + struct.pack("<i", 7) + b"u" +
          struct.pack("<i", 3) + "\u00e9x".encode() + b"b" + struct.pack("<i", 2) + b"xy")
    write("fuzz_word_parser", "words", 'one "two three" four=5 <six/> seven')

    # Clipboard texts for trees: text XML, "$" lines of compressed MBX and of
    # compressed text XML, and a "$" line that is no tree.
    clip = "fuzz_clipboard_tree"
    write(clip, "text_xml", '<?xml version="1.0" encoding="utf-8"?>\n<Preset name="Hall \u00e9 \U0001F3B5">'
          '<Band gain="-3">text &lt;&amp;&gt;</Band></Preset>\n')
    preset = mbx_element("Preset", [("name", "Plate"), ("size", 7)], [("Band", [("gain", -3.0)], [])])
    write(clip, "base64_mbx", "$" + base64.b64encode(zlib.compress(preset)).decode())
    write(clip, "base64_text", "$" + base64.b64encode(zlib.compress(document.encode())).decode())
    write(clip, "not_a_tree", "$eJzLSM3JyVcozy/KSQEAGgQEXQ==")

    # GUI definitions: the common attributes of a window, layouts placing
    # controls (the test layout and controls; the product's element names,
    # which build their classes once those are registered), value and
    # unknown elements, a child that fails, the nesting bound, a damaged
    # document and the MBX form.
    gui = "fuzz_gui_definition"
    write(gui, "window_attributes",
          '<?xml version="1.0" encoding="utf-8"?>\n<window id="Main" caption="Settings" captiontype="small" '
          'controltype="Panel" font="Large3" colorize="FF000080" posx="10" posy="20" sizex="300" sizey="200" '
          'minclientsizex="100" layoutplacement="Left,Top" tabstop="2" visible="1" enabled="1" showhelp="0" '
          'help="The settings." collapsable="1" collapsed="0" layoutratiox="0" layoutborderx="4" plastic="0" '
          'layoutsaveratiox="1" layoutsaveratioy="1" movetoscreencenter="0" savewindowsize="2"/>\n')
    layouts = ('<window caption="Main">\n'
               '  <testlayout name="outer">\n'
               '    <testcontrol id="a" cell="1" sizex="40" sizey="20"/>\n'
               '    <testlayout name="inner"/>\n'
               '    <testcontrol id="b" cell="2" clientlayout="1"/>\n'
               '    <testcontrol id="c" visible="0"><testcontrol id="d" collapsed="1"/></testcontrol>\n'
               '  </testlayout>\n'
               '  <testcontrol id="free" posx="5" overlaycontrol="1"/>\n'
               '  <value type="int" min="0" max="10"/>\n'
               '  <unknown><testcontrol id="never"/></unknown>\n'
               '</window>\n')
    write(gui, "layouts", layouts)
    elements = ("control panel display editor container static label multilinestatic button repeaterbutton "
                "checkbox comboedit edit multilineedit tabset listbox treecontrol menubar progressbar scrollbar "
                "tracker vtracker rotator knob valuebutton zoomer splitter switcher selector directorytree "
                "coloreditor colorselectbutton filelistbox fileselector grapheditor signalgeneratoreditor "
                "vector2deditor").split()
    layout_names = "grid top left right bottom corner vertical horizontal overlay occupyborder".split()
    body = "".join('<%s id="%s%d" caption="%s"><value type="double" min="0" max="1"/></%s>' % (e, e, i, e, e)
                   for i, e in enumerate(elements))
    write(gui, "product_elements",
          "<window>" + "".join("<%s>" % l for l in layout_names) + body +
          "".join("</%s>" % l for l in reversed(layout_names)) + "</window>")
    # Every registered control element, bare and with its own attributes and
    # children, in the layouts and panels that place it or not: a button
    # directly in a panel, one in a vertical inside a panel, the client
    # control, a control in the second of two layouts.
    registered = elements[:elements.index("selector")]
    own = {
        "static": 'text="Static"', "label": 'text="Label"', "multilinestatic": 'text="A text over lines"',
        "button": 'text="Ok" modalvalue="ok" default="1" switchable="1"', "repeaterbutton": 'text="+"',
        "checkbox": 'text="Check" check="2"', "comboedit": 'text="Combo"', "edit": 'text="Edit" multiline="0"',
        "multilineedit": 'text="Lines"', "tabset": 'fitallbuttons="0"', "progressbar": 'caption="Busy"',
        "scrollbar": 'vertical="0" mmin="0" mmax="50" pagesize="5" increase="2" position="3"',
        "zoomer": 'vertical="0" mmin="0" mmax="10" minpagesize="1" pagesize="2" position="1"',
        "knob": 'label="Gain"',
    }
    children = {
        "listbox": '<item text="a"/><item text="b" selected="1"/>',
        "treecontrol": '<item text="root"><item text="leaf"/></item>',
        "menubar": '<item text="File"><item text="Open"/></item><item text="Help"/>',
        "tabset": '<item text="One"/><item text="Two"/>',
        "tracker": '<value type="int" min="0" max="4"/><maxvalue type="int" min="0" max="4"/>',
        "knob": '<value type="double" min="0" max="1"/>', "rotator": '<value type="percents"/>',
        "valuebutton": '<value type="int" min="0" max="3"/>', "vtracker": '<value type="volume"/>',
        "switcher": '<value type="stdfont"/>',
    }
    bare = "".join("<%s/>" % e for e in registered)
    dressed = "".join('<%s id="%s" %s>%s</%s>' % (e, e.upper(), own.get(e, ""), children.get(e, ""), e)
                      for e in registered)
    write(gui, "control_elements",
          '<window sizex="400" sizey="600"><panel><button/></panel>'
          '<panel><vertical><button space="3"/></vertical></panel>'
          '<vertical>' + bare + '<button clientlayout="1"/></vertical>'
          '<vertical>' + dressed + '</vertical></window>')
    # A value without its type stops the load with the knob left in place.
    write(gui, "control_value_untyped",
          '<window><vertical><knob id="k"><value/></knob><button id="never"/></vertical></window>')
    # The layout managers with controls in them: strips, client rows, a
    # corner frame, a switch, margins and a grid with spans.
    write(gui, "layout_managers",
          '<window sizex="300" sizey="200">\n'
          '  <occupyborder x1="2" y1="2" x2="2" y2="2"/>\n'
          '  <top layoutspace="1"><testcontrol id="t1" sizex="20" sizey="10" layoutratiox="0"/>'
          '<testcontrol id="t2" space="3" collapsed="1"/></top>\n'
          '  <corner><testcontrol target="corner0" sizex="8" sizey="8"/><testcontrol target="Left"/>'
          '<testcontrol target="bottom" space="2"/></corner>\n'
          '  <grid columns="3" verticalfill="1"><testcontrol hspan="2"/><testcontrol vspan="2" layoutratioy="100"/>'
          '<testcontrol visible="0"/><testcontrol layoutratiox="0" sizex="30"/></grid>\n'
          '  <overlay><testcontrol id="p1"/><testcontrol id="p2" visible="0"/></overlay>\n'
          '  <horizontal><testcontrol layoutsaveratiox="1" minclientsizex="4"/><testcontrol/></horizontal>\n'
          '</window>\n')
    # Lengths far beyond any screen, spans and columns beyond the grid's
    # bound: held at the read, refused, never an overflow.
    write(gui, "layout_extremes",
          '<window sizex="2147483647" minclientsizey="-2147483648">'
          '<occupyborder x1="2147483647" y2="-2147483648"/>'
          '<top layoutspace="2147483647"><testcontrol layoutborderx="2147483647" space="2147483647" '
          'layoutratiox="2147483647"/><testcontrol layoutratiox="-2147483648"/></top>'
          '<grid columns="3"><testcontrol hspan="2147483647"/></grid>'
          '<grid columns="2147483647"/></window>')
    # Ratio columns whose widest would pass int, at the minimal size and at
    # the layout's placement.
    write(gui, "ratio_columns_minimal", b'<window sitex="2147483647" minclientsizey="-r1474\x00\x00\x00d8">\xf4\x01\x00\x00upyborder x1="214888888888888888888hhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhh888888888888888888888888888888888888887483647" y2="-2147483648"/><top layoutspace="2147483648"><testcontrol layoutb\x8aorderx="2147483647" space="2148\x1f647" y2="-2147483648"/><top layoutspace="2147483648"><testcontrol layoutb\x8aorderx="2147483647" space="2147483647" layoutratiox="2147483648"/><testcontrol layoutratiox="-2147483648"/></top><grid columns="9"><testcontrol hspan="2147483648"/></grid><g ridcolumns="21474\x0f\x0f\x0f\x0f\x0f\x0f\x0f\x0f\x0f\x0f\x0f\x0f\x0f\x0f\x0f\x0f\x0f\x0f\x0f\x0f\x0f\x0f\x0f\x0f7483647" layoutratiox="2147483648"/><testcontrol layoutratiox="-2148473648"/></top><grid columns="9"><testcontrol hspan="2147483648"/></grid><grid columns="21474\x0f\x0f\x0f\x0f\x0f\x0f\x0f\x0f\x0f\x0f\x0f\x0f\x0f\x0f\x0f\x0f\x0f\x0f\x0f\x0f\x0f\x0f\x0f\x0f\x0f\x0f\x0f\x0f\x0f\x0f\x0f\x0f\x0f\x0f\x0f\x0f\x0f\x0f\x0f83647"/></window>')
    write(gui, "ratio_columns_placed", b'<window sitex="2147483648" minclientsizey="-r1474\x00\x00\x00d8">\xf4\x01\x00\x00upyborder x1="214888888888888888888hhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhh88888888888888888888888\x00\x00\x00\x00\x00\x00\x00\x138888888888888887483647" y2="-2147483648"/><top layoutspace="2147483648"><testcontrol layoutb\x8aorderx="2147483647" space="2148\x1f647" y2="-2147483648"/><top layoutspace="2147483648"><testcontrol layoutb\x8aorderx="2147483647" space="2147483647" layoutratiox="2147483648"/><testcontrol layoutratiox="-2147483648"/></top><grid columns="9"><testcontrol hspan="2147483648"/></grid><g ridcolumns="21474\x0f\x0f\x0f\x0f\x0f\x0f\x0f\x0f\x0f\x0f\x0f\x0f\x0f\x0f\x0f\x0f\x0f\x0f\x0f\x0f\x0f\x0f\x0f\x0f7483647" layoutratiox="2147483648"/><testcontrol layoutratiox="-21147483648"/></top><grid columns="9"><testcontrol hspan="2147483648"/></grid><grid columns="21474\x0f\x0f\x0f\x0f\x0f\x0f\x0f\x0f\x0f\x0f\x0f\x0f\x0f\x0f\x0f\x0f\x0f\x0f\x0f\x0f\x0f\x0f\x0f\x0f\x0f\x0f\x0f\x0f\x0f\x0f\x0f\x0f\x0f\x0f\x0f\x0f\x0f\x0f\x0f83647"/></window>')
    # A ratio row of more than a billion under vertical fill: the row's share
    # of the free height must not overflow int.
    write(gui, "ratio_rows_filled",
          '<window><grid verticalfill="1"><testcontrol layoutratioy="1333333330"/></grid></window>')
    write(gui, "failing_child",
          '<window visible="0"><testcontrol id="first"/><testthrowing id="bad"/><testcontrol id="never"/></window>')
    write(gui, "nested", "<window>" + '<testcontrol id="n">' * 66 + "</testcontrol>" * 66 + "</window>")
    write(gui, "damaged", '<window>\n  <testlayout>\n  </testcontrol>\n</window>\n')
    # Value elements of every registered type, with ranges, steps, formats
    # and names, and the edges their values guard: 64-bit and 16-bit
    # extremes, empty and reversed ranges, a logarithmic range not above 0,
    # steps of 0 and below, unknown and empty names.
    numbers = [
        ("int", 'min="0" max="100" value="7" format="{0} %"'),
        ("int32", 'min="-5" max="5" default="3"'),
        ("int64", 'min="-4611686018427387904" max="4611686018427387904" value="12"'),
        ("int64", 'min="-9223372036854775808" max="9223372036854775807" format="{0} ms"'),
        ("int16", 'min="-32768" max="32767" value="70000"'),
        ("float", 'min="0" max="10" value="0.1"'),
        ("double", 'min="2" max="2" value="3"'),
        ("stepdouble", 'step="0.25" value="0.3"'),
        ("stepdouble", 'step="0" value="0.37"'),
        ("stepdouble", 'step="-1" min="1" max="-1"'),
        ("percents", 'default="0.5"'),
        ("signalgeneratorshape", 'step="0.5" value="7.3"'),
        ("frequency", 'min="10" max="1000" value="100"'),
        ("frequency", 'min="-5" max="0"'),
        ("frequencylog", 'min="2" value="3"'),
        ("frequencylinear", 'value="440" inc="7" maxinc="9"'),
        ("volume", 'value="0.5"'),
        ("panorama", 'value="-0.25" id="Pan"'),
        ("pitch", 'min="-24" max="24" value="1.5"'),
        ("timems", 'value="0.25"'),
    ]
    enums = [
        ("stdicon", 'value="rotate-left"'), ("stdbitmap", 'default="question"'), ("stdcursor", 'value="DropRefused"'),
        ("stdfont", 'default="italic" value="Bold"'), ("stdcolor", ''), ("horizontalobjectlayout", 'value="Right"'),
        ("verticalobjectlayout", 'value="x"'), ("language", 'value=""'), ("country", 'value="UnitedStates"'),
        ("threadpriority", 'value="critical"'), ("controltype", 'value="menubar"'), ("captiontype", 'value="large"'),
        ("modalvalue", 'value="cancel"'), ("checkboxstate", 'value="grayed"'),
    ]
    write(gui, "values", "<window>\n" + "".join('  <value type="%s" %s/>\n' % v for v in numbers + enums) +
          '  <testcontrol id="knob"><maxvalue type="int" min="0" max="1000"/></testcontrol>\n</window>\n')
    write(gui, "mbx", mbx(("window", [("caption", "Main"), ("controltype", "window")],
                           [("testlayout", [("name", "outer")],
                             [("testcontrol", [("id", "a"), ("cell", "1")], []),
                              ("testcontrol", [("id", "b"), ("clientlayout", "1")], [])]),
                            ("testcontrol", [("id", "free")], [("unknown", [], [])])])))

    # Audio files: the readers' layouts, with chunks they skip or keep.
    ramp16 = b"".join(struct.pack("<hh", 1000 * k, -1000 * k) for k in range(16))
    smpl = struct.pack("<9I", 0, 0, 20833, 60, 0, 0, 0, 1, 0) + struct.pack("<6I", 0, 0, 2, 12, 0, 0)
    write("fuzz_audio_wav_load", "pcm16_stereo",
          wav(1, 2, 44100, 16, ramp16, chunk(b"LIST", b"INFOISFT\x04\0\0\0drc\0") + chunk(b"smpl", smpl)))
    write("fuzz_audio_wav_load", "float_stereo",
          wav(3, 2, 48000, 32, b"".join(struct.pack("<ff", 0.5, -0.25) for _ in range(8))))
    write("fuzz_audio_wav_load", "extensible_24",
          wav(0xFFFE, 3, 96000, 24, bytes(range(3 * 3 * 4)), chunk(b"inst", bytes([60, 0, 0, 0, 127, 1, 127]))))
    write("fuzz_audio_wav_load", "pcm8_mono", wav(1, 1, 8000, 8, bytes(range(128, 160))))
    big16 = b"".join(struct.pack(">hh", 1000 * k, -1000 * k) for k in range(16))
    write("fuzz_audio_aiff_load", "aiff16_stereo", aiff(b"AIFF", 2, 44100, 16, big16))
    write("fuzz_audio_aiff_load", "aifc_sowt", aiff(b"AIFC", 2, 22050, 16, ramp16, b"sowt"))
    write("fuzz_audio_aiff_load", "aifc_fl32",
          aiff(b"AIFC", 1, 48000, 32, b"".join(struct.pack(">f", 0.125 * k) for k in range(8)), b"fl32"))
    write("fuzz_audio_aiff_load", "aiff8_mono", aiff(b"AIFF", 1, 8000, 8, bytes(range(0, 64, 2))))
    write("fuzz_audio_maf_load", "stereo",
          b"MAF1" + bytes(32) + struct.pack("<iiif", 44100, 2, 4, 1.0) + bytes(8) +
          struct.pack("<8i", 0, 1 << 30, -(1 << 30), 5, 7, -7, 1 << 20, 0))
    # FLAC: every kind of subframe, stereo decorrelation, the metadata the
    # reader does not use.
    x = [int(1000 * ((k * 37) % 23 - 11)) for k in range(32)]
    y = [v // 2 + 5 for v in x]
    comment = struct.pack("<I", 5) + b"drift" + struct.pack("<I", 1) + struct.pack("<I", 9) + b"TITLE=Hal"
    seek = struct.pack(">QQH", 0, 0, 32)
    write("fuzz_audio_flac_load", "subframes",
          flac_metadata(2, 16, 44100, 32, [(3, seek), (4, comment), (1, bytes(8))]) +
          flac_frame(0, 16, [("verbatim", x), ("constant", [77] * 32)]) +
          flac_frame(1, 16, [(("fixed", 2), x), (("lpc", [1 << 12, -(1 << 10)], 12), y)]) +
          flac_frame(2, 16, [(("fixed", 1), x), (("fixed", 0), [a - b for a, b in zip(x, y)])], 8))
    write("fuzz_audio_flac_load", "mono24",
          flac_metadata(1, 24, 96000, 16) + flac_frame(0, 24, [(("lpc", [3000], 12), [k * 1000 for k in range(16)])]))
    write("fuzz_audio_flac_load", "six8",
          flac_metadata(6, 8, 48000, 16) + flac_frame(0, 8, [("verbatim", [(k * c) % 100 - 50 for k in range(16)])
                                                            for c in range(6)]))
    # MPEG audio: frames of each layer (silent where all allocations are 0,
    # which every decoder takes), in MPEG-1 and MPEG-2.
    write("fuzz_audio_mpeg_load", "layer1", layer1_loud(2) * 3 + layer1_loud(1) * 2)
    write("fuzz_audio_mpeg_load", "layer2", mpeg_frames(b"\xff\xfd\xa4\x00", 576, 3))
    write("fuzz_audio_mpeg_load", "layer3", mpeg_frames(b"\xff\xfb\x90\x00", 417, 3))
    write("fuzz_audio_mpeg_load", "layer3_mpeg2_mono", mpeg_frames(b"\xff\xf3\x80\xc0", 208, 3))

    # Custom preset files: the multiparameters' values and a link, the
    # stored modules, the other identifiers' current presets (one of them
    # hostile), in text and MBX form.
    write("fuzz_plugin_custom_preset", "main",
          '<?xml version="1.0" encoding="UTF-8"?>\n<preset 1="0.25" 2="0.3333333333" 3="1" 4="0.5">'
          '<MultiParameter0 Mode="Banks" BankCount="2" BankName0="A" BankName1="B" Speed="0.5">'
          '<Parameter ParameterName="Mix" Min="0.1" Max="0.9"/></MultiParameter0>'
          '<Kept #="1" ModFreq="0.75"/><Left ModFreq="0.5"/>'
          '<Presets><Room name="Cathedral">Halls/Large</Room><Tail name="INIT"/></Presets></preset>\n')
    write("fuzz_plugin_custom_preset", "hostile",
          '<preset 1="2" 3="nan"><Presets><Room name="../../x">/etc</Room><Tail name="a\\b">..</Tail>'
          '</Presets></preset>')
    write("fuzz_plugin_custom_preset", "mbx",
          mbx(("preset", [("1", "0.5"), ("3", "0.75")],
               [("Kept", [("ModFreq", "0.1")], []), ("Presets", [], [("Room", [("name", "Small")], [])])])))

    # The state blob of the test plug-in, through either adapter: its
    # parameters, the parameter lock, in text and MBX form.
    state = [("#", "1"), ("Mix", "0.25"), ("Steps", "3"), ("Shape", "Saw"), ("Enabled", "0"), ("Group", "1")]
    for target in ("fuzz_vst3_set_state", "fuzz_vst2_set_chunk"):
        write(target, "text", "<Driftchambersettings %s><ParamLock Enabled=\"1\"/></Driftchambersettings>"
              % " ".join('%s="%s"' % a for a in state))
        write(target, "mbx", mbx(("Driftchambersettings", state, [("ParamLock", [("Enabled", "1")], [])])))

    # Arrangements for the grid: modules without a factory in this build
    # (they end in the load report), a nested grid with its own modules,
    # multiparameter links and banks; small, so that each runs in well
    # under a millisecond.
    write("fuzz_modular_arrangement_load", "unknown_modules",
          '<MXXXsettings #="1" SelectedPlugin="0,1"><Plugins>'
          '<Plugin X="0" Y="0" Name="VolPan" FullName="Volume &amp; Panorama 1"><PluginSettings #="1" Gain="0"/>'
          '</Plugin><Plugin X="0" Y="2" Name="Mixer" FullName="Mixer 1" InputIndex0="0" InputIndex1="1" '
          'InputSteal0="1" MaskIn="3" MaskInSteal="1" OutputIndex1="-1"><Bank0/><PluginSettings #="1"/></Plugin>'
          '</Plugins></MXXXsettings>')
    write("fuzz_modular_arrangement_load", "nested",
          '<MXXXsettings #="1"><Plugins><Plugin X="0" Y="1" Name="Modular" FullName="Modular 1" '
          'OutputIndex1="-1"><PluginSettings #="1"><Plugins><Plugin X="1" Y="2" Name="Ratio" FullName="Ratio 4" '
          'InputIndex0="0" MaskIn="1" MaskOut="2" OutputIndex0="1"><PluginSettings #="1" Ratio="0.5"/></Plugin>'
          '</Plugins></PluginSettings></Plugin></Plugins></MXXXsettings>')
    write("fuzz_modular_arrangement_load", "multiparameters",
          '<MXXXsettings #="1"><Plugins><Plugin X="0" Y="0" Name="Modular" FullName="Modular 1"/></Plugins>'
          '<MultiParameters><MultiParameter0 Name="Wet" Group="Globals" Mode="Normal" Speed="0">'
          '<Parameter ParameterName="Modular 1 - Bypass"/><Parameter ParameterName="Param 27"/></MultiParameter0>'
          '<MultiParameter1 Name="Mode" Mode="Banks" BankCount="2" BankName0="A" BankName1="B" '
          'ValueMode="By bank name" Speed="0"/><MultiParameter2 Name="Link" Mode="Switch" Value="1"/>'
          '</MultiParameters></MXXXsettings>')

    # Preset databases: the former text file of the preset database tests,
    # a packed MBX database (the preset's content a plain block), an
    # exchange folder with a folder inside, a nameless preset with content.
    with open(os.path.join(HERE, "..", "plugin", "presets", "fixtures", "mcolorpresets.xml"), "rb") as f:
        write("fuzz_preset_database", "former_text", f.read())
    content = mbx(("preset", [("name", "A"), ("Hue", "3")], [("state", [("X", "1")], [])]))
    write("fuzz_preset_database", "packed",
          b"\0MBXXfuzzpresets\0Xpreset\0Aname\0sA\0Acompressed\0s1\0Vb" + struct.pack("<i", len(content))
          + content + b"/~")
    write("fuzz_preset_database", "exchange",
          mbx(("fuzzpresets", [], [("Directory", [("Name", "ONLINE EXCHANGE")],
                                    [("preset", [("name", "E1")], []),
                                     ("Directory", [("Name", "D")], [("preset", [("name", "E2")], [])])])])))
    write("fuzz_preset_database", "nameless",
          mbx(("fuzzpresets", [], [("preset", [("name", "A")], []), ("preset", [("Hue", "1")], []),
                                   ("preset", [], [])])))

    # Folder exports for the import: a folder whose name merges into the
    # fixture's "Bass" when categorised, with a packed preset and a
    # sub-folder; the database root with a nameless preset; text XML.
    write("fuzz_preset_import", "folder",
          mbx(("Directory", [("Name", "Deep Bass")],
               [("preset", [("name", "b")], []),
                ("preset", [("name", "P"), ("compressed", "1")], []),
                ("Directory", [("Name", "Sub")], [("preset", [("name", "s")], [])])])))
    write("fuzz_preset_import", "root",
          mbx(("fuzzpresets", [], [("preset", [("name", "Lead 1")], []), ("preset", [("Hue", "2")], []),
                                   ("Directory", [("Name", "Sharp Keys")], [])])))
    write("fuzz_preset_import", "text",
          '<Directory Name="FX"><preset name="x" info="Author: B"/><Directory/></Directory>')

    # Packed preset values for the owners' loads: a reverb group's trimmed
    # parameter names, an ADSR's times, a signal generator's shape and steps,
    # and one in text XML.
    write("fuzz_preset_owner_load", "reverb_group",
          mbx(("preset", [("name", "Hall"), ("#", "1"), ("#Early reflections", "1"), ("#Mode", "2"),
                          ("#Length", "0.4"), ("#Decay", "-12")], [])))
    write("fuzz_preset_owner_load", "adsr",
          mbx(("preset", [("name", "Pluck"), ("Attack", "0.01"), ("Release", "0.3"), ("Delay", "0"),
                          ("Decay", "0.2"), ("Sustain", "0.5"), ("CustomShape", "1")], [])))
    write("fuzz_preset_owner_load", "oscillator",
          mbx(("preset", [("name", "Saw"), ("value", "7.5"), ("Smoothness", "0.3")],
               [("Step", [("StepItemCount", "3"), ("Item0", "0.5")], []),
                ("Harmonics", [("Count", "4"), ("Seed", "7")], [])])))
    write("fuzz_preset_owner_load", "text",
          '<preset name="Text" Attack="0.5" SharedAttribute0="own"><Osc value="3"/></preset>')

    # Alpha masks: the "MASK" stream raw and deflated, reserved fields set,
    # the empty mask and a gradient.
    def mask(w, h, coverage, reserved=(0, 0)):
        return b"MASK" + struct.pack("<4i", w, h, *reserved) + bytes(coverage)
    write("fuzz_graphics_mask_load", "raw_2x1", mask(2, 1, [10, 250]))
    write("fuzz_graphics_mask_load", "zlib_2x1", zlib.compress(mask(2, 1, [10, 250]), 9))
    write("fuzz_graphics_mask_load", "reserved_3x2", mask(3, 2, [0, 1, 2, 253, 254, 255], (7, -1)))
    write("fuzz_graphics_mask_load", "empty", mask(0, 0, []))
    write("fuzz_graphics_mask_load", "zlib_gradient_16x16",
          zlib.compress(mask(16, 16, [(x * 16 + y) & 255 for y in range(16) for x in range(16)])))

    # STML: the tags of every item class, tables and bullets, tag sets
    # (one naming itself), surplus closings and malformed mark-up; the
    # first byte picks the single-line default, the ground and the font.
    stml = {
        "styles": b"\x00<b>bold<i>both</b>italic</i><cred>red<cgreen>g</cgreen></cred><c color=3060C0>c</c>"
                  b"<alpha value=128>half<ci>inv</ci></alpha><s>s<l1>l1</l1></s>",
        "paragraphs": b"\x05<center>a b c</center>d<right>e<justify>f g h i j k l m n o<p singleline=1>one"
                      b"<header1>H</header1>after<spacer/>x<p invert=1 fillalpha=80 fill=FFFFFF>inv",
        "objects": b"\x02a<img icon=add>b<img bitmap=question width=50% align=right valign=bottom><img id=ab>"
                   b"<hline size=3 color=red alpha=100><rectangle color=00FF0080 bordercolor=000000FF height=10>"
                   b"<indicator value=0.5 min=0 max=1 middle=0.25 height=12><indicator min=1 max=1>",
        "tables": b"\x08<tr height=100% padding=1 border=2 cellspaces=3 borderalpha=80><td width=30%>a</td>"
                  b"<td autosize=1><img icon=add></td><td width=MaxStdIconSizeX valign=center border=1>c"
                  b"<tr><td>nested</td></tr></td></tr><li size=1>one</li><li>two</li>",
        "tagsets": b"\x01<tagset name=name><l1><cred></tagset><tagset name=loop><loop><b></tagset>"
                   b"<name>N</name><loop>x</loop><tagset name=a><b1></tagset><tagset name=b1><a></tagset><a>y",
        "surplus": b"\x00</b></cred></alpha></ci></tr></li></td>text</p></center>",
        "malformed": b"\x03ok<p>fine</ bad<tr><td>",
        # Autosized cells nested deeper than rows may nest: the measure
        # doubles with each level.
        "deep_autosize": b"\x00" + b"<tr><td autosize=1><li>" * 40 + b"x",
        # A row of an absurd height pushes the words after it past the
        # coordinate range.
        "huge_row": b"\x08<tr height=1066666666333333320% padeing=1 borde=MaxStdIN10__cxxabiv120__si_class_type_infoEtr>"
                    b"<tr><td>nested</td></tr></td></tr><li size=1>one</r border=1>c<tr><td>nested</td></t0r><tr><td>"
                    b"nested</td></tr></td></tr><li size=0>one</li><li>two</li>",
        # The same row pushes an indicator after it to the range's edge.
        "huge_row_indicator": b'\x08<tr height=1066666666333333320% padeing=1 borde=MaxStdIN10__cxxabiv120__si_class_type_infoEtr><tr><td>neste</td></tr><li size=0>one</li><li>color=00</li>0000FF height=10><indicator value=0.5 min=0 max=1 middle=0.25 height=12><indicator min=1 max=1>',
        # Nested rows of an absurd height leave a paragraph the lowest height there is.
        "huge_row_paragraph": b'\x00</b></cred></alass_type_infoEtr><tr><td>neste</td></tr><li siz=e0>1 borde=MaxStdIN10__cxxabiv120__si_class_ttr><tr height=1066666666333333320% padeing=1 borde=MaxStdIN10__cxxabiv120__si_class_type_infoEtr><tr><td>neste</td></tr><li size=0>1 borde=MaxStdIN10__=1066666666333333320% padeing=1 borde=MaxStdIN10__cxxabiv120__si_class_type_infoEtr><tr><td>neste</td></tr><li size=0>1 borde=MaxStdIN10__cxxabiv120__si_class_ttr><tr><td>neste</td></tr><li size=0>one<cxxabiv120__si_class_ttr><tr><td>neste</td></tr><li size=0>one</li><li>color=00</li>0000FF height=10><indicator valupha+></cixt</p></center\x00\x00\x00\x00\x00\x00\x00&>',
        # A bordered item and a bordered rectangle placed at the range's edge.
        "edge_border": b'\x00</baaaaaaaaaaaaaaaaaaaaaaaaaass_ttr><tr height=1066666666333333320% padeing=1 borde=MaxStdIN10__cxxabiv120__si_class_type_infot>Ert<r><td>neste</td></tr><li size=0>\x08<tr height=100% padding=1 border=2 cellspaces=3 bo1rderalpha=80><td width=30%>a</td><1 bortd autosize=1><img icon=add></td><td width=MaxStdIconSizeX valign=center border=1>c<|r><td>nestedde=MaxStdIN10__=1066666666333333320% </td></t',
        "edge_rectangle": b'\x00</b></cred></alass_type_infoEtr><tr><td>neste</td></tr><li siz=e0>1 borde=MaxStdIN10__cxxabiv120__si_class_ttr><tr height=1066666666333333320% padeing=1 borde=MaxStdIN10__cxxabiv120__si_class_type_infoEtr><tr><td>neste</td></tr><li size=0>1 borde=MaxStdIN10__=\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc106\x02a<img icon=add>b<img bitmap=question width=25% align=right valign=bott\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xffom><ie size=3 color=red alpha=100><rectangle color=00FF0080 bordercolor=000000FF height=10><indica\xb9\xb9\xb9\xb9\xa9\xb9\xb9\xb9\xb9\xb9\xb9\xb9\xb9\xb9\xb9\xb9\xb9\xb9\xb9\xb9\xb9\xb9\xb9\xb9\xb9\xb9\xb9\xb9\xb9\xb9\xb9\xb9\xb90\xb9\xb9\xb9\xb9\xb9\xb9\xb9\xb9\xb9\xb9\xb9\xb9\xb9\xb9\xb9\xb9\xb9\xb9\xb9\xb9\xb9\xb9\xb9\xb9\xb9\xb9\xb9\xb9\xb9\xb9\xb9\xb9\xb9\xb9\xb9\xb9\xb9\xb9\xb9\xb9\xb9\xb9\xb9\xb9\xb9\xb9\xb9\xb9\xb9\xb9\xb9\xb9\xb9\xb9\xb9\xb9\xb9\xb9\xb9\xb9\xb9\xb9\xb9\xb9\xb9\xb9\xb9tor value=0.5 min=0 m\xa8th=25% align=right valign=bott\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xffom><ie size=3 color=red alpha666666633=100en>t<',
        # An inverted paragraph whose gradient's middle is the range's last row.
        "edge_gradient": b'\x00</b></cred></alass_type_infoEtr><tr><td>neste</td></tr><li siz=e0>1 borde=MaxStdIN10__cxxabiv120__si_class_ttr><tr height=1066666666333333320% padeing=1 borde=MaxStdIN10__cxxabiv120__si_class_type_infoEtr><tr><td>neste</td></tr>\xbcli size=0>1 borde=MaxStdIN10__=\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\xfc\x05<center>a b c</center>d<right>e<j\xaa\xaa\xaa\xaa\xaa\xaa\xaa\xaa\xaa\xaa\xaa\xaa\xaa\xaa\xaa\xaa\xaa\xaa\xaa\xaa\xaa\xaa\xaa\xaa\xaa\xaa\xaa\xaa\xaa\xaa\xaa\xaa\xaa\xaa\xaa\xaa\xaa\xaa\xaa\xaa\xaa\xaa\xaa\xaa\xaa\xaa\xaa\xaa\xaa\xaa\xaa\xaa\xaa\xaa\xaa\xaa\xaa\xaa\xaa\xaa\xaa\xaa\xaa\xaa\xaa\xaa\xaa\xaa\xaa\x8a\xaa\xaa\xaa\xaa\xaaustify>f g h i j k \xff\xff\xff\xffl m n o<pslin gelin=ner2>after<spacer/>x<p invert=1 fillalpha=80 fill=F1 fillalpha=60 fill=FFFFFF>`in\x00\x00\x00\x00\x00\x00\x00\x00v=bott\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xffd autosize=1><li><tr><td autosize\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\x00\x00\x00\x00\x00\x00\x00\x01\xffom><ie size=3 color=red alpha666666633=100en>t<',
        # A paragraph asked for its height at the lowest width there is.
        "lowest_width": b'\x00</b></cred></alass_type_infoEtr><tr><td>neste</td></tr><li siz=e0>1 borde=MaxSldIN10__\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xffcxxabiv120__N10__cxx\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\xfb\xff\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00abiv120__si_class_type_insi_class_ttr><t2 heiorderalpha=80><td width=30%>a</td><td autosize=1><img icder=2 cellspaces=3 borderalpha=80><td width=230%>a</td~<td autosize=1><img icon=add></td><td widths=3 borderalpha=80><td width=30%>a</td><td autosize=1><img icon=add></td><td w alpha666666633=100en>t<',
    }
    for name, data in stml.items():
        write("fuzz_graphics_stml", name, data)

    # Image readers: the hand-built fixtures of the image file tests, each
    # reader's own kind (good files and the failures at their edges).
    fixtures = os.path.join(HERE, "..", "graphics", "imagefiles", "fixtures")
    for name in sorted(os.listdir(fixtures)):
        kind = name.rsplit(".", 1)[-1]
        target = {"png": "fuzz_graphics_png_load", "jpg": "fuzz_graphics_jpeg_load",
                  "tga": "fuzz_graphics_tga_load", "mimg": "fuzz_graphics_mimg_load"}.get(kind)
        if target:
            with open(os.path.join(fixtures, name), "rb") as f:
                write(target, name.rsplit(".", 1)[0], f.read())

    # Font files: small TrueType faces written with fontTools (Debian's
    # python3-fonttools, through the fixture script of the font tests), each
    # behind the byte that picks style and size; without fontTools the
    # committed seeds stay as they are.
    fonts = font_seeds()
    if fonts is None:
        print("make_corpus: fontTools is missing, the font seeds are left as they are")
    else:
        regular, bold = fonts
        write("fuzz_graphics_font_load", "regular_12pt", bytes([5 << 2]) + regular)
        write("fuzz_graphics_font_load", "bold_italic_emulated_9px", bytes([0x80 | (4 << 2) | 3]) + regular)
        write("fuzz_graphics_font_load", "bold_face_1pt", bytes([0]) + bold)
        write("fuzz_graphics_font_load", "cut_short", bytes([5 << 2]) + regular[: len(regular) // 2])
        write("fuzz_graphics_font_load", "not_a_font", bytes([5 << 2]) + b"OTTO" + bytes(40))

    # Word lists of random preset names: two bytes for the length of the
    # first list, eight of the generator's seed, then the two lists.
    def word_lists(first, second, seed):
        return struct.pack("<HQ", len(first), seed) + first + second

    write("fuzz_word_lists", "plain", word_lists(b"Alpha\nBravo\nCharlie\n", b"one\ntwo\nthree\n", 7))
    write("fuzz_word_lists", "crlf_unended", word_lists(b"Silver\r\n  Gold \r\n", b"lake\r\nhill", 12345))
    write("fuzz_word_lists", "blank_and_zero", word_lists(b"\n\nWord\0Other\n", b"\xc9cole\n", 99))
    write("fuzz_word_lists", "empty_second", word_lists(b"a\nb\n", b"", 1))

    # Folder settings and the favourites file: one input serves as both.
    write("fuzz_directory_settings", "settings_bold",
          '<?xml version="1.0" encoding="utf-8"?>\n<dirsettings font="BOLD" priority="-5"/>\n')
    write("fuzz_directory_settings", "settings_mbx",
          mbx_element("dirsettings", [("font", "large3"), ("priority", 3)]))
    write("fuzz_directory_settings", "favourites",
          '<?xml version="1.0" encoding="utf-8"?>\n<FavouritePaths>\n\t<Path>/home/user/Samples</Path>\n'
          '\t<Path>/home/user/Presets</Path>\n\t<Other/>\n</FavouritePaths>\n')
    write("fuzz_directory_settings", "favourites_compressed",
          zlib.compress(b'<FavouritePaths><Path>/a</Path></FavouritePaths>'))
    # A binary document whose name the text form cannot hold ("<!..." reads
    # as a declaration): adding a favourite must fail, not write a file
    # that reads back without it.
    write("fuzz_directory_settings", "favourites_binary_name",
          mbx_element("!irs*ettings", [("font", "large3"), ("priority", 1)]))


if __name__ == "__main__":
    main()
