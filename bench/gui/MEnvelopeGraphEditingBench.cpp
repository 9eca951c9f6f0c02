// One move of a point drag in the envelope graph (an 800 x 400 field) at
// 10, 1 000, 10 000 and 100 000 points. The ratio "vs_repair" is the time of
// MEnvelope::Repair alone on the same list over a whole move's (the repair
// every move ends with is the part that grows with the point count);
// "longest_hold_us" is the longest time a move held the envelope's lock
// exclusively, the time the audio side's evaluators keep their last curve
// ("mean_hold_us" the mean; the longest includes the machine's scheduling).
#include "graphs/envelope/MEnvelopeGraph.h"

#include "envelopes/MEnvelope.h"
#include "events/MSystemEventParams.h"
#include "graphs/MGraphEditor.h"
#include "threads/MRWLock.h"
#include "threads/MSynchronizer.h"

#include "support/gui/MControlTestRig.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "../audio/AudioBenchSupport.h"

namespace MEnvelopeGraphEditingBench
{
// The envelope's lock, timing every outermost exclusive hold.
class TimedLock final : public MSynchronizer
{
public:
    bool Enter(bool wait, int mode, bool spinOnly) override
    {
        if (!lock.Enter(wait, mode, spinOnly))
            return false;
        if (mode != 0 && exclusiveDepth++ == 0)
            start = std::chrono::steady_clock::now();
        return true;
    }
    void Exit(int mode) override
    {
        if (mode != 0 && --exclusiveDepth == 0)
        {
            auto const held = std::chrono::steady_clock::now() - start;
            longest = std::max(longest, held);
            total += held;
            ++holds;
        }
        lock.Exit(mode);
    }

    MRWLock lock;
    int exclusiveDepth = 0;
    std::chrono::steady_clock::time_point start;
    std::chrono::steady_clock::duration longest{0};
    std::chrono::steady_clock::duration total{0};
    long holds = 0;
};

void DragMove(benchmark::State& state)
{
    int const points = int(state.range(0));
    MControlTestRig rig({820, 420});
    auto* editor = new MGraphEditor(*rig.Window, MStringT<60>("Graph"));
    editor->Set(MControl::ControlFlag::AutoSize, false);
    editor->Size = {800, 400};
    MEnvelopeGraph graph;
    MEnvelope& envelope = *graph.GetEnvelope();
    TimedLock lock;
    envelope.synchronizer = &lock;
    for (int i = 0; i < points; ++i)
    {
        double const x = points > 1 ? double(i) / (points - 1) : 0.5;
        auto* item = new MEnvelopeItem(x, 0.5 + 0.4 * std::sin(i * 0.37), 0.0);
        item->type = MEnvelopeItemType::Mode1;
        envelope.items.Add(item);
    }
    editor->AddGraph(graph, 1);
    rig.Initialize();
    graph.Zoomed(*editor);
    rig.gui.system.recording = false;
    // Held: the middle point, its X moved onto a pixel column (the whole
    // list shifted with it), so that a move keeps it between its
    // neighbours as a drag along the curve does.
    int const index = points / 2;
    int const column = int(graph.PixelX(envelope.items.Point(index).x));
    double const shift = graph.ValueX(column) - envelope.items.Point(index).x;
    for (int i = 0; i < points; ++i)
        envelope.items.Point(i).x += shift;
    envelope.items.Point(index).x = graph.ValueX(column);
    envelope.Repair();
    MVector2DT<int> const at(column, int(graph.PixelY(envelope.items.Point(index).y)));
    MEnvelopeGraph::Contact& contact = graph.contacts[0];
    contact.kind = MEnvelopeGraph::KindPoint;
    contact.index = index;
    contact.anchor = at;
    MSystemEventParams event;
    event.type = MSystemEventParams::MouseMove;
    int step = 0;
    auto const move = [&]
    {
        // Up and down by a pixel: the point stays among its neighbours.
        event.pos = MVector2DT<int>(at.x, at.y + (++step & 1));
        graph.Event(*editor, event);
    };
    auto const repair = [&]
    {
        envelope.Repair();
        benchmark::DoNotOptimize(envelope.items.Point(0).x);
    };
    // The first move warms the caches; the holds are timed from then on.
    move();
    lock.longest = lock.total = std::chrono::steady_clock::duration(0);
    lock.holds = 0;
    for (auto _ : state)
        move();
    AudioBench::ReportRatio(state, "vs_repair", move, repair, 4);
    using Micro = std::chrono::duration<double, std::micro>;
    state.counters["longest_hold_us"] = Micro(lock.longest).count();
    state.counters["mean_hold_us"] = Micro(lock.total).count() / double(std::max(lock.holds, 1L));
    if (contact.index != index)
        state.SkipWithError("the drag let go of its point");
    envelope.synchronizer = nullptr;
}
} // namespace MEnvelopeGraphEditingBench

BENCHMARK(MEnvelopeGraphEditingBench::DragMove)
    ->Arg(10)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMicrosecond);
