#pragma once

#include "core/MWindow.h"
#include "envelopes/MEnvelope.h"
#include "graphs/axes/MAxisRenderer.h"
#include "graphs/envelope/MEnvelopeGraph.h"
#include "graphs/envelope/MEnvelopePresetBase.h"
#include "text/MString.h"

class MButton;
class MGraphEditor;

// A top-level window that edits a caller's envelope in place: the graph
// editor "EnvelopeEditorGraph" with percent axes, "Ok" and "Cancel", and
// the preset caption buttons with the preset's name, Random, Previous,
// Next, Copy and Paste. Every edit is live and reaches the owner through
// the window's OnChange (queued; Cancel's at once); Cancel puts back the curve the window opened with
// (a loaded preset included), Ok keeps the edits. The envelope outlives the
// window. Main thread.
class MEnvelopeEditor : public MWindow
{
public:
    // A window of parent's window captioned title over envelope.
    MEnvelopeEditor(MControl& parent, MStringT<60> const& id, MStringT<60> const& title, MEnvelope& envelope);
    ~MEnvelopeEditor() override;

    // The window's parts; run once by the constructor.
    void Init();
    // The edits stay.
    void OnOk(MOnNotifyParams& params);
    // The curve as it was when the window opened, repaired, the change
    // counter advanced and OnChange run at once.
    void OnCancel(MOnNotifyParams& params);
    // The relay of the envelope's change event to OnChange (queued).
    void OnEnvelopeChanged(MOnNotifyParams& params);

    MGraphEditor* GetGraphEditor() const { return graphEditor; }
    MEnvelopeGraph& GetGraph() { return *graph; }
    MEnvelopeGraphPresetManager& GetPresetManager() { return presetManager; }
    MButton* GetOkButton() const { return okButton; }
    MButton* GetCancelButton() const { return cancelButton; }

protected:
    MEnvelope backup;
    MAxisRendererPercents xAxis;
    MAxisRendererPercents yAxis;
    MEnvelopeGraph* graph = nullptr;
    MEnvelopeGraph embeddedGraph;
    MGraphEditor* graphEditor = nullptr;
    MEnvelopeGraphPresetManager presetManager;
    MButton* okButton = nullptr;
    MButton* cancelButton = nullptr;
};
