#pragma once

#include <cstdint>
#include <vector>

#include "MusicDeviceBase.h"
#include "core/MAudioPluginInterface.h"
#include "text/MString.h"

class MMemoryStream;
class MModule;
struct MPluginCreateParams;

// The Audio Unit (version 2) face of one plug-in instance: at the same time
// the unit the host talks to (through the unit base's dispatch) and the
// framework's host interface bound to exactly one plug-in. Constructed in
// place in a factory block (the AudioComponent road) or with new (the
// Component Manager road); see MAUEntry.h.
//
// Threads: construction, initialisation, reset, properties and state on the
// host's main thread; rendering and MIDI on its render thread.
class MAudioPluginAUAdapter : public MusicDeviceBase, public MAudioPluginInterface
{
public:
    static constexpr UInt32 UnitVersion = 0x20100;
    static constexpr OSType Manufacturer = FourCharCode("TRVL");

    MAudioPluginAUAdapter(MPluginCreateParams& params, char instrument, int subtype,
                          void (*viewInfo)(AudioUnitCocoaViewInfo&), ComponentInstanceRecord* instance);
    ~MAudioPluginAUAdapter() override;

    // The second stage of construction: binds the plug-in, makes and names
    // the elements and sets the plug-in up for 44.1 kHz. Failures end
    // quietly (an MException) or through the fatal hook; IsPluginBound then
    // answers false and the instance must not be handed to the host.
    void Construct(MPluginCreateParams& params, int unused);
    bool IsPluginBound() const noexcept { return GetPlugin() != nullptr && !constructionFailed; }

    // ---- unit base ------------------------------------------------------------------------
    OSStatus Version() override { return static_cast<OSStatus>(UnitVersion); }
    OSStatus Initialize() override;
    void Cleanup() override;
    OSStatus Reset(AudioUnitScope scope, AudioUnitElement element) override;
    OSStatus SaveState(CFPropertyListRef* state) override;
    OSStatus RestoreState(CFPropertyListRef state) override;
    bool StreamFormatWritable(AudioUnitScope scope, AudioUnitElement element) override;
    UInt32 SupportedNumChannels(AUChannelInfo const** table) override;

    // ---- host interface ---------------------------------------------------------------------
    void StartAutomation(int index) override;
    void PerformAutomation(int index, double ratio) override;
    void FinishAutomation(int index) override;
    void GenerateMIDIEvent(int offset, char* message) override;

    OSType GetComponentType() const noexcept { return componentType; }
    OSType GetComponentSubType() const noexcept { return componentSubType; }
    MStringT<60> const& GetPresetName() const noexcept { return presetName; }
    void (*GetViewInfoFunction() const noexcept)(AudioUnitCocoaViewInfo&) { return viewInfoFunction; }

private:
    ComponentInstanceRecord* const unitInstance;
    bool inPlace = false;
    std::vector<AUOutputElement*> outputElements;
    std::vector<AUInputElement*> inputElements;
    std::vector<AUInputElement*> pulledInputs;
    std::vector<AUChannelInfo> channelInfo;
    OSType componentType = 0;
    OSType componentSubType = 0;
    MStringT<60> presetName;
    AUMIDIOutputCallbackStruct midiOutput{};
    void (*viewInfoFunction)(AudioUnitCocoaViewInfo&) = nullptr;
    bool constructionFailed = false;
    MModule* heldModule = nullptr;
};

// A UTF-8 string object of a text (the caller's reference); null when the
// text cannot be converted.
CFStringRef MStringToCFString(MStringT<60> const& text);
// The text of a string object: null or empty give empty text; any other is
// read through its UTF-8 form.
MStringT<60> CFStringRefToMString(CFStringRef text);

// The property listener of the context name: passes the host's track name to
// the plug-in and tells it when the name changed.
void ContextNameDispatcher(void* refCon, AudioUnit unit, AudioUnitPropertyID property, AudioUnitScope scope,
                           AudioUnitElement element);

// The state dictionary's entries, UTF-8 keys. Each Put sets a new object
// under the key and keeps no reference of its own.
void PutNumberInDict(CFMutableDictionaryRef dict, MStringT<60> const& key, void* value, CFNumberType type);
void PutStrInDict(CFMutableDictionaryRef dict, MStringT<60> const& key, MStringT<60> const& text);
void PutDataInDict(CFMutableDictionaryRef dict, MStringT<60> const& key, MMemoryStream& stream);
// True when the key holds a string (text receives it); else text is emptied.
bool GetStrFromDict(CFDictionaryRef dict, MStringT<60> const& key, MStringT<60>& text);
// True when the key holds data (the stream's size and bytes become the
// data's); else the stream is left alone.
bool GetDataFromDict(CFDictionaryRef dict, MStringT<60> const& key, MMemoryStream& stream);
