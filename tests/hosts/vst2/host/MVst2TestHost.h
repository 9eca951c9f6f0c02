#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "Vst2Abi.h"

// A small VST2 host for tests: loads a module file with dlopen, creates an
// effect through VSTPluginMain with a host callback that records every call
// and answers the version, product string, process level and time queries
// as the test sets them, and drives the effect through its dispatcher and
// process entries. Text calls run on guarded buffers: bytes beyond the size
// a call may write are checked afterwards.
//
// One host object per effect; not thread-safe, except that the effect may
// call the callback from the host's audio and main threads at once: it
// records calls and time requests under a lock (read them through
// CopyCalls meanwhile), and with recordCalls cleared it writes nothing and
// allocates nothing. The callback finds its host
// through the effect record's user field (set right after creation) or,
// during VSTPluginMain, through the host being constructed.
class MVst2TestHost
{
public:
    struct HostCall
    {
        std::int32_t opcode;
        std::int32_t index;
        std::intptr_t value;
        float opt;
    };

    MVst2TestHost() = default;
    MVst2TestHost(MVst2TestHost const&) = delete;
    MVst2TestHost& operator=(MVst2TestHost const&) = delete;
    ~MVst2TestHost();

    // dlopen and dlsym of VSTPluginMain (or, as older Linux modules name
    // it, main); false with the loader's message in error.
    bool Load(std::string const& path);
    // An entry linked into the test itself instead of a loaded file.
    void UseEntry(Vst2::AEffect* (*function)(Vst2::HostCallback)) noexcept { entry = function; }
    // VSTPluginMain with this host's callback; the effect or null.
    Vst2::AEffect* Create();
    // Sends the close opcode (the effect deletes itself); nothing without
    // an effect.
    void Close();
    // Closes and dlcloses.
    void Unload();

    // ---- driving the effect ------------------------------------------------
    std::intptr_t Dispatch(std::int32_t opcode, std::int32_t index = 0, std::intptr_t value = 0, void* ptr = nullptr,
                           float opt = 0.0f);
    // A text opcode on a buffer of 256 guard bytes: a write past the first
    // allowed bytes is counted in guardViolations; lastTextBytesWritten is
    // one past the last byte the effect changed (1 for a lone zero). The
    // answer is the text up to its zero, or up to allowed bytes.
    std::string DispatchText(std::int32_t opcode, std::int32_t index, int allowed);
    void ProcessReplacing(float** inputs, float** outputs, std::int32_t frames);
    void SetParameter(std::int32_t index, float value);
    float GetParameter(std::int32_t index);

    Vst2::AEffect* GetEffect() const noexcept { return effect; }
    std::string const& GetError() const noexcept { return error; }

    // ---- what the host answers ---------------------------------------------
    std::intptr_t version = 2400;
    std::string productString = "Driftchamber Test Host";
    std::string vendorString = "Tarvolin Tests";
    // Read by the callback on whatever thread the effect asks from.
    std::atomic<std::int32_t> processLevel{Vst2::ProcessLevel::Realtime};
    // False: the callback keeps no record (calls, time masks, received
    // events), so that it neither allocates nor races.
    bool recordCalls = true;
    bool hasTimeInfo = true;
    Vst2::VstTimeInfo timeInfo{};
    // Called on the automate opcode after it is recorded.
    std::function<void(std::int32_t index, float value)> onAutomate;
    // Called on the size-window opcode (width, height) after it is
    // recorded; the host answers 1 in any case.
    std::function<void(std::int32_t width, std::int32_t height)> onSizeWindow;

    // ---- what the host saw ---------------------------------------------------
    std::vector<HostCall> calls;
    std::vector<std::int32_t> timeMasks;
    std::vector<Vst2::VstMidiEvent> receivedEvents;
    int receivedBlocks = 0;
    int guardViolations = 0;
    int lastTextBytesWritten = 0;

    // The recorded calls, copied under the lock the callback records them
    // under: safe while the effect calls from another thread.
    std::vector<HostCall> CopyCalls() const;
    // The recorded opcodes, in order, as text ("1,33,13").
    std::string CallOpcodes() const;
    int CountCalls(std::int32_t opcode) const;

private:
    static std::intptr_t Callback(Vst2::AEffect* effect, std::int32_t opcode, std::int32_t index, std::intptr_t value,
                                  void* ptr, float opt);
    std::intptr_t Answer(std::int32_t opcode, std::int32_t index, std::intptr_t value, void* ptr, float opt);

    // Guards calls and timeMasks, which the callback may append to from
    // the audio thread and the main thread at once.
    mutable std::mutex recordLock;
    void* library = nullptr;
    Vst2::AEffect* (*entry)(Vst2::HostCallback) = nullptr;
    Vst2::AEffect* effect = nullptr;
    std::string error;
};

// A minimal JSON writer for golden dumps: objects and arrays of strings,
// integers, numbers and booleans, two-space indentation, keys in the order
// written.
class MJsonWriter
{
public:
    MJsonWriter& BeginObject(char const* key = nullptr);
    MJsonWriter& EndObject();
    MJsonWriter& BeginArray(char const* key = nullptr);
    MJsonWriter& EndArray();
    MJsonWriter& String(char const* key, std::string const& value);
    MJsonWriter& Int(char const* key, long long value);
    MJsonWriter& Number(char const* key, double value);
    MJsonWriter& Bool(char const* key, bool value);
    std::string const& GetText() const noexcept { return text; }

private:
    void Key(char const* key);
    std::string text;
    std::vector<bool> first{true};
    int depth = 0;
};

// Compares text with the golden file name in the golden folder; with
// DRIFT_UPDATE_GOLDEN set in the environment, writes the file instead.
// Answers "" on a match, else a description of the difference.
std::string MCompareGolden(std::string const& goldenFolder, std::string const& name, std::string const& text);

// Drives a created effect through one scripted session and dumps what it
// answered as JSON: the record, open, sample rate 48000, block size 512,
// resume, every pin, the identity strings and numbers, the capability
// queries, the program name, every parameter's texts and value, a chunk out
// and the same chunk back in, a 64-frame block of stereo silence, suspend,
// close; then the host opcodes the effect called, in order. The effect is
// closed afterwards.
std::string MVst2SessionDump(MVst2TestHost& host);
