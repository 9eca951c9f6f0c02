// The grid compilation: the placed modules become a new schedule of
// processors with resolved routing, per-row latency steps, output taps, the
// pass-through flag, the grid latency and the clear-before-taps flag, and
// the routing each module's plug-in takes when the schedule is installed.
// Nothing the audio thread reads is written here.
//
// Backward pass: from the output (the enabled lanes) up to row 0, which
// lanes each row needs at its input; a cell with an active module stops its
// own lane from passing up. Forward pass: rows top to bottom, lanes left to
// right; a module is scheduled when one of its outputs is needed below and
// one of its inputs is needed here (or it has none). Modules of one row read
// the lanes as they were before the row: outputs go to the half of a lane
// buffer that is not current, and the halves swap at the row's end.

#include "core/MPluginFeedbackState.h"
#include "modular/MAudioPluginModular.h"
#include "modular/MAudioPluginModularProcessor.h"
#include "modular/MModularSubPlugin.h"

namespace
{

std::uint64_t Bit(int lane)
{
    return std::uint64_t{1} << lane;
}

bool Has(std::uint64_t mask, int lane)
{
    return (mask & Bit(lane)) != 0;
}

// Per lane, the compilation's working state (on the stack).
struct LaneState
{
    bool inBuffer[MAudioPluginModular::MaxLanes];
    int producingRow[MAudioPluginModular::MaxLanes];
    int origin[MAudioPluginModular::MaxLanes];
    int currentHalf[MAudioPluginModular::MaxLanes];
    MAudioPluginModular::Processor* producer[MAudioPluginModular::MaxLanes];
    int producerOutput[MAudioPluginModular::MaxLanes];
    bool readSinceWritten[MAudioPluginModular::MaxLanes];
    int rowLatency[MAudioPluginModular::MaxLanes];
};

} // namespace

void MAudioPluginModular::ProcessGrid(char setup)
{
    Rebuild(setup, false);
}

void MAudioPluginModular::Rebuild(char setup, bool fromPool)
{
    // Beside running blocks only the compile lock is held, and the schedule
    // waits for the audio thread; otherwise the processing and store locks
    // (taken before the compile lock, the one order) make it play at once.
    // The pool's compile never takes the processing or store lock (a set-up
    // holding them may wait for it): it always publishes.
    bool const beside = fromPool || BesideBlocks();
    if (setup && !beside)
    {
        // Everything set up again: the grid's set-up sets up every module,
        // sizes the lane buffers and compiles.
        Setup();
        UpdateModularStructures();
        return;
    }
    MLockerT<1> processing(beside ? nullptr : &GetProcessingLock());
    MLockerT<1> store(beside ? nullptr : &GetAutomationLock());
    std::lock_guard<std::recursive_mutex> compiling(compileLock);
    if (tempBuffers.IsEmpty() || compileGuard > 0)
        return;
    ++compileGuard;
    struct GuardRelease
    {
        std::int32_t& guard;
        ~GuardRelease()
        {
            if (--guard < 0)
                guard = 0;
        }
    } release{compileGuard};
    Schedule* const schedule = Compile(beside, fromPool);
    HandOver(schedule, !beside);
    UpdateModularStructures();
}

MAudioPluginModular::Schedule* MAudioPluginModular::Compile(bool crossfade, bool fromPool)
{
    auto* schedule = new Schedule();
    schedule->crossfade = crossfade ? 1 : 0;
    MList<Processor, 0>& processors = schedule->processors;
    MStaticList<std::uint8_t, 0>& passThrough = schedule->passThrough;
    MStaticList<OutputTap, 0>& outputTaps = schedule->outputTaps;
    int const lanes = GetLanes();
    passThrough.AddMultiple(lanes, 0);

    bool anyActive = false;
    for (int i = 0; i < subPlugins.GetCount(); ++i)
        if (auto* module = dynamic_cast<MModularSubPlugin*>(subPlugins[i]))
        {
            // The pool's compile reads the switches as the thread that serves
            // them last saw them (the main thread may be editing them now);
            // every other compile runs there or under the store lock.
            bool const on = fromPool ? module->switchedOn.load(std::memory_order_acquire) != 0 : module->enabled.IsOn();
            if (!fromPool)
                module->switchedOn.store(on ? 1 : 0, std::memory_order_release);
            module->active = on ? 1 : 0;
            anyActive = anyActive || module->active != 0;
        }
    if (!anyActive)
    {
        for (int x = 0; x < lanes; ++x)
            passThrough[x] = 1;
        gridLatency = 0;
        return schedule;
    }

    int const channels = processingChannels;
    int const stride = channelSlots;
    auto cell = [&](int x, int r) -> MModularSubPlugin*
    {
        MModularSubPlugin* const m = grid[x][r].Get();
        return m != nullptr && m->active != 0 ? m : nullptr;
    };

    // The backward pass, from the outputs up: per row, the lanes whose
    // signal a later row or an enabled output needs, with the input and
    // output masks of the modules that serve them; every active module's
    // routing is listed.
    std::uint64_t wanted = 0;
    for (int x = 0; x < lanes; ++x)
        if (outputSettings[x].enabled != 0)
            wanted |= Bit(x);
    needMasks[RowCount] = wanted;
    stealMasks[RowCount] = 0;
    usedMasks[RowCount] = 0;
    for (int r = RowCount - 1; r >= 0; --r)
    {
        std::uint64_t need = 0;
        std::uint64_t steal = 0;
        std::uint64_t used = 0;
        for (int x = 0; x < lanes; ++x)
        {
            if (MModularSubPlugin* const m = cell(x, r))
            {
                m->Route(x);
                ModuleRouting routing;
                routing.module = m;
                routing.inputBuses = m->descriptor->inputCount < 0 ? m->inputCount : -1;
                routing.outputBuses = m->outputCount;
                schedule->modules.Add(routing);
                if ((m->maskOut & needMasks[r + 1]) != 0)
                {
                    need |= m->maskIn;
                    steal |= m->maskInSteal;
                    used |= m->maskOut;
                }
            }
            else if (Has(needMasks[r + 1], x))
                need |= Bit(x);
        }
        needMasks[r] = need;
        stealMasks[r] = steal;
        usedMasks[r] = used;
    }

    // Where the plug-in input enters: lane 0, and the side chain at lane
    // 3 when there are two buses and two source names; lanes to the right
    // carry what their left neighbour carries.
    LaneState state;
    for (int x = 0; x < lanes; ++x)
    {
        state.inBuffer[x] = false;
        state.producingRow[x] = -1;
        state.origin[x] = -1;
        state.currentHalf[x] = 0;
        state.producer[x] = nullptr;
        state.producerOutput[x] = 0;
        state.readSinceWritten[x] = false;
        state.rowLatency[x] = 0;
    }
    if (inputSourceNames.GetCount() > 0)
    {
        state.origin[0] = 0;
        if (inputBusCount == 2 && inputSourceNames.GetCount() >= 2 && lanes > 3)
            state.origin[3] = 3;
    }
    for (int x = 1; x < lanes; ++x)
        if (state.origin[x] < 0)
            state.origin[x] = state.origin[x - 1];
    auto busOf = [&](int lane)
    {
        return state.origin[lane] == 3 ? 1 : 0;
    };

    // The forward pass, row by row from the input: a processor for every
    // module whose output is needed, its inputs and outputs bound, and the
    // latency each lane has gathered.
    int total = 0;
    bool nextInBuffer[MaxLanes];
    int nextProducingRow[MaxLanes];
    for (int r = 0; r < RowCount; ++r)
    {
        schedule->rowStarts[r] = total;
        usedMasks[r] = 0;
        int largest = 0;
        for (int x = 0; x < lanes; ++x)
        {
            state.rowLatency[x] = 0;
            nextInBuffer[x] = state.inBuffer[x];
            nextProducingRow[x] = state.producingRow[x];
        }
        for (int x = 0; x < lanes; ++x)
        {
            MModularSubPlugin* const m = cell(x, r);
            if (m == nullptr || (m->maskOut & needMasks[r + 1]) == 0 ||
                ((m->maskIn & needMasks[r]) == 0 && m->descriptor->inputCount != 0))
                continue;
            usedMasks[r] |= m->maskOut;
            auto* p = new Processor(*this, *m);
            processors.Add(p);
            ModuleRouting* routing = nullptr;
            for (int i = 0; i < schedule->modules.GetCount(); ++i)
                if (schedule->modules[i].module == m)
                    routing = &schedule->modules[i];
            int const latency = m->plugin->GetFull_Latency();
            m->moduleLatency = latency;
            if (latency > largest)
                largest = latency;

            // Inputs.
            int const inputs = m->inputCount;
            p->inputPointers.AddMultiple(inputs * stride, nullptr);
            p->inputHostIndices.AddMultiple(inputs * stride, -1);
            p->inputBases.AddMultiple(inputs, 0);
            p->inputHalves.AddMultiple(inputs, 0);
            int previous = x;
            for (int j = 0; j < inputs; ++j)
            {
                int lane = m->inputIndex[j];
                // As Initialize reads it: -1 on the second input of a
                // two-input type follows the first input, any other
                // negative or foreign lane is the module's own.
                if (lane < 0 || lane >= lanes)
                    lane = (lane == -1 && j == 1 && m->descriptor->inputCount == 2) ? previous : x;
                previous = lane;
                if (state.inBuffer[lane])
                {
                    for (int c = 0; c < channels; ++c)
                        p->inputPointers[j * stride + c] = tempBuffers.Get(lane, c, state.currentHalf[lane]);
                    p->inputBases[j] = lane * stride;
                    p->inputHalves[j] = state.currentHalf[lane];
                    state.readSinceWritten[lane] = true;
                }
                else
                    for (int c = 0; c < channels; ++c)
                        p->inputHostIndices[j * stride + c] = busOf(lane) * stride + c;
            }
            p->effectiveInputs = inputs;

            // Outputs, into the half that is not current.
            int const outputs = m->outputCount;
            p->outputPointers.AddMultiple(outputs * stride, nullptr);
            p->outputHostIndices.AddMultiple(outputs * stride, -1);
            p->outputBases.AddMultiple(outputs, 0);
            p->outputHalves.AddMultiple(outputs, 0);
            for (int k = 0; k < outputs; ++k)
            {
                int lane = m->outputIndex[k];
                if (lane < 0 || lane >= lanes)
                    lane = x;
                int const half = 1 - state.currentHalf[lane];
                state.rowLatency[lane] = latency;
                state.producer[lane] = p;
                state.producerOutput[lane] = k;
                state.readSinceWritten[lane] = false;
                for (int c = 0; c < channels; ++c)
                    p->outputPointers[k * stride + c] = tempBuffers.Get(lane, c, half);
                p->outputBases[k] = lane * stride;
                p->outputHalves[k] = half;
            }
            p->effectiveOutputs = outputs;

            // What of the host's MIDI reaches the module's plug-in (set when
            // the schedule is installed).
            if (routing != nullptr)
            {
                routing->scheduled = 1;
                routing->midi = m->enableMIDIInput != 0 ? 1 : 0;
                routing->channelMask = m->midiChannel <= 0 ? 0xFFFFFFFFu : (1u << ((m->midiChannel - 1) & 31));
                routing->lowestNote = static_cast<std::uint8_t>(m->noteMin & 0xFF);
                routing->highestNote = static_cast<std::uint8_t>(m->noteMax & 0xFF);
            }

            for (int b = 0; b < lanes; ++b)
                if (Has(m->maskOut, b))
                {
                    nextInBuffer[b] = true;
                    nextProducingRow[b] = r;
                }
        }

        // The row's outputs become the lanes' signals.
        for (int x = 0; x < lanes; ++x)
            if (Has(usedMasks[r], x))
                state.currentHalf[x] = 1 - state.currentHalf[x];

        // The lanes the row's slower modules do not delay are delayed here.
        if (largest > 0)
        {
            auto step = std::make_unique<LatencyCompensation>();
            step->row = r;
            step->laneChannelPointers.SetCount(lanes, channels);
            for (int c = 0; c < lanes; ++c)
            {
                step->laneDelays.Add(largest - state.rowLatency[c]);
                for (int ch = 0; ch < channels; ++ch)
                    step->laneChannelPointers[c][ch] = tempBuffers.Get(c, ch, state.currentHalf[c]);
                step->laneBases.Add(c * stride);
                step->laneHalves.Add(state.currentHalf[c]);
                step->laneInputBuses.Add(nextInBuffer[c] ? -1 : busOf(c));
                nextInBuffer[c] = true;
            }
            step->SizeDelayLines(lanes, channels);
            processors[processors.GetCount() - 1]->latencyStep = std::move(step);
            total += largest;
        }

        needMasks[r + 1] &= (needMasks[r] & ~stealMasks[r]) | usedMasks[r];
        for (int x = 0; x < lanes; ++x)
        {
            state.inBuffer[x] = nextInBuffer[x];
            state.producingRow[x] = nextProducingRow[x];
        }
    }

    // The output stage (one output bus).
    bool outputWritten = false;
    for (int lane = 0; lane < lanes; ++lane)
    {
        if (!Has(needMasks[RowCount], lane))
            continue;
        // The plug-in input reaches the output only through lane 0.
        if (lane > 0 && state.producingRow[lane] < 0)
            continue;
        if (total > 0 || outputWritten || state.readSinceWritten[lane])
            outputTaps.Add(OutputTap{lane, state.currentHalf[lane], lane});
        else if (lane == 0 && state.producer[0] == nullptr)
        {
            if (inputBusCount >= 1)
            {
                passThrough[0] = 1;
                outputWritten = true;
            }
        }
        else
        {
            Processor& producer = *state.producer[lane];
            for (int c = 0; c < channels; ++c)
                producer.outputHostIndices[state.producerOutput[lane] * stride + c] = c;
            outputWritten = true;
        }
    }

    for (int i = 0; i < processors.GetCount(); ++i)
        processors[i]->NoteHostRouting();

    gridLatency = total;
    schedule->latency = total;
    schedule->rowStarts[RowCount] = total;
    // Nothing wrote the output directly or by pass-through: it is cleared
    // before the taps (if any) are added, also without latency.
    schedule->clearBeforeTaps = (total > 0 || !outputWritten) ? 1 : 0;
    return schedule;
}
