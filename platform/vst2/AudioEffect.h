#pragma once

#include <cstdint>

#include "Vst2Abi.h"

namespace Vst2
{
class AEffEditor;

// The effect side of the VST 2.4 interface: owns the AEffect record handed to
// the host, turns every dispatcher opcode into a call of one virtual
// function, and offers the host calls an effect makes. A derived class
// overrides what it answers; the defaults answer "nothing" (0, false, empty
// text). The record's dispatcher, process and parameter entries point at
// static trampolines that find the object through AEffect::object and never
// let an exception reach the host.
//
// Lifetime: created by the entry point with new; the host's close opcode
// calls close() and then deletes the object, so the host never calls a
// destructor. The destructor deletes the editor set with setEditor.
//
// Threads: the host decides; typically the dispatcher runs on its main
// thread, processReplacing and setParameter also on its audio thread. The
// trampolines themselves allocate nothing and take no lock.
class AudioEffect
{
public:
    AudioEffect(HostCallback audioMaster, std::int32_t numPrograms, std::int32_t numParams);
    AudioEffect(AudioEffect const&) = delete;
    AudioEffect& operator=(AudioEffect const&) = delete;
    virtual ~AudioEffect();

    AEffect* getAeffect() noexcept { return &cEffect; }
    // The object behind a record made by this class; null for any other.
    static AudioEffect* FromAeffect(AEffect* effect) noexcept;

    // ---- called by the host (through the dispatcher) -------------------
    virtual void open() {}
    virtual void close() {}
    virtual void suspend() {}
    virtual void resume() {}
    virtual void setSampleRate(float rate) { sampleRate = rate; }
    virtual void setBlockSize(std::int32_t size) { blockSize = size; }
    virtual void processReplacing(float** inputs, float** outputs, std::int32_t sampleFrames);
    virtual void processDoubleReplacing(double** inputs, double** outputs, std::int32_t sampleFrames);
    virtual void setParameter(std::int32_t index, float value);
    virtual float getParameter(std::int32_t index);
    virtual void setProgram(std::int32_t program) { curProgram = program; }
    virtual std::int32_t getProgram() { return curProgram; }
    virtual void setProgramName(char* name);
    virtual void getProgramName(char* name);
    virtual void getParameterLabel(std::int32_t index, char* label);
    virtual void getParameterDisplay(std::int32_t index, char* text);
    virtual void getParameterName(std::int32_t index, char* text);
    virtual std::int32_t getChunk(void** data, bool isPreset);
    virtual std::int32_t setChunk(void* data, std::int32_t byteSize, bool isPreset);

    // ---- record fields ---------------------------------------------------
    void setUniqueID(std::int32_t id) noexcept { cEffect.uniqueID = id; }
    void setNumInputs(std::int32_t inputs) noexcept { cEffect.numInputs = inputs; }
    void setNumOutputs(std::int32_t outputs) noexcept { cEffect.numOutputs = outputs; }
    void setInitialDelay(std::int32_t delay) noexcept { cEffect.initialDelay = delay; }
    void canProcessReplacing(bool on) noexcept { SetFlag(EffectFlag::CanReplacing, on); }
    void canDoubleReplacing(bool on) noexcept { SetFlag(EffectFlag::CanDoubleReplacing, on); }
    void programsAreChunks(bool on) noexcept { SetFlag(EffectFlag::ProgramChunks, on); }
    // Installs the editor (owned from now on) and sets the has-editor flag
    // when it is not null.
    void setEditor(AEffEditor* newEditor) noexcept;
    AEffEditor* getEditor() const noexcept { return editor; }
    float getSampleRate() const noexcept { return sampleRate; }
    std::int32_t getBlockSize() const noexcept { return blockSize; }
    std::int32_t getNumParams() const noexcept { return numParams; }

    // ---- calls to the host ------------------------------------------------
    // The host's VST version; 1 when it answers 0 or there is no host.
    virtual std::int32_t getMasterVersion();
    // Sets the parameter and tells the host its new value (host automate).
    virtual void setParameterAutomated(std::int32_t index, float value);
    // The host callback with this effect's record; 0 without a host.
    std::intptr_t CallHost(std::int32_t opcode, std::int32_t index = 0, std::intptr_t value = 0, void* ptr = nullptr,
                           float opt = 0.0f) const;

protected:
    // Opcode to virtual call; unknown opcodes answer 0.
    virtual std::intptr_t dispatcher(std::int32_t opcode, std::int32_t index, std::intptr_t value, void* ptr,
                                     float opt);
    void SetFlag(std::int32_t flag, bool on) noexcept
    {
        cEffect.flags = on ? (cEffect.flags | flag) : (cEffect.flags & ~flag);
    }

    HostCallback audioMaster;
    AEffEditor* editor = nullptr; // owned
    float sampleRate = 44100.0f;
    std::int32_t blockSize = 1024;
    std::int32_t numPrograms;
    std::int32_t numParams;
    std::int32_t curProgram = 0;
    AEffect cEffect;

private:
    static std::intptr_t DispatchEntry(AEffect* effect, std::int32_t opcode, std::int32_t index, std::intptr_t value,
                                       void* ptr, float opt);
    static void ProcessEntry(AEffect* effect, float** inputs, float** outputs, std::int32_t sampleFrames);
    static void ProcessReplacingEntry(AEffect* effect, float** inputs, float** outputs, std::int32_t sampleFrames);
    static void ProcessDoubleReplacingEntry(AEffect* effect, double** inputs, double** outputs,
                                            std::int32_t sampleFrames);
    static void SetParameterEntry(AEffect* effect, std::int32_t index, float value);
    static float GetParameterEntry(AEffect* effect, std::int32_t index);
};

// The 2.x extensions: events, pins, speaker arrangements, identity strings,
// capabilities, and the host calls that go with them.
class AudioEffectX : public AudioEffect
{
public:
    AudioEffectX(HostCallback audioMaster, std::int32_t numPrograms, std::int32_t numParams);

    // ---- called by the host (through the dispatcher) -------------------
    virtual std::int32_t processEvents(VstEvents* events);
    virtual bool canParameterBeAutomated(std::int32_t index);
    virtual bool string2parameter(std::int32_t index, char* text);
    virtual bool getProgramNameIndexed(std::int32_t category, std::int32_t index, char* text);
    virtual bool getInputProperties(std::int32_t index, VstPinProperties* properties);
    virtual bool getOutputProperties(std::int32_t index, VstPinProperties* properties);
    virtual std::int32_t getPlugCategory();
    virtual bool setSpeakerArrangement(VstSpeakerArrangement* pluginInput, VstSpeakerArrangement* pluginOutput);
    virtual bool getSpeakerArrangement(VstSpeakerArrangement** pluginInput, VstSpeakerArrangement** pluginOutput);
    virtual bool setBypass(bool onOff);
    virtual bool getEffectName(char* name);
    virtual bool getVendorString(char* text);
    virtual bool getProductString(char* text);
    virtual std::int32_t getVendorVersion();
    virtual std::intptr_t vendorSpecific(std::int32_t index, std::intptr_t value, void* ptr, float opt);
    virtual std::int32_t canDo(char* text);
    virtual std::int32_t getGetTailSize();
    virtual std::int32_t getVstVersion();
    virtual bool getMidiKeyName(std::int32_t channel, MidiKeyName* keyName);
    virtual std::int32_t startProcess();
    virtual std::int32_t stopProcess();
    virtual bool setProcessPrecision(std::int32_t precision);
    virtual std::int32_t getNumMidiInputChannels();
    virtual std::int32_t getNumMidiOutputChannels();

    // ---- calls to the host ------------------------------------------------
    // The host's transport with the fields of mask; null when it has none.
    virtual VstTimeInfo* getTimeInfo(std::int32_t mask);
    virtual std::int32_t getCurrentProcessLevel();
    virtual std::int32_t getAutomationState();
    virtual bool sendVstEventsToHost(VstEvents* events);
    virtual bool beginEdit(std::int32_t index);
    virtual bool endEdit(std::int32_t index);
    virtual bool ioChanged();
    virtual bool updateDisplay();
    virtual bool sizeWindow(std::int32_t width, std::int32_t height);
    // Asks the host to send events (the 2.3 form of the MIDI request).
    virtual void wantEvents(std::int32_t filter = 1);
    // The host's product text into a buffer of at least 64 bytes.
    virtual bool getHostProductString(char* text);
    void isSynth(bool on) noexcept { SetFlag(EffectFlag::IsSynth, on); }
    void noTail(bool on) noexcept { SetFlag(EffectFlag::NoSoundInStop, on); }

protected:
    std::intptr_t dispatcher(std::int32_t opcode, std::int32_t index, std::intptr_t value, void* ptr,
                             float opt) override;
};
} // namespace Vst2
