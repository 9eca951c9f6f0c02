#pragma once

// Test support: single-cycle tables for the oscillator kernel tests. Each
// lives in a heap block of exactly 8195 floats, t[-1] .. t[8193], so that
// AddressSanitizer reports a read outside the guards. Built once, read-only.

#include "oscillators/MOscillatorInterpolator.h"

// The tables the fixtures name (make_oscillator_fixtures.py builds the same
// ones from the same hash): values in [-1, 1) with guards that repeat the
// cycle (kind 0), or with the distinct guards t[-1] = 4, t[8192] = 5,
// t[8193] = 6 (kind 1).
const MOscillatorInterpolator& FixtureTable(int kind);

// t[k] = k / 8192 for every k from -1 to 8193, guards included: a linear or
// cubic read at a position in [0, 1) returns the position itself, except
// where a group of four wraps its indices at the end of the cycle.
const MOscillatorInterpolator& RampTable();

// One cycle of sin(2 pi k / 8192) with guards that repeat it.
const MOscillatorInterpolator& SineTable();
