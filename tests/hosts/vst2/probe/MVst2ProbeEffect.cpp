// A module file built on the VST2 effect base classes alone, with no plug-in
// behind them: the test host loads it to check the binary interface (record,
// dispatcher, process entries, close) apart from any adapter.

#include <cstring>

#include "AudioEffect.h"

namespace
{
// Raised in the constructor and lowered in the destructor, so that a test can see through
// MVst2ProbeLiveEffects whether closing an effect really destroyed it.
int LiveEffects = 0;

class MProbeEffect : public Vst2::AudioEffectX
{
public:
    explicit MProbeEffect(Vst2::HostCallback host) : AudioEffectX(host, 1, 2)
    {
        ++LiveEffects;
        setUniqueID(Vst2::FourCharCode('P', 'r', 'b', 'e'));
        setNumInputs(2);
        setNumOutputs(2);
        canProcessReplacing(true);
        programsAreChunks(true);
    }
    ~MProbeEffect() override { --LiveEffects; }

    void setParameter(std::int32_t index, float value) override
    {
        if (index >= 0 && index < 2)
            values[index] = value;
    }
    float getParameter(std::int32_t index) override { return index >= 0 && index < 2 ? values[index] : 0.0f; }
    void getParameterName(std::int32_t index, char* text) override { std::strcpy(text, index == 0 ? "Gain" : "Other"); }
    void processReplacing(float** inputs, float** outputs, std::int32_t frames) override
    {
        // The first parameter is the gain of both channels; the second is only stored. The two
        // fixed channels match the counts given in the constructor.
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < frames; ++i)
                outputs[c][i] = inputs[c][i] * values[0];
    }
    std::int32_t getChunk(void** data, bool isPreset) override
    {
        // The host gets a pointer to the member itself, valid while the effect lives and until the
        // next chunk call overwrites it. The length leaves out the closing zero: 4 for "bank", 7
        // for "program".
        std::strcpy(chunk, isPreset ? "program" : "bank");
        *data = chunk;
        return static_cast<std::int32_t>(std::strlen(chunk));
    }
    std::int32_t setChunk(void* data, std::int32_t size, bool) override
    {
        // 63 bytes are the most that fit, since the zero written behind them needs the last place.
        if (size >= static_cast<std::int32_t>(sizeof(chunk)))
            return 0;
        std::memcpy(chunk, data, static_cast<std::size_t>(size));
        chunk[size] = 0;
        return 1;
    }
    std::int32_t processEvents(Vst2::VstEvents* events) override
    {
        // Echoes the events straight back to the host.
        sendVstEventsToHost(events);
        return 1;
    }
    bool getEffectName(char* name) override
    {
        std::strcpy(name, "Probe");
        return true;
    }
    std::int32_t canDo(char* text) override { return std::strcmp(text, "probe") == 0 ? 1 : 0; }
    bool getInputProperties(std::int32_t index, Vst2::VstPinProperties* properties) override
    {
        if (index < 0 || index > 1)
            return false;
        std::strcpy(properties->label, index == 0 ? "L" : "R");
        return true;
    }
    std::int32_t getVendorVersion() override { return 7; }
    // getProgram hands this mark to the host: 1 when resumed with an empty chunk, 2 when the chunk
    // held text, 0 after suspend.
    void resume() override { resumed = chunk[0] == 0 ? 1 : 2; }
    void suspend() override { resumed = 0; }
    std::int32_t getProgram() override { return resumed; }

private:
    float values[2] = {1.0f, 0.0f};
    char chunk[64] = {};
    int resumed = 0;
};
} // namespace

extern "C" __attribute__((visibility("default"))) Vst2::AEffect* VSTPluginMain(Vst2::HostCallback host)
{
    // The version is asked before an effect exists, hence the null effect in the call; a host
    // answering 0 gets no effect.
    if (host == nullptr || host(nullptr, Vst2::Host::Version, 0, 0, nullptr, 0.0f) == 0)
        return nullptr;
    // Only the record leaves this function; the object behind it lives until the effect is closed.
    return (new MProbeEffect(host))->getAeffect();
}

extern "C" __attribute__((visibility("default"))) int MVst2ProbeLiveEffects()
{
    return LiveEffects;
}
