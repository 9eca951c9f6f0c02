#pragma once

#include <cstddef>
#include <cstdint>

#include "text/MString.h"

class MParameter;
class MParameterBool;
struct MVoiceInfo;

// A source of the modulation matrix (an LFO, an envelope, a MIDI value ...)
// as the matrix reads it: a name under which slots store it, an optional
// switch (off: the source contributes nothing and is not asked), a flag
// word and four operations. Values are meant in 0..1. A plug-in registers
// its sources with its MModulationManager; the manager borrows them. The
// operations run on the audio thread: they allocate nothing and take no
// lock.
class MModulationSource
{
public:
    enum : std::uint32_t
    {
        // The value is the same for every voice and every block.
        FlagConstant = 1u << 0,
    };

    MModulationSource() = default;
    explicit MModulationSource(MStringT<60> const& sourceName, std::uint32_t sourceFlags = 0)
        : name(sourceName), flags(sourceFlags)
    {
    }
    MModulationSource(MModulationSource const&) = delete;
    MModulationSource& operator=(MModulationSource const&) = delete;
    virtual ~MModulationSource();

    // Whether the source is constant over this block for the voice; when it
    // is, value holds that value. state is the voice's state of the source
    // (null without one). Here: false.
    virtual bool GetConstantValue(MVoiceInfo const& voice, void* state, int count, double& value);
    // Whether a stream generated this block must be generated again for each
    // parameter that asks. Here: false.
    virtual bool IsParameterDependent();
    // The source's value for the voice and the modulated parameter; flag is
    // 1, and value the constant value (block form) or the sum of the earlier
    // rows (single-value form).
    virtual double GetValue(MVoiceInfo const& voice, void* state, MParameter* parameter, int count, int flag,
                            double value) = 0;
    // Fills out with count values, one per sample.
    virtual void Generate(MVoiceInfo const& voice, void* state, MParameter* parameter, float* out, int count) = 0;
    // The bytes of per-voice state each voice keeps for the source (zeroed
    // when the voice is prepared); 0 for none.
    virtual std::size_t GetVoiceStateSize() const;

    // Switch present and off.
    bool IsOff() const;
    bool IsConstant() const { return (flags & FlagConstant) != 0; }

    MStringT<60> name;
    MParameterBool* switchParameter = nullptr; // borrowed, may be null
    std::uint32_t flags = 0;
};
