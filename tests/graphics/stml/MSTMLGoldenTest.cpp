// STML painted with DejaVu Sans (Debian's fonts-dejavu-core) against
// committed goldens (stml/goldens, within one level per channel, so that
// a FreeType update of the anti-aliasing does not break them;
// DRIFT_WRITE_STML_GOLDENS=1 rewrites them): a help page built from the
// tag-set prelude with headers, bullets, a line, an indicator and a
// table, and a menu row of the menu template.
#include "stml/MSTML.h"

#include "files/MPathFormat.h"
#include "streams/MFileStream.h"
#include "stml/STMLTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "DriftBuildPaths.h"

namespace MSTMLGoldenTest
{
// File names are appended directly, so the closing slash is needed.
std::string const Folder = "/usr/share/fonts/truetype/dejavu/";

// The test style with DejaVu fonts and 16-pixel standard icons.
struct DejaVuDrawer : STMLTestSupport::StyleDrawer
{
    // The table given to the base holds pointers to this object's own fonts, so a copied drawer
    // would still point at the fonts of the first. The last four entries share the large font.
    explicit DejaVuDrawer(MBitmap* bitmap) : StyleDrawer(bitmap)
    {
        Load(normal, "DejaVuSans.ttf", 13);
        Load(bold, "DejaVuSans-Bold.ttf", 13);
        Load(italic, "DejaVuSans-Oblique.ttf", 13);
        Load(small, "DejaVuSans.ttf", 10);
        Load(large, "DejaVuSans-Bold.ttf", 17);
        MFont* const table[8] = {&normal, &bold, &italic, &small, &large, &large, &large, &large};
        for (int i = 0; i < 8; ++i)
            fonts[i] = table[i];
        // A round bullet-like icon.
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
            {
                // Doubled coordinates put the centre at 7.5, 7.5 without fractions, so d is four
                // times the squared distance. Along row 7, x = 7 gives d = 2 and full coverage, x
                // = 2 gives 122 and the half-covered rim, and x = 0 gives 226 and nothing.
                int const dx = 2 * x - 15, dy = 2 * y - 15, d = dx * dx + dy * dy;
                icon.At(x, y) = static_cast<unsigned char>(d < 120 ? 255 : d < 180 ? 128 : 0);
            }
    }
    static void Load(MFont& font, char const* file, int pixels)
    {
        // The mode is a set of bits and OpenRead a bit number, hence the shift.
        MFileStream stream(MPathText::Decode(Folder + file), 1u << MStream::OpenRead);
        font.LoadFile(stream, 0, 0, -double(pixels), 0.0);
    }
    int GetMetrics(MStyleMetrics::Enum metric) override
    {
        // 16 is the size of the icon drawn in the constructor; every other metric is 4.
        return metric == MStyleMetrics::MaxStdIconSizeX || metric == MStyleMetrics::MaxStdIconSizeY ? 16 : 4;
    }
    MFont normal, bold, italic, small, large;
};

class MSTMLGolden : public ::testing::Test
{
protected:
    // Fonts are loaded only inside the test bodies, and each drawer dies at the end of Check, so
    // no font here outlives the Close that follows the last test.
    static void SetUpTestSuite() { MFont::Init(); }
    static void TearDownTestSuite() { MFont::Close(); }
    void SetUp() override
    {
        // One file stands for the whole package. Skipping in SetUp also keeps the test body from
        // running.
        if (!std::filesystem::exists(Folder + "DejaVuSans-Bold.ttf"))
            GTEST_SKIP() << "fonts-dejavu-core is not installed";
    }

    // Paints the text onto an opaque background, then either stores the result as the golden
    // called name or compares the two pixel by pixel.
    void Check(char const* name, MStringT<60> const& text, MVector2DT<int> size)
    {
        MBitmap target(size);
        target.Fill(MColor(250, 248, 240, 255));
        DejaVuDrawer drawer(&target);
        MSTML document;
        document.Load(text);
        // The right and bottom edges are inclusive: at width 280 the text spans 4 to 275, which
        // leaves 4 pixels free on both sides.
        document.Paint(drawer, MRectT<int>(4, 4, size.x - 5, size.y - 5), 0, MStdFont::ControlFont, MColor(0, 0, 0, 0));
        std::string const path = std::string(DRIFT_STML_GOLDENS) + "/" + name + ".png";
        // Only the presence of the variable counts, so even an empty value or 0 rewrites the
        // goldens, and such a run compares nothing.
        if (std::getenv("DRIFT_WRITE_STML_GOLDENS") != nullptr)
        {
            target.SavePNG(MPathText::Decode(path));
            return;
        }
        MBitmap golden;
        golden.LoadPNG(MPathText::Decode(path));
        golden.MakeNonpalletized();
        // A fatal assertion leaves Check here, before the loop could read outside a golden of
        // another size.
        ASSERT_EQ(golden.Width, size.x) << name;
        ASSERT_EQ(golden.Height, size.y) << name;
        int wrong = 0;
        for (int y = 0; y < size.y; ++y)
            for (int x = 0; x < size.x; ++x)
            {
                MColor const a = target.PixelAt(x, y), e = golden.PixelAt(x, y);
                // Adds at most 1 a pixel, however many channels are off. A red of 129 against 128
                // passes and 130 counts; alpha must match exactly.
                wrong += std::abs(a.R - e.R) > 1 || std::abs(a.G - e.G) > 1 || std::abs(a.B - e.B) > 1 || a.A != e.A;
            }
        EXPECT_EQ(wrong, 0) << name;
    }
};

// Defines the name, shortcut, value and example tags that HelpPage uses, so it has to stand in
// front of that text.
char const* const Prelude = "<tagset name=name><l1><cred></tagset><tagset name=shortcut><b><cblue></tagset>"
                            "<tagset name=value><i></tagset><tagset name=example><p><alpha value=160></tagset>";

TEST_F(MSTMLGolden, HelpPage)
{
    MStringT<60> text(Prelude);
    text << MStringT<60>("<name>Decay</name><p>Sets how long the reverb tail rings out after the input stops: "
                         "<value>0.1 s</value> to <value>60 s</value>. Press <shortcut>Ctrl</shortcut> while "
                         "dragging for fine steps.<hline><li>Short: rooms and plates</li><li size=1>Long: halls "
                         "and <ci>shimmer</ci></li><p>Level <indicator value=0.7 height=10 width=60%>"
                         "<tr cellspaces=4><td fillalpha=40 width=30%><center>Low</center></td><td border=1 "
                         "borderalpha=80><justify>Damping above the crossover shortens the bright part of the "
                         "tail.</td></tr><example>Example: <c color=3060C0>12 dB</c> at 2 kHz.</example>");
    Check("help_page", text, MVector2DT<int>(280, 300));
}

TEST_F(MSTMLGolden, MenuRow)
{
    MStringT<60> text("<tr padding=0 cellspaces=0 height=100%><td valign=center width=MaxStdIconSizeX fillalpha=50 "
                      "padding=3><center><img icon=add></center></td><td valign=center autosize=1><left><b>");
    // Only the label is escaped, so that its angle brackets and ampersand are painted as
    // characters while the pieces around it remain markup.
    text << MSTML::Escape(MStringT<60>("Open <preset> & more")) << MStringT<60>("</b><p><alpha value=128>Ctrl+O")
         << MStringT<60>("</td></tr>");
    Check("menu_row", text, MVector2DT<int>(200, 44));
}
} // namespace MSTMLGoldenTest
