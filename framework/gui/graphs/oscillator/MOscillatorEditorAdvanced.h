#pragma once

#include "core/MControlList.h"
#include "core/MWindow.h"
#include "presets/MPresetManager.h"
#include "text/MString.h"

class MAudioBuffer;
class MCaptionButton;
class MEnvelopeEditorControl;
class MOscillator;
class MXmlItem;
struct MOnClickParams;

// The modeless "Advanced settings" window of a signal generator: its
// global switches, the custom sample (load, clear, depth), the shape
// operations, seven added harmonics over the fundamental, the
// post-processing and the two transformation curves. Every control edits
// the oscillator's edited settings in place; changes that need it render
// the oscillator at once, every change raises the window's OnChange (the
// oscillator editor renders on it). Presets hold the advanced settings
// only ("MOscillator_AdvancedSettings"). GUI thread.
class MOscillatorEditorAdvanced : public MWindow
{
public:
    // parent: the root control of the editor's GUI module; owner: the
    // editor's window (null: none). The oscillator must outlive the window.
    MOscillatorEditorAdvanced(MOscillator& oscillator, MControl& parent, MControl* owner);
    ~MOscillatorEditorAdvanced() override;

    bool SavePreset(MXmlItem& item, int number, MControl& control, char silent, MStringT<60> const& name) override;
    bool LoadPreset(MXmlItem& item, MControl* control) override;

    // Renders the edited settings into the oscillator's table at once.
    void OnActualiseImmediate(MOnNotifyParams& params);
    // Opens the load window; the loaded file arrives in TakeCustomSample
    // when it closes.
    void OnLoadCustomSample(MOnClickParams& params);
    // The oscillator's custom sample made from a loaded file.
    void TakeCustomSample(MAudioBuffer& loaded);
    void OnClearCustomSample(MOnClickParams& params);
    // A harmonic's level or phase button changed: the matching item event
    // of the oscillator with the harmonic's index (0 for harmonic 2).
    void OnShapeHarmonicChangeHandler(MOnNotifyParams& params);

    // After the custom sample changed: render, the sample controls' enabled
    // state, the controls re-read, the window's change (deferred).
    void CustomSampleChanged();

    MOscillator& oscillator;
    MEnvelopeEditorControl* shapeTransformEditor = nullptr;
    MEnvelopeEditorControl* amplitudeTransformEditor = nullptr;
    // "Depth" and "Clear": usable only while a custom sample is present.
    MControlList sampleControls;
    MPresetManager presetManager;
    // "Show position", shared by all oscillators; stored into the shared
    // flag on every change of the check box.
    char showPosition = 0;

private:
    void OnShowPositionChange(MOnNotifyParams& params);
    void OnRenderingCaptionButton(MOnItemParams<MCaptionButton*>& params);
    void BuildSettings(MControl& column);
    void BuildCustomSample(MControl& column);
    void BuildShape(MControl& column);
    void BuildHarmonics(MControl& column);
    void BuildPostProcessing(MControl& column);
    void BuildTransformations();
    // Every change of control reaches the window's OnChange.
    void Chain(MControl& control);
    void ChainRender(MControl& control);
    void ChainEvent(MControl& control, MEvent<MOnNotifyParams>& event);
    void AddRenderingCaptionButton(MControl& target, MCaptionButton* button);
};
