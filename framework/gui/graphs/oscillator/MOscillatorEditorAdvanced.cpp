/*
 * Builds a window whose controls write straight into an oscillator's fields, then makes the
 * oscillator and the listeners follow each edit. The constructor lays out two columns of panels
 * and the transformation curves; the builders bind controls to fields by pointer and wire up the
 * change events. A change can take three routes: the window's OnChange, an immediate render
 * through OnActualiseImmediate, and a parameter event of the oscillator. Loading, clearing and
 * preset loading meet in CustomSampleChanged, which renders before it refreshes the controls and
 * notifies. The oscillator's advancedShapeGroup event leads back here, so the destructor has to
 * unregister.
 */
#include "graphs/oscillator/MOscillatorEditorAdvanced.h"
#include "controls/MControlBuilding.h"

#include <atomic>
#include <cstdint>

#include "buffers/MAudioBuffer.h"
#include "content/MContent.h"
#include "controls/MButton.h"
#include "controls/MCheckBox.h"
#include "controls/MContainer.h"
#include "controls/MKnob.h"
#include "controls/MPanel.h"
#include "controls/MStatic.h"
#include "core/MCaptionButton.h"
#include "core/MCaptionButtonEnable.h"
#include "dialogs/MDialogs.h"
#include "files/MFileDialog.h"
#include "geometry/MSide.h"
#include "graphs/envelope/MEnvelopeEditorControl.h"
#include "layouts/MLayoutGrid.h"
#include "layouts/MLayoutClient.h"
#include "layouts/MLayoutSide.h"
#include "modulators/MOscillator.h"
#include "runtime/MException.h"
#include "core/MStyleEnums.h"
#include "values/MValuePercents.h"
#include "xml/MXmlItem.h"
#include "xml/MXmlStore.h"

namespace MOscillatorEditorAdvancedImpl
{
// Shared by Label and by the harmonic captions, which build their MContent from a number instead
// of a literal.
constexpr char LabelFlags = MContent::SingleLineCentred;

MContent Label(char const* text)
{
    return MContent(text, MSet<char>(LabelFlags));
}

MContent EnableContent()
{
    return MContent("Enable", MStdIcon::Enable, MSide::Left);
}

// A number value on an oscillator field: the range, the origin and the
// default the control resets to; the field is clamped into the range at
// once, the default set only now so that building never writes the model.
template <class V>
V* Value(double& field, double minimum, double maximum, double defaultValue)
{
    auto* const value = new V(typename V::Storage(&field), minimum, maximum);
    value->SetDefaultValue(defaultValue);
    return value;
}

// Each call adds its own top layout to the parent, so panels stack downwards in the order of the
// calls. A null help leaves the panel's Help as it was constructed.
MPanel* Panel(MControl& parent, char const* id, char const* caption, char const* help)
{
    auto* const panel = new MPanel(parent, MStringT<60>(id), 1);
    panel->SetCaption(MStringT<60>(caption), MCaptionType::Normal);
    if (help != nullptr)
        panel->Help = help;
    (new MLayoutTop(parent))->Add(*panel);
    return panel;
}

// Puts the number in front of the suffix, so 3 and "phase" give "3phase". This keeps a phase
// button's id apart from its level button, whose id is the bare number.
MStringT<60> Numbered(int number, char const* suffix)
{
    MStringT<60> id(number);
    id << suffix;
    return id;
}
} // namespace MOscillatorEditorAdvancedImpl

// The order matters: showPosition is read before BuildSettings binds a check box to it, and the
// columns exist before the builders fill them. The sample controls get their enabled state last,
// because BuildCustomSample has to put them on the list first.
MOscillatorEditorAdvanced::MOscillatorEditorAdvanced(MOscillator& oscillator, MControl& parent, MControl* owner)
    : MWindow(parent, MStringT<60>("SignalGenerator_AdvancedSettings")), oscillator(oscillator)
{
    // A window of the owner's, at least 300 pixels wide, showing the play position as last chosen.
    MakeWindow(owner, MStringT<60>("Advanced settings"), 1, {0, 0}, {0, 0}, 0);
    MinimalClientSize.x = 300;
    Set(WindowFlag::SaveSubControlState, false);
    // The flag is shared by all oscillators, while the check box edits a char, so the window works
    // on its own copy. OnShowPositionChange writes the copy back.
    showPosition = MOscillator::ShowHighlightPosition.load(std::memory_order_relaxed) ? 1 : 0;

    // "Close" and the presets.
    MControlBuilding::CreateCloseButton(*this, MContent());
    // The id names the preset collection of this window. What a preset contains is decided by
    // SavePreset and LoadPreset below, which pass the work on to the oscillator.
    presetManager.Initialize(*this, MStringT<60>("MOscillator_AdvancedSettings"), nullptr, MStringT<60>());
    presetManager.CreateCaptionButtonRandom(*this, 1, 1);
    presetManager.CreateCaptionButton(*this, 1, 0, 1, 1);
    presetManager.CreateCaptionButtonsCopyPaste(*this);

    // The two columns and their panels, in order.
    auto* const row = new MLayoutTop(*this);
    auto* const left = new MContainer(*this, MStringT<60>("Left"));
    auto* const right = new MContainer(*this, MStringT<60>("Right"));
    row->Add(*left);
    row->Add(*right);
    // The calls fix the order of the panels from top to bottom: settings, sample and shape on the
    // left, then harmonics and post-processing on the right.
    BuildSettings(*left);
    BuildCustomSample(*left);
    BuildShape(*left);
    BuildHarmonics(*right);
    BuildPostProcessing(*right);

    // The transformations fill the rest.
    BuildTransformations();

    // Outside changes (automation) reach the controls.
    oscillator.parameterEvents.advancedShapeGroup.Add(static_cast<MControl*>(this), &MControl::OnPerformActualise);

    // The custom sample's controls only while a sample is loaded.
    sampleControls.SetEnabled(oscillator.settingsNormal.customSamplePresent != 0 ? 1 : 0);
}

MOscillatorEditorAdvanced::~MOscillatorEditorAdvanced()
{
    // The oscillator outlives the window, so a registration left behind would call into a
    // destroyed object at the next outside change.
    oscillator.parameterEvents.advancedShapeGroup.Delete(this);
    sampleControls.Clear();
}

// Forwards the control's change to the window's own OnChange, so a listener has one place to
// register, whichever control was moved.
void MOscillatorEditorAdvanced::Chain(MControl& control)
{
    control.OnChange.Add(&OnChange, &MEvent<MOnNotifyParams, MHandlerNoAdditionals>::OnEvent);
}

// For controls whose change has to be in the oscillator at once. Knobs with a parameter event of
// their own, such as Phase or Offset, use ChainEvent instead and are not rendered from here.
void MOscillatorEditorAdvanced::ChainRender(MControl& control)
{
    control.OnChange.Add(this, &MOscillatorEditorAdvanced::OnActualiseImmediate);
}

// Raises one of the oscillator's parameter events when the control changes, so its listeners learn
// which parameter was edited. The event is held by address and belongs to the oscillator, not to
// the window.
void MOscillatorEditorAdvanced::ChainEvent(MControl& control, MEvent<MOnNotifyParams>& event)
{
    control.OnChange.Add(&event, &MEvent<MOnNotifyParams>::OnEvent);
}

// Caption buttons report through OnClick with item parameters, not through OnChange, so the Chain
// methods do not fit them. OnRenderingCaptionButton does both jobs for them, the render and the
// notification.
void MOscillatorEditorAdvanced::AddRenderingCaptionButton(MControl& target, MCaptionButton* button)
{
    button->OnClick.Add(this, &MOscillatorEditorAdvanced::OnRenderingCaptionButton);
    target.AddUserCaptionButton(button);
}

void MOscillatorEditorAdvanced::BuildSettings(MControl& column)
{
    namespace I = MOscillatorEditorAdvancedImpl;
    // These fields belong to the oscillator itself, except for showPosition, and not to its
    // editedNormal set, which the shape and post-processing panels edit.
    MPanel* const panel =
        I::Panel(column, "Settings", "Settings",
                 "<name>Settings</name> are the generator's global switches; they are kept with the generator, not "
                 "with the presets of this window.");
    panel->Set(ControlFlag::Collapsable, true);
    auto* const grid = new MLayoutGrid(*panel, 2, 0);
    struct Box
    {
        char const* id;
        char const* label;
        char* field;
        // False only for the position box: it changes what the editor draws, not the shape, so a
        // render would be wasted work.
        bool render;
        char const* help;
    };
    // The array order is the order of the boxes in the grid. The array is local, but the pointers
    // in it lead to fields of the oscillator or the window, so the check boxes can go on using
    // them after the method returns.
    Box const boxes[] = {
        {"Normalize", "Normalize", &oscillator.normalize, true,
         "<name>Normalize</name> scales the shape to the full range from -100% to +100%."},
        {"Invert", "Invert", &oscillator.invert, true, "<name>Invert</name> turns the shape upside down."},
        {"Crossfading", "Enable crossfading", &oscillator.interpolateShapeChanges, true,
         "<name>Enable crossfading</name> crossfades between shapes while the shape changes. It costs processing "
         "time, but avoids zipper noise when the shape is modulated."},
        {"Position", "Show position", &showPosition, false,
         "<name>Show position</name> makes the editor show where the generator is playing."},
        {"Interpolate10", "Interpolate between 1 and 0", &oscillator.interpolate10, true,
         "<name>Interpolate between 1 and 0</name> smooths the jump between the end and the start of the period. "
         "Wanted for slow modulation; a fast oscillator takes its top harmonics from that jump and should leave it "
         "off."},
    };
    // A negative highlight position means there is nothing to show, so the position box is left
    // out. This is tested once, while the window is built: at -1 there is no box, at 0.0 or above
    // there is one.
    bool const hasPosition = oscillator.highlightPosition.load(std::memory_order_relaxed) >= 0.0;
    for (Box const& each : boxes)
    {
        // Rows that need special treatment are recognised by the address of their field, so
        // reordering the table or renaming an id does not break the test.
        bool const position = each.field == &showPosition;
        if (position && !hasPosition)
            continue;
        auto* const box =
            new MCheckBox(*panel, MStringT<60>(each.id), I::Label(each.label), MTypeStorage<char, char>(each.field));
        box->Help = each.help;
        grid->Add(*box);
        if (position)
            box->OnChange.Add(this, &MOscillatorEditorAdvanced::OnShowPositionChange);
        // The position box also comes through here, so switching it raises the window's OnChange
        // even though it does not render.
        Chain(*box);
        if (each.render)
            ChainRender(*box);
        // Invert is the only switch in this table with a parameter event. It therefore takes all
        // three routes: notification, render and event.
        if (each.field == &oscillator.invert)
            ChainEvent(*box, oscillator.parameterEvents.invert);
    }
}

void MOscillatorEditorAdvanced::BuildCustomSample(MControl& column)
{
    namespace I = MOscillatorEditorAdvancedImpl;
    MPanel* const panel = I::Panel(
        column, "CustomSample", "Custom sample",
        "<name>Custom sample</name> is one period of a waveform, not a sampler: the sample is fitted to one period "
        "and kept inside the settings.");
    // The pointer is not kept because CreateLabelKnob is given only the panel, and the knob is
    // never added to the grid by hand. The grid has to exist before the knob is created.
    new MLayoutGrid(*panel, 2, 0);
    // The field runs from 0 to 1 and resets to 0, so a reset takes the sample out of the mix
    // without unloading it.
    auto* const depth = MControlBuilding::CreateLabelKnob(
        *panel, I::Label("Depth"), MStringT<60>("Depth"),
        I::Value<MValuePercents>(oscillator.editedNormal.customSampleDepth, 0, 1, 0), 1);
    depth->Help = "<name>Depth</name> mixes the custom sample in: at 0% it is not used, at 100% it replaces the "
                  "basic shape, the custom shape and the step sequence (the transformations still apply).";
    Chain(*depth);
    ChainEvent(*depth, oscillator.parameterEvents.customSampleDepth);
    // Depth and Clear join the list, Load does not: with no sample present, Load has to stay
    // usable, since it is the way to get one.
    sampleControls.Add(*depth);

    auto* const buttons = new MLayoutBottom(*panel);
    auto* const load = new MButton(*panel, MStringT<60>("Load"), I::Label("Load sample"));
    load->Help = "<name>Load sample</name> loads an audio file as the custom sample.";
    load->OnClick.Add(this, &MOscillatorEditorAdvanced::OnLoadCustomSample);
    buttons->Add(*load);
    auto* const clear = new MButton(*panel, MStringT<60>("Clear"), I::Label("Clear sample"));
    clear->Help = "<name>Clear sample</name> stops using the custom sample.";
    clear->OnClick.Add(this, &MOscillatorEditorAdvanced::OnClearCustomSample);
    buttons->Add(*clear);
    sampleControls.Add(*clear);
}

void MOscillatorEditorAdvanced::BuildShape(MControl& column)
{
    namespace I = MOscillatorEditorAdvancedImpl;
    MPanel* const panel =
        I::Panel(column, "Shape", "Shape",
                 "<name>Shape</name> operations warp the whole shape. They cost processing time; avoid automating "
                 "them while they are in use.");
    new MLayoutGrid(*panel, 4, 0);
    MOscillator::ParameterSetNormal& set = oscillator.editedNormal;
    MOscillatorParameterEvents& events = oscillator.parameterEvents;
    // One row per knob. The value object is created inside the table and already bound to its
    // field, so a new shape knob needs one more row here and no further wiring.
    struct Knob
    {
        char const* id;
        char const* label;
        MValue* value;
        MEvent<MOnNotifyParams>* event;
    };
    // The four ranges are symmetric around a default of 0, so each operation can work in either
    // direction and a reset returns it to the middle.
    Knob const knobs[] = {
        {"Phase", "Phase", I::Value<MValueDegrees01>(set.phase, -1, 1, 0), &events.phase},
        {"Skew", "Skew", I::Value<MValuePercentsCO>(set.skew, -1, 1, 0), &events.skew},
        {"FullSkew", "Full skew", I::Value<MValuePercentsCO>(set.fullSkew, -1, 1, 0), &events.fullSkew},
        {"Halve", "Halve", I::Value<MValuePercentsCO>(set.halve, -1, 1, 0), &events.halve},
    };
    for (Knob const& each : knobs)
    {
        MKnob* const knob =
            MControlBuilding::CreateLabelKnob(*panel, I::Label(each.label), MStringT<60>(each.id), each.value, 1);
        Chain(*knob);
        // There is no ChainRender here: these knobs announce themselves through their parameter
        // event and the window's OnChange.
        ChainEvent(*knob, *each.event);
    }
}

void MOscillatorEditorAdvanced::BuildHarmonics(MControl& column)
{
    namespace I = MOscillatorEditorAdvancedImpl;
    MPanel* const panel = I::Panel(column, "Harmonics", "Harmonics",
                                   "<name>Harmonics</name> adds the shape again at 2 to 8 times its frequency, each "
                                   "with its own level and phase, over the level of the fundamental.");
    auto* const grid = new MLayoutGrid(*panel, 3, 0);
    // The fundamental is stored in settingsNormal, while the copies below live in editedNormal. It
    // has no parameter event, so it renders through ChainRender. Its default is 1 and that of the
    // copies 0, so resetting them all leaves the plain shape.
    auto* const fundamental = new MValueButton(
        *panel, MStringT<60>("1"), I::Value<MValuePercentsCO>(oscillator.settingsNormal.fundamental, -1, 1, 1), 1);
    MControlBuilding::CreateLabelForControl<MLabel>(*panel, I::Label("1"), *fundamental);
    // The fundamental has no phase button. Skipping the third field of its row keeps the label,
    // level and phase of the following harmonics aligned in the three columns.
    grid->OmitOneField();
    Chain(*fundamental);
    ChainRender(*fundamental);
    MOscillator::ParameterSetNormal& set = oscillator.editedNormal;
    for (int i = 0; i < MOscillator::HarmonicCopyCount; ++i)
    {
        // The index counts the arrays from 0, the number is what the user sees. Index 0 is
        // harmonic 2, index 1 is harmonic 3.
        int const number = i + MOscillator::FirstHarmonicCopy;
        auto* const level = new MValueButton(*panel, MStringT<60>(number),
                                             I::Value<MValuePercentsCO>(set.harmonicLevels[i], -1, 1, 0), 1);
        // The tag is a plain integer carried in a pointer and must never be dereferenced. Levels
        // get even tags and phases odd ones: index 1 gives 2 for the level and 3 for the phase.
        // OnShapeHarmonicChangeHandler relies on this scheme, so the two must change together.
        level->GetTagSet().Attach(0, reinterpret_cast<MTagObject*>(static_cast<std::intptr_t>(2 * i)), false);
        MControlBuilding::CreateLabelForControl<MLabel>(
            *panel, MContent(MStringT<60>(number), MSet<char>(I::LabelFlags)), *level);
        auto* const phase = new MValueButton(*panel, I::Numbered(number, "phase"),
                                             I::Value<MValueDegrees01>(set.harmonicPhases[i], 0, 1, 0), 1);
        phase->GetTagSet().Attach(0, reinterpret_cast<MTagObject*>(static_cast<std::intptr_t>(2 * i + 1)), false);
        grid->Add(*phase);
        for (MControl* each : {static_cast<MControl*>(level), static_cast<MControl*>(phase)})
        {
            Chain(*each);
            // The harmonics share two events, one for levels and one for phases, that carry an
            // index. ChainEvent cannot supply an index, so a handler works it out from the tag.
            each->OnChange.Add(this, &MOscillatorEditorAdvanced::OnShapeHarmonicChangeHandler);
        }
    }
}

void MOscillatorEditorAdvanced::BuildPostProcessing(MControl& column)
{
    namespace I = MOscillatorEditorAdvancedImpl;
    MPanel* const panel =
        I::Panel(column, "PostProcessing", "Post-processing",
                 "<name>Post-processing</name> acts after all the generator's stages: offset and scale, with or "
                 "without wrapping around.");
    new MLayoutGrid(*panel, 4, 0);
    MOscillator::ParameterSetNormal& set = oscillator.editedNormal;
    MKnob* const offset = MControlBuilding::CreateLabelKnob(*panel, I::Label("Offset"), MStringT<60>("Offset"),
                                                            I::Value<MValuePercentsCO>(set.postAdd, -1, 1, 0), 1);
    Chain(*offset);
    ChainEvent(*offset, oscillator.parameterEvents.postAdd);
    // The scale runs from 0 to 10, that is from silence to 1000%, and resets to 1, which leaves
    // the level unchanged.
    MKnob* const scale = MControlBuilding::CreateLabelKnob(*panel, I::Label("Scale"), MStringT<60>("Scale"),
                                                           I::Value<MValuePercents>(set.postScale, 0, 10, 1), 1);
    Chain(*scale);
    ChainEvent(*scale, oscillator.parameterEvents.postScale);

    // Wrap and the enable switch write into the edited set as the knobs do, but they sit in the
    // caption and so take the route for caption buttons, which renders at once.
    AddRenderingCaptionButton(
        *panel, new MCaptionButton(MStringT<60>("Wrap"), I::Label("Wrap"), 1, MTypeStorage<char, char>(&set.postWrap)));
    // The contents only: the switch in the caption stays usable.
    AddRenderingCaptionButton(
        *panel, new MCaptionButtonEnable(MTypeStorage<char, char>(&set.postEnable), panel, 1, I::EnableContent()));
}

void MOscillatorEditorAdvanced::BuildTransformations()
{
    namespace I = MOscillatorEditorAdvancedImpl;
    MOscillator::SettingsNormal& settings = oscillator.settingsNormal;
    auto* const panel = new MPanel(*this, MStringT<60>("Transformations"), 1);
    panel->SetCaption(MStringT<60>("Transformations"), MCaptionType::Normal);
    SetClientLayout(panel);
    panel->Set(ControlFlag::Collapsable, true);
    // The panel opens if at least one curve is in use. With both switches at 0 it starts
    // collapsed, with either one set it starts open. The state is passed as a value, not bound to
    // a field, so collapsing the panel does not touch the oscillator.
    bool const anyEnabled = settings.transformEnable != 0 || settings.amplitudeTransformEnable != 0;
    panel->SetCollapsed(MTypeStorage<char, char>(char(anyEnabled ? 0 : 1)));
    auto* const row = new MLayoutHorizontal(*panel);
    struct Curve
    {
        char const* id;
        char const* caption;
        MEnvelope* envelope;
        char* enable;
        char const* help;
        // Points at the window's member that receives the created editor, which lets one loop fill
        // both shapeTransformEditor and amplitudeTransformEditor.
        MEnvelopeEditorControl** editor;
    };
    Curve const curves[] = {
        {"Transform", "Shape", &settings.transform, &settings.transformEnable,
         "<name>Shape</name> transformation maps the target position (X) to the source position (Y) within the "
         "period.",
         &shapeTransformEditor},
        {"AmplitudeTransform", "Amplitude", &settings.amplitudeTransform, &settings.amplitudeTransformEnable,
         "<name>Amplitude</name> transformation maps the input level (X) to the resulting level (Y).",
         &amplitudeTransformEditor},
    };
    for (Curve const& each : curves)
    {
        auto* const editor = new MEnvelopeEditorControl(*panel, MStringT<60>(each.id), each.envelope, 220, 0);
        editor->SetCaption(MStringT<60>(each.caption), MCaptionType::Small);
        editor->Help = each.help;
        row->Add(*editor);
        Chain(*editor);
        // The curves have no parameter event here, so an edited point reaches the oscillator
        // through the immediate render.
        ChainRender(*editor);
        AddRenderingCaptionButton(
            *editor, new MCaptionButtonEnable(MTypeStorage<char, char>(each.enable), editor, 1, I::EnableContent()));
        *each.editor = editor;
    }
}

// The render comes first, so that a listener called by the immediate notification already finds
// the new state in the oscillator. The parameters name no control, only this window.
void MOscillatorEditorAdvanced::OnRenderingCaptionButton(MOnItemParams<MCaptionButton*>&)
{
    MOnNotifyParams params(nullptr, this);
    OnActualiseImmediate(params);
    OnChange.ExecuteImmediately(params);
}

void MOscillatorEditorAdvanced::OnShowPositionChange(MOnNotifyParams&)
{
    MOscillator::ShowHighlightPosition.store(showPosition != 0, std::memory_order_relaxed);
}

// InitializeByEdited has to come first: it brings in the edited settings that Initialize then
// works from. In the opposite order the render would lag one change behind.
void MOscillatorEditorAdvanced::OnActualiseImmediate(MOnNotifyParams&)
{
    oscillator.InitializeByEdited();
    oscillator.Initialize();
}

void MOscillatorEditorAdvanced::OnShapeHarmonicChangeHandler(MOnNotifyParams& params)
{
    // Without a sender there is no tag to tell which harmonic changed, so no event is raised.
    MControl* const sender = params.GetControl();
    if (sender == nullptr)
        return;
    int const slot = sender->GetTagSet().Find(0);
    // A control without the tag counts as tag 0, the level of the first copy. Otherwise half the
    // tag is the index and the remainder picks the event: tag 3 gives index 1 and remainder 1, the
    // phase of harmonic 3.
    int const tag = slot < 0 ? 0 : int(reinterpret_cast<std::intptr_t>(sender->GetTagSet().GetSlot(slot).Object));
    MOnItemParams<int> item(nullptr, this, 0, tag / 2);
    if (tag % 2 != 0)
        oscillator.parameterEvents.shapeHarmonicPhases.ExecuteImmediately(item);
    else
        oscillator.parameterEvents.shapeHarmonicLevels.ExecuteImmediately(item);
}

// The steps build on each other: the render settles the oscillator, the enabled state follows
// customSamplePresent, Initialize makes the controls show the new values, and the notification
// goes out once all of that agrees.
void MOscillatorEditorAdvanced::CustomSampleChanged()
{
    oscillator.InitializeByEdited();
    oscillator.Initialize();
    sampleControls.SetEnabled(oscillator.settingsNormal.customSamplePresent != 0 ? 1 : 0);
    Initialize();
    ExecuteOnChange();
}

void MOscillatorEditorAdvanced::OnLoadCustomSample(MOnClickParams&)
{
    // This try covers only the opening of the file window. The callback may run long after this
    // method has returned, so TakeCustomSample needs a handler of its own.
    try
    {
        // Modeless inside a host (MModalRun): the sample is taken when the
        // window closes with a file that loaded, never once this window is
        // gone.
        MFileDialog::AskAudioFile(*this, MStringT<60>("Load a custom sample"), MStringT<60>("AudioFileAnalysis"),
                                  MStringT<60>("/"), [this](MAudioBuffer& loaded) { TakeCustomSample(loaded); });
    }
    catch (MException const& e)
    {
        MShowError(this, e.GetMessage(), MStringT<60>());
    }
}

void MOscillatorEditorAdvanced::TakeCustomSample(MAudioBuffer& loaded)
{
    try
    {
        // If loading throws, CustomSampleChanged is skipped: there is no render, no notification
        // and no change to the enabled controls, only the error message.
        oscillator.LoadCustomSample(loaded);
        CustomSampleChanged();
    }
    catch (MException const& e)
    {
        MShowError(this, e.GetMessage(), MStringT<60>());
    }
}

void MOscillatorEditorAdvanced::OnClearCustomSample(MOnClickParams&)
{
    try
    {
        // Clearing ends in the same refresh as loading, which then finds no sample and disables
        // Depth and Clear, the button just pressed included.
        oscillator.ClearCustomSample();
        CustomSampleChanged();
    }
    catch (MException const& e)
    {
        MShowError(this, e.GetMessage(), MStringT<60>());
    }
}

bool MOscillatorEditorAdvanced::SavePreset(MXmlItem& item, int number, MControl& control, char silent,
                                           MStringT<60> const& name)
{
    // The base class goes first and may refuse. In that case nothing of the oscillator is written
    // into the item.
    if (!MWindow::SavePreset(item, number, control, silent, name))
        return false;
    MXmlStore store(item, true);
    oscillator.StoreAdvancedSettings(store);
    return true;
}

bool MOscillatorEditorAdvanced::LoadPreset(MXmlItem& item, MControl*)
{
    // StoreAdvancedSettings serves both directions, and the flag of the store selects which: true
    // in SavePreset to write, false here to read. A setting added there is therefore saved and
    // loaded alike.
    MXmlStore store(item, false);
    oscillator.StoreAdvancedSettings(store);
    // A preset can bring or remove a custom sample as well as change values, so it needs the full
    // refresh and not just a render.
    CustomSampleChanged();
    return true;
}
