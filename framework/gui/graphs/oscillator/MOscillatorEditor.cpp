/*
 * Builds and runs the editor of a signal generator that the editor itself owns. Knobs and graphs
 * are bound by pointer to the oscillator's edited settings; the change handlers then bring those
 * settings into effect, repaint and send the editor's own change event. CreateGeneratorEditor
 * assembles the normal and the harmonics panel in a fixed order, and UpdateModeView shows the one
 * that matches the oscillator's mode. Four further windows are created on demand by two toggle
 * helpers and report back through OnAdvancedShapeChange. Changes made elsewhere come in through
 * the oscillator's events and refresh the view.
 */
#include "graphs/oscillator/MOscillatorEditor.h"
#include "controls/MControlBuilding.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "color/MColor.h"
#include "color/MColorOp.h"
#include "containers/MSet.h"
#include "content/MContent.h"
#include "controls/MButton.h"
#include "controls/MContainer.h"
#include "controls/MKnob.h"
#include "controls/MSpacer.h"
#include "controls/MStatic.h"
#include "controls/MZoomer.h"
#include "core/MControlType.h"
#include "core/MWindows.h"
#include "core/MWindowsModule.h"
#include "drawer/MDrawerToMBitmap.h"
#include "drawer/MStyleEnums.h"
#include "events/MEvent.h"
#include "geometry/MLineParams.h"
#include "geometry/MPolygon.h"
#include "geometry/MRect.h"
#include "geometry/MSide.h"
#include "graphs/MGraphEditor.h"
#include "graphs/envelope/MOscillatorEnvelopeEditor.h"
#include "graphs/oscillator/MOscillatorEditorAdvanced.h"
#include "graphs/oscillator/MOscillatorEditorHarmonicsGenerator.h"
#include "graphs/oscillator/MOscillatorViewer.h"
#include "help/MDocumentationContext.h"
#include "layouts/MLayoutClient.h"
#include "layouts/MLayoutSide.h"
#include "layouts/MLayoutSwitch.h"
#include "menus/MMenuItem.h"
#include "menus/MMenu.h"
#include "modulation/MParameterExtOscillator.h"
#include "modulators/MOscillator.h"
#include "runtime/MGlobals.h"
#include "core/MDrawerUsingStyle.h"
#include "core/MStyle.h"
#include "text/MStringFormatter.h"
#include "values/MValueNumber.h"
#include "data/MVariant.h"
#include "xml/MXmlItem.h"
#include "xml/MXmlStore.h"

// The quick shape buttons' pictures, drawn by the artwork tool.
extern unsigned char const MOscShapeSineData[];
extern int const MOscShapeSineDataSize;
extern unsigned char const MOscShapeTriangleData[];
extern int const MOscShapeTriangleDataSize;
extern unsigned char const MOscShapeRectData[];
extern int const MOscShapeRectDataSize;
extern unsigned char const MOscShapeSawData[];
extern int const MOscShapeSawDataSize;

namespace MOscillatorEditorImpl
{
constexpr char TextFlags = MContent::SingleLineCentred;

MStringT<60> Id(char const* text)
{
    return MStringT<60>(text);
}

MContent Text(char const* text)
{
    return MContent(text, MSet<char>(TextFlags));
}

MContent Icon(MStdIcon::Enum icon)
{
    return MContent(icon, MSet<unsigned char>());
}

// A switchable mode button with a vertical bold text and its mode as tag 0.
MButton* ModeButton(MOscillatorEditor& editor, char const* id, char const* text, int mode)
{
    auto* const button = new MButton(editor, Id(id), MContent());
    button->Options = std::uint16_t(button->Options | MButton::Switchable);
    button->SetVerticalText(MStringT<60>(text), 1);
    button->SetFont(MStdFont::Bold);
    // OnModeChange reads this tag back to learn which mode was clicked: 1 means harmonics, and
    // another value means normal.
    MOscillatorEditor::SetTag0(*button, mode);
    button->OnChange.Add(&editor, &MOscillatorEditor::OnModeChange);
    return button;
}

// A knob without value text that cannot be edited as text.
void PlainKnob(MKnob& knob)
{
    knob.SetOption(MControlValue::Option::ValueText, false);
    knob.TextEditing = false;
}

// The partly plain form of a harmonics graph editor.
void MakePlain(MGraphEditor& editor)
{
    editor.ControlType = MControlType::NoBackground;
    editor.SetFlag(MGraphEditor::ZoomerXOn, false);
    editor.SetFlag(MGraphEditor::ZoomerYOn, false);
    if (editor.zoomerX != nullptr)
        editor.zoomerX->Set(MControl::ControlFlag::Visible, false);
    if (editor.zoomerY != nullptr)
        editor.zoomerY->Set(MControl::ControlFlag::Visible, false);
    editor.SetFlag(MGraphEditor::AxisX, false);
    editor.subdivisionsX = 0;
}
} // namespace MOscillatorEditorImpl

// ---- the step sequencer window --------------------------------------------

MOscillatorStepSequencerEditor::MOscillatorStepSequencerEditor(MOscillatorEditor& editor)
    : MStepSequencerEditor(editor, MStringT<60>("SignalGenerator_StepSequencer"), MStringT<60>("Step sequencer"),
                           editor.GetOscillator().settingsNormal.stepCount,
                           &editor.GetOscillator().editedNormal.stepValues, &editor.GetOscillator(), &editor)
{
    Help = MStringT<60>("<name>Signal generator step sequencer editor</name> controls the step sequencer shape. "
                        "The steps may differ in number, in value and in shape. Rectangular shapes make the output "
                        "rough; the generator's <name>Smoothness</name> softens it, at some cost in processing.");
}

MOscillatorStepSequencerEditor::~MOscillatorStepSequencerEditor() = default;

// ---- the editor ----------------------------------------------------------------

MOscillatorEditor::MOscillatorEditor(MControl& parent, MStringT<60> const& id)
    : MControl(parent, id), oscillator(std::make_unique<MOscillator>()),
      shapeValue(MValueSignalGeneratorShape::Storage(&oscillator->editedNormal.shapePosition), 0.0, 15.0),
      customValue(MValuePercents::Storage(&oscillator->editedNormal.envelopeDepth), 0.0, 1.0),
      stepValue(MValuePercents::Storage(&oscillator->editedNormal.stepDepth), 0.0, 1.0),
      smoothValue(MValuePercents::Storage(&oscillator->editedNormal.smoothness), 0.0, 1.0)
{
    ControlType = MControlType::Display;
    // The masks are needed before CreateGeneratorEditor, as CreateShapeKnob puts them into the
    // quick shape buttons.
    LoadMasks();
    shapeValue.SetKey("value");
    // The range 0 to 15 follows the 16 shapes in the order given in the knob's help, so the
    // default 5 is sine, and 5.5 lies halfway between sine and harmonics.
    shapeValue.SetDefaultValue(5.0);
    shapeValue.SetInc(0.01);
    shapeValue.SetMaxInc(0.1);
    for (MValuePercents* value : {&customValue, &stepValue, &smoothValue})
    {
        value->SetKey("value");
        value->SetDefaultValue(0.0);
        value->OnRangeChanged();
    }
    // The graphs hold plain pointers into the edited harmonics and to harmonicCount. A new count
    // therefore reaches both without setting them up again, but the arrays must not move while the
    // editor lives.
    harmonics.magnitudesGraph.values = &oscillator->editedHarmonics.magnitudes[0];
    harmonics.magnitudesGraph.count = &oscillator->harmonicCount;
    harmonics.phasesGraph.values = &oscillator->editedHarmonics.phases[0];
    harmonics.phasesGraph.count = &oscillator->harmonicCount;
    CreateGeneratorEditor(parent, 0);
}

MOscillatorEditor::~MOscillatorEditor()
{
    // The menu and the four windows go first, while the oscillator and the controls they were
    // given still exist; leaving this to member destruction would tie it to the order of
    // declaration.
    shapeMenu.reset();
    generatorWindow.reset();
    stepWindow.reset();
    customShapeWindow.reset();
    advancedWindow.reset();
    // The graph editors go with the control part, after the axis and the
    // graphs they show.
    for (MGraphEditor* editor : {harmonics.magnitudesEditor, harmonics.phasesEditor})
        if (editor != nullptr)
            editor->xAxis = nullptr;
    if (oscillator != nullptr)
        oscillator->presetManager.onPresetLoaded.Delete(this);
}

void MOscillatorEditor::LoadMasks()
{
    struct Source
    {
        MAlphaMask* mask;
        unsigned char const* data;
        int size;
    };
    // The pictures are declared as arrays of unknown length, so sizeof cannot be used on them and
    // each comes with a size symbol of its own.
    Source const sources[] = {{&sineMask, MOscShapeSineData, MOscShapeSineDataSize},
                              {&rectangleMask, MOscShapeRectData, MOscShapeRectDataSize},
                              {&triangleMask, MOscShapeTriangleData, MOscShapeTriangleDataSize},
                              {&sawMask, MOscShapeSawData, MOscShapeSawDataSize}};
    for (Source const& source : sources)
    {
        source.mask->Load(source.data, source.size, 1);
        source.mask->ScaleDivisor = 2;
    }
}

// The order of the steps matters. The panels must exist before the two modes fill them, and
// BindShapeKnobs needs the four knobs that CreateNormalMode makes. LinkWindowDocumentation needs
// the four buttons collected in the WindowButtons struct, three of them set by CreateNormalMode
// and the generator's by CreateHarmonicsMode. The axis comes last because it needs both graph
// editors and a harmonicCount already limited to 1 .. 256.
void MOscillatorEditor::CreateGeneratorEditor(MControl&, char compact)
{
    Set(ControlFlag::TabStop, false);
    CreateModeButtons();
    CreateModePanels();
    WindowButtons buttons;
    CreateNormalMode(compact, buttons);
    BindShapeKnobs();
    CreateHarmonicsMode(buttons);
    FollowOutsideChanges();
    CreatePresetCaptionButtons();
    LinkWindowDocumentation(buttons);
    ActualiseHarmonicsAxisRenderer();
}

// The mode buttons, with the convert button between them.
void MOscillatorEditor::CreateModeButtons()
{
    namespace I = MOscillatorEditorImpl;
    auto* const modes = new MLayoutLeft(*this);
    normalModeButton = I::ModeButton(*this, "ModeShape", MOscillatorMode::Names[0], 0);
    normalModeButton->Help = "<name>Normal</name> button switches the generator into the normal mode, which lets you "
                             "edit the shape of the oscillator. It suits low-frequency oscillators best, where the "
                             "shape matters even though it has no physical meaning.";
    modes->Add(*normalModeButton);
    convertButton = new MButton(*this, I::Id("ConvertToHarmonics"), I::Icon(MStdIcon::Down));
    convertButton->LayoutRatio.y = 0;
    convertButton->OnClick.Add(this, &MOscillatorEditor::OnConvertShapeToHarmonics);
    convertButton->Help = "<name><img icon=downthick> Convert</name> button converts the current shape into "
                          "harmonic-based representation. As the number of harmonics is limited, the result will "
                          "not perfectly resemble the shape it came from.";
    modes->Add(*convertButton);
    harmonicsModeButton = I::ModeButton(*this, "ModeHarmonics", MOscillatorMode::Names[1], 1);
    harmonicsModeButton->Help = "<name>Harmonics</name> button switches the generator into the harmonics mode, which "
                                "lets you edit the levels and phases of individual harmonics. It suits "
                                "high-frequency oscillators, that is sound generators.";
    modes->Add(*harmonicsModeButton);
}

// The two panels over each other.
void MOscillatorEditor::CreateModePanels()
{
    namespace I = MOscillatorEditorImpl;
    auto* const panels = new MLayoutSwitch(*this, 1);
    normalPanel = new MContainer(*this, I::Id("ModeNormal"));
    normalPanel->Help = MGlobalsInstance.LoadDocumentation(I::Id("F_SignalGenerator_Normal"));
    panels->Add(*normalPanel);
    harmonicsPanel = new MContainer(*this, I::Id("ModeHarmonics"));
    harmonicsPanel->Help = MGlobalsInstance.LoadDocumentation(I::Id("F_SignalGenerator_Harmonics"));
    panels->Add(*harmonicsPanel);
}

// Normal mode: the viewer over the trackers (the shape knob, then the blend
// controls beside it or, not compact, in a group of their own).
void MOscillatorEditor::CreateNormalMode(char compact, WindowButtons& buttons)
{
    namespace I = MOscillatorEditorImpl;
    MOscillator& o = *oscillator;
    // The viewer gets a pointer to the edited phase, and its change event counts as a phase
    // change: the editor renders first, then the generator's phase event goes out.
    viewer = new MOscillatorViewer(*normalPanel, o, &o.editedNormal.phase);
    normalPanel->SetClientLayout(viewer);
    viewer->OnChange.Add(this, &MOscillatorEditor::OnMainShapeChange);
    viewer->OnChange.Add(&o.parameterEvents.phase, &MEvent<MOnNotifyParams>::OnEvent);
    viewer->OnRClick.Add(this, &MOscillatorEditor::OnContextMenu);
    auto* const normalTop = new MLayoutTop(*normalPanel);
    auto* const trackers = new MContainer(*normalPanel, I::Id("Trackers"));
    normalTop->Add(*trackers);
    auto* const trackerRow = new MLayoutTop(*trackers);

    CreateShapeKnob(*trackers, *trackerRow);

    MControl* group = trackers;
    MLayout* groupLayout = trackerRow;
    // group and groupLayout have to be changed together, since CreateBlendControls creates its
    // controls in the first and adds them to the second. The constructor passes 0 for compact,
    // which takes this branch; another value keeps the controls in the shape knob's own row.
    if (compact == 0)
    {
        auto* const more = new MContainer(*trackers, MStringT<60>());
        more->LayoutRatio.x = 0;
        trackerRow->Add(*more);
        group = more;
        groupLayout = new MLayoutTop(*more);
    }

    CreateBlendControls(*group, *groupLayout, buttons);
}

// The shape knob with its quick shape buttons under it.
void MOscillatorEditor::CreateShapeKnob(MContainer& trackers, MLayout& row)
{
    namespace I = MOscillatorEditorImpl;
    auto* const shape = new MContainer(trackers, I::Id("Shape"));
    row.Add(*shape);
    shapeKnob = MControlBuilding::CreateKnob(*shape, I::Id("Shape"), I::Id("Shape"), &shapeValue, 0);
    shapeKnob->LayoutPlacement = 4;
    I::PlainKnob(*shapeKnob);
    shapeKnob->Help = "<name>Shape</name> controls the main shape used by the signal generator. There are 16 "
                      "predefined shapes: exponential, triangle, sine power 8, sine power 4, sine square, sine, "
                      "harmonics, more harmonics, disharmonics, sine square root, sine 4-root, rectangle, rect-saw, "
                      "saw, noise and mess. You can choose any of them, or interpolate any two adjacent ones, with "
                      "this control.";
    shape->SetClientLayout(shapeKnob);
    shapeKnob->OnDblClick.Add(this, &MOscillatorEditor::OnContextMenu);
    auto* const quick = new MLayoutBottom(*shape);
    struct Quick
    {
        char const* id;
        MAlphaMask* mask;
        double position;
    };
    Quick const buttons[] = {{"sin", &sineMask, MOscillator::Sine},
                             {"tri", &triangleMask, MOscillator::Triangle},
                             {"rect", &rectangleMask, MOscillator::Rectangle},
                             {"saw", &sawMask, MOscillator::Saw}};
    for (Quick const& entry : buttons)
    {
        auto* const button =
            new MButton(*shape, I::Id(entry.id), MContent(*entry.mask, MStdColor::Shape, MSet<unsigned char>()));
        // The tag stores a whole number, so only a position exactly on a predefined shape fits:
        // 11.0 is stored as 11 and read back by OnSetShape as 11.0, while a blend such as 11.4
        // would be rounded to 11.
        SetTag0(*button, int(std::lround(entry.position)));
        button->OnClick.Add(this, &MOscillatorEditor::OnSetShape);
        quick->Add(*button);
    }
}

// The custom and step knobs with their edit buttons, the smooth knob and
// the advanced button with the generator's presets and randomiser.
void MOscillatorEditor::CreateBlendControls(MControl& group, MLayout& layout, WindowButtons& buttons)
{
    namespace I = MOscillatorEditorImpl;
    MOscillator& o = *oscillator;
    auto* const custom = new MContainer(group, I::Id("Custom"));
    layout.Add(*custom);
    customKnob = MControlBuilding::CreateKnob(*custom, I::Id("Custom"), I::Id("CustomShapeDepth"), &customValue, 0);
    customKnob->Help = "<name>Custom</name> controls the amount of the custom shape that is blended into the main "
                       "shape.";
    custom->SetClientLayout(customKnob);
    buttons.customEdit = new MButton(*custom, I::Id("edit"), MContent("Edit", MStdIcon::Graph, MSide::Right));
    buttons.customEdit->Help = "<name><img icon=graph> Edit</name> button shows the custom shape editor.";
    buttons.customEdit->OnClick.Add(this, &MOscillatorEditor::OnEditEnvelope);
    (new MLayoutBottom(*custom))->Add(*buttons.customEdit);

    auto* const step = new MContainer(group, I::Id("Step"));
    layout.Add(*step);
    stepKnob = MControlBuilding::CreateKnob(*step, I::Id("Step"), I::Id("StepDepth"), &stepValue, 0);
    stepKnob->Help = "<name>Step</name> controls the amount of the step sequencer shape that is blended into the "
                     "main shape (which has already been blended with the custom shape).";
    step->SetClientLayout(stepKnob);
    buttons.stepEdit = new MButton(*step, I::Id("edit"), MContent("Edit", MStdIcon::StepSequencer, MSide::Right));
    buttons.stepEdit->Help = "<name><img icon=analyse> Edit</name> button shows the step sequencer editor.";
    buttons.stepEdit->OnClick.Add(this, &MOscillatorEditor::OnEditStep);
    (new MLayoutBottom(*step))->Add(*buttons.stepEdit);

    smoothKnob = MControlBuilding::CreateKnob(group, I::Id("Smooth"), I::Id("Smooth"), &smoothValue, 0);
    smoothKnob->LayoutPlacement = 4;
    smoothKnob->Help = "<name>Smooth</name> controls the amount of smoothing. Many shapes, above all those of the "
                       "step sequencer, have rough jagged edges that can make a modulated parameter click or cause "
                       "other artefacts; smoothing the whole shape removes them.";
    layout.Add(*smoothKnob);

    auto* const advanced = new MContainer(group, I::Id("Advanced"));
    layout.Add(*advanced);
    buttons.advanced = new MButton(*advanced, I::Id("Advanced"), I::Text("Advanced"));
    buttons.advanced->Help = "<name>Advanced</name> button displays an additional window with more advanced settings "
                             "for post-processing the signal shape, such as harmonics or custom transformations.";
    buttons.advanced->OnClick.Add(this, &MOscillatorEditor::OnAdvancedSettings);
    advanced->SetClientLayout(buttons.advanced);
    auto* const advancedRow = new MLayoutBottom(*advanced);
    auto* const presets = new MButton(*advanced, I::Id("Presets"), I::Icon(MStdIcon::Presets));
    presets->OnClick.Add(&o.presetManager, &MPresetManager::OnSelectPreset);
    advancedRow->Add(*presets);
    auto* const randomize = new MButton(*advanced, I::Id("Randomize"), I::Icon(MStdIcon::Randomize));
    randomize->OnClick.Add(&o.presetManager, &MPresetManager::OnRandomizeHandler);
    advancedRow->Add(*randomize);
}

// The knobs' bindings: a render here, then the generator's own event; then
// the knobs as their parameters' editors.
void MOscillatorEditor::BindShapeKnobs()
{
    MOscillator& o = *oscillator;
    struct Binding
    {
        MKnob* knob;
        MEvent<MOnNotifyParams>* event;
    };
    Binding const bindings[] = {{shapeKnob, &o.parameterEvents.shapePosition},
                                {customKnob, &o.parameterEvents.envelopeDepth},
                                {stepKnob, &o.parameterEvents.stepDepth},
                                {smoothKnob, &o.parameterEvents.smoothness}};
    for (Binding const& binding : bindings)
    {
        // OnMainShapeChange is added first so that the render comes before the parameter event.
        // With an extension attached ReRenderB does nothing, and the parameter event added next is
        // what carries the change on.
        binding.knob->OnChange.Add(this, &MOscillatorEditor::OnMainShapeChange);
        binding.knob->OnChange.Add(binding.event, &MEvent<MOnNotifyParams>::OnEvent);
    }
    RegisterParameterEditors();
}

// Harmonics mode: the count, generator and randomise row over the two
// graphs.
void MOscillatorEditor::CreateHarmonicsMode(WindowButtons& buttons)
{
    namespace I = MOscillatorEditorImpl;
    MOscillator& o = *oscillator;
    // The count is limited before the value button and the graphs use it, since a count outside 1
    // .. 256 would otherwise reach both. A count of 0 becomes 1, and 400 becomes 256.
    o.harmonicCount = std::clamp(o.harmonicCount, 1, 256);
    auto* const countValue = new MValueNumber<int, int, 1, 0>(MTypeStorage<int, int>(&o.harmonicCount), 1, 256);
    countValue->SetKey("value");
    countValue->SetDefaultValue(32);
    countValue->OnRangeChanged();
    new MLayoutLeft(*harmonicsPanel);
    auto* const count = new MValueButton(*harmonicsPanel, I::Id("Harmonics"), countValue, 1);
    count->LayoutBorder.x = 8;
    auto* const label = MControlBuilding::CreateLabelForControl<MLabel>(*harmonicsPanel, I::Text("Harmonics"), *count);
    label->SetCenteredLabel();
    label->LayoutRatio.x = 0;
    count->OnChange.Add(this, &MOscillatorEditor::OnHarmonicsCountChange);
    // The row made above was not kept, so it is fetched as the panel's last layout. Another layout
    // created on the panel before this line would become the last one and receive the spacer and
    // the buttons instead.
    MLayoutBase& harmonicsRow = *harmonicsPanel->Layouts[harmonicsPanel->Layouts.GetCount() - 1];
    auto* const spacer = new MSpacer(*harmonicsPanel, MStringT<60>(), 8, 8);
    harmonicsRow.Add(*spacer);
    buttons.generator = new MButton(*harmonicsPanel, I::Id("Generator"), I::Text("Generator"));
    buttons.generator->MinimalClientSize.x = 32;
    buttons.generator->Help =
        "<name>Generator</name> button shows a powerful harmonics generator, which can create unlimited "
        "number of various timbres and even analyze a sample and extract harmonics from it.";
    buttons.generator->OnClick.Add(this, &MOscillatorEditor::OnHarmonicsRandomizer);
    harmonicsRow.Add(*buttons.generator);
    auto* const random = new MButton(*harmonicsPanel, I::Id("Random"), I::Icon(MStdIcon::Randomize));
    random->Help = "<name><img icon=randomize> Randomize</name> button selects random parameters for the harmonics "
                   "generator, so you can use it to get a random sound character instantly. Hold "
                   "<control>Ctrl</control> to slightly modify existing generator settings instead of completely "
                   "changing them.";
    random->OnClick.Add(this, &MOscillatorEditor::OnHarmonicsRandomizerRandom);
    harmonicsRow.Add(*random);

    CreateHarmonicsGraphs();
}

// The magnitudes and phases graphs, each with its name beside it.
void MOscillatorEditor::CreateHarmonicsGraphs()
{
    namespace I = MOscillatorEditorImpl;
    MOscillator& o = *oscillator;
    auto* const graphs = new MLayoutVertical(*harmonicsPanel);
    struct Graph
    {
        char const* id;
        char const* name;
        HarmonicsGraph* graph;
        MGraphEditor** editor;
        MEvent<MOnItemParams<int>>* event;
        char const* help;
    };
    Graph const graphList[] = {
        {"Magnitudes", "Level", &harmonics.magnitudesGraph, &harmonics.magnitudesEditor,
         &o.parameterEvents.harmonicMagnitudes,
         "<name>Magnitudes graph</name> contains the levels of the individual harmonics. The highlighted bars are "
         "octaves, thus the 1st, 2nd, 4th, 8th harmonic etc."},
        {"Phases", "Phase", &harmonics.phasesGraph, &harmonics.phasesEditor, &o.parameterEvents.harmonicPhases,
         "<name>Phases graph</name> contains the phases of the individual harmonics. The highlighted bars are "
         "octaves, thus the 1st, 2nd, 4th, 8th harmonic etc."}};
    for (Graph const& entry : graphList)
    {
        auto* const editor = new MGraphEditor(*harmonicsPanel, I::Id(entry.id));
        I::MakePlain(*editor);
        editor->Help = entry.help;
        editor->AddGraph(*entry.graph, 1);
        auto* const name = new MStatic(*editor, I::Id("GraphName"), MContent(), 0);
        name->SetVerticalText(MStringT<60>(entry.name), 1);
        (new MLayoutLeft(*editor))->Add(*name);
        graphs->Add(*editor);
        *entry.editor = editor;
        // A drawn bar is first rendered through OnHarmonicsChange; the generator's event for the
        // magnitudes or the phases follows with the same parameters.
        entry.graph->OnBarChange.Add(this, &MOscillatorEditor::OnHarmonicsChange);
        entry.graph->OnBarChange.Add(entry.event, &MEvent<MOnItemParams<int>>::OnEvent);
    }
}

// Changes made elsewhere refresh the editor.
void MOscillatorEditor::FollowOutsideChanges()
{
    MOscillator& o = *oscillator;
    MOscillatorParameterEvents& events = o.parameterEvents;
    // These events go to MControl's refresh handler and not to a change handler of this editor,
    // which would render and send the change event again for a change that came from outside.
    for (MEvent<MOnNotifyParams>* event : {&events.basicGroup, &events.advancedShapeGroup, &events.stepSequencerGroup,
                                           &events.generatorGroup, &events.harmonicsGroup})
        event->Add(static_cast<MControl*>(this), &MControl::OnPerformActualise);
    for (MEnvelope* envelope :
         {&o.settingsNormal.customShape, &o.settingsNormal.transform, &o.settingsNormal.amplitudeTransform})
        envelope->onNotify.Add(static_cast<MControl*>(this), &MControl::OnPerformActualise);
}

// The generator's presets in the caption.
void MOscillatorEditor::CreatePresetCaptionButtons()
{
    MOscillator& o = *oscillator;
    o.presetManager.CreateCaptionButtonRandom(*this, 1, 1);
    o.presetManager.CreateCaptionButton(*this, 1, 0, 1, 1);
    o.presetManager.CreateCaptionButtonsCopyPaste(*this);
    // A preset can replace the mode and the settings together, so it is answered by OnPresetLoad
    // with a full Initialize and not just by a repaint.
    o.presetManager.onPresetLoaded.Add(this, &MOscillatorEditor::OnPresetLoad);
}

// The documentation of the windows the buttons open.
void MOscillatorEditor::LinkWindowDocumentation(WindowButtons const& buttons)
{
    // The forwarding is left out when the setting is 2. Otherwise a documentation request on one
    // of these buttons builds the window that the button opens, documents it and drops it again,
    // without touching an open one.
    if (MWindows::EnableDocumentation != 2)
    {
        buttons.advanced->OnForwardGenerateDoc.Add(this, &MOscillatorEditor::OnAdvancedSettingsDocumentation);
        buttons.generator->OnForwardGenerateDoc.Add(this, &MOscillatorEditor::OnHarmonicsRandomizerDocumentation);
        buttons.stepEdit->OnForwardGenerateDoc.Add(this, &MOscillatorEditor::OnEditStepDocumentation);
        buttons.customEdit->OnForwardGenerateDoc.Add(this, &MOscillatorEditor::OnEditEnvelopeDocumentation);
    }
}

void MOscillatorEditor::RegisterParameterEditors()
{
    // Without an extension there are no parameters to register, and the knobs work on the edited
    // settings alone.
    MParameterExtOscillator* const extension = oscillator->extension;
    if (extension == nullptr)
        return;
    struct Binding
    {
        MKnob* knob;
        MParameterWithGUI* parameter;
    } const bindings[] = {{shapeKnob, &extension->shape},
                          {customKnob, &extension->customMorph},
                          {stepKnob, &extension->stepSequencer},
                          {smoothKnob, &extension->smoothness}};
    for (Binding const& binding : bindings)
    {
        binding.parameter->RegisterEditor(*binding.knob);
        binding.parameter->UpdateEditorState();
    }
}

MControl& MOscillatorEditor::GetGuiRoot() const
{
    // Without a module root the editor's own window serves, so Window must not be null in that
    // case.
    return Module != nullptr && Module->RootControl != nullptr ? *Module->RootControl : *Window;
}

MOscillatorEnvelopeEditor* MOscillatorEditor::GetCustomShapeWindow() const
{
    // The slot is typed as a plain MControl, but ToggleRecreatedWindow fills it with what
    // CreateCustomShapeWindow returns, which makes the cast valid. An empty slot gives null.
    return static_cast<MOscillatorEnvelopeEditor*>(customShapeWindow.get());
}

MOscillatorStepSequencerEditor* MOscillatorEditor::GetStepWindow() const
{
    return static_cast<MOscillatorStepSequencerEditor*>(stepWindow.get());
}

int MOscillatorEditor::GetTag0(MControl const& control)
{
    MTagSet<16> const& tags = control.GetTagSet();
    // A control without tag 0 reads as 0, the same answer as a stored 0, so callers cannot tell
    // the two apart.
    int const slot = tags.Find(0);
    if (slot < 0)
        return 0;
    return int(std::uint32_t(reinterpret_cast<std::uintptr_t>(tags.GetSlot(slot).Object)));
}

void MOscillatorEditor::SetTag0(MControl& control, int value)
{
    // The number itself is stored in place of an object address, so this tag must never be
    // dereferenced. Going through 32 unsigned bits keeps the sign in both directions: -1 is stored
    // as 0xFFFFFFFF, and GetTag0 turns it back into -1.
    control.GetTagSet().Attach(
        0, reinterpret_cast<MTagObject*>(static_cast<std::uintptr_t>(static_cast<std::uint32_t>(value))), false);
}

// ---- the views ------------------------------------------------------------

void MOscillatorEditor::UpdateModeView()
{
    bool const normal = oscillator->mode == MOscillatorMode::Normal;
    bool const harmonic = oscillator->mode == MOscillatorMode::Harmonics;
    normalModeButton->SetSwitched(normal ? 1 : 0);
    normalPanel->SetVisible(normal ? 1 : 0);
    harmonicsModeButton->SetSwitched(harmonic ? 1 : 0);
    harmonicsPanel->SetVisible(harmonic ? 1 : 0);
    // Conversion starts from the shape of the normal mode, so it is offered only there.
    convertButton->SetEnabled(normal ? 1 : 0);
}

void MOscillatorEditor::InitializeControl()
{
    // The panels are switched before the base class initialises the control, so that it already
    // finds the right one visible; the knobs are refreshed after it.
    UpdateModeView();
    oscillator->presetManager.UpdatePresetName();
    MControl::InitializeControl();
    Actualise();
}

void MOscillatorEditor::Actualise()
{
    Invalidate();
    // The knob values point into the edited settings, which may have changed without the knobs, so
    // each knob is asked to refresh. No change event is sent from here.
    for (MKnob* knob : {shapeKnob, customKnob, stepKnob, smoothKnob})
        knob->Actualise();
    Invalidate();
    UpdateModeView();
}

void MOscillatorEditor::ActualiseHarmonicsAxisRenderer()
{
    MGraphEditor* const editors[] = {harmonics.magnitudesEditor, harmonics.phasesEditor};
    // The editors let go of the axis while its list is emptied and refilled, so neither can draw
    // from a half-built one.
    for (MGraphEditor* editor : editors)
        editor->xAxis = nullptr;
    MAxisRendererList& axis = harmonics.harmonicsAxis;
    axis.Clear();
    // At least 1 keeps the division valid. The loop adds n + 1 labels over an X range of 0 to 1:
    // for n = 4 the step is 0.25, label 1 stands at 0.25 and label 4 at 1.0.
    int const n = std::max(1, oscillator->harmonicCount);
    double const step = 1.0 / n;
    for (int i = 0; i <= n; ++i)
        axis.Add(double(i) * step, MContent(MStringFormatter("{0}").arg(i), MAxisRendererList::LabelFlags()));
    for (MGraphEditor* editor : editors)
        editor->xAxis = &axis;
    Invalidate();
}

// ---- re-rendering --------------------------------------------------------------

void MOscillatorEditor::ReRenderA()
{
    // With an extension and assignable set, the change is only marked and nothing is rendered
    // here. Otherwise the edited settings are taken over first and the oscillator is initialised
    // second; wherever this file calls both, it keeps that order.
    if (oscillator->extension != nullptr && oscillator->assignable != 0)
        oscillator->SetChanged();
    else
    {
        oscillator->InitializeByEdited();
        oscillator->Initialize();
    }
}

void MOscillatorEditor::ReRenderB()
{
    // Unlike ReRenderA this does nothing at all once an extension exists, whatever assignable
    // says. Its callers depend on the parameter events that are sent after it: by subscription for
    // the knobs and the viewer, by hand in OnSetShape.
    if (oscillator->extension != nullptr)
        return;
    oscillator->InitializeByEdited();
    oscillator->Initialize();
}

// ---- handlers -------------------------------------------------------------------

void MOscillatorEditor::OnModeChange(MOnNotifyParams& params)
{
    MControl* const control = params.GetControl();
    if (control != nullptr)
        oscillator->SetMode(GetTag0(*control) == 1 ? MOscillatorMode::Harmonics : MOscillatorMode::Normal);
    oscillator->InitializeByEdited();
    oscillator->Initialize();
    UpdateModeView();
    Initialize();
    ExecuteOnChangeImmediately();
}

void MOscillatorEditor::OnConvertShapeToHarmonics(MOnNotifyParams&)
{
    oscillator->ConvertShapeToHarmonics();
    // The conversion can change the mode and the harmonics, so the buttons, the panels and the
    // axis labels are brought up to date before the control is initialised again.
    UpdateModeView();
    ActualiseHarmonicsAxisRenderer();
    Initialize();
    ExecuteOnChangeImmediately();
}

void MOscillatorEditor::OnMainShapeChange(MOnNotifyParams&)
{
    ReRenderB();
    Invalidate();
    ExecuteOnChangeImmediately();
}

void MOscillatorEditor::OnSetShape(MOnNotifyParams& params)
{
    MControl* const control = params.GetControl();
    if (control == nullptr)
        return;
    oscillator->editedNormal.shapePosition = double(GetTag0(*control));
    ReRenderB();
    Invalidate();
    // No knob was moved, so the parameter event that BindShapeKnobs ties to the shape knob has to
    // be sent by hand.
    oscillator->parameterEvents.shapePosition.ExecuteImmediately(params);
    ExecuteOnChangeImmediately();
}

void MOscillatorEditor::OnHarmonicsCountChange(MOnNotifyParams&)
{
    // The count is bound by pointer to the value button and to both graphs, so they already share
    // the new number; what remains is to render and to rebuild the axis labels.
    oscillator->InitializeByEdited();
    oscillator->Initialize();
    ActualiseHarmonicsAxisRenderer();
    Invalidate();
    ExecuteOnChangeImmediately();
}

void MOscillatorEditor::OnHarmonicsChange(MOnNotifyParams&)
{
    ReRenderA();
    Invalidate();
    ExecuteOnChangeImmediately();
}

void MOscillatorEditor::OnHarmonicsRandomizerRandom(MOnNotifyParams& params)
{
    MControl* const control = params.GetControl() != nullptr ? params.GetControl() : this;
    // The buttons are read from the control that was clicked, or from the editor if the
    // notification names none. The 0x10 bit selects the small variation that the button's help
    // promises for Ctrl: an amount of 0.1 in place of the full 1.0.
    double const amount = (control->GetButtons() & 0x10) != 0 ? 0.1 : 1.0;
    // The order matters: the generator's settings are randomised first, then harmonics are
    // produced from them into the edited set, and only then is that set taken over and the change
    // marked.
    oscillator->RandomizeHarmonicGenerator(amount);
    oscillator->HarmonicGenerator(oscillator->editedHarmonics);
    oscillator->InitializeByEdited();
    oscillator->SetChangedHarmonicGenerator();
    Invalidate();
    ExecuteOnChangeImmediately();
}

void MOscillatorEditor::OnAdvancedShapeChange(MOnNotifyParams&)
{
    ReRenderA();
    Invalidate();
    ExecuteOnChangeImmediately();
}

void MOscillatorEditor::OnPresetLoad(MOnNotifyParams&)
{
    Initialize();
    ExecuteOnChangeImmediately();
}

// ---- the shape menu --------------------------------------------------------------

MBitmap& MOscillatorEditor::GetShapePicture(int shape)
{
    // A picture is drawn at its first use and kept for later menus. shape indexes both the cache
    // and the table of shapes, so it must lie in 0 .. EssentialCount - 1.
    std::unique_ptr<MBitmap>& entry = shapePictures[shape];
    if (entry != nullptr)
        return *entry;
    MStyle* const main = GetMainStyle();
    MStyle* const style = main != nullptr && Window != nullptr ? &main->GetStyleForWindow(*Window) : main;
    // Setting the lowest bit makes both sizes odd, 60 becoming 61 and 40 becoming 41, which gives
    // the picture a true middle row.
    int const width = (style != nullptr ? style->ConvertStandardX(60) : 60) | 1;
    int const height = (style != nullptr ? style->ConvertStandardY(40) : 40) | 1;
    auto bitmap = std::make_unique<MBitmap>();
    bitmap->Create(MVector2DT<int>(width, height));
    MDrawerUsingStyle<MDrawerToMBitmap> drawer;
    drawer.Bitmap = bitmap.get();
    // The menu's style is preferred, since the picture is shown in the menu; OnContextMenu creates
    // the menu before it asks for pictures.
    drawer.Style = shapeMenu != nullptr ? shapeMenu->GetMainStyle() : style;
    if (drawer.Style == nullptr)
        drawer.Style = style;
    MColor const color = drawer.GetColor(MStdColor::Shape);
    // The background is fully transparent but carries the shape's colour, so pixels that are
    // partly covered blend towards that hue and not towards black.
    bitmap->Fill(MColor(color.R, color.G, color.B, 0));
    MColor fill = color;
    // The fill gets about a quarter of the shape's opacity: 255 gives 256 >> 2 = 64.
    fill.A = std::uint8_t(((color.A + 1) >> 2) & 127);
    // For a height of 41 the amplitude is 20 and the centre row is 20, so table values of 1 and -1
    // land on rows 0 and 40, the first and the last.
    double const amplitude = double(height & ~1) * 0.5;
    int const centre = height / 2;
    float const* const table = MOscillator::Essentials[shape];
    constexpr int size = MOscillator::TableSize;
    MPolygonT<MVector2DT<double>> line;
    // The line starts with the table's last value at x = 0, and the loop then adds the first value
    // at the same x. A shape that jumps at the end of its period thus shows the jump as an upright
    // edge at the left.
    line.Add(MVector2DT<double>{0.0, centre - table[size - 1] * amplitude});
    for (int x = 0; x < width; ++x)
    {
        long const k = std::lround(double(x) * size / width);
        double const y = centre - table[k % size] * amplitude;
        line.Add(MVector2DT<double>{double(x), y});
        int const r = int(std::lround(y));
        // The column between the middle row and the curve is filled; min and max put its ends in
        // order whether the curve is above or below the middle.
        drawer.FillRectangle(MRectT<int>(x, std::min(centre, r), x, std::max(centre, r)), fill, MColorOp::Overlay);
    }
    line.Add(MVector2DT<double>{double(width), centre - table[0] * amplitude});
    MLineParams params;
    params.Color = MColor(color.R, color.G, color.B, 255);
    params.Width = 1;
    params.Op = MColorOp::Overlay;
    drawer.PolyLineF(line, params, MVector2DT<int>(0, 0));
    // The picture enters the cache only when it is complete, so an exception during drawing leaves
    // the slot empty and the next call tries again.
    entry = std::move(bitmap);
    return *entry;
}

void MOscillatorEditor::OnContextMenu(MOnNotifyParams&)
{
    // The old menu is destroyed before the new one is built; the assignment below alone would have
    // both alive for a moment. The menu stays in a member because OnContextMenuHandler reads its
    // Result.
    shapeMenu.reset();
    shapeMenu = std::make_unique<MMenu>(*this, MStringT<60>("SignalTypeMenu"));
    shapeMenu->ColumnCount = 4;
    for (int s = 0; s < MOscillator::EssentialCount; ++s)
    {
        MBitmap& picture = GetShapePicture(s);
        auto* const item = new MMenuItem(MStringT<60>(MOscillator::TypeNames[s]), MStdIcon::Left, s, 0);
        item->Content = MContent(MOscillator::TypeNames[s], picture, MSide::Bottom);
        MContentData& data = item->Content.Edit();
        data.SetBorderSize({8, 8});
        data.TextFlags = MSet<char>(25);
        item->OnExecute.Add(this, &MOscillatorEditor::OnContextMenuHandler);
        shapeMenu->AddItem(item);
    }
    shapeMenu->ShowModal();
}

void MOscillatorEditor::OnContextMenuHandler(MOnNotifyParams&)
{
    if (shapeMenu == nullptr)
        return;
    long long const chosen = shapeMenu->Result;
    // The unsigned comparison rejects negative results along with large ones: -1 turns into
    // 18446744073709551615, which is above 99.
    if (static_cast<unsigned long long>(chosen) > 99)
        return;
    shapeValue.SetValue(double(chosen));
    shapeKnob->Actualise();
    oscillator->editedNormal.shapePosition = double(chosen);
    // As in OnSetShape the parameter event is sent by hand, but here before the render. ReRenderA
    // is used, so with an extension present and assignable at 0 the shape is still rendered at
    // once.
    MOnNotifyParams record(nullptr, this);
    oscillator->parameterEvents.shapePosition.ExecuteImmediately(record);
    ReRenderA();
    Invalidate();
    ExecuteOnChangeImmediately();
}

// ---- the windows ------------------------------------------------------------------

// The kept windows: parented by the GUI module's root, owned by the editor's
// window. The toggle subscribes the editor to a window's change; the
// documentation's temporary instances go without it.
MControl* MOscillatorEditor::CreateAdvancedWindow()
{
    return new MOscillatorEditorAdvanced(GetOscillator(), GetGuiRoot(), &GetOwnerWindow());
}

MControl* MOscillatorEditor::CreateGeneratorWindow()
{
    return new MOscillatorEditorHarmonicsGenerator(GetOscillator(), GetGuiRoot(), &GetOwnerWindow(), this);
}

MControl* MOscillatorEditor::CreateCustomShapeWindow()
{
    return new MOscillatorEnvelopeEditor(*this, *oscillator);
}

MControl* MOscillatorEditor::CreateStepWindow()
{
    return new MOscillatorStepSequencerEditor(*this);
}

void MOscillatorEditor::ToggleKeptWindow(std::unique_ptr<MControl>& slot, MControl* (MOscillatorEditor::*create)())
{
    // An existing window is only shown or hidden, so the same instance serves from click to click.
    // One without any area counts as closed and is shown even if it reports itself visible.
    if (slot != nullptr)
    {
        if (slot->Size.x <= 0 || slot->Size.y <= 0)
            slot->Show();
        else if (slot->IsVisibleButMayBeEmpty())
            slot->Hide();
        else
            slot->Show();
        return;
    }
    MControl* const window = (this->*create)();
    if (window == nullptr)
        return;
    // The slot takes ownership before the window is shown, and the subscription happens only for a
    // new window, so reopening a kept one does not add the handler twice.
    slot.reset(window);
    window->OnChange.Add(this, &MOscillatorEditor::OnAdvancedShapeChange);
    window->Show();
}

void MOscillatorEditor::ToggleRecreatedWindow(std::unique_ptr<MControl>& slot, MControl* (MOscillatorEditor::*create)())
{
    if (slot != nullptr)
    {
        // Whether the window was open has to be read before Hide changes the answer. Either way
        // the old instance is destroyed: if it was open the click just closes it, and if it had
        // been closed already a new one is built and shown.
        bool const open = slot->Size.x > 0 && slot->Size.y > 0 && slot->IsVisibleButMayBeEmpty();
        slot->Hide();
        slot.reset();
        if (open)
            return;
    }
    MControl* const window = (this->*create)();
    if (window == nullptr)
        return;
    slot.reset(window);
    window->OnChange.Add(this, &MOscillatorEditor::OnAdvancedShapeChange);
    window->Show();
}

void MOscillatorEditor::OnAdvancedSettings(MOnNotifyParams&)
{
    ToggleKeptWindow(advancedWindow, &MOscillatorEditor::CreateAdvancedWindow);
}

void MOscillatorEditor::OnHarmonicsRandomizer(MOnNotifyParams&)
{
    ToggleKeptWindow(generatorWindow, &MOscillatorEditor::CreateGeneratorWindow);
}

void MOscillatorEditor::OnEditEnvelope(MOnNotifyParams&)
{
    ToggleRecreatedWindow(customShapeWindow, &MOscillatorEditor::CreateCustomShapeWindow);
}

void MOscillatorEditor::OnEditStep(MOnNotifyParams&)
{
    ToggleRecreatedWindow(stepWindow, &MOscillatorEditor::CreateStepWindow);
}

// ---- help and documentation ------------------------------------------------------

void MOscillatorEditor::GetHelpInfo(MXmlItem& item)
{
    // text is a copy, so adding the general documentation leaves Help as it was. An editor whose
    // Help is empty gets nothing added.
    MStringT<60> text = Help;
    if (!text.IsEmpty())
        text << MGlobalsInstance.LoadDocumentation(MStringT<60>("F_SignalGenerator"));
    item.SetAttribute(MStringAndHashT<24>(MStringT<60>(HelpInfoInstanceAttribute)), MVariant(text));
}

void MOscillatorEditor::PrepareGenerateDoc()
{
    MControl::PrepareGenerateDoc();
    // The defaults come first, as they would overwrite the values set after them. Those are
    // fractions of 1: custom and step are mixed in at 25 % and smoothing stands at 50 %, so the
    // documented shape uses three controls whose knobs default to 0.
    oscillator->SetDefault();
    oscillator->editedNormal.envelopeDepth = 0.25;
    oscillator->editedNormal.stepDepth = 0.25;
    oscillator->editedNormal.smoothness = 0.5;
}

void MOscillatorEditor::ForwardGenerateDoc(MDocumentationContext& context)
{
    // The conversion gives the harmonics panel real content while its documentation is generated;
    // afterwards the normal mode is set, whatever the mode was before.
    oscillator->ConvertShapeToHarmonics();
    Actualise();
    UpdateModeView();
    harmonicsPanel->GenerateDoc(context, MStringT<60>("#"), 1);
    oscillator->SetMode(MOscillatorMode::Normal);
    Actualise();
    UpdateModeView();
}

void MOscillatorEditor::DocumentWindow(MDocumentationContext& context, MControl* (MOscillatorEditor::*create)())
{
    // A temporary window is built and destroyed here without using the slots, so a window the user
    // has open stays as it is.
    std::unique_ptr<MControl> window((this->*create)());
    if (window != nullptr)
        window->GenerateDocWindow(context, MStringT<60>(), -1);
}

void MOscillatorEditor::OnAdvancedSettingsDocumentation(MOnItemParams<MDocumentationContext*>& params)
{
    if (params.Item != nullptr)
        DocumentWindow(*params.Item, &MOscillatorEditor::CreateAdvancedWindow);
}

void MOscillatorEditor::OnHarmonicsRandomizerDocumentation(MOnItemParams<MDocumentationContext*>& params)
{
    if (params.Item != nullptr)
        DocumentWindow(*params.Item, &MOscillatorEditor::CreateGeneratorWindow);
}

void MOscillatorEditor::OnEditStepDocumentation(MOnItemParams<MDocumentationContext*>& params)
{
    if (params.Item != nullptr)
        DocumentWindow(*params.Item, &MOscillatorEditor::CreateStepWindow);
}

void MOscillatorEditor::OnEditEnvelopeDocumentation(MOnItemParams<MDocumentationContext*>& params)
{
    if (params.Item != nullptr)
        DocumentWindow(*params.Item, &MOscillatorEditor::CreateCustomShapeWindow);
}

// ---- window state ------------------------------------------------------------------

bool MOscillatorEditor::StoresOscillator() const
{
    // The result is false only for a top-level editor without SaveSubControlState; an editor
    // inside another window stores its oscillator whatever that flag says.
    return !(IsTopLevel() && !Has(WindowFlag::SaveSubControlState));
}

char MOscillatorEditor::SaveState(MXmlItem& item)
{
    MControl::SaveState(item);
    if (StoresOscillator())
    {
        MXmlItem* const value = item.GetSubItem(MStringT<60>("value"));
        // The second argument selects the direction, true for writing here and false for reading
        // in LoadState, and the same Store call serves both. The two sides have to agree on the
        // sub-item name "value".
        MXmlStore store(*value, true);
        oscillator->Store(store);
    }
    return 1;
}

void MOscillatorEditor::LoadState(MXmlItem& item)
{
    MControl::LoadState(item);
    if (!StoresOscillator())
        return;
    MXmlItem* const value = item.GetSubItem(MStringT<60>("value"));
    MXmlStore store(*value, false);
    oscillator->Store(store);
    // The loaded settings are taken over at once, with or without an extension, and this method
    // sends no change event of its own.
    oscillator->InitializeByEdited();
    oscillator->Initialize();
}
