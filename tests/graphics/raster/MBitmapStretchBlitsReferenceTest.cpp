// The stretched, one-axis stretched, rotated and arc blits under the colour
// operations against the pixels that reference/stretch_ref.py computes from
// the blits' steps: through the drawer's slots where the scene's source
// rectangle is whole (and the stretch bilinear), through the MBitmap
// members otherwise; and the members' visits (rows outer, columns inner)
// through a recording operand.
#include "drawer/MDrawerToMBitmap.h"

#include "raster/MBitmapStretchBlits.h"
#include "raster/MColorOpDispatch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "DriftBuildPaths.h"
#include "reference/ReferenceReader.h"

namespace MBitmapStretchBlitsReferenceTest
{
enum Kind : std::uint32_t
{
    Stretch = 1,
    StretchH,
    StretchV,
    Rotated,
    Arc
};
constexpr std::uint32_t ViaDrawer = 1, HasVisits = 2;
char const* const KindNames[] = {"", "StretchBlt", "StretchBltH", "StretchBltV", "RotatedBlt", "StretchBltArc"};

using GraphicsReference::Image;
using GraphicsReference::Reader;

struct Visit
{
    int x, y;
    friend bool operator==(Visit const&, Visit const&) = default;
};

struct Record
{
    std::uint32_t kind = 0;
    int op = 0;
    std::uint32_t flags = 0;
    double params[18] = {};
    Image target, source, expected;
    std::vector<Visit> visits;

    MRectT<int> Rect(int at) const
    {
        return MRectT<int>(int(params[at]), int(params[at + 1]), int(params[at + 2]), int(params[at + 3]));
    }
    float F(int at) const { return float(params[at]); }
    int I(int at) const { return int(params[at]); }
};

std::vector<Record> ReadRecords()
{
    std::ifstream file(DRIFT_STRETCH_REFERENCE, std::ios::binary);
    std::vector<unsigned char> const bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    Reader reader(bytes);
    char magic[8] = {};
    if (!reader.Take(magic, 8) || std::memcmp(magic, "DCSTRCH1", 8) != 0)
        return {};
    std::uint32_t const count = reader.Word();
    std::vector<Record> records;
    for (std::uint32_t i = 0; i < count && reader.good; ++i)
    {
        Record r;
        r.kind = reader.Word();
        r.op = int(reader.Word());
        r.flags = reader.Word();
        reader.Take(r.params, sizeof r.params);
        r.target = reader.TakeImage(4);
        r.source = reader.TakeImage(4);
        r.expected = reader.TakeImage(4);
        std::uint32_t const visits = reader.Word();
        if (visits > bytes.size())
            return {};
        r.visits.resize(visits);
        reader.Take(r.visits.data(), std::size_t(visits) * sizeof(Visit));
        if (r.kind < Stretch || r.kind > Arc)
            return {};
        records.push_back(std::move(r));
    }
    if (!reader.good || !reader.AtEnd())
        return {};
    return records;
}

std::vector<Record> const& Records()
{
    static std::vector<Record> const records = ReadRecords();
    return records;
}

MBitmap ToBitmap(Image const& image)
{
    MBitmap bitmap(MVector2DT<int>(image.w, image.h));
    if (bitmap.Pixels != nullptr)
        std::memcpy(bitmap.Pixels, image.bytes.data(), image.bytes.size());
    return bitmap;
}

std::string Describe(Record const& r)
{
    std::string text = std::string(KindNames[r.kind]) + " " + MColorOp::Names[r.op] +
                       ((r.flags & ViaDrawer) ? " (drawer)" : " (member)") + " params";
    for (double p : r.params)
        text += " " + std::to_string(p);
    return text + " source " + std::to_string(r.source.w) + " x " + std::to_string(r.source.h);
}

// Empty when equal; otherwise the count and the first differing pixel.
std::string Compare(MBitmap const& got, Image const& expected)
{
    if (got.Width != expected.w || got.Height != expected.h)
        return "size differs";
    int differing = 0;
    std::string first;
    for (int i = 0; i < expected.w * expected.h; ++i)
    {
        unsigned char const* const g = got.Pixels + 4 * i;
        unsigned char const* const e = &expected.bytes[4 * std::size_t(i)];
        if (std::memcmp(g, e, 4) == 0 || differing++ > 0)
            continue;
        first = "(" + std::to_string(i % expected.w) + ", " + std::to_string(i / expected.w) + ") is " +
                std::to_string(g[0]) + "," + std::to_string(g[1]) + "," + std::to_string(g[2]) + "," +
                std::to_string(g[3]) + ", expected " + std::to_string(e[0]) + "," + std::to_string(e[1]) + "," +
                std::to_string(e[2]) + "," + std::to_string(e[3]);
    }
    return differing == 0 ? std::string() : std::to_string(differing) + " pixels differ, first " + first;
}

// The record's member called with op on target.
template <class Op>
void DrawMember(Record const& r, MBitmap& target, MBitmap& source, Op op)
{
    MRectT<int> const dest = r.Rect(0);
    switch (r.kind)
    {
    case Stretch:
        target.StretchBlt(dest, source, r.F(8), r.F(9), r.F(10), r.F(11), op, r.I(12));
        break;
    case StretchH:
        target.StretchBltH(dest, source, r.F(8), r.I(9), r.F(10), r.I(11), op);
        break;
    case StretchV:
        target.StretchBltV(dest, source, r.I(8), r.F(9), r.I(10), r.F(11), op);
        break;
    case Rotated:
        target.RotatedBlt(dest, source, r.F(8), r.F(9), r.F(10), r.F(11), r.F(14), op);
        break;
    case Arc:
        target.StretchBltArc(dest, source, r.F(8), r.F(9), r.F(10), r.F(11), r.params[14], r.params[15], op);
        break;
    }
}

MBitmap Draw(Record const& r)
{
    MBitmap target = ToBitmap(r.target);
    MBitmap source = ToBitmap(r.source);
    target.SetClipRect(r.Rect(4));
    auto const op = static_cast<MColorOp::Enum>(r.op);
    auto const opacity = static_cast<unsigned char>(r.params[13]);
    if (r.flags & ViaDrawer)
    {
        MDrawerToMBitmap drawer(&target);
        MRectT<int> const dest = r.Rect(0), from = r.Rect(8);
        switch (r.kind)
        {
        case Stretch:
            drawer.StretchBlt(dest, source, from, opacity, op);
            break;
        case StretchH:
            drawer.StretchBltH(dest, source, from, opacity, op);
            break;
        case StretchV:
            drawer.StretchBltV(dest, source, from, opacity, op);
            break;
        case Rotated:
            drawer.RotatedBlt(dest, source, from, r.F(14), opacity, op);
            break;
        case Arc:
            drawer.StretchBltArc(dest, source, from, r.params[14], r.params[15], opacity, op);
            break;
        }
    }
    else
        MColorOpDispatch::WithOperand(op, MColorOpDispatch::BlitColor(opacity),
                                      [&](auto operand) { DrawMember(r, target, source, operand); });
    return target;
}

// A test's own operand: records the visits.
struct Recording
{
    MColor Color;
    std::vector<Visit>* Visits;
    void ProcessPixel(MBitmap&, int x, int y, MColor, MBitmap const&, float, float) const
    {
        Visits->push_back(Visit{x, y});
    }
};

TEST(MBitmapStretchBlitsReference, EveryScenePaintsTheReferencePixels)
{
    auto const& records = Records();
    ASSERT_FALSE(records.empty()) << "reference file missing or malformed: " << DRIFT_STRETCH_REFERENCE;
    int counts[6] = {}, throughDrawer[6] = {}, failures = 0;
    for (std::size_t i = 0; i < records.size(); ++i)
    {
        Record const& r = records[i];
        if (r.kind == Rotated)
        {
            // The reference rounds the double sine and cosine to single
            // precision; the blit takes the single-precision functions.
            ASSERT_EQ(std::sin(r.F(14)), r.F(16)) << Describe(r);
            ASSERT_EQ(std::cos(r.F(14)), r.F(17)) << Describe(r);
        }
        std::string const problem = Compare(Draw(r), r.expected);
        if (!problem.empty() && failures++ < 10)
            ADD_FAILURE() << "record " << i << ": " << Describe(r) << ": " << problem;
        ++counts[r.kind];
        throughDrawer[r.kind] += (r.flags & ViaDrawer) != 0;
    }
    EXPECT_EQ(failures, 0);
    // Every blit under all 26 operations and several scenes, partly through
    // the drawer's slot.
    for (int kind = int(Stretch); kind <= int(Arc); ++kind)
    {
        EXPECT_GE(counts[kind], 26 + 4 * 8) << KindNames[kind];
        EXPECT_GE(throughDrawer[kind], 26) << KindNames[kind];
    }
}

TEST(MBitmapStretchBlitsReference, MembersVisitRowsOuterColumnsInnerAsTheReference)
{
    auto const& records = Records();
    ASSERT_FALSE(records.empty()) << "reference file missing or malformed: " << DRIFT_STRETCH_REFERENCE;
    int checked = 0, withVisits = 0;
    for (std::size_t i = 0; i < records.size(); ++i)
    {
        Record const& r = records[i];
        if (!(r.flags & HasVisits))
            continue;
        ++checked;
        withVisits += !r.visits.empty();
        std::vector<Visit> got;
        MBitmap target = ToBitmap(r.target);
        MBitmap source = ToBitmap(r.source);
        target.SetClipRect(r.Rect(4));
        DrawMember(r, target, source, Recording{MColorOpDispatch::BlitColor(255), &got});
        if (got != r.visits)
        {
            std::size_t at = 0;
            while (at < got.size() && at < r.visits.size() && got[at] == r.visits[at])
                ++at;
            ADD_FAILURE() << "record " << i << ": " << Describe(r) << ": " << got.size() << " visits, expected "
                          << r.visits.size() << "; first difference at visit " << at;
        }
    }
    EXPECT_GE(checked, 50);
    EXPECT_GE(withVisits, 40);
}
} // namespace MBitmapStretchBlitsReferenceTest
