#pragma once

#include <cstdint>

#include "text/MString.h"

class MXmlStore;

// The segment kinds: how the curve runs from a point to the next one. Names
// holds the stored texts in value order.
struct MEnvelopeItemType
{
    enum Enum : std::int32_t
    {
        Mode1 = 0,      // quadratic whose start slope the curvature tilts
        Mode2 = 1,      // fourth-order ease in or out
        Mode3 = 2,      // power curve
        Free1 = 3,      // quadratic Bezier with a free control point
        Double1 = 4,    // two fourth-order halves (S-shape)
        Double2 = 5,    // two power-curve halves
        Smooth1 = 6,    // cubic continuing the slopes of the neighbouring segments
        Smooth2 = 7,    // cubic whose slopes come from the neighbouring points
        Stairs = 8,     // staircase
        Pulses = 9,     // alternating two levels
        Saw = 10,       // sawtooth
        Triangles = 11, // triangle wave
        Sines = 12      // cosine wave
    };
    static constexpr int Count = 13;
    static const char* const Names[Count];
    // The kind named by text; Mode2 for an empty or unknown text.
    static Enum ParseString(MStringT<60> const& text);
    // Whether the kind repeats a pattern a number of times (Stairs .. Sines).
    static constexpr bool IsRepeating(int type) { return type >= Stairs && type <= Sines; }

    // What an editor may do with a segment of a kind.
    struct Info
    {
        enum : std::int32_t
        {
            FreeX = 1,        // the curvature also moves in X
            Adjustable = 2,   // the segment has an adjustable curvature
            HandleOnCurve = 4 // the curvature handle sits on the curve itself
        };
        std::int32_t flags;
        const char* description;
    };
    static const Info Infos[Count];
    // The entry of a kind; an index outside the table gives the Mode2 one.
    static const Info& GetInfo(int type) { return Infos[type >= 0 && type < Count ? type : Mode2]; }
};

// How the rounding around a point is built.
struct MEnvelopeSmoothingType
{
    enum Enum : std::int32_t
    {
        Mode1 = 0, // a Bezier fillet between the tangents when they meet inside the window, else a cubic
        Mode2 = 1  // always a cubic
    };
    static constexpr int Count = 2;
    static const char* const Names[Count];
    // The kind named by text; Mode1 for an empty or unknown text.
    static Enum ParseString(MStringT<60> const& text);
};

// One point of an envelope with the shape of the segment that starts at it
// (the shape fields of the last point describe no segment). A plain value,
// copied field by field; owned by its envelope's point list or held by value
// in an evaluator's copy. One thread at a time, under the envelope's
// synchronizer when it has one.
struct MEnvelopeItem
{
    // Point flags.
    enum : unsigned char
    {
        FixedX = 0x01,               // repair never moves X; the point cannot be deleted
        FixedY = 0x02,               // Y is fixed; either fixed bit protects from deletion
        SymmetricSmoothing = 0x04,   // the right rounding width is the left one
        SymmetricWidthLimits = 0x08, // the room for rounding is the same on both sides
        Selected = 0x10,             // selected in an editor
        Locked = 0x40,               // repair never moves it; editors offer no handles
        WholeRepetitions = 0x80      // repeating kinds use a whole number of repetitions
    };
    static constexpr unsigned char NewPointFlags = SymmetricSmoothing | SymmetricWidthLimits | WholeRepetitions;

    MEnvelopeItem() = default;
    MEnvelopeItem(double px, double py, double pcurvature) : x(px), y(py), curvature(pcurvature) {}

    // Copies the segment kind, the rounding kind and the flags
    // SymmetricSmoothing, SymmetricWidthLimits and WholeRepetitions.
    void CopySettings(const MEnvelopeItem& other);

    // The editors' text of the shape parameter: "25%", "50% x -100%",
    // "4 stairs", "1 wave", or empty for the kinds without one.
    MStringT<60> GetCurvatureString() const;

    // Saves or loads the point's attributes in the archive's element.
    void Store(MXmlStore& store);

    // The repetition count of the repeating kinds for this point's
    // curvature: whole (at least 1) with WholeRepetitions, else at least 0.5.
    double GetRepetitions() const;

    bool HasFlag(unsigned char flag) const { return (flags & flag) != 0; }

    double x = 0.0;
    double y = 0.0;
    unsigned char flags = NewPointFlags;
    double curvatureX = 0.0;
    double curvature = 0.0;
    double smoothX1 = 0.0;
    double smoothX2 = 0.0;
    MEnvelopeItemType::Enum type = MEnvelopeItemType::Mode2;
    MEnvelopeSmoothingType::Enum smoothingType = MEnvelopeSmoothingType::Mode1;
};
