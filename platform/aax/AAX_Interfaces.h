/*
 * Declares the two-way contract between an effect and its host. At description time the module
 * asks the collection for an effect descriptor, fills it with components, properties and creation
 * procedures, and adds it back under an identifier. At run time the effect works through the
 * controller, the automation delegate, the transport and the MIDI nodes. Calls mostly report an
 * AAX_Result and deliver their answers through pointers, with text passing through AAX_IString.
 * AAX_CString is the one concrete class, for code that needs a string object to hand to such a
 * call.
 */
#pragma once

#include <string>

#include "AAX.h"

// The host-side interfaces an effect is described through and calls while
// it runs. Pure interfaces: the host implements them (our recording fakes in
// AAX_Recording.h do so for tests).

class AAX_IString
{
public:
    virtual ~AAX_IString() = default;
    virtual std::uint32_t Length() const = 0;
    virtual std::uint32_t MaxLength() const = 0;
    virtual char const* Get() const = 0;
    virtual void Set(char const* text) = 0;
};

// A string of the stand-in: holds any length up to its maximum.
class AAX_CString : public AAX_IString
{
public:
    explicit AAX_CString(char const* text = "", std::uint32_t maxLength = 1u << 16)
        : value(text != nullptr ? text : ""), limit(maxLength)
    {
    }
    std::uint32_t Length() const override { return static_cast<std::uint32_t>(value.size()); }
    std::uint32_t MaxLength() const override { return limit; }
    // The pointer belongs to the string held here: the next Set or the end of the object
    // invalidates it.
    char const* Get() const override { return value.c_str(); }
    void Set(char const* text) override
    {
        // Null counts as empty text, since a std::string must not be assigned from a null pointer.
        value = text != nullptr ? text : "";
        // Longer text is cut without any report to the caller. The limit counts bytes without the
        // terminator: with a limit of 4, "Stereo" is kept as "Ster".
        if (value.size() > limit)
            value.resize(limit);
    }

private:
    std::string value;
    std::uint32_t limit;
};

class AAX_IPropertyMap
{
public:
    virtual ~AAX_IPropertyMap() = default;
    // Reports by bool rather than by AAX_Result; the value itself comes through the pointer.
    virtual bool GetProperty(AAX_CTypeID property, AAX_CPropertyValue* value) const = 0;
    virtual AAX_Result AddProperty(AAX_CTypeID property, AAX_CPropertyValue value) = 0;
};

struct AAX_SInstrumentSetupInfo;
using AAX_CProcessProc = void (*)(void* const instancesBegin[], void const* instancesEnd);

// Describes one processing component: its context fields by index, then the procedure that works
// on them. The indices are the link to the running instance, as AAX_IController::PostPacket
// addresses a field with the same kind of number.
class AAX_IComponentDescriptor
{
public:
    virtual ~AAX_IComponentDescriptor() = default;
    virtual AAX_Result AddAudioIn(AAX_CFieldIndex field) = 0;
    virtual AAX_Result AddAudioOut(AAX_CFieldIndex field) = 0;
    virtual AAX_Result AddSideChainIn(AAX_CFieldIndex field) = 0;
    virtual AAX_Result AddAuxOutputStem(AAX_CFieldIndex field, AAX_EStemFormat format, char const* name) = 0;
    virtual AAX_Result AddAudioBufferLength(AAX_CFieldIndex field) = 0;
    virtual AAX_Result AddDataInPort(AAX_CFieldIndex field, std::uint32_t packetSize, std::int32_t portType) = 0;
    virtual AAX_Result AddPrivateData(AAX_CFieldIndex field, std::int32_t size, std::uint32_t options) = 0;
    virtual AAX_Result AddMIDINode(AAX_CFieldIndex field, AAX_EMIDINodeType type, char const* name,
                                   std::uint32_t channelMask) = 0;
    virtual AAX_IPropertyMap* NewPropertyMap() = 0;
    // The procedure comes with a property map, obtained from NewPropertyMap and filled beforehand.
    // The two void pointers carry procedures without their type, so the compiler cannot check
    // their signatures.
    virtual AAX_Result AddProcessProc_Native(AAX_CProcessProc proc, AAX_IPropertyMap* properties,
                                             void* instanceInitProc, void* backgroundProc, AAX_CTypeID* outProcID) = 0;
};

class AAX_IEffectDescriptor
{
public:
    virtual ~AAX_IEffectDescriptor() = default;
    // Creating a component does not add it to the effect: the descriptor returned here is filled
    // in first and then passed to AddComponent.
    virtual AAX_IComponentDescriptor* NewComponentDescriptor() = 0;
    virtual AAX_Result AddComponent(AAX_IComponentDescriptor* component) = 0;
    virtual AAX_Result AddName(char const* name) = 0;
    virtual AAX_Result AddCategory(std::uint32_t category) = 0;
    // The procedure loses its type on the way, and the identifier alone says how it is to be
    // called: kAAX_ProcPtrID_Create_EffectParameters is 0, kAAX_ProcPtrID_Create_EffectGUI is 1. A
    // mismatched pair still compiles.
    virtual AAX_Result AddProcPtr(void* procedure, AAX_CTypeID procedureID) = 0;
    virtual AAX_IPropertyMap* NewPropertyMap() = 0;
};

class AAX_ICollection
{
public:
    virtual ~AAX_ICollection() = default;
    // As with components, the new descriptor is filled first and reaches the collection through
    // AddEffect.
    virtual AAX_IEffectDescriptor* NewDescriptor() = 0;
    virtual AAX_Result AddEffect(char const* effectID, AAX_IEffectDescriptor* descriptor) = 0;
    virtual AAX_Result SetManufacturerName(char const* name) = 0;
    virtual AAX_Result AddPackageName(char const* name) = 0;
    virtual AAX_Result SetPackageVersion(std::uint32_t version) = 0;
};

// The host's side of one instance.
class AAX_IController
{
public:
    virtual ~AAX_IController() = default;
    virtual AAX_Result GetSampleRate(float* rate) const = 0;
    // The format packs more than the channel count, which AAX_STEM_FORMAT_CHANNEL_COUNT takes out:
    // stereo, 0x00010002, gives 2.
    virtual AAX_Result GetInputStemFormat(AAX_EStemFormat* format) const = 0;
    virtual AAX_Result GetOutputStemFormat(AAX_EStemFormat* format) const = 0;
    virtual AAX_Result SetSignalLatency(std::int32_t samples) = 0;
    // A value packet for a context field (the packet dispatcher's road).
    virtual AAX_Result PostPacket(AAX_CFieldIndex field, void const* payload, std::uint32_t size) = 0;
};

// The host's automation of parameters: gestures and value requests.
class AAX_IAutomationDelegate
{
public:
    virtual ~AAX_IAutomationDelegate() = default;
    virtual AAX_Result TouchParameter(AAX_CParamID id) = 0;
    virtual AAX_Result ReleaseParameter(AAX_CParamID id) = 0;
    // Asks for a value rather than setting it; the host's answer comes back through
    // AAX_CEffectParameters::UpdateParameterNormalizedValue.
    virtual AAX_Result PostSetValueRequest(AAX_CParamID id, double normalizedValue) = 0;
};

class AAX_ITransport
{
public:
    virtual ~AAX_ITransport() = default;
    // Positions come in two units: samples here, ticks for the musical position and the loop
    // bounds. They cannot be compared without converting.
    virtual AAX_Result GetCurrentNativeSampleLocation(std::int64_t* sample) const = 0;
    virtual AAX_Result GetCurrentTempo(double* bpm) const = 0;
    virtual AAX_Result GetCurrentTickPosition(std::int64_t* ticks) const = 0;
    virtual AAX_Result GetCurrentMeter(std::int32_t* numerator, std::int32_t* denominator) const = 0;
    virtual AAX_Result GetCurrentLoopPosition(bool* looping, std::int64_t* startTick, std::int64_t* endTick) const = 0;
    virtual AAX_Result IsTransportPlaying(bool* playing) const = 0;
};

class AAX_IMIDINode
{
public:
    virtual ~AAX_IMIDINode() = default;
    // The stream points at packets of 16 bytes with room for 4 data bytes each, so a longer
    // message does not fit in one packet.
    virtual AAX_CMidiStream* GetNodeBuffer() = 0;
    virtual AAX_Result PostMIDIPacket(AAX_CMidiPacket* packet) = 0;
};
