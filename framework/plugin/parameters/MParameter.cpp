/*
 * Supplies the neutral behaviour that concrete parameter kinds override, and the layer that adds a
 * display name, an editor control and a storage key. A change comes in through a control's handler
 * or NotifyChanged, which brings the processing value along at once or by automation, tells the
 * host, and leaves OnChange queued until ForwardChange passes it to the global event processor.
 * Controls are reached through the installed MParameterEditorControls service, and those steps do
 * nothing while the slot is empty. Initialize sets the identifier from which GetStorageIdentifier
 * builds the key that FindStoredValue looks up.
 */
#include "parameters/MParameter.h"

#include "core/MPlugin.h"
#include "events/MSystemEventParams.h"
#include "xml/MXmlStore.h"

// Constant initialisation means the slot is ready before any dynamic initialiser runs, so start-up
// code in another source file can use it.
constinit MServiceSlot<MParameterEditorControls> MParameterEditorControls::Installed;

// ---------------------------------------------------------------------------
// MParameter

MParameter::MParameter() : MDeferredRequest(&ForwardChange) {}

MParameter::~MParameter()
{
    // Before the events go: a service on another thread may be forwarding
    // the change.
    Withdraw();
}

// Static because the request base holds a plain function; the cast gets back the parameter that
// was queued. The record is built here, at forwarding time, so nothing has to be kept with the
// queued request.
void MParameter::ForwardChange(MDeferredRequest& request)
{
    MParameter& parameter = static_cast<MParameter&>(request);
    MOnNotifyParams record = parameter.Record();
    record.Processor = &MEventProcessor::Global;
    parameter.OnChange.ExecuteOnceNoCheck(&MEventProcessor::Global, record);
}

MStringT<4> const MParameter::NoText;

void MParameter::SetText(MStringT<4> MParameterTexts::*field, MStringT<4> const& text)
{
    // Clearing a text that was never set must not allocate a record. Once a record exists, an
    // empty text is stored like any other and so erases the old one.
    if (texts == nullptr)
    {
        if (text.IsEmpty())
            return;
        texts = std::make_unique<MParameterTexts>();
    }
    (*texts).*field = text;
}

MOnNotifyParams MParameter::Record() const
{
    // The sender travels in the record's control field; SenderOf turns it
    // back. Nobody reads it as a control.
    return MOnNotifyParams(nullptr, reinterpret_cast<MControl*>(const_cast<MParameter*>(this)));
}

// Valid only for records whose control field was filled by Record. Both casts use exactly
// MParameter*, so the pointer survives the round trip; a record naming a real control would give a
// wrong pointer.
MParameter* MParameter::SenderOf(MOnNotifyParams const& params)
{
    return reinterpret_cast<MParameter*>(params.Control);
}

int MParameter::GetParameterType()
{
    return TypeContinuous;
}

MValue* MParameter::GetValue()
{
    return nullptr;
}

MStringT<60> MParameter::GetHelpMessage()
{
    return GetHelpText();
}

// The ratio is ignored because the base holds no value. An override stores its own value first and
// then calls this, so that handlers of OnChangeProcessing read the new one.
bool MParameter::SetParameterProcessing(double)
{
    if (HasFlag(FlagMarksUpdate) && owner != nullptr)
        owner->SetUpdateNeeded();
    MOnNotifyParams record = Record();
    OnChangeProcessing.ExecuteImmediately(record);
    return true;
}

double MParameter::GetParameterProcessing()
{
    return GetParameterEdited();
}

double MParameter::GetParameterEdited()
{
    return 0.0;
}

void MParameter::InitializeByEdited() {}

void MParameter::CopyValueToPrevious() {}

double MParameter::GetParameterDefaultValue()
{
    return 0.5;
}

int MParameter::GetParameterValueCount()
{
    return 0;
}

void MParameter::EnsureRange() {}

void MParameter::GenerateRandomSettingsSmart() {}

void MParameter::GenerateRandomSettings() {}

bool MParameter::SetGain(double)
{
    return false;
}

MModulationProcessor* MParameter::GetModulationProcessor()
{
    return nullptr;
}

MStringT<60> MParameter::GetParameterName(char)
{
    return MStringT<60>();
}

bool MParameter::HasParameterIDForHost()
{
    return false;
}

MStringT<60> MParameter::GetParameterIDForHost(char)
{
    return MStringT<60>();
}

// Formats the current edited ratio through the virtual GetParameterValueTextFrom01, so a kind that
// overrides only that function gets this text as well.
MStringT<60> MParameter::GetParameterValueText()
{
    return GetParameterValueTextFrom01(GetParameterEdited());
}

MStringT<60> MParameter::GetParameterValueTextFrom01(double)
{
    return MStringT<60>();
}

double MParameter::ParseParameterValueText(MStringT<60> const& text)
{
    return text.GetDouble();
}

MStringT<60> MParameter::GetParameterUnitsName()
{
    return MStringT<60>();
}

void MParameter::Store(MXmlStore&, char) {}

void MParameter::NotifyChanged(char toHost, char immediate, char notify)
{
    MOnNotifyParams record = Record();
    std::uint32_t const now = GetFlags();
    // A connected continuous parameter leaves its processing value to the handlers of
    // OnStartAutomation. A stepped, unconnected or immediate one takes the edited ratio here,
    // before the host hears of the change.
    if (!immediate && (now & FlagConnected) != 0 && (now & FlagStepped) == 0)
        OnStartAutomation.ExecuteImmediately(record);
    else
        SetParameterProcessing(GetParameterEdited());
    if (toHost)
    {
        // Handlers receive the record by mutable reference, so a fresh one is made instead of
        // passing on what the earlier event may have altered.
        record = Record();
        OnChangeEdited.ExecuteImmediately(record);
    }
    // Both branches move the count of edited changes, since QueueChange does so itself. Without
    // the else branch, a reader comparing counts would miss a change made with notify off.
    if (notify)
        QueueChange();
    else
        MarkEditedChange();
}

void MParameter::OnParameterChangeHandler(MOnNotifyParams&)
{
    // An edit made in a control is reported to the host, may be ramped by automation, and queues
    // OnChange.
    NotifyChanged(1, 0, 1);
}

void MParameter::OnParameterTouchHandler(MOnSystemEventParams& params)
{
    if (params.Event == nullptr)
        return;
    switch (params.Event->type)
    {
    case MSystemEventParams::LeftPress:
    case MSystemEventParams::RightPress:
    case MSystemEventParams::MiddlePress:
    case MSystemEventParams::LeftRelease:
    case MSystemEventParams::RightRelease:
    case MSystemEventParams::MiddleRelease:
        break;
    default:
        return;
    }
    // Like the parameter's other events, the record names the parameter as
    // its sender; the control is in the input event.
    MOnSystemEventParams touch(nullptr, Record().Control, params.Value, params.Event);
    OnTouch.ExecuteImmediately(touch);
}

void MParameter::RegisterEditor(MControl& control)
{
    // The two flags are read once, at this moment; setting them later does not alter what was
    // passed for this control.
    if (MParameterEditorControls* const controls = MParameterEditorControls::Installed.Get())
        controls->ConnectEditor(*this, control, HasFlag(FlagFollowsEditor), HasFlag(FlagReportsTouch));
}

MParameter* MParameter::GetParameterByControl(MControl& control)
{
    MParameterEditorControls* const controls = MParameterEditorControls::Installed.Get();
    MTagSet<16> const* const tags = controls != nullptr ? controls->GetControlTags(control) : nullptr;
    if (tags == nullptr)
        return nullptr;
    for (int step = 0; step < 16; ++step)
    {
        // The search wraps around: step 0 looks at slot 2, step 13 at slot 15, step 14 at slot 0
        // and step 15 at slot 1.
        MTagSet<16>::Slot const& slot = tags->GetSlot((step + 2) % 16);
        // The first slot with the tag decides. If its object is not a MParameter the result is
        // null, and later slots are not tried.
        if (slot.tag == EditorTag)
            return dynamic_cast<MParameter*>(slot.Object);
    }
    return nullptr;
}

MStringT<60> MParameter::AppendSectionName(MStringT<60> const& section, MStringT<60> const& name)
{
    if (section.IsEmpty())
        return name;
    if (name.IsEmpty())
        return section;
    MStringT<60> joined(section);
    joined << SectionSeparator(section);
    joined << name;
    return joined;
}

char const* MParameter::SectionSeparator(MStringT<60> const& section)
{
    int const length = section.GetLength();
    // "Band" gives " - ", while "Band - " gives an empty separator, so the dash is not doubled.
    // The length test comes first to keep both indexes in range.
    bool const endsInSeparator = length >= 2 && section[length - 2] == u'-' && section[length - 1] == u' ';
    return endsInSeparator ? "" : " - ";
}

// ---------------------------------------------------------------------------
// MParameterWithGUI

MStringT<60> MParameterWithGUI::GetParameterName(char)
{
    return name;
}

MControl* MParameterWithGUI::CreateParameterEditorNoLabel(MControl&, MPtr<MControl, false>&,
                                                          MParameterControlType::Enum*)
{
    return nullptr;
}

void MParameterWithGUI::SetEditor(MControl* control)
{
    // Forgetting a control that was never set must not allocate a record, so null returns early
    // here.
    if (texts == nullptr)
    {
        if (control == nullptr)
            return;
        texts = std::make_unique<MParameterTexts>();
    }
    texts->editor = control;
}

void MParameterWithGUI::RemoveEditorReferences()
{
    SetEditor(nullptr);
}

void MParameterWithGUI::UpdateEditorState()
{
    MParameterEditorControls* const controls = MParameterEditorControls::Installed.Get();
    MControl* const editor = GetEditor();
    if (editor == nullptr || controls == nullptr)
        return;
    controls->ApplyEditorState(*editor, HasFlag(FlagEnabled), (editorFlags & EditorVisible) != 0);
}

void MParameterWithGUI::SetupGUI()
{
    UpdateEditorState();
}

MControl* MParameterWithGUI::CreateModulationButton(MControl&)
{
    return nullptr;
}

double MParameterWithGUI::GetValueVisualised()
{
    return NoVisualisedValue;
}

void MParameterWithGUI::Initialize(MPlugin* plugin, MStringT<4> const& newName, MStringT<4> const& id,
                                   MStringT<60> const& help)
{
    // The identifier is left untouched in this branch, as an unstored parameter needs no key. With
    // any other id, "Gain" and an empty id give the identifier "Gain".
    if (id.GetLength() == 1 && id[0] == u'~')
    {
        name = newName;
        SetFlag(FlagStored, false);
    }
    else if (!newName.IsEmpty())
    {
        name = newName;
        identifier = id.IsEmpty() ? newName : id;
    }
    SetHelpText(MStringT<4>(help));
    if (plugin != nullptr)
    {
        owner = plugin;
        plugin->AddToParameterList(*this);
    }
}

void MParameterWithGUI::InsertSectionName(MStringT<60> section)
{
    // Must run before the name is changed. "Gain" with section "Band" becomes "Band - Gain";
    // adding "EQ" then gives "EQ - Band - Gain", and the short name stays "Gain".
    if (GetShortName().IsEmpty())
        SetShortName(name);
    name = AppendSectionName(section, MStringT<60>(name));
}

MVariant const* MParameterWithGUI::FindStoredValue(MXmlStore& store, char trimmed) const
{
    bool const newStyle = store.HasNewParameterIDs();
    MStoredAttributeCursor* const cursor =
        owner != nullptr ? owner->GetStoredAttributeCursor(store.GetItem()) : nullptr;
    // Untrimmed, the name is the prefix and the identifier as they stand.
    if (cursor != nullptr && (!trimmed || (editorFlags & EditorTrimmable) == 0))
    {
        // The cursor is asked first, with the prefix, its length and the identifier passed
        // separately, so no key string is built when it has the attribute.
        MAttribute* const next =
            newStyle ? cursor->TakeNext("#", 1, identifier) : cursor->TakeNext("parameter", 9, identifier);
        if (next != nullptr)
            return &next->GetValue();
    }
    // The slower path builds the full key and searches by it. It serves trimmed names, loads
    // without a cursor, and attributes the cursor did not yield.
    MStringAndHashT<24> const key(GetStorageIdentifier(newStyle ? 1 : 0, trimmed));
    if (!store->HasAttribute(key))
        return nullptr;
    // GetAttribute takes no key: it returns what the HasAttribute call just above found, so no
    // other lookup may come between them. The cursor is then told of the value found.
    MVariant const& value = store->GetAttribute();
    if (cursor != nullptr)
        cursor->Found(value);
    return &value;
}

MStringT<60> MParameterWithGUI::GetStorageIdentifier(char newStyle, char trimmed) const
{
    MStringT<60> result(newStyle ? "#" : "parameter");
    result << identifier;
    if (!trimmed || (editorFlags & EditorTrimmable) == 0)
        return result;
    int const length = result.GetLength();
    std::uint32_t const now = GetFlags();
    bool const keepLast = (now & FlagKeepsLast) != 0 && length >= 1;
    bool const keepSecondToLast = (now & FlagKeepsSecondToLast) != 0 && length >= 2;
    // The kept characters are read before trimming, which may remove them. "#Gain12" trims to
    // "#Gain"; keeping the last gives "#Gain2", and keeping both gives "#Gain12", which is why the
    // second to last is appended first.
    MChar const last = keepLast ? result[length - 1] : MChar(0);
    MChar const secondToLast = keepSecondToLast ? result[length - 2] : MChar(0);
    using Trim = MStringT<60>::CutOffClassificators::WhitespaceAndNumber;
    result.CutOffFromBeginningT(Trim());
    result.CutOffFromEndT(Trim());
    if (keepSecondToLast)
        result << secondToLast;
    if (keepLast)
        result << last;
    return result;
}
