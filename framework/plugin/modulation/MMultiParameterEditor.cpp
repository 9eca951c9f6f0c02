/*
 * Builds the list behind a multiparameter's switcher and carries state both ways between that
 * list, the editor's controls and the parameter. InitializeSwitcherList fills the items and makes
 * the value that selects one; RefreshSwitcherValue later moves the selection to follow the
 * parameter, and the switcher callback turns a selection back into a ratio and hands it to
 * ProcessEdit. UpdateGUI works out the enabled and shown state and passes it to the installed
 * control service. DestroyActiveControls must run before a switcher can be built afresh.
 */
#include "modulation/MMultiParameter.h"
#include "modulation/MMultiParameterEditorControls.h"

#include "runtime/MException.h"
#include "threads/MLock.h"

#include <atomic>
#include <cmath>
#include <cstdio>

// Constant initialisation puts the slot in place before any dynamic initialiser runs, so the order
// of static objects across the program does not matter.
constinit MServiceSlot<MMultiParameterEditorControls> MMultiParameterEditorControls::Installed;

namespace
{

std::atomic<bool> multiParameterHookMissingReported{false};

// The nearest integer, halves to even (the rounding mode in force).
int NearestIndex(double x)
{
    // With four items and a ratio of 0.5 the callers pass 1.5, which gives 2; with two items they
    // pass 0.5, which gives 0.
    double const k = std::nearbyint(x);
    // A value outside its range (or not a number) must not overflow the
    // index.
    if (!(k == k))
        return 0;
    return k > 1e9 ? 1000000000 : (k < -1e9 ? -1000000000 : static_cast<int>(k));
}

// k modulo count, never negative.
int WrapIndex(int k, int count)
{
    if (count < 1)
        return 0;
    // The remainder keeps the sign of k: -1 % 4 is -1, and adding 4 gives 3.
    int const r = k % count;
    return r < 0 ? r + count : r;
}

// A switcher item from a bank's text: "~" starts STML mark-up.
MContent* SwitcherItemOf(MStringT<60> const& text)
{
    if (text.GetLength() >= 1 && text[0] == u'~')
    {
        MStringT<60> const markUp = text.GetSubString(1, text.GetLength() - 1);
        auto* item = new MContent(MStringT<60>(), MValue::ContentFlags);
        try
        {
            item->Edit().SetSTML(markUp);
        }
        catch (MException const&)
        {
            // A definition's broken mark-up shows as its text rather than
            // leaving the editor without its switcher.
            *item = MContent(markUp, MValue::ContentFlags);
        }
        return item;
    }
    return new MContent(text, MValue::ContentFlags);
}

} // namespace

void MMultiParameterEditorControls::ReportMissing(char const* entry) noexcept
{
    // Exchange tests and sets in one step, so two threads arriving together still print one line.
    // Relaxed order is enough because the flag guards no other data.
    if (multiParameterHookMissingReported.exchange(true, std::memory_order_relaxed))
        return;
    std::fprintf(stderr,
                 "multiparameter editor: no MMultiParameterEditorControls is installed (needed for %s); controls keep "
                 "their state\n",
                 entry);
}

void MMultiParameterEditorControls::RearmMissingReport() noexcept
{
    multiParameterHookMissingReported.store(false, std::memory_order_relaxed);
}

// ---------------------------------------------------------------------------
// the switcher list

MAudioPlugin::MMultiParameter::SwitcherValue*
MAudioPlugin::MMultiParameter::InitializeSwitcherList(SwitcherItems& items, MPtr<SwitcherValue, false>& slot)
{
    // A filled list is taken as already built and is not compared with the present banks or steps,
    // so a change to those shows only after the list has been emptied.
    if (items.GetCount() > 0)
        return slot.Get();
    int current = 0;
    int defaultIndex = 0;
    if (mode == MMultiParameterMode::Banks)
    {
        UpdateBankNames();
        for (int i = 0; i < bankCount; ++i)
        {
            if (valueMode == MMultiParameterValueMode::ByBankNumber)
            {
                items.Add(new MContent(MStringT<60>(i + 1), MValue::ContentFlags));
                continue;
            }
            // The text comes from bankNameChecks first, then bankNames, then the bank's number
            // counted from 1, so no item is left blank.
            MStringT<60> text = i < bankNameChecks.GetCount() ? bankNameChecks[i] : MStringT<60>();
            if (text.IsEmpty() && i < bankNames.GetCount())
                text = bankNames[i];
            if (text.IsEmpty())
                text = MStringT<60>(i + 1);
            items.Add(SwitcherItemOf(text));
        }
        // In cyclic mode the span is the bank count, so with four banks the value 1.0 gives 4,
        // which wraps to bank 0. Without it the span is 3 and 1.0 selects the last bank.
        current = WrapIndex(NearestIndex(SpanOfBanks() * parameter.GetEditedValue()), bankCount);
        defaultIndex = NearestIndex((bankCount - 1) * defaultValue);
    }
    else
    {
        // At least two steps keep the divisor below from being zero. Five steps give the ratios 0,
        // 0.25, 0.5, 0.75 and 1.
        int const steps = GetStepCount() < 2 ? 2 : GetStepCount();
        for (int i = 0; i < steps; ++i)
            items.Add(new MContent(GetRatioText(static_cast<double>(i) / (steps - 1)), MValue::ContentFlags));
        // The edited ratio as the host sees it: snapped to its value grid
        // when it has three or more values.
        current = NearestIndex((steps - 1) * parameter.GetParameterEdited());
        defaultIndex = NearestIndex((steps - 1) * defaultValue);
    }
    int const count = items.GetCount();
    current = current < 0 ? 0 : (current > count - 1 ? count - 1 : current);
    // The value receives the address of the caller's list, not a copy, so the list has to outlive
    // it.
    auto* value = new SwitcherValue(SwitcherValue::Storage(current), MPtr<MList<MContent, 0> const, false>(&items));
    value->SetKey(MStringT<4>("value"));
    value->SetItemCount(count);
    value->SetDefaultIndex(defaultIndex);
    slot = MPtr<SwitcherValue, false>(value);
    return value;
}

// ---------------------------------------------------------------------------
// the editor refresh and the release of the controls

void MAudioPlugin::MMultiParameter::UpdateGUI(char)
{
    bool enable = enabled.IsOn() && !advanced;
    // Another multiparameter can only take the enabling away: it is asked when this one is already
    // enabled, and its upper half counts as on.
    if (enable && enablingMultiParameter != nullptr)
        enable = enablingMultiParameter->GetParameter().GetParameterEdited() >= 0.5;
    bool const hidden = !visible.IsOn() || advanced;
    bool const bypassed = hideOnBypass && owner != nullptr && owner->bypass.IsOn();
    bool const show = !hidden && !bypassed;
    for (int i = 0; i < activeControls.GetCount(); ++i)
    {
        MControl* const control = activeControls[i];
        if (control == nullptr)
            continue;
        MMultiParameterEditorControls* const controls = MMultiParameterEditorControls::Installed.Get();
        if (controls == nullptr)
        {
            MMultiParameterEditorControls::ReportMissing("ApplyControlState");
            // The remaining controls would meet the same empty slot. Leaving the loop still lets
            // the switcher value below be refreshed.
            break;
        }
        controls->ApplyControlState(*control, enable, show);
    }
    RefreshSwitcherValue();
}

void MAudioPlugin::MMultiParameter::RefreshSwitcherValue()
{
    SwitcherValue* const value = switcherValue.Get();
    if (value == nullptr)
        return;
    // This has to stay the same mapping as in InitializeSwitcherList, or the selection would jump
    // on the first refresh.
    int k = 0;
    if (mode == MMultiParameterMode::Banks)
        k = WrapIndex(NearestIndex(SpanOfBanks() * parameter.GetEditedValue()), bankCount);
    else
        k = NearestIndex((switcherItems.GetCount() - 1) * parameter.GetParameterEdited());
    value->SetAvailableValue(k);
    value->EnsureRange();
}

void MAudioPlugin::MMultiParameter::OnSwitcherFollowsValue(MOnNotifyParams&)
{
    RefreshSwitcherValue();
}

void MAudioPlugin::MMultiParameter::DestroyActiveControls()
{
    activeControls.Clear();
    switcherValue = MPtr<SwitcherValue, false>();
    enablingMultiParameter = nullptr;
    // Emptied after the value that refers to this list has been let go. The empty list is also
    // what makes InitializeSwitcherList build again.
    switcherItems.Clear();
}

void MAudioPlugin::MMultiParameter::DestroyActiveControlsCustom()
{
    DestroyActiveControls();
}

// ---------------------------------------------------------------------------
// the editor's callbacks

void MAudioPlugin::MMultiParameter::OnClickRandomizer(MOnClickParams&)
{
    if (mode != MMultiParameterMode::Trigger || !randomizer || owner == nullptr)
        return;
    MAudioPlugin& plugin = *owner;
    // A block that starts meanwhile finds the processing lock busy and
    // takes its busy path; the lockers let go in the reverse order.
    MLockerT<1> processing(plugin.GetProcessingLock());
    // Process enters the automation lock again on this thread, so it relies on the lock being
    // re-entrant. TakeEditorEditsHere takes the two locks in this same order, which prevents a
    // deadlock between them.
    MLockerT<1> automation(plugin.GetAutomationLock());
    // Comes before the draw, because Process overwrites the targets' values.
    plugin.UndoStoreSettings(false);
    Process(false, false);
    // A draw can change a multiparameter that enables another one's controls, so all of them are
    // refreshed, not just this one.
    for (int i = 0; i < plugin.multiParameters.GetCount(); ++i)
        plugin.multiParameters[i]->UpdateGUI(false);
    plugin.InitializeEditor();
}

void MAudioPlugin::MMultiParameter::OnMultiParameterBankSwitcherChanged(MOnNotifyParams&)
{
    if (SwitcherValue* const value = switcherValue.Get())
    {
        int const k = value->GetIndex();
        // The inverse of the mapping in RefreshSwitcherValue: item 3 of four banks stores 0.75 in
        // cyclic mode and 1.0 otherwise, and both lead back to item 3.
        double const span =
            mode == MMultiParameterMode::Banks ? SpanOfBanks() : static_cast<double>(switcherItems.GetCount() - 1);
        // One bank without cyclic mode spans nothing: its one item is the
        // value 0, where k / 0 would store NaN.
        SetLoadedValue(span > 0.0 ? k / span : 0.0);
        // Needs the new value stored first, since it reads its input from the parameter.
        ProcessEdit();
    }
    parameter.NotifyChanged(1, 0, 1);
}

void MAudioPlugin::MMultiParameter::OnMeterRangesChange(MOnNotifyParams&)
{
    // The two ranges meet at the value: 0.3 gives one from 0 to 0.3 and one from 0.3 to 1.
    double const v = parameter.GetValue()->GetRatio();
    meterRanges[0].start = 0.0;
    meterRanges[0].value = v;
    meterRanges[0].threshold = meterSplit[0];
    meterRanges[1].start = v;
    meterRanges[1].value = 1.0;
    meterRanges[1].threshold = meterSplit[1];
}

void MAudioPlugin::MMultiParameter::OnBypassChange(MOnNotifyParams&)
{
    // Bypass affects the controls' state only through this option, so without it there is nothing
    // to refresh.
    if (hideOnBypass != 0)
        UpdateGUI(0);
}
