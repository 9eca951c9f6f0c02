#pragma once

// The first 10000 primes in ascending order (2, 3, 5, ... 104729; entry 1228
// is 9973, entry 1229 is 10007). Sieved at compile time; constant data that
// any thread may read.
struct MPrimeTable
{
    static constexpr int Count = 10000;
    // The number of primes below 10000: the index range the delay generator
    // draws from.
    static constexpr int BelowTenThousand = 1229;

    static int const (&Values)[Count];
};
