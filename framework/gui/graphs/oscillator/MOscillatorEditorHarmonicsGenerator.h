#pragma once

#include "core/MWindow.h"
#include "graphs/MAudioImageGraph.h"
#include "graphs/MLineGraphVertical.h"
#include "graphs/axes/MAxisRenderer.h"
#include "presets/MPresetManager.h"
#include "text/MString.h"

class MAudioBuffer;
class MEditMultiLine;
class MGraphEditor;
class MKnob;
class MOscillator;
class MSwitcher;
class MXmlItem;
struct MOnClickParams;

// The modeless "Harmonics generator" window of a signal generator in its
// harmonics mode: the generator (harmonicity, slope, fullness, the minimum
// fundamental, a random seed), the post-processor of the generated
// harmonics and the sample analyzer, which loads an audio file into the
// oscillator's analysis buffer, extracts one period at the marked position
// and mixes its harmonics with the generated ones. Every change
// regenerates the harmonics at once and tells the oscillator editor.
// Presets hold the generator settings only ("MOscillator_HarmonicGenerator").
// GUI thread.
class MOscillatorEditorHarmonicsGenerator : public MWindow
{
public:
    // parent: the root control of the editor's GUI module; owner: the
    // editor's window (null: none); editor: the oscillator editor, repainted
    // and told after every regeneration (may be null). The oscillator and
    // the editor must outlive the window.
    MOscillatorEditorHarmonicsGenerator(MOscillator& oscillator, MControl& parent, MControl* owner, MControl* editor);
    ~MOscillatorEditorHarmonicsGenerator() override;

    bool SavePreset(MXmlItem& item, int number, MControl& control, char silent, MStringT<60> const& name) override;
    bool LoadPreset(MXmlItem& item, MControl* control) override;
    void RandomizeUsingPresets() override;

    void OnChangeSettings(MOnNotifyParams& params);
    // A new seed from the shared generator; always regenerates.
    void OnGenerate(MOnClickParams& params);
    void OnChangeSampleSettings(MOnNotifyParams& params);
    // Opens the load window; the loaded file arrives in TakeSample when it
    // closes.
    void OnLoadSample(MOnClickParams& params);
    // A loaded file becomes the analysis sample (loaded gets the old one).
    void TakeSample(MAudioBuffer& loaded);
    // Regenerates the harmonics (copy: also into the processing settings),
    // shows the analysis and tells the editor.
    void Generate(char copy);
    // Visibility and pictures after the analysis sample changed.
    void ActualiseSample();

    // Loads a stored sample path into buffer when it names a regular file
    // (links followed) that the audio readers can take, never waiting on a
    // FIFO or reading a device; false (buffer emptied) on any failure.
    static bool LoadStoredSample(MAudioBuffer& buffer, MStringT<60> const& path);

    MOscillator& oscillator;
    MControl* editor;
    MAudioImageGraph sampleImage;
    MAudioImageGraph periodImage;
    MGraphEditor* sampleEditor = nullptr;
    MGraphEditor* periodEditor = nullptr;
    MEditMultiLine* logEdit = nullptr;
    MKnob* sampleRatioKnob = nullptr;
    MKnob* averagingKnob = nullptr;
    MSwitcher* detectionModeSwitcher = nullptr;
    MAudioBuffer* sampleBuffer;
    MAudioBuffer* periodBuffer;
    MLineGraphVertical positionLine;
    MAxisRendererPercents percentAxis;
    MPresetManager presetManager;

private:
    void BuildGenerator(MControl& panel);
    void BuildPostProcessor(MControl& panel);
    void BuildSampleAnalyzer(MControl& panel);
    // Reloads the stored sample path, or empties the buffer without one.
    void ReloadSample();
    static void ResetPicture(MAudioImageGraph& image, MAudioBuffer* buffer);
};
