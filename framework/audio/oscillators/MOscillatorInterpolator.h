#pragma once

// One cycle of a signal-generator shape as the oscillator kernels read it: a
// pointer to element 0 of a table of 8192 floats that carries three guard
// values around it, t[-1], t[8192] and t[8193] (8195 floats of storage, the
// record pointing at the second). The table's owner keeps the storage, fills
// the guards before any read and does not rewrite the table, guards
// included, while a read runs; for a periodic shape the guards repeat the
// cycle: t[-1] = t[8191], t[8192] = t[0], t[8193] = t[1]. The kernels only
// read through the record, on any thread and from several at once.
struct MOscillatorInterpolator
{
    // Points of one cycle, and guard values before and after them.
    static constexpr int TableSize = 8192;
    static constexpr int GuardsBefore = 1;
    static constexpr int GuardsAfter = 2;

    const float* table = nullptr;
    // The value ratio and the table length as the readers scale phases;
    // a signal generator keeps them at 1 and 8192.
    double ratio = 1.0;
    double length = 8192.0;
};
