/*
 * Connects a host that speaks the VST 2 C interface to C++ effect objects. The host holds a
 * pointer to the AEffect inside the object and calls its static entries; each one but the
 * accumulating one recovers the object through FromAeffect, calls a virtual method and stops
 * exceptions there. Opcodes reach AudioEffectX::dispatcher first for effects of that class and
 * fall through to the base one, which turn raw arguments into typed calls. In the other direction
 * CallHost carries requests to the host. The object lives until the Close opcode, after which the
 * entry deletes it.
 */
#include "AudioEffect.h"

#include <cstdint>
#include <cstring>

#include "AEffEditor.h"

namespace Vst2
{
namespace
{
// An empty string is the answer of the text getters that are not overridden, so the host does not
// show leftover buffer contents.
void ClearText(char* text) noexcept
{
    if (text != nullptr)
        text[0] = 0;
}
} // namespace

AudioEffect::AudioEffect(HostCallback host, std::int32_t programs, std::int32_t params)
    : audioMaster(host), numPrograms(programs), numParams(params)
{
    // Fields not assigned below, the flags among them, start at zero; SetFlag and derived classes
    // fill them in later.
    std::memset(&cEffect, 0, sizeof(cEffect));
    cEffect.magic = EffectMagic;
    cEffect.dispatcher = &DispatchEntry;
    // The slot points to a function that does nothing, so a host that calls it does not jump
    // through null.
    cEffect.process = &ProcessEntry;
    cEffect.setParameter = &SetParameterEntry;
    cEffect.getParameter = &GetParameterEntry;
    cEffect.numPrograms = programs;
    cEffect.numParams = params;
    // One input and two outputs are only starting values; a derived class with another layout has
    // to change them.
    cEffect.numInputs = 1;
    cEffect.numOutputs = 2;
    cEffect.ioRatio = 1.0f;
    // Stored as an AudioEffect pointer and cast back to exactly that type in FromAeffect, which
    // keeps the address right for derived classes with several bases.
    cEffect.object = this;
    cEffect.uniqueID = FourCharCode('N', 'o', 'E', 'f');
    cEffect.version = 1;
    cEffect.processReplacing = &ProcessReplacingEntry;
    cEffect.processDoubleReplacing = &ProcessDoubleReplacingEntry;
}

AudioEffect::~AudioEffect()
{
    // The derived parts are already gone at this point, so an editor's destructor must not rely on
    // the derived effect's members or overrides.
    delete editor;
}

AudioEffect* AudioEffect::FromAeffect(AEffect* effect) noexcept
{
    // Many plug-ins carry the same magic number; comparing the dispatcher address as well accepts
    // only effects built by this code. Anything else gives null, and the entries then do nothing
    // or return 0.
    if (effect == nullptr || effect->magic != EffectMagic || effect->dispatcher != &DispatchEntry)
        return nullptr;
    return static_cast<AudioEffect*>(effect->object);
}

// The default leaves the output buffers as the host passed them, so an effect that makes sound has
// to override it.
void AudioEffect::processReplacing(float**, float**, std::int32_t) {}
void AudioEffect::processDoubleReplacing(double**, double**, std::int32_t) {}
void AudioEffect::setParameter(std::int32_t, float) {}
float AudioEffect::getParameter(std::int32_t)
{
    return 0.0f;
}
void AudioEffect::setProgramName(char*) {}
void AudioEffect::getProgramName(char* name)
{
    ClearText(name);
}
void AudioEffect::getParameterLabel(std::int32_t, char* label)
{
    ClearText(label);
}
void AudioEffect::getParameterDisplay(std::int32_t, char* text)
{
    ClearText(text);
}
void AudioEffect::getParameterName(std::int32_t, char* text)
{
    ClearText(text);
}
// A size of 0 tells the host there is no data; the pointer it passed is not written.
std::int32_t AudioEffect::getChunk(void**, bool)
{
    return 0;
}
std::int32_t AudioEffect::setChunk(void*, std::int32_t, bool)
{
    return 0;
}

void AudioEffect::setEditor(AEffEditor* newEditor) noexcept
{
    // The effect owns its editor: a different one replaces and deletes the old, null removes it,
    // and setting the same one again must not delete it. The flag follows, since the host reads it
    // to learn whether there is a window.
    if (editor != newEditor)
        delete editor;
    editor = newEditor;
    SetFlag(EffectFlag::HasEditor, newEditor != nullptr);
}

std::intptr_t AudioEffect::CallHost(std::int32_t opcode, std::int32_t index, std::intptr_t value, void* ptr,
                                    float opt) const
{
    // Without a host callback each request answers 0, which the wrappers below turn into null,
    // false or 0.
    if (audioMaster == nullptr)
        return 0;
    // The callback takes a non-const pointer, hence the cast in this const method.
    return audioMaster(const_cast<AEffect*>(&cEffect), opcode, index, value, ptr, opt);
}

std::int32_t AudioEffect::getMasterVersion()
{
    auto version = static_cast<std::int32_t>(CallHost(Host::Version));
    // A host that gives no version, or no host at all, counts as version 1.
    return version == 0 ? 1 : version;
}

void AudioEffect::setParameterAutomated(std::int32_t index, float value)
{
    // The effect takes the value before the host hears of it, so a host that reads the parameter
    // back during the call sees the new one.
    setParameter(index, value);
    CallHost(Host::Automate, index, 0, nullptr, value);
}

// The meaning of index, value, ptr and opt depends on the opcode. Buffers are checked for null
// here, but parameter indices are passed on unchecked, so overrides must test their range.
std::intptr_t AudioEffect::dispatcher(std::int32_t opcode, std::int32_t index, std::intptr_t value, void* ptr,
                                      float opt)
{
    char* text = static_cast<char*>(ptr);
    switch (opcode)
    {
    case Eff::Open:
        open();
        return 0;
    // Only close() runs here; the object is still needed for the return and is deleted by
    // DispatchEntry.
    case Eff::Close:
        close();
        return 1;
    case Eff::SetProgram:
        // The range is tested before narrowing, so a large value cannot wrap into a valid number.
        // With 8 programs, 0 to 7 are accepted and others ignored.
        if (value >= 0 && value < numPrograms)
            setProgram(static_cast<std::int32_t>(value));
        return 0;
    case Eff::GetProgram:
        return getProgram();
    case Eff::SetProgramName:
        if (text != nullptr)
            setProgramName(text);
        return 0;
    case Eff::GetProgramName:
        if (text != nullptr)
            getProgramName(text);
        return 0;
    case Eff::GetParamLabel:
        if (text != nullptr)
            getParameterLabel(index, text);
        return 0;
    case Eff::GetParamDisplay:
        if (text != nullptr)
            getParameterDisplay(index, text);
        return 0;
    case Eff::GetParamName:
        if (text != nullptr)
            getParameterName(index, text);
        return 0;
    case Eff::SetSampleRate:
        // The sample rate is the one setting here that travels in the float argument; the block
        // size uses value.
        setSampleRate(opt);
        return 0;
    case Eff::SetBlockSize:
        setBlockSize(static_cast<std::int32_t>(value));
        return 0;
    case Eff::MainsChanged:
        // Non-zero means processing is switched on, zero that it is switched off.
        if (value != 0)
            resume();
        else
            suspend();
        return 0;
    case Eff::EditGetRect:
        // The host passes the address of its own rectangle pointer, which the editor fills in.
        return editor != nullptr && ptr != nullptr && editor->getRect(static_cast<ERect**>(ptr)) ? 1 : 0;
    case Eff::EditOpen:
        return editor != nullptr && editor->open(ptr) ? 1 : 0;
    case Eff::EditClose:
        if (editor != nullptr)
            editor->close();
        return 0;
    case Eff::EditIdle:
        if (editor != nullptr)
            editor->idle();
        return 0;
    case Eff::GetChunk:
        return ptr != nullptr ? getChunk(static_cast<void**>(ptr), index != 0) : 0;
    case Eff::SetChunk:
        // The byte count must fit 32 bits, so 2147483648 is refused rather than turned negative. A
        // null pointer is accepted only together with size 0.
        if (value < 0 || value > INT32_MAX || (ptr == nullptr && value != 0))
            return 0;
        return setChunk(ptr, static_cast<std::int32_t>(value), index != 0);
    default:
        return 0;
    }
}

// The host's calls land here; nothing may unwind into the host's frames.
std::intptr_t AudioEffect::DispatchEntry(AEffect* effect, std::int32_t opcode, std::int32_t index, std::intptr_t value,
                                         void* ptr, float opt)
{
    AudioEffect* self = FromAeffect(effect);
    if (self == nullptr)
        return 0;
    std::intptr_t result = 0;
    try
    {
        result = self->dispatcher(opcode, index, value, ptr, opt);
    }
    catch (...)
    {
        result = 0;
    }
    // Deletion waits until the dispatcher has returned, because that is a method of the object
    // itself. It also happens when closing threw. The AEffect is part of the object, so the host
    // must not use its pointer afterwards, and the object must have been created with new.
    if (opcode == Eff::Close)
    {
        try
        {
            delete self;
        }
        catch (...)
        {
        }
    }
    return result;
}

void AudioEffect::ProcessEntry(AEffect*, float**, float**, std::int32_t)
{
    // The old accumulating entry: hosts of 2.4 never use it.
}

void AudioEffect::ProcessReplacingEntry(AEffect* effect, float** inputs, float** outputs, std::int32_t sampleFrames)
{
    if (AudioEffect* self = FromAeffect(effect))
    {
        try
        {
            // There is no status to return: after an exception the outputs hold whatever was
            // written up to then.
            self->processReplacing(inputs, outputs, sampleFrames);
        }
        catch (...)
        {
        }
    }
}

void AudioEffect::ProcessDoubleReplacingEntry(AEffect* effect, double** inputs, double** outputs,
                                              std::int32_t sampleFrames)
{
    if (AudioEffect* self = FromAeffect(effect))
    {
        try
        {
            // Double precision takes the same path as the float entry, with the same handling of
            // unknown effects and exceptions.
            self->processDoubleReplacing(inputs, outputs, sampleFrames);
        }
        catch (...)
        {
        }
    }
}

void AudioEffect::SetParameterEntry(AEffect* effect, std::int32_t index, float value)
{
    if (AudioEffect* self = FromAeffect(effect))
    {
        try
        {
            // Index and value are forwarded as the host gave them, without clamping.
            self->setParameter(index, value);
        }
        catch (...)
        {
        }
    }
}

float AudioEffect::GetParameterEntry(AEffect* effect, std::int32_t index)
{
    if (AudioEffect* self = FromAeffect(effect))
    {
        try
        {
            return self->getParameter(index);
        }
        catch (...)
        {
        }
    }
    // Reached for an unrecognised effect as well as after an exception.
    return 0.0f;
}

// ---- AudioEffectX ------------------------------------------------------------

AudioEffectX::AudioEffectX(HostCallback host, std::int32_t programs, std::int32_t params)
    : AudioEffect(host, programs, params)
{
}

// This default and those that follow mostly answer that a feature is absent, so a derived class
// overrides just what it supports.
std::int32_t AudioEffectX::processEvents(VstEvents*)
{
    return 0;
}
bool AudioEffectX::canParameterBeAutomated(std::int32_t)
{
    // Unlike its neighbours this default says yes: parameters are open to automation unless an
    // override excludes them.
    return true;
}
bool AudioEffectX::string2parameter(std::int32_t, char*)
{
    return false;
}
bool AudioEffectX::getProgramNameIndexed(std::int32_t, std::int32_t, char*)
{
    return false;
}
bool AudioEffectX::getInputProperties(std::int32_t, VstPinProperties*)
{
    return false;
}
bool AudioEffectX::getOutputProperties(std::int32_t, VstPinProperties*)
{
    return false;
}
std::int32_t AudioEffectX::getPlugCategory()
{
    // Follows the flag at the time of the call, so an effect marked as a synth needs no override.
    return (cEffect.flags & EffectFlag::IsSynth) != 0 ? PlugCategory::Synth : PlugCategory::Unknown;
}
bool AudioEffectX::setSpeakerArrangement(VstSpeakerArrangement*, VstSpeakerArrangement*)
{
    return false;
}
bool AudioEffectX::getSpeakerArrangement(VstSpeakerArrangement** pluginInput, VstSpeakerArrangement** pluginOutput)
{
    // Both pointers are cleared before refusing, so the host cannot follow a stale one.
    if (pluginInput != nullptr)
        *pluginInput = nullptr;
    if (pluginOutput != nullptr)
        *pluginOutput = nullptr;
    return false;
}
bool AudioEffectX::setBypass(bool)
{
    return false;
}
bool AudioEffectX::getEffectName(char*)
{
    return false;
}
bool AudioEffectX::getVendorString(char*)
{
    return false;
}
bool AudioEffectX::getProductString(char*)
{
    return false;
}
std::int32_t AudioEffectX::getVendorVersion()
{
    return 0;
}
std::intptr_t AudioEffectX::vendorSpecific(std::int32_t, std::intptr_t, void*, float)
{
    return 0;
}
std::int32_t AudioEffectX::canDo(char*)
{
    // In VST 2 the answer 0 means "don't know"; a definite no is -1.
    return 0;
}
std::int32_t AudioEffectX::getGetTailSize()
{
    return 0;
}
std::int32_t AudioEffectX::getVstVersion()
{
    // The interface writes version 2.4 as 2400.
    return 2400;
}
bool AudioEffectX::getMidiKeyName(std::int32_t, MidiKeyName*)
{
    return false;
}
std::int32_t AudioEffectX::startProcess()
{
    return 0;
}
std::int32_t AudioEffectX::stopProcess()
{
    return 0;
}
bool AudioEffectX::setProcessPrecision(std::int32_t)
{
    return false;
}
std::int32_t AudioEffectX::getNumMidiInputChannels()
{
    return 0;
}
std::int32_t AudioEffectX::getNumMidiOutputChannels()
{
    return 0;
}

VstTimeInfo* AudioEffectX::getTimeInfo(std::int32_t mask)
{
    // The mask travels in value and names the time fields wanted. The structure belongs to the
    // host; null comes back when there is no host or no answer, so callers must test it.
    return reinterpret_cast<VstTimeInfo*>(CallHost(Host::GetTime, 0, mask));
}
std::int32_t AudioEffectX::getCurrentProcessLevel()
{
    return static_cast<std::int32_t>(CallHost(Host::GetCurrentProcessLevel));
}
std::int32_t AudioEffectX::getAutomationState()
{
    return static_cast<std::int32_t>(CallHost(Host::GetAutomationState));
}
bool AudioEffectX::sendVstEventsToHost(VstEvents* events)
{
    // Only an answer of exactly 1 counts as success, where the other wrappers accept any non-zero
    // one.
    return CallHost(Host::ProcessEvents, 0, 0, events) == 1;
}
bool AudioEffectX::beginEdit(std::int32_t index)
{
    // Opens a user gesture on one parameter; a matching endEdit with the same index closes it,
    // with the automated changes in between.
    return CallHost(Host::BeginEdit, index) != 0;
}
bool AudioEffectX::endEdit(std::int32_t index)
{
    return CallHost(Host::EndEdit, index) != 0;
}
bool AudioEffectX::ioChanged()
{
    return CallHost(Host::IOChanged) != 0;
}
bool AudioEffectX::updateDisplay()
{
    return CallHost(Host::UpdateDisplay) != 0;
}
bool AudioEffectX::sizeWindow(std::int32_t width, std::int32_t height)
{
    // Width goes in index and height in value.
    return CallHost(Host::SizeWindow, width, height) != 0;
}
void AudioEffectX::wantEvents(std::int32_t filter)
{
    // The host's answer is dropped, so callers do not learn whether the request was honoured.
    CallHost(Host::WantMidi, 0, filter);
}
// The buffer is the caller's and must have room for the host's text; it is passed on without a
// check.
bool AudioEffectX::getHostProductString(char* text)
{
    return CallHost(Host::GetProductString, 0, 0, text) != 0;
}

// Handles the opcodes added by the extended interface and leaves the rest to the base class. An
// override in a derived class should do likewise, or basic opcodes such as Open would go
// unanswered.
std::intptr_t AudioEffectX::dispatcher(std::int32_t opcode, std::int32_t index, std::intptr_t value, void* ptr,
                                       float opt)
{
    char* text = static_cast<char*>(ptr);
    switch (opcode)
    {
    case Eff::ProcessEvents:
        return ptr != nullptr ? processEvents(static_cast<VstEvents*>(ptr)) : 0;
    case Eff::CanBeAutomated:
        return canParameterBeAutomated(index) ? 1 : 0;
    case Eff::String2Parameter:
        // A null text is passed on, unlike in most cases here, so an override must expect it.
        return string2parameter(index, text) ? 1 : 0;
    case Eff::GetProgramNameIndexed:
        // The program number is in index; value carries the category, which comes first in the
        // call.
        return text != nullptr && getProgramNameIndexed(static_cast<std::int32_t>(value), index, text) ? 1 : 0;
    case Eff::GetInputProperties:
        return ptr != nullptr && getInputProperties(index, static_cast<VstPinProperties*>(ptr)) ? 1 : 0;
    case Eff::GetOutputProperties:
        return ptr != nullptr && getOutputProperties(index, static_cast<VstPinProperties*>(ptr)) ? 1 : 0;
    case Eff::GetPlugCategory:
        return getPlugCategory();
    case Eff::SetSpeakerArrangement:
        // Two pointers are needed but there is one ptr argument, so the input arrangement arrives
        // as an integer in value and the output one in ptr. Neither is checked, so overrides must
        // allow for null.
        return setSpeakerArrangement(reinterpret_cast<VstSpeakerArrangement*>(value),
                                     static_cast<VstSpeakerArrangement*>(ptr))
                   ? 1
                   : 0;
    case Eff::GetSpeakerArrangement:
        return getSpeakerArrangement(reinterpret_cast<VstSpeakerArrangement**>(value),
                                     static_cast<VstSpeakerArrangement**>(ptr))
                   ? 1
                   : 0;
    case Eff::SetBypass:
        return setBypass(value != 0) ? 1 : 0;
    case Eff::GetEffectName:
        return text != nullptr && getEffectName(text) ? 1 : 0;
    case Eff::GetVendorString:
        return text != nullptr && getVendorString(text) ? 1 : 0;
    case Eff::GetProductString:
        return text != nullptr && getProductString(text) ? 1 : 0;
    case Eff::GetVendorVersion:
        return getVendorVersion();
    case Eff::VendorSpecific:
        return vendorSpecific(index, value, ptr, opt);
    case Eff::CanDo:
        return text != nullptr ? canDo(text) : 0;
    case Eff::GetTailSize:
        return getGetTailSize();
    case Eff::GetParameterProperties:
        // Parameter properties are not offered, and no virtual method exists here to change that.
        return 0;
    case Eff::GetVstVersion:
        return getVstVersion();
    case Eff::EditKeyDown:
    case Eff::EditKeyUp:
    {
        if (editor == nullptr)
            return 0;
        // One key event is spread over three arguments. Only the low byte of value is kept, so 300
        // would become 44, and opt is a float cut to a whole number, so 2.0 becomes 2.
        VstKeyCode key{index, static_cast<unsigned char>(value), static_cast<unsigned char>(opt)};
        bool used = opcode == Eff::EditKeyDown ? editor->onKeyDown(key) : editor->onKeyUp(key);
        // Answering 0 tells the host the key was not used, so it may handle the key itself.
        return used ? 1 : 0;
    }
    case Eff::GetMidiKeyName:
        return ptr != nullptr && getMidiKeyName(index, static_cast<MidiKeyName*>(ptr)) ? 1 : 0;
    case Eff::StartProcess:
        return startProcess();
    case Eff::StopProcess:
        return stopProcess();
    case Eff::SetProcessPrecision:
        return setProcessPrecision(static_cast<std::int32_t>(value)) ? 1 : 0;
    case Eff::GetNumMidiInputChannels:
        return getNumMidiInputChannels();
    case Eff::GetNumMidiOutputChannels:
        return getNumMidiOutputChannels();
    default:
        // Names the base class explicitly; a plain virtual call would come back to this method and
        // recurse without end.
        return AudioEffect::dispatcher(opcode, index, value, ptr, opt);
    }
}
} // namespace Vst2
