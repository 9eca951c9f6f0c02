#!/usr/bin/env python3
"""Writes the seed corpus of the kernel's fuzz targets under corpus/<target>/.

Each seed is a small valid input of the target's format, built here from the
formats' own rules (the resource library header, the large library's tail
with its MD5, zlib and bzip2 streams), so that a short fuzzing run starts
inside the format instead of at its first byte. Run again after changing a
seed; the files are kept in the repository.
"""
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


if __name__ == "__main__":
    main()
