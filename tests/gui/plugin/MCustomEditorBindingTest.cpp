// The product editor's controls bound to multiparameters: a reference
// definition with one element of each bound kind over a plug-in of 28
// multiparameters gives a hand-written control tree (kind, name, rectangle
// at 1024 wide, scale pair, registration, help); the numbering error, the
// follow link, trigger and meter modes, stepped values, hide on bypass;
// the editor's action handlers and the GUI switch; the web, help and mail
// links through a stand-in xdg-open.
#include "support/gui/MDialogRecorder.h"
#include "plugin/MCustomEditor.h"

#include <optional>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "DriftBuildPaths.h"
#include "bitmap/MBitmapRepository.h"
#include "core/MCustomPluginData.h"
#include "custom/MCustomImage.h"
#include "custom/MCustomKnob.h"
#include "custom/MCustomMenu.h"
#include "custom/MCustomSlider.h"
#include "custom/MCustomSwitch.h"
#include "custom/MCustomOrderEditor.h"
#include "custom/MCustomText.h"
#include "custom/MCustomUnitDisplay.h"
#include "custom/MCustomXYPad.h"
#include "custom/MNeedle.h"
#include "tuner/MPolyTunerViewWithProcessors.h"
#include "dialogs/MDialogs.h"
#include "files/MFile.h"
#include "meters/MBarMeter.h"
#include "modulation/MMultiParameter.h"
#include "parameters/MParameter.h"
#include "plugin/MPluginGuiInstaller.h"
#include "plugin/core/CoreTestSupport.h"
#include "runtime/MException.h"
#include "support/gui/MTestGui.h"
#include "support/gui/MTestTexturedStyle.h"
#include "support/threads/MAwait.h"
#include "xml/MXmlItem.h"

namespace MCustomEditorBindingTest
{
using Multi = MAudioPlugin::MMultiParameter;
using CF = MControl::ControlFlag;

std::string Text(MStringT<60> const& text)
{
    std::string out;
    for (int i = 0; i < text.GetLength(); ++i)
        out += static_cast<char>(text[i]);
    return out;
}

// A strip of frames of width x height each, registered once under its name.
void Register(char const* name, int width, int height, int frames)
{
    MBitmapRepository& repository = MGlobalBitmapRepository();
    // The first registration of a name decides its size and frame count; later calls with other
    // numbers change nothing.
    if (repository.Get(MStringT<60>(name)) != nullptr)
        return;
    auto* item = new MBitmapOnDemand;
    // Frames are stacked downwards: 40 x 20 with two frames gives a bitmap of 40 x 40. The colour
    // written below varies with x and y, each wrapping at 256.
    item->bitmap.Create({width, height * frames});
    for (int y = 0; y < height * frames; ++y)
        for (int x = 0; x < width; ++x)
            item->bitmap.PixelAt(x, y) = MColor(std::uint8_t(x), std::uint8_t(y), 9, 255);
    item->loaded = 1;
    repository.Add(MStringT<60>(name), item);
}

// A tuner processor that counts its deletions.
int tunersDeleted = 0;
// The count goes up in the overriding destructor, so it also works when the tuner is deleted
// through a base pointer. The counter is shared by the whole program, so a test sets it to 0
// before it relies on it.
struct CountingTuner : MPolyTunerViewWithProcessors
{
    explicit CountingTuner(MControl& parent) : MPolyTunerViewWithProcessors(parent, MStringT<60>("")) {}
    ~CountingTuner() override { ++tunersDeleted; }
};

// A plug-in that counts what the handlers reach of it.
class CountingPlugin : public CorePlugin
{
public:
    // Neither override calls the base class, so in these tests the two actions do nothing but
    // count.
    void Panic() override { ++panics; }
    void InitializeEditor() override { ++editorInitializations; }
    int panics = 0;
    int editorInitializations = 0;
};

class Binding : public CoreTest
{
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        MPluginGuiInstaller::Install();
        // Twice the 1024 that the reference test finds as the editor's width, which matches the
        // scale pairs of 0.50 in its list.
        Register("BindTestBackground", 2048, 1536, 1);
        Register("BindTestStrip", 40, 20, 2);
        Register("BindTestThumb", 40, 80, 1);
        for (int i = 0; i < 28; ++i)
        {
            auto* multi = new Multi(plugin);
            // The index counts from 0 and the help text from 1: i = 4 gives index 4 and "Help 5",
            // the multiparameter that tests reach as M(5).
            multi->index = i;
            multi->info = MStringT<60>("Help ");
            multi->info << MStringT<24>(static_cast<long long>(i + 1));
            plugin.multiParameters.Add(multi);
        }
        definition.Load(MStringT<60>(DRIFT_BOUND_CONTROLS_DEFINITION));
    }
    void TearDown() override
    {
        // The editor goes while the plugin and the GUI root it was built on still exist; both are
        // members and outlive TearDown.
        delete editor;
        editor = nullptr;
        CoreTest::TearDown();
    }
    // Takes the number as a definition's "target" writes it, from 1 to 28, and does not check it.
    Multi& M(int number) { return *plugin.multiParameters[number - 1]; }
    MAudioPlugin::MCustomEditor& Make()
    {
        // Replaces the editor but keeps the plugin, so modes set on a multiparameter stay in force
        // for the next load. Pointers to controls of the previous editor are dead after this call.
        delete editor;
        editor = new MAudioPlugin::MCustomEditor(gui.root, MStringT<60>("Editor"), plugin);
        return *editor;
    }
    std::string LoadMessage(MXmlItem& root)
    {
        // Needs a Make() first, since the editor is null until then. An empty result means that
        // the load succeeded; otherwise it is the exception's text.
        try
        {
            editor->Load(&root);
        }
        catch (MException const& failure)
        {
            return Text(failure.GetMessage());
        }
        return std::string();
    }
    // A definition of one control element over the test background.
    MXmlItem& One(std::string const& attributes)
    {
        return Parsed("<plugin Background='BindTestBackground'><control " + attributes + "/></plugin>");
    }
    MXmlItem& Parsed(std::string const& xml)
    {
        // The tree is kept until the fixture goes. Each one sits in its own allocation, so
        // references returned earlier survive the growth of the vector.
        parsed.push_back(MTestTexturedStyle::ParseXml(xml));
        return *parsed.back();
    }
    MControl* Named(char const* name)
    {
        // Looks through the editor's direct children and returns the first match, or null. Bound
        // controls carry their "target" as ID, so "5" finds the control written with target='5'.
        for (int i = 0; i < editor->SubControls.GetCount(); ++i)
            if (Text(editor->SubControls[i]->ID) == name)
                return editor->SubControls[i];
        return nullptr;
    }

    MTestGui gui;
    CountingPlugin plugin;
    MXmlItem definition{MStringT<60>("plugin")};
    std::vector<std::unique_ptr<MXmlItem>> parsed;
    MAudioPlugin::MCustomEditor* editor = nullptr;
};

std::string Kind(MControl* control)
{
    // The first cast that succeeds decides. A class derived from another one in this list would
    // have to be tested before its base, or it would be reported as the base.
    if (dynamic_cast<MCustomSwitch*>(control) != nullptr)
        return "switch";
    if (dynamic_cast<MCustomKnob*>(control) != nullptr)
        return "knob";
    if (dynamic_cast<MCustomSlider*>(control) != nullptr)
        return "slider";
    if (dynamic_cast<MCustomMenu*>(control) != nullptr)
        return "menu";
    if (dynamic_cast<MCustomImage*>(control) != nullptr)
        return "image";
    if (dynamic_cast<MCustomUnitDisplay*>(control) != nullptr)
        return "units";
    return "other";
}

TEST_F(Binding, TheReferenceDefinitionGivesItsControlTree)
{
    // Set before the load, because the documentation flag of each control is decided while the
    // definition is read.
    M(4).generateDoc = 0;
    M(6).generateDoc = 0;
    Make();
    ASSERT_EQ(LoadMessage(definition), "");
    editor->InitializeControl();
    // The rectangles listed below hold for this width, so another width stops the test here
    // instead of failing on every line.
    ASSERT_EQ(editor->Size.x, 1024);
    std::vector<std::string> dump;
    for (int i = 0; i < editor->items.GetCount(); ++i)
    {
        MAudioPlugin::MCustomEditor::Item const& item = editor->items[i];
        MControl* const c = item.control;
        MParameter* const p = MParameter::GetParameterByControl(*c);
        // Compares addresses against all 28 parameters. It stays 0 for a control without a
        // parameter, since a null p equals none of them.
        int bound = 0;
        for (int n = 1; n <= 28; ++n)
            if (p == &M(n).GetParameter())
                bound = n;
        std::string line = Kind(c) + " " + Text(c->ID) + " " + std::to_string(c->Position.x) + "," +
                           std::to_string(c->Position.y) + " " + std::to_string(c->Size.x) + "x" +
                           std::to_string(c->Size.y) + " ";
        // std::to_string writes six decimals, so 0.5 becomes "0.500000" and its first four
        // characters are "0.50". A control without a scale pair shows "-".
        line += item.scale != nullptr
                    ? std::to_string(item.scale[0]).substr(0, 4) + ";" + std::to_string(item.scale[1]).substr(0, 4)
                    : std::string("-");
        line += " p" + std::to_string(bound) + " '" + Text(c->Help) + "' doc" +
                std::to_string(c->Has(CF::DocumentSubControls) ? 1 : 0);
        dump.push_back(line);
    }
    std::vector<std::string> const expected = {
        "slider 2 50,100 20x200 0.50;0.50 p2 'Help 2' doc1",
        // Follows the slider: no help of its own.
        "knob 3 50,350 64x64 0.50;0.50 p3 '' doc1",
        // "GenerateDoc" 0.
        "switch 4 200,100 20x10 0.50;0.50 p4 'Help 4' doc0",
        "menu 5 300,100 64x24 0.50;0.50 p5 'Help 5' doc1",
        // "GenerateDoc" does not matter without help.
        "image 6 400,100 20x20 - p6 '' doc1",
        "units 13 64,144 80x32 0.50;0.50 p13 'Help 13' doc1",
        // After an element of a kind that is skipped: nothing to follow.
        "knob 28 500,500 32x32 0.50;0.50 p28 'Help 28' doc1",
    };
    // Comparing the whole list also checks the number and order of the items, on which the fixed
    // indexes below rely.
    EXPECT_EQ(dump, expected);

    auto* slider = dynamic_cast<MCustomSlider*>(editor->items[0].control);
    auto* knob = dynamic_cast<MCustomKnob*>(editor->items[1].control);
    ASSERT_NE(slider, nullptr);
    ASSERT_NE(knob, nullptr);
    // The link is held at both ends: the slider knows its follower and the knob what it follows.
    // The knob keeps its own parameter for the units all the same.
    EXPECT_EQ(slider->Follower, knob);
    EXPECT_EQ(knob->Followed, slider);
    EXPECT_EQ(knob->UnitsParameter, &M(3).GetParameter());
    EXPECT_EQ(dynamic_cast<MCustomKnob*>(editor->items[6].control)->Followed, nullptr);
    // The slider works directly on the parameter's value object, so it must not own it; deleting
    // the slider would otherwise take the value away from the multiparameter.
    EXPECT_EQ(slider->Value, M(2).GetParameter().GetValue());
    EXPECT_EQ(slider->OwnsValue, 0);
    // The menu's list value, owned by the first menu of its multiparameter.
    auto* menu = dynamic_cast<MCustomMenu*>(editor->items[3].control);
    // Unlike the slider, the menu edits a separate list value. A choice therefore has to be
    // carried over to the parameter, which the steps below check.
    EXPECT_EQ(menu->Value, M(5).switcherValue.Get());
    EXPECT_EQ(menu->OwnsValue, 1);
    // A choice in the menu becomes the multiparameter's value.
    int const choices = M(5).switcherItems.GetCount();
    // With a single choice the last entry would also be the first, and reaching ratio 1.0 would
    // prove nothing.
    ASSERT_GE(choices, 2);
    menu->Value->SetAvailableValue(choices - 1);
    // Runs the change handlers at once, so the parameter can be read on the next line without
    // servicing events.
    menu->ExecuteOnChangeImmediately();
    EXPECT_DOUBLE_EQ(M(5).GetParameter().GetValue()->GetRatio(), 1.0);
    // The slider alone is registered with multiparameter 2, although the knob follows it.
    EXPECT_EQ(M(2).activeControls.GetCount(), 1);
}

TEST_F(Binding, NumbersOutsideTheMultiparametersFailTheLoad)
{
    struct Case
    {
        std::string attributes, message;
    };
    // The message gives the index, the written number minus one: '0' is reported as -1, '29' as 28
    // and '-3' as -4. Numbers from 1 to 28 are valid. In the third case the element has no "type",
    // so the name before the full stop is blank.
    std::vector<Case> const cases = {
        {"type='switch' target='0' image='BindTestStrip'",
         "Error loading control 0 of type switch.\n\nError: Control attached to multiparameter -1 by specifying '0' "
         "(mp count is 28)."},
        {"type='slider' target='29' size='10,10'",
         "Error loading control 29 of type slider.\n\nError: Control attached to multiparameter 28 by specifying "
         "'29' (mp count is 28)."},
        {"target='-3' size='10,10'",
         "Error loading control -3 of type .\n\nError: Control attached to multiparameter -4 by specifying '-3' "
         "(mp count is 28)."},
        // A kind without a control here is skipped, whatever its number.
        {"type='knob' target='99'", ""},
        {"type='gauge' target='0'", ""},
        {"target='1' size='10,10'", ""},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.attributes);
        // A new editor for each case, so that a load which failed halfway cannot affect the next
        // one.
        Make();
        EXPECT_EQ(LoadMessage(One(c.attributes)), c.message);
    }
    // Even a valid number makes no control for type='knob'. Knobs come from elements that leave
    // "type" out, as the other tests write them.
    Make();
    ASSERT_EQ(LoadMessage(One("type='knob' target='3' size='10,10'")), "");
    EXPECT_EQ(editor->items.GetCount(), 0);
}

TEST_F(Binding, ModesShapeTheControls)
{
    // Meter: a knob and a slider only display, even without "static".
    M(1).mode = MMultiParameterMode::Meter;
    Make();
    ASSERT_EQ(LoadMessage(One("target='1' size='10,10'")), "");
    EXPECT_TRUE(Named("1")->Has(CF::MouseTransparent));
    Make();
    ASSERT_EQ(LoadMessage(One("type='slider' target='1' size='10,10'")), "");
    EXPECT_TRUE(Named("1")->Has(CF::MouseTransparent));
    Make();
    // The counterpart: outside meter mode the same element takes the mouse and can be edited as
    // text, until "static" is added below.
    ASSERT_EQ(LoadMessage(One("target='2' size='10,10'")), "");
    EXPECT_FALSE(Named("2")->Has(CF::MouseTransparent));
    EXPECT_TRUE(dynamic_cast<MControlValue*>(Named("2"))->TextEditing);
    Make();
    ASSERT_EQ(LoadMessage(One("target='2' size='10,10' static='1'")), "");
    EXPECT_TRUE(Named("2")->Has(CF::MouseTransparent));

    // Stepped values are not edited as text.
    M(3).mode = MMultiParameterMode::Switch;
    // The mode is read during the load, so the multiparameter is prepared before each new editor
    // is loaded.
    Make();
    ASSERT_EQ(LoadMessage(One("type='slider' target='3' size='10,10'")), "");
    EXPECT_FALSE(dynamic_cast<MControlValue*>(Named("3"))->TextEditing);

    // Inverted meters fill from the other end.
    M(4).editorMode = 27;
    Make();
    ASSERT_EQ(LoadMessage(One("target='4' size='10,10'")), "");
    // The mode itself was left as constructed; the editor mode alone is enough to turn the filler
    // round.
    EXPECT_EQ(dynamic_cast<MCustomKnob*>(Named("4"))->FillerInverted, 1);

    // A randomising trigger shows its press and randomises on a click.
    M(5).mode = MMultiParameterMode::Trigger;
    M(5).randomizer = 1;
    Make();
    ASSERT_EQ(LoadMessage(One("type='switch' target='5' image='BindTestStrip'")), "");
    auto* trigger = dynamic_cast<MCustomSwitch*>(Named("5"));
    ASSERT_NE(trigger, nullptr);
    // At rest the switch shows ratio 0.0, whatever the parameter holds in between, and 1.0 while
    // the left button is down. Setting the flag by hand replaces a real mouse press, so no click
    // is raised.
    EXPECT_EQ(trigger->PressedStateDisplay, 1);
    EXPECT_EQ(trigger->DisplayedRatio(), 0.0);
    trigger->Set(CF::LeftPressed, true);
    EXPECT_EQ(trigger->DisplayedRatio(), 1.0) << "pressed while held";
    trigger->Set(CF::LeftPressed, false);
    // The handler is counted, not run. The trigger without a randomiser below must have none,
    // which shows that this one comes from the randomiser and not from trigger mode.
    EXPECT_EQ(trigger->OnClick.GetHandlerCount(), 1);
    M(6).mode = MMultiParameterMode::Trigger;
    Make();
    ASSERT_EQ(LoadMessage(One("type='switch' target='6' image='BindTestStrip'")), "");
    EXPECT_EQ(Named("6")->OnClick.GetHandlerCount(), 0) << "no randomiser";
}

TEST_F(Binding, HideOnBypassRegistersOncePerMultiparameter)
{
    // The event may already have handlers from the plugin itself, so the test looks at the
    // increase and not at the total.
    int const before = plugin.bypass.OnChange.GetHandlerCount();
    Make();
    MXmlItem& root = Parsed("<plugin Background='BindTestBackground'>"
                            "<control target='7' size='10,10' hideonbypass='1'/>"
                            "<control type='units' target='7' size='10,10' hideonbypass='1'/>"
                            "<control target='8' size='10,10'/></plugin>");
    ASSERT_EQ(LoadMessage(root), "");
    // Two controls of multiparameter 7 ask to be hidden, yet one handler is added. The request is
    // stored in the multiparameter, and the element of 8, which does not ask, leaves its flag at
    // 0.
    EXPECT_EQ(plugin.bypass.OnChange.GetHandlerCount(), before + 1);
    EXPECT_EQ(M(7).hideOnBypass, 1);
    EXPECT_EQ(M(8).hideOnBypass, 0);
}

TEST_F(Binding, HandlersReachThePlugin)
{
    Make();
    ASSERT_EQ(LoadMessage(definition), "");
    // The handlers are called directly with this note, so no mouse events or buttons are involved.
    MOnNotifyParams note(nullptr, editor);
    editor->OnPanic(note);
    EXPECT_EQ(plugin.panics, 1);
    // Remembered before the switch. The A/B handler must move away from it, and the copy that
    // follows must not move back.
    int const slot = plugin.customPluginData->selectedSlot;
    editor->OnAB(note);
    EXPECT_NE(plugin.customPluginData->selectedSlot, slot);
    editor->OnCopyAB(note);
    EXPECT_NE(plugin.customPluginData->selectedSlot, slot) << "a copy stays on its slot";
    // Bypass without a host interface: nothing beyond the switch.
    plugin.OnBypassChange(note);
    plugin.OnUpdateGUIAllMultiParameters(note);
    // The total since the plugin was made, so loading the definition and the handlers called
    // before must not have initialised the editor either.
    EXPECT_EQ(plugin.editorInitializations, 1);
    // The GUI switch is queued, not run inside the click.
    editor->OnSwitchGUIHandler(note);
    EXPECT_EQ(plugin.customPluginData->guiIndex, 0);
}

TEST_F(Binding, TheGuiSwitchGoesRoundTheDefinitionsGuis)
{
    // The two GUIs differ in their number of controls, one and two, so a count is enough to tell
    // which one is loaded.
    MXmlItem& guis = Parsed("<plugin GUICount='2'>"
                            "<GUI0 Background='BindTestBackground'><control target='1' size='10,10'/></GUI0>"
                            "<GUI1 Background='BindTestBackground'><control type='slider' target='2' size='10,10'/>"
                            "<control target='3' size='10,10'/></GUI1></plugin>");
    MXmlItem configuration(MStringT<60>("Configuration"));
    plugin.SaveGlobalConfiguration(configuration);
    // The plugin holds its data by a raw pointer, so the old object is deleted before the new one
    // takes its place. This comes before Make(), so no editor has been built on the data that
    // goes.
    delete plugin.customPluginData;
    plugin.customPluginData = new MAudioPlugin::MCustomPluginData;
    // Assigning through the MXmlItem base replaces the definition tree and leaves the other
    // members of the plugin data as they were constructed.
    static_cast<MXmlItem&>(*plugin.customPluginData) = guis;
    Make();
    ASSERT_EQ(LoadMessage(*plugin.customPluginData), "");
    EXPECT_EQ(editor->items.GetCount(), 1);
    MAudioPlugin::MCustomPluginData& data = *plugin.customPluginData;
    // Filled in by hand, as if the first GUI had contained an analyzer and tuners. The switch must
    // empty these slots and reset the counter; slot 15 makes sure that the clearing does not stop
    // early.
    data.analyzersActive = 1;
    data.analyzers[3].Set(new MSpectralAnalyzerAdvancedT<float, 1024>());
    data.tunerViews[15].Set(new CountingTuner(*editor));
    tunersDeleted = 0;
    MOnNotifyParams note(nullptr, editor);
    std::vector<int> counts;
    for (int i = 0; i < 2; ++i)
    {
        // The handler only queues the switch, since it would otherwise delete controls during
        // their own click. ServiceEvents then carries it out.
        editor->OnSwitchGUIHandler(note);
        ServiceEvents();
        counts.push_back(editor->items.GetCount());
        // Each child must belong to an item; a higher count would mean that controls of the
        // previous GUI were left in the editor.
        EXPECT_EQ(editor->SubControls.GetCount(), counts.back());
    }
    // Starting from GUI0 with one control, the first switch loads GUI1 with two and the second
    // returns to GUI0 with one.
    EXPECT_EQ(counts, (std::vector<int>{2, 1}));
    EXPECT_EQ(data.analyzersActive, 0);
    EXPECT_EQ(data.analyzers[3].Get(), nullptr);
    EXPECT_EQ(data.tunerViews[15].Get(), nullptr);
    // The tuner goes with the first switch, and the second one must not delete it again.
    EXPECT_EQ(tunersDeleted, 1);
    EXPECT_EQ(plugin.customPluginData->guiIndex, 0) << "the loader takes the index modulo the count";
    MXmlItem stored;
    // The configuration keeps the index before it is reduced: two switches store "2", while the
    // loader takes 2 modulo 2 and works with 0.
    plugin.LoadGlobalConfiguration(stored, 0);
    EXPECT_EQ(Text(stored.GetAttribute(MStringT<24>("GUI"), MStringT<60>())), "2");
    // The knob of GUI0 is registered again, and the slider of GUI1 has taken itself off
    // multiparameter 2 when it was deleted.
    EXPECT_EQ(M(1).activeControls.GetCount(), 1);
    EXPECT_EQ(M(2).activeControls.GetCount(), 0);
    // Fifty switches in all leave exactly one GUI's controls (and, under the
    // sanitizers, nothing leaked or used after it went).
    for (int i = 2; i < 50; ++i)
    {
        editor->OnSwitchGUIHandler(note);
        ServiceEvents();
    }
    // Fifty is even, so the round ends on GUI0 with its single knob. Multiparameter 3 belongs to
    // GUI1 and must have no control left.
    EXPECT_EQ(editor->items.GetCount(), 1);
    EXPECT_EQ(editor->SubControls.GetCount(), 1);
    EXPECT_EQ(M(1).activeControls.GetCount(), 1);
    EXPECT_EQ(M(3).activeControls.GetCount(), 0);
}

// A stand-in xdg-open found first on PATH that writes its arguments, one
// per line, into a log; each call waits for its line.
class Links : public Binding
{
protected:
    void SetUp() override
    {
        Binding::SetUp();
        // A writable array, because mkdtemp replaces the six X in place with the name it chose.
        char pattern[] = "/tmp/drift-links-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        // The unnamed stream is closed at the end of the statement, so the script is complete
        // before it can be started. The script collects its lines in log.tmp and then renames it,
        // so a reader that sees "log" finds all arguments in it.
        std::ofstream(dir + "/xdg-open") << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> '" << dir
                                         << "/log.tmp'\nmv '" << dir << "/log.tmp' '" << dir << "/log'\n";
        // A file without execute permission could not be started from PATH.
        chmod((dir + "/xdg-open").c_str(), 0755);
        if (char const* path = std::getenv("PATH"))
            oldPath = path;
        // The directory comes first so that the script hides an installed xdg-open. The system
        // directories stay because the script itself needs mv.
        setenv("PATH", (dir + ":/usr/bin:/bin").c_str(), 1);
    }
    void TearDown() override
    {
        // PATH belongs to the whole process, so it is put back before anything else; later tests
        // would otherwise search a directory that is gone.
        setenv("PATH", oldPath.c_str(), 1);
        // The overload with an error code reports a failed removal there instead of throwing out
        // of TearDown.
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
        Binding::TearDown();
    }
    // The arguments of the next call.
    std::string Next()
    {
        std::string const log = dir + "/log";
        // The opener is a separate process, so its log appears some time after the handler has
        // returned.
        MAwait([&] { return std::filesystem::exists(log); });
        std::ifstream in(log);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Removed so that the following call waits for a new log. The tests open the same address
        // twice in a row, and an old file would pass for the second call.
        std::filesystem::remove(log);
        return text;
    }

    // The plug-in "DRFT" with a definition of the test background and the
    // given "www" and, unless empty, "email"; then its editor.
    void MakeWithLinks(char const* www, char const* email)
    {
        plugin.InitializePluginID(MStringT<60>("DRFT"), MStringT<60>("Fx"));
        MXmlItem root(MStringT<60>("plugin"));
        root.SetAttribute(MStringT<24>("Background"), MVariant("BindTestBackground"));
        root.SetAttribute(MStringT<24>("www"), MVariant(www));
        // An empty string means that the attribute is left out altogether, which is the case in
        // which the mail handler falls back to the vendor's address.
        if (email[0] != 0)
            root.SetAttribute(MStringT<24>("email"), MVariant(email));
        delete plugin.customPluginData;
        plugin.customPluginData = new MAudioPlugin::MCustomPluginData;
        static_cast<MXmlItem&>(*plugin.customPluginData) = root;
        // The definition is not loaded, so there are no controls; the link handlers need nothing
        // but the attributes of the plugin data.
        Make();
    }

    std::string dir, oldPath;
};

TEST_F(Links, WebHelpAndMailOpenTheDefinitionsAddresses)
{
    MakeWithLinks("https://example.com/drift", "");
    MOnNotifyParams note(nullptr, editor);
    editor->OnWWW(note);
    // The script ends each argument with a newline, so a single line also shows that the address
    // arrived as one argument.
    EXPECT_EQ(Next(), "https://example.com/drift\n");
    // Without "wwwhelp" the help link is "www".
    editor->OnWWWHelp(note);
    EXPECT_EQ(Next(), "https://example.com/drift\n");
    // Changed without making a new editor: the handler must look the attribute up at each call
    // instead of remembering it.
    plugin.customPluginData->SetAttribute(MStringT<24>("wwwhelp"), MVariant("https://example.com/help"));
    editor->OnWWWHelp(note);
    EXPECT_EQ(Next(), "https://example.com/help\n");
    // Without "email": the vendor's address, the plug-in's ID as subject.
    editor->OnEmail(note);
    EXPECT_EQ(Next(), "mailto:" + std::string(MCompanyEmail) + "?subject=DRFT\n");
    plugin.customPluginData->SetAttribute(MStringT<24>("email"), MVariant("help@example.com"));
    editor->OnEmail(note);
    EXPECT_EQ(Next(), "mailto:help@example.com?subject=DRFT\n");
}
// Without any xdg-open on PATH the link buttons show what could not be
// opened, with the address, instead of doing nothing.
TEST_F(Links, WithoutAnOpenerTheLinkButtonsShowTheAddress)
{
    // Static, so that the lambda below can add to it without a capture. It is cleared because a
    // static keeps its contents when the test is repeated in one process.
    static std::vector<std::string> shown;
    shown.clear();
    // Held in an optional so that recording can be ended by reset() before the results are
    // compared.
    std::optional<MDialogRecorder> recorder;
    recorder.emplace(nullptr, [](MControl*, MContent& content, MStringT<60> const&)
                     { shown.push_back(Text(content.GetText())); });
    // Removing the script is not enough, since the fixture's PATH also names /usr/bin, where a
    // real opener may be installed. With the empty directory as the whole PATH there is nothing to
    // find.
    std::filesystem::remove(dir + "/xdg-open");
    setenv("PATH", dir.c_str(), 1);
    MakeWithLinks("https://example.com/drift", "help@example.com");
    MOnNotifyParams note(nullptr, editor);
    editor->OnWWW(note);
    editor->OnWWWHelp(note);
    editor->OnEmail(note);
    recorder.reset();
    std::string const web = "No web browser could be started. The address is:\n\nhttps://example.com/drift";
    // The web text comes twice because the help link falls back to "www". For mail the bare
    // address is shown, without "mailto:" or the subject.
    EXPECT_EQ(shown, (std::vector<std::string>{
                         web, web, "No mail program could be started. The address is:\n\nhelp@example.com"}));
}

TEST_F(Binding, ABankPadOverFourBanksIsCircularWithTheBankNames)
{
    M(1).mode = MMultiParameterMode::Banks;
    M(1).SetBankCount(4);
    M(1).bankNames[0] = MStringT<60>("Room");
    // Left empty on purpose: the second corner must then be labelled with the letter of its bank,
    // "B", while the named banks keep their names.
    M(1).bankNames[1] = MStringT<60>();
    M(1).bankNames[2] = MStringT<60>("Hall");
    M(1).bankNames[3] = MStringT<60>("Plate");
    M(1).xyPad = 1;
    Make();
    ASSERT_EQ(LoadMessage(One("type='xypad' target='1' target2='2' image='BindTestThumb' size='100,100'")), "");
    auto* pad = dynamic_cast<MCustomXYPad*>(Named("1"));
    ASSERT_NE(pad, nullptr);
    // The pad edits two parameters, one per axis: "target" supplies Value and "target2" MaxValue.
    // Its ID and help come from the first.
    EXPECT_EQ(pad->Value, M(1).GetParameter().GetValue());
    EXPECT_EQ(pad->MaxValue, M(2).GetParameter().GetValue());
    ASSERT_EQ(pad->GetCornerCount(), 4);
    std::vector<std::string> labels;
    for (MContent const& corner : pad->CornerContents)
        labels.push_back(Text(corner.GetText()));
    EXPECT_EQ(labels, (std::vector<std::string>{"Room", "B", "Hall", "Plate"}));
    EXPECT_EQ(Text(pad->Help), "Help 1");

    // Without "XYPad4Banks" the corners stay unlabelled.
    M(1).xyPad = 0;
    Make();
    ASSERT_EQ(LoadMessage(One("type='xypad' target='1' target2='2' image='BindTestThumb' size='100,100'")), "");
    EXPECT_TRUE(dynamic_cast<MCustomXYPad*>(Named("1"))->CornerContents[0].GetText().IsEmpty());
    Make();
    // The first number is valid and names the control in the message, while the second is the one
    // rejected: '29' becomes index 28, just past the last of 28.
    EXPECT_EQ(LoadMessage(One("type='xypad' target='1' target2='29' image='BindTestThumb' size='10,10'")),
              "Error loading control 1 of type xypad.\n\nError: XY pad attached to multiparameter 28 by specifying "
              "'29' (mp count is 28).");
}

TEST_F(Binding, EnableParametersNameOneMultiparameterPerItem)
{
    // Multiparameter 5 may already have handlers of its own, so the test compares with the count
    // before the load.
    int const before = M(5).GetParameter().OnChange.GetHandlerCount();
    Make();
    // Commas and semicolons both separate numbers, so this is one list of four for the four items.
    ASSERT_EQ(LoadMessage(One("type='order' target='3' items='a;b;c;d' size='100,20' enableparams='5,6;7,8'")), "");
    auto* order = dynamic_cast<MCustomOrderEditor*>(Named("3"));
    ASSERT_NE(order, nullptr);
    EXPECT_EQ(order->Plugin, &plugin);
    // Asserted before the loop, which would read past the end of a shorter list.
    ASSERT_EQ(order->EnableParameters.size(), 4u);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(order->EnableParameters[std::size_t(k)], &M(5 + k).GetParameter()) << k;
    EXPECT_EQ(M(5).GetParameter().OnChange.GetHandlerCount(), before + 1);
    // The same multiparameter for several items repaints the editor once.
    Make();
    ASSERT_EQ(LoadMessage(One("type='order' target='3' items='a;b;c' size='100,20' enableparams='9;9;9'")), "");
    EXPECT_EQ(M(9).GetParameter().OnChange.GetHandlerCount(), 1);
    struct Case
    {
        char const* numbers;
        char const* message;
    };
    // Three numbers for four items fail on the count. The other two lists have the right length
    // and fail on the number outside 1 to 28, again reported minus one.
    for (Case const& c : {Case{"5;6;7", "Order has incorrect number of enableparams."},
                          Case{"5;6;7;29", "Control attached to multiparameter 28 (mp count is 28)."},
                          Case{"5;0;7;8", "Control attached to multiparameter -1 (mp count is 28)."}})
    {
        SCOPED_TRACE(c.numbers);
        Make();
        EXPECT_EQ(LoadMessage(One(std::string("type='order' target='3' items='a;b;c;d' size='100,20' enableparams='") +
                                  c.numbers + "'")),
                  std::string("Error loading control 3 of type order.\n\nError: ") + c.message);
    }
}

TEST_F(Binding, ATextOutOfRangeIsUnboundAndNeedleAndSetBind)
{
    int const before = plugin.bypass.OnChange.GetHandlerCount();
    Make();
    // For a text, unlike the other bound kinds, a number out of range is not an error. There is
    // then no multiparameter to hide, so "hideonbypass" must add no handler.
    ASSERT_EQ(LoadMessage(One("type='text' target='999' size='40,10' text='Reverb' hideonbypass='1'")), "");
    auto* text = dynamic_cast<MCustomText*>(Named("999"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(MParameter::GetParameterByControl(*text), nullptr);
    EXPECT_TRUE(text->Help.IsEmpty());
    EXPECT_EQ(plugin.bypass.OnChange.GetHandlerCount(), before);
    Make();
    ASSERT_EQ(LoadMessage(One("type='text' target='4' size='40,10' text='Reverb'")), "");
    EXPECT_EQ(MParameter::GetParameterByControl(*Named("4")), &M(4).GetParameter());
    // A text gets no help even when it is bound; the same holds for the set element at the end of
    // this test.
    EXPECT_TRUE(Named("4")->Help.IsEmpty());

    Make();
    ASSERT_EQ(LoadMessage(One("type='needle' target='11' pos='100,100' size='50,50' center='120,120' min='100,120' "
                              "max='140,120'")),
              "");
    auto* needle = dynamic_cast<MNeedle*>(Named("11"));
    ASSERT_NE(needle, nullptr);
    // The definition gives the centre in the editor's coordinates and the needle keeps it relative
    // to its own corner: 120 - 100 = 20 on both axes.
    EXPECT_EQ(needle->Center, MVector2DT<int>(20, 20));
    // The addresses are compared because the needle must refer to the parameter's own value; an
    // equal copy would not follow later changes.
    EXPECT_EQ(&needle->Value, M(11).GetParameter().GetValue());
    EXPECT_EQ(MParameter::GetParameterByControl(*needle), &M(11).GetParameter());
    Make();
    ASSERT_EQ(LoadMessage(One("type='set' target='12' value='1' size='10,10'")), "");
    auto* set = dynamic_cast<MCustomSet*>(Named("12"));
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->Parameter, &M(12).GetParameter());
    EXPECT_TRUE(set->Help.IsEmpty());
}

TEST_F(Binding, AMetersRangeFollowsItsMultiparametersValue)
{
    M(9).mode = MMultiParameterMode::Meter;
    M(10).mode = MMultiParameterMode::Meter;
    M(10).editorMode = 27;
    Make();
    MXmlItem& root = Parsed("<plugin Background='BindTestBackground'>"
                            "<control type='meter' target='9' size='8,60' color1='FF0000' linesize='4'/>"
                            "<control type='meter' target='10' size='8,60'/></plugin>");
    ASSERT_EQ(LoadMessage(root), "");
    auto* normal = dynamic_cast<MBarMeter*>(Named("9"));
    auto* inverted = dynamic_cast<MBarMeter*>(Named("10"));
    ASSERT_NE(normal, nullptr);
    ASSERT_NE(inverted, nullptr);
    EXPECT_EQ(normal->LineSize, 4);
    EXPECT_EQ(normal->Size, MVector2DT<int>(8, 60));
    EXPECT_EQ(normal->Text, nullptr);
    // The meter shows the value without being a control of the parameter, so a lookup by control
    // finds nothing.
    EXPECT_EQ(MParameter::GetParameterByControl(*normal), nullptr) << "not registered";
    ASSERT_EQ(normal->Ranges.size(), 1u);
    ASSERT_EQ(inverted->Ranges.size(), 1u);
    auto* a = dynamic_cast<MBarMeter::Range2Colors*>(normal->Ranges[0]);
    auto* b = dynamic_cast<MBarMeter::Range2Colors*>(inverted->Ranges[0]);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // "color1" is given and "color2" is not, so the second colour must come out as opaque black.
    EXPECT_EQ(a->OverrideColor1, MColor(255, 0, 0, 255));
    EXPECT_EQ(a->OverrideColor2, MColor(0, 0, 0, 255));
    EXPECT_DOUBLE_EQ(a->Threshold, 8.0 / 9.0);
    EXPECT_DOUBLE_EQ(b->Threshold, 0.5);
    // A normal meter covers the part from 0 to the value, an inverted one the part from the value
    // to 1. At 0.25 that is 0 to 0.25 and 0.25 to 1. The second value shows that both follow a
    // change.
    for (double v : {0.25, 0.75})
    {
        SCOPED_TRACE(v);
        for (int n : {9, 10})
        {
            M(n).GetParameter().GetValue()->SetRatio(v);
            MOnNotifyParams params(nullptr, nullptr);
            // Notifies at once, so the meters have been told of the new value before their ranges
            // are read.
            M(n).GetParameter().OnChange.ExecuteImmediately(params);
        }
        // Nothing is painted in this test, so the preparation for a paint is called by hand before
        // Start and Value are checked.
        a->PreparePaint();
        b->PreparePaint();
        EXPECT_DOUBLE_EQ(a->Start, 0.0);
        EXPECT_DOUBLE_EQ(a->Value, v);
        EXPECT_DOUBLE_EQ(b->Start, v);
        EXPECT_DOUBLE_EQ(b->Value, 1.0);
    }
    Make();
    // Multiparameter 9 is valid here, so the failure comes from the missing "size" and not from
    // the number.
    EXPECT_EQ(LoadMessage(One("type='meter' target='9'")),
              "Error loading control 9 of type meter.\n\nError: Could not find required attribute (size).");
}

} // namespace MCustomEditorBindingTest
