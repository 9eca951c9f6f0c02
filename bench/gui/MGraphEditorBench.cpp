// The graph editor's offer of a mouse move to its graphs.
//
// MoveToSixteenGraphs: MGraphEditor::Event of a plain mouse move in the
// field of an editor showing 16 graphs that all decline it. The ratio
// "vs_direct_calls" is the time of 16 direct virtual Event calls on the
// same graphs over the editor's (what the editor's gesture checks, its
// translation into editor pixels and its list walk cost on top).
#include "graphs/MGraphEditor.h"

#include "support/gui/MControlTestRig.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "../audio/AudioBenchSupport.h"

namespace MGraphEditorBench
{
class Declining : public MGraph
{
public:
    int Event(MGraphEditor&, MSystemEventParams const& event) override
    {
        seen += event.pos.x;
        return 0;
    }
    long long seen = 0;
};

void MoveToSixteenGraphs(benchmark::State& state)
{
    MControlTestRig rig({400, 300});
    auto* editor = new MGraphEditor(*rig.Window, MStringT<60>("Graph"));
    editor->Set(MControl::ControlFlag::AutoSize, false);
    editor->Size = {380, 280};
    std::vector<std::unique_ptr<Declining>> graphs;
    for (int i = 0; i < 16; ++i)
    {
        graphs.push_back(std::make_unique<Declining>());
        editor->AddGraph(*graphs.back(), 0);
    }
    rig.Initialize();
    MSystemEventParams move;
    move.control = rig.Window.get();
    move.type = MSystemEventParams::MouseMove;
    move.pos = {editor->WindowPosition.x + editor->field.x1 + 20, editor->WindowPosition.y + editor->field.y1 + 20};
    MGraph* const* const list = editor->graphs.GetData();
    auto const call = [&]
    {
        benchmark::DoNotOptimize(editor->Event(move));
    };
    auto const reference = [&]
    {
        int result = 0;
        for (int i = 0; i < 16; ++i)
            result |= list[i]->Event(*editor, move);
        benchmark::DoNotOptimize(result);
    };
    for (auto _ : state)
        call();
    AudioBench::ReportRatio(state, "vs_direct_calls", call, reference, 100000);
}
} // namespace MGraphEditorBench

BENCHMARK(MGraphEditorBench::MoveToSixteenGraphs);
