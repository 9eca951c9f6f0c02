// ValueRepaint: a full repaint of a window of 300 value-bound controls (a
// grid of 20 by 15 controls without background of percent values, DejaVu
// Sans in the test style, a window that paints nothing itself), each formatting its value text on the paint, drawing its value
// bar and its text. The ratio "vs_format" is the time of formatting the
// same 300 texts alone (GetText of every value) over the repaint's: the
// goal is a repaint under twice the formatting (a ratio above 0.5).
// ValueRepaintWithoutBars: the same without the value bars (text only),
// whose alpha-blended fills are most of the time of the first.
#include "controls/MControlValue.h"

#include "core/MControlType.h"
#include "support/gui/MControlTestRig.h"
#include "values/MValuePercents.h"

#include <benchmark/benchmark.h>

#include <vector>

#include "../audio/AudioBenchSupport.h"

namespace MControlValueBench
{
// A window that paints no background of its own, so that the pass costs
// what the value controls cost.
class Bare : public MControl
{
public:
    explicit Bare(MControl& parent) : MControl(parent, MStringT<60>("W")) { Set(ControlFlag::AutoSize, false); }
    bool PaintBackground(MDrawer&) override { return true; }
};

void Repaint(benchmark::State& state, bool bars)
{
    MControlTestRig rig({20 * 40, 15 * 20});
    rig.Window.reset(new Bare(rig.gui.root));
    rig.Window->Size = {20 * 40, 15 * 20};
    rig.LoadFonts();
    rig.gui.style.ValueButtonColor = MColor(200, 40, 40, 160);
    rig.gui.system.recording = false;
    std::vector<MValue*> values;
    for (int i = 0; i < 300; ++i)
    {
        auto* value = new MValuePercents();
        value->SetRatio(double(i) / 299.0);
        values.push_back(value);
        auto* control = new MControlValue(*rig.Window, MStringT<60>(), value, 1);
        control->Set(MControl::ControlFlag::AutoSize, false);
        control->Position = {(i % 20) * 40, (i / 20) * 20};
        control->Size = {40, 20};
        control->ControlType = MControlType::NoBackground;
        control->SetOption(MControlValue::Option::ValueBar, bars);
        control->OpacityMetric = MStyleMetrics::UnitAlphaValueButton;
        control->ColorMetric = MStyleMetrics::UnitColorizeValueButton;
    }
    rig.Initialize();
    auto const repaint = [&]
    {
        rig.Window->PerformPaintDispatch();
    };
    auto const format = [&]
    {
        for (MValue* value : values)
            benchmark::DoNotOptimize(value->GetText());
    };
    for (auto _ : state)
        repaint();
    AudioBench::ReportRatio(state, "vs_format", repaint, format, 20);
}
void ValueRepaint(benchmark::State& state)
{
    Repaint(state, true);
}
void ValueRepaintWithoutBars(benchmark::State& state)
{
    Repaint(state, false);
}
BENCHMARK(ValueRepaint)->Unit(benchmark::kMillisecond);
BENCHMARK(ValueRepaintWithoutBars)->Unit(benchmark::kMillisecond);
} // namespace MControlValueBench
