/*
 * Loads the line reference file into memory and hands out one shared copy. ReadReference takes the
 * fields in the exact order of the file, through the sticky failure state of Reader, and
 * TheReference keeps the result for later calls. Structures are filled by raw byte copy, so their
 * layout is part of the file format.
 */
#pragma once

// The records of reference/lines_ref.py (written into the build tree as
// DRIFT_LINES_REFERENCE): every segment's visits (pixel, weight, order)
// of the integer and real line walks, and scenes of segments drawn onto
// targets under the colour operations. Read once per test program.

#include "bitmap/MBitmap.h"
#include "reference/GraphicsReference.h"

#include <cstdint>
#include <vector>

#include "DriftBuildPaths.h"

namespace LinesReference
{
constexpr std::uint32_t Integer = 1, Real = 2, Listed = 1;

using GraphicsReference::Image;
using GraphicsReference::Reader;
using Visit = GraphicsReference::ShapeVisit;

// Copied straight from the file as 32 bytes, so the order and type of the four doubles must not
// change.
struct Segment
{
    double x1, y1, x2, y2;
};

struct Walk
{
    std::uint32_t kind = 0, flags = 0;
    Segment segment{};
    MRectT<int> clip;
    std::vector<Visit> visits;
};

struct Scene
{
    std::uint32_t kind = 0;
    int op = 0;
    MColor color;
    MRectT<int> clip;
    std::vector<Segment> segments;
    Image target, expected;
};

struct Reference
{
    int width = 0, height = 0;
    std::vector<Walk> walks;
    std::vector<Scene> scenes;
};

// After a failed read the rectangle is built from zeros; the caller learns of it through
// reader.good.
inline MRectT<int> TakeRect(Reader& reader)
{
    std::int32_t r[4] = {};
    reader.Take(r, sizeof r);
    return MRectT<int>(r[0], r[1], r[2], r[3]);
}

inline Reference ReadReference()
{
    std::vector<unsigned char> const bytes = GraphicsReference::ReadFile(DRIFT_LINES_REFERENCE);
    Reader reader(bytes);
    Reference ref;
    if (!reader.Magic("DCLINES1"))
        return {};
    ref.width = int(reader.Word());
    ref.height = int(reader.Word());
    std::uint32_t const walks = reader.Word();
    // Testing good stops a damaged count from looping on; the record that failed is still added,
    // but the final check discards everything.
    for (std::uint32_t i = 0; i < walks && reader.good; ++i)
    {
        Walk w;
        w.kind = reader.Word();
        w.flags = reader.Word();
        reader.Take(&w.segment, sizeof w.segment);
        w.clip = TakeRect(reader);
        w.visits = reader.TakeArray<Visit>();
        ref.walks.push_back(std::move(w));
    }
    std::uint32_t const scenes = reader.Word();
    for (std::uint32_t i = 0; i < scenes && reader.good; ++i)
    {
        Scene s;
        s.kind = reader.Word();
        s.op = int(reader.Word());
        // Four raw bytes go into the colour, so the file's channel order must be that of MColor in
        // memory.
        reader.Take(&s.color, 4);
        s.clip = TakeRect(reader);
        s.segments = reader.TakeArray<Segment>();
        s.target = reader.TakeImage(4);
        s.expected = reader.TakeImage(4);
        ref.scenes.push_back(std::move(s));
    }
    // All or nothing: a failed read or leftover bytes give an empty Reference with width 0.
    if (!reader.good || !reader.AtEnd())
        return {};
    return ref;
}

inline Reference const& TheReference()
{
    // Initialised on the first call; as the function is inline, all translation units share this
    // one object.
    static Reference const ref = ReadReference();
    return ref;
}

} // namespace LinesReference
