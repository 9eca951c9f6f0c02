/*
 * Turns notifications from the window's controls into changes of the envelope and its graph. The
 * point commands share one path: Guarded checks that there is an envelope, the handler reads its
 * control if it has one, MEnvelopePointOperations does the work, and Commit reports it. The units
 * menu and the step editor answer through callbacks that may run after the handler has returned,
 * so those capture this and copied values, not the handler's locals. Where a command can replace
 * or reorder points, RefillItems has to run before items is used again.
 */
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "containers/MArray.h"
#include "controls/MCheckBoxWithInfo.h"
#include "controls/MSelector.h"
#include "core/MCaptionButton.h"
#include "core/MModalRun.h"
#include "core/MModalValue.h"
#include "drawer/MStyleEnums.h"
#include "envelopes/MEnvelope.h"
#include "events/MEvent.h"
#include "graphs/MGraphEditor.h"
#include "graphs/envelope/MEnvelopeGraph.h"
#include "graphs/envelope/MEnvelopeGraphMenu.h"
#include "graphs/envelope/MEnvelopePointOperations.h"
#include "graphs/oscillator/MStepSequencerEditor.h"
#include "menus/MMenuItem.h"
#include "menus/MMenu.h"
#include "runtime/MException.h"
#include "text/MString.h"
#include "text/MStringFormatter.h"

namespace MEnvelopeGraphMenuHandlers
{
using Ops = MEnvelopePointOperations;

// The switch of a check box as the envelope stores it.
unsigned char Switch(MCheckBoxWithInfo const& box)
{
    // Any check value other than 1 is stored as 0, so only a plainly checked box counts as on.
    return box.GetCheck() == 1 ? 1 : 0;
}
} // namespace MEnvelopeGraphMenuHandlers

// Tests envelope once for the handlers, whose bodies then dereference it freely. Without an
// envelope the body is not run at all.
template <typename Body>
void MEnvelopeGraphMenu::Guarded(char const* name, Body&& body)
{
    // A named local, because c_str() points into it for the whole call; "OnDistribute" gives
    // "MEnvelopeGraphMenu::OnDistribute".
    std::string const place = std::string("MEnvelopeGraphMenu::") + name;
    if (envelope == nullptr)
        return;
    MCatchAll(place.c_str(), body);
}

// Works in two directions, chosen by the sender: a notification from a control carries the boxes
// into the envelope, one from this window carries the envelope into the boxes. Mixing them up
// would overwrite a freshly loaded preset with the old box states.
void MEnvelopeGraphMenu::OnGlobalChange(MOnNotifyParams& params)
{
    namespace H = MEnvelopeGraphMenuHandlers;
    Guarded("OnGlobalChange",
            [&]
            {
                // The preset manager notifies with its owner control, this
                // window, as the sender.
                if (params.Control != static_cast<MControl*>(this))
                {
                    // The window's switches into the envelope (single
                    // switches: no lock).
                    if (drawingModeBox != nullptr)
                        envelope->drawingMode = H::Switch(*drawingModeBox);
                    // Each box is tested by itself; one that was not built leaves its switch in
                    // the envelope untouched.
                    if (snapXBox != nullptr)
                        envelope->snapToGridX = H::Switch(*snapXBox);
                    if (snapYBox != nullptr)
                        envelope->snapToGridY = H::Switch(*snapYBox);
                }
                else
                {
                    // A preset, the clipboard or the randomiser set the
                    // envelope: its switches stand, the boxes follow them.
                    if (drawingModeBox != nullptr)
                        drawingModeBox->SetCheck(MTypeStorage<char, char>(char(envelope->drawingMode != 0)));
                    // The comparison folds the stored value to 0 or 1, so a stored 2 would still
                    // show as checked.
                    if (snapXBox != nullptr)
                        snapXBox->SetCheck(MTypeStorage<char, char>(char(envelope->snapToGridX != 0)));
                    if (snapYBox != nullptr)
                        snapYBox->SetCheck(MTypeStorage<char, char>(char(envelope->snapToGridY != 0)));
                }
                editor.Invalidate();
                // Needed in both directions: a preset may have replaced the points that items
                // refers to.
                RefillItems();
            });
}

void MEnvelopeGraphMenu::OnLockChange(MOnNotifyParams&)
{
    namespace H = MEnvelopeGraphMenuHandlers;
    Guarded("OnLockChange",
            [&]
            {
                if (lockedBox == nullptr)
                    return;
                // One state goes to the whole list instead of each point being inverted, so a
                // mixed selection ends up uniform.
                H::Ops::SetFlag(*envelope, items, MEnvelopeItem::Locked, lockedBox->GetCheck() == 1);
                Commit();
            });
}

// Runs outside Guarded and so makes its own null tests, including one for the sender, whose tag
// tells the axis.
void MEnvelopeGraphMenu::OnUnitsOverride(MOnNotifyParams& params)
{
    if (envelope == nullptr || params.Control == nullptr)
        return;
    // The tag slot holds the number itself, not an address to follow: 0 is x, anything else y. A
    // control wired to this handler must carry that tag.
    auto const axis = static_cast<int>(reinterpret_cast<std::intptr_t>(params.Control->GetTagSet().Get(0)));
    std::int32_t& overrideUnits = axis == 0 ? envelope->overrideUnitsX : envelope->overrideUnitsY;
    auto menu = std::make_unique<MMenu>(*this, MStringT<60>());
    auto add = [&](MStringT<60> const& text, int value)
    {
        // Ticks the entry equal to the current setting: with 5 stored, entry 5 is on and the
        // others, "Disable" included, are off.
        MStdIcon::Enum const icon = value == overrideUnits ? MStdIcon::CheckBoxOn : MStdIcon::CheckBoxOff;
        menu->AddItem(new MMenuItem(text, icon, value, 0));
    };
    add(MStringT<60>("Disable"), 0);
    for (int units = 3; units <= 16; ++units)
        add(MStringFormatter("{0}").arg(units), units);
    // Taken when the menu closes; the run ends with this window.
    MModalRun::Open(*this, std::move(menu),
                    [this, axis](MMenu& closed)
                    {
                        // A negative result leaves the setting as it was. The envelope is tested
                        // again because this may run long after the handler's own test.
                        if (closed.Result < 0 || envelope == nullptr)
                            return;
                        std::int32_t& units = axis == 0 ? envelope->overrideUnitsX : envelope->overrideUnitsY;
                        // Results below 3 mean no override: "Disable" gives 0, while 7 is stored
                        // as 7.
                        units = closed.Result < 3 ? 0 : static_cast<std::int32_t>(closed.Result);
                        graph.UpdateUnits(editor);
                        editor.Invalidate();
                    });
}

void MEnvelopeGraphMenu::OnStepSequencer(MOnNotifyParams&)
{
    Guarded("OnStepSequencer",
            [&]
            {
                // A negative count marks steps that were never set up. The seeding goes into the
                // graph before the editor opens, so the seeded values remain there even after
                // Cancel.
                if (graph.stepCount < 0)
                {
                    graph.stepCount = 8;
                    for (double& value : graph.stepValues)
                        value = static_cast<double>(static_cast<float>(envelope->baseLevel));
                }
                // The editor works on its own copy of the values, kept by
                // the run as long as the editor; the count is the graph's,
                // restored by the editor on Cancel. Ok is applied when the
                // editor closes; the run ends with this window.
                auto const values = std::make_shared<MArray<double, 32, 0>>();
                // Copies every slot, not just the first stepCount, so raising the count in the
                // editor brings up the values kept beyond it.
                for (int i = 0; i < MStepSequencerEditor::MaxSteps; ++i)
                    (*values)[i] = graph.stepValues[i];
                auto stepEditor = std::make_unique<MStepSequencerEditor>(
                    *this, MStringT<60>("EnvelopeStepSequencerEditor"), MStringT<60>("Step sequencer"), graph.stepCount,
                    values.get(), nullptr, nullptr);
                // The editor's graph takes the envelope's own range and base, so the values come
                // back in envelope units and are used without scaling.
                stepEditor->GetGraph().minValue = envelope->minY;
                stepEditor->GetGraph().maxValue = envelope->maxY;
                stepEditor->GetGraph().baseValue = envelope->baseLevel;
                MModalRun::Open(*this, std::move(stepEditor),
                                [this, values](MStepSequencerEditor& closed)
                                {
                                    if (closed.ModalResult != MModalValue::Ok)
                                        return;
                                    // A guard of its own, since the one around the handler may be
                                    // gone by the time the editor closes.
                                    Guarded("OnStepSequencer", [&] { TakeSteps(*values); });
                                });
            });
}

// The order matters: the values go into the graph first because BuildSteps reads them from there,
// and items is renewed before the change is reported.
void MEnvelopeGraphMenu::TakeSteps(MArray<double, 32, 0> const& values)
{
    namespace H = MEnvelopeGraphMenuHandlers;
    for (int i = 0; i < MStepSequencerEditor::MaxSteps; ++i)
        graph.stepValues[i] = values[i];
    H::Ops::BuildSteps(*envelope, graph.stepCount, graph.stepValues);
    // Every point was replaced: items must not name the old ones.
    RefillItems();
    Commit();
    // Comes last, so the window closes only once the steps are built and reported.
    EndModal(MModalValue::Ok);
}

void MEnvelopeGraphMenu::OnDistribute(MOnNotifyParams&)
{
    Guarded("OnDistribute",
            [&]
            {
                MEnvelopePointOperations::Distribute(*envelope, items);
                Commit();
            });
}

// Takes the whole envelope; the listed points are not passed on, unlike in the neighbouring
// commands.
void MEnvelopeGraphMenu::OnRandomize(MOnNotifyParams&)
{
    Guarded("OnRandomize",
            [&]
            {
                MEnvelopePointOperations::Randomize(*envelope);
                Commit();
            });
}

void MEnvelopeGraphMenu::OnInvertX(MOnNotifyParams& params)
{
    Guarded("OnInvertX",
            [&]
            {
                MEnvelopePointOperations::InvertX(*envelope, items);
                // Reused for its repaint and its refill, which lists the points in the envelope's
                // order after the mirroring. It also writes the three switches from their boxes
                // when the sender is not this window.
                OnGlobalChange(params);
                Commit();
            });
}

void MEnvelopeGraphMenu::OnInvertY(MOnNotifyParams&)
{
    Guarded("OnInvertY",
            [&]
            {
                MEnvelopePointOperations::InvertY(*envelope, items);
                Commit();
            });
}

void MEnvelopeGraphMenu::OnCurvatureChange(MOnNotifyParams&)
{
    Guarded("OnCurvatureChange",
            [&]
            {
                if (curvatureSelector == nullptr)
                    return;
                // The selector's index is passed on as the type, so its entries must stand in the
                // order of the type numbers.
                MEnvelopePointOperations::SetType(*envelope, items, curvatureSelector->Selected);
                Commit();
            });
}

void MEnvelopeGraphMenu::OnClearCurvature(MOnNotifyParams&)
{
    Guarded("OnClearCurvature",
            [&]
            {
                MEnvelopePointOperations::ClearCurvature(*envelope, items);
                Commit();
            });
}

void MEnvelopeGraphMenu::OnIntegralCurvature(MOnNotifyParams&)
{
    Guarded("OnIntegralCurvature",
            [&]
            {
                // Leaves before Commit, so no change is reported when there is no button to read.
                if (integralCurvatureButton == nullptr)
                    return;
                MEnvelopePointOperations::SetFlag(*envelope, items, MEnvelopeItem::WholeRepetitions,
                                                  integralCurvatureButton->IsSwitched());
                Commit();
            });
}

void MEnvelopeGraphMenu::OnLockSidesChange(MOnNotifyParams&)
{
    Guarded("OnLockSidesChange",
            [&]
            {
                if (lockSidesButton == nullptr)
                    return;
                MEnvelopePointOperations::SetFlag(*envelope, items, MEnvelopeItem::SymmetricSmoothing,
                                                  lockSidesButton->IsSwitched());
                Commit();
            });
}

void MEnvelopeGraphMenu::OnProportionalChange(MOnNotifyParams&)
{
    Guarded("OnProportionalChange",
            [&]
            {
                if (proportionalButton == nullptr)
                    return;
                MEnvelopePointOperations::SetFlag(*envelope, items, MEnvelopeItem::SymmetricWidthLimits,
                                                  proportionalButton->IsSwitched());
                Commit();
            });
}

void MEnvelopeGraphMenu::OnSmoothnessCheckChange(MOnNotifyParams&)
{
    Guarded("OnSmoothnessCheckChange",
            [&]
            {
                if (fasterSmoothingButton == nullptr)
                    return;
                // The button's state picks between two smoothing types for the whole list, through
                // a call of its own instead of SetFlag.
                MEnvelopePointOperations::SetSmoothingType(*envelope, items, fasterSmoothingButton->IsSwitched());
                Commit();
            });
}

void MEnvelopeGraphMenu::OnClearSmoothing(MOnNotifyParams&)
{
    Guarded("OnClearSmoothing",
            [&]
            {
                MEnvelopePointOperations::ClearSmoothing(*envelope, items);
                Commit();
            });
}
