// Block processing of the grid: the schedule's processors in order, each
// running its module's whole pipeline on resolved pointers, the per-row
// latency steps and the output taps. Audio thread, under the grid's
// processing lock: nothing is allocated and no lock is waited for (the
// modules' own pipelines only try theirs).

#include "MAccelerate.h"
#include "MIpp.h"
#include "core/MPluginFeedbackState.h"
#include "kernels/MArrayKernels.h"
#include "modular/MAudioPluginModular.h"
#include "modular/MAudioPluginModularProcessor.h"
#include "modular/MModularSubPlugin.h"
#include "runtime/MException.h"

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
    if (passThrough.GetCount() > 0 && passThrough[0] != 0)
        CopyBus(in, out, channels, count);
    else if (processors.GetCount() == 0)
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
    for (int i = 0; i < processors.GetCount(); ++i)
        processors[i]->Process(params);

    if (clearBeforeTaps != 0)
        for (int c = 0; c < channels; ++c)
            Zero(out[c], count);
    int const buses = outputBusCount > 0 ? outputBusCount : 1;
    for (int t = 0; t < outputTaps.GetCount(); ++t)
    {
        OutputTap const& tap = outputTaps[t];
        int const bus = tap.lane % buses;
        for (int c = 0; c < channels; ++c)
        {
            float* const target = out[bus * stride + c];
            if (target != nullptr)
                vDSP_vadd(tempBuffers.Get(tap.bufferLane, c, tap.half), 1, target, 1, target, 1,
                          static_cast<vDSP_Length>(count));
        }
    }
}

// ---------------------------------------------------------------------------
// one module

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
    int const inputs = m.effectiveInputCount < inputBases.GetCount() ? m.effectiveInputCount : inputBases.GetCount();
    int const outputs =
        m.effectiveOutputCount < outputBases.GetCount() ? m.effectiveOutputCount : outputBases.GetCount();
    bool const bypassed = p.bypass.IsOn();
    float* const silence = plugin->silence.GetData();

    // The block's own arrays, where the routing reads or writes them.
    for (int j = 0; j < inputs; ++j)
    {
        if (inputHostIndices[j * stride] >= 0)
            for (int c = 0; c < channels; ++c)
                inputPointers[j * stride + c] =
                    params.inputs != nullptr ? params.inputs[inputHostIndices[j * stride + c]] : silence;
        if (channels == 1 && stride > 1)
            inputPointers[j * stride + 1] = inputPointers[j * stride];
    }
    for (int k = 0; k < outputs; ++k)
    {
        bool const direct = outputHostIndices[k * stride] >= 0;
        if (direct)
            for (int c = 0; c < channels; ++c)
                outputPointers[k * stride + c] = params.outputs[outputHostIndices[k * stride + c]];
        if (channels == 1 && stride > 1)
        {
            if (!direct)
                outputPointers[k * stride + 1] = outputPointers[k * stride];
            else if (p.minimumChannelCount >= 2)
                outputPointers[k * stride + 1] = plugin->discard.GetData();
        }
    }

    if (bypassed && m.dwb != 0)
    {
        // Skipped while bypassed: its outputs carry its inputs, so that the
        // lanes do not repeat an old block, and the row is still aligned.
        PassInputs(inputPointers.GetData(), outputPointers.GetData(), inputs, outputs, n, channels, stride,
                   inputs == 0);
        if (latencyStep)
            latencyStep->Process(params);
        return;
    }

    if (!bypassed && inputs > 0)
        m.ProcessMetersSrc(inputPointers.GetData(), n, channels);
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
    if (!failed && !bypassed)
        m.ProcessMetersDst(outputPointers.GetData(), n, channels);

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
        latencyStep->Process(params);
}

// ---------------------------------------------------------------------------
// latency steps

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
}

void MAudioPluginModular::LatencyCompensation::Process(ProcessingParams& params)
{
    int const n = params.samples;
    int const stride = params.stride;
    int const lanes = laneDelays.GetCount() < delayLines.GetCount() ? laneDelays.GetCount() : delayLines.GetCount();
    for (int lane = 0; lane < lanes; ++lane)
    {
        int const delay = laneDelays[lane];
        if (delay <= 0 || laneChannelPointers[lane].GetCount() == 0 || laneChannelPointers[lane][0].Get() == nullptr)
            continue;
        MStaticListC<MDelay<float>, 2>& lines = delayLines[lane];
        int const channels = params.channels < lines.GetCount() ? params.channels : lines.GetCount();
        int const bus = laneInputBuses[lane];
        for (int c = 0; c < channels; ++c)
        {
            float* const samples = laneChannelPointers[lane][c].Get();
            if (samples == nullptr)
                continue;
            // The lane still carried the plug-in input: it enters its buffer.
            if (bus >= 0)
                Copy(params.inputs != nullptr ? params.inputs[bus * stride + c] : nullptr, samples, n);
            lines[c].SetCountZeroIfChanged(delay);
            lines[c].ProcessSamples(samples, n);
        }
    }
}
