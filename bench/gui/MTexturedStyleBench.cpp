// The textured style's own costs on the built-in style: Initialize (the
// base style's part plus every control section and the control-type table)
// at 100 and 200 percent, and one repaint of a window's backgrounds (five
// controls of every control type, each painted by PaintBackground after
// PreparePainting) at 100 and 200 percent. Ratios: "vs_base_initialize" is
// the base style's Initialize alone over the textured one (below 1: the
// control sections cost that much more); "vs_fill" is filling the same
// controls' rectangles with one colour over the repaint (how far the
// painters are from a plain fill). Runs on a data home of its own.
#if __has_include("DriftBuildPaths.h")
#include "DriftBuildPaths.h"
#endif
#include "controls/MKnob.h"
#include "controls/MProgressBar.h"
#include "controls/MScrollBar.h"
#include "controls/MTracker.h"
#include "core/MWindowsModule.h"
#include "drawer/MDrawerToMBitmap.h"
#include "files/MPathFormat.h"
#include "resources/MResourceLibrary.h"
#include "streams/MFileStream.h"
#include "core/MDrawerUsingStyle.h"
#include "styles/MTexturedStyle.h"
#include "support/gui/MStyleTestHome.h"
#include "support/gui/MTestBaseStyle.h"
#include "values/MValueNumber.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "../audio/AudioBenchSupport.h"

namespace MTexturedStyleBench
{
using Number = MValueNumber<double, double, 0, 0>;

// The path is fixed at compile time by a macro, which the optional build header can supply.
std::string BuiltinPath()
{
#ifdef DRIFT_BUILTIN_STYLE
    return DRIFT_BUILTIN_STYLE;
#else
    return std::string();
#endif
}

// Loads the built-in style, overrides its scale and initialises it. The scale is written after
// Load, so the file's own value cannot replace it, and before Initialize, so that call already
// sees it. An MException from any of these steps becomes false, which the callers turn into a
// skipped benchmark; other exceptions pass through.
bool Prepare(MBaseStyle& style, MWindowsModule& module, double resize)
{
    try
    {
        MFileStream file(MPathText::Decode(BuiltinPath()), 1);
        style.Load(file);
        style.GetResources().SetAttribute(MStringT<60>("Resize"), MVariant(resize));
        style.Initialize(module);
        return true;
    }
    catch (MException const&)
    {
        return false;
    }
}

void TexturedInitialize(benchmark::State& state)
{
    MStyleTestHome home(MStyleTestHome::Options{{}, {}, false});
    MWindowsModule module;
    MTexturedStyle style;
    MTestBaseStyle base;
    // The argument is a percentage: 100 gives 1.0 and 200 gives 2.0. Both styles are prepared from
    // the same file at the same scale, so the ratio compares equal input.
    double const resize = state.range(0) / 100.0;
    if (!Prepare(style, module, resize) || !Prepare(base, module, resize))
    {
        state.SkipWithError("the built-in style cannot be initialised here");
        return;
    }
    // Prepare has already loaded and initialised the style, so this times a repeated Initialize
    // and leaves out reading the file.
    auto const ours = [&]
    {
        style.Initialize(module);
        benchmark::DoNotOptimize(style.ControlTypes[2].border.x);
    };
    auto const reference = [&]
    {
        base.Initialize(module);
        benchmark::DoNotOptimize(base.Bitmaps[0].Width);
    };
    for (auto _ : state)
        ours();
    AudioBench::ReportRatio(state, "vs_base_initialize", ours, reference, 20);
}

// Types with a control class of their own get an instance of it with a value or range to show. All
// others, including a type added later without a case here, become a plain MControl that carries
// just the type number.
std::unique_ptr<MControl> Make(MControl& window, int type, std::vector<std::unique_ptr<Number>>&)
{
    MStringT<60> const id("C");
    switch (type)
    {
    case MControlType::Tracker:
        return std::make_unique<MTracker>(window, id, new Number(Number::Storage(0.4), 0.0, 1.0), 1);
    case MControlType::VTracker:
        return std::make_unique<MVTracker>(window, id, new Number(Number::Storage(0.6), 0.0, 1.0), 1);
    case MControlType::Rotator:
    case MControlType::Knob:
    {
        auto knob = std::make_unique<MKnob>(window, id, new Number(Number::Storage(0.7), 0.0, 1.0), 1);
        // Rotator and Knob share one class, so the requested type is written after construction to
        // keep the two apart.
        knob->ControlType = type;
        return knob;
    }
    case MControlType::HScrollBar:
    case MControlType::VScrollBar:
        return std::make_unique<MScrollBar>(
            window, id, type == MControlType::HScrollBar ? MOrientation::Horizontal : MOrientation::Vertical, 0, 99, 30,
            40, 1);
    case MControlType::ProgressBar:
        return std::make_unique<MProgressBar>(window, id);
    default:
    {
        auto control = std::make_unique<MControl>(window, id);
        control->ControlType = type;
        return control;
    }
    }
}

void TexturedWindowRepaint(benchmark::State& state)
{
    MStyleTestHome home(MStyleTestHome::Options{{}, {}, false});
    MWindowsModule module;
    MTexturedStyle style;
    // This is an integer division: 200 gives 2, but 150 would give 1, so only whole multiples of
    // 100 are measured at their true scale.
    int const scale = static_cast<int>(state.range(0) / 100);
    if (!Prepare(style, module, scale))
    {
        state.SkipWithError("the built-in style cannot be initialised here");
        return;
    }
    MControl root;
    MControl window(root, MStringT<60>("W"));
    window.Style = &style;
    std::vector<std::unique_ptr<Number>> values;
    // Declared after the window and the style, the controls are destroyed before both of them.
    std::vector<std::unique_ptr<MControl>> controls;
    // Every type number from 0 to Count - 1 is made five times, so the loop relies on the types
    // being numbered without gaps.
    for (int copy = 0; copy < 5; ++copy)
        for (int type = 0; type < MControlType::Count; ++type)
        {
            controls.push_back(Make(window, type, values));
            controls.back()->Size = MVector2DT<int>(60 * scale, 28 * scale);
        }
    // The bitmap is as large as one control, 60 x 28 at 100 percent and 120 x 56 at 200. The
    // controls are not laid out side by side: each is painted at the origin over the one before.
    MBitmap target(MVector2DT<int>(60 * scale, 28 * scale));
    MDrawerUsingStyle<MDrawerToMBitmap> drawer(&target);
    drawer.Style = &style;
    auto const ours = [&]
    {
        for (auto& control : controls)
        {
            // The drawer is shared, so it is pointed at the current control before each paint, and
            // PreparePainting runs for that same control first.
            drawer.Control = control.get();
            style.PreparePainting(*control);
            benchmark::DoNotOptimize(style.PaintBackground(*control, drawer));
        }
    };
    // Fills as many rectangles of the same sizes as the repaint covers. The corners are inclusive,
    // hence the - 1: a width of 60 spans 0 to 59.
    auto const reference = [&]
    {
        for (auto& control : controls)
            drawer.FillRectangle(MRectT<int>(0, 0, control->Size.x - 1, control->Size.y - 1), MColor(40, 50, 60, 255),
                                 MColorOp::AlphaBlend);
        benchmark::DoNotOptimize(target.Pixels);
    };
    for (auto _ : state)
        ours();
    AudioBench::ReportRatio(state, "vs_fill", ours, reference, 20);
}

BENCHMARK(TexturedInitialize)->Arg(100)->Arg(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(TexturedWindowRepaint)->Arg(100)->Arg(200)->Unit(benchmark::kMicrosecond);
} // namespace MTexturedStyleBench
