#pragma once

// The offline host harness: what a test needs to drive a plug-in through the
// host-interface layer the way a host adapter does, without a host, a window
// system or a wall clock.
//
//  - ManualClock switches the plug-in clock (MPlatformMilliseconds) to a
//    value the test sets, for the life of the object.
//  - ManualTimer stands in for the window system's main-thread timer: it
//    installs its MPluginTimers (and empties their slot after), and Advance(ms) moves the
//    manual clock on in steps, firing every timer that falls due, in order.
//    Create it before the adapter (the adapter starts its timer when it is
//    constructed).
//  - TestAdapter is an MAudioPluginInterface whose host side only records:
//    every host call (gestures, values, MIDI out, latency, names, preset
//    notices, bypass, editor size) lands in `log` with the clock time.
//    Prepare() runs the adapter's set-up sequence; Render() feeds a block
//    from channel vectors and returns the outputs.
//  - ProbePlugin is a plug-in with a settable latency, tail and
//    silence-detection length, one continuous parameter ("Level") whose
//    processing value it writes to every output channel as DC (or, in pass
//    mode, it copies input to output delayed by its latency), and records of
//    what its DSP saw: sub-block lengths, MIDI events with their sub-block
//    position.
//  - MessageCapture collects the texts the core shows (message boxes, fatal
//    errors) instead of showing them.
//
// Everything runs on the calling thread; nothing here is real time safe (the
// logs allocate) except ProbePlugin's DSP, which only writes into buffers
// sized at set-up.

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "core/MAudioPlugin.h"
#include "core/MAudioPluginInterface.h"
#include "parameters/MParameter.h"

// Switches the plug-in clock to manual time for the life of the object.
class ManualClock
{
public:
    explicit ManualClock(std::int64_t start = 1000000);
    ~ManualClock();
    ManualClock(ManualClock const&) = delete;
    ManualClock& operator=(ManualClock const&) = delete;

    void Set(std::int64_t milliseconds);
    void Advance(std::int64_t milliseconds);
    std::int64_t Now() const;
};

// The window system's timer, driven by hand. Owns a ManualClock.
class ManualTimer
{
public:
    explicit ManualTimer(std::int64_t start = 1000000);
    ~ManualTimer();
    ManualTimer(ManualTimer const&) = delete;
    ManualTimer& operator=(ManualTimer const&) = delete;

    // Moves the clock on by milliseconds, firing due timers as it passes
    // their times.
    void Advance(std::int64_t milliseconds);
    int GetRunningCount() const;
    ManualClock& GetClock() { return clock; }

private:
    ManualClock clock;
};

// Collects shown messages and fatal errors while it lives.
class MessageCapture
{
public:
    MessageCapture();
    ~MessageCapture();
    MessageCapture(MessageCapture const&) = delete;
    MessageCapture& operator=(MessageCapture const&) = delete;

    std::vector<std::string> messages;
    std::vector<std::string> errors;
};

// One recorded host call.
struct HostCall
{
    std::int64_t time;
    std::string
        kind;  // "Start", "Perform", "Change", "Finish", "MIDI", "Latency", "Names", "Preset", "Bypass", "EditorSize"
    int index; // parameter index, MIDI offset or latency
    double value; // ratio, or the first MIDI bytes packed
};

// A host adapter that records what the plug-in asks of its host.
class TestAdapter : public MAudioPluginInterface
{
public:
    TestAdapter() = default;

    void StartAutomation(int index) override;
    void PerformAutomation(int index, double ratio) override;
    void ChangeParameterValue(int index, double ratio) override;
    void FinishAutomation(int index) override;
    void SendBypassAutomation(char on) override;
    void GenerateMIDIEvent(int offset, char* message) override;
    void ReportLatency(int samples) override;
    void UpdateParameterNames() override;
    void NotifyPresetChanged() override;
    bool ChangeEditorSize(MVector2DT<int> size) override;

    // The adapter's set-up sequence: sample rate, channels, maximum block,
    // offline state, Setup(false).
    void Prepare(double rate, int inputs, int outputs, int maxBlock, bool offline = false);
    // Runs one block of ProcessAudio with inputs[bus * S + c] (missing
    // channels null) and returns the outputs (outputChannels per bus).
    // Transport is reset to unknown, then filled by the callback if given.
    std::vector<std::vector<float>> Render(std::vector<std::vector<float>> const& inputs, int samples);

    // Calls of one kind, in order.
    std::vector<HostCall> Calls(std::string const& kind) const;
    void ClearLog() { log.clear(); }

    std::vector<HostCall> log;
    std::vector<std::vector<std::uint8_t>> midiOut;
};

// A continuous parameter with plain edited and processing ratios.
class ProbeParameter : public MParameterWithGUI
{
public:
    ProbeParameter(MPlugin* plugin, char const* name, double initial = 0.0);

    double GetParameterEdited() override { return edited.load(std::memory_order_relaxed); }
    double GetParameterProcessing() override { return processing.load(std::memory_order_relaxed); }
    bool SetParameterEdited(double ratio) override;
    bool SetParameterProcessing(double ratio) override;
    void InitializeByEdited() override
    {
        processing.store(edited.load(std::memory_order_relaxed), std::memory_order_relaxed);
    }

    // Atomic as the framework's own parameters are: blocks read them while
    // the main thread edits and loads.
    std::atomic<double> edited{0.0};
    std::atomic<double> processing{0.0};
};

// The probe plug-in (see the file comment).
class ProbePlugin : public MAudioPlugin
{
public:
    enum Mode
    {
        WriteLevel, // every output channel = the level's processing value
        Pass        // output = input delayed by the latency (processing samples)
    };

    explicit ProbePlugin(Mode mode = WriteLevel, int latencySamples = 0, int tailSamples = -1);

    int GetLatency() override { return latency; }
    int GetTailSamples() override { return tail; }
    int GetSilenceDetectionSamples() override { return silenceSamples; }
    void ProcessBasicPlugin(float** in, float** out, int n) override;
    void Setup_Locked() override;
    // Forces the sub-block and fine sizes when forcedSubBlockSize > 0.
    void PreProcessAudioInitial(int n) override;
    void LoadUpdate() override {}
    void LoadUpdateGUI() override {}
    // What the DSP saw.
    void ProcessNote(MMIDINoteParams& params) override;

    Mode mode;
    int latency;
    int tail;
    int silenceSamples = 0;
    // Sub-block lengths of every ProcessBasicPlugin call since the last
    // clear, and the sub-block offset each started at.
    std::vector<int> subBlocks;
    std::vector<int> subBlockOffsets;
    // Notes seen: (sub-block offset at the time, note number).
    std::vector<std::pair<int, int>> notes;
    bool throwOnInitialize = false;
    int forcedSubBlockSize = 0;
    // In WriteLevel mode: written instead of the level when not NaN.
    float constantOutput = __builtin_nanf("");
    int setups = 0;
    ProbeParameter level;

private:
    void InitializePluginFeatures() override;
    // Per channel, the delay line of the pass mode.
    std::vector<std::vector<float>> lines;
    std::vector<int> linePositions;
};

// Parameters for a plug-in without a module.
MPluginCreateParams& ProbeParams();
