// The built-in style and "Neon" as built: both initialise, and every
// control type's background painted with them, at 100 % and 200 %, matches
// the reviewed pictures under golden/ (written again only by
// update_goldens.sh, which sets DRIFT_UPDATE_GOLDENS).
#include "controls/MCheckBox.h"
#include "controls/MKnob.h"
#include "controls/MProgressBar.h"
#include "controls/MScrollBar.h"
#include "controls/MTracker.h"
#include "drawer/MDrawerToMBitmap.h"
#include "core/MDrawerUsingStyle.h"
#include "styles/MTexturedStyle.h"
#include "values/MValueNumber.h"

#include "MBaseStyleTestSupport.h"

#include <cstdlib>

namespace MTexturedStyleBuiltinTest
{
using namespace MBaseStyleTestSupport;
namespace fs = std::filesystem;
using Number = MValueNumber<double, double, 0, 0>;
using T = MControlType;

// Without the macro this gives an empty path, and the existence check in the test then fails
// rather than skips: a build without the style file does not pass silently.
std::string NeonStylePath()
{
#ifdef DRIFT_NEON_STYLE
    return DRIFT_NEON_STYLE;
#else
    return std::string();
#endif
}

std::string GoldenPath(std::string const& name)
{
#ifdef DRIFT_STYLE_GOLDENS
    return std::string(DRIFT_STYLE_GOLDENS) + "/" + name;
#else
    return name;
#endif
}

// Cell size in pixels at 100 %, which Sheet multiplies by the scale. A change to these three
// values moves or resizes cells, so the stored pictures must be written again with it.
constexpr int CellWidth = 56;
constexpr int CellHeight = 36;
constexpr int Columns = 5;

// One control of the type, of its own class where the style reads one.
std::unique_ptr<MControl> MakeControl(MControl& window, int type)
{
    MStringT<60> const id("C");
    switch (type)
    {
    case T::CheckBox:
        return std::make_unique<MCheckBox>(window, id, MContent(), MTypeStorage<char, char>(char(1)));
    case T::Tracker:
        return std::make_unique<MTracker>(window, id, new Number(Number::Storage(0.4), 0.0, 1.0), 1);
    case T::VTracker:
        return std::make_unique<MVTracker>(window, id, new Number(Number::Storage(0.6), 0.0, 1.0), 1);
    case T::Rotator:
    case T::Knob:
    {
        // Rotator and knob share the MKnob class; the type passed in is written over the control's
        // own so that each is painted as itself.
        auto knob = std::make_unique<MKnob>(window, id, new Number(Number::Storage(0.7), 0.0, 1.0), 1);
        knob->ControlType = type;
        return knob;
    }
    case T::HScrollBar:
    case T::VScrollBar:
        return std::make_unique<MScrollBar>(
            window, id, type == T::HScrollBar ? MOrientation::Horizontal : MOrientation::Vertical, 0, 99, 30, 40, 1);
    case T::ProgressBar:
    {
        // The value lies a little past the middle of the range, so both the filled and the empty
        // part of the bar are in the picture.
        auto bar = std::make_unique<MProgressBar>(window, id);
        bar->Maximum = 1.0;
        bar->Value = 0.55;
        return bar;
    }
    default:
    {
        auto control = std::make_unique<MControl>(window, id);
        control->ControlType = type;
        return control;
    }
    }
}

// Every type's background in a cell of one sheet, over a mid grey.
MBitmap Sheet(MTexturedStyle& style, int scale)
{
    int const w = CellWidth * scale, h = CellHeight * scale;
    // Rounds up so that a partly filled last row still gets its place: 25 types give (25 + 4) / 5
    // = 5 rows, 26 would give 6.
    int const rows = (T::Count + Columns - 1) / Columns;
    MBitmap sheet(MVector2DT<int>(Columns * w, rows * h));
    sheet.Fill(MColor(128, 128, 128, 255));
    MControl root;
    MControl window(root, MStringT<60>("W"));
    window.Style = &style;
    for (int type = 0; type < T::Count; ++type)
    {
        std::unique_ptr<MControl> control = MakeControl(window, type);
        // Four pixels less than the cell on each axis leave a grey margin of two on every side.
        // The margin does not grow with the scale.
        control->Size = MVector2DT<int>(w - 4, h - 4);
        MBitmap cell(control->Size);
        cell.Fill(MColor(128, 128, 128, 255));
        MDrawerUsingStyle<MDrawerToMBitmap> drawer(&cell);
        drawer.Style = &style;
        drawer.Control = control.get();
        drawer.ControlState = control->GetControlState();
        style.PreparePainting(*control);
        style.PaintBackground(*control, drawer);
        // Type 7 at scale 1 sits in column 2, row 1, so its corner is at 2 * 56 + 2 = 114 and 1 *
        // 36 + 2 = 38.
        int const ox = type % Columns * w + 2, oy = type / Columns * h + 2;
        for (int y = 0; y < cell.Height; ++y)
            for (int x = 0; x < cell.Width; ++x)
                sheet.PixelAt(ox + x, oy + y) = cell.PixelAt(x, y);
    }
    return sheet;
}
} // namespace MTexturedStyleBuiltinTest

TEST(TexturedStyleBuiltin, BothStylesPaintEveryTypeAsReviewed)
{
    using namespace MTexturedStyleBuiltinTest;
    ASSERT_TRUE(fs::exists(BuiltinStylePath()));
    ASSERT_TRUE(fs::exists(NeonStylePath()));
    // Declared outside the loop so that the home outlives every style made in it.
    MStyleTestHome home({{DejaVuSans}, {}, true});
    // Being set is enough: the value is not looked at, so even "0" switches to writing.
    bool const update = std::getenv("DRIFT_UPDATE_GOLDENS") != nullptr;
    struct Case
    {
        std::string path, name;
        int scale;
    } const cases[] = {
        {BuiltinStylePath(), "Builtin", 1},
        {BuiltinStylePath(), "Builtin", 2},
        {NeonStylePath(), "Neon", 1},
        {NeonStylePath(), "Neon", 2},
    };
    for (Case const& c : cases)
    {
        MWindowsModule module;
        MTexturedStyle style;
        LoadStyleFile(style, c.path);
        // The size has to be in the loaded resources before Initialize runs, the same order as in
        // InitializeAt of the shared fixture.
        style.GetResources().SetAttribute(M("Resize"), MVariant(double(c.scale)));
        style.Initialize(module);
        MBitmap const sheet = Sheet(style, c.scale);
        // Scale 2 of "Neon" gives "Neon_200.png".
        std::string const golden = GoldenPath(c.name + "_" + std::to_string(c.scale * 100) + ".png");
        if (update)
        {
            // A writing run compares nothing, so its success says nothing about the pictures.
            sheet.SavePNG(M(golden));
            continue;
        }
        ASSERT_TRUE(fs::exists(golden)) << golden;
        MBitmap expected;
        expected.LoadPNG(M(golden));
        // Both sizes must agree before the loop below, which reads the expected picture at every
        // position of the sheet.
        ASSERT_EQ(sheet.Width, expected.Width) << golden;
        ASSERT_EQ(sheet.Height, expected.Height) << golden;
        int mismatches = 0;
        // Whole colour words are compared without tolerance, alpha included. Counting first gives
        // one failure per sheet instead of one per pixel.
        for (int y = 0; y < sheet.Height; ++y)
            for (int x = 0; x < sheet.Width; ++x)
                if (sheet.PixelAt(x, y).GetWord() != expected.PixelAt(x, y).GetWord())
                    ++mismatches;
        EXPECT_EQ(0, mismatches) << golden;
    }
}
