#pragma once

#include "common/MRand.h"

#include <cstdint>

// Seeds the process-wide generator for one test and puts the previous seed
// back afterwards, so a test whose result depends on the shared draws
// (random phases, seeds, noise) sees the same sequence on every run and
// leaves the sequence of the tests after it untouched.
class MRandSeedGuard
{
public:
    using Rand = MRandT<MRandBase, unsigned int>;

    explicit MRandSeedGuard(std::uint64_t seed) { Rand::Global.SetSeed(seed); }
    MRandSeedGuard() = default;
    ~MRandSeedGuard() { Rand::Global.SetSeed(saved); }
    MRandSeedGuard(MRandSeedGuard const&) = delete;
    MRandSeedGuard& operator=(MRandSeedGuard const&) = delete;

private:
    std::uint64_t saved = Rand::Global.GetSeed();
};
