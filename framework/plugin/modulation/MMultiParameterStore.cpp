/*
 * Moves a multiparameter's state between memory and two kinds of storage. Settings and links pass
 * through an MXmlStore, where the same helper call writes a field when saving and overwrites it
 * when loading. StoreSettings has to come before StoreParameters on loading, because the links are
 * read with the mode and bank count it leaves behind. Preset values take a separate path:
 * SaveValue and LoadValue keep one number per multiparameter in an MXmlItem, under its index plus
 * one.
 */
#include "modulation/MMultiParameter.h"

#include "text/MKeywordResolver.h"
#include "xml/MXmlItem.h"
#include "xml/MXmlStore.h"
#include "text/MStringAndHash.h"

#include <cmath>

namespace
{
MStringAndHashT<24> Key(MStringT<60> const& name)
{
    return MStringAndHashT<24>(name);
}

// A flag: written as 0 or 1 when it differs from the default (or always);
// any non-zero stored value reads as set, a missing one as the default.
void StoreFlag(MXmlStore& store, char const* key, std::uint8_t& flag, int defaultValue, bool always = false)
{
    MStringAndHashT<24> const k = Key(MStringT<60>(key));
    if (store.IsSaving())
    {
        // Both sides are reduced to yes or no before comparing, so a flag holding 2 with default 1
        // counts as unchanged and is left out; loading then gives 1.
        if (always || (flag != 0) != (defaultValue != 0))
            store->SetAttribute(k, MVariant(char(flag != 0 ? 1 : 0)));
        return;
    }
    // GetAttribute takes no key: it hands back the attribute that the HasAttribute call just
    // before it found, so no other lookup may come between the two.
    flag = store->HasAttribute(k) ? (store->GetAttribute().GetInt32() != 0 ? 1 : 0) : (defaultValue != 0 ? 1 : 0);
}

template <int N>
int ParseName(MKeywordResolver<N, 2, int>& resolver, MStringT<60> const& text)
{
    return MKeywordParse(resolver, text, 0);
}

// An enumeration by name: an empty or unknown name reads as index 0.
template <int N>
void StoreEnum(MXmlStore& store, char const* key, int& v, char const* const (&names)[N],
               MKeywordResolver<N, 2, int>& resolver, bool always, int defaultValue = 0)
{
    MStringAndHashT<24> const k = Key(MStringT<60>(key));
    if (store.IsSaving())
    {
        // An index outside the names is saved under the first name and so comes back as 0. When
        // always is false a default value leaves no attribute, and loading then gives
        // defaultValue, not index 0.
        if (always || v != defaultValue)
            store->SetAttribute(k, MVariant(MStringT<60>(v >= 0 && v < N ? names[v] : names[0])));
        return;
    }
    v = store->HasAttribute(k) ? ParseName(resolver, store->GetAttribute().GetString()) : defaultValue;
}

// A stored colour text as the multiparameters have always read it: an
// optional "#", then exactly six (RRGGBB) or eight (RRGGBBAA) hexadecimal
// digits of either case. The digits, without the "#", go to digits.
bool IsStoredColorText(MStringT<60> const& text, MStringT<60>& digits)
{
    int const start = text.GetLength() > 0 && text[0] == u'#' ? 1 : 0;
    // "#80FF00" has length 7 and start 1, which leaves 6 digits and passes; "#80FF0" leaves 5 and
    // is refused.
    int const count = text.GetLength() - start;
    if (count != 6 && count != 8)
        return false;
    for (int i = start; i < text.GetLength(); ++i)
    {
        char16_t const c = text[i];
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F')))
            return false;
    }
    digits = start == 0 ? text : text.GetSubString(start, count);
    return true;
}

// A colour: grey (with alpha 0) when missing or when its text is no stored
// colour text, which MColor::ParseString alone would read as some colour.
void StoreColor(MXmlStore& store, char const* key, MColor& color)
{
    MColor const grey(128, 128, 128, 0);
    MStringAndHashT<24> const k = Key(MStringT<60>(key));
    if (store.IsSaving())
    {
        // A fully transparent colour is never written.
        if (color.A == 0)
            color = grey;
        // Alpha 0 was folded into grey above, in the caller's own field, so saving can change the
        // live colour: red with alpha 0 becomes 128, 128, 128, 0, is skipped here and loads as
        // that same grey.
        if (!(color == grey))
            store->SetAttribute(k, MVariant(color.GetString()));
        return;
    }
    color = grey;
    MStringT<60> digits;
    if (store->HasAttribute(k) && IsStoredColorText(store->GetAttribute().GetString(), digits))
        color.ParseString(digits);
}

// The blanks are cut after the store call, so loaded text ends up trimmed, while saving passes the
// text on as it stands and trims the live field afterwards.
void StoreTrimmed(MXmlStore& store, char const* key, MStringT<60>& text)
{
    store.Store(Key(MStringT<60>(key)), text, MStringT<60>());
    MStringT<60>::CutOffClassificators::Whitespace blank;
    text.CutOffFromBeginningT(blank);
    text.CutOffFromEndT(blank);
}

// These resolvers are shared by all multiparameters. StoreEnum receives a resolver together with a
// name array, and the two must belong to the same enumeration, or a saved name would read back as
// another index.
MKeywordResolver<MMultiParameterMode::Count, 2, int> ModeNames(MMultiParameterMode::Names);
MKeywordResolver<MMultiParameterValueMode::Count, 2, int> ValueModeNames(MMultiParameterValueMode::Names);
MKeywordResolver<MMultiParameterEditorMode::Count, 2, int> EditorModeNames(MMultiParameterEditorMode::Names);
MKeywordResolver<MMultiParameterPanelType::Count, 2, int> PanelTypeNames(MMultiParameterPanelType::Names);
} // namespace

// ---------------------------------------------------------------------------
// settings

void MAudioPlugin::MMultiParameter::StoreEditorMode(MXmlStore& store)
{
    // Saving writes the newest key alone. On loading that key wins when present, and the older
    // keys below are tried in turn, newest first.
    if (store.IsSaving() || store->HasAttribute(Key(MStringT<60>("GUIEditorMode2"))))
    {
        StoreEnum(store, "GUIEditorMode2", editorMode, MMultiParameterEditorMode::Names, EditorModeNames, true);
        return;
    }
    // Older states: the first editor-mode key, then the two oldest flags.
    if (store->HasAttribute(Key(MStringT<60>("GUIEditorMode"))))
    {
        MStringT<60> const text = store->GetAttribute().GetString();
        if (text.IsEmpty())
            editorMode = MMultiParameterEditorMode::Normal;
        else if (text.GetLength() >= 2 && text[0] == u'X' && text[1] == u'Y')
        {
            MStringT<60> const big("XY-pad big");
            // At most ten characters are compared, fewer for a shorter text. A bare "XY-pad"
            // agrees in all six and gives XYPad3, as does "XY-pad big" with anything behind it;
            // "XY-pad small" differs at the eighth and gives XYPad1.
            int const n = text.GetLength() < 10 ? text.GetLength() : 10;
            bool same = true;
            for (int i = 0; i < n && same; ++i)
                same = i < big.GetLength() && text[i] == big[i];
            editorMode = same ? MMultiParameterEditorMode::XYPad3 : MMultiParameterEditorMode::XYPad1;
        }
        else
            editorMode = ParseName(EditorModeNames, text);
        return;
    }
    bool const sameRowDefault = owner != nullptr && owner->multiParameterSameRowDefault;
    std::uint8_t size = 0;
    std::uint8_t checkBoxes = 0;
    // Saving has already returned, so these calls just read. A state with neither flag gives Big,
    // or Normal when the owner's same-row default is set; a set check-box flag wins over the size.
    StoreFlag(store, "GUISize", size, sameRowDefault ? 0 : 1);
    StoreFlag(store, "GUICheckBoxes", checkBoxes, 0);
    editorMode = checkBoxes ? MMultiParameterEditorMode::CheckBoxes
                 : size     ? MMultiParameterEditorMode::Big
                            : MMultiParameterEditorMode::Normal;
}

// The order of the steps matters on loading: the mode comes before the flags that depend on it,
// the default before the value that falls back on it, and the bank count before the names it
// limits.
void MAudioPlugin::MMultiParameter::StoreSettings(MXmlStore& store)
{
    bool const loading = store.IsLoading();
    StoreTrimmed(store, "Name", name);
    enabled.StoreValue(store, MStringT<60>("GUIEnabled"), 1);
    StoreTrimmed(store, "Group", group);
    StoreTrimmed(store, "Info", info);
    StoreEnum(store, "Mode", mode, MMultiParameterMode::Names, ModeNames, true);
    // The flag has meaning in this one mode. In the others it is cleared, on saving too, so it
    // doesn't come back when the mode is changed again.
    if (mode == MMultiParameterMode::Trigger)
        StoreFlag(store, "Randomizer", randomizer, 0);
    else
        randomizer = 0;
    if (mode == MMultiParameterMode::Banks)
        StoreFlag(store, "XYPad4Banks", xyPad, 0);
    else
        xyPad = 0;
    StoreEnum(store, "ValueMode", valueMode, MMultiParameterValueMode::Names, ValueModeNames, true);
    switchTime.StoreValue(store, MStringT<60>("SwitchTime"), 0.0);
    stepCount.StoreValue(store, MStringT<60>("StepCount"), 1);
    // A missing speed is 0.2 s for older states, though a new one has 0.
    speed.StoreValue(store, MStringT<60>("Speed"), 0.2);
    store.Store(Key(MStringT<60>("DefaultValue")), defaultValue, 0.5);
    store.Store(Key(MStringT<60>("Origin")), origin, 0.0);
    if (loading)
    {
        // The value object needs its default before "Value" is read below, since a missing
        // attribute falls back on GetDefault(). A stored default of 1.7 is applied as 1 and a
        // non-finite one as 0.5, while defaultValue keeps what was read.
        double const d = std::isfinite(defaultValue) ? defaultValue : 0.5;
        parameter.value.SetDefaultValue(d < 0.0 ? 0.0 : (d > 1.0 ? 1.0 : d));
        parameter.value.SetOriginPosition(origin);
    }
    parameter.StoreValue(store, MStringT<60>("Value"), parameter.value.GetDefault());
    StoreEditorMode(store);
    // This flag is written even at its default, because the default comes from the owner: left
    // out, it could read back differently under an owner with the other setting.
    StoreFlag(store, "GUISameRow", sameRow, owner != nullptr && owner->multiParameterSameRowDefault, true);
    StoreFlag(store, "GUISeparateCollapse", separateCollapse, 0);
    visible.StoreValue(store, MStringT<60>("GUIVisible"), 1);
    StoreFlag(store, "GUICollapsed", collapsed, 0);
    StoreFlag(store, "GUIResizable", resizable, 1);
    StoreFlag(store, "GUIResizableY", resizableY, 0);
    StoreFlag(store, "GUIShowName", showName, 1);
    StoreFlag(store, "GUIAllowSteppedContinous", allowSteppedContinuous, 0);
    StoreFlag(store, "GUIFineControl", fineControl, 0);
    StoreFlag(store, "GUIAdvanced", advanced, 0);
    UpdateIncrements();
    StoreFlag(store, "GUIRandomizable", randomizable, 1);
    StoreFlag(store, "GUIFuncDisabled", funcDisabled, 0);
    StoreFlag(store, "MachineLearningEnable", machineLearningEnable, 1);
    StoreFlag(store, "Storable", storable, 1);
    StoreFlag(store, "StorableInPresets", storableInPresets, 1);
    StoreFlag(store, "ControlsMPs", controlsMPs, 0);
    StoreFlag(store, "GenerateDoc", generateDoc, 1);
    StoreColor(store, "GUIColor", color);
    StoreColor(store, "GUIGroupColor", groupColor);
    // The tab is stored when "#" stands after the group's first character: "Main#Tone" finds it at
    // 4 and qualifies, "#Tone" finds it at 0 and doesn't.
    if (group.SearchT(MStringT<60>("#"), 0) > 0)
        store.Store(Key(MStringT<60>("GUISelectedTab")), selectedTab, 0);
    StoreEnum(store, "GUIPanelType", panelType, MMultiParameterPanelType::Names, PanelTypeNames, false);
    if (mode == MMultiParameterMode::Banks || mode == MMultiParameterMode::Meter)
    {
        // The number is read into a local, so bankCount takes it through SetBankCount alone and
        // the loop below runs to the accepted count.
        int count = bankCount;
        store.Store(Key(MStringT<60>("BankCount")), count, 4);
        // Clamped before any name or value is read: an item holds the
        // values of at most MaxBanks banks.
        SetBankCount(count);
        StoreFlag(store, "CyclicMode", cyclic, 0);
        for (int i = 0; i < bankCount; ++i)
        {
            MStringT<60> key("BankName");
            key << MStringT<60>(i);
            store.Store(Key(key), bankNames[i], MStringT<60>());
            MStringT<60> check("BankNameCheck");
            check << MStringT<60>(i);
            store.Store(Key(check), bankNameChecks[i], MStringT<60>());
        }
    }
    else if (loading)
        SetUndefinedBanks();
    std::uint8_t ranges = static_cast<std::uint8_t>(parameterRangesEnabled);
    StoreFlag(store, "ParameterRangesEnabled", ranges, 1);
    // A loaded state without any "Parameter" child ends with the ranges off, whatever the flag
    // said or defaulted to.
    if (loading && ranges && !store.HasChild(MStringT<60>("Parameter")))
        ranges = 0;
    parameterRangesEnabled = static_cast<char>(ranges);
    // The links read the final mode and bank count.
    multiParameterKind = mode;
    tableValueCount = bankCount;
    if (loading)
        NoteStateWritten();
}

// ---------------------------------------------------------------------------
// links

void MAudioPlugin::MMultiParameter::StoreParameters(MXmlStore& store)
{
    // Both are set again here, so the links work from the present mode and bank count even if
    // these changed after StoreSettings.
    multiParameterKind = mode;
    tableValueCount = bankCount;
    StoreParameterList(store);
    if (!store.IsLoading())
        return;
    // The running state is placed at the loaded value: no transition is marked as running and its
    // position goes to the nearer end, so 0.7 gives 1.0 and 0.3 gives 0.0. Relaxed stores put no
    // order between the three for another thread.
    double const v = parameter.GetParameterProcessing();
    smoothed.store(v, std::memory_order_relaxed);
    transitionRunning.store(0, std::memory_order_relaxed);
    transitionPosition.store(v >= 0.5 ? 1.0 : 0.0, std::memory_order_relaxed);
    NoteStateWritten();
    UpdateIncrements();
}

// ---------------------------------------------------------------------------
// the value in custom presets

void MAudioPlugin::MMultiParameter::SaveValue(MXmlItem& item, char preset)
{
    // LoadValue tests the same flag, so a value left out here isn't mistaken for a missing one and
    // reset to its default.
    if (!(preset ? storableInPresets : storable))
        return;
    // The qualified name calls the MParameterDoubleT version directly, past any override in the
    // parameter's own class.
    double r = parameter.MParameterDoubleT::GetParameterEdited();
    int const n = GetValueCount();
    // The value is rounded to the nearest of n evenly spaced steps: with n = 5, 0.37 becomes 1.48,
    // then 1, then 0.25. Below 3 it is kept as it is, which covers both two-valued and continuous
    // parameters.
    if (n >= 3)
        r = std::nearbyint(r * (n - 1)) / (n - 1);
    MStringT<60> text;
    text.InitializeFloat(r, 10);
    item.SetAttribute(Key(MStringT<60>(index + 1)), MVariant(text));
}

void MAudioPlugin::MMultiParameter::LoadValue(MXmlItem& item, MStaticList<double, 0>* list, char preset)
{
    // A set lock or a cleared storing flag ends the whole call: the value, the list and the
    // processing are all left alone.
    if ((valueLock != nullptr && *valueLock != 0) || !(preset ? storableInPresets : storable))
        return;
    MStringAndHashT<24> const key = Key(MStringT<60>(index + 1));
    if (item.HasAttribute(key))
    {
        double const v = item.GetAttribute().GetDouble();
        // An attribute that holds no finite number leaves the current value in place, unlike a
        // missing attribute, which brings back the default.
        if (std::isfinite(v))
        {
            parameter.SetParameterProcessing(v);
            parameter.SetParameterEdited(v);
        }
    }
    else
        SetLoadedValue(parameter.value.GetDefault());
    if (list != nullptr && index >= 0)
    {
        // The value is read back from the parameter, so the list gets an entry whether it came
        // from the attribute, from the default or was kept. The rounding matches SaveValue.
        double r = parameter.MParameterDoubleT::GetParameterEdited();
        int const n = GetValueCount();
        if (n >= 3)
            r = std::nearbyint(r * (n - 1)) / (n - 1);
        if (list->GetCount() <= index)
            list->SetCountZeroIfChanged(index + 1);
        (*list)[index] = r;
    }
    // A randomizer trigger isn't run by loading. IsLoadedFromValues makes the same exception, so
    // the two conditions need to change together.
    if (!(mode == MMultiParameterMode::Trigger && randomizer))
        Process(false, true);
}

bool MAudioPlugin::MMultiParameter::IsLoadedFromValues(bool preset) const
{
    if (mode == MMultiParameterMode::Trigger && randomizer)
        return false;
    return preset ? storableInPresets != 0 : storable != 0;
}

// The limits come from the parameter itself, not from an assumed 0 to 1; a value beyond either end
// lands on that end.
void MAudioPlugin::MMultiParameter::SetLoadedValue(double v)
{
    double const low = parameter.value.GetMinimum();
    double const high = parameter.value.GetMaximum();
    v = v < low ? low : (v > high ? high : v);
    parameter.SetValues(v);
}

void MAudioPlugin::MMultiParameter::NotifyValueChange()
{
    parameter.NotifyEdited();
}
