#pragma once

#include <memory>

#include "bitmap/MBitmap.h"
#include "containers/MArray.h"
#include "core/MWindow.h"
#include "graphs/axes/MAxisRenderer.h"
#include "graphs/bars/MStepSequencerGraph.h"
#include "presets/MPresetManager.h"
#include "text/MString.h"
#include "values/MValueIntWithSpecialValue0.h"
#include "values/MValueNumber.h"

class MCaptionButton;
class MGraphEditor;
class MKnob;
class MOscillator;
class MOscillatorEditor;
class MXmlItem;
struct MOnClickParams;

// The window that edits a step sequence in place: 2 to 32 step values drawn
// as bars, a knob for the number of steps and, when the sequence belongs to
// a signal generator, a panel of the 37 step shapes that drawing gives the
// steps, a quantization knob, the "Base on 0%" caption toggle and two
// randomisers. It keeps named step sequences as presets ("MStepSequence").
// The caller's count, values and generator are edited live and not owned;
// Cancel restores what they held at opening (quantization and "Base on 0%"
// excepted). Every change reaches the window's change event; with a
// generator, FullUpdate also refreshes the generator's processing copy.
// Main thread.
class MStepSequencerEditor : public MWindow
{
public:
    static constexpr int MaxSteps = 32;
    static constexpr int ShapeCount = 37;

    // oscillator and oscillatorEditor may be null (a plain sequence).
    MStepSequencerEditor(MControl& parent, MStringT<60> const& id, MStringT<60> const& title, int& count,
                         MArray<double, 32, 0>* values, MOscillator* oscillator, MOscillatorEditor* oscillatorEditor);
    ~MStepSequencerEditor() override;

    bool SavePreset(MXmlItem& item, int number, MControl& control, char silent, MStringT<60> const& name) override;
    bool LoadPreset(MXmlItem& item, MControl* control) override;

    // The axes and the graph's quantization from the current settings; the
    // graph's base value back to 0.
    void ActualiseAxisRenderer();
    // The steps into the generator's processing copy and to its listeners,
    // then the window's change event.
    void FullUpdate();

    void OnStepBaseLowest(MOnItemParams<MCaptionButton*>& params);
    void OnCancel(MOnClickParams& params);
    void OnTypeClick(MOnClickParams& params);
    void OnCountChange(MOnNotifyParams& params);
    void OnQuantizationChange(MOnNotifyParams& params);
    void OnRandomValues(MOnClickParams& params);
    void OnRandomTypes(MOnClickParams& params);

    // The quantization in use: the generator's, or 1 without one.
    int GetQuantization() const;
    MStepSequencerGraph& GetGraph() { return graph; }

    MPresetManager presetManager;
    MArray<double, 32, 0> valuesBackup;
    MArray<int, 32, 0> typesBackup;
    int countBackup;
    MGraphEditor* graphEditor = nullptr;
    MKnob* countKnob = nullptr;
    MValueNumber<int, int, 1, 0> countValue;
    MAxisRendererIntegersLastOneEmpty stepAxis;
    MAxisRendererPercents percentAxis;
    MAxisRendererList levelAxis;
    std::unique_ptr<MBitmap> typeIcons[ShapeCount];
    MValueIntWithSpecialValue0 quantizationValue;
    MKnob* quantizationKnob = nullptr;
    MStepSequencerGraph graph;

private:
    void MakeTypeIcon(int type);
    void BuildTypePanel();
    void OnBarChanged(MOnItemParams<int>& params);

    int* count;
    MArray<double, 32, 0>* values;
    MOscillator* oscillator;
    // The quantization of a plain sequence: always 1.
    int ownQuantization = 1;
};
