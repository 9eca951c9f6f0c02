#pragma once

#include <atomic>
#include <bit>
#include <cstdint>

#include "color/MColor.h"
#include "containers/MList.h"
#include "memory/MVirtualMemory.h"
#include "core/MAudioPlugin.h"
#include "modulation/MMultiParameterMeterRange.h"
#include "modulation/MParameterAccess.h"
#include "modulation/MParameterAccessSet.h"
#include "parameters/MParameterBool.h"
#include "parameters/MParameterDouble.h"
#include "parameters/MParameterInt.h"
#include "values/MValueList.h"
#include "values/MValueMinOff.h"
#include "values/MValueNumber.h"
#include "values/MValueScalePower.h"
#include "values/MValueTimeMS.h"

class MControl;
class MEditTextDialog;
class MXmlItem;
struct MOnClickParams;

// The behaviours of a multiparameter, stored by name.
struct MMultiParameterMode
{
    enum Enum
    {
        Normal = 0,
        Switch = 1,
        Trigger = 2,
        Banks = 3,
        Meter = 4,
        Count = 5
    };
    static char const* const Names[Count];
};

// How a multiparameter's value is shown and typed.
struct MMultiParameterValueMode
{
    enum Enum
    {
        Percents = 0,
        PercentsBipolar = 1,
        ByFirstParameter = 2,
        ByBankName = 3,
        ByBankNamesWithPercents = 4,
        ByBankNameInterpolated = 5,
        ByBankNameInterpolatedLog = 6,
        ByBankNumber = 7,
        Count = 8
    };
    static char const* const Names[Count];
};

// Which control the editor shows for a multiparameter.
struct MMultiParameterEditorMode
{
    enum Enum
    {
        Normal = 0,
        Big = 1,
        CheckBoxes = 9,
        SelectorBig = 15,
        TitleEnableButton = 17,
        XYPad1 = 18,
        XYPad3 = 20,
        Spacer = 22,
        // The meters that fill from the other end.
        MeterDownHorizontal = 25,
        MeterDown = 27,
        Order = 31,
        OrderBig = 32,
        Count = 33
    };
    static char const* const Names[Count];
};

// The frame of a multiparameter's editor panel.
struct MMultiParameterPanelType
{
    enum Enum
    {
        Panel1 = 0,
        Count = 19
    };
    static char const* const Names[Count];
};

// A macro control of the plug-in: one host-visible value (its host
// parameter, 0..1) that drives any number of target parameters through its
// links (the set it derives from). Modes: a plain knob slewed by Speed
// (Normal), a two-state switch with a timed transition (Switch), a momentary
// pulse or a randomise button (Trigger), a morph across banks of stored
// target values, optionally on an XY pad with the next multiparameter
// (Banks), or a display of one target's position (Meter).
//
// Threads: the structure (declaration, links, storage, texts) belongs to the
// main thread. Process runs on the audio thread (the plug-in's passes), on
// the host's automation path and on the main thread; on the audio thread it
// only tries the plug-in's automation lock and the set's lock and, when
// either is busy, leaves the update pending for the next pass. The smoothed
// value and the transition fields are atomics, so a host edit on another
// thread never tears them. Its construction writes its kilobytes through:
// the pages come at once.
class MAudioPlugin::MMultiParameter : public MAudioPlugin::MParameterAccessSetT<MAudioPlugin::MMultiParameterItem>,
                                      public MPrefaultedAllocation
{
public:
    using Base = MAudioPlugin::MParameterAccessSetT<MAudioPlugin::MMultiParameterItem>;
    static constexpr int MaxBanks = 128;

    // The host parameter's value: 0..1, its texts the multiparameter's.
    class MValueMultiParameter : public MValueNumber<double, double, 0, 0>
    {
    public:
        MValueMultiParameter(Storage const& storage, double minimum, double maximum);

        MStringT<60> GetText_() const override;
        bool SetText_(MStringT<60> const& text) override;
        void CustomizeTextEditor(MEditTextDialog& dialog) override;
        MStringT<60> GetRatioText(double ratio) const override;
        double ParseRatioText(MStringT<60> const& text) const override;
        // The step count the multiparameter was last initialised with; 0
        // (continuous) for a step count of 1.
        int GetAvailableValueCount() override { return availableValueCount; }
        // The increments from the range: 2.5e-4 of it, or 2.5e-5 when fine.
        void SetIncrements(bool fine);

        MMultiParameter* owner = nullptr;
        int availableValueCount = 0;
    };

    // The macro value the host automates.
    class MParameterMultiParameter : public MParameterDoubleT<MValueMultiParameter, double>
    {
    public:
        int GetParameterType() override { return TypeContinuous; }
        MStringT<60> GetHelpMessage() override;
        // Within 1e-8 of the edited ratio: false, nothing changes. With no
        // switch time the transition position follows at once.
        bool SetParameterEdited(double ratio) override;
        // Snapped to the host value grid when there are 3 or more values.
        double GetParameterEdited() override;
        // The stored "DefaultValue" as a ratio, snapped as the edited value
        // is: what a host resets to is a value the parameter can report.
        double GetParameterDefaultValue() override;
        int GetParameterValueCount() override;
        bool HasParameterIDForHost() override;
        MStringT<60> GetParameterIDForHost(char forHost) override;
        double TransformToStore(double v) override { return v; }
        double TransformFromStore(double v) override { return v; }
        MMultiParameter* GetMultiParameter() const { return owner; }
        // Queues the change event on the global processor (audio-safe).
        void QueueEditedChange() { QueueChange(); }
        // Tells the host and the editor that the edited value changed,
        // without running the processing handlers. Main thread.
        void NotifyEdited()
        {
            MOnNotifyParams record = Record();
            OnChangeEdited.ExecuteImmediately(record);
            QueueChange();
        }
        // Sets processing and edited values to a value of the range.
        void SetValues(double v)
        {
            SaveProcessing(v);
            Save(*value.GetVariable(), v);
        }
        // Sets processing and edited values to a ratio clamped to 0..1,
        // marking both changed (the transitions' snap and the meter).
        void SetBoth(double ratio);

        MMultiParameter* owner = nullptr;

    private:
        // The nearest of GetParameterValueCount evenly spaced ratios when
        // there are 3 or more, else the ratio itself.
        double SnapToValues(double ratio);
    };

    explicit MMultiParameter(MAudioPlugin& plugin);
    ~MMultiParameter() override;

    // ---- model -----------------------------------------------------------
    void SetUndefined() override;
    void SetUndefinedBanks();
    void UpdateBankNames();
    void SetValueParameterName();
    virtual bool IsDefined() const;
    MStringT<60> GetGroupWithoutTabs() const;
    // Bring the processing state in line with the host value, no glide.
    virtual void Initialize();
    virtual void UpdateAfterLoading();
    void PrepareParameters() override;
    // The set's proxies, each hooked to OnPerformProcess when they were
    // made; true when the parameter list must be rebuilt.
    bool UpdateParameterSet() override;
    // The bank count clamped to 1..MaxBanks, the name lists following.
    void SetBankCount(int count);
    // The host parameter's increments and value count from the settings.
    void UpdateIncrements();

    void OnEnabledChange(MOnNotifyParams& params);
    void OnVisibleChange(MOnNotifyParams& params);
    void OnValueChange(MOnNotifyParams& params);
    void OnPerformProcess(MOnNotifyParams& params);

    // ---- editor ------------------------------------------------------------
    // What a switcher or selector control shows: the items, and the list
    // value over them whose integer is the selected item.
    using SwitcherItems = MList<MContent, 0>;
    using SwitcherValue = MValueContentListT<MPtr<MList<MContent, 0> const, false>, int>;

    // Fills items (one per bank, or one per step, at least two) and makes a
    // new list value "value" over them at the current position, stored in
    // slot and returned; the caller hands it to a control, which owns it.
    // Items already there: the slot's value as it is.
    SwitcherValue* InitializeSwitcherList(SwitcherItems& items, MPtr<SwitcherValue, false>& slot);
    // Enables, shows or hides every active control from the enabled and
    // visible parameters, the enabling multiparameter and the plug-in's
    // bypass, and moves the switcher value to the current position. The
    // argument is not used.
    virtual void UpdateGUI(char full);
    // Moves the switcher value, while there is one, to the item of the
    // current edited value; nothing without one.
    void RefreshSwitcherValue();
    // A handler of the parameter's refresh (OnChange): the switcher value
    // follows every change of the value, the host's and a preset's as well
    // as the editor's own, ahead of the controls' repaint. Main thread.
    void OnSwitcherFollowsValue(MOnNotifyParams& params);
    // The editor's controls are going: forgets them, the switcher value and
    // the enabling multiparameter (deleting none of them) and deletes the
    // switcher items. The plug-in's and the product editor's roads.
    void DestroyActiveControls();
    void DestroyActiveControlsCustom();
    // The randomizer button of a randomising trigger: under the plug-in's
    // processing then automation lock (both blocking), one undo step, the
    // trigger's randomisation, every multiparameter's editor refresh and
    // the editor re-initialised. Any other multiparameter: nothing, no lock.
    void OnClickRandomizer(MOnClickParams& params);
    // The switcher value changed: the selected item becomes the value,
    // processed at once; the host parameter's listeners are told in every
    // case.
    void OnMultiParameterBankSwitcherChanged(MOnNotifyParams& params);
    // The plug-in's bypass changed: the controls of a multiparameter that
    // hides them on bypass are brought up to date (UpdateGUI).
    void OnBypassChange(MOnNotifyParams& params);
    // The meter ranges follow the value (and the split levels): a handler
    // of the parameter's refresh, registered before the meters' own.
    void OnMeterRangesChange(MOnNotifyParams& params);

    // ---- processing ------------------------------------------------------
    // Computes and applies the output; false when it did nothing.
    virtual bool Process(char notify, char immediate);
    // An edit of the editor's (a drag, the wheel, a typed value, a bank
    // switcher): its input goes through the owner's edit queue while the
    // host plays blocks, and is processed at once otherwise.
    void ProcessEdit();
    // A queued input applied (the block's drain, or the main thread's);
    // false, and left queued, when the set's lock is busy on the audio
    // thread.
    bool ApplyQueuedEdit(double input);
    virtual void ProcessBeforeAudioProcessing(int samples);
    virtual void ProcessMetersBeforeAudioProcessing(int samples);
    // Starts transitions the host value asks for; true when this block needs
    // the before-audio pass.
    virtual bool RequiresInterpolatedProcessing();
    // Whether this multiparameter keeps the plug-in's processing-needed flag.
    bool NeedsProcessing();
    double GetValueInBanksMode(MMultiParameterItem& item, int bank, double fraction, int nearestBank);
    double GetValueAt(double value);
    // Processing that could not take its locks on the audio thread.
    bool IsProcessPending() const { return processPending.load(std::memory_order_relaxed); }

    // ---- writes that wait --------------------------------------------------
    // The samples of the owner's clock by which the links' writes that
    // Process makes on the audio thread wait (0, the usual: written at
    // once). A response whose targets process the signal later than those
    // of the control that drives it waits for the signal to get there, so
    // that both changes meet the same samples. Not stored: the owner sets
    // it whenever its processing's latency changes. Any thread.
    void SetWriteDelay(int samples) noexcept;
    int GetWriteDelay() const noexcept { return writeDelay.load(std::memory_order_relaxed); }
    // Applies the waiting writes due by the owner's clock (every one with
    // flush), oldest first, as Process would have applied them. A busy set
    // lock leaves them for the next boundary. Audio thread at a sub-block
    // boundary, or set-up; the owner's automation lock held.
    void ApplyDueWrites(bool flush);
    // The clock time of the oldest waiting write (the soonest due); none
    // waiting: the largest time. Automation lock held.
    std::int64_t GetNextDueWrite() const noexcept;
    bool HasWaitingWrites() const noexcept { return waitingCount > 0; }

    // ---- texts and automation ---------------------------------------------
    MStringT<60> GetRatioText(double ratio);
    double ParseRatioText(MStringT<60> const& text);
    void CustomizeTextEditor(MEditTextDialog& dialog);
    MStringT<60> GetHelpMessage();
    virtual void AddAutomation();
    // The number of discrete host values (0: continuous).
    int GetValueCount();

    // The random-preset command's road: with "GUIRandomizable" on, a new
    // value from one draw of the shared generator (smart: at most 0.1 away
    // from the current one), stored as edited and processing value, the
    // processing state refreshed as after a load, listeners told, then
    // processed at once. Takes no lock (the caller holds what it needs).
    void Randomize(char smart);

    // ---- storage ---------------------------------------------------------
    virtual void StoreSettings(MXmlStore& store);
    virtual void StoreParameters(MXmlStore& store);
    void SaveValue(MXmlItem& item, char preset);
    void LoadValue(MXmlItem& item, MStaticList<double, 0>* list, char preset);
    // Whether a multiparameters-only state sets this one's value: not a
    // randomising trigger, and storable (in presets: storable in presets).
    bool IsLoadedFromValues(bool preset) const;
    // Sets the edited and processing value, clamped to the range.
    void SetLoadedValue(double v);
    virtual void NotifyValueChange();

    // ---- the plug-in core's questions -------------------------------------
    int GetMode() const { return mode; }
    MParameterMultiParameter& GetParameter() { return parameter; }
    double GetSmoothedValue() const { return smoothed.load(std::memory_order_relaxed); }
    double GetTransitionPosition() const { return transitionPosition.load(std::memory_order_relaxed); }
    bool IsTransitionRunning() const { return transitionRunning.load(std::memory_order_relaxed) != 0; }
    double GetTransitionDirection() const { return transitionDirection.load(std::memory_order_relaxed); }
    void SetTransitionPosition(double p)
    {
        transitionPosition.store(p, std::memory_order_relaxed);
        NoteStateWritten();
    }
    int GetBankCount() const { return bankCount; }
    int GetStepCount() const { return stepCount.GetInt(); }

    MAudioPlugin* owner;
    int index = 0;

    MStringT<60> name;
    MStringT<60> group;
    MStringT<60> info;
    int editorMode = 0;
    int panelType = 0;
    // Editor flags.
    std::uint8_t sameRow = 0;
    std::uint8_t separateCollapse = 0;
    std::uint8_t collapsed = 0;
    std::uint8_t resizable = 1;
    std::uint8_t resizableY = 0;
    std::uint8_t showName = 1;
    std::uint8_t allowSteppedContinuous = 0;
    std::uint8_t fineControl = 0;
    std::uint8_t advanced = 0;
    std::uint8_t editorSpare = 0;
    // The lock switch of another multiparameter (set by the editor
    // definition); while it is set, presets leave this value alone.
    std::uint8_t const* valueLock = nullptr;
    // Behaviour flags.
    std::uint8_t lockSwitch = 0;
    std::uint8_t randomizable = 1;
    std::uint8_t machineLearningEnable = 1;
    std::uint8_t behaviourSpare = 0;
    std::uint8_t funcDisabled = 0;
    std::uint8_t storable = 1;
    std::uint8_t storableInPresets = 1;
    std::uint8_t controlsMPs = 0;
    std::uint8_t generateDoc = 1;
    MColor color{128, 128, 128, 0};
    MColor groupColor{128, 128, 128, 0};
    int selectedTab = 0;
    MParameterBool enabled;
    MParameterBool visible;
    MParameterMultiParameter parameter;
    int valueMode = 0;
    int mode = 0;
    std::uint8_t randomizer = 0;
    std::uint8_t xyPad = 0;
    MParameterDoubleT<MValueScalePowerT<MValueTimeMS, 2>, double> speed;
    MParameterDoubleT<MValueScalePowerT<MValueTimeMS, 2>, double> switchTime;
    MParameterIntT<MValueMinOffT<MValueNumber<int, int, 1, 0>>> stepCount;
    std::uint8_t cyclic = 0;
    int bankCount = 4;
    MStaticListC<MStringT<60>, 0> bankNames;
    MStaticListC<MStringT<60>, 0> bankNameChecks;
    // The split levels of the two meter colour ranges of the editor.
    double meterSplit[2] = {8.0 / 9.0, 0.5};
    // The two meter ranges over the value: the normal one (0 to the value,
    // split at meterSplit[0]) and the inverted one (the value to 1, split
    // at meterSplit[1]), brought up to date by OnMeterRangesChange.
    MMultiParameterMeterRange meterRanges[2] = {
        {0.0, 0.0, 8.0 / 9.0, MColor(255, 255, 255, 0), MColor(255, 255, 255, 0)},
        {0.0, 1.0, 0.5, MColor(255, 255, 255, 0), MColor(255, 255, 255, 0)}};
    // The value's default and origin as stored ("DefaultValue", "Origin").
    double defaultValue = 0.5;
    double origin = 0.0;

    // Set by the editor while it shows this multiparameter; not stored.
    // Every control it built for it (the editor owns them).
    MPointerList<MControl, 0> activeControls;
    // The items of its switcher or selector (owned) and the list value over
    // them (owned by the control it was handed to).
    SwitcherItems switcherItems;
    MPtr<SwitcherValue, false> switcherValue;
    // A multiparameter whose value switches these controls on (at 0.5 and
    // above) and off.
    MMultiParameter* enablingMultiParameter = nullptr;
    // The controls hide while the plug-in is bypassed.
    std::uint8_t hideOnBypass = 0;

private:
    // The part of Process under both locks: the input written to every
    // enabled target (an XY leader writes both axes' targets).
    void Apply(double input);
    bool ApplyXY();
    // The input Process applies, from the host value, the slew or the
    // transition.
    double ProcessInput(char immediate);
    // Step snapping of a ratio by the step count (ties to even).
    double Snap(double ratio) const;
    // The multiparameter before and after this one in the plug-in's list.
    MMultiParameter* GetNeighbour(int offset) const;
    bool IsXYLeader() const;
    // The text of a target parameter for a ratio; empty for a bad index.
    MStringT<60> TargetText(int targetIndex, double ratio);
    double TargetParse(int targetIndex, MStringT<60> const& text);
    MStringT<60> BankName(int bank) const;
    // The first link's bank value at a bank position.
    double BankValueAt(double position);
    double SpanOfBanks() const;
    void ConnectEvents();
    void StoreEditorMode(MXmlStore& store);

    // Guards against recursion, per thread: the keys (one per
    // multiparameter and guarded operation) this thread is inside now, as a
    // chain of the guards on its stack. A call reached again from inside
    // itself finds its key; another thread has its own chain, so a Process
    // or text conversion on one thread never makes another thread's return
    // early. The thread-local part is one pointer: the module's thread-local
    // storage is static and shared with every other module in the host.
    struct ThreadGuard
    {
        static constexpr int Depth = 64;

        explicit ThreadGuard(void const* key) : key(key)
        {
            int depth = 0;
            for (ThreadGuard const* g = innermost; g != nullptr; g = g->outer, ++depth)
                if (g->key == key)
                    return;
            // Deeper nesting than any chain of multiparameters: refuse
            // rather than grow without bound.
            if (depth >= Depth)
                return;
            outer = innermost;
            innermost = this;
            entered = true;
        }
        ~ThreadGuard()
        {
            if (entered)
                innermost = outer;
        }
        ThreadGuard(ThreadGuard const&) = delete;
        ThreadGuard& operator=(ThreadGuard const&) = delete;

        void const* key;
        ThreadGuard* outer = nullptr;
        bool entered = false;
        // Initial-exec: read without a call, also in a loaded module.
        [[gnu::tls_model("initial-exec")]] static inline constinit thread_local ThreadGuard* innermost = nullptr;
    };

    // Waiting writes: the clock time each falls due at and the input Apply
    // takes then, in a ring in the order they were made (their times never
    // fall: a shorter delay waits for the writes before it). A ring that is
    // full takes a newer input into its newest write. Automation lock.
    struct WaitingWrite
    {
        std::int64_t due;
        double input;
    };
    static constexpr int MaxWaitingWrites = 128;
    // Process's write of input: kept for later when the delay asks for it
    // on the audio thread, else applied now (and what waited is dropped: it
    // is older than this). Both locks held.
    void ApplyOrWait(double input);
    void DropWaitingWrites() noexcept;
    WaitingWrite waitingWrites[MaxWaitingWrites] = {};
    int waitingFirst = 0;
    int waitingCount = 0;
    std::atomic<std::int32_t> writeDelay{0};

    std::atomic<double> smoothed{0.5};
    std::atomic<std::uint8_t> transitionRunning{0};
    std::atomic<double> transitionPosition{0.0};
    std::atomic<double> transitionDirection{0.0};
    std::atomic<bool> processPending{false};
    // Leaves the update for the next pass and tells the owner's block to
    // look for it. Any thread.
    void MarkProcessPending() noexcept;
    // Moves the owner's multiparameter change count on, after a write of
    // what the block's question reads (release). Any thread.
    void NoteStateWritten() noexcept
    {
        if (owner != nullptr)
            owner->multiParameterRevision.fetch_add(1, std::memory_order_release);
    }

    // The host value's ratio, as GetParameterProcessing gives it, kept with
    // the processing value and range it came from, bit for bit: the
    // per-block question asks again with the same ones nearly always, and
    // then needs no conversion (a function of those three alone). The first
    // entry, all zero bits, is right as it stands: an empty range gives 0.
    // Audio thread only (the block's multiparameter scan).
    double ProcessingRatio()
    {
        double const v = parameter.GetProcessingValue();
        double const low = parameter.value.GetMinimum();
        double const high = parameter.value.GetMaximum();
        std::uint64_t const key[3] = {std::bit_cast<std::uint64_t>(v), std::bit_cast<std::uint64_t>(low),
                                      std::bit_cast<std::uint64_t>(high)};
        if (((key[0] ^ ratioKey[0]) | (key[1] ^ ratioKey[1]) | (key[2] ^ ratioKey[2])) != 0)
        {
            ratio = high == low ? 0.0 : parameter.value.ValueToRatio(v);
            ratioKey[0] = key[0];
            ratioKey[1] = key[1];
            ratioKey[2] = key[2];
        }
        return ratio;
    }
    std::uint64_t ratioKey[3] = {0, 0, 0};
    double ratio = 0.0;
};
