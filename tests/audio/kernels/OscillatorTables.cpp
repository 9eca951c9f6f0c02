/*
 * Builds the lookup tables as function-local statics: the first call to an accessor fills its
 * table, and later calls return a reference to the same record. OwnedTable evaluates a callback at
 * every index, guards included, and Periodic wraps the guard indices for tables that repeat.
 */
#include "kernels/OscillatorTables.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

namespace
{
constexpr int tableSize = MOscillatorInterpolator::TableSize;
constexpr int storage = tableSize + MOscillatorInterpolator::GuardsBefore + MOscillatorInterpolator::GuardsAfter;

struct OwnedTable
{
    std::unique_ptr<float[]> values{new float[storage]};
    // Declared after values because members initialise in declaration order and this pointer is
    // taken from that block.
    MOscillatorInterpolator record{values.get() + MOscillatorInterpolator::GuardsBefore};

    // value(k) for k from -1 to 8193.
    explicit OwnedTable(const std::function<float(int)>& value)
    {
        for (int k = -1; k <= tableSize + 1; ++k)
            values[k + 1] = value(k);
    }
};

// An integer hash of the index, mapped to a multiple of 2^-15 in [-1, 1).
float Hashed(int k)
{
    std::uint32_t h = static_cast<std::uint32_t>(k) * 2654435761u;
    h ^= h >> 16;
    h *= 0x45D9F3Bu;
    h ^= h >> 16;
    // The low 16 bits fit a float exactly: 0 gives -1, 65535 gives 32767/32768.
    return static_cast<float>(static_cast<int>(h & 0xFFFFu) - 32768) / 32768.0f;
}

float Periodic(const std::function<float(int)>& cycle, int k)
{
    // Adding tableSize first keeps the operand non-negative: -1 reads 8191, 8193 reads 1.
    return cycle((k + tableSize) % tableSize);
}
} // namespace

const MOscillatorInterpolator& FixtureTable(int kind)
{
    static const OwnedTable periodic([](int k) { return Periodic(Hashed, k); });
    static const OwnedTable guards(
        [](int k)
        {
            if (k == -1)
                return 4.0f;
            if (k >= tableSize)
                return k == tableSize ? 5.0f : 6.0f;
            return Hashed(k);
        });
    if (kind == 0)
        return periodic.record;
    if (kind == 1)
        return guards.record;
    throw std::runtime_error("no fixture table " + std::to_string(kind));
}

const MOscillatorInterpolator& RampTable()
{
    static const OwnedTable ramp([](int k) { return static_cast<float>(k) / static_cast<float>(tableSize); });
    return ramp.record;
}

const MOscillatorInterpolator& SineTable()
{
    // Wrapping the index before the sine makes t[8192] exactly t[0], not a rounded sin(2 pi).
    static const OwnedTable sine(
        [](int k)
        { return Periodic([](int j) { return static_cast<float>(std::sin(6.283185307179586 * j / tableSize)); }, k); });
    return sine.record;
}
