// The signal generator's harmonics generator window on the headless rig:
// every binding and what its change triggers, the sample analyzer's
// visibility, the marker, the random seed against the shared generator's
// Python twin, the detection-mode value, the presets, and stored sample
// paths that name no readable regular file (a FIFO without a writer, a
// folder, a device, nothing).
#include "graphs/oscillator/MOscillatorEditorHarmonicsGenerator.h"

#include "DriftBuildPaths.h"
#include "buffers/MAudioBuffer.h"
#include "common/MRand.h"
#include "data/MVariant.h"
#include "controls/MControlValue.h"
#include "controls/MSwitcher.h"
#include "core/MControl.h"
#include "events/MEvent.h"
#include "graphs/MGraphEditor.h"
#include "modulators/MOscillator.h"
#include "support/gui/MControlTestRig.h"
#include "support/gui/MDialogScript.h"
#include "support/gui/MTestText.h"
#include "text/MEdit.h"
#include "text/MString.h"
#include "values/MValueEnum.h"
#include "values/MValueNumber.h"
#include "values/MValuePercents.h"
#include "values/MValueScalePower.h"
#include "xml/MXmlItem.h"
#include "xml/MXmlStore.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

namespace MOscillatorEditorHarmonicsGeneratorTest
{
using MTestText::Owned;
using MTestText::Str;
using Window = MOscillatorEditorHarmonicsGenerator;
using ModeValue = MValueEnumT<MOscillator::MHarmonicDetectionMode>;
using AveragingValue = MValueScaleSqrT<MValueNumber<double, double, 0, 0>>;

// Counts how often the edited settings are put into processing, by overriding the virtual
// InitializeByEdited. The base version still runs, so the tests see real processing state as well
// as the count.
struct Oscillator : MOscillator
{
    void InitializeByEdited() override
    {
        ++renders;
        MOscillator::InitializeByEdited();
    }
    int renders = 0;
};

// One target can be added to several events; its count is then the sum of all their firings. Scene
// relies on this for the ten parameter events.
struct Counter : MEventTarget
{
    void On(MOnNotifyParams&) { ++count; }
    int count = 0;
};

// A mono 16-bit WAV file of a sine of period samples.
void WriteSineWav(std::string const& path, int length, int period)
{
    // WAV stores numbers with the low byte first whatever the host's order, so the bytes are split
    // by hand. 48000 is 0xBB80 and goes out as 0x80, then 0xBB.
    auto u16 = [](std::ofstream& out, std::uint16_t v)
    {
        out.put(char(v & 0xff));
        out.put(char(v >> 8));
    };
    // Low half first, then high half, which keeps the whole 32-bit number in little-endian order.
    auto u32 = [&](std::ofstream& out, std::uint32_t v)
    {
        u16(out, std::uint16_t(v & 0xffff));
        u16(out, std::uint16_t(v >> 16));
    };
    std::ofstream out(path, std::ios::binary);
    // Two bytes per sample in one channel: 9000 samples give 18000 bytes.
    std::uint32_t const data = std::uint32_t(length * 2);
    out.write("RIFF", 4);
    // The RIFF size counts everything after this field: 4 bytes of "WAVE", 24 of the format chunk
    // and 8 of the data chunk's header make 36. With 9000 samples the field holds 18036.
    u32(out, 36 + data);
    // The chunk name is four characters long, so the trailing space belongs to it and the length
    // of 8 must include it.
    out.write("WAVEfmt ", 8);
    u32(out, 16);
    // Format 1 is plain PCM; the next field is the channel count. The fields up to the data chunk
    // have a fixed order and width, and together fill the 16 bytes announced above.
    u16(out, 1);
    u16(out, 1);
    u32(out, 48000);
    // Bytes per second: 48000 samples of 2 bytes each. It has to agree with the rate above and the
    // block size below.
    u32(out, 96000);
    u16(out, 2);
    u16(out, 16);
    out.write("data", 4);
    u32(out, data);
    // The peak of 16000 stays inside the 16-bit range. Negative samples pass through int16_t
    // first, so their two's complement bits reach the file unchanged. With a period of 100, sample
    // 25 is 16000 and sample 75 is -16000.
    for (int i = 0; i < length; ++i)
        u16(out, std::uint16_t(std::int16_t(std::lrint(16000.0 * std::sin(2 * std::acos(-1.0) * i / period)))));
}

// Puts the sine straight into a buffer, so a test can have a loaded sample with no file and no
// stored path behind it.
void FillSine(MAudioBuffer& buffer, int length, int period)
{
    buffer.Create(1, 48000.0, length, false);
    for (int i = 0; i < length; ++i)
        buffer.GetChannel(0)[i] = float(0.5 * std::sin(2 * std::acos(-1.0) * i / period));
}

// The window on the rig's root, owned by the rig's window, which stands in
// for the oscillator editor.
struct Scene
{
    // The prepare callback runs before the window exists, so whatever it sets is what the window's
    // constructor finds. Tests use it for states that decide the window's first layout. It may be
    // left out.
    explicit Scene(std::function<void(Oscillator&)> prepare = nullptr)
    {
        if (prepare)
            prepare(oscillator);
        // The rig's window is passed in the editor's place, so a change announced to the editor
        // shows up in editorChanges and one on the generator window itself in windowChanges.
        window = std::make_unique<Window>(oscillator, rig.gui.root, rig.Window.get(), rig.Window.get());
        window->OnChange.Add(&windowChanges, &Counter::On);
        rig.Window->OnChange.Add(&editorChanges, &Counter::On);
        MOscillatorParameterEvents& e = oscillator.parameterEvents;
        // All ten events feed one counter, so a control that fired a second parameter's event
        // besides its own would give 2 instead of 1.
        for (MEvent<MOnNotifyParams>* each : {&e.harmonicity, &e.slope, &e.fullness, &e.fundamentalMinimum, &e.sharpen,
                                              &e.noise, &e.clean, &e.compress, &e.harmonize, &e.sampleRatio})
            each->Add(&events, &Counter::On);
        // Drops whatever construction has triggered, so each test counts from zero.
        Reset();
    }
    // Members are destroyed in reverse order, which would take the counters before the window.
    // Resetting the window here ends it while its event targets, the oscillator and the rig still
    // exist.
    ~Scene() { window.reset(); }
    MControl* Find(std::string const& id) { return MDialogScript::Find(*window, id); }
    // Dereferences the result of Find directly, so the id must name a control that exists in the
    // window, even if it is hidden.
    bool Visible(std::string const& id) { return Find(id)->Has(MControl::ControlFlag::Visible); }
    void Reset()
    {
        oscillator.renders = 0;
        windowChanges.count = editorChanges.count = events.count = 0;
    }

    // The rig and the oscillator are declared before the window because the window holds
    // references into both and must not outlive them.
    MControlTestRig rig{MVector2DT<int>{200, 200}};
    Oscillator oscillator;
    std::unique_ptr<Window> window;
    Counter windowChanges, editorChanges, events;
};

enum class Kind
{
    Percents,
    Averaging,
    Mode
};

// One row per control: the id to find it by, the field it must edit, the expected range and
// default, and how many parameter events one change fires.
struct Binding
{
    char const* id;
    // A pointer to member, so the table can name a field without an oscillator at hand. It is null
    // for the two controls whose variable lies on the oscillator itself and not in the harmonics
    // set.
    double MOscillator::ParameterSetHarmonics::*field;
    Kind kind;
    double min, max, reset;
    int events;
};

TEST(MOscillatorEditorHarmonicsGeneratorTest, EveryBindingEditsItsFieldAndRegenerates)
{
    using Set = MOscillator::ParameterSetHarmonics;
    Binding const rows[] = {
        {"Harmonicity", &Set::harmonicity, Kind::Percents, -1, 1, 0.5, 1},
        {"Slope", &Set::slope, Kind::Percents, -1, 1, -0.5, 1},
        {"Fullness", &Set::fullness, Kind::Percents, 0, 1, 0.5, 1},
        {"FundamentalMinimum", &Set::fundamentalMinimum, Kind::Percents, 0, 1, 0.75, 1},
        {"Sharpen", &Set::sharpen, Kind::Percents, -1, 1, 0, 1},
        {"Noise", &Set::noise, Kind::Percents, 0, 1, 0, 1},
        {"Clean", &Set::clean, Kind::Percents, 0, 1, 0, 1},
        {"Compress", &Set::compress, Kind::Percents, 0, 1, 0, 1},
        {"Harmonize", &Set::harmonize, Kind::Percents, 0, 1, 0, 1},
        {"SampleRatio", &Set::sampleRatio, Kind::Percents, 0, 1, 1, 1},
        {"SampleAveraging", nullptr, Kind::Averaging, 1, 256, 1, 0},
        {"DetectionMode", nullptr, Kind::Mode, 0, 2, 2, 0},
    };
    // One scene serves all rows, so each row resets the counters before its own notification.
    Scene scene;
    for (Binding const& row : rows)
    {
        SCOPED_TRACE(row.id);
        auto* const control = dynamic_cast<MControlValue*>(scene.Find(row.id));
        ASSERT_NE(control, nullptr);
        MValue* const v = control->Value;
        if (row.kind == Kind::Mode)
        {
            auto* const mode = dynamic_cast<ModeValue*>(v);
            ASSERT_NE(mode, nullptr);
            EXPECT_NE(dynamic_cast<MSwitcher*>(control), nullptr);
            // The value's variable and detectionMode have different types, so the addresses are
            // compared as plain pointers. Equal addresses prove that the control edits the
            // oscillator's own field and not a copy.
            EXPECT_EQ(static_cast<void*>(mode->GetVariable()), static_cast<void*>(&scene.oscillator.detectionMode));
            // Moves away from the default, index 2, so that SetDefault has a visible effect.
            mode->SetAvailableValue(0);
            mode->SetDefault();
            EXPECT_EQ(scene.oscillator.detectionMode, MOscillator::MHarmonicDetectionMode::AccurateByPitch);
            mode->SetAvailableValue(1);
        }
        else
        {
            // A null member pointer selects sampleAveraging; otherwise the field is looked up in
            // this scene's edited harmonics.
            double* const field = row.field != nullptr ? &(scene.oscillator.editedHarmonics.*row.field)
                                                       : &scene.oscillator.sampleAveraging;
            // typeid compares the exact dynamic type, where a dynamic_cast would also accept a
            // derived class.
            if (row.kind == Kind::Percents)
                EXPECT_TRUE(typeid(*v) == typeid(MValuePercents));
            else
                EXPECT_TRUE(typeid(*v) == typeid(AveragingValue));
            auto* const number = dynamic_cast<MValueNumber<double, double, 0, 0>*>(v);
            ASSERT_NE(number, nullptr);
            EXPECT_EQ(number->GetVariable(), field);
            EXPECT_DOUBLE_EQ(number->GetMinimum(), row.min);
            EXPECT_DOUBLE_EQ(number->GetMaximum(), row.max);
            EXPECT_DOUBLE_EQ(number->GetOriginPosition(), 0.0);
            // One step is a 4000th of the range: 0.0005 for -1 to 1, 0.00025 for 0 to 1 and
            // 0.06375 for 1 to 256.
            EXPECT_DOUBLE_EQ(number->GetInc(), (row.max - row.min) * 0.00025);
            // Goes to the maximum before asking for the default: Slope is put at 1 and must come
            // back to -0.5.
            number->SetValue(row.max);
            number->SetDefault();
            EXPECT_DOUBLE_EQ(*field, row.reset) << "reset to the default";
            // A quarter of the way up the range. For the averaging this is 1 + 0.25 * 255 = 64.75,
            // and the square root of 0.25 is the ratio of 0.5 checked below.
            number->SetValue(row.min + 0.25 * (row.max - row.min));
            if (row.kind == Kind::Averaging)
            {
                EXPECT_EQ(Str(number->GetFormat()), "{0.1}x");
                EXPECT_NEAR(number->GetRatio(), 0.5, 1e-12) << "the square law";
            }
        }
        // The edits above went through the value directly. Clearing the counters leaves only the
        // effect of the single notification that follows.
        scene.Reset();
        control->ExecuteOnChangeImmediately();
        EXPECT_EQ(scene.oscillator.renders, 1) << "regenerated into processing";
        EXPECT_EQ(scene.editorChanges.count, 1) << "the editor is told";
        // The window's own change event stays silent; the change is reported through the editor
        // alone.
        EXPECT_EQ(scene.windowChanges.count, 0);
        // The ten percent controls each announce their parameter once. Averaging and detection
        // mode have no such event in the list, so 0 is expected although both still regenerate.
        EXPECT_EQ(scene.events.count, row.events);
    }
}

// With an extension attached and assignable set, a change must not render here but must still be
// announced to the editor. With assignable at 0 the same change renders once, although the
// extension pointer is still set.
TEST(MOscillatorEditorHarmonicsGeneratorTest, AnAssignableExtensionBringsSettingsIntoProcessing)
{
    Scene scene;
    // Any non-null extension counts as attached; it is never called here.
    alignas(16) static char standIn[16];
    scene.oscillator.extension = reinterpret_cast<MParameterExtOscillator*>(standIn);
    for (char assignable : {char(1), char(0)})
    {
        scene.oscillator.assignable = assignable;
        scene.Reset();
        scene.Find("Slope")->ExecuteOnChangeImmediately();
        EXPECT_EQ(scene.oscillator.renders, assignable ? 0 : 1) << int(assignable);
        EXPECT_EQ(scene.editorChanges.count, 1);
    }
    // The pointer leads to raw bytes and not to an object, so it is taken away before the scene
    // and its oscillator are destroyed.
    scene.oscillator.extension = nullptr;
}

TEST(MOscillatorEditorHarmonicsGeneratorTest, TheWindowIsBuiltAsNamed)
{
    Scene scene;
    Window& w = *scene.window;
    EXPECT_EQ(Str(w.ID), "SignalGenerator_Harmonics_Generator");
    EXPECT_EQ(Str(w.GetCaptionText()), "Harmonics generator");
    EXPECT_FALSE(w.Has(MControl::WindowFlag::SaveSubControlState));
    EXPECT_NE(MDialogScript::FindButton(w, "Close"), nullptr);
    for (char const* id : {"Generator", "PostProcessor", "SampleAnalyzer", "NewSeed", "File"})
        EXPECT_NE(scene.Find(id), nullptr) << id;
    EXPECT_EQ(Str(scene.Find("PostProcessor")->GetCaptionText()), "Post-processor");
    EXPECT_EQ(Str(scene.Find("SampleAnalyzer")->GetCaptionText()), "Sample analyzer");
    for (MGraphEditor* graph : {w.sampleEditor, w.periodEditor})
    {
        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        EXPECT_EQ(graph->MinimalClientSize, (MVector2DT<int>{250, 150}));
        // Both graphs point at the same axis object, a member of the window.
        EXPECT_EQ(graph->yAxis, &w.percentAxis);
        EXPECT_EQ(graph->rangeMinY, -1);
        EXPECT_EQ(graph->rangeMaxY, 1);
        EXPECT_EQ(graph->flags & MGraphEditor::AxisX, 0u);
    }
    EXPECT_EQ(Str(w.sampleEditor->GetCaptionText()), "Sample");
    EXPECT_EQ(Str(w.periodEditor->GetCaptionText()), "Period");
    // The marker is bound to the oscillator's field by address. That is why a test can move it by
    // writing samplePosition and then firing the marker's event.
    EXPECT_EQ(w.positionLine.value, &scene.oscillator.samplePosition);
    EXPECT_EQ(w.positionLine.stdColor, MStdColor::Red);
    EXPECT_EQ(w.logEdit->ControlType, 3) << "drawn as a panel";
}

// Three states are checked: nothing loaded, a stored analysis without audio, and loaded audio.
// Audio shows all the sample controls, a stored analysis only the ratio, and the file control is
// there even when both are missing.
TEST(MOscillatorEditorHarmonicsGeneratorTest, TheAnalyzerShowsWhatTheSampleAllows)
{
    // SampleRatio is not in this list because it follows a different rule: it also shows when only
    // sampleAvailable is set.
    char const* const sampleControls[] = {"SampleAveraging", "DetectionMode", "Log", "Sample", "SamplePeriod"};
    {
        Scene scene;
        EXPECT_TRUE(scene.Visible("File"));
        EXPECT_FALSE(scene.Visible("SampleRatio"));
        for (char const* id : sampleControls)
            EXPECT_FALSE(scene.Visible(id)) << id;
    }
    {
        Scene scene([](Oscillator& o) { o.sampleAvailable = 1; });
        EXPECT_TRUE(scene.Visible("File"));
        EXPECT_TRUE(scene.Visible("SampleRatio")) << "a stored analysis stays adjustable";
        for (char const* id : sampleControls)
            EXPECT_FALSE(scene.Visible(id)) << id;
    }
    {
        // Only the audio is supplied and sampleAvailable is left alone, so the controls appear
        // because of the buffer's content.
        Scene scene([](Oscillator& o) { FillSine(o.loadedSample, 20000, 100); });
        for (char const* id : sampleControls)
            EXPECT_TRUE(scene.Visible(id)) << id;
        EXPECT_TRUE(scene.Visible("SampleRatio"));
        // The image refers to the oscillator's buffer itself, so it has no second copy to keep in
        // step.
        EXPECT_EQ(scene.window->sampleImage.buffer, &scene.oscillator.loadedSample);
    }
}

TEST(MOscillatorEditorHarmonicsGeneratorTest, MovingTheMarkerAnalysesAgain)
{
    Scene scene([](Oscillator& o) { FillSine(o.loadedSample, 48000, 100); });
    // A loaded sample alone starts no analysis when the window is built; the log stays empty until
    // the marker moves.
    EXPECT_EQ(Str(scene.window->logEdit->GetText()), "");
    scene.oscillator.samplePosition = 0.5;
    MOnNotifyParams params(nullptr, scene.window->sampleEditor);
    scene.window->positionLine.OnChange.ExecuteImmediately(params);
    std::string const log = Str(scene.window->logEdit->GetText());
    EXPECT_EQ(log, Str(scene.oscillator.analysisStatus));
    // Searching backwards from position 0 can match only at the start, so this is a prefix test
    // and the rest of the log may vary.
    EXPECT_EQ(log.rfind("Sample was analyzed successfully.", 0), 0u) << log;
    EXPECT_EQ(scene.oscillator.sampleAvailable, 1);
    // The analysis puts its harmonics into processing, then the generator.
    EXPECT_EQ(scene.oscillator.renders, 2);
    EXPECT_EQ(scene.editorChanges.count, 1);

    // Too short a sample: the model's own complaint.
    FillSine(scene.oscillator.loadedSample, 4000, 100);
    // The same marker event now meets 4000 samples in place of 48000. The failure text replaces
    // the earlier success in the log.
    scene.window->positionLine.OnChange.ExecuteImmediately(params);
    EXPECT_EQ(Str(scene.window->logEdit->GetText()), "Sample was not loaded or is too short.");
}

// Each line of the reference file holds a generator state and the seed expected from the next
// draw. The state is set, the button's handler is called, and the oscillator's seed must match.
TEST(MOscillatorEditorHarmonicsGeneratorTest, RandomSeedTakesTheSharedGeneratorsNextDraw)
{
    std::ifstream reference(DRIFT_HARMONICS_SEED_REFERENCE);
    ASSERT_TRUE(reference.good()) << DRIFT_HARMONICS_SEED_REFERENCE;
    auto& generator = MRandT<MRandBase, unsigned int>::Global;
    // The generator is global to the process, so its state is kept here and put back after the
    // loop for whatever runs later.
    std::uint64_t const saved = generator.GetSeed();
    Scene scene;
    int cases = 0;
    std::uint64_t state = 0, expected = 0;
    // The loop ends at the end of the file or at the first text that is not a number.
    while (reference >> state >> expected)
    {
        SCOPED_TRACE(state);
        generator.SetSeed(state);
        // Already the seed that comes: it regenerates all the same.
        scene.oscillator.seed = expected;
        scene.Reset();
        MOnClickParams click;
        scene.window->OnGenerate(click);
        EXPECT_EQ(scene.oscillator.seed, expected);
        EXPECT_EQ(scene.oscillator.renders, 1);
        EXPECT_EQ(scene.editorChanges.count, 1);
        ++cases;
    }
    generator.SetSeed(saved);
    // Without this count an empty or shortened reference file would pass with few or no cases
    // checked.
    EXPECT_EQ(cases, 6);
}

// Checks the three-entry value without a window: ratio to text, text to index, stepping, and a
// variable that is out of range.
TEST(MOscillatorEditorHarmonicsGeneratorTest, TheDetectionModeValue)
{
    using Mode = MOscillator::MHarmonicDetectionMode::Enum;
    Mode mode = MOscillator::MHarmonicDetectionMode::Quick;
    // The value works directly on the local variable through the pointer, so each edit below can
    // be read back from mode.
    ModeValue value(MTypeStorage<int, int>(reinterpret_cast<int*>(&mode)));
    EXPECT_EQ(value.GetAvailableValueCount(), 3);
    struct RatioText
    {
        double ratio;
        char const* text;
    };
    // The results fit three equal bands over 0 to 1. The edges 1/3 and 2/3 go to the even indices
    // 0 and 2, the middle 0.5 is index 1, and ratios outside the range, such as -4 and 9, end at
    // the nearest entry.
    for (RatioText row :
         {RatioText{0.0, "Quick"}, RatioText{0.5, "Accurate by detection"}, RatioText{1.0, "Accurate by pitch"},
          RatioText{1.0 / 3, "Quick"}, RatioText{2.0 / 3, "Accurate by pitch"}, RatioText{-4, "Quick"},
          RatioText{9, "Accurate by pitch"}})
        EXPECT_EQ(Str(value.GetRatioText(row.ratio)), row.text) << row.ratio;
    struct Typed
    {
        char const* text;
        int index;
        double ratio;
    };
    // Names match whatever their case. Text that matches no name, such as "nonsense", selects
    // index 2, whose ratio is 1.
    for (Typed row :
         {Typed{"accurate BY Detection", 1, 0.5}, Typed{"QUICK", 0, 0.0}, Typed{"nonsense", 2, 1.0}, Typed{"", 2, 1.0}})
    {
        // Starts at index 0, so a fallback to index 2 cannot be confused with a value that was
        // left untouched.
        value.SetAvailableValue(0);
        value.SetText_(Owned(row.text));
        EXPECT_EQ(int(mode), row.index) << row.text;
        EXPECT_DOUBLE_EQ(value.GetRatio(), row.ratio) << row.text;
        // The text read back is the entry's own spelling, not the case that was typed.
        EXPECT_EQ(Str(value.GetText()), MOscillator::MHarmonicDetectionMode::Names[row.index]);
    }
    EXPECT_DOUBLE_EQ(value.ParseRatioText(Owned("Quick")), 0.0);
    EXPECT_DOUBLE_EQ(value.ParseRatioText(Owned("accurate by detection")), 0.5);
    EXPECT_DOUBLE_EQ(value.ParseRatioText(Owned("unknown")), 1.0);
    value.SetRatio(1.0 / 3);
    EXPECT_EQ(int(mode), 0) << "a half goes to the even neighbour";
    value.SetRatio(0.5);
    EXPECT_EQ(int(mode), 1);
    struct Step
    {
        int from, amount, to;
    };
    // Any nonzero amount here moves at least one entry: 1 and 4 both give one step and 8 gives
    // two. Larger amounts stop at the ends, so -12 from 2 lands on 0 and 40 leaves 2 in place,
    // while 0 changes nothing.
    for (Step row : {Step{0, 1, 1}, Step{0, 4, 1}, Step{0, 8, 2}, Step{2, -12, 0}, Step{1, 0, 1}, Step{2, 40, 2}})
    {
        value.SetAvailableValue(row.from);
        value.Increase(row.amount);
        EXPECT_EQ(int(mode), row.to) << row.from << " by " << row.amount;
    }
    // Writes an index past the last entry behind the value's back; EnsureRange must bring the
    // variable itself to 2.
    mode = MOscillator::MHarmonicDetectionMode::Enum(7);
    value.EnsureRange();
    EXPECT_EQ(int(mode), 2);
}

// A default attribute that is absent and one that is unknown differ: without the attribute the
// default is index 0, while an unrecognised name gives index 2.
TEST(MOscillatorEditorHarmonicsGeneratorTest, TheDetectionModeDefinitionReadsNames)
{
    struct Row
    {
        char const* defaultName;
        char const* valueName;
        int defaultIndex, index;
    };
    for (Row row : {Row{"quick", "ACCURATE BY DETECTION", 0, 1}, Row{nullptr, "Quick", 0, 0}, Row{"unknown", "", 2, 2}})
    {
        SCOPED_TRACE(row.valueName);
        MOscillator::MHarmonicDetectionMode::Enum mode = MOscillator::MHarmonicDetectionMode::Quick;
        ModeValue value(MTypeStorage<int, int>(reinterpret_cast<int*>(&mode)));
        MXmlItem element(MStringT<60>("value"));
        // A null name means the attribute is left out altogether, which is the case the second row
        // needs.
        if (row.defaultName != nullptr)
            element.SetAttribute(MStringAndHashT<24>(MStringT<60>("default")), MVariant(row.defaultName));
        element.SetAttribute(MStringAndHashT<24>(MStringT<60>("value")), MVariant(row.valueName));
        value.LoadDefinition(element);
        EXPECT_EQ(value.GetDefault(), row.defaultIndex);
        EXPECT_EQ(int(mode), row.index);
    }
}

TEST(MOscillatorEditorHarmonicsGeneratorTest, RandomizingDropsTheAnalysisSample)
{
    Scene scene([](Oscillator& o) { FillSine(o.loadedSample, 20000, 100); });
    ASSERT_TRUE(scene.Visible("Sample"));
    auto& generator = MRandT<MRandBase, unsigned int>::Global;
    std::uint64_t const saved = generator.GetSeed();
    // A fixed seed makes the random result repeatable. The global state is restored right after
    // the call, before any check runs.
    generator.SetSeed(424242);
    scene.window->RandomizeUsingPresets();
    generator.SetSeed(saved);
    // Randomizing must empty the buffer and also refresh the layout, so the controls that depend
    // on the audio are hidden again.
    EXPECT_EQ(scene.oscillator.loadedSample.GetLength(), 0);
    for (char const* id : {"Sample", "SamplePeriod", "Log", "SampleAveraging", "DetectionMode"})
        EXPECT_FALSE(scene.Visible(id)) << id;
    EXPECT_GE(scene.oscillator.editedHarmonics.harmonicity, -1.0);
    EXPECT_LE(scene.oscillator.editedHarmonics.harmonicity, 1.0);
    EXPECT_EQ(scene.editorChanges.count, 1);
}

// The mode starts at index 2. Four presses down give 1, 0, 0, 0 and four presses up give 1, 2, 2,
// 2, so neither end wraps round to the other.
TEST(MOscillatorEditorHarmonicsGeneratorTest, TheSwitcherStopsAtBothEnds)
{
    Scene scene([](Oscillator& o) { FillSine(o.loadedSample, 20000, 100); });
    MSwitcher& switcher = *scene.window->detectionModeSwitcher;
    MOnNotifyParams params(nullptr, &switcher);
    std::vector<int> seen;
    for (int i = 0; i < 4; ++i)
    {
        switcher.OnDownButtonClick(params);
        seen.push_back(int(scene.oscillator.detectionMode));
    }
    for (int i = 0; i < 4; ++i)
    {
        switcher.OnUpButtonClick(params);
        seen.push_back(int(scene.oscillator.detectionMode));
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 0, 0, 0, 1, 2, 2, 2}));
}

TEST(MOscillatorEditorHarmonicsGeneratorTest, PresetsRoundTripTheGeneratorSettings)
{
    Scene scene;
    // A reference to the live settings: assigning to it below changes the oscillator, and after
    // the load it shows what the preset brought back.
    MOscillator::ParameterSetHarmonics& set = scene.oscillator.editedHarmonics;
    // These fractions are exact in binary, so the values can be compared for plain equality after
    // the trip through the XML item.
    set.harmonicity = -0.25;
    set.slope = 0.125;
    set.noise = 0.5;
    set.harmonize = 0.75;
    scene.oscillator.seed = 987654321;
    scene.oscillator.detectionMode = MOscillator::MHarmonicDetectionMode::Quick;
    MXmlItem preset(MStringT<60>("Preset"));
    ASSERT_TRUE(scene.window->SavePreset(preset, 0, *scene.window, 1, MStringT<60>("Mine")));
    // Everything saved is overwritten with different values first, so the checks can succeed only
    // if LoadPreset restores the fields.
    set = MOscillator::ParameterSetHarmonics();
    scene.oscillator.seed = 0;
    scene.oscillator.detectionMode = MOscillator::MHarmonicDetectionMode::AccurateByPitch;
    scene.Reset();
    ASSERT_TRUE(scene.window->LoadPreset(preset, nullptr));
    EXPECT_EQ(set.harmonicity, -0.25);
    EXPECT_EQ(set.slope, 0.125);
    EXPECT_EQ(set.noise, 0.5);
    EXPECT_EQ(set.harmonize, 0.75);
    EXPECT_EQ(scene.oscillator.seed, 987654321u);
    EXPECT_EQ(scene.oscillator.detectionMode, MOscillator::MHarmonicDetectionMode::Quick);
    // Several fields, the seed and the mode change together, yet the load renders once and tells
    // the editor once.
    EXPECT_EQ(scene.oscillator.renders, 1);
    EXPECT_EQ(scene.editorChanges.count, 1);
}

TEST(MOscillatorEditorHarmonicsGeneratorTest, APresetWithoutAFileEmptiesTheAnalysisBuffer)
{
    // The audio is filled in directly, so no file path goes into the preset. Loading that preset
    // must then clear the buffer and not keep the old audio.
    Scene scene([](Oscillator& o) { FillSine(o.loadedSample, 20000, 100); });
    ASSERT_TRUE(scene.Visible("Sample"));
    MXmlItem preset(MStringT<60>("Preset"));
    ASSERT_TRUE(scene.window->SavePreset(preset, 0, *scene.window, 1, MStringT<60>("NoFile")));
    ASSERT_TRUE(scene.window->LoadPreset(preset, nullptr));
    EXPECT_EQ(scene.oscillator.loadedSample.GetLength(), 0);
    for (char const* id : {"Sample", "SamplePeriod", "Log", "SampleAveraging", "DetectionMode"})
        EXPECT_FALSE(scene.Visible(id)) << id;
}

// A folder of its own with a FIFO (no writer), a subfolder, a WAV file and
// a link to it.
struct Files
{
    Files()
    {
        // The process id keeps test processes that run at the same time out of each other's
        // folder.
        root = (std::filesystem::temp_directory_path() / ("drift_harmonics_generator_" + std::to_string(::getpid())))
                   .string();
        std::filesystem::remove_all(root);
        // Creates the root along with the subfolder, so it has to come before the FIFO and the
        // files. The folder's .wav name means the extension alone cannot tell it from a sample.
        std::filesystem::create_directories(root + "/folder.wav");
        fifo = root + "/fifo.wav";
        // A constructor cannot use the fatal assertions, which return from the function, so the
        // result is kept for the test to assert.
        ok = ::mkfifo(fifo.c_str(), 0600) == 0;
        WriteSineWav(root + "/tone.wav", 9000, 100);
        std::filesystem::create_symlink(root + "/tone.wav", root + "/link.wav");
    }
    // remove_all deletes the link itself and does not follow it.
    ~Files() { std::filesystem::remove_all(root); }
    std::string root, fifo;
    bool ok = false;
};

// Opening a FIFO for reading normally blocks until a writer comes, and /dev/zero never reaches an
// end, so a path must be recognised before it is read or the test would hang. A link to a regular
// file still counts as readable.
TEST(MOscillatorEditorHarmonicsGeneratorTest, StoredPathsOpenOnlyReadableRegularFiles)
{
    Files files;
    ASSERT_TRUE(files.ok);
    struct Case
    {
        std::string path;
        int length;
    };
    Case const cases[] = {
        {files.fifo, 0},
        {files.root + "/folder.wav", 0},
        {"/dev/zero", 0},
        {files.root + "/missing.wav", 0},
        {files.root + "/tone.wav", 9000},
        {files.root + "/link.wav", 9000},
    };
    for (Case const& row : cases)
    {
        SCOPED_TRACE(row.path);
        // At construction, with an empty analysis buffer.
        {
            // The path is set before the window is built, so its constructor does the loading. The
            // stored analysis is set too and must survive whether the file loads or not.
            Scene scene(
                [&](Oscillator& o)
                {
                    o.sampleFilePath = Owned(row.path);
                    o.sampleAvailable = 1;
                    o.sampleMagnitudes[1] = 0.5f;
                });
            EXPECT_EQ(scene.oscillator.loadedSample.GetLength(), row.length);
            EXPECT_EQ(scene.Visible("Sample"), row.length > 0);
            EXPECT_TRUE(scene.Visible("SampleRatio"));
            EXPECT_EQ(scene.oscillator.sampleMagnitudes[1], 0.5f) << "the stored analysis stays";
        }
        // At a preset's load, over a loaded sample.
        Scene scene([](Oscillator& o) { FillSine(o.loadedSample, 20000, 100); });
        MXmlItem preset(MStringT<60>("Preset"));
        {
            // A separate oscillator writes the preset, so the path gets into the XML without any
            // window trying to open it. The block also ends the store before the preset is read.
            MOscillator source;
            source.sampleFilePath = Owned(row.path);
            MXmlStore store(preset, true);
            source.StoreHarmonicGenerator(store);
        }
        // An unreadable sample does not make the load fail. The path is kept as stored and only
        // the audio is missing.
        EXPECT_TRUE(scene.window->LoadPreset(preset, nullptr));
        EXPECT_EQ(Str(scene.oscillator.sampleFilePath), row.path);
        // The 20000 samples from before must be gone in each case: 9000 for the file and the link,
        // 0 for the others.
        EXPECT_EQ(scene.oscillator.loadedSample.GetLength(), row.length);
        EXPECT_EQ(scene.Visible("SampleAveraging"), row.length > 0);
    }
}
} // namespace MOscillatorEditorHarmonicsGeneratorTest
