#pragma once

#include <memory>

#include "bitmap/MBitmap.h"
#include "core/MControl.h"
#include "graphs/axes/MAxisRenderer.h"
#include "graphs/bars/MBarGraph.h"
#include "graphs/oscillator/MStepSequencerEditor.h"
#include "mask/MAlphaMask.h"
#include "text/MString.h"
#include "values/MValuePercents.h"
#include "values/MValueSignalGeneratorShape.h"

class MButton;
class MContainer;
class MLayout;
class MDocumentationContext;
class MGraphEditor;
class MKnob;
class MMenu;
class MOscillator;
class MOscillatorEnvelopeEditor;
class MOscillatorViewer;
class MXmlItem;

// The signal generator's step sequencer window: the step window over the
// generator of an editor, editing its step count, values and shapes live.
// Main thread.
class MOscillatorStepSequencerEditor : public MStepSequencerEditor
{
public:
    explicit MOscillatorStepSequencerEditor(MOscillatorEditor& editor);
    ~MOscillatorStepSequencerEditor() override;
};

// The editor of one signal generator, which it owns: in "Normal" mode the
// waveform viewer, the shape knob with four quick shapes, the custom and
// step depths with their windows, the smoothness and the advanced window;
// in "Harmonics" mode the harmonics count, the generator window and the
// levels and phases of the harmonics as two bar graphs. Two switch buttons
// pick the mode, a third converts the normal shape into harmonics; a menu
// with a picture of each of the 16 built-in shapes picks a shape (right
// click on the viewer, double click on the shape knob). The editor's own
// windows (advanced settings, harmonics generator, custom shape, step
// sequencer) are opened and closed by their buttons. Edits reach the
// generator's processing through its parameter extension when it has one,
// otherwise by rendering it again at once. Main thread.
class MOscillatorEditor : public MControl
{
public:
    using HarmonicsGraph = MBarGraph<MBarGraphHarmonicsBaseT<MBarGraphArrayWithCountBase<float>>>;

    MOscillatorEditor(MControl& parent, MStringT<60> const& id);
    ~MOscillatorEditor() override;

    int DetectResizability() override { return 3; }
    void InitializeControl() override;
    void Actualise() override;
    void GetHelpInfo(MXmlItem& item) override;
    bool HasHelpInfo() const override { return true; }
    void PrepareGenerateDoc() override;
    void ForwardGenerateDoc(MDocumentationContext& context) override;
    char SaveState(MXmlItem& item) override;
    void LoadState(MXmlItem& item) override;

    // Builds the control tree into the editor (parent is not used); with
    // compact the custom, step, smooth and advanced controls go straight
    // into the shape row.
    void CreateGeneratorEditor(MControl& parent, char compact);
    // With a parameter extension over the generator, each knob becomes the
    // editor of its parameter ("Shape", "Custom morph", "Step sequencer",
    // "Smoothness"); nothing without one. Construction calls it.
    void RegisterParameterEditors();
    // The harmonics' X axis: labels "0" .. "n" at i / n for n harmonics.
    void ActualiseHarmonicsAxisRenderer();

    // What the editor's windows build on: the edited generator, the GUI
    // module's root control (the windows' parent) and the editor's window
    // (their owner).
    MOscillator& GetOscillator() const { return *oscillator; }
    MControl& GetGuiRoot() const;
    MControl& GetOwnerWindow() const { return *Window; }

    // The kept windows' factories: the advanced settings window and the
    // harmonics generator window over the generator (a derived editor
    // returning null makes the button do nothing).
    virtual MControl* CreateAdvancedWindow();
    virtual MControl* CreateGeneratorWindow();

    // The windows open now (null: none).
    MControl* GetAdvancedWindow() const { return advancedWindow.get(); }
    MControl* GetGeneratorWindow() const { return generatorWindow.get(); }
    MOscillatorEnvelopeEditor* GetCustomShapeWindow() const;
    MOscillatorStepSequencerEditor* GetStepWindow() const;
    MMenu* GetShapeMenu() const { return shapeMenu.get(); }

    void OnModeChange(MOnNotifyParams& params);
    void OnConvertShapeToHarmonics(MOnNotifyParams& params);
    void OnMainShapeChange(MOnNotifyParams& params);
    void OnSetShape(MOnNotifyParams& params);
    void OnContextMenu(MOnNotifyParams& params);
    void OnContextMenuHandler(MOnNotifyParams& params);
    void OnHarmonicsCountChange(MOnNotifyParams& params);
    void OnHarmonicsChange(MOnNotifyParams& params);
    void OnHarmonicsRandomizerRandom(MOnNotifyParams& params);
    void OnAdvancedSettings(MOnNotifyParams& params);
    void OnHarmonicsRandomizer(MOnNotifyParams& params);
    void OnEditEnvelope(MOnNotifyParams& params);
    void OnEditStep(MOnNotifyParams& params);
    void OnAdvancedShapeChange(MOnNotifyParams& params);
    void OnPresetLoad(MOnNotifyParams& params);
    void OnAdvancedSettingsDocumentation(MOnItemParams<MDocumentationContext*>& params);
    void OnHarmonicsRandomizerDocumentation(MOnItemParams<MDocumentationContext*>& params);
    void OnEditStepDocumentation(MOnItemParams<MDocumentationContext*>& params);
    void OnEditEnvelopeDocumentation(MOnItemParams<MDocumentationContext*>& params);

    // The shape menu's picture of shape s (0 .. 15), drawn at its first use
    // and kept for the editor's life.
    MBitmap& GetShapePicture(int shape);

    // The integer under tag 0 of a control (0 without one), and setting it.
    static int GetTag0(MControl const& control);
    static void SetTag0(MControl& control, int value);

    // The members, in order.
    MContainer* normalPanel = nullptr;
    MContainer* harmonicsPanel = nullptr;
    MButton* normalModeButton = nullptr;
    MButton* harmonicsModeButton = nullptr;
    std::unique_ptr<MBitmap> shapePictures[16];
    MButton* convertButton = nullptr;
    MOscillatorViewer* viewer = nullptr;
    MAlphaMask sineMask;
    MAlphaMask rectangleMask;
    MAlphaMask triangleMask;
    MAlphaMask sawMask;
    std::unique_ptr<MOscillator> oscillator;
    MKnob* shapeKnob = nullptr;
    MKnob* customKnob = nullptr;
    MKnob* stepKnob = nullptr;
    MKnob* smoothKnob = nullptr;
    MValueSignalGeneratorShape shapeValue;
    MValuePercents customValue;
    MValuePercents stepValue;
    MValuePercents smoothValue;
    struct Harmonics
    {
        HarmonicsGraph magnitudesGraph;
        HarmonicsGraph phasesGraph;
        MGraphEditor* magnitudesEditor = nullptr;
        MGraphEditor* phasesEditor = nullptr;
        MAxisRendererList harmonicsAxis;
    };
    Harmonics harmonics;
    std::unique_ptr<MControl> advancedWindow;
    std::unique_ptr<MControl> customShapeWindow;
    std::unique_ptr<MControl> stepWindow;
    std::unique_ptr<MControl> generatorWindow;
    std::unique_ptr<MMenu> shapeMenu;

private:
    // The buttons whose windows the documentation describes.
    struct WindowButtons
    {
        MButton* advanced = nullptr;
        MButton* generator = nullptr;
        MButton* stepEdit = nullptr;
        MButton* customEdit = nullptr;
    };
    // The steps of CreateGeneratorEditor, in their order.
    void CreateModeButtons();
    void CreateModePanels();
    void CreateNormalMode(char compact, WindowButtons& buttons);
    void CreateShapeKnob(MContainer& trackers, MLayout& row);
    void CreateBlendControls(MControl& group, MLayout& layout, WindowButtons& buttons);
    void BindShapeKnobs();
    void CreateHarmonicsMode(WindowButtons& buttons);
    void CreateHarmonicsGraphs();
    void FollowOutsideChanges();
    void CreatePresetCaptionButtons();
    void LinkWindowDocumentation(WindowButtons const& buttons);
    // Rule A: through the extension when it re-renders an assignable
    // generator, else a render here.
    void ReRenderA();
    // Rule B: a render here without an extension (with one the forwarded
    // setting events reach it).
    void ReRenderB();
    void UpdateModeView();
    // Whether the window state carries the generator.
    bool StoresOscillator() const;
    // The two window forms: a kept window is shown and hidden, a recreated
    // one built again at every opening; create makes the window.
    void ToggleKeptWindow(std::unique_ptr<MControl>& slot, MControl* (MOscillatorEditor::*create)());
    void ToggleRecreatedWindow(std::unique_ptr<MControl>& slot, MControl* (MOscillatorEditor::*create)());
    MControl* CreateCustomShapeWindow();
    MControl* CreateStepWindow();
    void DocumentWindow(MDocumentationContext& context, MControl* (MOscillatorEditor::*create)());
    void LoadMasks();
};
