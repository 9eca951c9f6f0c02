// The signal generator's advanced settings window on the headless rig: every
// binding (field, value kind, range, origin, default, what a change
// triggers), the enable switches, the sample controls, the harmonic item
// events, the presets and the shared "Show position" flag.
#include "graphs/oscillator/MOscillatorEditorAdvanced.h"

#include "buffers/MAudioBuffer.h"
#include "controls/MCheckBox.h"
#include "controls/MControlValue.h"
#include "core/MCaptionButton.h"
#include "core/MCaptionButtonEnable.h"
#include "core/MControl.h"
#include "events/MEvent.h"
#include "graphs/envelope/MEnvelopeEditorControl.h"
#include "modulators/MOscillator.h"
#include "support/gui/MControlTestRig.h"
#include "support/gui/MDialogScript.h"
#include "support/gui/MTestText.h"
#include "text/MString.h"
#include "values/MValueNumber.h"
#include "values/MValuePercents.h"
#include "xml/MXmlItem.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <set>
#include <string>
#include <typeinfo>
#include <vector>

namespace MOscillatorEditorAdvancedTest
{
using MTestText::Str;
using Window = MOscillatorEditorAdvanced;

// An oscillator that counts the renders of its edited settings.
struct Oscillator : MOscillator
{
    // Counts first and then does the real work, so the window under test still sees a properly
    // rendered oscillator.
    void InitializeByEdited() override
    {
        ++renders;
        MOscillator::InitializeByEdited();
    }
    int renders = 0;
};

// One target for both event signatures. The item events also leave the last index in item, which
// stays at -1 until the first of them arrives.
struct Counter : MEventTarget
{
    void On(MOnNotifyParams&) { ++count; }
    void OnItem(MOnItemParams<int>& params)
    {
        ++count;
        item = params.Item;
    }
    int count = 0;
    int item = -1;
};

// The window on the rig's root, owned by the rig's window, with counters on
// its change event and the oscillator's setting events.
struct Scene
{
    explicit Scene(double highlight = -1.0, bool transform = false)
    {
        // The highlight position and the transform switch are set before the window is built,
        // because its constructor decides from them whether to offer the "Position" box and
        // whether "Transformations" opens collapsed. The default of -1.0 means no highlight
        // position.
        oscillator.highlightPosition.store(highlight);
        oscillator.settingsNormal.transformEnable = transform ? 1 : 0;
        window = std::make_unique<Window>(oscillator, rig.gui.root, rig.Window.get());
        window->OnChange.Add(&changes, &Counter::On);
        MOscillatorParameterEvents& e = oscillator.parameterEvents;
        // The plain setting events share one counter, so a test sees how many fired but not which;
        // the harmonic events below get a counter each, since their index matters.
        for (MEvent<MOnNotifyParams>* each :
             {&e.phase, &e.skew, &e.fullSkew, &e.halve, &e.invert, &e.customSampleDepth, &e.postScale, &e.postAdd})
            each->Add(&events, &Counter::On);
        e.shapeHarmonicLevels.Add(&levels, &Counter::OnItem);
        e.shapeHarmonicPhases.Add(&phases, &Counter::OnItem);
        // Renders during the set-up above do not count; tests start from zero.
        oscillator.renders = 0;
    }
    MControl* Find(std::string const& id) { return MDialogScript::Find(*window, id); }
    // Clears the counts only. The item of a counter keeps its last index, so it says something
    // only together with a count above zero.
    void Reset()
    {
        oscillator.renders = 0;
        changes.count = events.count = levels.count = phases.count = 0;
    }

    // Members are destroyed in reverse order: the window goes before the oscillator it edits, and
    // both go before the rig it stands on.
    MControlTestRig rig{MVector2DT<int>{200, 200}};
    Oscillator oscillator;
    std::unique_ptr<Window> window;
    Counter changes, events, levels, phases;
};

// Tells the binding test which control and value to expect. Check is a check box over a char; the
// others are value controls over a double, showing percents, percents of the CO kind, or degrees.
enum class Kind
{
    Check,
    Percents,
    PercentsCO,
    Degrees
};

// One expected row of the binding test: the value's range, the origin's position within it, the
// default, and how many renders and setting events a single change causes.
struct Binding
{
    char const* id;
    Kind kind;
    double min, max, origin, reset;
    int renders;
    int events;
    // The harmonic item events: level 0 / phase 1, -1 for neither.
    int harmonic;
};

// Demands the exact class; a dynamic_cast would also accept a class derived from T. The null test
// comes first because typeid of a dereferenced null pointer throws std::bad_typeid.
template <class T>
bool Is(MValue* value)
{
    return value != nullptr && typeid(*value) == typeid(T);
}

// The bound field of every control, by id.
void* Field(MOscillator& o, Window& w, std::string const& id)
{
    // The result is a char* for the check boxes and a double* for the rest, and the caller casts
    // it by the row's kind. Most settings live in the edited set, but "1" is bound to
    // settingsNormal and "Position" to a flag of the window itself.
    MOscillator::ParameterSetNormal& s = o.editedNormal;
    if (id == "Normalize")
        return &o.normalize;
    if (id == "Invert")
        return &o.invert;
    if (id == "Crossfading")
        return &o.interpolateShapeChanges;
    if (id == "Position")
        return &w.showPosition;
    if (id == "Interpolate10")
        return &o.interpolate10;
    if (id == "Depth")
        return &s.customSampleDepth;
    if (id == "Phase")
        return &s.phase;
    if (id == "Skew")
        return &s.skew;
    if (id == "FullSkew")
        return &s.fullSkew;
    if (id == "Halve")
        return &s.halve;
    if (id == "1")
        return &o.settingsNormal.fundamental;
    if (id == "Offset")
        return &s.postAdd;
    if (id == "Scale")
        return &s.postScale;
    // The first character is the harmonic's number and the arrays start at harmonic 2: "5" gives
    // harmonicLevels[3] and "5phase" gives harmonicPhases[3]. An unknown id such as "Load" gives a
    // number beyond 8 and ends in null, which the test reports.
    int const n = id[0] - '0';
    if (n >= 2 && n <= 8)
        return id.size() == 1 ? &s.harmonicLevels[n - 2] : &s.harmonicPhases[n - 2];
    return nullptr;
}

std::vector<Binding> Bindings()
{
    // The last three columns are renders, setting events and harmonic kind. "Invert" both renders
    // and fires its event, "Position" does neither, and "1" renders directly without an event. An
    // origin of 0.5 in a range of -1 to 1 is the middle, which is the value 0.
    std::vector<Binding> rows = {
        {"Normalize", Kind::Check, 0, 1, 0, 0, 1, 0, -1},        {"Invert", Kind::Check, 0, 1, 0, 0, 1, 1, -1},
        {"Crossfading", Kind::Check, 0, 1, 0, 0, 1, 0, -1},      {"Position", Kind::Check, 0, 1, 0, 0, 0, 0, -1},
        {"Interpolate10", Kind::Check, 0, 1, 0, 0, 1, 0, -1},    {"Depth", Kind::Percents, 0, 1, 0, 0, 0, 1, -1},
        {"Phase", Kind::Degrees, -1, 1, 0.5, 0, 0, 1, -1},       {"Skew", Kind::PercentsCO, -1, 1, 0.5, 0, 0, 1, -1},
        {"FullSkew", Kind::PercentsCO, -1, 1, 0.5, 0, 0, 1, -1}, {"Halve", Kind::PercentsCO, -1, 1, 0.5, 0, 0, 1, -1},
        {"1", Kind::PercentsCO, -1, 1, 0.5, 1, 1, 0, -1},        {"Offset", Kind::PercentsCO, -1, 1, 0.5, 0, 0, 1, -1},
        {"Scale", Kind::Percents, 0, 10, 0, 1, 0, 1, -1},
    };
    // Static because the rows keep only the c_str() pointers; with a local vector they would
    // dangle once the function returns.
    static std::vector<std::string> const ids = []
    {
        std::vector<std::string> names;
        for (int n = 2; n <= 8; ++n)
        {
            names.push_back(std::to_string(n));
            names.push_back(std::to_string(n) + "phase");
        }
        return names;
    }();
    for (std::string const& id : ids)
    {
        // Only the phase ids are longer than one character. Phases run from 0 to 1 with their
        // origin at the start, levels from -1 to 1 with it in the middle. Neither is expected to
        // render or to fire a plain setting event, only its own harmonic item event.
        bool const phase = id.size() > 1;
        rows.push_back({id.c_str(), phase ? Kind::Degrees : Kind::PercentsCO, phase ? 0.0 : -1.0, 1, phase ? 0 : 0.5, 0,
                        0, 0, phase ? 1 : 0});
    }
    return rows;
}

TEST(MOscillatorEditorAdvancedTest, EveryBindingEditsItsFieldAndTriggersWhatItShould)
{
    // The "Position" box writes the flag every generator shares: it is put
    // back for the tests that come after this one in the same process.
    struct KeepSharedFlag
    {
        bool const saved = MOscillator::ShowHighlightPosition.load();
        ~KeepSharedFlag() { MOscillator::ShowHighlightPosition.store(saved); }
    } const keep;
    // Any highlight position from 0 up makes the window offer the "Position" box, which the table
    // includes.
    Scene scene(0.25);
    scene.oscillator.settingsNormal.customSamplePresent = 1;
    for (Binding const& row : Bindings())
    {
        SCOPED_TRACE(row.id);
        MControl* const control = scene.Find(row.id);
        ASSERT_NE(control, nullptr);
        void* const field = Field(scene.oscillator, *scene.window, row.id);
        ASSERT_NE(field, nullptr);
        // Placed before the edits, so a render or event that fires as early as SetCheck or
        // SetValue is counted as well.
        scene.Reset();
        if (row.kind == Kind::Check)
        {
            auto* const box = dynamic_cast<MCheckBox*>(control);
            ASSERT_NE(box, nullptr);
            char& bound = *static_cast<char*>(field);
            // Flips whatever the field holds, so the row does not depend on the box's initial
            // state.
            char const before = bound;
            box->SetCheck(char(before ? 0 : 1));
            EXPECT_NE(bound, before) << "the box edits the field";
        }
        else
        {
            auto* const value = dynamic_cast<MControlValue*>(control);
            ASSERT_NE(value, nullptr);
            MValue* const v = value->Value;
            switch (row.kind)
            {
            case Kind::Percents:
                EXPECT_TRUE(Is<MValuePercents>(v));
                break;
            case Kind::PercentsCO:
                EXPECT_TRUE(Is<MValuePercentsCO>(v));
                break;
            default:
                EXPECT_TRUE(Is<MValueDegrees01>(v));
                break;
            }
            // The exact class is settled above; this common base gives access to the range, the
            // steps and the variable.
            auto* const number = dynamic_cast<MValueNumber<double, double, 0, 0>*>(v);
            ASSERT_NE(number, nullptr);
            // Compares addresses: the control must edit the oscillator's own field, not a copy of
            // it.
            EXPECT_EQ(number->GetVariable(), static_cast<double*>(field));
            EXPECT_DOUBLE_EQ(number->GetMinimum(), row.min);
            EXPECT_DOUBLE_EQ(number->GetMaximum(), row.max);
            EXPECT_DOUBLE_EQ(number->GetOriginPosition(), row.origin);
            // A step is 1/4000 of the range: 0.0005 for -1 to 1, and 0.0025 for the 0 to 10 of
            // "Scale". The largest step is ten times that.
            double const step = (row.max - row.min) * 0.00025;
            EXPECT_DOUBLE_EQ(number->GetInc(), step);
            EXPECT_DOUBLE_EQ(number->GetMaxInc(), 10 * step);
            number->SetValue(row.max);
            EXPECT_DOUBLE_EQ(*static_cast<double*>(field), row.max);
            number->SetDefault();
            EXPECT_DOUBLE_EQ(*static_cast<double*>(field), row.reset) << "reset to the default";
            // Leaves the value off its default and off both ends before the change is fired: 0.5
            // in a range of -1 to 1, 7.5 for "Scale".
            number->SetValue(row.min + (row.max - row.min) * 0.75);
        }
        // Fires the change at once instead of leaving it to the event queue, so the counts can be
        // read on the next lines.
        control->ExecuteOnChangeImmediately();
        EXPECT_EQ(scene.oscillator.renders, row.renders);
        EXPECT_EQ(scene.events.count, row.events);
        EXPECT_EQ(scene.changes.count, 1) << "every change reaches the window's change event";
        // A level row must fire the level event once and the phase event not at all, a phase row
        // the reverse, and the other rows neither.
        EXPECT_EQ(scene.levels.count, row.harmonic == 0 ? 1 : 0);
        EXPECT_EQ(scene.phases.count, row.harmonic == 1 ? 1 : 0);
    }
}

TEST(MOscillatorEditorAdvancedTest, OpeningWritesNothingIntoTheModel)
{
    // Built by hand instead of through Scene, because the values have to be in the model before
    // the window opens.
    MControlTestRig rig(MVector2DT<int>{200, 200});
    Oscillator oscillator;
    // These values differ from the defaults in the binding table, so a window that wrote its
    // defaults while opening would be noticed.
    oscillator.editedNormal.postScale = 3.5;
    oscillator.editedNormal.phase = -0.25;
    oscillator.settingsNormal.fundamental = 0.5;
    oscillator.editedNormal.harmonicPhases[2] = 0.125;
    oscillator.editedNormal.skew = 4.0; // outside the range: clamped
    Window window(oscillator, rig.gui.root, rig.Window.get());
    // The values are exact in binary, so plain equality also rules out a round trip through a
    // rounded display value.
    EXPECT_EQ(oscillator.editedNormal.postScale, 3.5);
    EXPECT_EQ(oscillator.editedNormal.phase, -0.25);
    EXPECT_EQ(oscillator.settingsNormal.fundamental, 0.5);
    EXPECT_EQ(oscillator.editedNormal.harmonicPhases[2], 0.125);
    // The one expected write: 4.0 lies above the maximum of 1 and comes back as 1.0.
    EXPECT_EQ(oscillator.editedNormal.skew, 1.0);
    EXPECT_EQ(oscillator.renders, 0) << "opening renders nothing";
    EXPECT_EQ(Str(window.ID), "SignalGenerator_AdvancedSettings");
    EXPECT_EQ(Str(window.GetCaptionText()), "Advanced settings");
    EXPECT_EQ(window.MinimalClientSize.x, 300);
    EXPECT_FALSE(window.Has(MControl::WindowFlag::SaveSubControlState));
    EXPECT_NE(MDialogScript::FindButton(window, "Close"), nullptr);
    for (char const* id : {"Left", "Right", "Settings", "CustomSample", "Shape", "Harmonics", "PostProcessing",
                           "Transformations", "Transform", "AmplitudeTransform", "Load", "Clear"})
        EXPECT_NE(MDialogScript::Find(window, id), nullptr) << id;
}

TEST(MOscillatorEditorAdvancedTest, PositionIsOfferedOnlyWithAHighlightPosition)
{
    // 0.0 is the boundary case: it is a valid position, and only a negative value means none.
    for (double position : {-1.0, 0.0, 0.5})
    {
        Scene scene(position);
        EXPECT_EQ(scene.Find("Position") != nullptr, position >= 0.0) << position;
        // Counts the direct children of "Settings" only. Without "Position" the four boxes are
        // "Normalize", "Invert", "Crossfading" and "Interpolate10".
        int boxes = 0;
        MControl* const settings = scene.Find("Settings");
        for (int i = 0; i < settings->SubControls.GetCount(); ++i)
            boxes += dynamic_cast<MCheckBox*>(&*settings->SubControls[i]) != nullptr;
        EXPECT_EQ(boxes, position >= 0.0 ? 5 : 4);
    }
}

TEST(MOscillatorEditorAdvancedTest, ShowPositionStoresTheSharedFlag)
{
    bool const saved = MOscillator::ShowHighlightPosition.load();
    // Set before the window is built, since the window takes its own copy of the flag when it
    // opens.
    MOscillator::ShowHighlightPosition.store(true);
    {
        Scene scene(0.0);
        EXPECT_EQ(scene.window->showPosition, 1);
        auto* const box = dynamic_cast<MCheckBox*>(scene.Find("Position"));
        ASSERT_NE(box, nullptr);
        // SetCheck changes only the window's copy; the shared flag follows when the change event
        // is executed.
        box->SetCheck(char(0));
        EXPECT_TRUE(MOscillator::ShowHighlightPosition.load()) << "stored on the change, not before";
        box->ExecuteOnChangeImmediately();
        EXPECT_FALSE(MOscillator::ShowHighlightPosition.load());
        box->SetCheck(char(1));
        box->ExecuteOnChangeImmediately();
        EXPECT_TRUE(MOscillator::ShowHighlightPosition.load());
    }
    MOscillator::ShowHighlightPosition.store(saved);
}

// Returns the first enable switch in the control's caption, or null if it has none. Other caption
// buttons, such as "Wrap", are passed over by their class.
MCaptionButton* EnableOf(MControl& control)
{
    for (int i = 0; i < control.UserCaptionButtons.GetCount(); ++i)
        if (dynamic_cast<MCaptionButtonEnable*>(control.UserCaptionButtons[i]) != nullptr)
            return control.UserCaptionButtons[i];
    return nullptr;
}

// Stands in for a click: the switch flips first and OnClick runs afterwards, so a handler that
// reads the button finds the new state. The button is passed as the event's item.
void Toggle(MCaptionButton& button)
{
    button.SetSwitched(!button.IsSwitched());
    MOnItemParams<MCaptionButton*> params(nullptr, nullptr, 0, &button);
    button.OnClick.ExecuteImmediately(params);
}

TEST(MOscillatorEditorAdvancedTest, EnableSwitchesEnableTheirTargetsAndRender)
{
    Scene scene;
    MControl* const post = scene.Find("PostProcessing");
    MControl* const offset = scene.Find("Offset");
    MControl* const scale = scene.Find("Scale");
    // The scene leaves post-processing switched off, so its two controls start out disabled.
    EXPECT_FALSE(offset->IsEnabled());
    EXPECT_FALSE(scale->IsEnabled());
    MCaptionButton* const enable = EnableOf(*post);
    ASSERT_NE(enable, nullptr);
    Toggle(*enable);
    EXPECT_EQ(scene.oscillator.editedNormal.postEnable, 1);
    EXPECT_TRUE(offset->IsEnabled());
    EXPECT_TRUE(scale->IsEnabled());
    EXPECT_EQ(scene.oscillator.renders, 1);
    EXPECT_EQ(scene.changes.count, 1);

    // Pairs a curve editor's id with the model flag that its enable switch must set.
    struct Curve
    {
        char const* id;
        char* flag;
    };
    for (Curve curve : {Curve{"Transform", &scene.oscillator.settingsNormal.transformEnable},
                        Curve{"AmplitudeTransform", &scene.oscillator.settingsNormal.amplitudeTransformEnable}})
    {
        SCOPED_TRACE(curve.id);
        MControl* const editor = scene.Find(curve.id);
        // Searched from the editor, not from the window, because both curve editors hold a graph
        // under this same id.
        MControl* const graph = MDialogScript::Find(*editor, "EnvelopeEditorGraph");
        ASSERT_NE(graph, nullptr);
        EXPECT_FALSE(graph->IsEnabled());
        // Drops the counts of the switch before, so each toggle must account for exactly one
        // render and one change.
        scene.Reset();
        Toggle(*EnableOf(*editor));
        EXPECT_EQ(*curve.flag, 1);
        EXPECT_TRUE(graph->IsEnabled());
        EXPECT_EQ(scene.oscillator.renders, 1);
        EXPECT_EQ(scene.changes.count, 1);
    }

    // Found by name, as this button is not the enable switch that EnableOf looks for.
    MCaptionButton* wrap = nullptr;
    for (int i = 0; i < post->UserCaptionButtons.GetCount(); ++i)
        if (Str(post->UserCaptionButtons[i]->Name) == "Wrap")
            wrap = post->UserCaptionButtons[i];
    ASSERT_NE(wrap, nullptr);
    scene.Reset();
    Toggle(*wrap);
    EXPECT_EQ(scene.oscillator.editedNormal.postWrap, 1);
    EXPECT_EQ(scene.oscillator.renders, 1);
    EXPECT_EQ(scene.changes.count, 1);
}

TEST(MOscillatorEditorAdvancedTest, TransformationsOpenCollapsedUnlessATransformIsOn)
{
    for (bool on : {false, true})
    {
        // The switch goes in through the constructor, because the collapsed state is decided while
        // the window is being built.
        Scene scene(-1.0, on);
        EXPECT_EQ(scene.Find("Transformations")->IsCollapsed(), !on) << on;
        EXPECT_TRUE(scene.Find("Transformations")->Has(MControl::ControlFlag::Collapsable));
        EXPECT_TRUE(scene.Find("Settings")->Has(MControl::ControlFlag::Collapsable));
    }
}

TEST(MOscillatorEditorAdvancedTest, SampleControlsFollowTheCustomSample)
{
    Scene scene;
    MControl* const depth = scene.Find("Depth");
    MControl* const clear = scene.Find("Clear");
    EXPECT_FALSE(depth->IsEnabled());
    EXPECT_FALSE(clear->IsEnabled());
    EXPECT_TRUE(scene.Find("Load")->IsEnabled());

    MAudioBuffer sample;
    sample.Create(1, 48000.0, 100, false);
    // One full sine period over the 100 samples, with acos(-1) as pi: sample 25 is 1 and sample 75
    // is -1.
    for (int i = 0; i < 100; ++i)
        sample.GetChannel(0)[i] = float(std::sin(2 * std::acos(-1.0) * i / 100.0));
    scene.oscillator.LoadCustomSample(sample);
    // Loading into the oscillator does not go through the window, so the window is told
    // separately; the two calls together must render once.
    scene.window->CustomSampleChanged();
    EXPECT_TRUE(depth->IsEnabled());
    EXPECT_TRUE(clear->IsEnabled());
    EXPECT_EQ(scene.oscillator.renders, 1);
    EXPECT_EQ(scene.changes.count, 0) << "deferred";
    // The change event is queued, and pumping the rig delivers it.
    scene.rig.Pump();
    EXPECT_EQ(scene.changes.count, 1);

    // A value other than the default, so that the check after clearing can tell a kept depth from
    // a reset one.
    scene.oscillator.editedNormal.customSampleDepth = 0.4;
    MOnClickParams click;
    scene.window->OnClearCustomSample(click);
    EXPECT_FALSE(depth->IsEnabled());
    EXPECT_FALSE(clear->IsEnabled());
    EXPECT_EQ(scene.oscillator.settingsNormal.customSamplePresent, 0);
    EXPECT_EQ(scene.oscillator.editedNormal.customSampleDepth, 0.4) << "Depth keeps its value";
}

TEST(MOscillatorEditorAdvancedTest, CancellingTheSampleDialogChangesNothing)
{
    Scene scene;
    {
        MDialogScript script(scene.rig.gui.system);
        // The answer is scripted before the handler is called, and what was seen is read right
        // after it, so the dialog opens and closes within that one call.
        script.CloseBox();
        MOnClickParams click;
        scene.window->OnLoadCustomSample(click);
        // Must stop the test when no dialog was seen, since the next line reads the first entry.
        ASSERT_EQ(script.seen.size(), 1u);
        EXPECT_EQ(script.seen[0].caption, "Load a custom sample");
    }
    EXPECT_EQ(scene.oscillator.settingsNormal.customSamplePresent, 0);
    EXPECT_EQ(scene.oscillator.renders, 0);
    EXPECT_FALSE(scene.Find("Depth")->IsEnabled());
}

TEST(MOscillatorEditorAdvancedTest, HarmonicFiveFiresIndexThree)
{
    Scene scene;
    // The item events count from harmonic 2, so harmonic 5 reports index 3 for its level and its
    // phase alike. Each id fires into its own counter, so the index seen for one cannot be left
    // over from the other.
    for (char const* id : {"5", "5phase"})
    {
        scene.Reset();
        scene.Find(id)->ExecuteOnChangeImmediately();
        Counter const& fired = std::string(id) == "5" ? scene.levels : scene.phases;
        Counter const& quiet = std::string(id) == "5" ? scene.phases : scene.levels;
        EXPECT_EQ(fired.count, 1) << id;
        EXPECT_EQ(fired.item, 3) << id;
        EXPECT_EQ(quiet.count, 0) << id;
    }
}

// Collects the names of the direct children only. Being a set, it shows whether a name occurs but
// not how often.
std::set<std::string> Children(MXmlItem& item)
{
    std::set<std::string> names;
    for (MXmlItem* child = item.GetFirstSubItem(); child != nullptr; child = child->GetNext())
        names.insert(Str(child->GetName()));
    return names;
}

TEST(MOscillatorEditorAdvancedTest, PresetsHoldTheAdvancedSettingsOnly)
{
    Scene scene;
    {
        MXmlItem preset(MStringT<60>("Preset"));
        // With everything at its default neither section is written; their absence is what the
        // loading of an empty preset below relies on.
        ASSERT_TRUE(scene.window->SavePreset(preset, 0, *scene.window, 1, MStringT<60>("Defaults")));
        std::set<std::string> const names = Children(preset);
        EXPECT_EQ(names.count("Operations"), 0u);
        EXPECT_EQ(names.count("CustomSample"), 0u);
    }
    // The first two edits are there to bring out "Operations", the next two to bring out
    // "CustomSample".
    scene.oscillator.editedNormal.halve = 0.5;
    scene.oscillator.editedNormal.harmonicLevels[3] = -0.25;
    scene.oscillator.settingsNormal.customSamplePresent = 1;
    scene.oscillator.editedNormal.customSampleDepth = 0.75;
    MXmlItem preset(MStringT<60>("Preset"));
    ASSERT_TRUE(scene.window->SavePreset(preset, 0, *scene.window, 1, MStringT<60>("Changed")));
    EXPECT_EQ(Children(preset).count("Operations"), 1u);
    EXPECT_EQ(Children(preset).count("CustomSample"), 1u);

    // Undone before loading, so the values checked afterwards can only have come from the preset.
    scene.oscillator.editedNormal.halve = 0;
    scene.oscillator.editedNormal.harmonicLevels[3] = 0;
    scene.oscillator.settingsNormal.customSamplePresent = 0;
    scene.Reset();
    ASSERT_TRUE(scene.window->LoadPreset(preset, nullptr));
    EXPECT_EQ(scene.oscillator.editedNormal.halve, 0.5);
    EXPECT_EQ(scene.oscillator.editedNormal.harmonicLevels[3], -0.25);
    EXPECT_EQ(scene.oscillator.settingsNormal.customSamplePresent, 1);
    EXPECT_TRUE(scene.Find("Depth")->IsEnabled());
    // Several settings and the sample come back, yet the whole load renders once.
    EXPECT_EQ(scene.oscillator.renders, 1);

    // A preset without children loads successfully and means defaults. Unlike the "Clear" button,
    // which keeps the depth, it also sets the sample's depth back to 0.
    MXmlItem without(MStringT<60>("Preset"));
    ASSERT_TRUE(scene.window->LoadPreset(without, nullptr));
    EXPECT_EQ(scene.oscillator.settingsNormal.customSamplePresent, 0) << "no CustomSample: the sample goes";
    EXPECT_EQ(scene.oscillator.editedNormal.customSampleDepth, 0.0);
    EXPECT_FALSE(scene.Find("Depth")->IsEnabled());
}

TEST(MOscillatorEditorAdvancedTest, OutsideChangesReachTheWindowUntilItGoes)
{
    auto rig = std::make_unique<MControlTestRig>(MVector2DT<int>{200, 200});
    // Declared outside the window's block so that it outlives the window and can still fire its
    // event afterwards.
    Oscillator oscillator;
    {
        Window window(oscillator, rig->gui.root, rig->Window.get());
        MOnNotifyParams params(nullptr, nullptr);
        // The result is true because the open window is listening to the group.
        EXPECT_TRUE(oscillator.parameterEvents.advancedShapeGroup.ExecuteImmediately(params));
    }
    // Gone with the window: firing the group reaches nothing.
    MOnNotifyParams params(nullptr, nullptr);
    // The result is ignored. The check is that the call returns at all: a handler left behind by
    // the window would run on a destroyed object.
    oscillator.parameterEvents.advancedShapeGroup.ExecuteImmediately(params);
    SUCCEED();
}
} // namespace MOscillatorEditorAdvancedTest
