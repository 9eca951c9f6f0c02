#pragma once

#include <atomic>
#include <cstdint>

// The process-wide pseudo-random generator's type-free core: a 48-bit seed
// that one draw replaces by (seed * 0x5DEECE66D + 11) mod 2^48, yielding bits
// 16 to 47 of the new seed. Draws are atomic, so any thread may draw; two
// threads never get the same step of the sequence.
class MRandBase
{
public:
    static constexpr std::uint64_t Multiplier = 0x5DEECE66DULL;
    static constexpr std::uint64_t Increment = 11;
    static constexpr std::uint64_t Mask = (1ULL << 48) - 1;

    constexpr MRandBase() = default;
    MRandBase(const MRandBase&) = delete;
    MRandBase& operator=(const MRandBase&) = delete;

    // Tests seed the generator to get a known sequence.
    void SetSeed(std::uint64_t seed) { state.store(seed & Mask, std::memory_order_relaxed); }
    std::uint64_t GetSeed() const { return state.load(std::memory_order_relaxed); }

    // One step: the new seed's bits 16 to 47.
    std::uint32_t NextBits()
    {
        std::uint64_t seed = state.load(std::memory_order_relaxed);
        std::uint64_t next;
        do
            next = (seed * Multiplier + Increment) & Mask;
        while (!state.compare_exchange_weak(seed, next, std::memory_order_relaxed));
        return static_cast<std::uint32_t>(next >> 16);
    }

private:
    std::atomic<std::uint64_t> state{0};
};

// The generator with its draw type. Global is the process-wide generator:
// constant-initialised to 0 and seeded from the clock when the module loads,
// before any other initialiser of a unit that includes this header runs.
template <class Base, class T>
class MRandT : public Base
{
public:
    constexpr MRandT() = default;

    T Get() { return static_cast<T>(this->NextBits()); }

    static MRandT Global;
};

template <class Base, class T>
MRandT<Base, T> MRandT<Base, T>::Global;

// The load-time seed: the absolute time in milliseconds since 2001-01-01
// (truncated), reduced to its low 32 bits.
std::uint32_t MRandClockSeed();
// The seed for an absolute time in seconds since 2001-01-01 00:00 UTC: the
// time times 1000, truncated to a 64-bit integer, of which the low 32 bits
// are kept (3.5 s gives 3500).
std::uint32_t MRandSeedFromAbsoluteTime(double seconds);

namespace MPrivate
{
// Seeds the global generator and points the document tree's random merge
// at it; returns true.
bool MRandSeedGlobal();
inline const bool MRandGlobalSeeded = MRandSeedGlobal();
} // namespace MPrivate
