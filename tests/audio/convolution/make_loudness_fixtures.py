#!/usr/bin/env python3
"""Writes fixtures/loudness.txt: loudness-matching gains of a few responses.

Each line is "<response> <sample rate> <type> <gain>". The responses are
closed forms that the test builds the same way:
  0: h[n] = exp(-n / 300) cos(0.05 n), 3000 samples
  1: h = [0.5, 0.25]
  2: h[n] = (-0.9)^n, 64 samples
The reference noise is the 48-bit linear congruential sequence, pink by six
one-pole sections (type 0) or white (type 1); the weighting is the audio-EQ
cookbook high shelf (4 dB, 1501.5 Hz, Q 0.7072) and high-pass (38.05 Hz,
Q 0.5, feed-forward raised by 1.0049859725991726) run with scipy's lfilter;
the circular convolution is numpy's real FFT, all in double precision.
"""
import math
import os
import numpy as np
from scipy.signal import lfilter

def responses():
    n = np.arange(3000)
    yield 0, np.exp(-n / 300.0) * np.cos(0.05 * n)
    yield 1, np.array([0.5, 0.25])
    yield 2, (-0.9) ** np.arange(64)

def noise(n, kind):
    x = 0
    out = np.empty(n)
    b = [0.0] * 6
    for i in range(n):
        x = (x * 0x5DEECE66D + 11) % (1 << 48)
        v = x >> 16
        if v == 0xFFFFFFFF:
            v = 0
        w = v * 4.656612874161595e-10 - 1
        if kind == 1:
            out[i] = w
            continue
        b[0] = 0.99886 * b[0] + 0.0555179 * w
        b[1] = 0.99332 * b[1] + 0.0750759 * w
        b[2] = 0.969 * b[2] + 0.153852 * w
        b[3] = 0.8665 * b[3] + 0.3104856 * w
        b[4] = 0.55 * b[4] + 0.5329522 * w
        b[5] = -0.7616 * b[5] - 0.016898 * w
        out[i] = 0.1412537544622754 * (sum(b) + 0.652126 * w)
    return out

def weight(v, rate):
    w = 2 * math.pi * 1501.5 / rate
    c, alpha = math.cos(w), math.sin(w) / (2 * 0.7072)
    A = 10 ** (4 / 40)
    beta = 2 * math.sqrt(A) * alpha
    b = [A * ((A + 1) + (A - 1) * c + beta), -2 * A * ((A - 1) + (A + 1) * c), A * ((A + 1) + (A - 1) * c - beta)]
    a = [(A + 1) - (A - 1) * c + beta, 2 * ((A - 1) - (A + 1) * c), (A + 1) - (A - 1) * c - beta]
    v = lfilter(b, a, v)
    w = 2 * math.pi * 38.05 / rate
    c, alpha = math.cos(w), math.sin(w) / (2 * 0.5)
    k = 1.0049859725991726
    b = [k * (1 + c) / 2, -k * (1 + c), k * (1 + c) / 2]
    a = [1 + alpha, -2 * c, 1 - alpha]
    return lfilter(b, a, v)

def gain(h, rate, kind):
    length = len(h)
    n = 1
    while n < length + int(3 * rate):
        n *= 2
    window = max(length, int(rate))
    ref = noise(n, kind)
    padded = np.zeros(n)
    padded[:length] = h
    conv = np.fft.irfft(np.fft.rfft(ref) * np.fft.rfft(padded), n)
    if kind == 0:
        ref, conv = weight(ref, rate), weight(conv, rate)
    e_ref = np.sum(ref[-window:] ** 2)
    e_out = np.sum(conv[-window:] ** 2)
    return math.sqrt(e_ref) / math.sqrt(e_out)

def main():
    here = os.path.dirname(os.path.abspath(__file__))
    lines = []
    for index, h in responses():
        for rate, kind in ((48000, 0), (44100, 0), (48000, 1)):
            lines.append("%d %d %d %.12g" % (index, rate, kind, gain(h, rate, kind)))
    with open(os.path.join(here, "fixtures", "loudness.txt"), "w") as f:
        f.write("\n".join(lines) + "\n")

if __name__ == "__main__":
    main()
