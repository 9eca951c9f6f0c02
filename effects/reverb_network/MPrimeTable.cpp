/*
 * Runs a sieve of Eratosthenes during compilation and binds the public array reference to its
 * result.
 */
#include "reverb_network/MPrimeTable.h"

namespace
{
struct PrimeValues
{
    int v[MPrimeTable::Count];
};

// The 10000th prime is 104729, so a sieve up to there finds them all.
constexpr int SieveLimit = 104730;

constexpr PrimeValues Sieve()
{
    PrimeValues primes{};
    bool composite[SieveLimit] = {};
    int found = 0;
    for (int i = 2; i < SieveLimit && found < MPrimeTable::Count; ++i)
    {
        if (composite[i])
            continue;
        primes.v[found++] = i;
        // Smaller multiples have a smaller prime factor and are already marked; 104729 squared
        // exceeds a 32-bit int, hence long long.
        for (long long j = static_cast<long long>(i) * i; j < SieveLimit; j += i)
            composite[j] = true;
    }
    return primes;
}

constexpr PrimeValues Table = Sieve();

static_assert(Table.v[0] == 2 && Table.v[1228] == 9973 && Table.v[1229] == 10007 &&
              Table.v[MPrimeTable::Count - 1] == 104729);
} // namespace

int const (&MPrimeTable::Values)[MPrimeTable::Count] = Table.v;
