// Block processing of the grid: at the block's start a published schedule
// is taken (the modules it drops faded out first), then the running
// schedule's processors in order, each running its module's whole pipeline
// on resolved pointers (fading where a swap asked for it), the per-row
// latency steps and the output taps. Audio thread, under the grid's
// processing lock: nothing is allocated or freed and no lock is waited for
// (the modules' own pipelines only try theirs).

#include "MAccelerate.h"
#include "MIpp.h"
#include "core/MPluginFeedbackState.h"
#include "delays/MDelayShortBlock.h"
#include "kernels/MArrayKernels.h"
#include "modular/MAudioPluginModular.h"
#include "modular/MAudioPluginModularProcessor.h"
#include "modular/MModularSubPlugin.h"
#include "runtime/MException.h"

#include <algorithm>
#include <bit>
#include <cstdint>

namespace
{

void Copy(float const* from, float* to, int n)
{
    if (from == to || to == nullptr)
        return;
    if (from == nullptr)
        vDSP_vclr(to, 1, static_cast<vDSP_Length>(n));
    else
        ippsCopy_32f(from, to, n);
}

// A fade factor's bits, and those of 1.
std::uint32_t FloatBits(float value)
{
    return std::bit_cast<std::uint32_t>(value);
}
constexpr std::uint32_t UnitBits = 0x3f800000u;

void Zero(float* to, int n)
{
    if (to != nullptr)
        vDSP_vclr(to, 1, static_cast<vDSP_Length>(n));
}

// Bus 0 of in to bus 0 of out, channels 0 .. channels - 1.
void CopyBus(float** in, float** out, int channels, int n)
{
    for (int c = 0; c < channels; ++c)
        Copy(in != nullptr ? in[c] : nullptr, out[c], n);
}

} // namespace

// ---------------------------------------------------------------------------
// the block

void MAudioPluginModular::ProcessBasicPlugin(float** in, float** out, int count)
{
    int const channels = processingChannels;
    int const stride = channelSlots;
    if (out == nullptr || count <= 0)
        return;
    if (inputBusCount < 1)
        in = nullptr;
    if (subPlugins.GetCount() == 0)
    {
        CopyBus(in, out, channels, count);
        return;
    }
    PostSwitchCompile();
    TakeSchedule();
    if (running == nullptr)
    {
        // Nothing compiled yet (no set-up): the input passes.
        CopyBus(in, out, channels, count);
        return;
    }
    Schedule const& schedule = *running;
    if (schedule.passThrough.GetCount() > 0 && schedule.passThrough[0] != 0)
        CopyBus(in, out, channels, count);
    else if (schedule.processors.GetCount() == 0)
    {
        for (int c = 0; c < channels; ++c)
            Zero(out[c], count);
        return;
    }

    ProcessingParams params;
    params.plugin = this;
    params.inputs = in;
    params.outputs = out;
    params.samples = count;
    params.channels = channels;
    params.stride = stride;
    params.laneBuffers = nullptr;
    for (int i = 0; i < schedule.processors.GetCount(); ++i)
        schedule.processors[i]->Process(params);

    if (schedule.clearBeforeTaps != 0)
        for (int c = 0; c < channels; ++c)
            Zero(out[c], count);
    AddOutputTaps(tempBuffers, out, count);
}

void MAudioPluginModular::AddOutputTaps(MTempBuffers& buffers, float** out, int count)
{
    if (running == nullptr)
        return;
    MStaticList<OutputTap, 0> const& outputTaps = running->outputTaps;
    int const buses = outputBusCount > 0 ? outputBusCount : 1;
    for (int t = 0; t < outputTaps.GetCount(); ++t)
    {
        OutputTap const& tap = outputTaps[t];
        for (int c = 0; c < processingChannels; ++c)
            if (float* const target = out[(tap.lane % buses) * channelSlots + c])
                vDSP_vadd(buffers.Get(tap.bufferLane, c, tap.half), 1, target, 1, target, 1,
                          static_cast<vDSP_Length>(count));
    }
}

// ---------------------------------------------------------------------------
// one module

void MAudioPluginModular::Processor::NoteHostRouting()
{
    runningInputs = effectiveInputs < inputBases.GetCount() ? effectiveInputs : inputBases.GetCount();
    runningOutputs = effectiveOutputs < outputBases.GetCount() ? effectiveOutputs : outputBases.GetCount();
    hostInputs = 0;
    hostOutputs = 0;
    for (int i = 0; i < inputHostIndices.GetCount(); ++i)
        if (inputHostIndices[i] >= 0)
            hostInputs = 1;
    for (int i = 0; i < outputHostIndices.GetCount(); ++i)
        if (outputHostIndices[i] >= 0)
            hostOutputs = 1;
}

void MAudioPluginModular::Processor::PassInputs(float* const* in, float* const* out, int inputs, int outputs,
                                                int samples, int channels, int stride, bool clearAll)
{
    for (int k = 0; k < outputs; ++k)
        for (int c = 0; c < channels; ++c)
        {
            float* const target = out[k * stride + c];
            if (!clearAll && k < inputs && in != nullptr)
                Copy(in[k * stride + c], target, samples);
            else
                Zero(target, samples);
        }
}

void MAudioPluginModular::Processor::Process(ProcessingParams& params)
{
    MModularSubPlugin& m = *module;
    MAudioPlugin& p = *m.plugin;
    int const n = params.samples;
    int const channels = params.channels;
    int const stride = params.stride;
    int const inputs = runningInputs;
    int const outputs = runningOutputs;
    bool const bypassed = p.bypass.IsOn();
    float* const silence = plugin->silence.GetData();
    // The pair the processor before metered last; whatever this one does
    // next may write it.
    float* const meteredFirst = params.meteredFirst;
    float* const meteredSecond = params.meteredSecond;
    params.meteredFirst = nullptr;

    // The block's own arrays, where the routing reads or writes them. A
    // module routed through lanes alone, on a block of every slot's
    // channels, finds nothing to change here.
    bool const monoSlots = channels == 1 && stride > 1;
    if ((hostInputs | hostOutputs) != 0 || monoSlots)
    {
        if (hostInputs != 0 || monoSlots)
            for (int j = 0; j < inputs; ++j)
            {
                if (inputHostIndices[j * stride] >= 0)
                    for (int c = 0; c < channels; ++c)
                        inputPointers[j * stride + c] =
                            params.inputs != nullptr ? params.inputs[inputHostIndices[j * stride + c]] : silence;
                if (monoSlots)
                    inputPointers[j * stride + 1] = inputPointers[j * stride];
            }
        if (hostOutputs != 0 || monoSlots)
            for (int k = 0; k < outputs; ++k)
            {
                bool const direct = outputHostIndices[k * stride] >= 0;
                if (direct)
                    for (int c = 0; c < channels; ++c)
                        outputPointers[k * stride + c] = params.outputs[outputHostIndices[k * stride + c]];
                if (monoSlots)
                {
                    if (!direct)
                        outputPointers[k * stride + 1] = outputPointers[k * stride];
                    else if (p.minimumChannelCount >= 2)
                        outputPointers[k * stride + 1] = plugin->discard.GetData();
                }
            }
    }

    // A module neither fading in nor out (nearly every block) has both
    // factors at exactly 1: one test of their bits stands for the float
    // comparisons below (1 has one representation, and a NaN is not it).
    bool const steady = ((FloatBits(m.fadeGain) ^ UnitBits) | (FloatBits(m.fadeTarget) ^ UnitBits)) == 0;
    if ((bypassed && m.dwb != 0) || (!steady && m.fadeGain <= 0.0f && m.fadeTarget <= 0.0f))
    {
        // Skipped while bypassed (or faded out for a swap): its outputs
        // carry its inputs, so that the lanes do not repeat an old block,
        // and the row is still aligned.
        PassInputs(inputPointers.GetData(), outputPointers.GetData(), inputs, outputs, n, channels, stride,
                   inputs == 0);
        if (latencyStep)
            latencyStep->Process(params);
        return;
    }

    // Fading (a swap added or drops it): its inputs are kept, since the
    // outputs may be the same buffers.
    bool const fading = !steady;
    int const kept = inputs < outputs ? inputs : outputs;
    float* const keep = plugin->fadeScratch.GetData();
    // The division only while fading: the usual block does not need it.
    bool const canFade = fading && keep != nullptr &&
                         n <= plugin->fadeScratch.GetCount() / (stride > 0 && outputs > 0 ? stride * outputs : 1);
    if (canFade)
        for (int k = 0; k < kept; ++k)
            for (int c = 0; c < channels; ++c)
                Copy(inputPointers[k * stride + c], keep + static_cast<std::size_t>(k * stride + c) * n, n);

    // What this block's input meters' update read and left, when it took
    // one: the output meters of a module whose output is its input repeat it.
    MAudioPluginBase::MeterPairStep const* inputStep = nullptr;
    if (!bypassed && inputs > 0)
    {
        // The block the processor before wrote, as it measured it: a stereo
        // input on the same pair of buffers (nothing ran in between).
        float** const in = inputPointers.GetData();
        if (channels == 2 && meteredFirst != nullptr && in[0] == meteredFirst && in[1] == meteredSecond &&
            params.meteredSamples == n)
        {
            if (m.ProcessMetersSrcOfPeak(in, n, params.meteredPeak, params.meteredStep))
                inputStep = &params.meteredStep;
        }
        else if (m.ProcessMetersSrc(in, n, channels, params.inputStep))
            inputStep = &params.inputStep;
    }
    bool failed = false;
    try
    {
        p.Full_Process(inputs > 0 ? inputPointers.GetData() : nullptr, outputPointers.GetData(), n,
                       plugin->GetTransport());
    }
    catch (MException const&)
    {
        failed = true;
    }
    catch (...)
    {
        MReportUnexpectedException("MAudioPluginModular::Processor::Process plugin");
        failed = true;
    }
    if (failed || m.mute != 0)
        PassInputs(nullptr, outputPointers.GetData(), 0, outputs, n, channels, stride, true);
    if (canFade)
        Crossfade(keep, kept, outputs, n, channels, stride);
    else if (fading)
        m.fadeGain = m.fadeTarget;
    if (!failed && !bypassed)
    {
        float** const out = outputPointers.GetData();
        // The module's own output clamp measured the stereo output it left,
        // when nothing has written it since (a mute or a crossfade would).
        MAudioPlugin::MeasuredOutput const& measured = p.GetMeasuredOutput();
        bool const known = channels == 2 && out != nullptr && m.mute == 0 && !canFade && measured.first == out[0] &&
                           measured.second == out[1] && measured.samples == n;
        float peak = measured.peak;
        bool metered = false;
        // An output with the input's peak (a module that passed its input)
        // may repeat the input meters' update; the peak and the length are
        // compared here, the rest by the repeat.
        if (known && inputStep != nullptr && FloatBits(peak) == FloatBits(inputStep->peak) && inputStep->samples == n &&
            m.RepeatMetersDst(out, n, peak, *inputStep))
        {
            if (inputStep != &params.meteredStep)
                params.meteredStep = *inputStep;
            metered = true;
        }
        else
            metered = known ? m.ProcessMetersDstOfPeak(out, n, peak, params.meteredStep)
                            : m.ProcessMetersDst(out, n, channels, peak, params.meteredStep);
        if (metered && channels == 2 && outputs > 0)
        {
            params.meteredFirst = out[0];
            params.meteredSecond = out[1];
            params.meteredPeak = peak;
            params.meteredSamples = n;
        }
    }

    // The first output, scaled, into the shared feedback channel.
    if (m.feedbackChannel >= 0 && m.feedbackChannel < FeedbackChannels && outputs > 0)
        if (MPluginFeedbackState* const feedback = plugin->GetShared().GetFeedbackState())
        {
            MPluginFeedbackState::Channel& channel = feedback->channels[m.feedbackChannel];
            float const gain = static_cast<float>(m.feedbackGain);
            bool const overwrite = channel.Initialize(n, channels) != 0;
            for (int c = 0; c < channels; ++c)
            {
                float const* const source = outputPointers[c];
                float* const target = channel.GetArray(c);
                if (source == nullptr)
                    continue;
                if (overwrite)
                    vDSP_vsmul(source, 1, &gain, target, 1, static_cast<vDSP_Length>(n));
                else
                    MArray_MultiplyAdd_FloatPtr(target, source, n, gain);
            }
        }

    if (latencyStep)
    {
        // The step delays lanes in place.
        latencyStep->Process(params);
        params.meteredFirst = nullptr;
    }
}

void MAudioPluginModular::Processor::Crossfade(float const* kept, int inputs, int outputs, int n, int channels,
                                               int stride)
{
    MModularSubPlugin& m = *module;
    double const rate = plugin->sampleRate > 0.0 ? plugin->sampleRate : 48000.0;
    float const step = static_cast<float>(1.0 / std::max(FadeSeconds * rate, 1.0));
    float const from = m.fadeGain;
    float const target = m.fadeTarget;
    float g = from;
    for (int k = 0; k < outputs; ++k)
        for (int c = 0; c < channels; ++c)
        {
            float* const o = outputPointers[k * stride + c];
            if (o == nullptr)
                continue;
            float const* const dry = k < inputs ? kept + static_cast<std::size_t>(k * stride + c) * n : nullptr;
            g = from;
            for (int i = 0; i < n; ++i)
            {
                g = target > g ? std::min(g + step, target) : std::max(g - step, target);
                o[i] = g * o[i] + (1.0f - g) * (dry != nullptr ? dry[i] : 0.0f);
            }
        }
    if (outputs == 0)
        for (int i = 0; i < n; ++i)
            g = target > g ? std::min(g + step, target) : std::max(g - step, target);
    m.fadeGain = g;
}

// ---------------------------------------------------------------------------
// latency steps

void MAudioPluginModular::CopyLatencyLines(Schedule const& from, Schedule& to)
{
    // A row's lines carry on with what they held (the newest samples, as
    // many as both lengths allow), so that a recompile leaves no gap on the
    // lanes the row delays.
    float* const chunk = fadeScratch.GetData();
    int const chunkLength = fadeScratch.GetCount();
    if (chunk == nullptr || chunkLength <= 0)
        return;
    for (int i = 0; i < to.processors.GetCount(); ++i)
    {
        LatencyCompensation* const step = to.processors[i]->latencyStep.get();
        if (step == nullptr)
            continue;
        LatencyCompensation const* old = nullptr;
        for (int j = 0; j < from.processors.GetCount() && old == nullptr; ++j)
            if (from.processors[j]->latencyStep && from.processors[j]->latencyStep->row == step->row)
                old = from.processors[j]->latencyStep.get();
        if (old == nullptr)
            continue;
        for (int lane = 0; lane < step->delayLines.GetCount() && lane < old->delayLines.GetCount(); ++lane)
            for (int c = 0; c < step->delayLines[lane].GetCount() && c < old->delayLines[lane].GetCount(); ++c)
            {
                MDelay<float>& line = step->delayLines[lane][c];
                MDelay<float> const& before = old->delayLines[lane][c];
                int const length = line.GetDelayLength();
                int const had = before.GetDelayLength();
                if (length <= 1 || had <= 1 || lane >= step->laneDelays.GetCount() || step->laneDelays[lane] <= 0 ||
                    lane >= old->laneDelays.GetCount() || old->laneDelays[lane] <= 0)
                    continue;
                int const newest = std::min(length, had);
                // The new ring from its start: silence for what the old one
                // never held, then its newest samples, oldest first.
                line.SetPosition(0);
                for (int done = 0; done < length - newest;)
                {
                    int const k = std::min(chunkLength, length - newest - done);
                    std::fill_n(chunk, k, 0.0f);
                    line.WriteChunk(chunk, k);
                    done += k;
                }
                for (int done = 0; done < newest;)
                {
                    int const k = std::min(chunkLength, newest - done);
                    before.GetSamplesAndMultiply(had - newest + done, chunk, k, 1.0f, 0);
                    line.WriteChunk(chunk, k);
                    done += k;
                }
            }
    }
}

void MAudioPluginModular::LatencyCompensation::SizeDelayLines(int lanes, int channels)
{
    while (delayLines.GetCount() > lanes)
        delayLines.Delete(delayLines.GetCount() - 1);
    while (delayLines.GetCount() < lanes)
        delayLines.Add(MStaticListC<MDelay<float>, 2>());
    for (int lane = 0; lane < lanes; ++lane)
    {
        MStaticListC<MDelay<float>, 2>& lines = delayLines[lane];
        while (lines.GetCount() > channels)
            lines.Delete(lines.GetCount() - 1);
        while (lines.GetCount() < channels)
            lines.Add(MDelay<float>());
        int const delay = lane < laneDelays.GetCount() ? laneDelays[lane] : 0;
        if (delay > 0)
            for (int c = 0; c < channels; ++c)
                lines[c].SetCountZeroIfChanged(delay);
    }
    // The lines every block runs, as the block's walk of the lanes would
    // find them; the lists keep their sizes from here on.
    runningLines.Clear();
    int const running = laneDelays.GetCount() < delayLines.GetCount() ? laneDelays.GetCount() : delayLines.GetCount();
    for (int lane = 0; lane < running; ++lane)
    {
        if (laneDelays[lane] <= 0 || lane >= laneChannelPointers.GetCount() ||
            laneChannelPointers[lane].GetCount() == 0 || laneChannelPointers[lane][0].Get() == nullptr)
            continue;
        MStaticListC<MDelay<float>, 2>& lines = delayLines[lane];
        int const bus = laneInputBuses[lane];
        for (int c = 0; c < lines.GetCount() && c < laneChannelPointers[lane].GetCount(); ++c)
            if (float* const samples = laneChannelPointers[lane][c].Get())
                runningLines.Add(RunningLine{&lines[c], samples, bus, c});
    }
}

void MAudioPluginModular::LatencyCompensation::Process(ProcessingParams& params)
{
    int const n = params.samples;
    int const stride = params.stride;
    int const channels = params.channels;
    float* const* const inputs = params.inputs;
    RunningLine const* const end = runningLines.GetData() + runningLines.GetCount();
    for (RunningLine const* r = runningLines.GetData(); r != end; ++r)
    {
        if (r->channel >= channels)
            continue;
        float* const samples = r->samples;
        int const bus = r->bus;
        float const* const from = bus >= 0 && inputs != nullptr ? inputs[bus * stride + r->channel] : nullptr;
        if (from != nullptr && from != samples)
        {
            // The lane still carried the plug-in input: the line takes it
            // and hands the delayed samples to the lane's buffer in one
            // pass, as copying it in and delaying there in place would
            // leave them (a delay only moves samples).
            if (!MDelayShortBlock::Process(*r->line, from, samples, n))
                r->line->ProcessSamples(from, samples, n);
            continue;
        }
        // An input without samples enters as silence.
        if (bus >= 0)
            Copy(from, samples, n);
        if (!MDelayShortBlock::Process(*r->line, samples, samples, n))
            r->line->ProcessSamples(samples, n);
    }
}
