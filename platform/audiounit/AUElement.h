#pragma once

#include <map>
#include <memory>
#include <vector>

#include "AudioUnitTypes.h"

class AUBase;

// One element of a scope: its parameter values and its name (a string the
// element holds one reference to).
class AUElement
{
public:
    explicit AUElement(AUBase& owner);
    AUElement(AUElement const&) = delete;
    AUElement& operator=(AUElement const&) = delete;
    virtual ~AUElement();

    AUBase& GetAudioUnit() const noexcept { return owner; }
    // 0 for a parameter never set.
    AudioUnitParameterValue GetParameter(AudioUnitParameterID id) const;
    void SetParameter(AudioUnitParameterID id, AudioUnitParameterValue value);
    bool HasName() const noexcept { return name != nullptr; }
    CFStringRef GetName() const noexcept { return name; }
    // Retains the new name and releases the old; null clears it.
    void SetName(CFStringRef text);

private:
    AUBase& owner;
    std::map<AudioUnitParameterID, AudioUnitParameterValue> parameters;
    CFStringRef name = nullptr;
};

// An element that carries audio: its stream format and a buffer list that
// either points at the element's own buffers or at the host's.
class AUIOElement : public AUElement
{
public:
    explicit AUIOElement(AUBase& owner);

    AudioStreamBasicDescription const& GetStreamFormat() const noexcept { return format; }
    virtual OSStatus SetStreamFormat(AudioStreamBasicDescription const& newFormat);
    bool IsInterleaved() const noexcept { return (format.mFormatFlags & kAudioFormatFlagIsNonInterleaved) == 0; }
    UInt32 NumberChannels() const noexcept { return format.mChannelsPerFrame; }

    // Whether the element renders into buffers of its own (the default) or
    // into the host's.
    bool WillAllocateBuffer() const noexcept { return allocates; }
    void SetWillAllocateBuffer(bool own) noexcept { allocates = own; }
    // Sizes the element's own buffers for maxFrames frames of its format
    // (zeroed; not on the render thread).
    void AllocateBuffer(UInt32 maxFrames);
    // Points the buffer list at the element's own buffers, sized for frames.
    AudioBufferList& PrepareBuffer(UInt32 frames);
    // Points the buffer list at the host's buffers for this render.
    void SetBufferList(AudioBufferList const& external);
    AudioBufferList& GetBufferList() noexcept { return *reinterpret_cast<AudioBufferList*>(list.data()); }
    // One channel's samples (the buffer of a non-interleaved format, the
    // start of the frames of an interleaved one); null when absent.
    float* GetChannelData(UInt32 channel);
    // Copies the current buffers' bytes into destination (as many buffers
    // and bytes as both hold).
    void CopyBufferContentsTo(AudioBufferList& destination);

private:
    void ShapeList(UInt32 buffers);

    AudioStreamBasicDescription format{};
    bool allocates = true;
    std::vector<std::vector<float>> storage;
    std::vector<unsigned char> list;
};

// An input: its audio comes from a connection to another unit's output or
// from the host's render callback.
class AUInputElement : public AUIOElement
{
public:
    explicit AUInputElement(AUBase& owner);

    void SetConnection(AudioUnitConnection const& connection);
    void SetInputCallback(AURenderCallback proc, void* refCon);
    bool IsActive() const noexcept { return callback.inputProc != nullptr || connection.sourceAudioUnit != nullptr; }
    bool IsCallback() const noexcept { return callback.inputProc != nullptr; }
    // Fills the element's buffers for this render: from the callback into
    // the element's own buffers, or from the connected unit's render.
    // kAudioUnitErr_NoConnection when neither is set.
    OSStatus PullInput(AudioUnitRenderActionFlags& flags, AudioTimeStamp const& time, AudioUnitElement element,
                       UInt32 frames);

private:
    AURenderCallbackStruct callback{};
    AudioUnitConnection connection{};
};

class AUOutputElement : public AUIOElement
{
public:
    explicit AUOutputElement(AUBase& owner) : AUIOElement(owner) {}
};

// The elements of one scope, in order; the scope owns them.
class AUScope
{
public:
    UInt32 GetNumberOfElements() const noexcept { return static_cast<UInt32>(elements.size()); }
    AUElement* GetElement(UInt32 index) const noexcept
    {
        return index < elements.size() ? elements[index].get() : nullptr;
    }
    AUIOElement* GetIOElement(UInt32 index) const noexcept { return dynamic_cast<AUIOElement*>(GetElement(index)); }
    void Add(std::unique_ptr<AUElement> element) { elements.push_back(std::move(element)); }
    void Truncate(UInt32 count)
    {
        if (count < elements.size())
            elements.resize(count);
    }

private:
    std::vector<std::unique_ptr<AUElement>> elements;
};

// The unit render call that a connected input pulls through: answered by
// the unit behind the instance record (the host's record points at the
// unit's plug-in interface block).
OSStatus AudioUnitRender(AudioUnit unit, AudioUnitRenderActionFlags* flags, AudioTimeStamp const* time,
                         UInt32 outputBus, UInt32 frames, AudioBufferList* data);

// A unit's property read as a host reads it: answered by the unit behind
// the instance record.
OSStatus AudioUnitGetProperty(AudioUnit unit, AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                              void* data, UInt32* size);

// The host's record of one open instance in this interface: the plug-in
// interface block the instance's calls go to.
struct ComponentInstanceRecord
{
    AudioComponentPlugInInterface* plugIn;
};
