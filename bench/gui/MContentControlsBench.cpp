// The window renderer's invalidation of an area already waiting and a
// paint of 300 static labels.
//
// CoveredInvalidate: MRenderer_ToWindow::InvalidateControl of a rectangle
// inside the control's pending area (it returns at its first test). The
// ratio "vs_containment" is the time of a plain rectangle containment test
// over the call's (1 would mean the call costs no more than that test).
//
// StaticLabels: PaintControl of 300 MStatic labels of a window in DejaVu
// Sans (background and content) into the bitmap drawer. The ratio
// "vs_text_out" is the time of the drawer's own AlignedTextOut of the same
// 300 strings in the same font over the labels' (what the controls'
// measuring, clipping and content layout cost on top of the text).
#include "controls/MStatic.h"

#include "core/MRenderer.h"
#include "support/gui/MControlTestRig.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "../audio/AudioBenchSupport.h"

namespace MContentControlsBench
{
__attribute__((noinline)) bool Inside(MRectT<int> const& a, MRectT<int> const& b)
{
    return a.x1 >= b.x1 && a.y1 >= b.y1 && a.x2 <= b.x2 && a.y2 <= b.y2;
}

void CoveredInvalidate(benchmark::State& state)
{
    MControlTestRig rig({100, 100});
    auto* control = new MControl(*rig.Window, MStringT<60>("C"));
    control->Set(MControl::ControlFlag::AutoSize, false);
    control->Size = {50, 50};
    rig.Initialize();
    MRenderer& renderer = *rig.Window->Renderer;
    MRectT<int> const rect(2, 2, 9, 9);
    control->PaintingInfo.RepaintRect = MRectT<int>(0, 0, 20, 20);
    MRectT<int> const pending = control->PaintingInfo.RepaintRect;
    auto const call = [&]
    {
        benchmark::DoNotOptimize(renderer.InvalidateControl(*control, rect));
    };
    auto const reference = [&]
    {
        benchmark::DoNotOptimize(Inside(rect, pending));
    };
    for (auto _ : state)
        call();
    AudioBench::ReportRatio(state, "vs_containment", call, reference, 100000);
}

void StaticLabels(benchmark::State& state)
{
    MControlTestRig rig({1000, 700});
    if (!rig.LoadFonts())
    {
        state.SkipWithError("fonts-dejavu-core is not installed");
        return;
    }
    rig.gui.style.ColorAnswer = [](MStdColor::Enum, MControl*, MControlState::Set)
    {
        return MColor(20, 20, 20, 255);
    };
    std::vector<MStatic*> labels;
    std::vector<MStringT<60>> texts;
    for (int i = 0; i < 300; ++i)
    {
        texts.push_back(MStringT<60>(("Label " + std::to_string(i)).c_str()));
        auto* label = new MStatic(*rig.Window, MStringT<60>("L"), MContent(texts.back(), MSet<char>(24)), 0);
        label->Set(MControl::ControlFlag::AutoSize, false);
        label->Position = {(i % 10) * 100, (i / 10) * 23};
        label->Size = {96, 20};
        labels.push_back(label);
    }
    rig.Initialize();
    MRenderer& renderer = *rig.Window->Renderer;
    MFont& font = rig.gui.style.Fonts[MStdFont::Normal];
    auto const paint = [&]
    {
        for (MStatic* label : labels)
            renderer.PaintControl(*label, MRectT<int>(0, 0, 95, 19));
        benchmark::ClobberMemory();
    };
    auto const reference = [&]
    {
        rig.Drawer.SetClipRect(MRectT<int>(0, 0, 999, 699));
        for (int i = 0; i < 300; ++i)
        {
            MRectT<int> const at(labels[std::size_t(i)]->Position.x, labels[std::size_t(i)]->Position.y,
                                 labels[std::size_t(i)]->Position.x + 95, labels[std::size_t(i)]->Position.y + 19);
            rig.Drawer.AlignedTextOut(font, at, texts[std::size_t(i)], MSet<char>(24), MColor(20, 20, 20, 180),
                                      MColorOp::AlphaBlend);
        }
        benchmark::ClobberMemory();
    };
    for (auto _ : state)
        paint();
    state.SetItemsProcessed(state.iterations() * 300);
    AudioBench::ReportRatio(state, "vs_text_out", paint, reference, 20);
}

BENCHMARK(CoveredInvalidate);
BENCHMARK(StaticLabels)->Unit(benchmark::kMicrosecond);
} // namespace MContentControlsBench
