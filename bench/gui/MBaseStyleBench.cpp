// Initialize of the built-in style at 60, 100 and 300 percent: the flags,
// main colours, metrics, the five standard message bitmaps (decoded from
// their TGA items and, off 100 percent, resampled), the fonts (their shared
// processors, found once before the loop), the text and standard colours
// and the content render parameters. The ratio "vs_tga_decode" is the time
// of decoding the same five TGA items alone over Initialize's time (below
// 1: Initialize takes longer than the decoding); it shows what the style's
// reading and resampling cost over the images' decoding. Runs on a data
// home of its own, with the machine's fontconfig.
#if __has_include("DriftBuildPaths.h")
#include "DriftBuildPaths.h"
#endif
#include "styles/MBaseStyle.h"

#include "core/MWindowsModule.h"
#include "files/MPathFormat.h"
#include "resources/MResourceLibrary.h"
#include "streams/MFileStream.h"
#include "support/gui/MStyleTestHome.h"
#include "support/gui/MTestBaseStyle.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "../audio/AudioBenchSupport.h"

namespace MBaseStyleBench
{

void InitializeTheBuiltInStyle(benchmark::State& state)
{
#ifdef DRIFT_BUILTIN_STYLE
    std::string const path = DRIFT_BUILTIN_STYLE;
#else
    std::string const path;
#endif
    MStyleTestHome home(MStyleTestHome::Options{{}, {}, false});
    MWindowsModule module;
    MTestBaseStyle style;
    try
    {
        MFileStream file(MPathText::Decode(path), 1);
        style.Load(file);
        style.GetResources().SetAttribute(MStringT<60>("Resize"), MVariant(state.range(0) / 100.0));
        style.Initialize(module);
    }
    catch (MException const&)
    {
        state.SkipWithError("the built-in style cannot be initialised here");
        return;
    }
    auto const ours = [&]
    {
        style.Initialize(module);
        benchmark::DoNotOptimize(style.Bitmaps[0].Width);
    };
    MResourceLibrary& library = style.GetResources();
    MBitmap decoded;
    auto const decoding = [&]
    {
        for (char const* name : MStdBitmap::Names)
            if (name != nullptr)
            {
                MStringT<60> item("bitmap");
                item << name;
                decoded.LoadTGA(library.Get(item).GetStream(), 1);
                benchmark::DoNotOptimize(decoded.Width);
            }
    };
    for (auto _ : state)
        ours();
    AudioBench::ReportRatio(state, "vs_tga_decode", ours, decoding, 20);
}

BENCHMARK(InitializeTheBuiltInStyle)->Arg(60)->Arg(100)->Arg(300)->Unit(benchmark::kMicrosecond);
} // namespace MBaseStyleBench
