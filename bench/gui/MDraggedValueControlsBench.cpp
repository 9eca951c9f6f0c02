// KnobMove: a mouse move of one point up or down through the window's
// dispatcher to a dragged knob, its Increase of a stand-in value, Actualise
// and the change event at once. The ratio "vs_increase" is the time of a
// bare Increase call on the same value over the move's (what the event
// routing, the drag model and the change event cost on top of the value
// operation).
#include "controls/MKnob.h"

#include "support/gui/MControlTestRig.h"
#include "support/gui/MStandInValue.h"

#include <benchmark/benchmark.h>

#include "../audio/AudioBenchSupport.h"

namespace MDraggedValueControlsBench
{
class Sink : public MEventTarget
{
public:
    void OnNotify(MOnNotifyParams&) { ++changes; }
    long changes = 0;
};

void KnobMove(benchmark::State& state)
{
    MControlTestRig rig({200, 120});
    auto* value = new MStandInValue();
    value->record = false;
    auto* knob = new MKnob(*rig.Window, MStringT<60>("Knob"), value, 1);
    knob->Set(MControl::ControlFlag::AutoSize, false);
    knob->Position = {10, 10};
    knob->Size = {100, 40};
    Sink sink;
    knob->OnChange.Add(&sink, &Sink::OnNotify);
    rig.Initialize();
    rig.gui.system.recording = false;
    rig.Inject(MSystemEventParams::LeftPress, {20, 40}, MSystemEventParams::FlagLeftButton);
    MSystemEventParams move;
    move.type = MSystemEventParams::MouseMove;
    move.flags = MSystemEventParams::FlagLeftButton;
    int y = 40;
    auto const call = [&]
    {
        y = y == 40 ? 39 : 40;
        move.pos = {20, y};
        benchmark::DoNotOptimize(rig.Inject(move));
    };
    int sign = 1;
    auto const reference = [&]
    {
        sign = -sign;
        benchmark::DoNotOptimize(value->Increase(16 * sign));
    };
    for (auto _ : state)
        call();
    AudioBench::ReportRatio(state, "vs_increase", call, reference, 20000);
}
BENCHMARK(KnobMove);
} // namespace MDraggedValueControlsBench
