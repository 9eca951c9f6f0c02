#pragma once

#include <random>
#include <vector>

#include "modular/GridTestModules.h"

// The grid oracle's engines: the plain reference of the grid's rules, the
// harness that runs a grid block by block, and the sample-wise comparison,
// in a source of their own (GridOracleEngines.cpp), which the sanitizer
// trees compile optimised as the code under test (see drift_test_engines).
namespace GridOracle
{
using Signal = std::vector<std::vector<float>>; // [channel][sample]

Signal Silence(int channels, int length);

// Every lane's whole signal at once, from the lane masks the arrangement
// gives: no halves, processors, host indices, taps or blocks.
Signal Reference(ModularTestGrid& grid, std::vector<Signal> const& inputs, int length);

// Runs the grid over the whole input in blocks of random lengths (1 to
// 1024), the host's output buffers holding garbage before every block.
Signal RunGrid(ModularTestGrid& grid, std::vector<Signal> const& inputs, int length, std::mt19937& random);

// Noise uniform in [-1, 1), channel after channel.
Signal Noise(int channels, int length, std::mt19937& random);

// A sample position, channel first.
struct Mismatch
{
    int channel;
    int sample;
};

// The first position from `from` on (channel by channel, sample by sample)
// at which the two differ by more than the tolerance or either is not a
// number; {channels, 0} when none does.
Mismatch FirstMismatch(Signal const& actual, Signal const& expected, int channels, int length, float tolerance,
                       Mismatch from);
} // namespace GridOracle
