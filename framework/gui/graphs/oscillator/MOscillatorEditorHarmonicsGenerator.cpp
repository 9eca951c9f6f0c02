/*
 * Edits the settings of an oscillator's harmonic generator and rebuilds the harmonics after each
 * change. Knobs, the seed button, the analyser controls, a loaded file and presets all end in
 * Generate, which runs the generator, can bring the result into processing, refreshes the log and
 * period picture and tells the editor. Analyser changes repeat the sample analysis before that.
 * The window owns no audio: it points at two buffers inside the oscillator, so a sample remains
 * when the window closes. ActualiseSample matches the visible controls to what those buffers hold.
 */
#include "graphs/oscillator/MOscillatorEditorHarmonicsGenerator.h"
#include "controls/MControlBuilding.h"

#include <climits>
#include <cstdint>

#include "buffers/MAudioBuffer.h"
#include "common/MRand.h"
#include "content/MContent.h"
#include "controls/MButton.h"
#include "controls/MKnob.h"
#include "controls/MPanel.h"
#include "controls/MStatic.h"
#include "controls/MSwitcher.h"
#include "core/MControlType.h"
#include "dialogs/MDialogs.h"
#include "files/MFile.h"
#include "files/MFileDialog.h"
#include "graphs/MGraphEditor.h"
#include "layouts/MLayoutClient.h"
#include "layouts/MLayoutGrid.h"
#include "layouts/MLayoutSide.h"
#include "modulators/MOscillator.h"
#include "runtime/MException.h"
#include "core/MStyleEnums.h"
#include "text/MEdit.h"
#include "values/MValueEnum.h"
#include "values/MValueNumber.h"
#include "values/MValuePercents.h"
#include "values/MValueScalePower.h"
#include "xml/MXmlItem.h"
#include "xml/MXmlStore.h"

namespace MOscillatorEditorHarmonicsGeneratorImpl
{
constexpr char LabelFlags = MContent::SingleLineCentred;
using DetectionModeValue = MValueEnumT<MOscillator::MHarmonicDetectionMode>;
using AveragingValue = MValueScaleSqrT<MValueNumber<double, double, 0, 0>>;

// The mode is a 32-bit enumeration over int: the enumerated value edits it
// through its int storage.
static_assert(sizeof(MOscillator::MHarmonicDetectionMode::Enum) == sizeof(int));

MContent Label(char const* text)
{
    return MContent(text, MSet<char>(LabelFlags));
}

// Binds a value object to the field by pointer, so turning a control writes the oscillator
// directly. The field has to live as long as the control.
template <class V>
V* Value(double& field, double minimum, double maximum, double defaultValue)
{
    auto* const value = new V(typename V::Storage(&field), minimum, maximum);
    value->SetDefaultValue(defaultValue);
    return value;
}

// Only creates the panel; placing it is up to the caller. Two panels go into the top row, while
// the analyzer becomes the client layout.
MPanel* Panel(MControl& parent, char const* id, char const* caption, char const* help)
{
    auto* const panel = new MPanel(parent, MStringT<60>(id), 1);
    panel->SetCaption(MStringT<60>(caption), MCaptionType::Normal);
    panel->Help = help;
    return panel;
}

// The graph borrows the axis by pointer, so the axis must outlive its use there; the window's
// destructor takes it away again. Only the Y axis is set, and the X axis is switched off.
MGraphEditor* Graph(MControl& parent, char const* id, char const* caption, MAxisRenderer& axis)
{
    auto* const graph = new MGraphEditor(parent, MStringT<60>(id));
    graph->SetCaption(MStringT<60>(caption), MCaptionType::Small);
    graph->MinimalClientSize = {250, 150};
    graph->yAxis = &axis;
    graph->SetFlag(MGraphEditor::AxisX, false);
    return graph;
}

// Sample values run from -1 to 1, while the axis beside them is labelled from -100 to 100, so full
// scale reads as 100%.
void YRange(MGraphEditor& graph)
{
    graph.rangeMinY = -1;
    graph.rangeMaxY = 1;
}

// A missing buffer, one without channels and one of zero length all count as having no sample, so
// callers need no further checks before drawing.
bool HasSamples(MAudioBuffer const* buffer)
{
    return buffer != nullptr && buffer->GetChannelCount() > 0 && buffer->GetLength() > 0;
}
} // namespace MOscillatorEditorHarmonicsGeneratorImpl

// ActualiseSample uses the ratio knob, the averaging knob, the mode switcher, the log and both
// graph editors without null checks, so it may run only after BuildSampleAnalyzer has created
// them. That is why it comes last.
MOscillatorEditorHarmonicsGenerator::MOscillatorEditorHarmonicsGenerator(MOscillator& oscillator, MControl& parent,
                                                                         MControl* owner, MControl* editor)
    : MWindow(parent, MStringT<60>("SignalGenerator_Harmonics_Generator")), oscillator(oscillator), editor(editor),
      sampleBuffer(&oscillator.loadedSample), periodBuffer(&oscillator.analysedPeriod)
{
    namespace I = MOscillatorEditorHarmonicsGeneratorImpl;
    // A window of the owner's, and the percent axis from -100 to 100.
    MakeWindow(owner, MStringT<60>("Harmonics generator"), 1, {0, 0}, {0, 0}, 0);
    // Set up before the graphs are built, since both take a pointer to this one axis.
    percentAxis.Initialize(-100, 100, 50);

    // The caption, its help, the close button and the preset buttons.
    SetCaption(MStringT<60>("Harmonics generator"), MCaptionType::Normal);
    Help = "<name>Harmonics generator</name> generates timbres from harmonics and can extract harmonics from a "
           "sample file.";
    Set(WindowFlag::SaveSubControlState, false);
    MControlBuilding::CreateCloseButton(*this, MContent());
    presetManager.Initialize(*this, MStringT<60>("MOscillator_HarmonicGenerator"), nullptr, MStringT<60>());
    presetManager.CreateCaptionButtonRandom(*this, 1, 1);
    presetManager.CreateCaptionButton(*this, 1, 0, 1, 1);
    presetManager.CreateCaptionButtonsCopyPaste(*this);

    // The generator and post-processor panels in a row on top; the sample analyzer fills the rest.
    auto* const top = new MLayoutTop(*this);
    MPanel* const generator =
        I::Panel(*this, "Generator", "Generator",
                 "<name>Generator</name> makes a whole series of harmonics from a random seed; its knobs tweak the "
                 "series.");
    MPanel* const post =
        I::Panel(*this, "PostProcessor", "Post-processor",
                 "<name>Post-processor</name> acts on the mix of the generated and the analysed harmonics.");
    top->Add(*generator);
    top->Add(*post);
    BuildGenerator(*generator);
    BuildPostProcessor(*post);
    MPanel* const analyzer = I::Panel(
        *this, "SampleAnalyzer", "Sample analyzer",
        "<name>Sample analyzer</name> extracts harmonics from one period of an audio file. The file itself is not "
        "kept with the settings, only its path and the analysed harmonics, so the last analysis stays usable "
        "without the file.");
    // The analyzer takes whatever room the top row leaves, so its graphs gain from a larger
    // window.
    SetClientLayout(analyzer);
    BuildSampleAnalyzer(*analyzer);

    // Outside changes (automation, presets) reach the controls.
    oscillator.parameterEvents.generatorGroup.Add(static_cast<MControl*>(this), &MControl::OnPerformActualise);

    // The sample graphs and the ratio knob only while a sample is loaded.
    ActualiseSample();
}

MOscillatorEditorHarmonicsGenerator::~MOscillatorEditorHarmonicsGenerator()
{
    // Unregistered first, so that an outside parameter change can no longer reach a window that is
    // being taken apart.
    oscillator.parameterEvents.generatorGroup.Delete(this);
    // The axis and the graphs go before the graph editors do.
    for (MGraphEditor* each : {sampleEditor, periodEditor})
        if (each != nullptr)
        {
            // The editors only borrow their axes, so dropping the pointers is enough and nothing
            // is deleted here. The null test covers an editor that was never created.
            each->xAxis = nullptr;
            each->yAxis = nullptr;
        }
}

void MOscillatorEditorHarmonicsGenerator::BuildGenerator(MControl& panel)
{
    namespace I = MOscillatorEditorHarmonicsGeneratorImpl;
    MOscillator::ParameterSetHarmonics& set = oscillator.editedHarmonics;
    MOscillatorParameterEvents& events = oscillator.parameterEvents;
    new MLayoutGrid(panel, 4, 0);
    struct Knob
    {
        char const* id;
        char const* label;
        MValue* value;
        MEvent<MOnNotifyParams>* event;
        char const* help;
    };
    // The defaults are not neutral: a reset gives 50% harmonicity, a slope of -50%, half fullness
    // and a fundamental of at least 75%. Harmonicity and slope also accept negative values.
    Knob const knobs[] = {
        {"Harmonicity", "Harmonicity", I::Value<MValuePercents>(set.harmonicity, -1, 1, 0.5), &events.harmonicity,
         "<name>Harmonicity</name> at 100% allows only octaves; lower values allow more and more inharmonic "
         "partials, 0% allows all of them and below 0% inharmonic ones are preferred."},
        {"Slope", "Slope", I::Value<MValuePercents>(set.slope, -1, 1, -0.5), &events.slope,
         "<name>Slope</name> sets the higher harmonics against the lower ones: 0% equal, below 0% darker, above "
         "0% brighter."},
        {"Fullness", "Fullness", I::Value<MValuePercents>(set.fullness, 0, 1, 0.5), &events.fullness,
         "<name>Fullness</name> sets the number of harmonics."},
        {"FundamentalMinimum", "Fundamental", I::Value<MValuePercents>(set.fundamentalMinimum, 0, 1, 0.75),
         &events.fundamentalMinimum, "<name>Fundamental</name> sets the minimum level of the first harmonic."},
    };
    for (Knob const& each : knobs)
    {
        MKnob* const knob =
            MControlBuilding::CreateLabelKnob(panel, I::Label(each.label), MStringT<60>(each.id), each.value, 1);
        knob->Help = each.help;
        // Two handlers per knob: the first regenerates the harmonics, the second raises the
        // oscillator's event for this one parameter.
        knob->OnChange.Add(this, &MOscillatorEditorHarmonicsGenerator::OnChangeSettings);
        knob->OnChange.Add(each.event, &MEvent<MOnNotifyParams>::OnEvent);
    }
    auto* const row = new MLayoutBottom(panel);
    auto* const seed = new MButton(panel, MStringT<60>("NewSeed"), I::Label("Random seed"));
    seed->Help = "<name>Random seed</name> creates a whole new series of harmonics.";
    // The button changes no knob. It draws a new seed and regenerates, so the same settings yield
    // another series.
    seed->OnClick.Add(this, &MOscillatorEditorHarmonicsGenerator::OnGenerate);
    row->Add(*seed);
}

void MOscillatorEditorHarmonicsGenerator::BuildPostProcessor(MControl& panel)
{
    namespace I = MOscillatorEditorHarmonicsGeneratorImpl;
    MOscillator::ParameterSetHarmonics& set = oscillator.editedHarmonics;
    MOscillatorParameterEvents& events = oscillator.parameterEvents;
    new MLayoutGrid(panel, 4, 0);
    // Maximum 1 and default 0 are the same in every row and are therefore written in the loop. The
    // id doubles as the visible label.
    struct Knob
    {
        char const* id;
        double* field;
        double minimum;
        MEvent<MOnNotifyParams>* event;
        char const* help;
    };
    // Sharpen alone starts at -1, because it can work both ways; the others run from 0 to 1. A
    // reset sets each of them to 0.
    Knob const knobs[] = {
        {"Sharpen", &set.sharpen, -1, &events.sharpen,
         "<name>Sharpen</name> expands (above 0%) or reduces (below 0%) the level of quiet harmonics."},
        {"Noise", &set.noise, 0, &events.noise, "<name>Noise</name> adds noise to the harmonics."},
        {"Clean", &set.clean, 0, &events.clean, "<name>Clean</name> removes harmonics below a threshold."},
        {"Compress", &set.compress, 0, &events.compress,
         "<name>Compress</name> raises quiet harmonics while keeping the loud ones."},
        {"Harmonize", &set.harmonize, 0, &events.harmonize,
         "<name>Harmonize</name> adds higher harmonics made from the existing ones."},
    };
    for (Knob const& each : knobs)
    {
        MKnob* const knob =
            MControlBuilding::CreateLabelKnob(panel, I::Label(each.id), MStringT<60>(each.id),
                                              I::Value<MValuePercents>(*each.field, each.minimum, 1, 0), 1);
        knob->Help = each.help;
        knob->OnChange.Add(this, &MOscillatorEditorHarmonicsGenerator::OnChangeSettings);
        knob->OnChange.Add(each.event, &MEvent<MOnNotifyParams>::OnEvent);
    }
}

// Creates the controls that ActualiseSample later shows or hides, and loads the sample from its
// stored path if the oscillator holds no audio yet.
void MOscillatorEditorHarmonicsGenerator::BuildSampleAnalyzer(MControl& panel)
{
    namespace I = MOscillatorEditorHarmonicsGeneratorImpl;
    new MLayoutGrid(panel, 6, 0);
    // Resets to 1, meaning the analysed harmonics alone; 0 would be the generated ones alone. The
    // mix is made from existing results, so the knob uses OnChangeSettings and needs no new
    // analysis.
    sampleRatioKnob =
        MControlBuilding::CreateLabelKnob(panel, I::Label("Sample ratio"), MStringT<60>("SampleRatio"),
                                          I::Value<MValuePercents>(oscillator.editedHarmonics.sampleRatio, 0, 1, 1), 1);
    sampleRatioKnob->Help = "<name>Sample ratio</name> mixes the generated (0%) and the analysed (100%) harmonics.";
    sampleRatioKnob->OnChange.Add(this, &MOscillatorEditorHarmonicsGenerator::OnChangeSettings);
    sampleRatioKnob->OnChange.Add(&oscillator.parameterEvents.sampleRatio, &MEvent<MOnNotifyParams>::OnEvent);

    // From 1 to 256 periods, where the default of 1 averages nothing. The format appends an x, so
    // the knob reads as a multiple.
    auto* const averaging = I::Value<I::AveragingValue>(oscillator.sampleAveraging, 1, 256, 1);
    averaging->SetFormat(MStringT<4>("{0.1}x"));
    averagingKnob =
        MControlBuilding::CreateLabelKnob(panel, I::Label("Averaging"), MStringT<60>("SampleAveraging"), averaging, 1);
    averagingKnob->Help = "<name>Averaging</name> is the number of periods averaged by the analysis.";
    // Averaging and detection mode alter the analysis itself, so they go to
    // OnChangeSampleSettings, which analyses again before it generates.
    averagingKnob->OnChange.Add(this, &MOscillatorEditorHarmonicsGenerator::OnChangeSampleSettings);

    // The switcher edits the enumeration through an int pointer. The assertion on the size at the
    // top guards this cast: with a smaller underlying type, a write would spill into the
    // neighbouring field.
    auto* const mode =
        new I::DetectionModeValue(MTypeStorage<int, int>(reinterpret_cast<int*>(&oscillator.detectionMode)));
    mode->SetDefaultIndex(MOscillator::MHarmonicDetectionMode::AccurateByPitch);
    detectionModeSwitcher = new MSwitcher(panel, MStringT<60>("DetectionMode"), mode, 1, 1);
    detectionModeSwitcher->Help =
        "<name>Detection mode</name> chooses the analysis algorithm; \"Quick\" is the cheapest and least accurate.";
    MControlBuilding::CreateLabelForControl<MLabel>(panel, I::Label("Detection mode"), *detectionModeSwitcher);
    detectionModeSwitcher->OnChange.Add(this, &MOscillatorEditorHarmonicsGenerator::OnChangeSampleSettings);

    auto* const fileRow = new MLayoutTop(panel);
    auto* const file = new MButton(panel, MStringT<60>("File"), I::Label("Load file"));
    file->Help = "<name>Load file</name> loads an audio file to analyse.";
    file->OnClick.Add(this, &MOscillatorEditorHarmonicsGenerator::OnLoadSample);
    fileRow->Add(*file);

    auto* const logRow = new MLayoutBottom(panel);
    logEdit = new MEditMultiLine(panel, MStringT<60>("Log"));
    logEdit->SetReadOnly(1);
    logEdit->ControlType = MControlType::Panel;
    // Shows the status the oscillator already holds, so a reopened window starts with the result
    // of the last analysis instead of an empty log.
    logEdit->SetText(oscillator.analysisStatus);
    logRow->Add(*logEdit);

    auto* const graphs = new MLayoutHorizontal(panel);
    sampleEditor = I::Graph(panel, "Sample", "Sample", percentAxis);
    sampleEditor->Help = "<name>Sample</name> shows the analysed file; drag its marker to choose the analysed "
                         "position.";
    // The marker is bound to the oscillator's position. Dragging it writes the field and then
    // triggers a new analysis at that place.
    positionLine.value = &oscillator.samplePosition;
    positionLine.minY = -1;
    positionLine.maxY = 1;
    positionLine.stdColor = MStdColor::Red;
    positionLine.OnChange.Add(this, &MOscillatorEditorHarmonicsGenerator::OnChangeSampleSettings);
    sampleEditor->AddGraph(positionLine, 1);
    sampleEditor->AddGraph(sampleImage, 1);
    I::YRange(*sampleEditor);
    graphs->Add(*sampleEditor);

    // Audio still held by the oscillator is used as it is, without reading the file again. If the
    // buffer is empty, perhaps because only the path came with the settings, the file is tried
    // once more.
    if (!I::HasSamples(sampleBuffer))
        ReloadSample();

    periodEditor = I::Graph(panel, "SamplePeriod", "Period", percentAxis);
    periodEditor->Help = "<name>Period</name> shows one period of the analysed signal.";
    // Both graphs show pictures of buffers, but this one has no marker: the period is a result of
    // the analysis and not something to edit here.
    periodEditor->AddGraph(periodImage, 1);
    I::YRange(*periodEditor);
    graphs->Add(*periodEditor);
}

// Returns true only with a loaded buffer. On every failure handled here the buffer is left empty,
// so a caller can ignore the result and ask HasSamples instead.
bool MOscillatorEditorHarmonicsGenerator::LoadStoredSample(MAudioBuffer& buffer, MStringT<60> const& path)
{
    // The size check opens without waiting (a FIFO without a writer) and
    // answers only for a regular file; the readers take at most INT_MAX
    // bytes of one file.
    long long const size = MFile::GetFileSize(path);
    // A negative size means there is no usable file. A file of 2147483647 bytes still passes, one
    // byte more is rejected before any reading starts.
    if (size < 0 || size > INT_MAX)
    {
        buffer.Clear();
        return false;
    }
    try
    {
        buffer.Load(path);
        // The buffer carries its path as its name, which is also where TakeSample gets the path to
        // remember.
        buffer.name = path;
        return true;
    }
    catch (MException const&)
    {
    }
    // Reached only after an exception. Clearing drops whatever a broken load may have left behind.
    buffer.Clear();
    return false;
}

// An empty path clears the buffer, so a preset without a sample does not keep the audio of the one
// before. After a failed load the buffer is empty too, but the path is not touched here and can be
// tried again later.
void MOscillatorEditorHarmonicsGenerator::ReloadSample()
{
    if (oscillator.sampleFilePath.IsEmpty())
        sampleBuffer->Clear();
    else
        LoadStoredSample(*sampleBuffer, oscillator.sampleFilePath);
}

// Points the picture at the buffer and at its own bitmap, discards the old drawing and asks for a
// rebuild. Needed whenever the samples change, because the buffer's address stays the same and
// does not show that its contents are new. The flag is added with OR so that the other image flags
// survive.
void MOscillatorEditorHarmonicsGenerator::ResetPicture(MAudioImageGraph& image, MAudioBuffer* buffer)
{
    image.buffer = buffer;
    image.bitmap = &image.ownBitmap;
    image.ownBitmap.Clear();
    image.imageFlags = std::uint8_t(image.imageFlags | MAudioImageGraph::RebuildFlag);
}

// With copy set, the edited settings are also brought into processing; with 0 that step is left to
// someone else. The generator runs before the log and the period picture are refreshed, since both
// show what the oscillator holds afterwards.
void MOscillatorEditorHarmonicsGenerator::Generate(char copy)
{
    oscillator.HarmonicGenerator(oscillator.editedHarmonics);
    oscillator.SetChangedHarmonicGenerator();
    if (copy)
        oscillator.InitializeByEdited();
    logEdit->SetText(oscillator.analysisStatus);
    ResetPicture(periodImage, periodBuffer);
    periodEditor->Invalidate();
    // The editor is optional. Without one the harmonics are still generated, only nobody is told
    // to redraw.
    if (editor != nullptr)
    {
        editor->Invalidate();
        // Last: the editor's handlers may replace this window.
        editor->ExecuteOnChangeImmediately();
    }
}

void MOscillatorEditorHarmonicsGenerator::ActualiseSample()
{
    namespace I = MOscillatorEditorHarmonicsGeneratorImpl;
    bool const has = I::HasSamples(sampleBuffer);
    // The ratio stays useful without audio, because analysed harmonics can be present when their
    // file is not. With an empty buffer and sampleAvailable at 1, the knob is visible while the
    // graphs, the log, the averaging and the mode are hidden.
    sampleRatioKnob->SetVisible(has || oscillator.sampleAvailable != 0 ? 1 : 0);
    // The flag is set only where it differs, so controls already in the right state are left
    // alone.
    for (MControl* each :
         {static_cast<MControl*>(sampleEditor), static_cast<MControl*>(periodEditor), static_cast<MControl*>(logEdit)})
        if (each->Has(ControlFlag::Visible) != has)
            each->Set(ControlFlag::Visible, has);
    averagingKnob->SetVisible(has ? 1 : 0);
    detectionModeSwitcher->SetVisible(has ? 1 : 0);
    if (has)
    {
        ResetPicture(sampleImage, sampleBuffer);
        // There can be a sample without an analysed period yet. The period picture is then left as
        // it is.
        if (I::HasSamples(periodBuffer))
            ResetPicture(periodImage, periodBuffer);
    }
    // Runs after the visibility is settled, as hidden controls change how much room the window
    // needs. Initialize then makes the controls show the current values.
    DetectMinimalSize();
    Initialize();
}

void MOscillatorEditorHarmonicsGenerator::OnChangeSettings(MOnNotifyParams&)
{
    // With an assignable parameter extension attached, the extension brings
    // the edited settings into processing.
    bool const byExtension = oscillator.extension != nullptr && oscillator.assignable != 0;
    // Both conditions are needed: an extension that is attached while the oscillator is not
    // assignable does not take over, and the settings are copied here as usual.
    Generate(byExtension ? 0 : 1);
}

void MOscillatorEditorHarmonicsGenerator::OnGenerate(MOnClickParams&)
{
    std::uint32_t const v = MRandT<MRandBase, unsigned int>::Global.Get();
    // The highest 32-bit value is never used as a seed and becomes 0; all other numbers are taken
    // as drawn.
    oscillator.seed = v == 0xFFFFFFFFu ? 0u : v;
    // Copies unconditionally, unlike OnChangeSettings, even when an extension is attached.
    Generate(1);
}

void MOscillatorEditorHarmonicsGenerator::OnChangeSampleSettings(MOnNotifyParams&)
{
    // Comes before Generate, which mixes the analysed harmonics into the series. The other way
    // round, the mix would still contain the previous analysis.
    oscillator.HarmonicGeneratorAnalyzeSample();
    Generate(1);
}

void MOscillatorEditorHarmonicsGenerator::OnLoadSample(MOnClickParams&)
{
    // Catches only errors from opening the file window. The callback can run after this method has
    // ended, so TakeSample handles its own.
    try
    {
        // The file window runs as MModalRun runs it (modeless inside a
        // host): the chosen file takes the analysis buffer's place when it
        // has loaded, nothing changes for a cancel or a failed load, and
        // nothing runs once this window is gone.
        MFileDialog::AskAudioFile(*this, MStringT<60>("Analyse audio file"), MStringT<60>("AudioFileAnalysis"),
                                  MStringT<60>("/"), [this](MAudioBuffer& loaded) { TakeSample(loaded); });
    }
    catch (MException const& e)
    {
        MShowError(this, e.GetMessage(), MStringT<60>());
    }
}

void MOscillatorEditorHarmonicsGenerator::TakeSample(MAudioBuffer& loaded)
{
    try
    {
        // Swapping avoids copying the audio and keeps the address of sampleBuffer, which the
        // pictures refer to. The caller's buffer is left with the previous sample.
        sampleBuffer->Swap(loaded);
        // Has to follow the swap, because only then does sampleBuffer carry the name of the new
        // file. This path is what ReloadSample uses later.
        oscillator.sampleFilePath = sampleBuffer->name;
        ResetPicture(sampleImage, sampleBuffer);
        sampleEditor->Invalidate();
        Generate(1);
        ActualiseSample();
    }
    catch (MException const& e)
    {
        MShowError(this, e.GetMessage(), MStringT<60>());
    }
}

bool MOscillatorEditorHarmonicsGenerator::SavePreset(MXmlItem& item, int number, MControl& control, char silent,
                                                     MStringT<60> const& name)
{
    // If the base class refuses, the method stops before it writes any generator settings into the
    // item.
    if (!MWindow::SavePreset(item, number, control, silent, name))
        return false;
    MXmlStore store(item, true);
    oscillator.StoreHarmonicGenerator(store);
    return true;
}

bool MOscillatorEditorHarmonicsGenerator::LoadPreset(MXmlItem& item, MControl*)
{
    MXmlStore store(item, false);
    // The same method reads and writes; the false given to the store makes it read here, where
    // SavePreset passes true.
    oscillator.StoreHarmonicGenerator(store);
    // The preset brings a path, not the audio, so the file has to be read again. This happens
    // after the settings are in, because the path comes from them, and before ActualiseSample,
    // which decides what to show by the buffer.
    ReloadSample();
    Generate(1);
    ActualiseSample();
    Initialize();
    return true;
}

// Takes its random values from the oscillator's own randomiser and not from stored presets.
void MOscillatorEditorHarmonicsGenerator::RandomizeUsingPresets()
{
    oscillator.RandomizeHarmonicGenerator(1.0);
    oscillator.HarmonicGenerator(oscillator.editedHarmonics);
    // Empties the audio so that ActualiseSample hides the graphs, the log and the analysis
    // controls. The ratio knob remains only if the oscillator still reports analysed harmonics.
    sampleBuffer->Clear();
    ActualiseSample();
    Generate(1);
    Initialize();
}
