// Fonts, each with a ratio against a named reference measured in the same
// run (reference time / ours; above 1 means ours is faster):
// - 10,000 cached glyph lookups (a mixed text, codes below and above 256)
//   against FreeType's own FT_Load_Glyph + render of the same glyphs, what
//   every lookup would cost without the cache ("vs_freetype"), and against
//   a plain table index of prepared entries ("vs_table", the floor);
// - GetTextWidth of 10 kB of text against the same two references;
// - the system font scan of 200 font files in the global "Fonts" folder:
//   warm (every file in the cache) with the cold scan (no cache: every file
//   opened with FreeType) as its reference ("warm_vs_cold").
#include "files/MFile.h"
#include "files/MPathFormat.h"
#include "fonts/MFont.h"
#include "fonts/MFontProcessor.h"
#include "streams/MFileStream.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "../audio/AudioBenchSupport.h"

namespace MFontBench
{
namespace fs = std::filesystem;

std::string const DejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The font system in a data home of its own, for the whole run.
struct Home
{
    Home()
    {
        char pattern[] = "/tmp/drift-fontbench-XXXXXX";
        if (mkdtemp(pattern) == nullptr)
            return;
        root = pattern;
        setenv("HOME", (root + "/home").c_str(), 1);
        setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
        setenv("XDG_DATA_DIRS", (root + "/global").c_str(), 1);
        fs::create_directories(root + "/home");
        MFile::SystemPath::Reset();
        MFont::Init();
    }
    ~Home()
    {
        MFont::Close();
        std::error_code ignored;
        if (!root.empty())
            fs::remove_all(root, ignored);
    }
    std::string root;
};

Home& TheHome()
{
    static Home home;
    return home;
}

std::vector<std::uint32_t> MixedCodes(int count)
{
    static char16_t const sample[] = u"The quick brown fox jumps over the lazy dog, 0123456789! "
                                     u"\u0100\u0150\u017D\u0410\u0416\u03A9\u20AC ";
    std::vector<std::uint32_t> codes;
    int const n = static_cast<int>(sizeof(sample) / sizeof(sample[0])) - 1;
    for (int i = 0; i < count; ++i)
        codes.push_back(sample[i % n]);
    return codes;
}

// Renders every code with FreeType as a lookup without cache would.
void FreeTypeRender(FT_Face face, std::vector<std::uint32_t> const& codes)
{
    long sum = 0;
    for (std::uint32_t code : codes)
    {
        FT_UInt const index = FT_Get_Char_Index(face, code);
        if (index != 0 && FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_FORCE_AUTOHINT) == 0)
            sum += face->glyph->advance.x;
    }
    benchmark::DoNotOptimize(sum);
}

struct PreparedTable
{
    std::int32_t advance[65536] = {};
};

long TableSum(PreparedTable const& table, std::vector<std::uint32_t> const& codes)
{
    long sum = 0;
    for (std::uint32_t code : codes)
        sum += (table.advance[code & 0xFFFF]) / 64;
    return sum;
}

void CachedGlyphLookups(benchmark::State& state)
{
    TheHome();
    if (!fs::exists(DejaVuSans))
    {
        state.SkipWithError("fonts-dejavu-core is not installed");
        return;
    }
    MFontProcessor processor;
    processor.Load(MPathText::Decode(DejaVuSans));
    processor.SetSize(-14.0, 0.0);
    std::vector<std::uint32_t> const codes = MixedCodes(10000);
    auto* table = new PreparedTable();
    for (std::uint32_t code : codes)
        table->advance[code & 0xFFFF] = processor.GetCharacter(code).AdvanceX;
    auto const ours = [&]
    {
        long sum = 0;
        for (std::uint32_t code : codes)
            sum += processor.GetCharacter(code).AdvanceX;
        benchmark::DoNotOptimize(sum);
    };
    for (auto _ : state)
        ours();
    state.SetItemsProcessed(state.iterations() * 10000);
    AudioBench::ReportRatio(
        state, "vs_freetype", ours, [&] { FreeTypeRender(processor.FTFace, codes); }, 3);
    AudioBench::ReportRatio(
        state, "vs_table", ours, [&] { benchmark::DoNotOptimize(TableSum(*table, codes)); }, 5);
    delete table;
}

void TextWidthOf10kB(benchmark::State& state)
{
    TheHome();
    if (!fs::exists(DejaVuSans))
    {
        state.SkipWithError("fonts-dejavu-core is not installed");
        return;
    }
    MFont font;
    MFileStream file(MPathText::Decode(DejaVuSans), 1u << MStream::OpenRead);
    font.LoadFile(file, 0, 0, 13.0, 0.0);
    std::vector<std::uint32_t> const codes = MixedCodes(10240);
    std::u16string units(codes.begin(), codes.end());
    MStringT<60> const text = MPathText::FromUnits(units);
    auto* table = new PreparedTable();
    for (std::uint32_t code : codes)
        table->advance[code & 0xFFFF] = font.Processor->GetCharacter(code).AdvanceX;
    auto const ours = [&]
    {
        benchmark::DoNotOptimize(font.GetTextWidth(text));
    };
    for (auto _ : state)
        ours();
    state.SetBytesProcessed(state.iterations() * 10240);
    AudioBench::ReportRatio(
        state, "vs_freetype", ours, [&] { FreeTypeRender(font.Processor->FTFace, codes); }, 3);
    AudioBench::ReportRatio(
        state, "vs_table", ours, [&] { benchmark::DoNotOptimize(TableSum(*table, codes)); }, 5);
    delete table;
}

void ScanOf200Files(benchmark::State& state)
{
    Home& home = TheHome();
    if (!fs::exists(DejaVuSans) || home.root.empty())
    {
        state.SkipWithError("fonts-dejavu-core is not installed");
        return;
    }
    std::string const fonts = MPathText::Encode(MFile::GetDataPath_Global(MStringT<60>("Fonts")));
    for (int i = 0; i < 200; ++i)
    {
        std::string const name = fonts + "/font" + std::to_string(1000 + i) + ".ttf";
        std::error_code ignored;
        if (!fs::exists(name))
            fs::create_symlink(DejaVuSans, name, ignored);
    }
    std::string const cache =
        MPathText::Encode(MFile::GetDataPath_File_User_RootLevel(MStringT<60>("SystemFonts11all.cache")));
    auto const scan = []
    {
        MFont::Close();
        MFont::Init();
        MFont::ScanSystemFonts();
        benchmark::DoNotOptimize(MFont::SystemFonts.size());
    };
    auto const cold = [&]
    {
        std::error_code ignored;
        fs::remove(cache, ignored);
        scan();
    };
    cold();
    for (auto _ : state)
        scan();
    state.SetItemsProcessed(state.iterations() * 200);
    AudioBench::ReportRatio(state, "warm_vs_cold", scan, cold, 3);
}

BENCHMARK(CachedGlyphLookups)->Unit(benchmark::kMicrosecond);
BENCHMARK(TextWidthOf10kB)->Unit(benchmark::kMicrosecond);
BENCHMARK(ScanOf200Files)->Unit(benchmark::kMillisecond);
} // namespace MFontBench
