/*
 * Maps MIDI controllers and played notes onto ratios of the owner's parameters, and stores these
 * links. Each link holds its target twice: targetID is what gets stored and makes the link
 * defined, while targetIndex is looked up from it and has to be refreshed with
 * UpdateParameterAssociation when the automation list changes. For a message, the source and
 * channel tests tell whether a link applies, GetValue computes the ratio and GetTarget gives the
 * parameter to set. These methods neither write to the target nor test enabled, so both are left
 * to the caller.
 */
#include "modulation/MController.h"

#include <algorithm>
#include <cmath>

#include "modulation/MParameterAccess.h"
#include "xml/MXmlStore.h"
#include "text/MStringAndHash.h"

namespace
{

MStringAndHashT<24> Key(char const* name)
{
    return MStringAndHashT<24>(MStringT<60>(name));
}

// "n Word", n = number + 1.
MStringT<60> Numbered(int number, char const* word)
{
    MStringT<60> name(number + 1);
    name << MStringT<60>(" ") << MStringT<60>(word);
    return name;
}

// The proxy keeps a pointer to the link's own targetIndex, so a later change of target reaches it
// without a new declaration. The link must therefore stay at its address for as long as the proxy
// is used.
void DeclareRatio(MParameterTextProxy_FromAudioPlugin& parameter, MAudioPlugin* plugin, int* targetIndex,
                  MStringT<60> const& name, double defaultValue)
{
    parameter.value.SetMinimum(0.0);
    parameter.value.SetMaximum(1.0);
    parameter.value.SetDefaultValue(defaultValue);
    parameter.value.SetValue(defaultValue);
    parameter.SetD(nullptr, name, "~", "");
    parameter.InitializeByEdited();
    parameter.plugin = plugin;
    parameter.targetIndex = targetIndex;
}

// Both values of a parameter back to its default ratio.
void Reset(MParameter& parameter)
{
    double const ratio = parameter.GetParameterDefaultValue();
    parameter.SetParameterEdited(ratio);
    parameter.SetParameterProcessing(ratio);
}

// The target index for a stored identifier: -1 for none or no match.
int Resolve(MAudioPlugin& plugin, MStringT<60>& id)
{
    // The identifier is passed both as the key and as a place to write to, so the caller's
    // targetID may change here.
    return id.IsEmpty() ? -1 : plugin.GetParameterByID(id, &id);
}

// The bounds check turns an index past the end of the list into null. An outdated index that is
// still inside the list yields whichever parameter is there now. The cast is needed because the
// list is read through non-const methods.
MParameter* TargetAt(MAudioPlugin const& plugin, int index)
{
    auto& p = const_cast<MAudioPlugin&>(plugin);
    return index >= 0 && index < p.GetAutomationCount() ? p.GetAutomaton(index).parameter : nullptr;
}

// "ParameterName": false when the element ends here (saving an undefined
// element, loading an empty name).
bool StoreTarget(MXmlStore& store, MStringT<60>& id)
{
    if (store.IsSaving())
    {
        if (id.IsEmpty())
            return false;
        store->SetAttribute(Key("ParameterName"), MVariant(id));
        return true;
    }
    // GetAttribute takes no name and returns what the HasAttribute before it found, so the two
    // must stay together. A missing attribute clears the identifier, so no earlier target survives
    // a load.
    id = store->HasAttribute(Key("ParameterName")) ? store->GetAttribute().GetString() : MStringT<60>();
    return !id.IsEmpty();
}

} // namespace

// ---------------------------------------------------------------------------
// controller links

MAudioPlugin::MController::MController(MAudioPlugin& plugin, int number_) : owner(&plugin), number(number_)
{
    enabled.SetB(nullptr, Numbered(number, "Enabled"), "~", "", 0, MParameterButtonType::Switch, 0);
    invert.SetB(nullptr, Numbered(number, "Invert"), "~", "", 0, MParameterButtonType::Switch, 0);
    DeclareRatio(value, owner, &targetIndex, Numbered(number, "Value"), 0.0);
    DeclareRatio(maxValue, owner, &targetIndex, Numbered(number, "MaxValue"), 1.0);
    range.value.SetMinimum(0.0);
    range.value.SetMaximum(1.0);
    range.value.SetDefaultValue(1.0);
    range.value.SetValue(1.0);
    range.SetD(nullptr, Numbered(number, "Range"), "~", "");
    range.InitializeByEdited();
    // Index 1 is the modulation wheel. SetUndefined, GetSource and Store all rely on this same
    // default.
    controller.SetE(nullptr, Numbered(number, "Controller"), "~", "", 1);
    controller.SetFlag(MParameter::FlagShownToHost, false);
}

MAudioPlugin::MController::~MController() = default;

void MAudioPlugin::MController::AddAutomation()
{
    MStringT<60> const section("MIDI controllers");
    MParameter* const versioned[5] = {&enabled, &value, &maxValue, &range, &invert};
    for (MParameter* p : versioned)
        owner->AddParameter(*p, section, 73, 0, 1);
    owner->AddParameter(controller, section, 121100, 0, 1);
}

void MAudioPlugin::MController::SetUndefined()
{
    targetIndex = -1;
    targetID = MStringT<60>();
    Reset(enabled);
    Reset(invert);
    Reset(value);
    Reset(maxValue);
    Reset(range);
    controller.SetIndex(1);
    // Has to be cleared along with the index, since the flag together with index 1 makes GetSource
    // answer None.
    hasStoredSource = false;
    storedSource = 0;
    fullRange = 4;
    interpolated = 1;
    trigger = 0;
    toggle = 0;
    channel = 0;
}

void MAudioPlugin::MController::UpdateParameterAssociation()
{
    targetIndex = Resolve(*owner, targetID);
}

bool MAudioPlugin::MController::IsAttachedTo(MParameter& parameter) const
{
    return targetIndex >= 0 && TargetAt(*owner, targetIndex) == &parameter;
}

MParameter* MAudioPlugin::MController::GetTarget() const
{
    return TargetAt(*owner, targetIndex);
}

double MAudioPlugin::MController::GetValue(double position) const
{
    double c = 2.0 * position - 1.0;
    if (invert.IsOn())
        c = -c;
    auto& self = const_cast<MController&>(*this);
    return MParameterAccess::MapRange(fullRange, c, self.value.GetParameterEdited(), self.range.GetParameterEdited(),
                                      self.maxValue.GetParameterEdited());
}

int MAudioPlugin::MController::GetSource() const
{
    if (hasStoredSource && controller.GetIndex() == 1)
        return MMIDIControllerID::None;
    return MMIDIControllerID::Resolve(controller.GetIndex(), owner->mainControllers);
}

bool MAudioPlugin::MController::AcceptsChannel(int messageChannel, bool singleChannel) const
{
    // The link's channel counts from 1 with 0 for any, the message's from 0, so a link set to 3
    // takes message channel 2.
    if (channel == messageChannel + 1)
        return true;
    if (channel != 0)
        return false;
    // A negative lastNoteOnChannel means there is no channel to follow yet, and every channel
    // passes.
    return !singleChannel || owner->lastNoteOnChannel < 0 || owner->lastNoteOnChannel == messageChannel;
}

// Enabled is stored ahead of the target, so an undefined link still saves its switch. Loading one
// without a target resets everything, including the switch just read.
void MAudioPlugin::MController::Store(MXmlStore& store)
{
    enabled.StoreValue(store, "Enabled", 0);
    if (!StoreTarget(store, targetID))
    {
        if (store.IsLoading())
            SetUndefined();
        return;
    }
    if (store.IsLoading())
        targetIndex = owner->GetParameterByID(targetID, &targetID);
    value.StoreValue(store, "Value", 0.0);
    maxValue.StoreValue(store, "MaxValue", 1.0);
    range.StoreValue(store, "Range", 1.0);
    invert.StoreValue(store, "Invert", 0);
    store.Store("Channel", channel, 0);
    if (store.IsSaving())
    {
        // Puts back a number that loading could not place in the table, as long as Controller
        // still has index 1. The plain default is not written, and loading takes a missing
        // attribute as 1.
        int const id = hasStoredSource && controller.GetIndex() == 1 ? storedSource : controller.GetIndex();
        if (id != 1)
            store->SetAttribute(Key("Controller"), MVariant(id));
    }
    else
    {
        int const id = store->HasAttribute(Key("Controller")) ? store->GetAttribute().GetInt32() : 1;
        // A number outside the table is remembered and never becomes the index: 200 loads as index
        // 1 with storedSource 200, and is saved as 200 again.
        hasStoredSource = id < 0 || id >= MMIDIControllerID::Count;
        storedSource = hasStoredSource ? id : 0;
        *controller.value.GetVariable() = hasStoredSource ? 1 : id;
    }
    store.Store("FullRange", fullRange, 4);
    store.Store("Interpolated", interpolated, char(1));
    store.Store("Trigger", trigger, char(0));
    store.Store("Toggle", toggle, char(0));
}

// ---------------------------------------------------------------------------
// note controllers

MAudioPlugin::MNoteController::MNoteController(MAudioPlugin& plugin, int number_) : owner(&plugin), number(number_)
{
    enabled.SetB(nullptr, Numbered(number, "Enabled"), "~", "", 0, MParameterButtonType::Switch, 0);
    DeclareRatio(value, owner, &targetIndex, Numbered(number, "Value"), 0.0);
    DeclareRatio(maxValue, owner, &targetIndex, Numbered(number, "MaxValue"), 1.0);
    shift.SetRange(-48, 48);
    shift.SetI(nullptr, Numbered(number, "Shift"), "~", "", 0);
}

MAudioPlugin::MNoteController::~MNoteController() = default;

void MAudioPlugin::MNoteController::AddAutomation()
{
    MStringT<60> const section("MIDI note controllers");
    MParameter* const versioned[3] = {&enabled, &value, &maxValue};
    for (MParameter* p : versioned)
        owner->AddParameter(*p, section, 73, 0, 1);
    owner->AddParameter(shift, section, 110000, 0, 1);
}

// The settings get the same defaults that Store passes, so a change to one has to be made in both
// places.
void MAudioPlugin::MNoteController::SetUndefined()
{
    targetIndex = -1;
    targetID = MStringT<60>();
    Reset(enabled);
    Reset(value);
    Reset(maxValue);
    *shift.value.GetVariable() = 0;
    mode = MNoteControllerMode::Logarithmic;
    channel = 0;
    note = 48;
    noteMin = 0;
    noteMax = 127;
    fonr = 0;
}

void MAudioPlugin::MNoteController::UpdateParameterAssociation()
{
    targetIndex = Resolve(*owner, targetID);
}

bool MAudioPlugin::MNoteController::IsAttachedTo(MParameter& parameter) const
{
    return targetIndex >= 0 && TargetAt(*owner, targetIndex) == &parameter;
}

MParameter* MAudioPlugin::MNoteController::GetTarget() const
{
    return TargetAt(*owner, targetIndex);
}

// Finds how far the note lies into the range as r, then blends from Value to MaxValue by it. On
// false, ratio is left untouched.
bool MAudioPlugin::MNoteController::GetValue(signed char key, double bend, double& ratio) const
{
    // Tests the played key, before Shift and bend are added.
    if (!fonr && (key < noteMin || key > noteMax))
        return false;
    double r = 0.0;
    double const width = static_cast<double>(noteMax) - noteMin;
    // Position by key number, ignoring Shift and bend: with a range of 36..60, key 48 gives 0.5. A
    // range of one note would divide by zero, so it becomes a step at that note.
    if (mode == MNoteControllerMode::Key)
        r = width != 0.0 ? std::clamp((key - noteMin) / width, 0.0, 1.0) : (key >= noteMin ? 1.0 : 0.0);
    else
    {
        auto frequency = [](double n)
        {
            // Equal temperament with note 69 at 440 Hz, doubling every 12 notes.
            return 440.0 * std::pow(2.0, (n - 69.0) / 12.0);
        };
        double const f = frequency(key + shift.GetInt() + bend);
        // Any mode other than Key and Logarithmic is computed as linear here.
        bool const logarithmic = mode == MNoteControllerMode::Logarithmic;
        // The full key range is measured against 20..20000 Hz instead of its end notes. That is
        // three decades, hence the division by 3: 440 Hz gives log10(22) / 3, about 0.447.
        if (noteMin == 0 && noteMax == 127)
            r = logarithmic ? std::log10(f / 20.0) / 3.0 : (f - 20.0) / 19980.0;
        else if (width == 0.0)
            // A range of one note: at or above it counts as the top, as in
            // the key mode (0 / 0 would give no number).
            r = f >= frequency(noteMin) ? 1.0 : 0.0;
        else
        {
            double const low = frequency(noteMin);
            double const high = frequency(noteMax);
            // The logarithmic form is even in pitch, the linear one in Hz: in a range of 48..72,
            // note 60 gives 0.5 or one third.
            r = logarithmic ? (std::log10(f) - std::log10(low)) / (std::log10(high) - std::log10(low))
                            : (f - low) / (high - low);
            // Shift, bend or FONR can carry the frequency past the end notes.
            r = std::clamp(r, 0.0, 1.0);
        }
    }
    auto& self = const_cast<MNoteController&>(*this);
    double const v = self.value.GetParameterEdited();
    double const m = self.maxValue.GetParameterEdited();
    // Value may lie above MaxValue, which reverses the direction: 0.8 and 0.2 at r = 0.25 give
    // 0.65. The clamp is needed because r is not limited in the full-range case.
    ratio = std::clamp(v + (m - v) * r, 0.0, 1.0);
    return true;
}

void MAudioPlugin::MNoteController::Store(MXmlStore& store)
{
    enabled.StoreValue(store, "Enabled", 0);
    bool const loading = store.IsLoading();
    // The switch has just been stored or loaded, so IsOn is current. A link that is off saves
    // neither target nor settings, and loads as undefined, unlike a controller link.
    if (!enabled.IsOn() || !StoreTarget(store, targetID))
    {
        if (loading)
            SetUndefined();
        return;
    }
    if (loading)
        targetIndex = owner->GetParameterByID(targetID, &targetID);
    value.StoreValue(store, "Value", 0.0);
    maxValue.StoreValue(store, "MaxValue", 1.0);
    shift.StoreValue(store, "Shift", 0);
    if (!loading)
    {
        // A mode outside the table is saved as Key, which keeps the name lookup in bounds. The
        // mode is stored by name, so the names are part of the stored form.
        int const m = mode >= 0 && mode < MNoteControllerMode::Count ? mode : MNoteControllerMode::Key;
        store->SetAttribute(Key("Mode"), MVariant(MStringT<60>(MNoteControllerMode::Names[m])));
    }
    else
    {
        mode = store->HasAttribute(Key("Mode")) ? MNoteControllerMode::ParseString(store->GetAttribute().GetString())
                                                : MNoteControllerMode::Logarithmic;
        // Read after "Mode" so that it wins when both are present: zero selects Linear, any other
        // number Logarithmic. Saving writes only "Mode".
        if (store->HasAttribute(Key("Logarithmic")))
            mode =
                store->GetAttribute().GetInt32() != 0 ? MNoteControllerMode::Logarithmic : MNoteControllerMode::Linear;
    }
    store.Store("Channel", channel, 0);
    store.Store("Note", note, 48);
    store.Store("NoteMin", noteMin, 0);
    store.Store("NoteMax", noteMax, 127);
    store.Store("FONR", fonr, char(0));
}
