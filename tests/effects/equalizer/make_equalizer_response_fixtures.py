#!/usr/bin/env python3
"""Writes MEqualizerResponseFixtures.inc: the expected magnitude response of
the static equalizer for a table of band layouts.

For every case the band layout is turned into its flat list of sections by
the equalizer's rules (frequency limits, Q from the width ratio, harmonic
series, cascades of equal stages, soloed bands, the audition band-pass),
each section is designed as the audio-EQ cookbook biquad: the bilinear
transform (scipy.signal.bilinear) of its analog prototype with the corner
pre-warped onto the digital design frequency, or the exponential one-pole
forms of the first-order types; the response of the list is the product of
the sections' responses (scipy.signal.freqz), in dB, at 40 frequencies from
20 Hz to 0.45 of the sample rate.

Run with the system Python (numpy and scipy installed):
    /usr/bin/python3 tests/effects/equalizer/make_equalizer_response_fixtures.py
"""
import math
import os

import numpy as np
from scipy import signal

PEAK, PEAK_ANALOG, LOW_SHELF, HIGH_SHELF, LOW_PASS, HIGH_PASS, LOW_PASS6, HIGH_PASS6, BAND_PASS, NOTCH, ALL_PASS = range(11)
NAMES = ["Peak", "PeakAnalog", "LowShelf", "HighShelf", "LowPass", "HighPass", "LowPass6", "HighPass6",
         "BandPass", "Notch", "AllPass"]
POINTS = 40


def band(kind, hz, gain=0.0, q=0.7071067811865476, order=0, depth=0.0, count=16, semitones=12.0, linear=0,
         off=0, left=1, right=1, enabled=1, mute=0):
    return dict(kind=kind, hz=hz, gain=gain, q=q, order=order, depth=depth, count=count, semitones=semitones,
                linear=linear, off=off, left=left, right=right, enabled=enabled, mute=mute)


def case(name, rate, bands, channel=0, factor=1.0, dry_wet=1.0, solo=-1, listening=0, listen_hz=0.0,
         listen_q=1.0):
    return dict(name=name, rate=rate, bands=bands, channel=channel, factor=factor, dry_wet=dry_wet, solo=solo,
                listening=listening, listen_hz=listen_hz, listen_q=listen_q)


CASES = [
    case("six bands of every kind of gain", 48000.0, [
        band(LOW_SHELF, 90.0, -4.0, 0.8),
        band(PEAK, 320.0, 5.0, 2.0),
        band(PEAK, 1000.0, 6.0),
        band(PEAK, 3500.0, -9.0, 4.0),
        band(NOTCH, 6100.0, 0.0, 3.0),
        band(HIGH_SHELF, 9000.0, 3.0, 0.6),
    ]),
    case("geometric harmonics of a peak", 48000.0, [band(PEAK, 1000.0, 6.0, depth=0.5)]),
    case("linear harmonics, a fifth apart, one switched off", 44100.0,
         [band(PEAK, 700.0, -8.0, 1.5, depth=0.7, semitones=7.0, linear=1, off=0b10)]),
    case("geometric harmonics a major third apart, alternating", 96000.0,
         [band(HIGH_SHELF, 400.0, 4.0, 1.0, depth=-0.8, count=5, semitones=4.0)]),
    case("cascades of equal pass stages", 48000.0, [
        band(LOW_PASS, 5000.0, q=0.9, order=2),
        band(HIGH_PASS6, 150.0, order=1),
        band(BAND_PASS, 1200.0, q=0.5),
        band(LOW_PASS6, 12000.0),
    ]),
    case("all-pass and high-pass stages", 44100.0, [
        band(ALL_PASS, 800.0, q=0.6, order=1),
        band(HIGH_PASS, 60.0, q=0.7, order=3),
    ]),
    case("a band above half the rate and one below 20 Hz", 32000.0, [
        band(PEAK, 20000.0, 6.0, 1.0),
        band(LOW_SHELF, 30.0, 6.0),
    ], factor=0.5),
    case("gain scale, a disabled and a muted band", 48000.0, [
        band(PEAK, 500.0, 10.0, 1.2),
        band(PEAK, 2000.0, 12.0, enabled=0),
        band(HIGH_SHELF, 6000.0, -10.0, mute=1),
        band(LOW_SHELF, 200.0, -6.0),
    ], dry_wet=0.5),
    case("a peak soloed", 48000.0, [band(PEAK, 300.0, 0.0), band(PEAK, 2500.0, -6.0, 2.0)], solo=1),
    case("a low-pass soloed", 48000.0, [band(PEAK, 300.0, 6.0), band(LOW_PASS, 2000.0, q=0.8, order=1)], solo=1),
    case("a shelf soloed", 44100.0, [band(LOW_SHELF, 250.0, 9.0, 0.9, depth=0.5)], solo=0),
    case("the audition band-pass", 48000.0, [band(PEAK, 1000.0, 6.0)], listening=1, listen_hz=3000.0,
         listen_q=2.0),
    case("the right channel without the left-only bands", 48000.0, [
        band(PEAK, 400.0, 8.0, right=0),
        band(HIGH_SHELF, 5000.0, -5.0),
        band(LOW_PASS, 9000.0, left=0),
    ], channel=1),
    case("the left channel of the same bands", 48000.0, [
        band(PEAK, 400.0, 8.0, right=0),
        band(HIGH_SHELF, 5000.0, -5.0),
        band(LOW_PASS, 9000.0, left=0),
    ], channel=2),
]


def width_of_q(q):
    q = min(max(q, 0.05), 20.0)
    return ((q - 20.0) / -19.95) ** 4


def q_of_width(w):
    return 20.0 - 19.95 * math.sqrt(math.sqrt(w))


def sections(c):
    """The equalizer's section list for a case: (kind, gain dB, Hz, Q) per section."""
    rate = c["rate"]
    out = []
    if c["listening"]:
        return [(BAND_PASS, 0.0, min(0.499 * rate, c["listen_hz"]), q_of_width(width_of_q(c["listen_q"])))]
    if not c["dry_wet"] > 1e-10:
        return out
    parity = c["channel"] % 2
    indices = range(len(c["bands"])) if c["solo"] < 0 else [min(c["solo"], len(c["bands"]) - 1)]
    for i in indices:
        b = c["bands"][i]
        if not b["enabled"] or b["mute"]:
            continue
        if not (b["left"] if parity == 0 else b["right"]):
            continue
        kind = b["kind"]
        q = q_of_width(width_of_q(b["q"]))
        f = 10.0 ** math.log10(b["hz"]) * c["factor"]
        f = max(min(f, rate / 2.0 - 1.0), 20.0)
        g = c["dry_wet"] * b["gain"]
        if c["solo"] >= 0:
            if kind in (PEAK, PEAK_ANALOG, LOW_SHELF, HIGH_SHELF, NOTCH, ALL_PASS):
                gl = 20.0 * math.log10(10.0 ** (g / 20.0) + 1.0)
                out.append((kind, abs(gl), f, q, "minus one"))
            elif LOW_PASS <= kind <= BAND_PASS:
                other = {LOW_PASS: HIGH_PASS, HIGH_PASS: LOW_PASS, LOW_PASS6: HIGH_PASS6, HIGH_PASS6: LOW_PASS6,
                         BAND_PASS: BAND_PASS}[kind]
                out += [(other, abs(g), f, q)] * (b["order"] + 1)
            continue
        if kind <= HIGH_SHELF:
            n = min(b["count"], 16) + 1
        else:
            n = b["order"] + 1
        f0 = f
        for k in range(n):
            if k == 0 or not (b["off"] >> (k - 1)) & 1:
                out.append((kind, g, f, q))
            if kind > HIGH_SHELF:
                continue
            g *= b["depth"]
            if abs(g) < 0.001:
                break
            s = b["semitones"]
            if b["linear"]:
                m = (k + 2) if abs(s - 12.0) < 1e-10 else (k + 2) ** (2.0 ** (s / 12.0) / 2.0)
                f = m * f0
                q = q * 0.9 + 2.0
            else:
                f = 2.0 * f if abs(s - 12.0) < 1e-10 else f * 2.0 ** (s / 12.0)
            if f >= rate / 2.0:
                break
    return out


def prototype(kind, gain, q):
    """Analog prototype (numerator, denominator in s, highest power first), corner at 1 rad/s."""
    A = 10.0 ** (gain / 40.0)
    if kind == PEAK:
        return [1.0, A / q, 1.0], [1.0, 1.0 / (A * q), 1.0]
    if kind in (LOW_SHELF, HIGH_SHELF):
        r = math.sqrt(A) / q
        if kind == LOW_SHELF:
            return [A, A * r, A * A], [A, r, 1.0]
        return [A * A, A * r, A], [1.0, r, A]
    if kind == LOW_PASS:
        return [0.0, 0.0, 1.0], [1.0, 1.0 / q, 1.0]
    if kind == HIGH_PASS:
        return [1.0, 0.0, 0.0], [1.0, 1.0 / q, 1.0]
    if kind == BAND_PASS:
        return [0.0, 1.0 / q, 0.0], [1.0, 1.0 / q, 1.0]
    if kind == NOTCH:
        return [1.0, 0.0, 1.0], [1.0, 1.0 / q, 1.0]
    if kind == ALL_PASS:
        return [1.0, -1.0 / q, 1.0], [1.0, 1.0 / q, 1.0]
    raise ValueError(kind)


def design(kind, gain, f, rate, q):
    """z-domain (b, a) of one section, with the section's own limits on its inputs."""
    f = min(max(f, 1e-6 * rate), 0.499 * rate)
    q = min(max(q, 1e-3), 1e3)
    gain = min(max(gain, -72.0), 72.0)
    if kind in (LOW_PASS6, HIGH_PASS6):
        e = math.exp(-2.0 * math.pi * f / rate)
        if kind == LOW_PASS6:
            return np.array([1.0 - e, 0.0]), np.array([1.0, -e])
        return np.array([(1.0 + e) / 2.0, -(1.0 + e) / 2.0]), np.array([1.0, -e])
    b, a = prototype(kind, gain, q)
    corner = 2.0 * rate * math.tan(math.pi * f / rate)
    bs = [c / corner ** (2 - i) for i, c in enumerate(b)]
    as_ = [c / corner ** (2 - i) for i, c in enumerate(a)]
    bz, az = signal.bilinear(bs, as_, fs=rate)
    bz = np.concatenate([np.zeros(3 - len(bz)), bz]) if len(bz) < 3 else bz
    return bz / az[0], az / az[0]


def response_db(c, freqs):
    h = np.ones(len(freqs), dtype=complex)
    w = 2.0 * math.pi * np.asarray(freqs) / c["rate"]
    for s in sections(c):
        b, a = design(s[0], s[1], s[2], c["rate"], s[3])
        if len(s) > 4:  # H - 1: what a soloed band adds or removes
            b = b - a
        _, part = signal.freqz(b, a, worN=w)
        h *= part
    return 20.0 * np.log10(np.abs(h)), len(sections(c))


def frequencies(rate):
    return list(np.geomspace(20.0, 0.45 * rate, POINTS))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    lines = [
        "// Written by make_equalizer_response_fixtures.py; do not edit.",
        "// Per case: name, sample rate, channel, frequency factor, gain scale, soloed band (-1 none),",
        "// audition (on, Hz, Q), the bands (type, Hz, gain dB, Q, Order, harmonics depth, count, semitones,",
        "// linear, switched-off harmonics as bits, L, R, enabled, mute), the number of sections the",
        "// channel runs, and the response in dB at %d frequencies from 20 Hz to 0.45 of the rate." % POINTS,
    ]
    lines.append("static constexpr int ResponsePointCount = %d;" % POINTS)
    lines.append("static const ResponseCase ResponseCases[] = {")
    for c in CASES:
        freqs = frequencies(c["rate"])
        db, count = response_db(c, freqs)
        bands = []
        for b in c["bands"]:
            bands.append("{%d, %r, %r, %r, %d, %r, %d, %r, %d, %d, %d, %d, %d, %d}" % (
                b["kind"], b["hz"], b["gain"], b["q"], b["order"], b["depth"], b["count"], b["semitones"],
                b["linear"], b["off"], b["left"], b["right"], b["enabled"], b["mute"]))
        lines.append("    {\"%s\", %r, %d, %r, %r, %d, %d, %r, %r, %d, {%s}, %d, {%s}, {%s}}," % (
            c["name"], c["rate"], c["channel"], c["factor"], c["dry_wet"], c["solo"], c["listening"],
            c["listen_hz"], c["listen_q"], len(c["bands"]), ", ".join(bands), count,
            ", ".join(repr(float(f)) for f in freqs), ", ".join(repr(float(v)) for v in db)))
    lines.append("};")
    with open(os.path.join(here, "MEqualizerResponseFixtures.inc"), "w") as out:
        out.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
