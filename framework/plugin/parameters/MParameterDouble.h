#pragma once

#include "parameters/MParameter.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <type_traits>

class MAudioPluginBase;
class MModulationManager;
class MModulationProcessor;
struct MVoiceInfo;

// What the plug-in core's voice processing reads of a continuous parameter
// in a block, its modulation processor and its visualised value: a record of
// its own, which only the parameters that voices read have (the modulated
// ones, and those a caller readies for voices), made on the main thread
// before the first block that reads it; the thousands of other parameters
// keep a null pointer instead. The block fields are written by
// PrepareVoicedValues on the audio thread.
struct MParameterVoiceState
{
    MParameterVoiceState();
    ~MParameterVoiceState();

    // Owned; made by EnableModulation.
    std::unique_ptr<MModulationProcessor> modulationProcessor;
    double voiceRampStart = 0.0;
    double voiceRampEnd = 0.0;
    double visualisedValue = MParameterWithGUI::NoVisualisedValue;
    // The processing value moves within the block (by 1e-10 or more).
    bool voiceRampWhenModulated = false;
    // The processor adds something: it is on and has rows, or drift applies.
    bool voiceModulated = false;
    // One modulation value serves the whole block: the value does not move
    // and the modulation is constant.
    bool voiceValuePerBlock = false;
    // The processor's modulation is the same for every voice and block.
    bool voiceModulationConstant = true;
    bool voicePrepared = false;
};

// The base of the continuous parameters: the voice state (MParameterVoiceState,
// made where voices read the parameter) and the type-free part of their
// storage: the sparse value attribute and the modulation element. Main
// thread, except where a member says otherwise.
class MParameterDoubleBase : public MParameterWithGUI
{
public:
    MParameterDoubleBase();
    ~MParameterDoubleBase() override;

    MModulationProcessor* GetModulationProcessor() override;
    // The linear gain at the start of a block of count samples and its step
    // per sample, scaled by factor; true when it ramps. Here: both 0, false.
    // Audio thread.
    virtual bool ProcessGainParameter(int count, double& start, double& step, double factor);

    // Makes the modulation processor (and the voice state) unless there is
    // one, and sets flag-word bit 19. Main thread, before the blocks that
    // modulate.
    void EnableModulation(MModulationManager& manager);
    // Makes the voice state unless there is one, so that PrepareVoicedValues
    // follows the value from block to block without a modulation processor
    // (EnableModulation makes it too). Without one PrepareVoicedValues does
    // nothing and the voiced values are the processing value. Main thread,
    // before the first block that reads them.
    void EnableVoicedValues();
    // The voice state; a default one (nothing voiced, nothing modulated) when
    // the parameter has none. Any thread.
    MParameterVoiceState const& GetVoiceState() const { return voiceState != nullptr ? *voiceState : NoVoiceState; }
    bool HasVoiceState() const { return voiceState != nullptr; }
    double GetValueVisualised() override;
    // Makes the voice state when there is none. Main thread.
    void SetValueVisualised(double value);
    // Registers the parameter for host automation under the section, then
    // the modulation processor's own parameters right behind it.
    void AddParametersToPlugin(MAudioPluginBase& plugin, MStringT<60> const& section);

    // Saves or loads the modulation settings in the child element "MOD" +
    // the new-style storage identifier (trimmed or not) of the archive's
    // current element; the child is removed again when it stays empty.
    // Nothing (not even the identifier) without a modulation processor.
    void StoreModulation(MXmlStore& store, char trimmed);

    // Before a block's voices run (audio thread): the voiced ramp starts on
    // the value the previous block ended on and ends on the processing
    // value; the voice flags follow the ramp and the modulation processor.
    virtual void PrepareVoicedValues() {}

    // A change count shared by a set of parameters whose reader wants to know,
    // without reading them all, that none of their processing values was
    // written: every write through the parameter (SetD, processing from a
    // ratio, InitializeByEdited, a loaded value, a gain) adds one after
    // storing the value (release), so a reader that loads the count
    // (acquire) before reading the values and finds it again later knows no
    // write came in between. Null (no count) unless the owner sets one
    // before the parameter is used; it must outlive the parameter. A write
    // through GetProcessingValuePtr passes the count by, so a parameter with
    // a count is written that way only by code that calls
    // NoteProcessingWritten after the write (none of today's pointer writers
    // touches a parameter with a count).
    void SetProcessingRevision(std::atomic<std::uint32_t>* revision) { processingRevision = revision; }
    void NoteProcessingWritten()
    {
        if (processingRevision != nullptr)
            processingRevision->fetch_add(1, std::memory_order_release);
    }

protected:
    // The value part of the storage of every continuous parameter, over the
    // edited value and the default widened to double. Saving writes the
    // value through TransformToStoreCore unless it is within 1e-10 of the
    // default (always in group mode) and returns nothing. Loading returns
    // the stored value through TransformFromStoreCore, or the default when it
    // is missing, limited to the range (a NaN gives the maximum).
    std::optional<double> StoreValuePart(MXmlStore& store, char trimmed, double edited, double defaultValue,
                                         double minimum, double maximum);
    // The same under an attribute name of the caller's, without prefix,
    // legacy name or group mode.
    std::optional<double> StoreNamedValuePart(MXmlStore& store, MStringT<60> const& attribute, double edited,
                                              double defaultValue, double minimum, double maximum);
    virtual double TransformToStoreCore(double value) = 0;
    virtual double TransformFromStoreCore(double value) = 0;

    // The range rule of the numeric values: above the maximum becomes the
    // maximum, then below the minimum the minimum.
    template <class T>
    static T Limit(T value, T minimum, T maximum)
    {
        if (value > maximum)
            value = maximum;
        if (value < minimum)
            value = minimum;
        return value;
    }

    std::unique_ptr<MParameterVoiceState> voiceState;

private:
    static MParameterVoiceState const NoVoiceState;
    std::atomic<std::uint32_t>* processingRevision = nullptr;
};

// The continuous parameter over a value type V (an MValueNumber kind or one
// of its unit and scale kinds) and a number type T (double, or float for the
// single-precision percentage). It keeps one setting in three places: the
// edited value in V's variable (its own or a bound module variable), the
// processing value behind processingValuePtr (its own processingValue unless
// a wrapper points it elsewhere) and previousValue, the processing value at
// the end of the last block, from which the next block ramps. Ratios, texts
// and the results of the ratio operations are doubles; all conversions are
// V's.
//
// The three values are shared between the audio thread (automation, signal
// code) and the main thread (editor, texts), so every access through the
// parameter is a relaxed atomic one (std::atomic_ref), and the setters take
// no lock and allocate nothing. V's own members (texts, SetRatio) touch the
// edited value plainly and stay on the main thread. Instances for the value
// kinds of the framework are compiled once in MParameterDouble.cpp; a new
// kind includes "parameters/MParameterDoubleImpl.h".
template <class V, class T = double>
class MParameterDoubleT : public MParameterDoubleBase
{
public:
    using Value = V;
    using Number = T;

    MParameterDoubleT();
    ~MParameterDoubleT() override;

    // Declares the parameter: Initialize, the stepped flag cleared, the
    // processing and previous values at V's default limited to the range.
    // The edited value stays as the owner set it.
    void SetD(MPlugin* plugin, MStringT<4> const& name, MStringT<4> const& id, MStringT<4> const& help);

    int GetParameterType() override;
    MValue* GetValue() override;
    // Processing value := V's value for the ratio, not limited to the range;
    // a ratio that is not finite is ignored (false). Audio thread.
    bool SetParameterProcessing(double ratio) override;
    // Edited value := V's value for the ratio limited to the range; true only
    // when the stored value really changed (a NaN ratio changes nothing).
    // Queues OnChange in every case. Audio thread.
    bool SetParameterEdited(double ratio) override;
    // Ratios of the processing, edited and default values; 0 for an empty
    // range. Any thread.
    double GetParameterProcessing() override;
    double GetParameterEdited() override;
    double GetParameterDefaultValue() override;
    void InitializeByEdited() override;
    void CopyValueToPrevious() override;
    void EnsureRange() override;
    MStringT<60> GetParameterValueText() override;
    MStringT<60> GetParameterValueTextFrom01(double ratio) override;
    double ParseParameterValueText(MStringT<60> const& text) override;
    // Two-way store under "#" + identifier (trimmed in group mode), then the
    // modulation settings.
    void Store(MXmlStore& store, char trimmed) override;

    // The value on its way into and out of the archive; unchanged here.
    virtual double TransformToStore(double value);
    virtual double TransformFromStore(double value);

    // Saves or loads the value under a name of the caller's, against a
    // default of the caller's; no prefix, no group mode, no modulation, no
    // stored-flag test.
    void StoreValue(MXmlStore& store, MStringT<60> const& name, double defaultValue);
    // The same under the identifier (the name when it is empty) against the
    // parameter's own default.
    void StoreValue(MXmlStore& store);

    // The three values, read and written atomically. Any thread.
    T GetEditedValue() const { return Load(*value.GetVariable()); }
    T GetProcessingValue() const { return Load(*processingValuePtr); }
    T GetPreviousValue() const { return Load(const_cast<T&>(previousValue)); }
    void SetPreviousValue(T v) { Save(previousValue, v); }
    // Where the processing value lives; a wrapper may point it at a variable
    // of the object the parameter drives (it must outlive the parameter).
    T* GetProcessingValuePtr() const { return processingValuePtr; }
    void SetProcessingValuePtr(T* pointer)
    {
        processingValuePtr = pointer;
        NoteProcessingWritten();
    }

    // ---- per-voice reading (audio thread; no allocation) ------------------
    void PrepareVoicedValues() override;
    // The voiced values of samples first .. first + count - 1 of a block of n
    // samples: the ramp from the voiced start to the voiced end value in
    // ratio, the voice's modulation added, shaped back and mapped to values.
    template <class F>
    void GetDVoicedModulated(MVoiceInfo const& voice, int n, int first, int count, F* out) const;
    // All n values of the block.
    template <class F>
    void GetDVoicedModulated(MVoiceInfo const& voice, int n, F* out) const
    {
        GetDVoicedModulated(voice, n, 0, n, out);
    }
    // One modulated value for the voice's block (ratios wrap when the
    // processor is circular, else are limited to 0..1).
    double GetVoicedBlockValue(MVoiceInfo const& voice, int n) const;

    V value;

protected:
    double TransformToStoreCore(double v) override { return TransformToStore(v); }
    double TransformFromStoreCore(double v) override { return TransformFromStore(v); }

    static T Load(T& variable) { return std::atomic_ref<T>(variable).load(std::memory_order_relaxed); }
    static void Save(T& variable, T v) { std::atomic_ref<T>(variable).store(v, std::memory_order_relaxed); }
    // The processing value := v, then the change count (if any) moves on.
    void SaveProcessing(T v)
    {
        Save(*processingValuePtr, v);
        NoteProcessingWritten();
    }
    // V's default limited to its range.
    T LimitedDefault() const;
    bool IsEmptyRange() const { return value.GetMaximum() == value.GetMinimum(); }
    // Both values after a load.
    void SetLoaded(double v);

    T previousValue;
    T processingValue;
    T* processingValuePtr;
};
