/*
 * Hosts a graph editor and moves its event connections from one envelope to the next. SetEnvelope
 * is the central step, used by the constructor as well as by owners: it disconnects the old
 * envelope, hands over or creates the new one, and connects the graph editor's repaint and the
 * control's change relay to it. The derived control starts without a caller's envelope and then
 * enables itself.
 */
#include "graphs/envelope/MEnvelopeEditorControl.h"

#include "core/MControlType.h"
#include "envelopes/MEnvelope.h"
#include "events/MEvent.h"
#include "graphs/MGraphEditor.h"

#include <cmath>

namespace MEnvelopeEditorControlImpl
{
// A percent axis over a range in the envelope's units.
void InitializePercents(MAxisRendererPercents& axis, double minimum, double maximum)
{
    axis.Initialize(static_cast<int>(std::rint(minimum * 100)), static_cast<int>(std::rint(maximum * 100)), 20);
}
} // namespace MEnvelopeEditorControlImpl

MEnvelopeEditorControl::MEnvelopeEditorControl(MControl& parent, MStringT<60> const& id, MEnvelope* envelope,
                                               int graphMinimalSize, int presetNameFlag)
    : MControl(parent, id)
{
    namespace P = MEnvelopeEditorControlImpl;
    ControlType = MControlType::Display;
    if (envelope != nullptr)
    {
        P::InitializePercents(xAxis, envelope->minX, envelope->maxX);
        P::InitializePercents(yAxis, envelope->minY, envelope->maxY);
    }
    else
    {
        // These ranges only give the axes defined contents; they are not attached to the graph
        // editor in this case.
        P::InitializePercents(xAxis, 0, 1);
        P::InitializePercents(yAxis, 0, 1);
    }

    graphEditor = new MGraphEditor(*this, MStringT<60>("EnvelopeEditorGraph"));
    graphEditor->Help = MStringT<60>("<name>Graph editor</name> lets you edit the envelope graph.");
    graphEditor->ControlType = MControlType::NoBackground;
    if (graphMinimalSize > 0)
        graphEditor->MinimalClientSize = MVector2DT<int>(graphMinimalSize, graphMinimalSize);
    if (envelope != nullptr)
    {
        graphEditor->xAxis = &xAxis;
        graphEditor->yAxis = &yAxis;
    }
    SetClientLayout(graphEditor);

    // Needs graphEditor to exist, because it connects the envelope's events to it and repaints it.
    SetEnvelope(envelope);
    graphEditor->AddGraph(graph, 1);

    presetManager.Initialize(graph, this);
    presetManager.CreateCaptionButton(*this, presetNameFlag, 0, 1, 1);
}

MEnvelopeEditorControl::~MEnvelopeEditorControl() = default;

void MEnvelopeEditorControl::SetEnvelope(MEnvelope* envelope)
{
    MEnvelope* const old = graph.GetEnvelope();
    // Null does not return here, even when the graph already edits an envelope of its own; it gets
    // a fresh one.
    if (envelope != nullptr && envelope == old)
        return;
    // Disconnected before the switch, since the graph deletes the old envelope there if it owns
    // it.
    if (old != nullptr)
    {
        old->onNotify.Delete(graphEditor);
        old->onPointChanged.Delete(this);
    }
    if (envelope != nullptr)
    {
        graph.SetEnvelope(*envelope, 0);
        SetEnabled(1);
    }
    else
    {
        graph.CreateEnvelope();
        SetEnabled(0);
    }
    // Read again, because CreateEnvelope has put a new object in place.
    MEnvelope* const now = graph.GetEnvelope();
    now->onNotify.AddAvoidDuplicates(graphEditor, &MControl::OnPerformInvalidate);
    now->onPointChanged.AddAvoidDuplicates(this, &MEnvelopeEditorControl::OnEnvelopeChanged);
    graphEditor->Invalidate();
}

void MEnvelopeEditorControl::OnEnvelopeChanged(MOnNotifyParams&)
{
    // Queued: the graph is still inside its edit when it reports, and an
    // owner may destroy the control from its handler.
    ExecuteOnChange();
}

MEnvelopeEditorControlEnabled::MEnvelopeEditorControlEnabled(MControl& parent, MStringT<60> const& id)
    : MEnvelopeEditorControl(parent, id, nullptr, 0, 0)
{
    // The base constructor has just disabled the control, as it was given no envelope.
    SetEnabled(1);
    GetGraph().GetEnvelope()->AddEnvelopePoints(0, 1);
}

MEnvelopeEditorControlEnabled::~MEnvelopeEditorControlEnabled() = default;
