/*
 * Supplies the names and descriptions of the curve and smoothing types, and turns an item's
 * curvature into a repetition count and a display text. The count comes from GetRepetitions, and
 * GetCurvatureString builds on it for the repeating types, while the other types with a curvature
 * text show percentages. CopySettings carries over the types and selected flags only, leaving the
 * curvature of the target as it was.
 */
#include "envelopes/MEnvelopeItem.h"

#include <algorithm>
#include <cmath>

#include "text/MKeywordResolver.h"
#include "text/MStringFormatter.h"

const char* const MEnvelopeItemType::Names[MEnvelopeItemType::Count] = {
    "Mode 1",   "Mode 2", "Mode 3", "Free 1", "Double 1",  "Double 2", "Smooth 1",
    "Smooth 2", "Stairs", "Pulses", "Saw",    "Triangles", "Sines"};

MKEYWORD_PARSESTRING(MEnvelopeItemType, MEnvelopeItemType::Count, MEnvelopeItemType::Mode2)

const MEnvelopeItemType::Info MEnvelopeItemType::Infos[MEnvelopeItemType::Count] = {
    {6, "A curve whose start slope the curvature tilts."},
    {6, "An ease in or out of adjustable strength."},
    {6, "A power curve of adjustable strength."},
    {3, "A curve pulled towards a control point that moves freely."},
    {6, "An S-shaped curve of two eased halves."},
    {6, "An S-shaped curve of two power-curve halves."},
    {4, "A smooth curve continuing the slopes of the neighbouring segments."},
    {4, "A smooth curve whose slopes follow the neighbouring points."},
    {2, "A staircase; the curvature sets the number of stairs."},
    {2, "Pulses alternating between two levels; the curvature sets their number."},
    {2, "A sawtooth; the curvature sets the number of teeth."},
    {2, "A triangle wave; the curvature sets the number of waves."},
    {2, "A cosine wave; the curvature sets the number of waves."}};

const char* const MEnvelopeSmoothingType::Names[MEnvelopeSmoothingType::Count] = {"Mode 1", "Mode 2"};

MKEYWORD_PARSESTRING(MEnvelopeSmoothingType, MEnvelopeSmoothingType::Count, MEnvelopeSmoothingType::Mode1)

namespace
{
// The nearest integer, ties to even; values that are not numbers give 0
// and magnitudes beyond 1e15 are clamped (the curvature lies in -1 .. 1, so
// only a damaged value gets there).
long long RoundHalfEven(double v)
{
    // The test is negated so that NaN enters this branch too; the cast below is undefined for
    // values a long long cannot hold.
    if (!(std::fabs(v) < 1e15))
        return v > 0.0 ? 1000000000000000LL : (v < 0.0 ? -1000000000000000LL : 0);
    return static_cast<long long>(std::nearbyint(v));
}

MStringT<60> Percent(double v)
{
    // A curvature of 0.125 becomes 12.5 and shows as 12%, the tie going to the even number.
    MStringT<60> text(RoundHalfEven(v * 100.0));
    text << "%";
    return text;
}
} // namespace

void MEnvelopeItem::CopySettings(const MEnvelopeItem& other)
{
    // The target's other flags survive: the mask clears just these three before the other item's
    // are merged in.
    constexpr unsigned char copied = SymmetricSmoothing | SymmetricWidthLimits | WholeRepetitions;
    type = other.type;
    smoothingType = other.smoothingType;
    flags = static_cast<unsigned char>((flags & ~copied) | (other.flags & copied));
}

double MEnvelopeItem::GetRepetitions() const
{
    // Squaring drops the sign and gives finer control near 0: 0.5 yields 16 repetitions and 1
    // yields 64.
    const double n = curvature * curvature * 64.0;
    if (HasFlag(WholeRepetitions))
        return std::max(std::floor(n + 0.5), 1.0);
    // At least half a repetition remains, so curvature 0 does not give a rate of zero; whole
    // repetitions start at 1 instead.
    return std::max(n, 0.5);
}

MStringT<60> MEnvelopeItem::GetCurvatureString() const
{
    switch (type)
    {
    case MEnvelopeItemType::Mode1:
    case MEnvelopeItemType::Mode2:
    case MEnvelopeItemType::Mode3:
    case MEnvelopeItemType::Double1:
    case MEnvelopeItemType::Double2:
        return Percent(curvature);
    case MEnvelopeItemType::Free1:
        return MStringFormatter("{0}% x {1}%")
            .arg(RoundHalfEven(curvatureX * 100.0))
            .arg(RoundHalfEven(curvature * 100.0))
            .GetString();
    case MEnvelopeItemType::Stairs:
    case MEnvelopeItemType::Pulses:
    case MEnvelopeItemType::Saw:
    case MEnvelopeItemType::Triangles:
    case MEnvelopeItemType::Sines:
    {
        static const char* const singular[] = {"1 stair", "1 pulse", "1 tooth", "1 triangle", "1 wave"};
        static const char* const plural[] = {" stairs", " pulses", " teeth", " triangles", " waves"};
        // Indexes both word lists, so the five repeating types must stay consecutive and in this
        // order.
        const int kind = type - MEnvelopeItemType::Stairs;
        const double repetitions = GetRepetitions();
        const long long count =
            HasFlag(WholeRepetitions) ? RoundHalfEven(std::floor(repetitions)) : RoundHalfEven(repetitions);
        // Fractional counts can round to 0, as 0.5 does, and are shown as one.
        if (count < 2)
            return MStringT<60>(singular[kind]);
        MStringT<60> text(count);
        text << plural[kind];
        return text;
    }
    // The smooth types have no curvature text and return an empty string.
    default:
        return MStringT<60>();
    }
}
