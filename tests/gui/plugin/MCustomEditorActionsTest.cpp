// The product editor's controls that are not bound to a multiparameter: a
// definition with every keyword, a note button and a lock over a plug-in of
// 28 multiparameters gives a hand-written control tree (kind, name,
// rectangle at 1024 wide, scale pair, tag 0, value, handlers); each
// button's event reaches its action (the links through a stand-in
// xdg-open); the bypass switch, the note button
// and the lock at work; the load failures of the three; fifty GUI switches
// over a definition with every kind.
#include "plugin/MCustomEditor.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "MPluginServices.h"
#include "bitmap/MBitmapRepository.h"
#include "core/MAudioPluginInterface.h"
#include "core/MCustomPluginData.h"
#include "custom/MCustomKnob.h"
#include "custom/MCustomSwitch.h"
#include "events/MEvent.h"
#include "events/MSystemEventParams.h"
#include "midi/MMIDINoteParams.h"
#include "modulation/MMultiParameter.h"
#include "plugin/MCustomPresetName.h"
#include "plugin/MPluginGuiInstaller.h"
#include "plugin/core/CoreTestSupport.h"
#include "runtime/MException.h"
#include "support/gui/MTestGui.h"
#include "support/gui/MTestTexturedStyle.h"
#include "support/threads/MAwait.h"
#include "xml/MXmlItem.h"

namespace MCustomEditorActionsTest
{
using Multi = MAudioPlugin::MMultiParameter;
using CF = MControl::ControlFlag;
using Ev = MSystemEventParams;

// Narrows each character to a char, which is enough for the plain ASCII names and messages
// compared here.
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
    // The repository is global and outlives a test, so every SetUp after the first returns here. A
    // name keeps the size of its first registration.
    if (repository.Get(MStringT<60>(name)) != nullptr)
        return;
    auto* item = new MBitmapOnDemand;
    // Frames are stacked downwards: ActTestStrip with 40 x 20 and two frames becomes a bitmap of
    // 40 x 40.
    item->bitmap.Create({width, height * frames});
    for (int y = 0; y < height * frames; ++y)
        for (int x = 0; x < width; ++x)
            item->bitmap.PixelAt(x, y) = MColor(std::uint8_t(x), std::uint8_t(y), 7, 255);
    // The pixels have just been filled in, so the item is marked as loaded. It is then handed to
    // the repository and not deleted here.
    item->loaded = 1;
    repository.Add(MStringT<60>(name), item);
}

Ev Event(Ev::Type type, MVector2DT<int> pos)
{
    Ev event;
    event.type = type;
    event.pos = pos;
    return event;
}

// A host interface that counts the bypass states it is sent.
class BypassHost : public RecordingInterface
{
public:
    // Stored as int, so the states compare and print as numbers and not as characters.
    void SendBypassAutomation(char on) override { bypassSent.push_back(on); }
    std::vector<int> bypassSent;
};

// A plug-in that counts what the handlers reach of it.
class CountingPlugin : public CorePlugin
{
public:
    void Panic() override { ++panics; }
    // Keeps a copy of the parameters, so they can be checked after the call has returned. The base
    // handling is not called, and no note is really performed.
    void ProcessNotePerform(MMIDINoteParams& params, char) override { played.push_back(params); }
    int panics = 0;
    std::vector<MMIDINoteParams> played;
};

// Every keyword, a note button and a lock; design size 2048 x 1536.
char const* const Reference = "<plugin Background='ActTestBackground'>"
                              "<control target='a' pos='0,0' image='ActTestStrip'/>"
                              "<control target='b' pos='100,0' image='ActTestStrip'/>"
                              "<control target='copyab' pos='200,0' size='30,30'/>"
                              "<control type='slider' target='undo' pos='300,0' image='ActTestStrip'/>"
                              "<control target='redo' pos='400,0' image='ActTestStrip'/>"
                              "<control target='www' pos='500,0' image='ActTestStrip'/>"
                              "<control target='help' pos='600,0' image='ActTestStrip'/>"
                              "<control target='email' pos='700,0' image='ActTestStrip'/>"
                              "<control target='random' pos='800,0' image='ActTestStrip'/>"
                              "<control target='presetprev' pos='0,100' image='ActTestStrip'/>"
                              "<control target='presetnext' presetid='Bass' pos='100,100' image='ActTestStrip'/>"
                              "<control target='panic' pos='200,100' image='ActTestStrip'/>"
                              "<control target='menu' pos='300,100' image='ActTestStrip'/>"
                              "<control target='bypass' pos='400,100' image='ActTestStrip'/>"
                              "<control target='oversampling' pos='500,100' image='ActTestStrip' count='4'/>"
                              "<control target='gui' pos='600,100' image='ActTestStrip'/>"
                              "<control target='presets' pos='700,100' size='100,20'/>"
                              "<control target='unknown' pos='800,100' image='ActTestStrip' static='1' "
                              "sortindex='3'/>"
                              "<control type='generatenote' target='Note' note='60' pos='0,200' image='ActTestOne' "
                              "count='1' static='1' sortindex='5'/>"
                              "<control type='lock' target='3,5' pos='100,200' image='ActTestStrip' count='1' "
                              "static='1'/>"
                              "</plugin>";

// Each test builds its editor with Make and fills it through LoadMessage, then finds controls by
// target with Named and drives them with Click or with events. The plug-in, host and parsed
// definitions stay in place for the whole test, while the editor may be replaced many times.
class Actions : public CoreTest
{
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        MPluginGuiInstaller::Install();
        // The background gives the design size. The editor comes up 1024 wide, so everything
        // placed on this one is halved.
        Register("ActTestBackground", 2048, 1536, 1);
        Register("ActTestStrip", 40, 20, 2);
        Register("ActTestOne", 40, 40, 1);
        for (int i = 0; i < 28; ++i)
        {
            auto* multi = new Multi(plugin);
            // The index counts from 0, while definitions, locks and presets number the
            // multiparameters from 1. M(3) is therefore the one with index 2.
            multi->index = i;
            plugin.multiParameters.Add(multi);
        }
        plugin.customPluginData = new MAudioPlugin::MCustomPluginData;
        // The empty preset ID already holds place 0, so Drums becomes 1 and Bass 2. The tags of
        // the preset buttons show these places.
        plugin.customPluginData->AddPresetID(MStringT<60>("Drums"));
        plugin.customPluginData->AddPresetID(MStringT<60>("Bass"));
        plugin.hostInterface = &host;
    }
    void TearDown() override
    {
        // The editor goes first, while the plug-in its controls refer to is still whole.
        delete editor;
        editor = nullptr;
        // The host is declared after the plug-in and so destroyed before it. Without this the
        // plug-in would keep a pointer to a dead object.
        plugin.hostInterface = nullptr;
        CoreTest::TearDown();
    }
    // Takes the number as written in a definition, 1 to 28, without checking the range.
    Multi& M(int number) { return *plugin.multiParameters[number - 1]; }
    MAudioPlugin::MCustomPluginData& Data() { return *plugin.customPluginData; }
    // Deletes the previous editor first, so references to its controls end here. The new one stays
    // empty until LoadMessage loads a definition.
    MAudioPlugin::MCustomEditor& Make()
    {
        delete editor;
        editor = new MAudioPlugin::MCustomEditor(gui.root, MStringT<60>("Editor"), plugin);
        return *editor;
    }
    // An empty string means the load succeeded. Only an MException is turned into its text, and
    // another kind of exception ends the test.
    std::string LoadMessage(MXmlItem& root)
    {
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
    // The parsed item is owned by the fixture until the test ends. The vector holds pointers, so a
    // returned reference stays valid when later definitions are added.
    MXmlItem& Parsed(std::string const& xml)
    {
        parsed.push_back(MTestTexturedStyle::ParseXml(xml));
        return *parsed.back();
    }
    MXmlItem& One(std::string const& attributes)
    {
        return Parsed("<plugin Background='ActTestBackground'><control " + attributes + "/></plugin>");
    }
    // Finds the first direct child with this ID, which is the control's target. Gives null when
    // there is none or when it is not a switch, and most callers dereference the result without a
    // check.
    MCustomSwitch* Named(char const* name)
    {
        for (int i = 0; i < editor->SubControls.GetCount(); ++i)
            if (Text(editor->SubControls[i]->ID) == name)
                return dynamic_cast<MCustomSwitch*>(editor->SubControls[i]);
        return nullptr;
    }
    // The control's click, as a release over it raises it.
    void Click(MControl& control)
    {
        MOnClickParams record(nullptr, &control, {1, 1});
        // The handlers run before this returns, so their effect can be checked at once. The GUI
        // switch is the exception, as it waits for ServiceEvents.
        control.OnClick.ExecuteImmediately(record);
    }

    MTestGui gui;
    CountingPlugin plugin;
    BypassHost host;
    std::vector<std::unique_ptr<MXmlItem>> parsed;
    MAudioPlugin::MCustomEditor* editor = nullptr;
};

// A dash stands for no tag, to keep it apart from a tag of 0, which the button for the empty
// preset ID really has.
std::string Tag(MControl& control)
{
    long long value = 0;
    if (!MPluginControlServices::Installed.Get()->GetControlTag(control, 0, value))
        return "-";
    return std::to_string(value);
}

TEST_F(Actions, TheReferenceDefinitionGivesItsControlTree)
{
    // Out of range on purpose, like the bypass value below, and set before the load so that the
    // load has to bring both back to 1.
    M(3).lockSwitch = 7;
    *plugin.bypass.GetVariable() = 2;
    Make();
    ASSERT_EQ(LoadMessage(Parsed(Reference)), "");
    editor->InitializeControl();
    // Half of the design width of 2048. The rectangles below rest on this, so the test stops here
    // if it differs.
    ASSERT_EQ(editor->Size.x, 1024);
    MAudioPlugin::MCustomPluginData& data = Data();
    std::vector<std::string> dump;
    // Items come in the order of the definition, which is why the checks after the dump can
    // address the preset name button as 16 and the keyword without an action as 17.
    for (int i = 0; i < editor->items.GetCount(); ++i)
    {
        MAudioPlugin::MCustomEditor::Item const& item = editor->items[i];
        auto* s = dynamic_cast<MCustomKnob*>(item.control);
        ASSERT_NE(s, nullptr) << i;
        // The value is told by its address: one of the two slot switches, the oversampling value,
        // or any other as "own". A star is added when the control owns the value and so has to
        // delete it.
        std::string value = "none";
        if (s->Value == &data.slotSwitches[0])
            value = "A";
        else if (s->Value == &data.slotSwitches[1])
            value = "B";
        else if (s->Value == &data.oversampling)
            value = "oversampling";
        else if (s->Value != nullptr)
            value = "own";
        std::string line = Text(s->ID) + " " + std::to_string(s->Position.x) + "," + std::to_string(s->Position.y) +
                           " " + std::to_string(s->Size.x) + "x" + std::to_string(s->Size.y) + " ";
        // Four characters turn "0.500000" into "0.50". A dash marks an item without a scale pair
        // of its own.
        line += item.scale != nullptr ? std::to_string(item.scale[0]).substr(0, 4) : std::string("-");
        line += " " + std::to_string(s->ScalePair.x).substr(0, 4) + " tag" + Tag(*s) + " " + value +
                (s->OwnsValue != 0 ? "*" : "") + " click" + std::to_string(s->OnClick.GetHandlerCount()) + " change" +
                std::to_string(s->OnChange.GetHandlerCount()) + " sort" + std::to_string(int(s->SortIndex)) +
                (s->Has(CF::MouseTransparent) ? " static" : "");
        dump.push_back(line);
    }
    // The numbers are half those of the definition: position 100,0 becomes 50,0, and a strip frame
    // of 40 x 20 becomes 20 x 10. The oversampling control splits the same 40 x 40 strip into 4
    // frames of 40 x 10, which gives 20 x 5. The lock asks for count 1 and still gets 20 x 10, as
    // it keeps two frames.
    std::vector<std::string> const expected = {
        "a 0,0 20x10 - 1.00 tag- A click1 change0 sort0",
        "b 50,0 20x10 - 1.00 tag- B click1 change0 sort0",
        "copyab 100,0 15x15 - 1.00 tag- none click1 change0 sort0",
        // "type" does not matter for a keyword.
        "undo 150,0 20x10 - 1.00 tag- none click1 change0 sort0",
        "redo 200,0 20x10 - 1.00 tag- none click1 change0 sort0",
        "www 250,0 20x10 - 1.00 tag- none click1 change0 sort0",
        "help 300,0 20x10 - 1.00 tag- none click1 change0 sort0",
        "email 350,0 20x10 - 1.00 tag- none click1 change0 sort0",
        "random 400,0 20x10 - 1.00 tag- none click1 change0 sort0",
        // The empty preset ID is the first; "Bass" the third.
        "presetprev 0,50 20x10 - 1.00 tag0 none click1 change0 sort0",
        "presetnext 50,50 20x10 - 1.00 tag2 none click1 change0 sort0",
        "panic 100,50 20x10 - 1.00 tag- none click1 change0 sort0",
        "menu 150,50 20x10 - 1.00 tag- none click1 change0 sort0",
        // The plug-in's own handler, then the bypass parameter's.
        "bypass 200,50 20x10 - 1.00 tag- own* click0 change2 sort0",
        "oversampling 250,50 20x5 - 1.00 tag- oversampling click0 change1 sort0",
        "gui 300,50 20x10 - 1.00 tag- none click1 change0 sort0",
        // The preset name button: its own clicks, no value, and the
        // editor's scale pair for its text, unlike the other action buttons.
        "presets 350,50 50x10 0.50 0.50 tag- none click0 change0 sort0",
        // A keyword without an action: a switch.
        "unknown 400,50 20x10 - 1.00 tag- none click0 change0 sort3 static",
        // "static" and "sortindex" do not apply to a note button.
        "Note 0,100 20x20 0.50 0.50 tag60 own* click0 change1 sort0",
        "3,5 50,100 20x10 0.50 0.50 tag- own* click0 change0 sort0 static",
    };
    EXPECT_EQ(dump, expected);

    // The cast shows that the preset name button is a class of its own, while the unknown keyword
    // further down falls back to a plain switch.
    auto const* presets = dynamic_cast<MAudioPlugin::MCustomPresetName*>(editor->items[16].control);
    ASSERT_NE(presets, nullptr);
    EXPECT_EQ(&presets->GetPlugin(), static_cast<MAudioPlugin*>(&plugin));
    EXPECT_EQ(Text(presets->GetPresetID()), "");
    EXPECT_EQ(presets->SquareFrames, 0);
    EXPECT_EQ(dynamic_cast<MCustomSwitch*>(editor->items[17].control) != nullptr, true);

    // A stored bypass of 2 reads 1; the lock state is clamped the same way.
    EXPECT_EQ(*plugin.bypass.GetVariable(), 1);
    EXPECT_DOUBLE_EQ(Named("bypass")->Value->GetRatio(), 1.0);
    EXPECT_EQ(M(3).lockSwitch, 1);
    EXPECT_EQ(MParameter::GetParameterByControl(*Named("bypass")), &plugin.bypass);
    // All the numbers of a lock share the switch of the first one. For "3,5" both 3 and 5 point at
    // the switch of 3, and 4 stays free because the text is a list and not a range.
    EXPECT_EQ(M(3).valueLock, &M(3).lockSwitch);
    EXPECT_EQ(M(5).valueLock, &M(3).lockSwitch);
    EXPECT_EQ(M(4).valueLock, nullptr);
    for (int n = 1; n <= 28; ++n)
        EXPECT_EQ(M(n).activeControls.GetCount(), 0) << n;
}

TEST_F(Actions, EachButtonReachesItsAction)
{
    // Starts from an empty stored configuration, so that the GUI index read further down can only
    // come from this test's click.
    MXmlItem configuration(MStringT<60>("Configuration"));
    plugin.SaveGlobalConfiguration(configuration);
    MAudioPlugin::MCustomPluginData& data = Data();
    // Only the XML part of the plug-in's data is replaced and its slots and presets stay. The
    // definition has to remain there, because the GUI switch loads it again later in the test.
    static_cast<MXmlItem&>(data) = Parsed(Reference);
    Make();
    ASSERT_EQ(LoadMessage(data), "");
    ASSERT_EQ(data.selectedSlot, 0);
    // The two clicks move the selection from slot 0 to 1 and back to 0, so slot 0 is the current
    // one for the copy below.
    Click(*Named("a"));
    EXPECT_EQ(data.selectedSlot, 1);
    Click(*Named("b"));
    EXPECT_EQ(data.selectedSlot, 0);

    // A copy puts the current slot's preset names into the other slot.
    data.presetNames[1][2] = MStringT<60>("Other");
    Click(*Named("copyab"));
    // "INIT" is the name held by slot 0, and it replaces the "Other" just written to slot 1.
    EXPECT_EQ(Text(data.presetNames[1][2]), "INIT");

    Click(*Named("panic"));
    EXPECT_EQ(plugin.panics, 1);

    // Randomising records an undo step first; undo goes back and redo
    // forward along the history.
    plugin.undoEnabled = 1;
    Click(*Named("random"));
    ASSERT_EQ(plugin.undoHistory.GetCount(), 1);
    // Stores the present state as well, which puts the position at the end of the history. From
    // there undo has a step to go back and redo a step to return.
    plugin.UndoStoreSettings(1);
    ASSERT_EQ(plugin.undoHistory.GetPosition(), plugin.undoHistory.GetCount());
    Click(*Named("undo"));
    EXPECT_LT(plugin.undoHistory.GetPosition(), plugin.undoHistory.GetCount());
    Click(*Named("redo"));
    EXPECT_EQ(plugin.undoHistory.GetPosition(), plugin.undoHistory.GetCount());
    // Turned off again so that the steps below add nothing to the history.
    plugin.undoEnabled = 0;

    // Oversampling choice 2: factor 4.
    MCustomSwitch& oversampling = *Named("oversampling");
    // Four choices lie at 0, 1/3, 2/3 and 1, so a ratio of 2/3 is choice 2. Factor 4 is found at
    // index 3 of the plug-in's own parameter.
    oversampling.Value->SetRatio(2.0 / 3.0);
    oversampling.ExecuteOnChangeImmediately();
    EXPECT_EQ(data.oversampling.GetValue(), 2);
    EXPECT_EQ(plugin.oversamplingNormal.GetIndex(), 3);

    // The GUI switch runs after the click: the next index is stored and
    // the (only) GUI loaded again.
    Click(*Named("gui"));
    MXmlItem stored;
    plugin.LoadGlobalConfiguration(stored, 0);
    // Still empty, because the click has only queued the switch. Replacing the controls at once
    // would delete the button while its own click is being handled.
    EXPECT_EQ(Text(stored.GetAttribute(MStringT<24>("GUI"), MStringT<60>())), "");
    ServiceEvents();
    plugin.LoadGlobalConfiguration(stored, 0);
    EXPECT_EQ(Text(stored.GetAttribute(MStringT<24>("GUI"), MStringT<60>())), "1");
    // Looked up afresh, since the reload has replaced the controls and references taken before it
    // no longer hold.
    EXPECT_NE(Named("gui"), nullptr);
}

// A stand-in xdg-open found first on PATH that writes its arguments, one
// per line, into a log; each call waits for its line.
class ActionLinks : public Actions
{
protected:
    void SetUp() override
    {
        Actions::SetUp();
        // mkdtemp writes the final name into this buffer, so it has to be an array that can be
        // changed and not a string literal.
        char pattern[] = "/tmp/drift-action-links-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        // The arguments go to a temporary name first and the finished file is then renamed. A
        // rename within one directory happens in a single step, so a reader that sees the log sees
        // all of it.
        std::ofstream(dir + "/xdg-open") << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> '" << dir
                                         << "/log.tmp'\nmv '" << dir << "/log.tmp' '" << dir << "/log'\n";
        // The stream creates the script without the right to execute it, and it could not be
        // started as a program.
        chmod((dir + "/xdg-open").c_str(), 0755);
        // getenv gives null for an unset variable, which a std::string must not be built from.
        if (char const* path = std::getenv("PATH"))
            oldPath = path;
        setenv("PATH", (dir + ":/usr/bin:/bin").c_str(), 1);
    }
    void TearDown() override
    {
        setenv("PATH", oldPath.c_str(), 1);
        // With an error code remove_all reports a failure here and does not throw, so the
        // tear-down goes on.
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
        Actions::TearDown();
    }
    // The program runs in a process of its own, so the log may appear some time after the click.
    // It is removed once read, which makes the next call wait for a new one and not read the old
    // line again.
    std::string Next()
    {
        std::string const log = dir + "/log";
        MAwait([&] { return std::filesystem::exists(log); });
        std::ifstream in(log);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::filesystem::remove(log);
        return text;
    }

    std::string dir, oldPath;
};

TEST_F(ActionLinks, TheLinkButtonsOpenTheDefinitionsAddresses)
{
    // The first of these two texts turns up as the subject of the mail link below.
    plugin.InitializePluginID(MStringT<60>("DRFT"), MStringT<60>("Fx"));
    MAudioPlugin::MCustomPluginData& data = Data();
    // The addresses belong to the root of the definition. The controls name only the keyword and
    // look up the address there.
    static_cast<MXmlItem&>(data) = Parsed("<plugin Background='ActTestBackground' www='https://example.com/drift' "
                                          "wwwhelp='https://example.com/help' email='help@example.com'>"
                                          "<control target='www' image='ActTestStrip'/>"
                                          "<control target='help' image='ActTestStrip'/>"
                                          "<control target='email' image='ActTestStrip'/></plugin>");
    Make();
    ASSERT_EQ(LoadMessage(data), "");
    Click(*Named("www"));
    // The script writes one line for each argument, so a single line also shows that the address
    // was passed whole, as one argument.
    EXPECT_EQ(Next(), "https://example.com/drift\n");
    Click(*Named("help"));
    EXPECT_EQ(Next(), "https://example.com/help\n");
    Click(*Named("email"));
    EXPECT_EQ(Next(), "mailto:help@example.com?subject=DRFT\n");
}

TEST_F(Actions, TheBypassButtonShowsAndChangesThePluginsBypass)
{
    Make();
    ASSERT_EQ(LoadMessage(One("target='bypass' image='ActTestStrip' count='1'")), "");
    MCustomSwitch& bypass = *Named("bypass");
    EXPECT_DOUBLE_EQ(bypass.Value->GetRatio(), 0.0);
    // Every press flips the state, so two presses give on and off, and the host is sent 1 and then
    // 0.
    bypass.Event(Event(Ev::LeftPress, {1, 1}));
    EXPECT_TRUE(plugin.bypass.IsOn());
    bypass.Event(Event(Ev::LeftPress, {1, 1}));
    EXPECT_FALSE(plugin.bypass.IsOn());
    EXPECT_EQ(host.bypassSent, (std::vector<int>{1, 0})) << "the plug-in's own handling on every change";
    // The plug-in's bypass set elsewhere shows on the switch.
    plugin.bypass.SetParameterEdited(1.0);
    // The switch follows a change made elsewhere only once the waiting events are served. Without
    // this call it would still be checked in its old state.
    ServiceEvents();
    EXPECT_DOUBLE_EQ(bypass.Value->GetRatio(), 1.0);
    EXPECT_DOUBLE_EQ(bypass.DisplayedRatio(), 1.0);
}

TEST_F(Actions, ANoteButtonPlaysWhileHeld)
{
    Make();
    ASSERT_EQ(LoadMessage(One("type='generatenote' target='Kick' note='36' image='ActTestOne' count='1'")), "");
    MCustomSwitch& note = *Named("Kick");
    // The event goes straight to the control, without a window that would track the mouse button,
    // so the pressed flag is set by hand here and cleared by hand before the release.
    note.Set(CF::LeftPressed, true);
    EXPECT_EQ(note.Event(Event(Ev::LeftPress, {2, 2})), 1);
    EXPECT_DOUBLE_EQ(note.Value->GetRatio(), 1.0);
    EXPECT_DOUBLE_EQ(note.DisplayedRatio(), 1.0);
    note.Set(CF::LeftPressed, false);
    EXPECT_EQ(note.Event(Event(Ev::LeftRelease, {2, 2})), 1);
    EXPECT_DOUBLE_EQ(note.Value->GetRatio(), 0.0);
    EXPECT_DOUBLE_EQ(note.DisplayedRatio(), 0.0);
    // Press and release each give one note. The test stops here on another count, because the
    // lines below index both entries.
    ASSERT_EQ(plugin.played.size(), 2u);
    EXPECT_EQ(int(plugin.played[0].note), 36);
    EXPECT_EQ(int(plugin.played[0].kind), MMIDINoteParams::NoteOn);
    EXPECT_EQ(int(plugin.played[1].note), 36);
    EXPECT_EQ(int(plugin.played[1].kind), MMIDINoteParams::NoteOff);
}

TEST_F(Actions, ALockKeepsItsMultiparametersThroughLoads)
{
    Make();
    ASSERT_EQ(LoadMessage(One("type='lock' target='3,5' image='ActTestStrip'")), "");
    MCustomSwitch& lock = *Named("3,5");
    // The definition gives no count, and the lock still takes two frames, for open and locked.
    EXPECT_EQ(lock.FrameCount, 2) << "always two states";
    MXmlItem preset(MStringT<60>("preset"));
    // A preset stores each value under the number of its multiparameter, counted from 1.
    preset.SetAttribute(MStringT<24>("1"), MVariant("0.25"));
    preset.SetAttribute(MStringT<24>("3"), MVariant("0.25"));
    preset.SetAttribute(MStringT<24>("5"), MVariant("0.25"));
    // Differs from the 0.25 in the preset, so each value shows whether the load got through.
    for (int n : {1, 3, 5})
        M(n).GetParameter().SetParameterEdited(0.75);

    lock.Event(Event(Ev::LeftPress, {1, 1}));
    EXPECT_EQ(M(3).lockSwitch, 1);
    std::vector<double> loaded;
    for (int n : {1, 3, 5})
    {
        // Number 1 is outside the lock and takes 0.25. Numbers 3 and 5 see the shared switch on
        // and keep 0.75.
        M(n).LoadValue(preset, nullptr, 1);
        loaded.push_back(M(n).GetParameter().GetParameterEdited());
    }
    EXPECT_EQ(loaded, (std::vector<double>{0.25, 0.75, 0.75}));

    lock.Event(Event(Ev::LeftPress, {1, 1}));
    EXPECT_EQ(M(3).lockSwitch, 0);
    // Number 5 was freed by the switch of 3, as its own switch is not the one it looks at.
    M(5).LoadValue(preset, nullptr, 1);
    EXPECT_DOUBLE_EQ(M(5).GetParameter().GetParameterEdited(), 0.25);
}

TEST_F(Actions, FailuresNameTheirCause)
{
    struct Case
    {
        std::string attributes, message;
    };
    // Numbers 1 to 28 exist, so 29 is the first one too high. An empty part, as in ",4", reads as
    // 0 and is refused. The message repeats target and type as written, so a missing one leaves a
    // gap in the sentence.
    std::vector<Case> const cases = {
        {"type='generatenote' target='Kick' image='ActTestOne'",
         "Error loading control Kick of type generatenote.\n\nError: Could not find required attribute (note)."},
        {"target='presetnext' presetid='Keys' image='ActTestStrip'",
         "Error loading control presetnext of type .\n\nError: Unknown preset ID."},
        {"type='lock' pos='4,6' image='ActTestStrip'",
         "Error loading control  of type lock.\n\nError: Control at position 4,6 has no target."},
        {"type='lock' target='3,40' image='ActTestStrip'",
         "Error loading control 3,40 of type lock.\n\nError: Invalid lock multiparameter number 40."},
        {"type='lock' target='29' image='ActTestStrip'",
         "Error loading control 29 of type lock.\n\nError: Invalid lock multiparameter number 29."},
        {"type='lock' target=',4' image='ActTestStrip'",
         "Error loading control ,4 of type lock.\n\nError: Invalid lock multiparameter number 0."},
        {"type='lock' target='-2' image='ActTestStrip'",
         "Error loading control -2 of type lock.\n\nError: Invalid lock multiparameter number -2."},
        {"type='lock' target='28,1' image='ActTestStrip'", ""},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.attributes);
        // Each case gets a new editor, so controls from the case before cannot affect it.
        Make();
        EXPECT_EQ(LoadMessage(One(c.attributes)), c.message);
    }
    // The part before the failing one keeps its new reference.
    EXPECT_EQ(M(3).valueLock, &M(3).lockSwitch);
    // The last case lists 28 first, so its switch is the shared one even though 1 is the lower
    // number. The locks of earlier cases are still set although their editors are gone, since the
    // reference points into the multiparameter and not into the control.
    EXPECT_EQ(M(1).valueLock, &M(28).lockSwitch);
}

TEST_F(Actions, FiftyGuiSwitchesOverEveryKind)
{
    std::string reference = Reference;
    // Cuts the controls out of the reference definition, from the first control up to the closing
    // plugin tag, so that both GUIs below hold the same set.
    std::string const body =
        reference.substr(reference.find("<control"), reference.rfind("</plugin>") - reference.find("<control"));
    // The second GUI has one control more, bound to multiparameter 1. The item count therefore
    // tells which of the two is loaded.
    MXmlItem& guis = Parsed("<plugin GUICount='2'><GUI0 Background='ActTestBackground'>" + body +
                            "</GUI0><GUI1 Background='ActTestBackground'>" + body +
                            "<control target='1' size='10,10'/></GUI1></plugin>");
    // An empty stored configuration makes the first load start with GUI 0.
    MXmlItem configuration(MStringT<60>("Configuration"));
    plugin.SaveGlobalConfiguration(configuration);
    static_cast<MXmlItem&>(Data()) = guis;
    Make();
    ASSERT_EQ(LoadMessage(Data()), "");
    int const first = editor->items.GetCount();
    MOnNotifyParams note(nullptr, editor);
    for (int i = 0; i < 50; ++i)
    {
        editor->OnSwitchGUIHandler(note);
        // The handler only asks for the switch, and the reload happens here.
        ServiceEvents();
        // Even rounds arrive at GUI 1 with one item more, odd rounds return to GUI 0. The last
        // round is 49, so the test ends on GUI 0.
        ASSERT_EQ(editor->items.GetCount(), first + (i % 2 == 0 ? 1 : 0)) << i;
        // Every child belongs to a current item, so no control of the GUI just left remains in the
        // editor.
        ASSERT_EQ(editor->SubControls.GetCount(), editor->items.GetCount()) << i;
    }
    // The last GUI's buttons still work on what they are bound to.
    Click(*Named("panic"));
    EXPECT_EQ(plugin.panics, 1);
    MCustomSwitch& bypass = *Named("bypass");
    bypass.Event(Event(Ev::LeftPress, {1, 1}));
    EXPECT_TRUE(plugin.bypass.IsOn());
    // GUI 1 was loaded 25 times with a control bound to multiparameter 1. An empty list shows that
    // each of them was taken out again when its GUI was left.
    EXPECT_EQ(M(1).activeControls.GetCount(), 0);
}
} // namespace MCustomEditorActionsTest
