// STML, with its ratio against a named reference measured in the same run
// (reference time / ours; above 1 means ours is faster): a 10 kB help page
// (tag-set prelude, headers, styled runs, bullets, lines and tables)
// loaded, laid out and painted into a 400-pixel column with DejaVu Sans,
// against the plain layout and painting of the page's text content (its
// characters without the tags) through MDrawer::AlignedTextOut in the same
// column and font ("vs_plain_text").
#include "drawer/MDrawerToMBitmap.h"
#include "files/MPathFormat.h"
#include "fonts/MFont.h"
#include "mask/MAlphaMask.h"
#include "stml/MSTML.h"
#include "streams/MFileStream.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "../audio/AudioBenchSupport.h"

namespace MSTMLBench
{
// File names are appended directly, so the closing slash is needed.
std::string const Folder = "/usr/share/fonts/truetype/dejavu/";

// Ties MFont::Init and MFont::Close to one object's lifetime. The benchmark holds it as a static,
// so repeated calls of the function share one initialisation, and the fonts of each local
// StyleDrawer are gone before Close runs at exit.
struct FontSystem
{
    FontSystem() { MFont::Init(); }
    ~FontSystem() { MFont::Close(); }
};

// A software drawer with the style a help page asks for.
struct StyleDrawer : MDrawerToMBitmap
{
    explicit StyleDrawer(MBitmap* bitmap) : MDrawerToMBitmap(bitmap)
    {
        Load(normal, "DejaVuSans.ttf", 13);
        Load(bold, "DejaVuSans-Bold.ttf", 13);
        Load(large, "DejaVuSans-Bold.ttf", 17);
        icon.Create(MVector2DT<int>(16, 16));
        icon.Fill(200);
        image.Create(MVector2DT<int>(16, 16));
    }
    static void Load(MFont& font, char const* file, int pixels)
    {
        MFileStream stream(MPathText::Decode(Folder + file), 1u << MStream::OpenRead);
        font.LoadFile(stream, 0, 0, -double(pixels), 0.0);
    }
    MAlphaMask& GetIcon(MStdIcon::Enum) override { return icon; }
    MBitmap& GetBitmap(MStdBitmap::Enum) override { return image; }
    MFont& GetFont(MStdFont::Enum font) override
    {
        // Bold is tested first, so it gets its own face wherever it stands in the enum. The second
        // test relies on the enum's order: each other value from Large1 upwards gets the 17-pixel
        // face, the rest the regular one.
        return font == MStdFont::Bold ? bold : font >= MStdFont::Large1 ? large : normal;
    }
    MColor GetColor(MStdColor::Enum color) override
    {
        // Apart from red, each colour is the dark grey that the plain-text reference also paints
        // with.
        return color == MStdColor::Red ? MColor(200, 0, 0, 255) : MColor(30, 30, 30, 255);
    }
    MColor AdjustColor(MColor color) override { return color; }
    int GetMetrics(MStyleMetrics::Enum) override { return 16; }
    int ConvertStandardX(int x) override { return x; }
    int ConvertStandardY(int y) override { return y; }

    MFont normal, bold, large;
    MAlphaMask icon;
    MBitmap image;
};

std::string HelpPage()
{
    std::string page = "<tagset name=name><l1><cred></tagset><tagset name=value><b></tagset>";
    static char const section[] =
        "<name>Decay</name><p>Sets how long the reverb tail rings out after the input stops, from "
        "<value>0.1 s</value> to <value>60 s</value>; longer times suit halls and pads.<hline>"
        "<li>Short: rooms and plates</li><li>Long: halls, churches and <ci>shimmer</ci></li>"
        "<tr cellspaces=4><td width=30%><center>Damping</center></td><td><justify>Damping above the crossover "
        "shortens the bright part of the tail so that it sounds darker as it decays.</td></tr>"
        "<p><cred>Tip:</cred> hold Ctrl while dragging for fine steps.";
    // The size is tested before a whole section is added, so the page ends on a complete section
    // at 10240 bytes or slightly more. The prelude stays in front because the sections use the
    // name and value tags it defines.
    while (page.size() < 10240)
        page += section;
    return page;
}

// Drops the angle brackets and what lies between them, putting nothing in their place: the heading
// "Decay" and the following "Sets" become "DecaySets". The prelude is nothing but tags and leaves
// no text.
std::string TextContent(std::string const& markup)
{
    std::string text;
    bool inTag = false;
    for (char c : markup)
    {
        if (c == '<')
            inTag = true;
        else if (c == '>')
            inTag = false;
        else if (!inTag)
            text += c;
    }
    return text;
}

void HelpPageOf10kB(benchmark::State& state)
{
    static FontSystem fonts;
    if (!std::filesystem::exists(Folder + "DejaVuSans-Bold.ttf"))
    {
        // SkipWithError does not leave the function, so the return is needed to keep StyleDrawer
        // from opening the font files.
        state.SkipWithError("fonts-dejavu-core is not installed");
        return;
    }
    std::string const page = HelpPage();
    MStringT<60> const markup = MPathText::Decode(page);
    MStringT<60> const plain = MPathText::Decode(TextContent(page));
    MBitmap target(MVector2DT<int>(400, 4000));
    StyleDrawer drawer(&target);
    MRectT<int> const rect(0, 0, 399, 3999);
    auto const ours = [&]
    {
        // A new document on each pass keeps loading and layout in the measured time along with
        // painting.
        MSTML document;
        document.Load(markup);
        document.Paint(drawer, rect, 0, MStdFont::ControlFont, MColor(0, 0, 0, 0));
        benchmark::DoNotOptimize(target.Pixels);
    };
    // One untimed pass, so that work done only on first use, such as rendering glyphs not yet
    // cached, stays out of the loop's figures.
    ours();
    for (auto _ : state)
        ours();
    // Counts the markup with its tags, at the page's real length, not the shorter plain text.
    state.SetBytesProcessed(state.iterations() * static_cast<long long>(page.size()));
    AudioBench::ReportRatio(
        state, "vs_plain_text", ours,
        [&]
        {
            drawer.AlignedTextOut(drawer.normal, rect, plain, MSet<char>(), MColor(30, 30, 30, 255),
                                  MColorOp::AlphaBlend);
            benchmark::DoNotOptimize(target.Pixels);
        },
        5);
}

BENCHMARK(HelpPageOf10kB)->Unit(benchmark::kMicrosecond);
} // namespace MSTMLBench
