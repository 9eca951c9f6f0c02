// Renders pipeline scenarios through the offline harness into float32 files
// that the independent checker (core/check_render.py) compares with closed
// forms. CTest runs this writer first (with DRIFT_RENDER_DIR set), then the
// checker on the files; run alone it is skipped.
//
// Each scenario writes <name>.f32: channel after channel, frames float32
// little-endian; and one manifest line: name, kind, channels, frames, then
// key=value pairs the checker needs.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "CoreTestSupport.h"
#include "core/MChannelMode.h"
#include "support/plugin/HostHarness.h"

namespace
{
// The fixture holds one adapter at a time. A scenario runs Bind, sets the plug-in's fields, calls
// Prepare on the adapter, renders and then calls Write, so settings are in place before the stream
// is prepared.
class RenderScenarios : public CoreTest
{
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        // Without the variable, directory stays empty and the test body skips before a scenario
        // can write.
        char const* dir = std::getenv("DRIFT_RENDER_DIR");
        if (dir != nullptr)
        {
            directory = dir;
            manifest.open(directory + "/manifest.txt");
        }
    }

    // Assigning a new adapter destroys the previous one, so no scenario inherits delay lines or
    // fades from the one before. The returned reference lets the caller set fields before Prepare.
    ProbePlugin& Bind(ProbePlugin::Mode mode, int latency)
    {
        adapter = std::make_unique<TestAdapter>();
        auto* plugin = new ProbePlugin(mode, latency);
        adapter->SetPlugin(*plugin, MStringT<60>("VST3"));
        // Several scenarios feed pure silence and still expect processing, so sleeping is off by
        // default. The sleep scenario turns it back on.
        plugin->disableOnSilence = 0;
        return *plugin;
    }

    // Renders frames of input in host blocks of block samples.
    std::vector<std::vector<float>> RenderAll(std::vector<std::vector<float>> const& input, int outputs, int frames,
                                              int block)
    {
        // Nothing is prepared or reset here, so a second call continues the stream of the first.
        // The crossfade scenario depends on that.
        std::vector<std::vector<float>> result(static_cast<std::size_t>(outputs));
        for (int done = 0; done < frames; done += block)
        {
            // The last block takes what is left: 8192 frames in blocks of 17 make 481 full blocks
            // (8177 frames) and one of 15.
            int const n = std::min(block, frames - done);
            std::vector<std::vector<float>> piece(input.size());
            for (std::size_t c = 0; c < input.size(); ++c)
                piece[c].assign(input[c].begin() + done, input[c].begin() + done + n);
            // The adapter must return at least as many channels as outputs, since they are indexed
            // below without a check.
            auto out = adapter->Render(piece, n);
            for (int c = 0; c < outputs; ++c)
                result[static_cast<std::size_t>(c)].insert(result[static_cast<std::size_t>(c)].end(),
                                                           out[static_cast<std::size_t>(c)].begin(),
                                                           out[static_cast<std::size_t>(c)].end());
        }
        return result;
    }

    void Write(std::string const& name, std::string const& kind, std::vector<std::vector<float>> const& channels,
               std::string const& keys)
    {
        // ASSERT_NE returns from this function when the file cannot be opened. The manifest line
        // comes last, so it is not written for such a file.
        std::FILE* file = std::fopen((directory + "/" + name + ".f32").c_str(), "wb");
        ASSERT_NE(file, nullptr);
        for (auto const& channel : channels)
            std::fwrite(channel.data(), sizeof(float), channel.size(), file);
        std::fclose(file);
        // The frame count is taken from the first channel, so all channels passed in must have the
        // same length. Tabs separate the columns, while the keys share the last column, separated
        // by spaces.
        manifest << name << '\t' << kind << '\t' << channels.size() << '\t'
                 << (channels.empty() ? 0 : channels[0].size()) << '\t' << keys << '\n';
    }

    // The phase starts at zero on each call, and the rate is fixed at the 48000 that the scenarios
    // prepare with. A 440 Hz block of 480 frames holds 4.4 periods, so tones from consecutive
    // calls do not join smoothly.
    static std::vector<float> Tone(int frames, double frequency, double amplitude)
    {
        std::vector<float> v(static_cast<std::size_t>(frames));
        for (int i = 0; i < frames; ++i)
            v[static_cast<std::size_t>(i)] =
                static_cast<float>(amplitude * std::sin(2.0 * M_PI * frequency * i / 48000.0));
        return v;
    }

    ManualTimer timer;
    MessageCapture messages;
    // Declared after timer and messages, so it is destroyed before them.
    std::unique_ptr<TestAdapter> adapter;
    std::string directory;
    std::ofstream manifest;
};

TEST_F(RenderScenarios, WriteForChecker)
{
    if (directory.empty())
        GTEST_SKIP() << "run through CTest's RenderScenarios tests";

    // Impulses: the peak lies at the full latency, for every host block and
    // factor, mono to stereo and stereo.
    for (int factorIndex : {0, 2, 3})
        for (int block : {1, 17, 512, 4096})
            for (int inputs : {1, 2})
            {
                ProbePlugin& plugin = Bind(ProbePlugin::Pass, 96);
                plugin.oversamplingNormal.SetIndex(factorIndex);
                ServiceEvents();
                adapter->Prepare(48000.0, inputs, 2, 4096);
                // With blocks of 1 each frame costs a render call, so that case is cut to 1024
                // calls.
                int const frames = block == 1 ? 1024 : 8192;
                std::vector<std::vector<float>> input(static_cast<std::size_t>(inputs),
                                                      std::vector<float>(static_cast<std::size_t>(frames), 0.0f));
                // With two inputs the second stays silent, so the impulse enters through the first
                // channel alone.
                input[0][0] = 1.0f;
                auto out = RenderAll(input, 2, frames, block);
                // Factor and latency are read back from the plug-in after rendering, so the
                // checker gets the values in effect and not the index that was requested.
                std::string const name = "impulse_k" + std::to_string(plugin.oversamplingFactor) + "_b" +
                                         std::to_string(block) + "_in" + std::to_string(inputs);
                Write(name, "impulse", out,
                      "latency=" + std::to_string(plugin.GetFull_Latency()) +
                          " factor=" + std::to_string(plugin.oversamplingFactor) + " inputs=" + std::to_string(inputs));
            }

    // The bypass crossfade: processed 1.0, dry 0.0, switched on at a block
    // start, in host blocks of 17.
    {
        ProbePlugin& plugin = Bind(ProbePlugin::WriteLevel, 0);
        plugin.constantOutput = 1.0f;
        adapter->Prepare(48000.0, 2, 2, 512);
        // Ten blocks are rendered with bypass off and thrown away, so the switch meets a running
        // stream and not its first block.
        RenderAll({std::vector<float>(170, 0.0f), std::vector<float>(170, 0.0f)}, 2, 170, 17);
        plugin.SetBypass(1);
        // The 3400 frames are 200 blocks of 17, about 71 ms, and the first written frame is the
        // first one after the switch.
        auto out = RenderAll({std::vector<float>(3400, 0.0f), std::vector<float>(3400, 0.0f)}, 2, 3400, 17);
        Write("crossfade_on", "crossfade", out, "rate=48000 direction=off");
    }

    // Channel modes on a pass-through module with a latency of 16 samples.
    for (int mode = 0; mode <= MChannelMode::StereoZeroMono; ++mode)
    {
        ProbePlugin& plugin = Bind(ProbePlugin::Pass, 16);
        plugin.channelMode = mode;
        adapter->Prepare(48000.0, 2, 2, 512);
        // The channels differ in frequency and level, so a swap, a sum or a muted side can be told
        // apart in the output.
        std::vector<std::vector<float>> input = {Tone(2048, 440.0, 0.5), Tone(2048, 1000.0, 0.3)};
        auto out = RenderAll(input, 2, 2048, 512);
        // Inputs come first, then outputs, so the checker has its reference in the same file.
        std::vector<std::vector<float>> both = {input[0], input[1], out[0], out[1]};
        Write("mode_" + std::to_string(mode), "mode", both, "mode=" + std::to_string(mode) + " latency=16");
    }

    // 5.1 with two channels disabled: every channel leaves latency-aligned.
    {
        ProbePlugin& plugin = Bind(ProbePlugin::Pass, 8);
        plugin.defaultChannelCount = 8;
        plugin.channelMode = MChannelMode::Surround;
        plugin.surround.Resize(8);
        plugin.surround.enabled[1] = 0;
        plugin.surround.enabled[4] = 0;
        adapter->Prepare(48000.0, 6, 6, 512);
        std::vector<std::vector<float>> input;
        // Each channel gets its own tone, from 200 Hz at 0.1 up to 1200 Hz at 0.6, so a misrouted
        // channel is recognisable.
        for (int c = 0; c < 6; ++c)
            input.push_back(Tone(1024, 200.0 * (c + 1), 0.1 * (c + 1)));
        auto out = RenderAll(input, 6, 1024, 17);
        std::vector<std::vector<float>> both = input;
        both.insert(both.end(), out.begin(), out.end());
        // The file holds twelve channels; channels=6 tells where the inputs end and the outputs
        // begin.
        Write("surround_51", "surround", both, "latency=8 channels=6");
    }

    // Sleep timing: one second of tone, then silence; per host block of 480
    // whether the plug-in sleeps afterwards.
    {
        ProbePlugin& plugin = Bind(ProbePlugin::Pass, 0);
        plugin.disableOnSilence = 1;
        // 4800 samples are 0.1 s, or ten host blocks of 480.
        plugin.silenceSamples = 4800;
        adapter->Prepare(48000.0, 2, 2, 480);
        std::vector<float> asleep;
        int const blocks = 400;
        for (int b = 0; b < blocks; ++b)
        {
            std::vector<float> v = b < 100 ? Tone(480, 440.0, 0.5) : std::vector<float>(480, 0.0f);
            adapter->Render({v, v}, 480);
            // The flag is read after the render call, so entry b is the state at the end of block
            // b. The file holds 400 such flags, not audio.
            asleep.push_back(plugin.asleep ? 1.0f : 0.0f);
        }
        Write("sleep", "sleep", {asleep}, "rate=48000 block=480 loud_blocks=100 silence_samples=4800");
    }

    // Cut lists: 512-sample blocks with a sub-block size of 32 and a MIDI
    // event at offset 100.
    {
        ProbePlugin& plugin = Bind(ProbePlugin::WriteLevel, 0);
        plugin.forcedSubBlockSize = 32;
        adapter->Prepare(48000.0, 2, 2, 512);
        adapter->Render({std::vector<float>(512, 0.0f), std::vector<float>(512, 0.0f)}, 512);
        // The records of the first block are dropped, so the lists describe just the block with
        // the event.
        plugin.subBlocks.clear();
        plugin.subBlockOffsets.clear();
        // A note-on on the first MIDI channel, key 60, velocity 100. The cast is needed because
        // 0x90 does not fit a signed char and would be a narrowing error in the braces.
        char note[4] = {static_cast<char>(0x90), 60, 100, 0};
        plugin.ScheduleMIDIEvent(100, note);
        adapter->Render({std::vector<float>(512, 0.0f), std::vector<float>(512, 0.0f)}, 512);
        // Starts and lengths pair up by index: one entry in each list per sub-block.
        std::vector<float> starts(plugin.subBlockOffsets.begin(), plugin.subBlockOffsets.end());
        std::vector<float> lengths(plugin.subBlocks.begin(), plugin.subBlocks.end());
        Write("cuts", "cuts", {starts, lengths}, "block=512 size=32 event=100");
    }

    // The busy path while a test thread holds the processing lock: the dry
    // input leaves unchanged.
    {
        ProbePlugin& plugin = Bind(ProbePlugin::WriteLevel, 0);
        plugin.constantOutput = 1.0f;
        adapter->Prepare(48000.0, 2, 2, 512);
        // The hand-off counts up: 0 is not started, 1 means the holder has the lock, 2 tells it to
        // let go.
        std::atomic<int> stage{0};
        std::thread holder(
            [&]
            {
                MLockerT<1> lock(plugin.GetProcessingLock());
                stage.store(1);
                while (stage.load() != 2)
                    std::this_thread::yield();
            });
        // Without this wait the render could begin before the lock is taken and go down the normal
        // path.
        while (stage.load() != 1)
            std::this_thread::yield();
        std::vector<std::vector<float>> input = {Tone(512, 300.0, 0.4), Tone(512, 700.0, 0.2)};
        auto out = RenderAll(input, 2, 512, 128);
        // Must come before join, because the holder spins until it sees 2.
        stage.store(2);
        holder.join();
        Write("busy", "busy", {input[0], input[1], out[0], out[1]}, "");
    }

    // Transport off and on: the position the plug-in works with per block.
    {
        ProbePlugin& plugin = Bind(ProbePlugin::WriteLevel, 0);
        adapter->Prepare(48000.0, 2, 2, 512);
        std::vector<float> off;
        std::vector<float> on;
        for (int b = 0; b < 20; ++b)
        {
            adapter->Render({std::vector<float>(300, 0.0f), std::vector<float>(300, 0.0f)}, 300);
            off.push_back(static_cast<float>(plugin.GetTransport().position));
        }
        for (int b = 0; b < 20; ++b)
        {
            // The host transport is filled anew for each block, with positions from 16.0 to 20.75.
            // The first loop leaves it untouched.
            adapter->ResetHostTransport();
            adapter->hostTransport.tempo = 90.0;
            adapter->hostTransport.position = 16.0 + b * 0.25;
            adapter->Render({std::vector<float>(300, 0.0f), std::vector<float>(300, 0.0f)}, 300);
            on.push_back(static_cast<float>(plugin.GetTransport().position));
        }
        Write("transport", "transport", {off, on},
              "rate=48000 block=300 tempo_off=120 tempo_on=90 start_on=16 step_on=0.25");
    }
    // Closing flushes the buffered lines, so the manifest is complete on disk for the checker.
    manifest.close();
}
} // namespace
