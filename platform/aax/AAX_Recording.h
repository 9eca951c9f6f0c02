#pragma once

#include <memory>
#include <string>
#include <vector>

#include "AAX_CEffectGUI.h"
#include "AAX_CEffectParameters.h"

// Fakes of the host's objects for our own test host: the descriptors log
// every call with its arguments (one line each, in call order, into a shared
// log), the controller answers a set rate and stem formats and records the
// latencies and packets it is told, the transport answers six set queries,
// the automation records gestures and value requests, the MIDI node holds
// input packets and records what is posted, the view container answers a
// set type, view and modifiers and records size requests and parameter
// presses and releases. One thread.

using AAX_CRecordingLog = std::vector<std::string>;

class AAX_CRecordingPropertyMap : public AAX_IPropertyMap
{
public:
    AAX_CRecordingPropertyMap(AAX_CRecordingLog& log, std::string prefix) : log(log), prefix(std::move(prefix)) {}
    bool GetProperty(AAX_CTypeID property, AAX_CPropertyValue* value) const override;
    AAX_Result AddProperty(AAX_CTypeID property, AAX_CPropertyValue value) override;

private:
    AAX_CRecordingLog& log;
    std::string prefix;
    std::vector<std::pair<AAX_CTypeID, AAX_CPropertyValue>> properties;
};

class AAX_CRecordingComponentDescriptor : public AAX_IComponentDescriptor
{
public:
    AAX_CRecordingComponentDescriptor(AAX_CRecordingLog& log, int number) : log(log), prefix(Prefix(number)) {}
    AAX_Result AddAudioIn(AAX_CFieldIndex field) override;
    AAX_Result AddAudioOut(AAX_CFieldIndex field) override;
    AAX_Result AddSideChainIn(AAX_CFieldIndex field) override;
    AAX_Result AddAuxOutputStem(AAX_CFieldIndex field, AAX_EStemFormat format, char const* name) override;
    AAX_Result AddAudioBufferLength(AAX_CFieldIndex field) override;
    AAX_Result AddDataInPort(AAX_CFieldIndex field, std::uint32_t packetSize, std::int32_t portType) override;
    AAX_Result AddPrivateData(AAX_CFieldIndex field, std::int32_t size, std::uint32_t options) override;
    AAX_Result AddMIDINode(AAX_CFieldIndex field, AAX_EMIDINodeType type, char const* name,
                           std::uint32_t channelMask) override;
    AAX_IPropertyMap* NewPropertyMap() override;
    AAX_Result AddProcessProc_Native(AAX_CProcessProc proc, AAX_IPropertyMap* properties, void* instanceInitProc,
                                     void* backgroundProc, AAX_CTypeID* outProcID) override;

    AAX_CProcessProc processProc = nullptr;

private:
    static std::string Prefix(int number) { return "component " + std::to_string(number) + ": "; }

    AAX_CRecordingLog& log;
    std::string prefix;
    std::vector<std::unique_ptr<AAX_CRecordingPropertyMap>> maps;
};

class AAX_CRecordingEffectDescriptor : public AAX_IEffectDescriptor
{
public:
    explicit AAX_CRecordingEffectDescriptor(AAX_CRecordingLog& log) : log(log) {}
    AAX_IComponentDescriptor* NewComponentDescriptor() override;
    AAX_Result AddComponent(AAX_IComponentDescriptor* component) override;
    AAX_Result AddName(char const* name) override;
    AAX_Result AddCategory(std::uint32_t category) override;
    AAX_Result AddProcPtr(void* procedure, AAX_CTypeID procedureID) override;
    AAX_IPropertyMap* NewPropertyMap() override;

    // The creation procedures by identifier (0 effect parameters, 1 GUI).
    void* procedures[2] = {nullptr, nullptr};
    std::vector<AAX_CRecordingComponentDescriptor*> components;
    // When set, NewComponentDescriptor answers null this many times first.
    int refuseComponents = 0;

private:
    AAX_CRecordingLog& log;
    std::vector<std::unique_ptr<AAX_CRecordingComponentDescriptor>> owned;
    std::vector<std::unique_ptr<AAX_CRecordingPropertyMap>> maps;
};

class AAX_CRecordingCollection : public AAX_ICollection
{
public:
    AAX_IEffectDescriptor* NewDescriptor() override;
    AAX_Result AddEffect(char const* effectID, AAX_IEffectDescriptor* descriptor) override;
    AAX_Result SetManufacturerName(char const* name) override;
    AAX_Result AddPackageName(char const* name) override;
    AAX_Result SetPackageVersion(std::uint32_t version) override;

    AAX_CRecordingLog log;
    // NewDescriptor answers null when set.
    bool refuseDescriptor = false;
    std::vector<std::unique_ptr<AAX_CRecordingEffectDescriptor>> descriptors;
};

class AAX_CRecordingController : public AAX_IController
{
public:
    AAX_Result GetSampleRate(float* rate) const override;
    AAX_Result GetInputStemFormat(AAX_EStemFormat* format) const override;
    AAX_Result GetOutputStemFormat(AAX_EStemFormat* format) const override;
    AAX_Result SetSignalLatency(std::int32_t samples) override;
    AAX_Result PostPacket(AAX_CFieldIndex field, void const* payload, std::uint32_t size) override;

    float sampleRate = 48000.0f;
    // A format the host leaves unset keeps what the caller put there.
    bool inputSet = true;
    bool outputSet = true;
    AAX_EStemFormat inputFormat = AAX_eStemFormat_Stereo;
    AAX_EStemFormat outputFormat = AAX_eStemFormat_Stereo;
    std::vector<std::int32_t> latencies;
    std::vector<std::pair<AAX_CFieldIndex, std::vector<unsigned char>>> packets;
};

class AAX_CRecordingTransport : public AAX_ITransport
{
public:
    AAX_Result GetCurrentNativeSampleLocation(std::int64_t* sample) const override;
    AAX_Result GetCurrentTempo(double* bpm) const override;
    AAX_Result GetCurrentTickPosition(std::int64_t* ticks) const override;
    AAX_Result GetCurrentMeter(std::int32_t* numerator, std::int32_t* denominator) const override;
    AAX_Result GetCurrentLoopPosition(bool* looping, std::int64_t* startTick, std::int64_t* endTick) const override;
    AAX_Result IsTransportPlaying(bool* playing) const override;

    AAX_Result sampleResult = AAX_SUCCESS;
    std::int64_t sample = 0;
    double tempo = 120.0;
    std::int64_t ticks = 0;
    std::int32_t numerator = 4;
    std::int32_t denominator = 4;
    bool looping = false;
    std::int64_t loopStart = 0;
    std::int64_t loopEnd = 0;
    bool playing = false;
};

class AAX_CRecordingAutomation : public AAX_IAutomationDelegate
{
public:
    AAX_Result TouchParameter(AAX_CParamID id) override;
    AAX_Result ReleaseParameter(AAX_CParamID id) override;
    AAX_Result PostSetValueRequest(AAX_CParamID id, double value) override;

    AAX_CRecordingLog log;
    // When set, a value request comes straight back as the host's update.
    AAX_CEffectParameters* echo = nullptr;
};

class AAX_CRecordingMIDINode : public AAX_IMIDINode
{
public:
    AAX_CMidiStream* GetNodeBuffer() override;
    AAX_Result PostMIDIPacket(AAX_CMidiPacket* packet) override;

    std::vector<AAX_CMidiPacket> input;
    std::vector<AAX_CMidiPacket> posted;

private:
    AAX_CMidiStream stream{};
};

class AAX_CRecordingViewContainer : public AAX_IViewContainer
{
public:
    std::int32_t GetType() override { return type; }
    void* GetPtr() override { return view; }
    AAX_Result GetModifiers(std::uint32_t* modifiers) override;
    // Recorded, then onSetViewSize (when set) runs inside the request.
    AAX_Result SetViewSize(AAX_Point& size) override;
    // Recorded as "down <id> <modifiers in hex>" and "up <id> <modifiers>".
    AAX_Result HandleParameterMouseDown(AAX_CParamID id, std::uint32_t modifiers) override;
    AAX_Result HandleParameterMouseUp(AAX_CParamID id, std::uint32_t modifiers) override;

    std::int32_t type = AAX_eViewContainer_Type_NULL;
    void* view = nullptr;
    // The host's modifier bits; with modifiersResult other than success
    // GetModifiers writes nothing.
    std::uint32_t modifiers = 0;
    AAX_Result modifiersResult = AAX_SUCCESS;
    std::vector<AAX_Point> sizes;
    AAX_CRecordingLog log;
    void (*onSetViewSize)(void* context) = nullptr;
    void* onSetViewSizeContext = nullptr;
};
