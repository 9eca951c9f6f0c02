#include "dynamics/MDynamicsProcessorAdvanced.h"

#include <algorithm>
#include <cmath>

#include "MAccelerate.h"
#include "xml/MXmlStore.h"

namespace
{
using Advanced = MDynamicsProcessorAdvanced;

// Samples per channel of the stack detector scratch that serves states
// prepared without a detector buffer.
constexpr int FallbackPiece = 64;

// Room for a look-ahead of d samples: the line rotates its history in place
// when its length changes, which takes up to twice the length.
int LineRoom(int d)
{
    return 2 * d + 2;
}

// The line passes the signal through and holds zeros, keeping its storage.
void EmptyLine(MDelay<float>& line)
{
    MStaticList<float, 0>& samples = line.GetSamples();
    if (samples.GetCount() == 0)
        return; // never sized: a new line passes the signal already
    line.SetCount(0);
    std::fill(samples.GetData(), samples.GetData() + samples.GetCount(), 0.0f);
}

// The memories of the stages that run, for a silent block; the equalizer's
// state stays as it was.
void ClearActiveStages(const MDynamicsProcessorPreprocessor& p, MDynamicsProcessorPreprocessor::State& s)
{
    if (p.psychoAcousticPrefiltering)
        std::fill(std::begin(s.psychoAcoustic), std::end(s.psychoAcoustic), MFilterState());
    if (p.kWeighting)
        std::fill(std::begin(s.kWeighting), std::end(s.kWeighting), MFilterState());
    if (p.lowPassActive)
        s.lowPass = MFilterState();
    if (p.highPassActive)
        s.highPass = MFilterState();
    if (p.threePhaseFiltering)
        s.phaseShifter = MPhaseShifter::State();
}

// Whether block is one of the count channels.
bool IsOneOf(const float* block, float* const* channels, int count)
{
    for (int k = 0; k < count; ++k)
        if (channels[k] == block)
            return true;
    return false;
}
} // namespace

void Advanced::Create(MModule& module)
{
    preprocessor.Create(module);
}

void Advanced::Store(MXmlStore& store, char storeFrequencies)
{
    store.Store("LinkChannels", link);
    store.Store("SideChainPlay", sideChainPlay);
    store.Store("SideChainSecondaryChannel", sideChainSecondaryChannel);
    store.Store("LookAheadDelay", lookAhead);
    store.Store("TrueRMS", trueRMS, true);
    store.Store("SuperFastAttack", superFastAttack, false);
    preprocessor.Store(store, storeFrequencies);
}

void Advanced::Reset(double sampleRate)
{
    preprocessor.Reset(sampleRate);
}

void Advanced::Initialize(Settings& settings)
{
    settings.TrueRMS = trueRMS;
    // With super fast attack the level never falls below the threshold, so
    // an attack starts from it.
    settings.Floor = superFastAttack ? settings.Threshold : 0.0;
    MDynamicsProcessor::Initialize(settings);
    InitializeAdvanced(settings.SampleRate);
}

bool Advanced::TakePublished()
{
    Prepared* record = TakeRecord();
    if (record == nullptr)
        return false;
    record->settings.TrueRMS = trueRMS;
    record->settings.Floor = superFastAttack ? record->settings.Threshold : 0.0;
    InitializeFrom(*record);
    InitializeAdvanced(record->settings.SampleRate);
    Adopted(record);
    return true;
}

void Advanced::InitializeAdvanced(double sampleRate)
{
    if (dynamicsOff)
    {
        lookAheadActive = false;
        return;
    }
    preprocessor.SetSynchronizer(synchronizer);
    preprocessor.Initialize(sampleRate);
    lookAheadActive = lookAhead > 0;
    detectorFromSecondary = sideChainSecondaryChannel;
}

void Advanced::PrepareState(State& state, const Capacity& capacity)
{
    MDynamicsProcessor::PrepareState(state, capacity);
    state.detectorBuffer.SetCountZeroIfChanged(std::max(capacity.block, 0));
    // Storage for the longest look-ahead, but only the samples the lengths
    // in use reach are written (and so made resident): a line grows within
    // the storage without allocating, its new samples zeroed as it grows.
    const int room = LineRoom(std::max(capacity.lookAhead, 0));
    if (capacity.lookAhead > 0 && !state.lookAheadLine.CanHold(room))
    {
        state.lookAheadLine.Reserve(room);
        // A line never sized becomes the silent one-sample line the empty
        // line is everywhere else.
        if (state.lookAheadLine.GetSamples().GetCount() == 0)
            state.lookAheadLine.SetCount(1);
    }
    state.lookAheadRoom = std::max(capacity.lookAhead, 0);
    EmptyLine(state.lookAheadLine);
    // Makes the side-chain equalizer's state now, not in a block.
    preprocessor.ResetState(state.preprocessor);
}

void Advanced::ResetState(State& state)
{
    MDynamicsProcessorFollower::ResetState(state);
    // A marker below every level would make a channel that is still sounding
    // count as finished.
    state.levelMarker = state.level;
    preprocessor.ResetState(state.preprocessor);
    EmptyLine(state.lookAheadLine);
}

void Advanced::InitializeState(State& state)
{
    MDynamicsProcessorFollower::InitializeState(state);
    if (dynamicsOff)
        return;
    int length = lookAhead;
    // A stored or computed length past the prepared room (say from a damaged
    // document) would allocate here; the room is the owner's maximum.
    if (state.lookAheadRoom > 0)
        length = std::min(length, state.lookAheadRoom);
    if (length > 0)
        state.lookAheadLine.SetCount(length);
    else if (state.lookAheadLine.GetRequestedLength() > 0)
        EmptyLine(state.lookAheadLine);
}

void Advanced::UpdateChannelLink(int channels, State** states)
{
    if (channels <= 1)
        return;
    State& first = *states[0];
    if (std::fabs(link - 1.0) >= 1e-10)
    {
        for (int k = 1; k < channels; ++k)
        {
            states[k]->level = first.level;
            states[k]->adaptiveReleaseTime = first.adaptiveReleaseTime;
        }
        return;
    }
    // Fully linked, only the first follower runs; the others start again.
    // Their look-ahead lines and side-chain filters still carry each
    // channel's signal, so they keep running.
    for (int k = 1; k < channels; ++k)
    {
        MDynamicsProcessorFollower::ResetState(*states[k]);
        states[k]->levelMarker = states[k]->level;
        MDynamicsProcessorFollower::InitializeState(*states[k]);
    }
}

bool Advanced::IsFinished(int channels, State** states)
{
    if (dynamicsOff)
        return true;
    for (int k = 0; k < channels; ++k)
    {
        State& s = *states[k];
        if (std::fabs(s.level - s.levelMarker) > 1e-8)
        {
            s.levelMarker = s.level;
            if (s.level >= 1e-5)
                return false;
        }
    }
    return true;
}

void Advanced::ProcessChannels(float** in, float** out, float** secondary, int count, int channels, State** states)
{
    if (count <= 0 || channels <= 0)
        return;
    if (dynamicsOff)
    {
        // The static gains of a gain of 1.0.
        const float factor = static_cast<float>(dry + wetFactor);
        for (int k = 0; k < channels; ++k)
            MArray_Multiply_FloatPtr(out[k], in[k], count, factor);
        lookAheadActive = false;
        GenerateNullReports(*states[0], count);
        return;
    }
    const int c = std::min(channels, MaxChannels);
    for (int k = c; k < channels; ++k)
        if (in[k] != out[k])
            std::copy(in[k], in[k] + count, out[k]);

    // Pieces the detector buffers hold, when they are needed.
    int piece = count;
    bool fallback = false;
    const bool buffers = preprocessor.IsEnabled() || sideChainPlay || lookAheadActive;
    for (int k = 0; buffers && k < c; ++k)
    {
        const int room = states[k]->detectorBuffer.GetCount();
        if (room <= 0)
            fallback = true;
        else
            piece = std::min(piece, room);
    }
    float scratch[MaxChannels * FallbackPiece];
    if (fallback)
        piece = std::min(piece, FallbackPiece);
    // The preprocessor's three-phase stage keeps longer blocks off the stack.
    if (buffers)
        piece = std::min(piece, MDynamicsProcessorPreprocessor::StackBlock);

    if (count <= piece)
    {
        ProcessPiece(in, out, secondary, count, c, states, fallback ? scratch : nullptr);
        return;
    }
    float* i[MaxChannels];
    float* o[MaxChannels];
    float* s[MaxChannels];
    for (int done = 0; done < count; done += piece)
    {
        const int n = std::min(piece, count - done);
        for (int k = 0; k < c; ++k)
        {
            i[k] = in[k] + done;
            o[k] = out[k] + done;
            s[k] = secondary != nullptr ? secondary[k] + done : nullptr;
        }
        ProcessPiece(i, o, secondary != nullptr ? s : nullptr, n, c, states, fallback ? scratch : nullptr);
    }
}

bool Advanced::ReadsInputsDirectly(float* const* detector, float* const* in, float* const* out, int c) const
{
    // The copy of the input into the output comes before the detector is
    // read and before any output is written: without it no detector may be
    // an output, nor any input another channel's output.
    if (keepDetectorCopies)
        return false;
    for (int k = 0; k < c; ++k)
    {
        if (IsOneOf(detector[k], out, c))
            return false;
        for (int other = 0; other < c; ++other)
            if (other != k && in[k] == out[other])
                return false;
    }
    return true;
}

void Advanced::ProcessPiece(float** in, float** out, float** secondary, int n, int c, State** states, float* fallback)
{
    auto buffer = [&](int k)
    {
        return fallback != nullptr ? fallback + static_cast<std::ptrdiff_t>(k) * FallbackPiece
                                   : states[k]->detectorBuffer.GetData();
    };
    float** source = detectorFromSecondary && secondary != nullptr ? secondary : in;
    float* d[MaxChannels];
    std::copy(source, source + c, d);

    if (preprocessor.IsEnabled() || sideChainPlay)
    {
        // The listened side chain keeps its waveform: no three-phase magnitude.
        const char allowThreePhase = sideChainPlay ? 0 : 1;
        // A preprocessor that would only copy leaves the detector where it
        // is (the same values, one buffer fewer to fetch and fill), unless
        // the block writes that array before the detector is read.
        const bool copyOnly = !keepDetectorCopies && preprocessor.PassesThrough(allowThreePhase);
        for (int k = 0; k < c; ++k)
        {
            if (copyOnly && !IsOneOf(d[k], out, c))
                continue;
            float* b = buffer(k);
            preprocessor.ProcessSamples(states[k]->preprocessor, d[k], b, n, allowThreePhase);
            d[k] = b;
        }
    }

    // Without the look-ahead the gains multiply the input into the output in
    // one pass (sources), or the output after the input's copy there.
    float** sources = out;
    if (lookAheadActive)
    {
        // The gain follows the undelayed detector, also when it is the
        // output the delay is about to overwrite.
        for (int k = 0; k < c; ++k)
            if (IsOneOf(d[k], out, c))
            {
                float* b = buffer(k);
                std::copy(d[k], d[k] + n, b);
                d[k] = b;
            }
        for (int k = 0; k < c; ++k)
            states[k]->lookAheadLine.ProcessSamples(in[k], out[k], n);
    }
    else if (ReadsInputsDirectly(d, in, out, c))
        sources = in;
    else
        for (int k = 0; k < c; ++k)
            if (in[k] != out[k])
                std::copy(in[k], in[k] + n, out[k]);

    MDynamicsProcessor::State* base[MaxChannels];
    for (int k = 0; k < c; ++k)
        base[k] = states[k];
    MDynamicsProcessor::ProcessChannels(d, sources, out, n, c, base, link);

    if (sideChainPlay && preprocessor.sideChainEnabled)
        for (int k = 0; k < c; ++k)
            if (d[k] != out[k])
                std::copy(d[k], d[k] + n, out[k]);
}

void Advanced::ProcessChannelsSilence(int count, int channels, State** states)
{
    if (dynamicsOff || count <= 0 || channels <= 0)
        return;
    const int c = std::min(channels, MaxChannels);
    if (preprocessor.IsEnabled())
        for (int k = 0; k < c; ++k)
            ClearActiveStages(preprocessor, states[k]->preprocessor);
    if (std::fabs(link - 1.0) < 1e-10)
    {
        reportChannelCount = 1;
        ProcessSamplesSilence(*states[0], count);
        return;
    }
    reportChannelCount = c;
    for (int k = 0; k < c; ++k)
        ProcessSamplesSilence(*states[k], count);
}
