#pragma once

#include <cstdint>
#include <atomic>
#include <vector>

#include "MusicDeviceBase.h"
#include "core/MAudioPluginInterface.h"
#include "text/MString.h"
#include "threads/MBoundedQueue.h"
#include "threads/MLock.h"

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
                          bool (*viewInfo)(AudioUnitCocoaViewInfo&), ComponentInstanceRecord* instance);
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

    // ---- properties (global scope; the table of the unit's own) -------------------------------------
    OSStatus GetPropertyInfo(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element, UInt32& size,
                             Boolean& writable) override;
    OSStatus GetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element, void* data) override;
    OSStatus SetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element, void const* data,
                         UInt32 size) override;
    // The private property that hands out the adapter's address.
    static constexpr AudioUnitPropertyID AdapterProperty = 64000;
    // Whether address is an adapter that is alive now: the only way a
    // reader of the private property may trust the address it got.
    static bool IsLiveAdapter(void const* address);

    // ---- parameters: the host parameter list as 0..1 values -------------------------------------------
    OSStatus GetParameter(AudioUnitParameterID id, AudioUnitScope scope, AudioUnitElement element,
                          AudioUnitParameterValue& value) override;
    OSStatus SetParameter(AudioUnitParameterID id, AudioUnitScope scope, AudioUnitElement element,
                          AudioUnitParameterValue value, UInt32 bufferOffset) override;
    bool CanScheduleParameters() const override { return false; }
    OSStatus GetParameterList(AudioUnitScope scope, AudioUnitParameterID* list, UInt32& count) override;
    OSStatus GetParameterInfo(AudioUnitScope scope, AudioUnitParameterID id, AudioUnitParameterInfo& info) override;
    Float64 GetLatency() override;
    Float64 GetTailTime() override;
    bool SupportsTail() override { return true; }

    // ---- rendering and MIDI (render thread; the queueing calls any thread) --------------------------------
    OSStatus Render(AudioUnitRenderActionFlags& flags, AudioTimeStamp const& time, UInt32 frames) override;
    OSStatus MIDIEvent(UInt32 status, UInt32 data1, UInt32 data2, UInt32 offset) override;
    OSStatus StartNote(MusicDeviceInstrumentID instrument, MusicDeviceGroupID group, NoteInstanceID* note,
                       UInt32 offset, MusicDeviceNoteParams const& params) override;
    OSStatus StopNote(MusicDeviceGroupID group, NoteInstanceID note, UInt32 offset) override;
    // Hands the host MIDI queued since the last block to the plug-in.
    void ProcessNotes();

    // One MIDI event of either list.
    struct Note
    {
        std::int32_t offset;
        std::uint8_t bytes[4];
    };
    // The most events either list holds between deliveries; more are
    // dropped and counted.
    static constexpr int NoteCapacity = 1024;
    int GetDroppedHostNotes() const noexcept { return droppedHostNotes.load(std::memory_order_relaxed); }
    int GetDroppedOutputNotes() const noexcept { return droppedOutputNotes.load(std::memory_order_relaxed); }

    // ---- host interface ---------------------------------------------------------------------
    void StartAutomation(int index) override;
    void PerformAutomation(int index, double ratio) override;
    void FinishAutomation(int index) override;
    void SendBypassAutomation(char) override {}
    void ReportLatency(int samples) override;
    void GenerateMIDIEvent(int offset, char* message) override;

    OSType GetComponentType() const noexcept { return componentType; }
    OSType GetComponentSubType() const noexcept { return componentSubType; }
    MStringT<60> const& GetPresetName() const noexcept { return presetName; }
    bool (*GetViewInfoFunction() const noexcept)(AudioUnitCocoaViewInfo&) { return viewInfoFunction; }

private:
    void SendParameterEvent(int index, UInt32 type);
    void Queue(MBoundedQueueT<Note>& queue, std::atomic<int>& dropped, Note const& note);
    void FillHostTransport();
    void DeliverProducedMIDI(AudioTimeStamp const& time);

    ComponentInstanceRecord* const unitInstance;
    bool inPlace = false;
    std::vector<AUOutputElement*> outputElements;
    std::vector<AUInputElement*> inputElements;
    std::vector<AUInputElement*> pulledInputs;
    std::vector<AUChannelInfo> channelInfo;
    OSType componentType = 0;
    OSType componentSubType = 0;
    // Guards the host's MIDI output callback, which the main thread sets;
    // the render only tries it, and a busy lock keeps the produced MIDI for
    // the next render.
    MLock midiOutputLock;
    std::atomic<bool> hasMidiOutput{false};
    // Host MIDI in and produced MIDI out, sized once: queueing and
    // rendering never allocate nor wait.
    MBoundedQueueT<Note> hostNotes{NoteCapacity};
    MBoundedQueueT<Note> producedNotes{NoteCapacity};
    MStringT<60> presetName;
    AUMIDIOutputCallbackStruct midiOutput{};
    bool (*viewInfoFunction)(AudioUnitCocoaViewInfo&) = nullptr;
    bool constructionFailed = false;
    // The packet list for produced MIDI, sized before any render.
    std::vector<unsigned char> packetList;
    std::atomic<int> droppedHostNotes{0};
    std::atomic<int> droppedOutputNotes{0};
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
