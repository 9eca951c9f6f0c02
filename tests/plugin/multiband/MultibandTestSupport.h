/*
 * Supplies a small multiband plug-in with predictable bands and a rig that readies it for a test.
 * The band's reports are plain fields, so a test can set a latency, tail or silence figure and
 * compute by hand what the multiband base must make of it. The rig creates the plug-in, attaches
 * it to the adapter, initializes it and prepares it for a rate and block size, in that order.
 * Blocks then go through the adapter into the base and on to the bands. A latency changed after
 * that needs another Setup before audio runs, since the delay lines are sized there.
 */
#pragma once

// A multiband test module: six band plug-ins that pass their input on,
// delayed by a settable latency and scaled by a settable factor, with one
// parameter of their own ("Drive") for the host list and the band linking.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "MPluginCreateParams.h"
#include "core/MAudioPlugin.h"
#include "events/MDeferredNotification.h"
#include "events/MEvent.h"
#include "plugin/events/PluginEventTestSupport.h"
#include "multiband/MAudioPluginMB.h"
#include "parameters/MParameterDouble.h"
#include "support/plugin/HostHarness.h"
#include "values/MValuePercents.h"

// The static object is made on the first call and lives until the process ends, so each plug-in
// built from the reference can rely on it.
inline MPluginCreateParams& MultibandParams()
{
    static MPluginCreateParams params(nullptr, "MultibandTest", "Tests");
    return params;
}

class TestBand : public MAudioPlugin
{
public:
    explicit TestBand(MPluginCreateParams& params) : MAudioPlugin(params) {}

    void InitializePluginFeatures() override
    {
        MAudioPlugin::InitializePluginFeatures();
        drive.SetD(this, "Drive", "Drive", "");
    }
    int GetLatency() override { return latency; }
    int GetTailSamples() override { return tail; }
    int GetSilenceDetectionSamples() override { return silence; }
    void Setup_Locked() override
    {
        MAudioPlugin::Setup_Locked();
        // There is one line per channel for up to 16 channels, each as long as the latency.
        // Without latency a line still has one element, though the processing does not use it
        // then.
        lines.assign(16, std::vector<float>(static_cast<std::size_t>(latency > 0 ? latency : 1), 0.0f));
        positions.assign(16, 0);
    }
    void ProcessBasicPlugin(float** in, float** out, int n) override
    {
        ++blocks;
        int const s = channelSlots;
        // The bound of 16 matches the number of lines made in Setup_Locked, so both must change
        // together.
        for (int c = 0; c < dspChannels && c < 16; ++c)
        {
            float const* x = in[c];
            float* y = out[c];
            if (x == nullptr || y == nullptr)
                continue;
            (void)s;
            for (int i = 0; i < n; ++i)
            {
                // The input is read before the output is written, so the two may be the same
                // buffer.
                float const v = x[i] * factor;
                if (latency <= 0)
                    y[i] = v;
                else
                {
                    std::vector<float>& line = lines[static_cast<std::size_t>(c)];
                    int& p = positions[static_cast<std::size_t>(c)];
                    // The old sample is taken out before the new one goes into the same slot,
                    // which makes the delay exactly the latency. With a latency of 3 the position
                    // runs 0, 1, 2, 0, and the sample stored at step 0 comes out at step 3.
                    y[i] = line[static_cast<std::size_t>(p)];
                    line[static_cast<std::size_t>(p)] = v;
                    p = (p + 1) % latency;
                }
            }
        }
    }
    void LoadUpdate() override {}
    void LoadUpdateGUI() override {}

    int latency = 0;
    int tail = 0;
    int silence = 0;
    float factor = 1.0f;
    int blocks = 0;
    MParameterDoubleT<MValuePercents, double> drive;

private:
    std::vector<std::vector<float>> lines;
    std::vector<int> positions;
};

class TestMultiband : public MAudioPluginMB
{
public:
    explicit TestMultiband(std::uint16_t flags = 0x4168, int bands = 6) : MAudioPluginMB(MultibandParams())
    {
        multibandFlags = flags;
        CreateBandPlugins<TestBand>(bands, 0);
    }
    // The cast holds because the constructor creates the bands as TestBand. It reaches inactive
    // bands too.
    TestBand& Band(int i) { return static_cast<TestBand&>(GetBandPlugin(i)); }
    void LoadUpdate() override {}
    void LoadUpdateGUI() override {}
};

// The module bound to a recording adapter, prepared for a rate.
struct MultibandRig
{
    explicit MultibandRig(std::uint16_t flags = 0x4168, int channels = 2, double rate = 48000.0, int block = 256)
    {
        adapter = std::make_unique<TestAdapter>();
        plugin = new TestMultiband(flags);
        plugin->disableOnSilence = 0;
        adapter->SetPlugin(*plugin, MStringT<60>("VST3"));
        adapter->InterfaceInitialized();
        adapter->Prepare(rate, channels, channels, block);
        this->channels = channels;
    }
    // Sets up again after band settings changed (latencies, counts, types).
    void Setup() { plugin->Setup(); }
    std::vector<std::vector<float>> Render(std::vector<std::vector<float>> const& in)
    {
        // The length is taken from the first channel, so there must be at least one and the others
        // need to be as long.
        return adapter->Render(in, static_cast<int>(in[0].size()));
    }

    // Members are destroyed in reverse order, so the adapter goes before the message capture and
    // the timer, which were there before it was made.
    ManualTimer timer;
    MessageCapture messages;
    std::unique_ptr<TestAdapter> adapter;
    TestMultiband* plugin = nullptr;
    int channels = 2;
};

inline std::string Ascii(MStringBase const& text)
{
    std::string out;
    // Keeps the low seven bits of each character. Plain ASCII passes unchanged, but another
    // character turns into a different one: 0xE9 becomes 0x69, the letter i.
    for (int i = 0; i < text.GetLength(); ++i)
        out += static_cast<char>(static_cast<char16_t>(text[i]) & 0x7f);
    return out;
}
