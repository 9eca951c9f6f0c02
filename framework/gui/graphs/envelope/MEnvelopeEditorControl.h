#pragma once

#include "core/MControl.h"
#include "graphs/axes/MAxisRenderer.h"
#include "graphs/envelope/MEnvelopeGraph.h"
#include "graphs/envelope/MEnvelopePresetBase.h"
#include "text/MString.h"

class MEnvelope;
class MGraphEditor;

// A display that edits one envelope in an embedded graph editor
// ("EnvelopeEditorGraph", filling the control) with percent axes and the
// preset caption buttons of the shared envelope database. Its owner learns
// of every edit and loaded preset through the control's OnChange, which the
// edited envelope's change event queues (MEventProcessor::Global). Without
// an envelope the control edits one of its own, is disabled and keeps the
// graph editor's own axes. Main thread.
class MEnvelopeEditorControl : public MControl
{
public:
    // graphMinimalSize > 0 makes the graph editor's minimal client size
    // that square; presetNameFlag > 0 shows the current preset's name on
    // the "Presets" caption button.
    MEnvelopeEditorControl(MControl& parent, MStringT<60> const& id, MEnvelope* envelope, int graphMinimalSize,
                           int presetNameFlag);
    ~MEnvelopeEditorControl() override;

    // Edits envelope from now on (null: one of the graph's own), enabled
    // exactly with an envelope of the caller's; the change event and the
    // graph editor's repaint move with the envelope, each bound once.
    // Nothing when envelope is the one edited already.
    void SetEnvelope(MEnvelope* envelope);

    // The relay of the edited envelope's change event to OnChange (queued).
    void OnEnvelopeChanged(MOnNotifyParams& params);

    MGraphEditor* GetGraphEditor() const { return graphEditor; }
    MEnvelopeGraph& GetGraph() { return graph; }
    MEnvelopeGraphPresetManager& GetPresetManager() { return presetManager; }

    MAxisRendererPercents xAxis;
    MAxisRendererPercents yAxis;

private:
    MEnvelopeGraph graph;
    MGraphEditor* graphEditor = nullptr;
    MEnvelopeGraphPresetManager presetManager;
};

// The control of the GUI definitions' "grapheditor" element: enabled, with
// its own envelope, a straight line from 0 to 1, until the owner hands it
// one with SetEnvelope.
class MEnvelopeEditorControlEnabled : public MEnvelopeEditorControl
{
public:
    MEnvelopeEditorControlEnabled(MControl& parent, MStringT<60> const& id);
    ~MEnvelopeEditorControlEnabled() override;
};
