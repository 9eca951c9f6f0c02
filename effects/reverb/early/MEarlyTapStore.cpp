/*
 * Names the taps, draws their start values and moves them to and from binary blocks.
 * DrawStartValues fills the times and levels of both channels from the caller's random source;
 * Store either encodes such arrays into four child items or decodes the items back over them.
 * Encode and Decode share one byte layout, so a change to one needs the matching change in the
 * other. Nothing is kept between calls: the arrays belong to the caller.
 */
#include "reverb/early/MEarlyTapStore.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "text/MStringFormatter.h"
#include "xml/MXmlItem.h"
#include "xml/MXmlStore.h"

namespace MEarlyTapStore
{
namespace
{
// Keeps the result below 1: the largest u wraps to 0, and 4294967294 gives just under 1.
double Unit(std::uint32_t u)
{
    return (u == 0xFFFFFFFFu ? 0u : u) * (1.0 / 4294967295.0);
}
} // namespace

namespace
{
// "Early {g} Channel {c} Tap {t} {what}" with the separators or without:
// written directly, since every instance names its 1024 taps at creation.
MStringT<60> Compose(int generator, int channel, int tap, char const* what, bool spaced)
{
    char text[160];
    char* p = text;
    // The last byte is held back for the terminating zero, so overlong text is cut instead of
    // running past the buffer.
    char* const end = text + sizeof text - 1;
    auto put = [&](char const* piece)
    {
        while (*piece != 0 && p < end)
            *p++ = *piece++;
    };
    auto number = [&](int value)
    {
        // to_chars writes no terminator and reports an error when the digits do not fit; p then
        // stays put and the number is left out.
        std::to_chars_result const r = std::to_chars(p, end, value);
        if (r.ec == std::errc())
            p = r.ptr;
    };
    char const* const gap = spaced ? " " : "";
    put("Early");
    put(gap);
    number(generator);
    put(gap);
    put("Channel");
    put(gap);
    number(channel);
    put(gap);
    put("Tap");
    put(gap);
    number(tap);
    put(gap);
    put(what);
    *p = 0;
    // Copied: a text made from bytes alone would borrow them.
    MStringT<60> result;
    result << static_cast<char const*>(text);
    return result;
}
} // namespace

MStringT<60> TapName(int generator, int channel, int tap, char const* what)
{
    return Compose(generator, channel, tap, what, true);
}

MStringT<60> TapIdentifier(int generator, int channel, int tap, char const* what)
{
    // The name without its whitespace.
    MStringT<60> id = Compose(generator, channel, tap, what, false);
    id.CutOffInsideT(MStringT<60>::CutOffClassificators::Whitespace());
    return id;
}

void DrawStartValues(MRandT<MRandBase, unsigned int>& random, double (&times)[2][TapCount],
                     double (&levels)[2][TapCount])
{
    for (int c = 0; c < 2; ++c)
        for (int t = 0; t < TapCount; ++t)
        {
            // Time is drawn before level, in separate statements, so the 256 draws keep a fixed
            // order and the same generator state gives the same taps.
            times[c][t] = Unit(random.Get());
            double const x = Unit(random.Get()) * 2.0 - 1.0;
            // pow of a negative base with a fractional exponent is NaN, so the power is taken of
            // the magnitude and the sign put back: x = -0.5 gives about -0.758.
            levels[c][t] = x > 0.0 ? std::pow(x, 0.4) : -std::pow(-x, 0.4);
        }
}

void Encode(double const (&values)[TapCount], unsigned char (&bytes)[BlockBytes])
{
    for (int t = 0; t < TapCount; ++t)
    {
        std::uint64_t bits;
        std::memcpy(&bits, &values[t], 8);
        // Shifting puts the low byte first whatever the host's byte order: 1.0 is
        // 0x3FF0000000000000, so its bytes are six zeros, F0, 3F.
        for (int b = 0; b < 8; ++b)
            bytes[8 * t + b] = static_cast<unsigned char>(bits >> (8 * b));
    }
}

bool Decode(unsigned char const* bytes, int size, double low, double high, double (&values)[TapCount])
{
    if (size != BlockBytes)
        return false;
    for (int t = 0; t < TapCount; ++t)
    {
        std::uint64_t bits = 0;
        for (int b = 0; b < 8; ++b)
            bits |= static_cast<std::uint64_t>(bytes[8 * t + b]) << (8 * b);
        double v;
        std::memcpy(&v, &bits, 8);
        // Finiteness is tested first because clamp would let a NaN through.
        values[t] = std::isfinite(v) ? std::clamp(v, low, high) : 0.0;
    }
    return true;
}

void Store(MXmlStore& store, double (&times)[2][TapCount], double (&levels)[2][TapCount])
{
    for (int c = 0; c < 2; ++c)
    {
        MXmlItem* const timeItem = store->GetSubItem(MStringFormatter("c{0}Time").arg(c).GetString());
        MXmlItem* const levelItem = store->GetSubItem(MStringFormatter("c{0}Level").arg(c).GetString());
        if (store.IsSaving())
        {
            unsigned char block[BlockBytes];
            Encode(times[c], block);
            timeItem->SetValue(block, BlockBytes, 0);
            Encode(levels[c], block);
            levelItem->SetValue(block, BlockBytes, 0);
            continue;
        }
        // One byte more than a block, so that a longer value is told apart.
        unsigned char timeBlock[BlockBytes + 1], levelBlock[BlockBytes + 1];
        int const timeBytes = timeItem->GetValue(timeBlock, BlockBytes + 1, 0, 1);
        int const levelBytes = levelItem->GetValue(levelBlock, BlockBytes + 1, 0, 1);
        double newTimes[TapCount], newLevels[TapCount];
        // The copies wait until both blocks have decoded, so a channel never mixes loaded times
        // with old levels.
        if (Decode(timeBlock, timeBytes, 0.0, 1.0, newTimes) && Decode(levelBlock, levelBytes, -1.0, 1.0, newLevels))
        {
            std::copy(newTimes, newTimes + TapCount, times[c]);
            std::copy(newLevels, newLevels + TapCount, levels[c]);
        }
    }
}
} // namespace MEarlyTapStore
