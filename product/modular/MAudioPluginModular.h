#pragma once

#include <cstdint>

#include "common/MRand.h"
#include "modular/MAudioPluginModularBase.h"
#include "modular/MModularLoadReport.h"

// The plug-in whose audio processing is a grid of modules: one column per
// lane, sixteen rows, every module an MModularSubPlugin. This part holds what
// the modules share with their grid: the lane count, the note-on table of
// the MIDI trigger filter, the grid's own random generator and its clock,
// and the grid rebuild that a module's Enabled switch asks for.
//
// The note-on table and the generator are touched only on the audio thread,
// under the host's MIDI lock (the modules' filters run inside its
// forwarding); the generator is the grid's own, seeded once from the shared
// one, so no other thread draws from it.
class MAudioPluginModular : public MAudioPluginModularBase
{
public:
    class MModularSubPlugin;

    // The last note-on of one note number: its velocity and the clock's time.
    struct NoteOn
    {
        float velocity = 0.0f;
        std::int64_t milliseconds = 0;
    };

    static constexpr int RowCount = 16;
    static constexpr int MaxLanes = 64;

    explicit MAudioPluginModular(MPluginCreateParams& params);
    ~MAudioPluginModular() override;

    void SetupGUI() override;

    // Rebuilds the grid; raises the latency-changed event when the grid's
    // latency changed. The grid compilation joins here.
    void OnProcessGridAndUpdate(MOnNotifyParams& params);
    // Compiles the placed modules into the schedule; nothing yet.
    virtual void ProcessGrid(char setup);

    // A uniform number in [0, 1) from the grid's own generator. Audio thread.
    double DrawUniform();
    // The note filter's clock in whole milliseconds. Audio thread.
    std::int64_t NowMilliseconds() const { return clock(); }
    // The generator's state, for tests that need a known sequence.
    std::uint64_t GetRandomState() const { return random.GetSeed(); }
    void SetRandomSeed(std::uint64_t seed) { random.SetSeed(seed); }

    // The lanes a module may use: the lane count within 1..MaxLanes.
    int GetLaneLimit() const
    {
        return laneCount < 1 ? 1 : (laneCount > MaxLanes ? MaxLanes : laneCount);
    }

    // ---- stored arrangement -----------------------------------------------
    // The whole arrangement both ways: lane outputs, one "Plugin" per
    // occupied cell (rows, then lanes), then the plug-in's own settings.
    // Loading also takes an arrangement inside "band0" and the settings of
    // a single effect; problems are collected and shown afterwards on the
    // main thread as one message. Runs under the plug-in's processing and
    // store locks (the caller's).
    void Store(MXmlStore& store) override;
    // Appends a problem of the load in progress to the report of the
    // outermost grid host above this one (or of this one).
    void ReportLoadProblem(MStringT<60> const& text);
    // 1 for a grid host that no grid host holds, 2 for one inside it, ...
    int GetNestingDepth() const;
    // The deepest nesting an arrangement may place grid modules to.
    static constexpr int MaxNestingDepth = 8;

    MModularLoadReport loadReport;

    NoteOn noteOns[128];
    // Replaced by tests to run the trigger filter on a clock of their own.
    std::int64_t (*clock)() noexcept;
    std::int32_t gridLatency = 0;
    std::int32_t gridGeneration = 0;

private:
    MRandT<MRandBase, unsigned int> random;
};
