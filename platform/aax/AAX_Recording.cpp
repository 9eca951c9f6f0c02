/*
 * Stands in for the host by answering from public fields and recording what the effect does, so a
 * test can set up a situation and then inspect the result. The collection owns a log that its
 * effect descriptors, their components and property maps all write to by reference, which gives
 * one sequence of lines across the whole description phase; none of these objects may outlive the
 * collection. The automation and view container keep logs of their own, and the controller and
 * MIDI node store plain values and copied packets. Refusals and failing results are chosen through
 * fields before the call.
 */
#include "AAX_Recording.h"

#include <charconv>
#include <cstdio>
#include <cstring>

namespace
{
// Pads to eight digits so that lines compare exactly: 255 gives "0x000000FF". That is ten
// characters and a terminator, which fits the buffer.
std::string Hex(std::uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", value);
    return text;
}

// Null is replaced because appending a null pointer to a std::string is undefined. Quotes inside
// the text are not escaped.
std::string Quoted(char const* text)
{
    return std::string("\"") + (text != nullptr ? text : "") + "\"";
}
} // namespace

// A null value pointer is allowed and turns the call into a test for presence. When the property
// is missing, the caller's variable is left untouched.
bool AAX_CRecordingPropertyMap::GetProperty(AAX_CTypeID property, AAX_CPropertyValue* value) const
{
    for (auto const& [id, v] : properties)
        if (id == property)
        {
            if (value != nullptr)
                *value = v;
            return true;
        }
    return false;
}

AAX_Result AAX_CRecordingPropertyMap::AddProperty(AAX_CTypeID property, AAX_CPropertyValue value)
{
    // Entries are appended without looking for an earlier one, so after adding an id twice
    // GetProperty still finds the first value, while the log shows both.
    properties.emplace_back(property, value);
    // The id is written in decimal and the value in hex: in component 0, id 5 with value 3 logs
    // "component 0: property 5 = 0x00000003".
    log.push_back(prefix + "property " + std::to_string(property) + " = " + Hex(static_cast<std::uint32_t>(value)));
    return AAX_SUCCESS;
}

// ---- component ------------------------------------------------------------------------------

AAX_Result AAX_CRecordingComponentDescriptor::AddAudioIn(AAX_CFieldIndex field)
{
    log.push_back(prefix + "AddAudioIn " + std::to_string(field));
    return AAX_SUCCESS;
}

AAX_Result AAX_CRecordingComponentDescriptor::AddAudioOut(AAX_CFieldIndex field)
{
    log.push_back(prefix + "AddAudioOut " + std::to_string(field));
    return AAX_SUCCESS;
}

AAX_Result AAX_CRecordingComponentDescriptor::AddSideChainIn(AAX_CFieldIndex field)
{
    log.push_back(prefix + "AddSideChainIn " + std::to_string(field));
    return AAX_SUCCESS;
}

AAX_Result AAX_CRecordingComponentDescriptor::AddAuxOutputStem(AAX_CFieldIndex field, AAX_EStemFormat format,
                                                               char const* name)
{
    // The format goes through Hex, while the field index stays decimal as in the other lines.
    log.push_back(prefix + "AddAuxOutputStem " + std::to_string(field) + " " + Hex(format) + " " + Quoted(name));
    return AAX_SUCCESS;
}

AAX_Result AAX_CRecordingComponentDescriptor::AddAudioBufferLength(AAX_CFieldIndex field)
{
    log.push_back(prefix + "AddAudioBufferLength " + std::to_string(field));
    return AAX_SUCCESS;
}

AAX_Result AAX_CRecordingComponentDescriptor::AddDataInPort(AAX_CFieldIndex field, std::uint32_t packetSize,
                                                            std::int32_t portType)
{
    log.push_back(prefix + "AddDataInPort " + std::to_string(field) + " " + std::to_string(packetSize) + " " +
                  std::to_string(portType));
    return AAX_SUCCESS;
}

AAX_Result AAX_CRecordingComponentDescriptor::AddPrivateData(AAX_CFieldIndex field, std::int32_t size,
                                                             std::uint32_t options)
{
    // Arguments appear in parameter order: field 2, size 64 and options 0 in component 1 log
    // "component 1: AddPrivateData 2 64 0".
    log.push_back(prefix + "AddPrivateData " + std::to_string(field) + " " + std::to_string(size) + " " +
                  std::to_string(options));
    return AAX_SUCCESS;
}

AAX_Result AAX_CRecordingComponentDescriptor::AddMIDINode(AAX_CFieldIndex field, AAX_EMIDINodeType type,
                                                          char const* name, std::uint32_t channelMask)
{
    log.push_back(prefix + "AddMIDINode " + std::to_string(field) + " " + std::to_string(type) + " " + Quoted(name) +
                  " " + Hex(channelMask));
    return AAX_SUCCESS;
}

AAX_IPropertyMap* AAX_CRecordingComponentDescriptor::NewPropertyMap()
{
    log.push_back(prefix + "NewPropertyMap");
    // The map shares this component's log and prefix, so its property lines can be told apart from
    // those of other components. Holding it by unique_ptr keeps the returned pointer valid when
    // the vector grows; the component keeps ownership.
    maps.push_back(std::make_unique<AAX_CRecordingPropertyMap>(log, prefix));
    return maps.back().get();
}

AAX_Result AAX_CRecordingComponentDescriptor::AddProcessProc_Native(AAX_CProcessProc proc, AAX_IPropertyMap*,
                                                                    void* instanceInitProc, void* backgroundProc,
                                                                    AAX_CTypeID* outProcID)
{
    // The latest procedure is kept so that a test can call it; a second registration replaces the
    // first.
    processProc = proc;
    // The line tells which pointers were given and not their addresses, which can differ from run
    // to run and would make logs impossible to compare.
    log.push_back(prefix + "AddProcessProc_Native " + (proc != nullptr ? "proc" : "null") + " " +
                  (instanceInitProc != nullptr ? "init" : "null") + " " +
                  (backgroundProc != nullptr ? "background" : "null") + " " + (outProcID != nullptr ? "id" : "null"));
    return AAX_SUCCESS;
}

// ---- effect ---------------------------------------------------------------------------------

AAX_IComponentDescriptor* AAX_CRecordingEffectDescriptor::NewComponentDescriptor()
{
    // The count goes down with each refusal: with refuseComponents at 2, two calls return null and
    // the third succeeds. Refusals use up no number, so that third call still creates component 0.
    if (refuseComponents > 0)
    {
        --refuseComponents;
        log.push_back("NewComponentDescriptor refused");
        return nullptr;
    }
    // The size before the insertion is the new component's number, which is why the line below
    // subtracts one: the first component is 0 in both places.
    owned.push_back(std::make_unique<AAX_CRecordingComponentDescriptor>(log, static_cast<int>(owned.size())));
    log.push_back("NewComponentDescriptor " + std::to_string(owned.size() - 1));
    return owned.back().get();
}

AAX_Result AAX_CRecordingEffectDescriptor::AddComponent(AAX_IComponentDescriptor* component)
{
    // A component is recognised by its address and must come from this descriptor's
    // NewComponentDescriptor; null or a foreign pointer is logged as unknown and fails. The logged
    // number is the order of creation, not of adding, and adding one twice lists it twice.
    for (std::size_t i = 0; i < owned.size(); ++i)
        if (owned[i].get() == component)
        {
            components.push_back(owned[i].get());
            log.push_back("AddComponent " + std::to_string(i));
            return AAX_SUCCESS;
        }
    log.push_back("AddComponent unknown");
    return AAX_ERROR_NULL_OBJECT;
}

AAX_Result AAX_CRecordingEffectDescriptor::AddName(char const* name)
{
    log.push_back("AddName " + Quoted(name));
    return AAX_SUCCESS;
}

AAX_Result AAX_CRecordingEffectDescriptor::AddCategory(std::uint32_t category)
{
    log.push_back("AddCategory " + std::to_string(category));
    return AAX_SUCCESS;
}

AAX_Result AAX_CRecordingEffectDescriptor::AddProcPtr(void* procedure, AAX_CTypeID procedureID)
{
    // The array has two slots, so a higher id is logged but not stored.
    if (procedureID < 2)
        procedures[procedureID] = procedure;
    log.push_back("AddProcPtr " + std::to_string(procedureID) + (procedure != nullptr ? " proc" : " null"));
    return AAX_SUCCESS;
}

AAX_IPropertyMap* AAX_CRecordingEffectDescriptor::NewPropertyMap()
{
    log.push_back("NewPropertyMap");
    maps.push_back(std::make_unique<AAX_CRecordingPropertyMap>(log, ""));
    return maps.back().get();
}

// ---- collection --------------------------------------------------------------------------------

AAX_IEffectDescriptor* AAX_CRecordingCollection::NewDescriptor()
{
    // Unlike the countdown for components, this refusal lasts until the flag is cleared.
    if (refuseDescriptor)
    {
        log.push_back("NewDescriptor refused");
        return nullptr;
    }
    // The descriptor writes to the collection's log by reference. The log is declared before the
    // descriptors, so it is destroyed after them.
    descriptors.push_back(std::make_unique<AAX_CRecordingEffectDescriptor>(log));
    log.push_back("NewDescriptor");
    return descriptors.back().get();
}

AAX_Result AAX_CRecordingCollection::AddEffect(char const* effectID, AAX_IEffectDescriptor*)
{
    // The descriptor argument is not logged; its contents already stand in the log from the calls
    // made on it.
    log.push_back("AddEffect " + Quoted(effectID));
    return AAX_SUCCESS;
}

AAX_Result AAX_CRecordingCollection::SetManufacturerName(char const* name)
{
    log.push_back("SetManufacturerName " + Quoted(name));
    return AAX_SUCCESS;
}

AAX_Result AAX_CRecordingCollection::AddPackageName(char const* name)
{
    log.push_back("AddPackageName " + Quoted(name));
    return AAX_SUCCESS;
}

AAX_Result AAX_CRecordingCollection::SetPackageVersion(std::uint32_t version)
{
    log.push_back("SetPackageVersion " + Hex(version));
    return AAX_SUCCESS;
}

// ---- controller, transport, automation, MIDI ---------------------------------------------------------

AAX_Result AAX_CRecordingController::GetSampleRate(float* rate) const
{
    if (rate == nullptr)
        return AAX_ERROR_NULL_OBJECT;
    *rate = sampleRate;
    return AAX_SUCCESS;
}

AAX_Result AAX_CRecordingController::GetInputStemFormat(AAX_EStemFormat* format) const
{
    if (format == nullptr)
        return AAX_ERROR_NULL_OBJECT;
    // Success is returned even when the format is unset, so a caller must initialise its variable
    // before asking.
    if (inputSet)
        *format = inputFormat;
    return AAX_SUCCESS;
}

AAX_Result AAX_CRecordingController::GetOutputStemFormat(AAX_EStemFormat* format) const
{
    if (format == nullptr)
        return AAX_ERROR_NULL_OBJECT;
    if (outputSet)
        *format = outputFormat;
    return AAX_SUCCESS;
}

AAX_Result AAX_CRecordingController::SetSignalLatency(std::int32_t samples)
{
    // Repeated values are kept too, so the vector shows how often latency was reported, with the
    // latest at the back.
    latencies.push_back(samples);
    return AAX_SUCCESS;
}

AAX_Result AAX_CRecordingController::PostPacket(AAX_CFieldIndex field, void const* payload, std::uint32_t size)
{
    // The bytes are copied because the payload may be gone after the call:
    // AAX_CPacketDispatcher::Dispatch passes the address of a local float. Such a packet is stored
    // as sizeof(float) bytes in the machine's own byte order.
    auto const* bytes = static_cast<unsigned char const*>(payload);
    packets.emplace_back(field, std::vector<unsigned char>(bytes, bytes + size));
    return AAX_SUCCESS;
}

AAX_Result AAX_CRecordingTransport::GetCurrentNativeSampleLocation(std::int64_t* at) const
{
    // With a failing sampleResult nothing is written, so the caller's variable keeps its old
    // content. A null pointer is skipped here and in the other transport queries, whereas the
    // controller's getters report it as an error.
    if (at != nullptr && sampleResult == AAX_SUCCESS)
        *at = sample;
    return sampleResult;
}

AAX_Result AAX_CRecordingTransport::GetCurrentTempo(double* bpm) const
{
    if (bpm != nullptr)
        *bpm = tempo;
    return AAX_SUCCESS;
}

AAX_Result AAX_CRecordingTransport::GetCurrentTickPosition(std::int64_t* position) const
{
    if (position != nullptr)
        *position = ticks;
    return AAX_SUCCESS;
}

AAX_Result AAX_CRecordingTransport::GetCurrentMeter(std::int32_t* num, std::int32_t* den) const
{
    // The two outputs are independent, so a caller may ask for one and pass null for the other.
    if (num != nullptr)
        *num = numerator;
    if (den != nullptr)
        *den = denominator;
    return AAX_SUCCESS;
}

AAX_Result AAX_CRecordingTransport::GetCurrentLoopPosition(bool* loop, std::int64_t* start, std::int64_t* end) const
{
    if (loop != nullptr)
        *loop = looping;
    if (start != nullptr)
        *start = loopStart;
    if (end != nullptr)
        *end = loopEnd;
    return AAX_SUCCESS;
}

AAX_Result AAX_CRecordingTransport::IsTransportPlaying(bool* play) const
{
    if (play != nullptr)
        *play = playing;
    return AAX_SUCCESS;
}

AAX_Result AAX_CRecordingAutomation::TouchParameter(AAX_CParamID id)
{
    log.push_back("touch " + std::string(id != nullptr ? id : ""));
    return AAX_SUCCESS;
}

AAX_Result AAX_CRecordingAutomation::ReleaseParameter(AAX_CParamID id)
{
    log.push_back("release " + std::string(id != nullptr ? id : ""));
    return AAX_SUCCESS;
}

AAX_Result AAX_CRecordingAutomation::PostSetValueRequest(AAX_CParamID id, double value)
{
    // Three decimals keep the line stable: 0.5 for id "gain" logs "set gain 0.500". Values that
    // differ only further down, such as 0.5001, give the same line.
    char text[32];
    auto const end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 3).ptr;
    log.push_back("set " + std::string(id != nullptr ? id : "") + " " + std::string(text, end));
    // The echo gets the unrounded value and runs inside the request, after the line is logged.
    // AAX_CParameter::SetNormalizedValue has not stored its value yet at that moment, so the
    // update arrives first.
    if (echo != nullptr)
        echo->UpdateParameterNormalizedValue(id, value, AAX_eUpdateSource_Parameter);
    return AAX_SUCCESS;
}

AAX_CMidiStream* AAX_CRecordingMIDINode::GetNodeBuffer()
{
    // Size and pointer are set again on each call because a test may have changed input since the
    // last one, and growing the vector can move its storage. The stream only points into input, so
    // fetch it again after changing the packets.
    stream.mBufferSize = static_cast<std::uint32_t>(input.size());
    stream.mBuffer = input.empty() ? nullptr : input.data();
    return &stream;
}

AAX_Result AAX_CRecordingMIDINode::PostMIDIPacket(AAX_CMidiPacket* packet)
{
    if (packet == nullptr)
        return AAX_ERROR_NULL_OBJECT;
    posted.push_back(*packet);
    return AAX_SUCCESS;
}

AAX_Result AAX_CRecordingViewContainer::GetModifiers(std::uint32_t* out)
{
    // The configured failure comes before the null check, so it is returned even for a null
    // pointer.
    if (modifiersResult != AAX_SUCCESS)
        return modifiersResult;
    if (out == nullptr)
        return AAX_ERROR_NULL_OBJECT;
    *out = modifiers;
    return AAX_SUCCESS;
}

AAX_Result AAX_CRecordingViewContainer::SetViewSize(AAX_Point& size)
{
    // The size is recorded before the callback, so the callback already sees it in sizes. If the
    // callback asks for another size, that one is appended after this one.
    sizes.push_back(size);
    if (onSetViewSize != nullptr)
        onSetViewSize(onSetViewSizeContext);
    return AAX_SUCCESS;
}

AAX_Result AAX_CRecordingViewContainer::HandleParameterMouseDown(AAX_CParamID id, std::uint32_t bits)
{
    // The bits come from the caller and are independent of the modifiers field: id "gain" with
    // bits 1 logs "down gain 0x00000001".
    log.push_back("down " + std::string(id != nullptr ? id : "") + " " + Hex(bits));
    return AAX_SUCCESS;
}

AAX_Result AAX_CRecordingViewContainer::HandleParameterMouseUp(AAX_CParamID id, std::uint32_t bits)
{
    log.push_back("up " + std::string(id != nullptr ? id : "") + " " + Hex(bits));
    return AAX_SUCCESS;
}
