/*
 * Keeps a multiparameter's host value, its default state and its event wiring, and lets the
 * plug-in apply its multiparameters or ask whether one needs processing in each block. The
 * constructor links the value to its owner, writes the defaults and only then connects the
 * handlers. After that, a processing change of the host value leads through OnPerformProcess to
 * ProcessEdit, while a change of the two times refreshes the plug-in's flag and revision. Once a
 * value has been loaded or randomised, Initialize must run so that smoothing and transition start
 * from it.
 */
#include "modulation/MMultiParameter.h"

#include "parameters/MParameterDoubleImpl.h"
#include "common/MRand.h"

// The tables take their size from the enum's Count. A table with fewer names than that would end
// in null pointers, so a new enum value needs its name here at the same position.
char const* const MMultiParameterMode::Names[Count] = {"Normal", "Switch", "Trigger", "Banks", "Meter"};

char const* const MMultiParameterValueMode::Names[Count] = {"Percents",
                                                            "Percents (-100% to 100%)",
                                                            "By first parameter",
                                                            "By bank name",
                                                            "By bank names with percents",
                                                            "By bank name interpolated",
                                                            "By bank name interpolated log",
                                                            "By bank number"};

char const* const MMultiParameterEditorMode::Names[Count] = {"Normal",
                                                             "Big",
                                                             "Button",
                                                             "Button (label next to it)",
                                                             "Button (label aligned)",
                                                             "Slider",
                                                             "Slider (label next to it)",
                                                             "Slider (label aligned)",
                                                             "Check-box",
                                                             "Check-boxes",
                                                             "Check-boxes horiz",
                                                             "Check-boxes horiz below",
                                                             "Switcher",
                                                             "Switcher (no arrows)",
                                                             "Selector",
                                                             "Selector (big)",
                                                             "Title button",
                                                             "Title enable button",
                                                             "XY-pad 1",
                                                             "XY-pad 2",
                                                             "XY-pad 3",
                                                             "XY-pad 4",
                                                             "Spacer",
                                                             "Delimiter",
                                                             "Meter up horizontal",
                                                             "Meter down horizontal",
                                                             "Meter up",
                                                             "Meter down",
                                                             "Bars start",
                                                             "Bars start horizontal",
                                                             "Bars end",
                                                             "Order",
                                                             "Order big"};

char const* const MMultiParameterPanelType::Names[Count] = {"Panel 1",   "Panel 2",   "Panel 3",   "Panel no title",
                                                            "Control 1", "Control 2", "Control 3", "Control no title",
                                                            "Display 1", "Display 2", "Display 3", "Display no title",
                                                            "Edit 1",    "Edit 2",    "Edit 3",    "Edit no title",
                                                            "Color",     "Rectangle", "None"};

// Instantiates the parameter template for this value type once, from the implementation header
// included above.
template class MParameterDoubleT<MAudioPlugin::MMultiParameter::MValueMultiParameter, double>;

// ---------------------------------------------------------------------------
// the value and the host parameter

MAudioPlugin::MMultiParameter::MValueMultiParameter::MValueMultiParameter(Storage const& storage, double minimum,
                                                                          double maximum)
    : MValueNumber(storage, minimum, maximum)
{
}

void MAudioPlugin::MMultiParameter::MValueMultiParameter::SetIncrements(bool fine)
{
    // A range of 0..1 gives steps of 0.00025, or 0.000025 when fine, and a largest step ten times
    // that. An empty, reversed or NaN range fails the test below and gets a step of 1, so the step
    // is never zero or negative.
    double step = (GetMaximum() - GetMinimum()) * (fine ? 2.5e-5 : 2.5e-4);
    if (!(step > 0.0))
        step = 1.0;
    SetInc(step);
    SetMaxInc(10.0 * step);
}

MStringT<60> MAudioPlugin::MMultiParameter::MValueMultiParameter::GetText_() const
{
    if (owner == nullptr)
        return MValueNumber::GetText_();
    // Equal limits leave no span to take a ratio of, so the text is that of ratio 0.
    return owner->GetRatioText(GetMinimum() == GetMaximum() ? 0.0 : GetRatio());
}

bool MAudioPlugin::MMultiParameter::MValueMultiParameter::SetText_(MStringT<60> const& text)
{
    if (owner == nullptr)
        return MValueNumber::SetText_(text);
    double v = owner->ParseRatioText(text);
    // The limits are put in order first, so a reversed range clamps correctly too. Text that
    // parses to the current value returns false and sets nothing.
    double const low = GetMinimum() < GetMaximum() ? GetMinimum() : GetMaximum();
    double const high = GetMinimum() < GetMaximum() ? GetMaximum() : GetMinimum();
    v = v < low ? low : (v > high ? high : v);
    if (std::fabs(v - GetValue()) < 1e-10)
        return false;
    return SetValue(v);
}

void MAudioPlugin::MMultiParameter::MValueMultiParameter::CustomizeTextEditor(MEditTextDialog& dialog)
{
    if (owner != nullptr)
        owner->CustomizeTextEditor(dialog);
}

MStringT<60> MAudioPlugin::MMultiParameter::MValueMultiParameter::GetRatioText(double ratio) const
{
    return owner != nullptr ? owner->GetRatioText(ratio) : MValueNumber::GetRatioText(ratio);
}

double MAudioPlugin::MMultiParameter::MValueMultiParameter::ParseRatioText(MStringT<60> const& text) const
{
    return owner != nullptr ? owner->ParseRatioText(text) : MValueNumber::ParseRatioText(text);
}

void MAudioPlugin::MMultiParameter::MParameterMultiParameter::SetBoth(double ratio)
{
    // Writes the processing and the edited value together. It does not pass through
    // SetParameterEdited, so the transition position stays where it was.
    ratio = ratio < 0.0 ? 0.0 : (ratio > 1.0 ? 1.0 : ratio);
    double const v = value.RatioToValue(ratio);
    SaveProcessing(v);
    Save(*value.GetVariable(), v);
}

bool MAudioPlugin::MMultiParameter::MParameterMultiParameter::SetParameterEdited(double ratio)
{
    // Compared with the base class's value, because this class's own getter snaps to the steps:
    // with five steps a stored 0.3 reads as 0.25, and a move back to 0.25 would look like no
    // change.
    if (std::fabs(ratio - MParameterDoubleT::GetParameterEdited()) < 1e-8)
        return false;
    // Without a switch time there is nothing to glide through, so the transition position jumps to
    // the new ratio at once. With one, the position is left alone here.
    if (owner != nullptr && !(owner->switchTime.GetEditedValue() > 1e-10))
        owner->SetTransitionPosition(ratio);
    return MParameterDoubleT::SetParameterEdited(ratio);
}

double MAudioPlugin::MMultiParameter::MParameterMultiParameter::GetParameterEdited()
{
    return SnapToValues(MParameterDoubleT::GetParameterEdited());
}

double MAudioPlugin::MMultiParameter::MParameterMultiParameter::GetParameterDefaultValue()
{
    return SnapToValues(MParameterDoubleT::GetParameterDefaultValue());
}

double MAudioPlugin::MMultiParameter::MParameterMultiParameter::SnapToValues(double ratio)
{
    // Reading snaps, while the stored ratio keeps its full precision. With five values 0.3 becomes
    // round(1.2) / 4 = 0.25. Fewer than three values return the ratio unchanged, which also keeps
    // a count of 1 from dividing by zero.
    int const count = GetParameterValueCount();
    if (count >= 3)
        ratio = std::nearbyint(ratio * (count - 1)) / (count - 1);
    return ratio;
}

// ---------------------------------------------------------------------------
// construction and the undefined state

MAudioPlugin::MMultiParameter::MMultiParameter(MAudioPlugin& plugin) : Base(&plugin), owner(&plugin)
{
    // Both links are set before SetUndefined, since the value's text and the edited setter go to
    // the owner when there is one.
    parameter.owner = this;
    parameter.value.owner = this;
    // The host value's processing writes count for the block's question.
    parameter.SetProcessingRevision(&plugin.multiParameterRevision);
    // The defaults are written before the handlers are connected, so construction itself does not
    // set off UpdateGUI or ProcessEdit through them.
    SetUndefined();
    ConnectEvents();
}

MAudioPlugin::MMultiParameter::~MMultiParameter()
{
    // The members are destroyed after this body. With the links cleared, a late call to the value
    // takes its plain number path instead of reaching into a half-destroyed owner.
    parameter.value.owner = nullptr;
    parameter.owner = nullptr;
}

void MAudioPlugin::MMultiParameter::ConnectEvents()
{
    // Edited changes refresh the display; processing changes start work. Both times must report to
    // the plug-in because NeedsProcessing depends on them.
    enabled.OnChangeEdited.Add(this, &MMultiParameter::OnEnabledChange);
    visible.OnChangeEdited.Add(this, &MMultiParameter::OnVisibleChange);
    parameter.OnChangeEdited.Add(this, &MMultiParameter::OnValueChange);
    enabled.OnChangeProcessing.Add(owner, &MAudioPlugin::OnUpdateAnyMultiParameterProcessing);
    parameter.OnChangeProcessing.Add(this, &MMultiParameter::OnPerformProcess);
    // Connected once here rather than by every SetUndefined, which would
    // stack one more handler per reset.
    speed.OnChangeProcessing.Add(owner, &MAudioPlugin::OnUpdateAnyMultiParameterProcessing);
    switchTime.OnChangeProcessing.Add(owner, &MAudioPlugin::OnUpdateAnyMultiParameterProcessing);
}

void MAudioPlugin::MMultiParameter::SetUndefined()
{
    Base::SetUndefined();
    enabled.SetB(nullptr, "Enabled", "~", "", 1, MParameterButtonType::Switch, 0);
    visible.SetB(nullptr, "Visible", "~", "", 1, MParameterButtonType::Switch, 0);

    // The limits are set before the default and the value, so both are written against the new
    // range and not the one left from before.
    parameter.value.SetLimits(0.0, 1.0);
    parameter.value.SetDefaultValue(0.5);
    parameter.value.SetValue(0.5);
    parameter.SetD(nullptr, "Value", "~", "");
    parameter.InitializeByEdited();

    for (auto* time : {&speed, &switchTime})
    {
        // Both times start at 0, which NeedsProcessing reads as no gliding, so a fresh
        // multiparameter asks for no work in each block.
        time->value.SetLimits(0.0, time == &speed ? 10.0 : 60.0);
        time->value.SetDefaultValue(0.0);
        time->value.SetValue(0.0);
        time->value.OnRangeChanged();
        time->SetD(nullptr, time == &speed ? "Speed" : "Switch time", "~", "");
        time->InitializeByEdited();
    }
    stepCount.SetRange(1, 1000);
    stepCount.SetI(nullptr, "Step count", "~", "", 1);

    // Matches the host value's default of 0.5, so smoothing has no distance to cover.
    smoothed.store(0.5, std::memory_order_relaxed);
    SetValueParameterName();

    // A starting state only: PrepareParameters sets this flag again from the linked targets.
    parameter.SetFlag(MParameter::FlagFineStep, true);
    for (MParameter* own : std::initializer_list<MParameter*>{&enabled, &speed, &switchTime, &stepCount, &visible})
        own->SetFlag(MParameter::FlagBit7, false);
    visible.SetFlag(MParameter::FlagShownToHost, false);

    mode = MMultiParameterMode::Normal;
    valueMode = MMultiParameterValueMode::Percents;
    randomizer = 0;
    xyPad = 0;
    transitionRunning.store(0, std::memory_order_relaxed);
    transitionPosition.store(0.0, std::memory_order_relaxed);
    transitionDirection.store(0.0, std::memory_order_relaxed);
    processPending.store(false, std::memory_order_relaxed);
    NoteStateWritten();
    SetUndefinedBanks();
    name.InitializeEmptyString();
    group.InitializeEmptyString();
    info.InitializeEmptyString();

    editorMode = MMultiParameterEditorMode::Normal;
    panelType = MMultiParameterPanelType::Panel1;
    sameRow = 0;
    separateCollapse = 0;
    collapsed = 0;
    resizable = 1;
    resizableY = 0;
    showName = 1;
    allowSteppedContinuous = 0;
    fineControl = 0;
    advanced = 0;
    editorSpare = 0;
    lockSwitch = 0;
    randomizable = 1;
    machineLearningEnable = 1;
    behaviourSpare = 0;
    funcDisabled = 0;
    storable = 1;
    storableInPresets = 1;
    controlsMPs = 0;
    generateDoc = 1;
    color = MColor(128, 128, 128, 0);
    groupColor = MColor(128, 128, 128, 0);
    selectedTab = 0;
    defaultValue = 0.5;
    origin = 0.0;
    // The step size is taken from the limits, so this needs the 0..1 range set above.
    parameter.value.SetIncrements(false);
}

void MAudioPlugin::MMultiParameter::SetUndefinedBanks()
{
    // Set first, because both loops below size the lists by it.
    bankCount = 4;
    // Four empty names in each list, as emptying it and growing it again
    // would leave it, with the names already there emptied in place: every
    // load makes each multiparameter without stored settings undefined.
    for (MStaticListC<MStringT<60>, 0>* list : {&bankNames, &bankNameChecks})
    {
        // A list of six is cut to four and those are emptied; a list of one has that name emptied
        // and three added.
        if (list->GetCount() > bankCount)
            list->DeleteAllFrom(bankCount);
        for (int i = 0; i < list->GetCount(); ++i)
            (*list)[i].InitializeEmptyString();
        // Room for the four at once (a new multiparameter's lists are empty).
        if (list->GetCapacity() < bankCount)
            list->AllocateSpecific(static_cast<int>(MListBase::FitCapacity(bankCount, 0)));
        while (list->GetCount() < bankCount)
            list->Add(MStringT<60>());
    }
    cyclic = 0;
}

void MAudioPlugin::MMultiParameter::SetBankCount(int count)
{
    // An item holds MaxBanks + 1 values: more banks would read past them,
    // and no bank at all has no span to divide by.
    bankCount = count < 1 ? 1 : (count > MaxBanks ? MaxBanks : count);
    UpdateBankNames();
}

void MAudioPlugin::MMultiParameter::UpdateBankNames()
{
    // The count is limited again here because it may have been set without SetBankCount.
    // Afterwards both lists hold exactly bankCount names. Names that fit are kept, but those cut
    // off are lost: going from six banks to three and back gives three empty names.
    if (bankCount < 1 || bankCount > MaxBanks)
        bankCount = bankCount < 1 ? 1 : MaxBanks;
    for (MStaticListC<MStringT<60>, 0>* list : {&bankNames, &bankNameChecks})
    {
        while (list->GetCount() < bankCount)
            list->Add(MStringT<60>());
        if (list->GetCount() > bankCount)
            list->DeleteAllFrom(bankCount);
    }
}

namespace
{

// "Param " and the number, as a multiparameter's value parameter is named.
MStringT<60> ValueParameterName(int number)
{
    MStringT<60> text("Param ");
    text << MStringT<60>(number);
    return text;
}

// The names of the first multiparameters' value parameters, made once per
// process: every instance's value parameters share them instead of
// composing a copy of their own at each registry build (a grid of modules
// names thousands of them while it opens).
struct ValueParameterNames
{
    static constexpr int Count = 256;

    ValueParameterNames()
    {
        // Numbers start at 1 and the array at 0, so entry 0 holds "Param 1".
        for (int i = 0; i < Count; ++i)
            names[i] = MStringT<4>(ValueParameterName(i + 1));
    }

    static ValueParameterNames const& Get()
    {
        // A local static is built on first use, and the language makes that safe when several
        // threads arrive together. It is never changed afterwards, so all instances can read it.
        static ValueParameterNames const made;
        return made;
    }

    MStringT<4> names[Count];
};

} // namespace

void MAudioPlugin::MMultiParameter::SetValueParameterName()
{
    // An index of 255 is number 256 and takes the last shared name; anything beyond, or a negative
    // index, composes its own. The name follows the index, so it must be set again when the index
    // changes.
    int const number = index + 1;
    if (number >= 1 && number <= ValueParameterNames::Count)
        parameter.SetIdentifierAndName(ValueParameterNames::Get().names[number - 1]);
    else
        parameter.SetIdentifierAndName(ValueParameterName(number));
}

bool MAudioPlugin::MMultiParameter::IsDefined() const
{
    // GetItem is not const, hence the cast; nothing is changed here. Spacers and meters count as
    // defined without a name or a link, and otherwise a name or one enabled item is enough.
    auto& self = const_cast<MMultiParameter&>(*this);
    if (editorMode == MMultiParameterEditorMode::Spacer || mode == MMultiParameterMode::Meter || !name.IsEmpty())
        return true;
    for (int i = 0; i < GetCount(); ++i)
        if (self.GetItem(i).parameterEnabled)
            return true;
    return false;
}

MStringT<60> MAudioPlugin::MMultiParameter::GetGroupWithoutTabs() const
{
    int const mark = group.SearchT(MStringT<60>("#"), 0);
    if (mark < 0)
        return group;
    // Keeps what follows the first "#": "Main#Filter" has length 11 and its mark at 4, so six
    // characters from position 5 remain, "Filter". A mark at the very end leaves an empty name.
    return group.GetSubString(mark + 1, group.GetLength() - mark - 1);
}

void MAudioPlugin::MMultiParameter::UpdateIncrements()
{
    // Run this again after fineControl, the step count or the value's limits change, since both
    // results are stored and not worked out on reading.
    parameter.value.SetIncrements(fineControl != 0);
    // A step count of 1 (the least, and every new multiparameter's) means
    // no steps: the host value stays continuous, as a floating value is, so
    // that the editor's controls move it at every fine step instead of one
    // step per thousand.
    int const steps = stepCount.GetInt();
    parameter.value.availableValueCount = steps >= 2 ? steps : 0;
}

// Makes the running state match the host value at once: smoothing starts at the value itself, a
// running transition is stopped, and its position goes to the nearer end, 0.3 to 0 and 0.5 to 1.
void MAudioPlugin::MMultiParameter::Initialize()
{
    double const h = parameter.GetParameterProcessing();
    smoothed.store(h, std::memory_order_relaxed);
    transitionRunning.store(0, std::memory_order_relaxed);
    transitionPosition.store(h >= 0.5 ? 1.0 : 0.0, std::memory_order_relaxed);
    NoteStateWritten();
    UpdateIncrements();
}

void MAudioPlugin::MMultiParameter::UpdateAfterLoading()
{
    Initialize();
}

void MAudioPlugin::MMultiParameter::Randomize(char smart)
{
    // Returns before the draw, so a locked multiparameter does not advance the shared generator.
    if (!randomizable)
        return;
    // A draw of all ones counts as 0, as the trigger's randomisation reads
    // the shared generator too.
    std::uint32_t bits = MRandT<MRandBase, unsigned>::Global.NextBits();
    if (bits == 0xFFFFFFFFu)
        bits = 0;
    // The largest value left after that exception stays just below 1, so u lies in 0..1 without
    // reaching 1. A smart draw moves the stored value by at most 0.1 either way: 0.5 with u = 0.75
    // gives 0.55. The limit below catches moves past the ends.
    double const u = bits / 4294967295.0;
    double v = smart ? parameter.MParameterDoubleT::GetParameterEdited() + 0.2 * u - 0.1 : u;
    v = v < 0.0 ? 0.0 : (v > 1.0 ? 1.0 : v);
    // Initialize reads the value just loaded, so it has to follow it, and Process comes last so
    // that it finds smoothing already at the new value instead of gliding from the old one.
    SetLoadedValue(v);
    Initialize();
    parameter.NotifyChanged(1, 0, 1);
    Process(true, true);
}

void MAudioPlugin::MMultiParameter::PrepareParameters()
{
    MLockerT<1> locker(GetLock());
    Base::PrepareParameters();
    // The host value takes over the needs of what it drives: one enabled link to an immediate or
    // fine-stepped target is enough to set the flag. Both flags start at false on each call, so
    // removing such a link clears them again. A randomising trigger is always immediate and
    // ignores its links.
    bool immediate = false;
    bool fine = false;
    if (mode == MMultiParameterMode::Trigger && randomizer)
        immediate = true;
    else if (owner != nullptr)
    {
        int const count = owner->GetAutomationCount();
        for (int i = 0; i < GetCount(); ++i)
        {
            MMultiParameterItem& link = GetItem(i);
            // A link may be disabled, unset or point past the current automation list, and an
            // entry in that list may have no parameter. Each of these is passed over.
            if (!link.parameterEnabled || link.targetIndex < 0 || link.targetIndex >= count)
                continue;
            MParameter* target = owner->GetAutomaton(link.targetIndex).parameter;
            if (target == nullptr)
                continue;
            immediate = immediate || target->HasFlag(MParameter::FlagImmediateAutomation);
            fine = fine || target->HasFlag(MParameter::FlagFineStep);
        }
    }
    parameter.SetFlag(MParameter::FlagImmediateAutomation, immediate);
    parameter.SetFlag(MParameter::FlagFineStep, fine);
}

bool MAudioPlugin::MMultiParameter::UpdateParameterSet()
{
    bool const changed = Base::UpdateParameterSet();
    // Handlers are added only when the base class reports a change of the set; adding them on
    // every call would stack one more per proxy and run ProcessEdit several times for one change.
    if (changed)
        for (int r = 0; r < Rows; ++r)
            for (int c = 0; c < Columns; ++c)
                if (MParameterAccessSetProxy* proxy = GetProxyParameter(r, c))
                    proxy->OnChangeProcessing.Add(this, &MMultiParameter::OnPerformProcess);
    return changed;
}

void MAudioPlugin::MMultiParameter::OnEnabledChange(MOnNotifyParams&)
{
    UpdateGUI(false);
}

void MAudioPlugin::MMultiParameter::OnVisibleChange(MOnNotifyParams&)
{
    UpdateGUI(false);
}

void MAudioPlugin::MMultiParameter::OnValueChange(MOnNotifyParams&)
{
    UpdateGUI(false);
}

void MAudioPlugin::MMultiParameter::OnPerformProcess(MOnNotifyParams&)
{
    // A randomising trigger does not follow its value, so a change starts nothing here.
    // ApplyMultiParameters leaves it out for the same reason.
    if (mode == MMultiParameterMode::Trigger && randomizer)
        return;
    ProcessEdit();
}

// Null at either end of the list, so callers must test the result: offset -1 from index 0 has no
// neighbour.
MAudioPlugin::MMultiParameter* MAudioPlugin::MMultiParameter::GetNeighbour(int offset) const
{
    if (owner == nullptr)
        return nullptr;
    int const i = index + offset;
    if (i < 0 || i >= owner->multiParameters.GetCount())
        return nullptr;
    return owner->multiParameters[i];
}

// ---------------------------------------------------------------------------
// the plug-in's processing-needed flag

bool MAudioPlugin::MMultiParameter::NeedsProcessing()
{
    // Without items there is nothing to drive. Normal and Banks need blocks only while a speed is
    // set and Switch only with a switch time; otherwise their changes are handled when they
    // happen. Trigger and Meter need every block.
    if (GetCount() < 1)
        return false;
    switch (mode)
    {
    case MMultiParameterMode::Normal:
    case MMultiParameterMode::Banks:
        return speed.GetProcessingValue() > 1e-10;
    case MMultiParameterMode::Switch:
        return switchTime.GetProcessingValue() > 1e-10;
    case MMultiParameterMode::Trigger:
    case MMultiParameterMode::Meter:
        return true;
    default:
        return false;
    }
}

void MAudioPlugin::UpdateAnyMultiParameterProcessing()
{
    bool any = false;
    for (int i = 0; i < multiParameters.GetCount() && !any; ++i)
        any = multiParameters[i]->NeedsProcessing();
    // The flag is stored before the revision is raised with release order, so a thread that reads
    // the new revision with acquire order also sees the new flag. The revision rises even when the
    // flag keeps its value.
    anyMultiParameterProcessing.store(any, std::memory_order_relaxed);
    // A mode or a multiparameter's times may have changed with it.
    multiParameterRevision.fetch_add(1, std::memory_order_release);
}

void MAudioPlugin::ApplyMultiParameters()
{
    // By the second pass each one has run once, so whatever a later one wrote is in place when an
    // earlier one runs again. Those that control other multiparameters, randomising triggers and
    // undefined ones are left out of both.
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < multiParameters.GetCount(); ++i)
        {
            MMultiParameter& m = *multiParameters[i];
            if (m.controlsMPs || (m.mode == MMultiParameterMode::Trigger && m.randomizer) || !m.IsDefined())
                continue;
            m.Process(false, true);
        }
}

void MAudioPlugin::OnUpdateAnyMultiParameterProcessing(MOnNotifyParams&)
{
    UpdateAnyMultiParameterProcessing();
}
