/*
 * Builds a window around a caller's envelope and lets the graph change that envelope directly,
 * with a copy taken at the start as the way back. The constructor creates the window, sets the
 * axes and gives the graph its envelope, then Init adds the controls and connects the events.
 * Edits travel from the envelope's change event through OnEnvelopeChanged to the window's own
 * OnChange. OnCancel writes the copy back, and OnOk has nothing to do because the edits are
 * already in place.
 */
#include "graphs/envelope/MEnvelopeEditor.h"
#include "controls/MControlBuilding.h"

#include "containers/MPtr.h"
#include "content/MContent.h"
#include "controls/MButton.h"
#include "core/MControlType.h"
#include "core/MWindowsModule.h"
#include "events/MEvent.h"
#include "graphs/MGraphEditor.h"
#include "core/MStyleEnums.h"
#include "threads/MLock.h"

#include <cmath>
#include <cstdint>

namespace MEnvelopeEditorImpl
{
// The caption button bit of the help button ("showhelp").
constexpr std::uint8_t HelpCaptionButton = 1u << 3;

// The GUI module's root control of control; control itself outside a
// module.
MControl& RootOf(MControl& control)
{
    MWindowsModule* const module = control.Module;
    return module != nullptr && module->RootControl != nullptr ? *module->RootControl : control;
}

void InitializePercents(MAxisRendererPercents& axis, double minimum, double maximum)
{
    // Rounded before the cast, which would cut: 0.29 * 100 is slightly below 29 in a double and
    // would become 28.
    axis.Initialize(static_cast<int>(std::rint(minimum * 100)), static_cast<int>(std::rint(maximum * 100)), 20);
}
} // namespace MEnvelopeEditorImpl

MEnvelopeEditor::MEnvelopeEditor(MControl& parent, MStringT<60> const& id, MStringT<60> const& title,
                                 MEnvelope& envelope)
    : MWindow(MEnvelopeEditorImpl::RootOf(parent), id)
{
    namespace P = MEnvelopeEditorImpl;
    // A root control gives no owner window; for another parent the window that holds it becomes
    // the owner.
    MControl* const owner = parent.Has(ControlFlag::Root) ? nullptr : parent.Window;
    MakeWindow(owner, title, 1, {0, 0}, {0, 0}, 0);
    P::InitializePercents(xAxis, envelope.minX, envelope.maxX);
    P::InitializePercents(yAxis, envelope.minY, envelope.maxY);
    graph = &embeddedGraph;
    // Init reads the envelope through the graph, so this has to come first. The 0 leaves ownership
    // with the caller.
    graph->SetEnvelope(envelope, 0);
    Init();
}

MEnvelopeEditor::~MEnvelopeEditor() = default;

void MEnvelopeEditor::Init()
{
    namespace P = MEnvelopeEditorImpl;
    Set(WindowFlag::SaveSubControlState, false);
    SetCaptionType(MCaptionType::Normal);
    CaptionButtons |= P::HelpCaptionButton;

    MEnvelope& envelope = *graph->GetEnvelope();
    {
        // The copy is made before the graph editor exists, so it holds the curve without edits
        // from this window.
        MLockerT<0> const locker(envelope.synchronizer, true, 0);
        backup = envelope;
    }
    envelope.onPointChanged.Add(this, &MEnvelopeEditor::OnEnvelopeChanged);

    graphEditor = new MGraphEditor(*this, MStringT<60>("EnvelopeEditorGraph"));
    graphEditor->Help = MStringT<60>("<name>Graph editor</name> lets you edit the envelope graph.");
    graphEditor->AddGraph(*graph, 1);
    graphEditor->MinimalClientSize = MVector2DT<int>(400, 400);
    graphEditor->xAxis = &xAxis;
    graphEditor->yAxis = &yAxis;
    SetClientLayout(graphEditor);
    envelope.onNotify.AddAvoidDuplicates(graphEditor, &MControl::OnPerformInvalidate);

    MPtr<MButton, false> ok;
    cancelButton = MControlBuilding::CreateOkCancelButtons(*this, 0, &ok, MContent(), MContent());
    okButton = ok.Get();
    okButton->OnClick.Add(this, &MEnvelopeEditor::OnOk);
    cancelButton->OnClick.Add(this, &MEnvelopeEditor::OnCancel);

    presetManager.Initialize(*graph, this);
    presetManager.CreateCaptionButton(*this, 1, 0, 1, 1);
    presetManager.CreateCaptionButtonsCopyPaste(*this);
}

void MEnvelopeEditor::OnOk(MOnNotifyParams&) {}

void MEnvelopeEditor::OnCancel(MOnNotifyParams&)
{
    MEnvelope& envelope = *graph->GetEnvelope();
    {
        // Held over the assignment, the repair and the counter together, so that no reader under
        // the lock meets a half restored curve.
        MLockerT<1> const locker(envelope.synchronizer, true, 1);
        // The assignment clears the parameter binding; the envelope keeps
        // its own, since its bound copy is refreshed from the points below.
        unsigned char const bound = envelope.flags & MEnvelope::ParameterBound;
        envelope = backup;
        envelope.flags = static_cast<unsigned char>(envelope.flags | bound);
        envelope.RepairFull();
        envelope.AdvanceChangeCounter();
    }
    // The lock is released by now; the change handlers run inside the next call and may take it
    // themselves.
    graphEditor->Invalidate();
    ExecuteOnChangeImmediately();
}

void MEnvelopeEditor::OnEnvelopeChanged(MOnNotifyParams&)
{
    // Queued: the graph is still inside its edit when it reports, and an
    // owner may destroy the window from its handler.
    ExecuteOnChange();
}
