// The tuner view against hand-worked expectations: switched off and on by a
// click, the automatic choice between the views, the note view's texts,
// colours and side boxes, the wide-text layout, and the string bars.
#include "tuner/MPolyTunerView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "events/MSystemEventParams.h"
#include "files/MPathFormat.h"
#include "fonts/MFont.h"
#include "fonts/MFontProcessor.h"
#include "pitch/MPolyTuner.h"
#include "pitch/MTuner.h"
#include "streams/MFileStream.h"
#include "support/gui/MRecordingDrawer.h"
#include "support/gui/MTestTexturedStyle.h"
#include "text/MLocale.h"

namespace MPolyTunerViewTest
{
using R = MRectT<int>;

std::string const DejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// A fixed "shape" colour, standard units as pixels, no colour adjustment
// and one real font for every standard font, so texts have widths.
class Drawer : public MRecordingDrawer
{
public:
    Drawer(MStyle& style, MControl* control, MFont& font)
        : MRecordingDrawer(style, control, MControlState::Enabled), font(font)
    {
    }
    MColor GetColor(MStdColor::Enum) override { return MColor(100, 150, 200, 255); }
    MColor AdjustColor(MColor color) override { return color; }
    int ConvertStandardX(int x) override { return x; }
    MFont& GetFont(MStdFont::Enum) override { return font; }
    MFont& font;
};

bool Same(MColor a, MColor b)
{
    return a.R == b.R && a.G == b.G && a.B == b.B && a.A == b.A;
}

class TunerView : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { MFont::Init(); }
    static void TearDownTestSuite() { MFont::Close(); }
    void SetUp() override
    {
        if (!std::filesystem::exists(DejaVuSans))
            GTEST_SKIP() << "fonts-dejavu-core is not installed";
        MFileStream file(MPathText::Decode(DejaVuSans), 1u << MStream::OpenRead);
        font.LoadFile(file, 0, 0, -20.0, 0.0);
        // The tuner view works on its own, without the editor's options.
        view.flags = MPolyTunerView::Columns | MPolyTunerView::TunerOn | MPolyTunerView::AutomaticView;
    }
    std::vector<MRecordedCall> Paint(R client = R(0, 0, 299, 99))
    {
        view.ClientRect = client;
        Drawer drawer(style, &view, font);
        view.Paint(drawer);
        return drawer.calls;
    }
    // The single tuner reports f (Hz).
    void Detect(double f) { single.pitch.currentPitch = f; }
    // The first count strings sound at deviation d.
    void Strings(int count, double d)
    {
        for (int s = 0; s < 8; ++s)
        {
            poly.stringDetected[s] = s >= 1 && s <= count ? 1 : 0;
            poly.deviationShown[s] = d;
        }
        poly.Publish();
    }
    static MRecordedCall const* Find(std::vector<MRecordedCall> const& calls, std::string const& kind,
                                     std::string const& text = "")
    {
        for (MRecordedCall const& call : calls)
            if (call.kind == kind && (text.empty() || call.text == text))
                return &call;
        return nullptr;
    }

    MFont font;
    MTestTexturedStyle style;
    MControl root;
    MControl window{root, MStringT<60>("Window")};
    MTuner single;
    MPolyTuner poly;
    MPolyTunerView view{window, MStringT<60>("Tuner"), &poly, &single};
};

TEST_F(TunerView, ConstructionSetsTheDisplayDefaults)
{
    MPolyTunerView fresh(window, MStringT<60>("Fresh"), &poly, &single);
    EXPECT_EQ(fresh.flags.load(), 0x19);
    EXPECT_EQ(fresh.ControlType, MControlType::Display);
    EXPECT_EQ(fresh.Font, MStdFont::Large1);
    EXPECT_EQ(fresh.MaximalSize.x, 300);
    EXPECT_EQ(fresh.MaximalSize.y, 100);
}

TEST_F(TunerView, OffShowsDisabledAndAClickSwitchesItOn)
{
    view.SetFlag(MPolyTunerView::TunerOn, false);
    std::vector<MRecordedCall> calls = Paint();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].text, "Disabled");
    EXPECT_TRUE(Same(calls[0].colour, MColor(100, 150, 200, (255 * 80 + 80) >> 8)));
    MSystemEventParams press;
    press.type = MSystemEventParams::LeftPress;
    // Without the click option the press is not the view's.
    view.Event(press);
    EXPECT_FALSE(view.IsOn());
    view.SetFlag(MPolyTunerView::ClickToggles, true);
    EXPECT_EQ(view.Event(press), 1);
    EXPECT_TRUE(view.IsOn());
    EXPECT_EQ(view.Event(press), 1);
    EXPECT_FALSE(view.IsOn());
}

TEST_F(TunerView, FiveSoundingStringsShowTheStringView)
{
    Detect(440);
    Strings(4, 0.0);
    EXPECT_FALSE(view.IsStringView());
    EXPECT_NE(Find(Paint(), "text", "A4"), nullptr) << "the note view";
    Strings(5, 0.0);
    EXPECT_TRUE(view.IsStringView());
    std::vector<MRecordedCall> const calls = Paint();
    for (int p : {40, 45, 50, 55, 59, 64})
        EXPECT_NE(Find(calls, "text", MPathText::Encode(MNoteToString(p))), nullptr) << p;
    // Note view only, whatever sounds.
    view.SetFlag(MPolyTunerView::NoteViewOnly, true);
    EXPECT_FALSE(view.IsStringView());
}

TEST_F(TunerView, ANoteInTuneIsGreenWithoutABox)
{
    double const d = 0.004;
    Detect(440 * std::exp2(d / 12));
    std::vector<MRecordedCall> const calls = Paint();
    MRecordedCall const* note = Find(calls, "text", "A4");
    ASSERT_NE(note, nullptr);
    // t = nearest(8 * 0.004 * 255) = 8 of blue against 247 of green.
    EXPECT_TRUE(Same(note->colour, MColor((63 * 8 + 63 * 247) >> 8, (100 * 8 + 127 * 247) >> 8,
                                          (127 * 8 + 75 * 247) >> 8, (255 * 8 + 255 * 247) >> 8)));
    ASSERT_NE(Find(calls, "text", "ok"), nullptr);
    // 440 Hz raised by 0.4 cents: 440.102 Hz.
    ASSERT_NE(Find(calls, "text", "440.1 Hz"), nullptr);
    // The only fills are the meter's: the outline's edges, the bar and the
    // centre line, all in the lower half.
    for (MRecordedCall const& call : calls)
        if (call.kind == "fill")
        {
            EXPECT_GE(call.dest.y1, 49);
        }
}

TEST_F(TunerView, ANoteThirtyCentsSharpShowsAFullBlueBox)
{
    double const d = 0.3;
    Detect(440 * std::exp2(d / 12));
    std::vector<MRecordedCall> const calls = Paint();
    MRecordedCall const* note = Find(calls, "text", "A4");
    ASSERT_NE(note, nullptr);
    EXPECT_TRUE(Same(note->colour, MColor(63, 100, 127, 255)));
    ASSERT_NE(Find(calls, "text", "+30"), nullptr);
    MRecordedCall const* box = Find(calls, "fill");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->dest.x1, 299 - 300 / 3);
    EXPECT_EQ(box->dest.x2, 299);
    EXPECT_EQ(box->dest.y1, 0);
    EXPECT_EQ(box->dest.y2, 49);
    EXPECT_TRUE(Same(box->colour, MColor(63, 100, 127, 255)));
    // The meter's bar: m = nearest((300 - 10) * 0.3) = 87 pixels from xc + 5,
    // blue at alpha 240.
    bool bar = false;
    for (MRecordedCall const& call : calls)
        if (call.kind == "fill" && call.dest.x1 == 149 + 5 && call.dest.x2 == 149 + 5 + 87)
            bar = Same(call.colour, MColor(63, 100, 127, 240));
    EXPECT_TRUE(bar);
}

TEST_F(TunerView, AWideNoteMovesTheTextsIntoHalves)
{
    Detect(440 * std::exp2(-0.2 / 12));
    // 2W/5 = 16 pixels: "A4" at 20 pixels is wider.
    std::vector<MRecordedCall> const calls = Paint(R(0, 0, 39, 99));
    MRecordedCall const* note = Find(calls, "text", "A4");
    MRecordedCall const* cents = Find(calls, "text", "-20");
    ASSERT_NE(note, nullptr);
    ASSERT_NE(cents, nullptr);
    EXPECT_EQ(note->dest.x1, 0);
    EXPECT_EQ(note->dest.x2, 19);
    EXPECT_EQ(cents->dest.x1, 20);
    EXPECT_EQ(cents->dest.x2, 39);
    EXPECT_TRUE(Same(cents->colour, note->colour));
    for (MRecordedCall const& call : calls)
        EXPECT_EQ(call.text.find("Hz"), std::string::npos);
}

TEST_F(TunerView, AStringBarStartsAtACentAndFillsItsCellAtAQuarterTone)
{
    int const lineHeight = font.Processor->LineHeight;
    int const band = lineHeight * 3 / 2;
    MColor colour;
    colour.SetHSV(std::uint8_t(255 - 47), std::uint8_t(128), std::uint8_t(128));
    colour.A = 255;
    for (double d : {0.005, 0.3})
    {
        Strings(6, d);
        std::vector<MRecordedCall> const calls = Paint();
        // String 1 (E2) has the first cell: 50 pixels less 2 at each end.
        MRecordedCall const* name = Find(calls, "text", "E2");
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(name->dest.x1, 2);
        EXPECT_EQ(name->dest.x2, 47);
        EXPECT_TRUE(Same(name->colour, colour));
        MRecordedCall const* bar = Find(calls, "fill");
        if (d < 0.01)
        {
            EXPECT_EQ(bar, nullptr);
        }
        else
        {
            ASSERT_NE(bar, nullptr);
            int const bandTop = (100 - band) / 2;
            EXPECT_EQ(bar->dest.x1, 2);
            EXPECT_EQ(bar->dest.x2, 47);
            EXPECT_EQ(bar->dest.y1, 0);
            EXPECT_EQ(bar->dest.y2, bandTop - 1);
            EXPECT_TRUE(Same(bar->colour, colour));
        }
    }
    // A string that does not sound shows its name faintly.
    Strings(5, 0.0);
    view.SetFlag(MPolyTunerView::AutomaticView, false);
    std::vector<MRecordedCall> const quiet = Paint();
    MRecordedCall const* faint = Find(quiet, "text", "E4");
    ASSERT_NE(faint, nullptr);
    EXPECT_TRUE(Same(faint->colour, MColor(100, 150, 200, (255 * 30 + 30) >> 8)));
}

TEST_F(TunerView, OwnFontsAreSizedToTheViewOrLeaveTheStyleFonts)
{
    view.SetFlag(MPolyTunerView::OwnFonts, true);
    Detect(440);
    std::vector<MRecordedCall> const noteCalls = Paint();
    MRecordedCall const* note = Find(noteCalls, "text", "A4");
    ASSERT_NE(note, nullptr);
    // A system without the face keeps the style's font.
    EXPECT_EQ(note->font, view.noteFont.Processor != nullptr ? &view.noteFont : &font);
    Strings(6, 0.0);
    view.SetFlag(MPolyTunerView::Columns, false);
    std::vector<MRecordedCall> const stringCalls = Paint();
    MRecordedCall const* name = Find(stringCalls, "text", "E2");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->font, view.stringFont.Processor != nullptr ? &view.stringFont : &font);
    // Rows from the bottom: the first string's cell is the lowest, 100 / 6
    // = 16 pixels high less 2 at each end.
    EXPECT_EQ(name->dest.y2, 99 - 2);
    EXPECT_EQ(name->dest.y1, 99 - 16 + 1 + 2);
}

} // namespace MPolyTunerViewTest
