// A list box of 10 000 items in DejaVu Sans: Actualise (which measures
// every item for the automatic row height) and a full paint of the shown
// rows through the window renderer.
//
// The ratio "vs_font_measure" is the time of a plain loop that measures the
// same 10 000 texts with the font directly (MFont::GetTextWidth) over the
// list's; 0.5 or more means the list adds no more than twice the
// measuring.
#include "lists/MListBox.h"

#include "core/MRenderer.h"
#include "support/gui/MControlTestRig.h"
#include "text/MStringFormatter.h"

#include <benchmark/benchmark.h>

#include <vector>

#include "../audio/AudioBenchSupport.h"

namespace MListBoxBench
{
void ActualiseAndPaint(benchmark::State& state)
{
    MControlTestRig rig({320, 420});
    if (!rig.LoadFonts())
    {
        state.SkipWithError("fonts-dejavu-core is not installed");
        return;
    }
    rig.gui.style.Metrics[MStyleMetrics::DefaultListBoxItemHeight] = 14;
    rig.gui.style.ColorAnswer = [](MStdColor::Enum, MControl*, MControlState::Set)
    {
        return MColor(20, 20, 20, 255);
    };
    auto* list = new MListBox(*rig.Window, MStringT<60>("L"));
    list->Set(MControl::ControlFlag::AutoSize, false);
    list->Size = {300, 400};
    list->Items = new MListBox::List;
    std::vector<MStringT<60>> texts;
    for (int i = 0; i < 10000; ++i)
    {
        texts.push_back(MStringFormatter("Preset {0} of the hall bank").arg(i).GetString());
        list->Items->Add(new MListBoxItem(texts.back()));
    }
    rig.Initialize();
    list->SetSelected(5000, 0);
    MRenderer& renderer = *rig.Window->Renderer;
    MFont& font = rig.gui.style.Fonts[MStdFont::Normal];
    auto const subject = [&]
    {
        list->Actualise();
        renderer.PaintControl(*list, MRectT<int>(0, 0, 299, 399));
        benchmark::ClobberMemory();
    };
    auto const reference = [&]
    {
        int widest = 0;
        for (MStringT<60> const& text : texts)
            widest = std::max(widest, font.GetTextWidth(text));
        benchmark::DoNotOptimize(widest);
    };
    for (auto _ : state)
        subject();
    state.SetItemsProcessed(state.iterations() * 10000);
    AudioBench::ReportRatio(state, "vs_font_measure", subject, reference, 5);
}

BENCHMARK(ActualiseAndPaint)->Unit(benchmark::kMillisecond);
} // namespace MListBoxBench
