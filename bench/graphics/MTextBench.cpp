// Text, with ratios against named references measured in the same run
// (reference time / ours; above 1 means ours is faster):
// - 10,000 glyphs of DejaVu Sans at 13 pixels painted with AlphaBlend
//   through the software drawer (layout included) against cairo's
//   cairo_show_glyphs of the same glyphs at the same positions from the
//   same font file and size on an image surface ("vs_cairo_show_glyphs";
//   cairo renders and caches its own glyphs and blends premultiplied
//   pixels: it stands for the cost of comparable work);
// - the layout of 10 kB of text in a 400-pixel column (every element
//   yielded) against a plain loop summing the same characters' advances
//   from a prepared table ("vs_advance_sum", the floor).
#include "drawer/MDrawerToMBitmap.h"
#include "files/MPathFormat.h"
#include "fonts/MFont.h"
#include "fonts/MFontProcessor.h"
#include "streams/MFileStream.h"
#include "text/MRenderingDrawer.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../audio/AudioBenchSupport.h"

#ifdef DRIFT_HAVE_CAIRO
#include <cairo-ft.h>
#include <cairo.h>
#endif

namespace MTextBench
{
std::string const DejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

struct FontSystem
{
    FontSystem() { MFont::Init(); }
    ~FontSystem() { MFont::Close(); }
};

// Lines of 80 characters of a pangram up to the given number of inked
// characters (blanks and line feeds not counted).
MStringT<60> Text(int inked)
{
    static char const pangram[] = "The quick brown fox jumps over the lazy dog; Sphinx of black quartz, judge my vow. ";
    std::u16string units;
    int count = 0, column = 0;
    for (int i = 0; count < inked; ++i)
    {
        char const c = pangram[i % (sizeof(pangram) - 1)];
        units.push_back(char16_t(c));
        count += c != ' ';
        if (++column == 80)
        {
            units.push_back(u'\n');
            column = 0;
        }
    }
    return MPathText::FromUnits(units);
}

// DejaVu Sans at 13 pixels into font (the font system started once); false,
// and the benchmark skipped, without the font package.
bool LoadDejaVuSans(benchmark::State& state, MFont& font)
{
    static FontSystem fonts;
    if (!std::filesystem::exists(DejaVuSans))
    {
        state.SkipWithError("fonts-dejavu-core is not installed");
        return false;
    }
    MFileStream file(MPathText::Decode(DejaVuSans), 1u << MStream::OpenRead);
    font.LoadFile(file, 0, 0, -13.0, 0.0);
    return true;
}

void PaintTenThousandGlyphs(benchmark::State& state)
{
    MFont font;
    if (!LoadDejaVuSans(state, font))
        return;
    MStringT<60> const text = Text(10000);
    MVector2DT<int> const size = font.GetTextSize(text);
    MBitmap target(MVector2DT<int>(size.x + 8, size.y + 8));
    MDrawerToMBitmap drawer(&target);
    MRectT<int> const rect(2, 2, size.x + 5, size.y + 5);
    auto const ours = [&]
    {
        drawer.AlignedTextOut(font, rect, text, MSet<char>(), MColor(20, 40, 60, 255), MColorOp::AlphaBlend);
        benchmark::DoNotOptimize(target.Pixels);
    };
    ours();
    for (auto _ : state)
        ours();
    state.SetItemsProcessed(state.iterations() * 10000);
#ifdef DRIFT_HAVE_CAIRO
    // The same glyphs at the walker's pen positions on their baselines.
    std::vector<cairo_glyph_t> glyphs;
    {
        MRenderingStringSource source(text, &font);
        MRenderingDrawer walker(rect, source, MSet<char>());
        MRenderingNextParams item;
        while (walker.GetNext(item))
            if (item.Mask != nullptr)
                glyphs.push_back(cairo_glyph_t{walker.LastCharacter->GlyphIndex, double(item.Cell.x1),
                                               double(item.Y + walker.LastCharacter->Top)});
    }
    FT_Face face = font.Processor->FTFace;
    cairo_font_face_t* const cairoFace = cairo_ft_font_face_create_for_ft_face(face, 0);
    cairo_surface_t* const surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, target.Width, target.Height);
    cairo_t* const cr = cairo_create(surface);
    cairo_set_font_face(cr, cairoFace);
    cairo_set_font_size(cr, 13.0);
    cairo_set_source_rgba(cr, 20 / 255.0, 40 / 255.0, 60 / 255.0, 1.0);
    auto const reference = [&]
    {
        cairo_show_glyphs(cr, glyphs.data(), int(glyphs.size()));
        cairo_surface_flush(surface);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
    };
    reference();
    AudioBench::ReportRatio(state, "vs_cairo_show_glyphs", ours, reference, 5);
    state.counters["glyphs"] = double(glyphs.size());
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    cairo_font_face_destroy(cairoFace);
#endif
}

void LayoutOf10kB(benchmark::State& state)
{
    MFont font;
    if (!LoadDejaVuSans(state, font))
        return;
    // 10 kB of words without line feeds: the walker wraps them itself.
    std::u16string units;
    static char const words[] = "Reverb tails decay smoothly while early reflections shape the room. ";
    while (units.size() < 10240)
        units.push_back(char16_t(words[units.size() % (sizeof(words) - 1)]));
    MStringT<60> const text = MPathText::FromUnits(units);
    std::vector<int> advance(65536);
    for (char16_t c : units)
        advance[c] = (font.Processor->GetCharacter(c).AdvanceX + font.SpaceBetweenChars) / 64;
    auto const ours = [&]
    {
        MRenderingStringSource source(text, &font);
        MRenderingDrawer walker(MRectT<int>(0, 0, 399, 0x7ffffffe), source, MSet<char>());
        MRenderingNextParams item;
        long sum = 0;
        while (walker.GetNext(item))
            sum += item.Cell.x2;
        benchmark::DoNotOptimize(sum);
    };
    for (auto _ : state)
        ours();
    state.SetBytesProcessed(state.iterations() * 10240);
    AudioBench::ReportRatio(
        state, "vs_advance_sum", ours,
        [&]
        {
            long sum = 0;
            for (char16_t c : units)
                sum += advance[c];
            benchmark::DoNotOptimize(sum);
        },
        5);
}

BENCHMARK(PaintTenThousandGlyphs)->Unit(benchmark::kMicrosecond);
BENCHMARK(LayoutOf10kB)->Unit(benchmark::kMicrosecond);
} // namespace MTextBench
