// The textured style's knob skins: what a skin reads (fonts by skin kind,
// the value-driven painters, the value button's least width, the fitting of
// face strips to the style's size), the geometry of a painted knob (pointer
// end points by the default angles, filmstrip frames, the rotation, the
// centre face, the arc, the value button), its text area and texts, and
// its minimal size.
#include "styles/MTexturedStyle.h"

#include "MTexturedStyleTestSupport.h"
#include "controls/MKnob.h"
#include "streams/MFileStream.h"
#include "values/MValueNumber.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

namespace MTexturedStyleKnobsTest
{
using namespace MTexturedStyleTestSupport;
using ControlPainter = MTexturedStyle::ControlPainter;
using RotatorDescriptor = MTexturedStyle::RotatorDescriptor;
using Number = MValueNumber<double, double, 0, 0>;
using CF = MControl::ControlFlag;

// A knob of 48 x 40 (a 20-pixel face centred at (23, 19)) in the test
// window, bound to a value 0..1 it owns.
class KnobSkin : public StyledWindow
{
protected:
    KnobSkin() : value(new Number(Number::Storage(0.0), 0.0, 1.0)), knob(window, MStringT<60>("Knob"), value, 1)
    {
        knob.Size = MVector2DT<int>(48, 40);
        style.AddImage(MStringT<60>("strip"), Strip(20, 11));
        style.AddImage(MStringT<60>("dot"), Solid(4, 4, MColor(255, 40, 40, 255)));
        style.AddImage(MStringT<60>("centre"), Solid(20, 20, MColor(9, 9, 9, 255)));
        style.AddImage(MStringT<60>("square"), Solid(20, 20, MColor(1, 2, 3, 255)));
    }

    RotatorDescriptor& Load(std::string const& xml, char rotator = 0)
    {
        skin.Load(Element(xml), style, rotator);
        return skin;
    }
    std::vector<Call> Paint(RotatorDescriptor& descriptor)
    {
        RecordingDrawer drawer(style, &knob, MControlState::Enabled);
        descriptor.Paint(style, drawer, knob, 0, MControlState::Enabled);
        return drawer.calls;
    }

    Number* value;
    MKnob knob;
    RotatorDescriptor skin;
};

std::string const FacePointer = "<knob enablepointer='1' selectorratio='%'><image><normal><image id='strip'/></normal>"
                                "</image><selector><normal><image id='dot'/></normal></selector></knob>";

std::string With(std::string text, std::string const& value)
{
    text.replace(text.find('%'), 1, value);
    return text;
}

// A knob skin's font for the label is "bold", a rotator skin's "large1",
// and the value text's "normal", unless the element names one; the other
// settings start at their defaults.
TEST_F(KnobSkin, FontsAndDefaultsByKind)
{
    struct Case
    {
        char const* xml;
        char rotator;
        MStdFont::Enum label, units;
    } const cases[] = {
        {"<knob/>", 0, MStdFont::Bold, MStdFont::Normal},
        {"<rotator/>", 1, MStdFont::Large1, MStdFont::Normal},
        {"<knob fontlabel='small' fontunits='large2'/>", 0, MStdFont::Small, MStdFont::Large2},
        {"<rotator fontlabel='italic'/>", 1, MStdFont::Italic, MStdFont::Normal},
    };
    for (Case const& c : cases)
    {
        RotatorDescriptor fresh;
        fresh.Load(Element(c.xml), style, c.rotator);
        EXPECT_EQ(c.label, fresh.fontLabel) << c.xml;
        EXPECT_EQ(c.units, fresh.fontUnits) << c.xml;
        EXPECT_DOUBLE_EQ(std::numbers::pi / 4, fresh.baseAngle);
        EXPECT_DOUBLE_EQ(0.5, fresh.selectorRatio);
        EXPECT_EQ(1, fresh.centerText);
        EXPECT_EQ(1, fresh.upperCaseName);
        EXPECT_EQ(255, fresh.valueAlpha);
        EXPECT_EQ(0, fresh.enabled);
    }
}

// After loading, every state painter of the face (and centre face) and of
// the arc reads the skin's value and origin; the arc draws as an arc, the
// face turns only with "enablerotation"; the pointer follows no value.
TEST_F(KnobSkin, FaceAndArcPaintersFollowTheSkinsValue)
{
    for (char const* rotation : {"0", "1"})
    {
        RotatorDescriptor fresh;
        fresh.Load(Element(std::string("<knob hasarc='1' hascenterimage='1' enablerotation='") + rotation +
                           "'><image><normal><image id='strip'/></normal></image><imagecenter><normal><image"
                           " id='centre'/></normal></imagecenter><selector><normal><image id='dot'/></normal>"
                           "</selector><imagearc><normal><image id='strip'/></normal></imagearc></knob>"),
                   style, 0);
        ASSERT_EQ(1, fresh.hasCenterImage);
        for (ControlPainter* painter : {&fresh.face, &fresh.centerFace, &fresh.arc})
            for (MTexturedStyle::Painter& state : painter->painters)
            {
                EXPECT_EQ(&fresh.value, state.valuePointer);
                EXPECT_EQ(&fresh.origin, state.arcStartPointer);
                EXPECT_EQ(painter == &fresh.arc ? 1 : 0, state.paintAsArc);
                EXPECT_EQ(painter == &fresh.arc ? 0 : rotation[0] - '0', state.paintRotated);
                EXPECT_DOUBLE_EQ(std::numbers::pi / 4, state.baseAngle);
            }
        EXPECT_EQ(nullptr, fresh.pointer.painters[ControlPainter::Normal].valuePointer);
    }
    RotatorDescriptor noFlag;
    noFlag.Load(Element("<knob><image><normal><image id='strip'/></normal></image><imagecenter><normal><image"
                        " id='centre'/></normal></imagecenter></knob>"),
                style, 0);
    EXPECT_EQ(0, noFlag.hasCenterImage) << "an imagecenter needs hascenterimage";
}

// Clear empties the face, centre face, pointer and value-button painters
// and zeroes their borders; the arc, the background and the skin's own
// settings stay.
TEST_F(KnobSkin, ClearEmptiesTheFacePointerAndButton)
{
    RotatorDescriptor& s = Load(
        "<knob hasarc='1' hasbackground='1' hascenterimage='1' enablevaluebutton='1' selectorratio='0.7'>"
        "<image borderx='2'><normal><image id='strip'/></normal></image><imagecenter><normal><image id='centre'/>"
        "</normal></imagecenter><selector><normal><image id='dot'/></normal></selector><imagearc><normal><image"
        " id='square'/></normal></imagearc><imagebackground><normal><image id='square'/></normal></imagebackground>"
        "<valuebutton><normal><image id='square'/></normal></valuebutton></knob>");
    ASSERT_EQ(2, s.face.borderX);
    ASSERT_EQ(1, s.valueButton.painters[ControlPainter::Normal].images.GetCount());
    s.Clear();
    for (ControlPainter* painter : {&s.face, &s.centerFace, &s.pointer, &s.valueButton})
    {
        EXPECT_EQ(0, painter->painters[ControlPainter::Normal].images.GetCount());
        EXPECT_EQ(0, painter->painters[ControlPainter::Normal].isDefined);
    }
    EXPECT_EQ(0, s.face.borderX);
    EXPECT_EQ(1, s.arc.painters[ControlPainter::Normal].images.GetCount());
    EXPECT_EQ(1, s.background.painters[ControlPainter::Normal].images.GetCount());
    EXPECT_DOUBLE_EQ(0.7, s.selectorRatio);
    EXPECT_EQ(1, s.hasArc);
}

// A value button narrower than 60 standard units is widened to CSX(60),
// its first image's minimal width likewise; a wider one keeps its width.
TEST_F(KnobSkin, ValueButtonNarrowerThan60IsWidened)
{
    style.AddImage(MStringT<60>("vb"), Solid(30, 12, MColor(5, 5, 5, 255)));
    struct Case
    {
        char const* width;
        double factor;
        int expectedWidth, expectedMinW;
    } const cases[] = {{"40", 1.0, 60, 60}, {"40", 1.5, 90, 90}, {"70", 1.0, 70, 60}, {"70", 1.5, 105, 90}};
    for (Case const& c : cases)
    {
        style.ResizeFactor = c.factor;
        RotatorDescriptor fresh;
        fresh.Load(Element(std::string("<knob enablevaluebutton='1'><valuebutton width='") + c.width +
                           "'><normal><image id='vb' minw='10'/></normal></valuebutton></knob>"),
                   style, 0);
        MTexturedStyle::Painter const& normal = fresh.valueButton.painters[ControlPainter::Normal];
        EXPECT_EQ(c.expectedWidth, normal.width) << c.width << " at " << c.factor;
        EXPECT_EQ(c.expectedMinW, normal.images[0]->minW) << c.width << " at " << c.factor;
    }
}

// Face images fitted to the style's size: multi-image strips are reduced by
// their oversampling only at 100 % or less (80 % halves a 2x strip, 150 %
// keeps the loaded resolution); single images follow every size other than
// 100 %. The face size is CSY(frame / oversampling) either way.
TEST_F(KnobSkin, FaceStripsFollowTheStyleSize)
{
    style.AddImage(MStringT<60>("strip2x"), Strip(40, 11));
    struct Case
    {
        char const* multi;
        char const* oversampling;
        double factor;
        int width, height, faceSize;
    } const cases[] = {
        {"1", "2", 1.5, 40, 440, 30}, {"1", "2", 0.8, 20, 220, 16}, {"1", "2", 1.0, 20, 220, 20},
        {"1", "1", 0.8, 40, 440, 32}, {"0", "1", 1.5, 60, 660, 60}, {"0", "2", 1.5, 30, 330, 30},
        {"0", "2", 1.0, 40, 440, 20}, {"0", "2", 0.8, 16, 176, 16},
    };
    for (Case const& c : cases)
    {
        style.ResizeFactor = c.factor;
        RotatorDescriptor fresh;
        fresh.Load(Element(std::string("<knob enablemultiimage='") + c.multi + "'><image><normal><image id='strip2x'" +
                           " Oversampling='" + c.oversampling + "'/></normal></image></knob>"),
                   style, 0);
        MBitmap const& bitmap = fresh.face.painters[ControlPainter::Normal].images[0]->bitmap;
        std::string const label =
            std::string("multi ") + c.multi + ", x" + c.oversampling + " at " + std::to_string(c.factor);
        EXPECT_EQ(c.width, bitmap.Width) << label;
        EXPECT_EQ(c.height, bitmap.Height) << label;
        EXPECT_EQ(c.faceSize, fresh.GetFaceSize(style)) << label;
    }
    style.ResizeFactor = 1.0;
    RotatorDescriptor none;
    none.Load(Element("<knob/>"), style, 0);
    EXPECT_EQ(0, none.GetFaceSize(style)) << "no face image";
}

// The pointer by the default angles: at v 0 on the lower left (45 degrees
// left of straight down), at 0.5 straight up, at 1 on the lower right, at
// 0.25 to the left; dx = trunc(cos a x -10), dy = trunc(sin a x -10), each
// times the ratio rounded half to even, about the face centre (23, 19).
TEST_F(KnobSkin, PointerEndPointsFollowTheDefaultAngles)
{
    struct Case
    {
        double v;
        char const* ratio;
        char const* rect;
    } const cases[] = {
        {0.0, "1", "(14 24 17 27)"},   {0.5, "1", "(21 7 24 10)"},    {1.0, "1", "(28 24 31 27)"},
        {0.25, "1", "(12 14 15 17)"},  {0.0, "0.5", "(17 21 20 24)"}, {0.5, "0.5", "(21 12 24 15)"},
        {1.0, "0.5", "(25 21 28 24)"},
    };
    for (Case const& c : cases)
    {
        RotatorDescriptor fresh;
        fresh.Load(Element(With(FacePointer, c.ratio)), style, 0);
        value->SetValue(c.v);
        std::vector<Call> const calls = Paint(fresh);
        ASSERT_EQ(2u, calls.size()) << "the face and the pointer";
        EXPECT_EQ("(14 10 33 29)", Str(calls[0].dest)) << "the face square";
        EXPECT_EQ(c.rect, Str(calls[1].dest)) << "v " << c.v << " ratio " << c.ratio;
        EXPECT_EQ(MColor(255, 40, 40, 255), calls[1].colour);
    }
}

// A strip of 101 frames shows frame round(100 v), halves to even: 12 at
// 0.125, 38 at 0.375.
TEST_F(KnobSkin, FilmstripFrameIsRoundedHalfToEven)
{
    style.AddImage(MStringT<60>("strip101"), Strip(4, 101));
    knob.Size = MVector2DT<int>(4, 4);
    RotatorDescriptor& s = Load("<knob><image><normal><image id='strip101'/></normal></image></knob>");
    struct Case
    {
        double v;
        int frame;
    } const cases[] = {{0.0, 0}, {0.125, 12}, {0.375, 38}, {0.5, 50}, {0.994, 99}, {0.999, 100}, {1.0, 100}};
    for (Case const& c : cases)
    {
        value->SetValue(c.v);
        std::vector<Call> const calls = Paint(s);
        ASSERT_EQ(1u, calls.size());
        EXPECT_EQ(4 * c.frame, calls[0].source.y1) << "v " << c.v;
        EXPECT_EQ(c.frame, calls[0].colour.R) << "v " << c.v;
    }
}

// With "enablerotation" the one face image turns by -(3 pi / 2) v about its
// centre.
TEST_F(KnobSkin, RotatingFaceTurnsByThreeQuartersOfATurn)
{
    RotatorDescriptor& s = Load("<knob enablerotation='1'><image><normal><image id='square'/></normal></image></knob>");
    for (double v : {0.0, 0.5, 1.0})
    {
        value->SetValue(v);
        std::vector<Call> const calls = Paint(s);
        ASSERT_EQ(1u, calls.size());
        EXPECT_EQ("rotated", calls[0].kind);
        EXPECT_EQ("(14 10 33 29)", Str(calls[0].dest));
        EXPECT_NEAR(-1.5 * std::numbers::pi * v, calls[0].angle1, 1e-6) << "v " << v;
    }
}

// The centre face serves an origin of exactly one half (within 1e-5) when
// the skin has one; an origin of 0.49, a skin without it and a knob
// without a value use the normal face (a knob without a value paints v 0).
TEST_F(KnobSkin, CentreFaceOnlyForAnOriginOfOneHalf)
{
    RotatorDescriptor& s = Load("<knob hascenterimage='1'><image><normal><image id='strip'/></normal></image>"
                                "<imagecenter><normal><image id='centre'/></normal></imagecenter></knob>");
    value->SetValue(0.5);
    struct Case
    {
        double origin;
        MColor colour;
    } const cases[] = {{0.5, MColor(9, 9, 9, 255)}, {0.500009, MColor(9, 9, 9, 255)}, {0.49, MColor(5, 250, 35, 255)}};
    for (Case const& c : cases)
    {
        value->SetOriginPosition(c.origin);
        std::vector<Call> const calls = Paint(s);
        ASSERT_EQ(1u, calls.size());
        EXPECT_EQ(c.colour, calls[0].colour) << "origin " << c.origin;
    }

    MKnob bare(window, MStringT<60>("Bare"), nullptr, 0);
    bare.Size = knob.Size;
    RecordingDrawer drawer(style, &bare, MControlState::Enabled);
    s.Paint(style, drawer, bare, 0, MControlState::Enabled);
    ASSERT_EQ(1u, drawer.calls.size());
    EXPECT_EQ(MColor(0, 255, 0, 255), drawer.calls[0].colour) << "frame 0 of the normal face";
    EXPECT_EQ(0.0, s.origin);
}

// The arc runs from base + travel x origin to base + travel x v; from
// origin 0 to v 1 it is the whole frame in one stretch.
TEST_F(KnobSkin, ArcFromTheOriginToTheValue)
{
    RotatorDescriptor& s = Load("<knob hasarc='1'><image><normal><image id='strip'/></normal></image><imagearc>"
                                "<normal><image id='square'/></normal></imagearc></knob>");
    double const base = std::numbers::pi / 4, travel = 1.5 * std::numbers::pi;
    struct Case
    {
        double v, origin;
        char const* kind;
        double from, to;
    } const cases[] = {
        {1.0, 0.0, "stretch", 0, 0},
        {0.5, 0.0, "arc", base, base + 0.5 * travel},
        {1.0, 0.25, "arc", base + 0.25 * travel, base + travel},
        {0.2, 0.5, "arc", base + 0.5 * travel, base + 0.2 * travel},
    };
    for (Case const& c : cases)
    {
        value->SetValue(c.v);
        value->SetOriginPosition(c.origin);
        std::vector<Call> const calls = Paint(s);
        ASSERT_EQ(2u, calls.size()) << "the face, then the arc over it";
        EXPECT_EQ(c.kind, calls[1].kind) << c.v << " from " << c.origin;
        EXPECT_EQ("(14 10 33 29)", Str(calls[1].dest));
        if (calls[1].kind == "arc")
        {
            EXPECT_DOUBLE_EQ(c.from, calls[1].angle1);
            EXPECT_DOUBLE_EQ(c.to, calls[1].angle2);
        }
    }
}

// With a value button the face sits at the left and the button is painted
// from the face's last column (moved by its offsets) to the knob's right
// edge, centred on the face by its height; the text area then starts at
// the face's last column.
TEST_F(KnobSkin, ValueButtonBesideTheFace)
{
    style.AddImage(MStringT<60>("vb"), Solid(60, 12, MColor(7, 7, 7, 255)));
    knob.Size = MVector2DT<int>(100, 40);
    style.Border = MVector2DT<int>(2, 3);
    RotatorDescriptor& s =
        Load("<knob enablevaluebutton='1' enablepointer='1' valuebuttonoffsetx='3' valuebuttonoffsety='2'>"
             "<image><normal><image id='strip'/></normal></image><selector><normal><image id='dot'/></normal>"
             "</selector><valuebutton><normal><image id='vb'/></normal></valuebutton></knob>");
    value->SetValue(0.5);
    std::vector<Call> const calls = Paint(s);
    ASSERT_EQ(3u, calls.size());
    EXPECT_EQ("(22 15 99 26)", Str(calls[0].dest)) << "value button";
    EXPECT_EQ("(0 10 19 29)", Str(calls[1].dest)) << "face";
    EXPECT_EQ("(7 12 10 15)", Str(calls[2].dest)) << "pointer above (9, 19)";
    EXPECT_EQ("(21 13 97 26)", Str(s.GetClientRect(style, knob)));
}

// The text area: the band of the face's height across the knob, inset by
// the knob type's border converted once more (at 150 % a border of 2
// insets 3).
TEST_F(KnobSkin, TextAreaIsTheFaceBandInsetByTheBorder)
{
    RotatorDescriptor& s = Load("<knob><image><normal><image id='strip'/></normal></image></knob>");
    style.Border = MVector2DT<int>(2, 3);
    EXPECT_EQ("(2 13 45 26)", Str(s.GetClientRect(style, knob)));
    style.Border = MVector2DT<int>(0, 0);
    EXPECT_EQ("(0 10 47 29)", Str(s.GetClientRect(style, knob)));
    style.ResizeFactor = 1.5;
    style.Border = MVector2DT<int>(2, 2);
    EXPECT_EQ("(3 8 44 31)", Str(s.GetClientRect(style, knob))) << "face 30 from 5";
}

// A press edits as text only in the text area outside the face that is
// painted, for each layout of a knob: the face centred in a wide knob (the
// texts over its band), in a tall one, and at the left of a value button.
// The face's rectangle is the one the painting recorded; the points are its
// centre and each edge (just inside and just outside) at its middle.
TEST_F(KnobSkin, TextAreaLeavesOutThePaintedFace)
{
    style.AddImage(MStringT<60>("vb"), Solid(60, 12, MColor(7, 7, 7, 255)));
    std::string const centred = "<knob><image><normal><image id='strip'/></normal></image></knob>";
    std::string const beside = "<knob enablevaluebutton='1'><image><normal><image id='strip'/></normal></image>"
                               "<valuebutton><normal><image id='vb'/></normal></valuebutton></knob>";
    struct Case
    {
        char const* name;
        std::string const& xml;
        MVector2DT<int> size;
        std::size_t faceCall;
    } const cases[] = {{"centred, wide", centred, {104, 48}, 0},
                       {"centred, tall", centred, {48, 100}, 0},
                       {"beside a value button", beside, {100, 40}, 1}};
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.name);
        style.Knob.Clear();
        style.Knob.Load(Element(c.xml), style, 0);
        knob.Size = c.size;
        knob.ClientRect = style.Knob.GetClientRect(style, knob);
        RecordingDrawer drawer(style, &knob, MControlState::Enabled);
        style.Knob.Paint(style, drawer, knob, 0, MControlState::Enabled);
        ASSERT_GT(drawer.calls.size(), c.faceCall);
        MRectT<int> const face = drawer.calls[c.faceCall].dest;
        ASSERT_EQ(19, face.x2 - face.x1) << Str(face);
        MRectT<int> const& r = knob.ClientRect;
        int const cx = (face.x1 + face.x2) / 2, cy = (face.y1 + face.y2) / 2;
        MVector2DT<int> const points[] = {{cx, cy},          {face.x1, cy},     {face.x2, cy},     {cx, face.y1},
                                          {cx, face.y2},     {face.x1 - 1, cy}, {face.x2 + 1, cy}, {cx, face.y1 - 1},
                                          {cx, face.y2 + 1}, {r.x2, r.y1},      {r.x1, r.y2}};
        for (MVector2DT<int> const p : points)
        {
            bool const inFace = p.x >= face.x1 && p.x <= face.x2 && p.y >= face.y1 && p.y <= face.y2;
            bool const inClient = p.x >= r.x1 && p.x <= r.x2 && p.y >= r.y1 && p.y <= r.y2;
            EXPECT_EQ(inClient && !inFace, knob.IsTextArea(p))
                << "(" << p.x << ", " << p.y << ") face " << Str(face) << " text area " << Str(r);
        }
    }
}

std::string const DejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Knob texts need fonts that draw: DejaVu Sans in the style's fonts.
class KnobTexts : public KnobSkin
{
protected:
    static void SetUpTestSuite() { MFont::Init(); }
    static void TearDownTestSuite() { MFont::Close(); }
    void SetUp() override
    {
        if (!std::filesystem::exists(DejaVuSans))
            GTEST_SKIP() << "fonts-dejavu-core is not installed";
        int const pixels[MStdFont::Count] = {12, 13, 12, 10, 20, 22, 24, 26};
        for (int i = 0; i < MStdFont::Count; ++i)
        {
            MFileStream file(MPathText::Decode(DejaVuSans), 1u << MStream::OpenRead);
            style.Fonts[i].LoadFile(file, i == MStdFont::Bold, 0, -double(pixels[i]), 0.0);
        }
        style.Metrics[MStyleMetrics::XBorderInMContent] = 3;
        style.Metrics[MStyleMetrics::YBorderInMContent] = 1;
        style.UpperCase = true;
        knob.Label = MContent("Gain", MContent::SingleLineCentred);
        knob.ClientRect = MRectT<int>(2, 13, 45, 26);
        value->SetValue(0.25);
    }
    std::vector<Call> Texts(RotatorDescriptor& s)
    {
        RecordingDrawer drawer(style, &knob, MControlState::Enabled);
        s.Paint(style, drawer, knob, 0, MControlState::Enabled);
        clipAfter = drawer.clip;
        return drawer.Of("text");
    }
    MRectT<int> clipAfter;
};

// The label above the middle of the text area in "fontlabel", the value
// text below it in "fontunits", both one line centred (24 without
// "centertext"), inset by the content border; the label in "shape", the
// value text at 180 / 256 of "valuealpha"; upper case for the label only
// with "uppercasename", the knob's flag given back afterwards.
TEST_F(KnobTexts, LabelAboveValueBelowTheMiddle)
{
    RotatorDescriptor& s = Load("<knob/>");
    std::vector<Call> const texts = Texts(s);
    ASSERT_EQ(2u, texts.size());
    EXPECT_EQ("Gain", texts[0].text);
    EXPECT_EQ("(5 13 42 19)", Str(texts[0].dest));
    EXPECT_EQ(25, texts[0].flags);
    EXPECT_EQ(&style.Fonts[MStdFont::Bold], texts[0].font);
    EXPECT_EQ(1, texts[0].upperCase);
    EXPECT_EQ(MColor(200, 180, 160, 255), texts[0].colour);
    EXPECT_EQ(MPathText::Encode(value->GetText()), texts[1].text);
    EXPECT_EQ("(5 19 42 26)", Str(texts[1].dest));
    EXPECT_EQ(&style.Fonts[MStdFont::Normal], texts[1].font);
    EXPECT_EQ(0, texts[1].upperCase);
    EXPECT_EQ(MColor(200, 180, 160, 180), texts[1].colour);
    EXPECT_EQ("(0 0 999 999)", Str(texts[1].clip)) << "the value-text option draws unclipped";
    EXPECT_TRUE(knob.Has(CF::AllowUpperCase));

    RotatorDescriptor other;
    other.Load(Element("<knob centertext='0' uppercasename='0' valuealpha='128' fontlabel='large2'/>"), style, 0);
    std::vector<Call> const plain = Texts(other);
    ASSERT_EQ(2u, plain.size());
    EXPECT_EQ(24, plain[0].flags);
    EXPECT_EQ(0, plain[0].upperCase);
    EXPECT_EQ(&style.Fonts[MStdFont::Large2], plain[0].font);
    EXPECT_EQ(90, plain[1].colour.A) << "((256 x 128) >> 8 + 1) x 180 >> 8";
    EXPECT_TRUE(knob.Has(CF::AllowUpperCase));

    knob.Set(CF::AllowUpperCase, false);
    EXPECT_EQ(0, Texts(s)[0].upperCase) << "a knob without upper case keeps it off";
    EXPECT_FALSE(knob.Has(CF::AllowUpperCase));
}

// Without the value-text option the value text is clipped to its half of
// the text area, and the clip comes back afterwards.
TEST_F(KnobTexts, ValueTextClippedWithoutTheOption)
{
    RotatorDescriptor& s = Load("<knob/>");
    knob.SetOption(MControlValue::Option::ValueText, false);
    std::vector<Call> const texts = Texts(s);
    ASSERT_EQ(2u, texts.size());
    EXPECT_EQ("(0 0 999 999)", Str(texts[0].clip));
    EXPECT_EQ("(5 19 42 26)", Str(texts[1].clip));
    EXPECT_EQ("(0 0 999 999)", Str(clipAfter));
}

// Text colours: toward the knob's own colour by the "label" or "units"
// amount (255 takes a grey to the red of the knob, 128 half way), the value
// brightness moved by "valuelightness".
TEST_F(KnobTexts, TextColoursFollowTheirColorizationsAndLightness)
{
    style.Colors[MStdColor::Shape] = MColor(200, 200, 200, 255);
    knob.Colorize = static_cast<std::int32_t>(MColor(255, 0, 0, 255).GetWord());
    struct Case
    {
        char const* xml;
        MColor label, units;
    } const cases[] = {
        {"<knob labelchangecolorbycolorize='255'/>", MColor(255, 0, 0, 255), MColor(200, 200, 200, 180)},
        {"<knob labelchangecolorbycolorize='128'/>", MColor(226, 99, 99, 255), MColor(200, 200, 200, 180)},
        {"<knob unitschangecolorbycolorize='255'/>", MColor(200, 200, 200, 255), MColor(255, 0, 0, 180)},
        {"<knob valuelightness='-50'/>", MColor(200, 200, 200, 255), MColor(150, 150, 150, 180)},
        {"<knob valuelightness='90'/>", MColor(200, 200, 200, 255), MColor(255, 255, 255, 180)},
    };
    for (Case const& c : cases)
    {
        RotatorDescriptor fresh;
        fresh.Load(Element(c.xml), style, 0);
        std::vector<Call> const texts = Texts(fresh);
        ASSERT_EQ(2u, texts.size());
        EXPECT_EQ(c.label, texts[0].colour) << c.xml;
        EXPECT_EQ(c.units, texts[1].colour) << c.xml;
    }
}

MVector2DT<int> Measured(MFont& font, char const* text)
{
    MVector2DT<int> const size = font.GetTextSize(MStringT<60>(text));
    return MVector2DT<int>(size.x + 6, size.y + 2);
}

// The minimal client size is the larger of the value text in "fontunits"
// (with the value-text option) and the label in "fontlabel", each with the
// content borders; a rotator asks the "rotator" skin; upper case follows
// "uppercasename"; the knob's font and flag are its own again afterwards.
TEST_F(KnobTexts, MinimalSizeFitsValueTextAndLabel)
{
    style.Knob.Load(Element("<knob/>"), style, 0);
    style.Rotator.Load(Element("<rotator uppercasename='0'/>"), style, 1);
    value->SetValue(0.123456);
    MStringT<60> const text = value->GetText();
    style.Fonts[MStdFont::Normal].UpperCase = 1;
    MVector2DT<int> const units = Measured(style.Fonts[MStdFont::Normal], MPathText::Encode(text).c_str());
    style.Fonts[MStdFont::Bold].UpperCase = 1;
    MVector2DT<int> const bold = Measured(style.Fonts[MStdFont::Bold], "Gain");
    style.Fonts[MStdFont::Large1].UpperCase = 0;
    MVector2DT<int> const large = Measured(style.Fonts[MStdFont::Large1], "Gain");

    int w = -1, h = -1;
    knob.GetMinimalClientAreaSize(w, h);
    EXPECT_EQ(std::max(units.x, bold.x), w);
    EXPECT_EQ(std::max(units.y, bold.y), h);
    EXPECT_EQ(MStdFont::Normal, knob.Font);

    knob.ControlType = MControlType::Rotator;
    knob.GetMinimalClientAreaSize(w, h);
    EXPECT_EQ(std::max(units.x, large.x), w) << "the rotator skin's large1, not upper case";
    EXPECT_EQ(std::max(units.y, large.y), h);
    EXPECT_TRUE(knob.Has(CF::AllowUpperCase));

    knob.ControlType = MControlType::Knob;
    knob.SetOption(MControlValue::Option::ValueText, false);
    w = h = 0;
    knob.GetMinimalClientAreaSize(w, h);
    EXPECT_EQ(bold.x, w) << "the label alone";
    EXPECT_EQ(bold.y, h);
}
} // namespace MTexturedStyleKnobsTest
