#pragma once

#include <vector>

#include "AUElement.h"
#include "ComponentBase.h"

// The unit: three scopes of elements, the standard properties answered from
// them, listeners told of changes, parameters held by the elements, the
// saved state, and rendering through the output elements with a frame limit.
// A derived unit overrides what it answers; the Dispatch calls are what the
// host's calls reach. Every call answers an OSStatus and lets no exception
// out (the dispatch calls turn a thrown OSStatus into their result).
//
// Threads: the host decides. Properties, state and set-up arrive on its
// main thread, DoRender on its render thread; parameters on either.
class AUBase : public ComponentBase
{
public:
    AUBase(AudioComponentInstance instance, UInt32 inputs, UInt32 outputs);
    ~AUBase() override;

    // Makes the elements of the counts given, once (later counts through
    // SetNumberOfElements).
    void PostConstructor() override { CreateElements(); }
    void CreateElements();
    void SetNumberOfElements(AudioUnitScope scope, UInt32 count);
    virtual std::unique_ptr<AUElement> CreateElement(AudioUnitScope scope, AudioUnitElement element);

    AUScope& Inputs() noexcept { return inputs; }
    AUScope& Outputs() noexcept { return outputs; }
    AUScope& Globals() noexcept { return globals; }
    // Throws kAudioUnitErr_InvalidScope for another scope.
    AUScope& GetScope(AudioUnitScope scope);
    // Throws kAudioUnitErr_InvalidElement when absent.
    AUElement* GetElement(AudioUnitScope scope, AudioUnitElement element);
    AUIOElement* GetIOElement(AudioUnitScope scope, AudioUnitElement element);
    AUInputElement* GetInput(AudioUnitElement element)
    {
        return dynamic_cast<AUInputElement*>(inputs.GetElement(element));
    }
    AUOutputElement* GetOutput(AudioUnitElement element)
    {
        return dynamic_cast<AUOutputElement*>(outputs.GetElement(element));
    }

    // ---- lifecycle --------------------------------------------------------------------
    OSStatus DoInitialize();
    void DoCleanup();
    OSStatus DoReset(AudioUnitScope scope, AudioUnitElement element);
    bool IsInitialized() const noexcept { return initialized; }
    virtual OSStatus Initialize() { return noErr; }
    virtual void Cleanup() {}
    virtual OSStatus Reset(AudioUnitScope scope, AudioUnitElement element);

    // ---- properties ---------------------------------------------------------------------
    OSStatus DispatchGetPropertyInfo(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                                     UInt32& size, Boolean& writable);
    OSStatus DispatchGetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element, void* data);
    OSStatus DispatchSetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                                 void const* data, UInt32 size);
    // What the standard set does not answer.
    virtual OSStatus GetPropertyInfo(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                                     UInt32& size, Boolean& writable);
    virtual OSStatus GetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element, void* data);
    virtual OSStatus SetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                                 void const* data, UInt32 size);
    OSStatus AddPropertyListener(AudioUnitPropertyID id, AudioUnitPropertyListenerProc proc, void* refCon);
    // With matchRefCon false every registration of proc for id goes.
    OSStatus RemovePropertyListener(AudioUnitPropertyID id, AudioUnitPropertyListenerProc proc, void* refCon,
                                    bool matchRefCon);
    // Tells every listener of id, in registration order.
    void PropertyChanged(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element);

    // ---- parameters ---------------------------------------------------------------------
    virtual OSStatus GetParameter(AudioUnitParameterID id, AudioUnitScope scope, AudioUnitElement element,
                                  AudioUnitParameterValue& value);
    virtual OSStatus SetParameter(AudioUnitParameterID id, AudioUnitScope scope, AudioUnitElement element,
                                  AudioUnitParameterValue value, UInt32 bufferOffset);
    virtual bool CanScheduleParameters() const { return false; }
    // With list null only the count is given.
    virtual OSStatus GetParameterList(AudioUnitScope scope, AudioUnitParameterID* list, UInt32& count);
    virtual OSStatus GetParameterInfo(AudioUnitScope scope, AudioUnitParameterID id, AudioUnitParameterInfo& info);

    // ---- state, formats, timing -------------------------------------------------------------
    // The class-information property: the dictionary handed out is the
    // caller's.
    virtual OSStatus SaveState(CFPropertyListRef* state);
    virtual OSStatus RestoreState(CFPropertyListRef state);
    virtual bool StreamFormatWritable(AudioUnitScope scope, AudioUnitElement element);
    // Entry count of a table the unit keeps; 0 when it announces none.
    virtual UInt32 SupportedNumChannels(AUChannelInfo const** table);
    virtual bool ValidFormat(AudioUnitScope scope, AudioUnitElement element, AudioStreamBasicDescription const& format);
    virtual OSStatus ChangeStreamFormat(AudioUnitScope scope, AudioUnitElement element,
                                        AudioStreamBasicDescription const& previous,
                                        AudioStreamBasicDescription const& format);
    AudioStreamBasicDescription GetStreamFormat(AudioUnitScope scope, AudioUnitElement element);
    virtual Float64 GetLatency() { return 0.0; }
    virtual Float64 GetTailTime() { return 0.0; }
    virtual bool SupportsTail() { return false; }
    UInt32 GetMaxFramesPerSlice() const noexcept { return maxFramesPerSlice; }
    void SetMaxFramesPerSlice(UInt32 frames);
    CFStringRef GetContextName() const noexcept { return contextName; }

    // ---- rendering ---------------------------------------------------------------------------
    // The host's render of one output bus: checks the frame limit
    // (kAudioUnitErr_TooManyFramesToProcess), keeps the time stamp, renders
    // into the host's buffers (or the element's own, copied out when the
    // host gives none of its own), and runs the render notifications.
    OSStatus DoRender(AudioUnitRenderActionFlags& flags, AudioTimeStamp const& time, UInt32 bus, UInt32 frames,
                      AudioBufferList& data);
    virtual OSStatus Render(AudioUnitRenderActionFlags& flags, AudioTimeStamp const& time, UInt32 frames);
    // Bus 0 renders through Render; other buses answer kAudioUnitErr_InvalidElement.
    virtual OSStatus RenderBus(AudioUnitRenderActionFlags& flags, AudioTimeStamp const& time, UInt32 bus,
                               UInt32 frames);
    AudioTimeStamp const& CurrentRenderTime() const noexcept { return lastRenderTime; }
    // Sample time -1 and every other field 0, as a reset leaves it.
    void ResetRenderTime() noexcept;
    OSStatus AddRenderNotify(AURenderCallback proc, void* refCon);
    OSStatus RemoveRenderNotify(AURenderCallback proc, void* refCon);

    // ---- the host's callbacks ------------------------------------------------------------------
    // kAudioUnitErr_CannotDoInCurrentContext when the host gave none.
    OSStatus CallHostBeatAndTempo(Float64* beat, Float64* tempo);
    OSStatus CallHostMusicalTimeLocation(UInt32* offsetToNextBeat, Float32* numerator, UInt32* denominator,
                                         Float64* downBeat);
    OSStatus CallHostTransportState(Boolean* playing, Boolean* changed, Float64* sampleInTimeLine, Boolean* cycling,
                                    Float64* cycleStart, Float64* cycleEnd);
    HostCallbackInfo const& GetHostCallbackInfo() const noexcept { return hostCallbacks; }

private:
    struct Listener
    {
        AudioUnitPropertyID id;
        AudioUnitPropertyListenerProc proc;
        void* refCon;
    };

    OSStatus StandardPropertyInfo(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element, UInt32& size,
                                  Boolean& writable, bool& known);

    UInt32 const initialInputs;
    UInt32 const initialOutputs;
    AUScope inputs;
    AUScope outputs;
    AUScope globals;
    bool elementsCreated = false;
    bool initialized = false;
    UInt32 maxFramesPerSlice = 1156;
    OSStatus lastRenderError = noErr;
    AudioTimeStamp lastRenderTime{};
    CFStringRef contextName = nullptr;
    HostCallbackInfo hostCallbacks{};
    std::vector<Listener> listeners;
    std::vector<AURenderCallbackStruct> renderNotify;
};
