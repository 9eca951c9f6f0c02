#pragma once

#include <functional>
#include <vector>

#include "buffers/MAudioBuffer.h"
#include "core/MWindow.h"
#include "events/MEvent.h"
#include "graphs/MAudioImageGraph.h"
#include "graphs/MLineGraphVertical.h"
#include "graphs/axes/MAxisRenderer.h"
#include "graphs/envelope/MEnvelopeCSV.h"
#include "text/MString.h"
#include "values/MValueScalePower.h"
#include "values/MValueTimeMS.h"

class MButton;
class MControl;
class MEnvelopeGraph;
class MGraphEditor;
class MKnob;
struct MOnClickParams;

// The window that turns the level of an audio file into an envelope
// ("SampleLevelAnalyzer", "Convert audio level into graph"): "Load file",
// the "Detail" knob (the interval one point stands for, 0.0001 .. 1 s) and
// the "Sample" editor with the waveform and the "Start" and "End" marks
// (0 and 1.0 s at first). After a load and every change of Detail or of a
// mark the curve becomes one point per interval from Start on, at the peak
// of the first channel there, scaled so that the loudest interval lands on
// MaxY and silence on MinY. The points are computed outside the envelope's
// lock and swapped in under it. No backup: closing keeps the curve. Fires
// no envelope event. GUI thread.
class MSampleLevelAnalyzer : public MWindow
{
public:
    MSampleLevelAnalyzer(MControl& parent, MEnvelopeGraph& graph);
    ~MSampleLevelAnalyzer() override;

    void OnLoadSample(MOnClickParams& params);
    void OnChangeSampleSettings(MOnNotifyParams& params);
    // Rebuilds the envelope from the sample; nothing without one.
    void Generate();
    // Adapts the window to the sample: the editor shown only with one, its
    // X range, the marks' largest X and the time axis over its duration.
    void ActualiseSample();
    // Whether a sample with channels and samples is loaded.
    bool HasSample() const { return sample.GetChannelCount() > 0 && sample.GetLength() > 0; }

    // The points of sample between start and end (seconds) at one point per
    // detail seconds over range. s and e are the rounded sample indices
    // limited to the sample; e <= s gives no points. Interval k of n =
    // round(detail * rate) samples (at least 1) begins at s + k * n and
    // takes the largest magnitude of the first channel over min(n, L - (s +
    // k * n)) samples; its point lies at minX + k * n * (maxX - minX) / (e -
    // s), its Y the level over the largest level P as A / max(P, 1e-10) *
    // (maxY - minY) + minY. The last interval is the one for which s + (k +
    // 1) * n reaches e.
    static void Analyse(MAudioBuffer const& sample, double start, double end, double detail,
                        MEnvelopeCSV::Range const& range, std::vector<MEnvelopeCSV::Point>& points);

    // Runs the window over parent for graph's envelope (blocking
    // stand-alone, modeless inside a host); an MException is shown with
    // MShowError. When it closes having changed the points, onChanged
    // runs: a caller holding pointers into them must take them anew. True
    // when they changed before the call answered (stand-alone only).
    static bool Run(MControl& parent, MEnvelopeGraph& graph, std::function<void()> onChanged = {});

    MEnvelopeGraph& graph;
    MAudioBuffer sample;
    MAudioImageGraph picture;
    MGraphEditor* sampleEditor = nullptr;
    MLineGraphVertical startMark;
    MLineGraphVertical endMark;
    MAxisRendererTimeMS timeAxis;
    MAxisRendererPercents percentAxis;
    MStringT<60> fileName;
    double startPosition = 0.0;
    double endPosition = 1.0;
    double detail = 0.01;
    MValueScalePowerT<MValueTimeMS, 4> detailValue;
    MButton* loadButton = nullptr;
    MKnob* detailKnob = nullptr;
    // Whether a change reached the envelope.
    bool changed = false;

private:
    // The picture shows no sample: its own bitmap, cleared, rebuilt.
    void DetachPicture();
    void AttachPicture();
};
