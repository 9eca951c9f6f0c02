#pragma once

#include "containers/MPtr.h"
#include "containers/MTagSet.h"
#include "events/MDeferredNotification.h"
#include "events/MEvent.h"
#include "parameters/MParameterControlType.h"
#include "runtime/MServiceSlot.h"
#include "text/MString.h"

#include <atomic>
#include <cstdint>
#include <memory>

class MControl;
class MModulationProcessor;
class MPlugin;
class MValue;
class MVariant;
class MXmlStore;

// What few parameters have (about a quarter of a product's have any of the
// texts, and only those an open editor shows have a control): the help
// text, the second name, an editor's short name and the editor control. A
// parameter makes its record on the main thread when it is first given a
// text that is not empty or a control; nothing on the audio thread reads it.
struct MParameterTexts
{
    MStringT<4> helpText;
    MStringT<4> alternativeName;
    MStringT<4> shortName;
    // Borrowed (MParameterWithGUI::GetEditor).
    MControl* editor = nullptr;
};

// The object behind one user setting of a plug-in or effect module: an
// identifier for storage, a name for the host and the editor, a help text, a
// flag word and six events, and two values exchanged as ratios 0..1: the
// edited value (what the editor, the host's automation lane and the stored
// settings see) and the processing value (what the signal code reads in a
// block). Each kind maps the ratio through its own value object.
//
// OnChange is never run directly: it is queued once on the global event
// processor and its handlers run on the main thread, once however many
// changes came between two services. OnChangeProcessing, OnChangeEdited,
// OnStartAutomation, OnSendAutomation and OnTouch run at once on the calling
// thread. The setters run on the audio thread during host automation: they
// take no lock, allocate nothing and keep the flag word in a relaxed atomic.
// Everything else (declaring, texts, storing) runs on the main thread or the
// thread of a state store or load. Destroying a parameter removes the
// handlers it registered elsewhere. The parameter is itself the request that
// hands its OnChange to the main thread (a word and a function, no record of
// its own: the record is the parameter's).
class MParameter : public MEventTarget, private MDeferredRequest
{
public:
    // Bits of the flag word.
    enum : std::uint32_t
    {
        // Host changes are applied at once instead of being scheduled
        // inside the block.
        FlagImmediateAutomation = 1u << 0,
        FlagStepped = 1u << 1,
        FlagNotAutomated = 1u << 2,
        FlagAutomatable = 1u << 3,
        FlagShownToHost = 1u << 4,
        FlagConnected = 1u << 5,
        FlagMarksUpdate = 1u << 6,
        // Not read by the framework yet; multiparameters clear it on their
        // own parameters.
        FlagBit7 = 1u << 7,
        FlagEnabled = 1u << 10,
        FlagStored = 1u << 15,
        FlagReportsTouch = 1u << 16,
        FlagFollowsEditor = 1u << 17,
        FlagResent = 1u << 18,
        FlagModulated = 1u << 19,
        FlagGroupStoring = 1u << 21,
        FlagKeepsLast = 1u << 22,
        FlagKeepsSecondToLast = 1u << 23,
        // Follows automation in short steps (filter and crossover
        // frequencies): a moving ramp cuts the block at the fine length.
        FlagFineStep = 1u << 24,
        InitialFlags = FlagAutomatable | FlagShownToHost | FlagMarksUpdate | FlagEnabled | FlagStored |
                       FlagReportsTouch | FlagFollowsEditor | FlagResent | FlagGroupStoring,
    };

    // Kinds reported by GetParameterType.
    enum : int
    {
        TypeContinuous = 1,
        TypeInteger = 2,
        TypeEnumeration = 3,
        TypeBoolean = 4,
        TypeText = 6,
        TypeGroup = 7,
        TypeTab = 8,
    };

    MParameter();
    MParameter(MParameter const&) = delete;
    MParameter& operator=(MParameter const&) = delete;
    ~MParameter() override;

    virtual int GetParameterType();
    virtual MValue* GetValue();
    virtual MStringT<60> GetHelpMessage();
    // Sets the processing value from a ratio. The base part marks the owner
    // for an update (flag 6) and runs OnChangeProcessing. Audio thread.
    virtual bool SetParameterProcessing(double ratio);
    // Sets the edited value from a ratio; true when it changed. The base
    // part queues OnChange once. Audio thread.
    virtual bool SetParameterEdited(double)
    {
        QueueChange();
        return true;
    }
    virtual double GetParameterProcessing();
    virtual double GetParameterEdited();
    virtual void InitializeByEdited();
    virtual void CopyValueToPrevious();
    virtual double GetParameterDefaultValue();
    // Number of distinct values; 0 for continuous kinds.
    virtual int GetParameterValueCount();
    virtual void EnsureRange();
    virtual void GenerateRandomSettingsSmart();
    virtual void GenerateRandomSettings();
    // Applies a linear gain factor to a level; true when the kind accepts it.
    virtual bool SetGain(double factor);
    virtual MModulationProcessor* GetModulationProcessor();
    virtual MStringT<60> GetParameterName(char forHost);
    virtual bool HasParameterIDForHost();
    virtual MStringT<60> GetParameterIDForHost(char forHost);
    virtual MStringT<60> GetParameterValueText();
    virtual MStringT<60> GetParameterValueTextFrom01(double ratio);
    virtual double ParseParameterValueText(MStringT<60> const& text);
    virtual MStringT<60> GetParameterUnitsName();
    // Two-way store of the parameter; trimmed selects the names of group
    // presets. Nothing here.
    virtual void Store(MXmlStore& store, char trimmed);

    // What code calls after it changed the edited value: the processing
    // value follows (through OnStartAutomation for a connected continuous
    // parameter unless immediate, otherwise at once), OnChangeEdited tells
    // the host when toHost is set, and OnChange is queued when notify is set.
    void NotifyChanged(char toHost, char immediate, char notify);
    // The handler of an editor control's change event.
    void OnParameterChangeHandler(MOnNotifyParams& params);
    // The handler of an editor control's input events: presses and releases
    // go on at once to OnTouch (host automation gestures), others are left.
    void OnParameterTouchHandler(MOnSystemEventParams& params);
    // Ties the parameter to a control that edits it: with FlagFollowsEditor
    // the control's changes reach the parameter, with FlagReportsTouch its
    // presses and releases become touches, and every refresh of the
    // parameter actualises the control. The control carries the parameter,
    // borrowed, under the tag EditorTag. The links end when either side is
    // destroyed. Through the installed MParameterEditorControls; nothing
    // while none is installed. Main thread.
    void RegisterEditor(MControl& control);
    // "PARA", the four letters in memory order.
    static constexpr std::int32_t EditorTag = 0x41524150;
    // The parameter a control edits: the object of the first of the
    // control's tag slots, in the order 2, 3, ..., 15, 0, 1, that holds
    // EditorTag; null without one (or while no MParameterEditorControls is
    // installed to read the control's tags).
    static MParameter* GetParameterByControl(MControl& control);
    void EnablePrepareGUI() {}

    // The section, " - " (unless the section already ends in "- ") and the
    // name when both are given; otherwise the one that is.
    static MStringT<60> AppendSectionName(MStringT<60> const& section, MStringT<60> const& name);
    // What AppendSectionName puts between a non-empty section and a name:
    // " - ", or nothing when the section already ends in "- ".
    static char const* SectionSeparator(MStringT<60> const& section);
    // The parameter that sent an event record of its own events.
    static MParameter* SenderOf(MOnNotifyParams const& params);

    // Where the flags word lives, for walks that ask for its line ahead of
    // reading it; nothing is read through it.
    void const* FlagsWordAddress() const noexcept { return &flags; }
    std::uint32_t GetFlags() const noexcept { return flags.load(std::memory_order_relaxed); }
    bool HasFlag(std::uint32_t flag) const noexcept { return (GetFlags() & flag) != 0; }
    void SetFlag(std::uint32_t flag, bool on) noexcept
    {
        if (on)
            flags.fetch_or(flag, std::memory_order_relaxed);
        else
            flags.fetch_and(~flag, std::memory_order_relaxed);
    }
    bool IsStepped() const noexcept { return HasFlag(FlagStepped); }
    bool IsStored() const noexcept { return HasFlag(FlagStored); }

    int GetHostNumber() const { return hostNumber; }
    void SetHostNumber(int number) { hostNumber = number; }
    MPlugin* GetOwner() const { return owner; }
    void SetOwner(MPlugin* plugin) { owner = plugin; }
    int GetAutomationIndex() const { return automationIndex; }
    void SetAutomationIndex(int index) { automationIndex = index; }
    MStringT<4> const& GetIdentifier() const { return identifier; }
    MStringT<4> const& GetHelpText() const { return texts != nullptr ? texts->helpText : NoText; }
    void SetHelpText(MStringT<4> const& text) { SetText(&MParameterTexts::helpText, text); }
    // A second name of the parameter (empty: none).
    MStringT<4> const& GetAlternativeName() const { return texts != nullptr ? texts->alternativeName : NoText; }
    void SetAlternativeName(MStringT<4> const& text) { SetText(&MParameterTexts::alternativeName, text); }

    // OnChange keeps no room for handlers or a queued record: hardly any
    // parameter has a handler there (about 2 in 100 of the product's: a
    // module's own reactions, a group's change), and an event without one
    // queues nothing. The immediate events keep no room for a queued record,
    // and each keeps room for the handlers a grid of modules gives it: every
    // registry that lists the parameter (a module's, its grid's, the top's)
    // puts one on OnChangeEdited and OnTouch, and most of a nested grid's
    // parameters carry a fourth on OnChangeEdited; only the registry of the
    // parameter's own plug-in starts its automation, and only one with a
    // host sends it. OnChangeProcessing keeps none: few parameters have a
    // handler there (a module's own reactions). Past the room a list grows
    // as before. No event forwards to a parameter's: none is a handler
    // target itself, and none keeps a target's bookkeeping (32 bytes each).
    MEvent<MOnNotifyParams, MHandlerNoAdditionals, 0, 0, false> OnChange;
    MEvent<MOnNotifyParams, MHandlerNoAdditionals, 0, 0, false> OnChangeProcessing;
    MEvent<MOnNotifyParams, MHandlerNoAdditionals, 4, 0, false> OnChangeEdited;
    MEvent<MOnNotifyParams, MHandlerNoAdditionals, 1, 0, false> OnStartAutomation;
    MEvent<MOnNotifyParams, MHandlerNoAdditionals, 1, 0, false> OnSendAutomation;
    MEvent<MOnSystemEventParams, MHandlerNoAdditionals, 3, 0, false> OnTouch;

    // What the base part of SetParameterEdited does for first and then for
    // second (OnChange of each queued once), for a caller that has set both
    // edited values: on a real-time thread both take one fence. The count of
    // edited changes moves only where either is shown to the host, the only
    // values compared with what a host shows: a grid's meter pairs, which
    // take this on every block, leave that comparison idle.
    static void QueueChanges(MParameter& first, MParameter& second)
    {
        MDeferredRequest::QueueOnceBoth(first, second);
        if (((first.GetFlags() | second.GetFlags()) & FlagShownToHost) != 0)
            MarkEditedChange();
    }

    // A count that moves whenever an edited value may have changed (any
    // parameter of any instance: its setters, NotifyChanged and the queued
    // change all move it; a meter pair's queued change only when shown to the
    // host), after the value was written. A reader that saw
    // the same count before may skip comparing values. Any thread, lock-free.
    static void MarkEditedChange() noexcept { editedGeneration.fetch_add(1, std::memory_order_release); }
    static std::uint32_t GetEditedGeneration() noexcept { return editedGeneration.load(std::memory_order_acquire); }

    // The colour of the parameter's editor controls, bytes R, G, B, A in
    // memory order; 0 leaves the style's colour.
    std::uint32_t displayColor = 0;

protected:
    // Queues OnChange once on the global event processor. Any thread.
    void QueueChange()
    {
        QueueOnce();
        MarkEditedChange();
    }
    // A record of this parameter's events.
    MOnNotifyParams Record() const;

    // One of the texts of the record, which is made for a text that is not
    // empty. Main thread.
    void SetText(MStringT<4> MParameterTexts::*field, MStringT<4> const& text);
    static MStringT<4> const NoText;

    int hostNumber = 0;
    std::atomic<std::uint32_t> flags{InitialFlags};
    int automationIndex = 0;
    MPlugin* owner = nullptr;
    MStringT<4> identifier;
    std::unique_ptr<MParameterTexts> texts;

private:
    // Queues OnChange with the parameter's record (the request's forward).
    static void ForwardChange(MDeferredRequest& request);

    static inline std::atomic<std::uint32_t> editedGeneration{0};
};

// The base of every concrete parameter kind: a parameter that an editor
// control shows. Adds the editor flags, the display name and the editor
// control (borrowed; owned by its parent control and forgotten through
// RemoveEditorReferences; kept in the texts' record, as only the parameters
// of an open editor have one). Main thread.
class MParameterWithGUI : public MParameter
{
public:
    // Bits of the editor flags.
    enum : std::uint16_t
    {
        EditorVisible = 1u << 1,
        EditorEndsGroup = 1u << 3,
        EditorTrimmable = 1u << 4,
        InitialEditorFlags = EditorVisible | EditorEndsGroup | EditorTrimmable,
    };

    // What a control draws when there is no second value.
    static constexpr double NoVisualisedValue = 1.7e308;

    MParameterWithGUI() = default;

    MStringT<60> GetParameterName(char forHost) override;

    virtual MControl* CreateParameterEditorNoLabel(MControl& parent, MPtr<MControl, false>& editor,
                                                   MParameterControlType::Enum* type);
    virtual void RemoveEditorReferences();
    // Applies the enabled flag (flag-word bit 10) and the visible flag
    // (editor bit 1) to the editor control, when there is one.
    virtual void UpdateEditorState();
    virtual void SetupGUI();
    virtual MControl* CreateModulationButton(MControl& parent);
    virtual double GetValueVisualised();

    // Declares the parameter: the identifier "~" keeps the name and makes the
    // parameter unstored; otherwise a given name sets the name and the
    // identifier (the name when id is empty), and an empty name changes
    // neither. The help text is set in every case. A plug-in becomes the
    // owner and appends the parameter to its list of parameters.
    void Initialize(MPlugin* plugin, MStringT<4> const& name, MStringT<4> const& id, MStringT<60> const& help);
    // The attribute name the parameter is stored under: "#" (newStyle) or
    // "parameter", then the identifier; trimmed (with editor bit 4) drops
    // digits and blanks from both ends and re-appends the characters that
    // flag-word bits 23 and 22 keep.
    MStringT<60> GetStorageIdentifier(char newStyle, char trimmed) const;
    // What a load finds under that attribute name (new style when the store
    // says so) in the store's element: the first value of that name, or
    // null.
    MVariant const* FindStoredValue(MXmlStore& store, char trimmed) const;

    std::uint16_t GetEditorFlags() const { return editorFlags; }
    void SetEditorFlag(std::uint16_t flag, bool on)
    {
        editorFlags = static_cast<std::uint16_t>(on ? (editorFlags | flag) : (editorFlags & ~flag));
    }
    MStringT<4> const& GetName() const { return name; }
    // Puts a section in front of the name (AppendSectionName); the first
    // insertion keeps the name as declared as the short name. The
    // identifier, and so every stored key, stays.
    void InsertSectionName(MStringT<60> section);
    // The name as declared; empty until a section was first inserted.
    MStringT<4> const& GetShortName() const { return texts != nullptr ? texts->shortName : NoText; }
    void SetShortName(MStringT<4> const& text) { SetText(&MParameterTexts::shortName, text); }
    // Sets both the identifier and the name (a parameter named after its
    // position, which changes with it).
    void SetIdentifierAndName(MStringT<4> const& text)
    {
        identifier = text;
        name = text;
    }
    // The editor control, kept in the texts' record (null without one).
    MControl* GetEditor() const { return texts != nullptr ? texts->editor : nullptr; }
    // Makes the record for a control when there is none. Main thread.
    void SetEditor(MControl* control);

protected:
    MStringT<4> name;
    // The small fields last: a kind's own flags and bytes fill the room
    // after them.
    std::uint16_t editorFlags = InitialEditorFlags;

public:
    // How the editor lays the parameter's control out in its panel (0 after
    // construction, 2 from a group declaration); a module may set another
    // code after declaring. The editor's to interpret.
    std::uint8_t layoutCode = 0;
};

// How an editor control is told its state. The control classes live in the
// GUI library, which installs its implementation before the first editor;
// while none is installed nothing happens. Main thread.
class MParameterEditorControls
{
public:
    // Enables or disables an editor control (and its label) and shows or
    // hides it.
    virtual void ApplyEditorState(MControl& editor, bool enabled, bool visible) = 0;
    // Shows a group switch's state on the group's editor control.
    virtual void ApplySwitchState(MControl& editor, bool on) = 0;
    // The control's side of MParameter::RegisterEditor: the change and
    // touch handlers when asked for, the refresh handler and the tag.
    virtual void ConnectEditor(MParameter& parameter, MControl& control, bool followChanges, bool reportTouches) = 0;
    // The control's tag slots.
    virtual MTagSet<16> const* GetControlTags(MControl& control) = 0;

    static MServiceSlot<MParameterEditorControls> Installed;

protected:
    // Not destroyed through the interface (MProcessService).
    ~MParameterEditorControls() = default;
};
