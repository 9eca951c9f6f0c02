#pragma once

// One record of the Butterworth section table: a low- or high-pass of order
// 2 * count built from count biquad sections with these Q values, highest Q
// first (the remaining entries are 0).
struct MHigherOrderFilterDefinition
{
    int count;
    double q[10];
};

// The ten records: record k holds k + 1 sections, Q_j = 1 / (2 sin((2j + 1)
// pi / (4 (k + 1)))) for j = 0 .. k, rounded to ten decimal places. Read by
// the crossovers, equalizers, filter banks and the oversampler; constant.
extern const MHigherOrderFilterDefinition MHigherOrderFilterDefinitions[10];
