// Painting with the textured style's painters: the pictures of
// painter_reference.py (state choice and opacity, image choice, nine-slice
// fills, filmstrip frames, arc sectors, rectangles, outlines and
// gradients), the recoloured copies of an image and their order, the
// blits each placement asks for, the inversion a painter sets, and no
// allocation once the copies are made.
#if __has_include("DriftBuildPaths.h")
#include "DriftBuildPaths.h"
#endif
#include "styles/MTexturedStyle.h"

#include "core/MControl.h"
#include "drawer/MDrawerToMBitmap.h"
#include "drawer/MRectangleDrawParams.h"
#include "support/gui/MTestTexturedStyle.h"
#include "MTexturedStyleTestSupport.h"
#include "support/realtime/MAllocationTrap.h"
#include "xml/MXmlItem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

namespace MTexturedStylePaintingTest
{
using ControlPainter = MTexturedStyle::ControlPainter;
using Painter = MTexturedStyle::Painter;
using CF = MControl::ControlFlag;

// The macro is tested after the optional build header has been included, so either that header or
// the compiler's command line can define it.
std::string ReferencePath()
{
#ifdef DRIFT_PAINTER_REFERENCE
    return DRIFT_PAINTER_REFERENCE;
#else
    return std::string();
#endif
}

// One scene of painter_reference.py.
struct Image
{
    // The id by which the scene's XML names this image; the test registers the bitmap in the style
    // under it.
    std::string name;
    MBitmap bitmap;
};

struct Scene
{
    // The name only labels failures through SCOPED_TRACE; the xml is the text of the style element
    // to load.
    std::string name, xml;
    std::vector<Image> images;
    MVector2DT<int> size;
    MColor background;
    // Handed to Paint unchanged, so it follows the drawer's convention of inclusive corners: 0 to
    // 19 covers 20 pixels.
    MRectT<int> rect;
    int state = 0, stretch = 0;
    // A NaN value marks a scene that is not driven by a value; start, arc and base are then read
    // from the file but not used.
    double value = 0.0, start = 0.0, base = 0.0;
    int arc = 0;
    std::uint32_t colour = 0;
    int tolerance = 0;
    // Four bytes per pixel in the order R, G, B, A, row after row from the top, with no padding
    // between rows.
    std::vector<unsigned char> expected;
};

using ReferenceReader = MTexturedStyleTestSupport::ReferenceReader;

// Reads the whole file or nothing: the fields have no tags, so each read must come in the order
// the script wrote them, and one field added or dropped shifts all that follow.
std::vector<Scene> ReadScenes(std::string const& path)
{
    ReferenceReader in(path);
    std::vector<Scene> scenes;
    // A successful check also moves the read position past the eight signature bytes, so it has to
    // come before the count.
    if (!in.Magic("DCPAINT1"))
        return scenes;
    std::uint32_t const count = in.Take<std::uint32_t>();
    // The count comes from the file, so the loop also stops once a read has run past the end;
    // otherwise a damaged count could spin through billions of empty scenes.
    for (std::uint32_t i = 0; i < count && in.Ok(); ++i)
    {
        Scene s;
        s.name = in.Text();
        s.xml = in.Text();
        std::uint32_t const images = in.Take<std::uint32_t>();
        for (std::uint32_t k = 0; k < images && in.Ok(); ++k)
        {
            Image image;
            image.name = in.Text();
            // Two declarators in one declaration are evaluated in order, so the width is read
            // before the height. As two arguments of one call their order would be unspecified.
            int const w = int(in.Take<std::uint32_t>()), h = int(in.Take<std::uint32_t>());
            // Widening w first makes the whole product a size_t, so it is not computed in int.
            std::vector<unsigned char> const rgba = in.Bytes(std::size_t(w) * h * 4);
            // Leaves only the image loop. The reader's failure flag never turns true again, so the
            // remaining reads of this scene do no harm and the check before push_back drops it.
            // Going on would create a bitmap from sizes that have no pixels behind them.
            if (!in.Ok())
                break;
            image.bitmap.Create(MVector2DT<int>(w, h));
            // One copy for the whole picture works only while the bitmap stores its rows without
            // gaps, as four bytes per pixel in the file's R, G, B, A order.
            std::memcpy(image.bitmap.Pixels, rgba.data(), rgba.size());
            s.images.push_back(std::move(image));
        }
        s.size.x = in.Take<std::int32_t>();
        s.size.y = in.Take<std::int32_t>();
        s.background = MColor::FromWord(in.Take<std::uint32_t>());
        s.rect.x1 = in.Take<std::int32_t>();
        s.rect.y1 = in.Take<std::int32_t>();
        s.rect.x2 = in.Take<std::int32_t>();
        s.rect.y2 = in.Take<std::int32_t>();
        s.state = in.Take<std::int32_t>();
        s.stretch = in.Take<std::int32_t>();
        s.value = in.Take<double>();
        s.start = in.Take<double>();
        s.arc = in.Take<std::int32_t>();
        s.base = in.Take<double>();
        s.colour = in.Take<std::uint32_t>();
        s.tolerance = in.Take<std::int32_t>();
        // The size must already be read, as it gives the length: a 64 by 48 target takes 64 * 48 *
        // 4 = 12288 bytes.
        s.expected = in.Bytes(std::size_t(s.size.x) * s.size.y * 4);
        if (in.Ok())
            scenes.push_back(std::move(s));
    }
    // A file cut off in the middle yields no scenes instead of the ones read so far, so the
    // caller's minimum count fails rather than a shortened set passing unnoticed.
    if (!in.Ok())
        scenes.clear();
    return scenes;
}

MBitmap Solid(int width, int height, MColor color)
{
    MBitmap bitmap(MVector2DT<int>(width, height));
    bitmap.Fill(color);
    return bitmap;
}

// Converts a colour to the signed word that a control's Colorize field is given here. The cast
// keeps all 32 bits, so a word above the signed range just becomes negative.
std::int32_t Word(MColor c)
{
    return static_cast<std::int32_t>(c.GetWord());
}

// A window with the test style and one control in it (no window system:
// painters ask controls only for their colour, flags and style).
class PainterPainting : public ::testing::Test
{
protected:
    // The chain is root, window, control; each parent is declared before its child, so it exists
    // when the child is constructed.
    PainterPainting() : window(root, MStringT<60>("Window")), control(window, MStringT<60>("Control"))
    {
        // Only the window gets a style. It is a plain pointer, so whatever it addresses must live
        // as long as the window uses it.
        window.Style = &style;
    }

    // Loads into the one painter of the fixture and returns a reference to it. A second call
    // reloads that same object, so a reference kept from an earlier call then shows the new
    // settings.
    ControlPainter& Load(std::string const& xml)
    {
        // Kept in a member so that the parsed tree outlives this call; the next Load replaces it.
        element = MTestTexturedStyle::ParseXml(xml);
        painter.Load(*element, style, 0);
        return painter;
    }

    // Declared first and so destroyed last: the painter, the element and the controls are gone
    // before the style they use.
    MTestTexturedStyle style;
    MControl root;
    MControl window;
    MControl control;
    std::unique_ptr<MXmlItem> element;
    ControlPainter painter;
};

// A drawer that writes down the blits and the rectangle a painter asks for.
class BlitRecorder : public MDrawer
{
public:
    // Far larger than any rectangle painted through this recorder, so clipping gives a painter no
    // reason to drop or shorten a call.
    MRectT<int> GetClipRect() const override { return MRectT<int>(0, 0, 999, 999); }
    void BitBlt(MRectT<int> d, MBitmap&, MVector2DT<int> p, unsigned char o, MColorOp::Enum) override
    {
        // The opacity is an unsigned char, which a stream would print as a character; int makes it
        // a number. The colour operation is left out of the blit lines and noted only for fills.
        Note() << "BitBlt " << Str(d) << " from " << p.x << "," << p.y << " at " << int(o);
    }
    void StretchBlt(MRectT<int> d, MBitmap&, MRectT<int> s, unsigned char o, MColorOp::Enum) override
    {
        Note() << "StretchBlt " << Str(d) << " from " << Str(s) << " at " << int(o);
    }
    void RotatedBlt(MRectT<int> d, MBitmap&, MRectT<int> s, float angle, unsigned char o, MColorOp::Enum) override
    {
        // The angle is printed with the stream's default six significant digits, so the expected
        // texts hold rounded values such as -1.1781.
        Note() << "RotatedBlt " << Str(d) << " from " << Str(s) << " by " << angle << " at " << int(o);
    }
    void StretchBltArc(MRectT<int> d, MBitmap&, MRectT<int> s, double a1, double a2, unsigned char o,
                       MColorOp::Enum) override
    {
        Note() << "StretchBltArc " << Str(d) << " from " << Str(s) << " " << a1 << " to " << a2 << " at " << int(o);
    }
    void FillRectangle(MRectT<int> r, MColor c, MColorOp::Enum op) override
    {
        Note() << "FillRectangle " << Str(r) << " " << int(c.R) << "," << int(c.G) << "," << int(c.B) << "," << int(c.A)
               << " op " << int(op);
    }

    std::vector<std::string> Calls() const
    {
        // The lines are never cleared, so a test that wants the calls of one Paint alone needs a
        // new recorder for it.
        std::vector<std::string> out;
        for (std::ostringstream const& line : lines)
            out.push_back(line.str());
        return out;
    }

private:
    static std::string Str(MRectT<int> const& r)
    {
        return "(" + std::to_string(r.x1) + " " + std::to_string(r.y1) + " " + std::to_string(r.x2) + " " +
               std::to_string(r.y2) + ")";
    }
    // Starts a new line for each drawing call. The reference is good only until the next Note,
    // since growing the vector may move the streams; each caller finishes its line in one
    // statement.
    std::ostringstream& Note()
    {
        lines.emplace_back();
        return lines.back();
    }
    std::vector<std::ostringstream> lines;
};

// Every scene of the reference script: the style XML loaded over its
// images, painted once into its target, compared per channel within the
// scene's tolerance (0 where no stretch mixes pixels).
TEST_F(PainterPainting, MatchesTheReferencePictures)
{
    std::vector<Scene> const scenes = ReadScenes(ReferencePath());
    // Without this minimum an unreadable file would give an empty list, and the loop below would
    // pass without comparing anything.
    ASSERT_GE(scenes.size(), 25u) << "the reference file " << ReferencePath() << " is missing or damaged";
    for (Scene const& s : scenes)
    {
        SCOPED_TRACE(s.name);
        // A style of its own for each scene, so images of the same id in different scenes cannot
        // mix. It is declared before the painter and therefore outlives it.
        MTestTexturedStyle sceneStyle;
        for (Image const& image : s.images)
            sceneStyle.AddImage(MStringT<60>(image.name.c_str()), image.bitmap);
        window.Style = &sceneStyle;
        std::unique_ptr<MXmlItem> xml = MTestTexturedStyle::ParseXml(s.xml);
        ControlPainter p;
        p.Load(*xml, sceneStyle, 0);
        // With a NaN value the painters keep what Load gave them. Otherwise every state's painter
        // is set up, because which of them paints depends on the scene's state. The pointers
        // address the scene itself, which outlives the painter.
        if (!std::isnan(s.value))
            for (Painter& state : p.painters)
            {
                state.valuePointer = &s.value;
                state.arcStartPointer = &s.start;
                state.paintAsArc = static_cast<std::uint8_t>(s.arc);
                state.baseAngle = s.base;
            }
        control.Colorize = static_cast<std::int32_t>(s.colour);
        MBitmap target = Solid(s.size.x, s.size.y, s.background);
        MDrawerToMBitmap drawer(&target);
        p.Paint(control, drawer, s.rect, static_cast<MControlState::Set>(s.state), static_cast<char>(s.stretch));

        int mismatches = 0;
        std::string first;
        for (int y = 0; y < s.size.y; ++y)
            for (int x = 0; x < s.size.x; ++x)
            {
                // Index of the pixel's first byte: in a picture 10 wide, pixel (3, 2) starts at (2
                // * 10 + 3) * 4 = 92.
                unsigned char const* want = &s.expected[(std::size_t(y) * s.size.x + x) * 4];
                MColor const got = target.PixelAt(x, y);
                unsigned char const have[4] = {got.R, got.G, got.B, got.A};
                for (int c = 0; c < 4; ++c)
                    if (std::abs(int(have[c]) - int(want[c])) > s.tolerance)
                    {
                        // The break after the first wrong channel makes this a count of pixels,
                        // not channels. Only the first wrong pixel is described, which keeps the
                        // message short when a whole picture differs.
                        if (mismatches++ == 0)
                            first = "(" + std::to_string(x) + ", " + std::to_string(y) + ") is " +
                                    std::to_string(have[0]) + "," + std::to_string(have[1]) + "," +
                                    std::to_string(have[2]) + "," + std::to_string(have[3]) + ", expected " +
                                    std::to_string(want[0]) + "," + std::to_string(want[1]) + "," +
                                    std::to_string(want[2]) + "," + std::to_string(want[3]);
                        break;
                    }
            }
        EXPECT_EQ(0, mismatches) << "first: " << first;
    }
    // Each sceneStyle is destroyed at the end of its turn, so the window must point to the
    // fixture's style again before teardown.
    window.Style = &style;
}

// One image keeps a copy per control colour, most recently used first: the
// 33rd new colour is added without eviction, every further one drops the
// least recently used; a colour used again moves its copy to the front.
TEST_F(PainterPainting, RecolouredCopiesAreKeptMostRecentlyUsedFirst)
{
    style.AddImage(MStringT<60>("grey"), Solid(4, 4, MColor(100, 100, 100, 255)));
    Painter& p =
        Load("<x><normal changecolorbycolorize='255'><image id='grey'/></normal></x>").painters[ControlPainter::Normal];
    MBitmap target = Solid(4, 4, MColor(0, 0, 0, 255));
    MDrawerToMBitmap drawer(&target);
    auto const paint = [&](int i)
    {
        // The red channel serves as the number of the colour, which lets order() read the list
        // back as plain integers.
        control.Colorize = Word(MColor(static_cast<std::uint8_t>(i), 0, 0, 255));
        p.Paint(control, drawer, MRectT<int>(0, 0, 3, 3), 255, 1);
    };
    auto const order = [&]
    {
        std::vector<int> reds;
        for (Painter::ColorizedBitmap const* copy : p.images[0]->colorizedBitmaps)
            reds.push_back(copy->color.R);
        return reds;
    };
    auto const descending = [](int from, int to)
    {
        std::vector<int> reds;
        for (int i = from; i >= to; --i)
            reds.push_back(i);
        return reds;
    };
    for (int i = 1; i <= 33; ++i)
        paint(i);
    // Painted 1 to 33, so the newest, 33, is in front and nothing has been dropped yet.
    EXPECT_EQ(descending(33, 1), order());
    paint(34);
    EXPECT_EQ(descending(34, 2), order()) << "colour 1 was used least recently";
    paint(35);
    EXPECT_EQ(descending(35, 3), order());

    // The list now runs 35, 34, ... 3, so index 25 holds 35 - 25 = 10. The address is kept to tell
    // a moved copy from one made anew.
    Painter::ColorizedBitmap const* const ten = p.images[0]->colorizedBitmaps[25];
    ASSERT_EQ(10, ten->color.R);
    paint(10);
    std::vector<int> expected = descending(35, 3);
    // Erase before insert: putting 10 in front first would shift the old entry to index 26.
    expected.erase(expected.begin() + 25);
    expected.insert(expected.begin(), 10);
    EXPECT_EQ(expected, order());
    EXPECT_EQ(ten, p.images[0]->colorizedBitmaps[0]) << "reused, not made again";

    // Same red, green and blue as the copy now in front, but alpha 254 instead of 255. It must
    // become an entry of its own, and the count stays at 33 because the list is already full.
    control.Colorize = Word(MColor(10, 0, 0, 254));
    p.Paint(control, drawer, MRectT<int>(0, 0, 3, 3), 255, 1);
    EXPECT_EQ(33, p.images[0]->colorizedBitmaps.GetCount());
    EXPECT_EQ(MColor(10, 0, 0, 254), p.images[0]->colorizedBitmaps[0]->color) << "the alpha tells colours apart";
}

// The copy is recoloured by the control's colour with the painter's own
// settings: without the brightness flag a grey takes the colour's hue and
// saturation (the control-colour saturation flag) or keeps its own; the
// rectangle's colours likewise by their own amounts; a colour of alpha 0
// recolours nothing.
TEST_F(PainterPainting, TheControlsColourRecoloursImagesAndColours)
{
    style.AddImage(MStringT<60>("grey"), Solid(4, 4, MColor(100, 100, 100, 255)));
    struct Case
    {
        // Attributes put into the normal element, on top of those shared by all cases.
        char const* normal;
        MColor colour;
        // Expected results. Red over the grey of 100 gives (100, 0, 0): hue and saturation come
        // from red, while the largest channel stays 100. Where the grey keeps its own saturation
        // of zero, the hue has no effect and it stays (100, 100, 100).
        MColor pixel, fill, outline;
        // Recoloured copies expected after one paint. The second case expects one although its
        // pixels stay grey: the copy is made even when it looks the same. Recolouring only the
        // rectangle, or a colour of alpha 0, makes none.
        int copies;
    } const cases[] = {
        {"changecolorbycolorize='255'", MColor(255, 0, 0, 255), MColor(100, 0, 0, 255), MColor(100, 0, 0, 255),
         MColor(100, 100, 100, 255), 1},
        {"changecolorbycolorize='255' changerectcolorbycolorize='255' colorizewithsaturation2='1'",
         MColor(255, 0, 0, 255), MColor(100, 100, 100, 255), MColor(100, 100, 100, 255), MColor(100, 100, 100, 255), 1},
        {"changerectcolorbycolorize='255'", MColor(255, 0, 0, 255), MColor(100, 100, 100, 255),
         MColor(100, 100, 100, 255), MColor(100, 0, 0, 255), 0},
        {"changecolorbycolorize='255'", MColor(255, 0, 0, 0), MColor(100, 100, 100, 255), MColor(100, 100, 100, 255),
         MColor(100, 100, 100, 255), 0},
    };
    for (Case const& c : cases)
    {
        // A new painter for each case, so copies made in one case are not counted in the next.
        ControlPainter fresh;
        element = MTestTexturedStyle::ParseXml(std::string("<x colorizewithbrightness='0' color='646464'"
                                                           " rectanglecolor='646464'><normal ") +
                                               c.normal + "><image id='grey'/></normal></x>");
        fresh.Load(*element, style, 0);
        Painter& p = fresh.painters[ControlPainter::Normal];
        control.Colorize = Word(c.colour);
        MBitmap target = Solid(4, 4, MColor(0, 0, 0, 255));
        MDrawerToMBitmap drawer(&target);
        p.cornerType = MCornerType::Normal;
        // Both rectangle colours are made transparent, so the pixel read back is the image's
        // alone. They become opaque again before GetColors, whose expected results have alpha 255.
        p.color.A = 0;
        p.rectangleColor.A = 0;
        p.Paint(control, drawer, MRectT<int>(0, 0, 3, 3), 255, 1);
        EXPECT_EQ(c.pixel, target.PixelAt(1, 2)) << c.normal;
        EXPECT_EQ(c.copies, p.images[0]->colorizedBitmaps.GetCount()) << c.normal;
        p.color.A = 255;
        p.rectangleColor.A = 255;
        MColor fill, outline;
        p.GetColors(control, fill, outline);
        EXPECT_EQ(c.fill, fill) << c.normal;
        EXPECT_EQ(c.outline, outline) << c.normal;
    }
}

// What each placement asks the drawer for: a filmstrip's frame, the arc's
// angles or the whole frame at the end of its travel, the rotation, and
// the rectangle's colours and operations over images.
TEST_F(PainterPainting, EachPlacementAsksForItsBlit)
{
    // Three square frames of 10 by 10, one below the other: rows 0 to 9, 10 to 19 and 20 to 29.
    style.AddImage(MStringT<60>("strip"), Solid(10, 30, MColor(1, 2, 3, 255)));
    // The painter gets the addresses of these two, so each case only assigns new numbers before it
    // paints.
    double value = 0.5, start = 0.0;
    struct Case
    {
        char const* name;
        double value, start;
        int arc, rotated;
        // The arc cases follow from the base angle of pi / 4: the travel runs from there over 3 pi
        // / 2, so 0.25 lies at 0.625 pi = 1.9635 and 0.5 at pi = 3.14159. The rotation for 0.25 is
        // (pi / 2 - 2 pi) * 0.25 = -1.1781, and it takes the whole image, not a frame.
        std::vector<std::string> expected;
    } const cases[] = {
        {"a frame", 0.5, 0.0, 0, 0, {"StretchBlt (0 0 19 19) from (0 10 9 19) at 255"}},
        {"an arc from the start to the value",
         0.5,
         0.25,
         1,
         0,
         {"StretchBltArc (0 0 19 19) from (0 10 9 19) 1.9635 to 3.14159 at 255"}},
        {"the whole travel is one stretch of the last frame",
         1.0,
         0.0,
         1,
         0,
         {"StretchBlt (0 0 19 19) from (0 20 9 29) at 255"}},
        {"a rotation by (2 base - 2 pi) value",
         0.25,
         0.0,
         0,
         1,
         {"RotatedBlt (0 0 19 19) from (0 0 9 29) by -1.1781 at 255"}},
        {"a value beyond the travel: the last frame",
         7.0,
         0.0,
         0,
         0,
         {"StretchBlt (0 0 19 19) from (0 20 9 29) at 255"}},
        {"no number: the first frame", std::nan(""), 0.0, 0, 0, {"StretchBlt (0 0 19 19) from (0 0 9 9) at 255"}},
    };
    for (Case const& c : cases)
    {
        Painter& p = Load("<x><normal><image id='strip'/></normal></x>").painters[ControlPainter::Normal];
        value = c.value;
        start = c.start;
        // Set for the NaN case too, unlike in the reference scenes: here the painter itself has to
        // cope with a value that is no number.
        p.valuePointer = &value;
        p.arcStartPointer = &start;
        p.paintAsArc = static_cast<std::uint8_t>(c.arc);
        p.paintRotated = static_cast<std::uint8_t>(c.rotated);
        p.baseAngle = std::numbers::pi / 4;
        BlitRecorder drawer;
        p.Paint(control, drawer, MRectT<int>(0, 0, 19, 19), 255, 1);
        EXPECT_EQ(c.expected, drawer.Calls()) << c.name;
    }

    style.AddImage(MStringT<60>("red"), Solid(8, 8, MColor(200, 0, 0, 255)));
    element = MTestTexturedStyle::ParseXml(
        "<x op='Copy' cornertype='Normal' gradient='0' color='00C800'><normal><image id='red'/></normal></x>");
    // A separate painter, free of the value pointers, arc and rotation set in the loop above.
    ControlPainter fresh;
    fresh.Load(*element, style, 0);
    Painter& copy = fresh.painters[ControlPainter::Normal];
    BlitRecorder drawer;
    // The rectangle has the image's own size of 8 by 8, so an unscaled BitBlt is expected, with
    // the fill on top of it. At opacity 128 the opaque fill 00C800 arrives as (0, 200, 0) with
    // alpha 128.
    copy.Paint(control, drawer, MRectT<int>(0, 0, 7, 7), 128, 1);
    EXPECT_EQ(
        std::vector<std::string>({"BitBlt (0 0 7 7) from 0,0 at 128", "FillRectangle (0 0 7 7) 0,200,0,128 op 1"}),
        drawer.Calls())
        << "Copy over images blends a fill the state makes translucent";
}

// The inversion flag a painter sets: never, always, as the parent has it
// (reported to the caller), or by the fill's level against the window
// style's limit, the luma or the largest channel by the physical metric.
TEST_F(PainterPainting, SetupInversionFollowsTheAlgorithm)
{
    struct Case
    {
        char const* inversion;
        char const* color;
        // A level above the limit inverts; an equal one does not, as 200 against 200 shows. For
        // C80000 the largest channel is 200, over 128, so it inverts with physical 0; its luma is
        // far below 128, so it does not with physical 1.
        int limit, physical;
        bool parentInverted;
        // The flag expected on the control, then the expected return value, which is true only
        // when the parent decides.
        bool inverted, result;
    } const cases[] = {
        {"Not inverted", "FFFFFF", 128, 0, true, false, false}, {"Inverted", "000000", 128, 0, false, true, false},
        {"By the parent", "000000", 128, 0, true, true, true},  {"By the parent", "FFFFFF", 128, 0, false, false, true},
        {"Automatic", "C80000", 128, 0, false, true, false},    {"Automatic", "646464", 128, 0, false, false, false},
        {"Automatic", "C80000", 128, 1, false, false, false},   {"Automatic", "C8C8C800", 199, 1, false, true, false},
        {"Automatic", "C8C8C8", 200, 1, false, false, false},
    };
    for (Case const& c : cases)
    {
        Painter& p = Load(std::string("<x inversion='") + c.inversion + "' color='" + c.color + "'/>")
                         .painters[ControlPainter::Normal];
        // The metrics are set after Load, so they have to be read when SetupInversion runs, not
        // while the XML is loaded.
        style.Metrics[MStyleMetrics::AutoColorInvertLimit] = c.limit;
        style.Metrics[MStyleMetrics::AutoColorInvertPhysical] = c.physical;
        window.Set(CF::Inverted, c.parentInverted);
        // Starts from the opposite of the expected flag, so a call that leaves the flag untouched
        // fails.
        control.Set(CF::Inverted, !c.inverted);
        EXPECT_EQ(c.result, p.SetupInversion(control)) << c.inversion << " " << c.color;
        EXPECT_EQ(c.inverted, control.Has(CF::Inverted)) << c.inversion << " " << c.color;
    }
    Painter& byParent = Load("<x inversion='By the parent'/>").painters[ControlPainter::Normal];
    root.Set(CF::Inverted, true);
    // Constructed without a parent. The inverted root is not related to it and must not influence
    // it, and its own flag starts set so that the clearing can be seen.
    MControl orphan;
    orphan.Set(CF::Inverted, true);
    EXPECT_TRUE(byParent.SetupInversion(orphan));
    EXPECT_FALSE(orphan.Has(CF::Inverted)) << "no parent: cleared";
}

// Once a colour's copy is made, painting allocates nothing: the copy is
// found and moved to the front in place, and the blits and the rounded
// rectangle with its gradient draw without a heap block.
TEST_F(PainterPainting, PaintingWithACachedCopyAllocatesNothing)
{
    if (!MAllocationTrap::Available())
        GTEST_SKIP() << "the allocation trap is not available in this build";
    style.AddImage(MStringT<60>("grey"), Solid(12, 12, MColor(100, 100, 100, 255)));
    // Corners of 3 cut the 12 by 12 image into nine slices. The normal and highlighted states fill
    // differently, the latter with a pattern, so both ways of drawing run under the trap.
    ControlPainter& p = Load("<x cornertype='Round' cornersize='4' linewidth='2' color='30405080'"
                             " rectanglecolor='FFFFFF' hcorner='3' vcorner='3'><normal changecolorbycolorize='200'>"
                             "<image id='grey'/></normal><hl changecolorbycolorize='200'><image id='grey'"
                             " fill='Pattern'/></hl></x>");
    MBitmap target = Solid(64, 48, MColor(0, 0, 0, 255));
    MDrawerToMBitmap drawer(&target);
    // Two colours in turn mean that the wanted copy is not the one used last, so the move to the
    // front is measured as well as the lookup. Two are also far from the limit at which copies are
    // dropped.
    MColor const colours[2] = {MColor(255, 0, 0, 255), MColor(0, 255, 0, 255)};
    auto const paintAll = [&]
    {
        for (MColor const& c : colours)
        {
            control.Colorize = Word(c);
            p.Paint(control, drawer, MRectT<int>(2, 2, 60, 40), MControlState::Enabled, 1);
            p.Paint(control, drawer, MRectT<int>(2, 2, 60, 40), MControlState::Enabled | MControlState::Highlighted, 1);
        }
    };
    // The first round makes the copies and may allocate. The trap is created only afterwards, so
    // it counts nothing but the second, identical round.
    paintAll();
    MAllocationTrap trap;
    paintAll();
    EXPECT_EQ(0, trap.GetCount());
}
} // namespace MTexturedStylePaintingTest
