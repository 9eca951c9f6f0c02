// The preset manager's caption buttons in a window of the control rig: which
// buttons each creating call makes, their order keys, group ends and help
// texts, the name shown on "Presets" while stepping and randomizing, the
// enabling by binding, clicks after the manager went, the manager's list
// when the caption goes, the clipboard buttons through an in-process
// clipboard, and the root menu played by the recording window system.
#include "presets/MPresetManagerCaptionButton.h"

#include "MPluginServices.h"
#include "support/gui/MForwardingServices.h"
#include "content/MContent.h"
#include "controls/MButton.h"
#include "core/MCaptionButton.h"
#include "core/MPresetBase.h"
#include "core/MModalRun.h"
#include "core/MWindows.h"
#include "dialogs/MEditTextDialog.h"
#include "events/MSystemEventParams.h"
#include "menus/MMenu.h"
#include "presets/MPresetManager.h"
#include "presets/ShownWindow.h"
#include "presets/StoredPresets.h"
#include "layouts/MLayout.h"
#include "streams/MMemoryStream.h"
#include "styles/MTexturedStyleCaptions.h"
#include "support/gui/MControlTestRig.h"
#include "support/gui/MFakeClipboard.h"
#include "support/gui/MMenuTestChoice.h"
#include "support/gui/MTestTexturedStyle.h"
#include "support/gui/MTestText.h"
#include "xml/MXmlItem.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace MPresetCaptionButtonsTest
{
using MTestText::Owned;
using MTestText::Str;
using Strings = std::vector<std::string>;

// An owner whose settings are one "Level" attribute; it records loads and
// the naming saves (which it refuses, as a cancelled naming window does).
class LevelOwner : public MPresetBase
{
public:
    // Both kinds of call are logged before the decision, so a refused naming save still leaves a 0
    // in saves. Only a call with a nonzero silent writes the "Level" attribute and reports
    // success.
    bool SavePreset(MXmlItem& preset, int, MControl& control, char silent, MStringT<60> const&) override
    {
        saves.push_back(silent);
        saveControl = &control;
        if (silent == 0)
            return false;
        preset.SetAttribute(MStringT<60>("Level"), MVariant(Owned(level)));
        return true;
    }
    bool LoadPreset(MXmlItem& preset, MControl*) override
    {
        // A preset without a name attribute is logged as "-", so its load still counts as an
        // entry.
        loaded.push_back(Str(preset.GetAttribute(MStringT<60>("name"), MStringT<60>("-"))));
        // A preset without "Level" empties level; the old value does not survive a load.
        level = Str(preset.GetAttribute(MStringT<60>("Level"), MStringT<60>()));
        return true;
    }

    // The start value differs from the levels 1 to 3 in ThreePresets, so a load from there always
    // changes it.
    std::string level = "5";
    Strings loaded;
    std::vector<char> saves;
    MControl* saveControl = nullptr;
};

// What the preset window hook was asked.
struct WindowLog
{
    // Static state that outlives a single test; the Fixture constructor resets it, and tests that
    // count within a loop reset it themselves.
    static inline int shown = 0;
    static inline MControl* control = nullptr;
    static void Show(MPresetManager&, MControl& c, char)
    {
        ++shown;
        control = &c;
    }
};

// The GUI library's preset GUI with the window logged instead of shown.
struct LoggedWindowGui : MPresetGui
{
    void ShowPresetWindow(MPresetManager& manager, MControl& control, char modal) override
    {
        WindowLog::Show(manager, control, modal);
    }
};

// The preset buttons of a window as "name order" with "*" for the group
// end, in the caption's list order.
Strings Buttons(MControl& window)
{
    // With the flags 0x5d3 and the key 158, "Next" becomes "Next 158*"; with 0x1d3 the bit 0x400
    // is missing and the star is left out.
    Strings out;
    for (int i = 0; i < window.UserCaptionButtons.GetCount(); ++i)
    {
        MCaptionButton const& b = *window.UserCaptionButtons[i];
        out.push_back(Str(b.Name) + " " + std::to_string(b.Order) + ((b.Flags & 0x400) != 0 ? "*" : ""));
    }
    return out;
}

// nth counts from zero among buttons of the same name and drops only on a name match, because the
// && stops earlier otherwise. With two "Random" buttons, nth 1 fails on the first (1 == 0), falls
// to 0 and returns the second. Null means there are not enough matches.
MCaptionButton* Find(MControl& window, char const* name, int nth = 0)
{
    for (int i = 0; i < window.UserCaptionButtons.GetCount(); ++i)
        if (Str(window.UserCaptionButtons[i]->Name) == name && nth-- == 0)
            return window.UserCaptionButtons[i];
    return nullptr;
}

// A click on the button as the caption passes it on: the owner as the
// control, the button as the item.
void Click(MCaptionButton& button)
{
    // The tests read the effects on the line after a click, so the handlers have to run before
    // this function returns; hence the immediate execution with a record on the stack.
    MOnItemParams<MCaptionButton*> record(nullptr, button.Owner, 0, &button);
    button.OnClick.ExecuteImmediately(record);
}

std::string Text(MContent const& content)
{
    // The marker keeps a button that has no content at all apart from one whose text is merely
    // empty.
    return content.IsEmpty() ? "<none>" : Str(content.GetText());
}

// Gives each test a rig with a window, a recording owner and a manager that starts unbound. A test
// binds it through Database when it needs presets, or through Bind when the binding alone matters.
class Fixture : public ::testing::Test
{
protected:
    // For the tests' bodies, which live outside this namespace.
    using Strings = std::vector<std::string>;
    using Log = WindowLog;
    static std::string Str(MStringT<60> const& text) { return MTestText::Str(text); }

    Fixture()
    {
        WindowLog::shown = 0;
        WindowLog::control = nullptr;
        rig.Initialize();
    }
    // The body runs while the rig still exists, so its system can still be reached.
    // EnableSecretFeatures is static and would otherwise stay on for the next test, which would
    // then get "Save" and "Create" buttons it does not expect.
    ~Fixture() override
    {
        rig.gui.system.modalStep = nullptr;
        rig.gui.system.buttons = 0;
        MWindows::EnableSecretFeatures = false;
    }

    // The database "capt" in the rig's data home, as text XML (the first
    // reading packs it), and the manager bound to it.
    void Database(std::string const& presets)
    {
        std::string const path = rig.gui.dataHome.Data("capt.presets");
        // Opening an output file does not create missing folders, so the parent folder has to
        // exist first.
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        // The stream is a temporary: it is flushed and closed at the end of this statement, before
        // Bind can read the file. Opening it truncates, so a second call in one test starts again
        // from just the given presets.
        std::ofstream(path, std::ios::binary) << "<captpresets>" + presets + "</captpresets>";
        Bind();
    }
    // Usable without a file too; the enabling test binds this way.
    void Bind() { manager.Initialize(owner, MStringT<60>("capt"), rig.Window.get(), MStringT<60>()); }

    MControl& Window() { return *rig.Window; }

    // The order of these members matters, as they are destroyed from the last to the first: the
    // manager goes before the owner and the rig's window that it was bound to.
    MUnmeasuredWindows unmeasured;
    MControlTestRig rig;
    LevelOwner owner;
    MPresetManager manager;
    // The library's preset GUI, the window logged instead of shown:
    // installed once the rig exists, gone before the manager goes.
    LoggedWindowGui presetGui;
    MScopedService<MPresetManagerGui> installedGui{MPresetManagerGui::Installed, presetGui};
};

// Order and levels agree, and the menu tests count on it: menu value 0 loads "One", 1 loads "Two"
// and 2 loads "Three".
std::string const ThreePresets = "<preset name=\"One\" Level=\"1\"/><preset name=\"Two\" Level=\"2\"/>"
                                 "<preset name=\"Three\" Level=\"3\"/>";
} // namespace MPresetCaptionButtonsTest

using PresetCaptionButtons = MPresetCaptionButtonsTest::Fixture;

// Runs a table of argument combinations, each on a new window and a new manager, and compares the
// resulting buttons with the manager's own view of them.
TEST_F(PresetCaptionButtons, EachCombinationMakesItsButtonsWithTheirKeysAndGroupEnd)
{
    struct Case
    {
        char const* name;
        // An int where the other switches are chars, so that a row can pass -1. Only values above
        // zero show the name, and GetShowName then reports 1 or 0 instead of the number passed.
        int showName;
        char simpleMenu, withRandom, withNavigation;
        bool secret;
        Strings buttons;
    };
    // "Save" and "Create" need three things at once: the hidden switch, navigation and a shown
    // name. The star is not tied to one button but moves to the last one made, from "Presets 156*"
    // alone to "Create 161*" in the full set.
    Case const cases[] = {
        {"only Presets", 1, 0, 0, 0, false, {"Presets 156*"}},
        {"navigation", 1, 0, 0, 1, false, {"Presets 156", "Previous 157", "Next 158*"}},
        {"random", 0, 1, 1, 0, false, {"Presets 156", "Random 159*"}},
        {"navigation and random", 1, 0, 1, 1, false, {"Presets 156", "Previous 157", "Next 158", "Random 159*"}},
        {"the hidden switch alone adds nothing", 1, 0, 1, 0, true, {"Presets 156", "Random 159*"}},
        {"the hidden switch without the name adds nothing",
         0,
         0,
         1,
         1,
         true,
         {"Presets 156", "Previous 157", "Next 158", "Random 159*"}},
        {"the hidden switch with navigation and the name",
         1,
         1,
         1,
         1,
         true,
         {"Presets 156", "Previous 157", "Next 158", "Random 159", "Save 160", "Create 161*"}},
        {"a negative show-name value shows none", -1, 0, 0, 1, true, {"Presets 156", "Previous 157", "Next 158*"}},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Set before the buttons are made, since it decides which of them are created. The last
        // row leaves it on, and the fixture's destructor clears it.
        MWindows::EnableSecretFeatures = c.secret;
        {
            // The window is declared before the manager, so the manager goes first at the end of
            // each round and no row inherits buttons from the one before.
            MControl window(rig.gui.root, MStringT<60>("Editor"));
            MPresetManager local;
            MCaptionButton* const presets =
                local.CreateCaptionButton(window, c.showName, c.simpleMenu, c.withRandom, c.withNavigation);
            EXPECT_EQ(c.buttons, MPresetCaptionButtonsTest::Buttons(window));
            EXPECT_EQ(window.UserCaptionButtons[0], presets);
            EXPECT_EQ(presets, local.GetPresetsButton());
            EXPECT_NE(nullptr, dynamic_cast<MPresetManager::MPresetManagerCaptionButton*>(presets));
            EXPECT_EQ(c.showName > 0 ? 1 : 0, local.GetShowName());
            // The manager's list is the caption's, in the same order.
            ASSERT_EQ(window.UserCaptionButtons.GetCount(), local.GetCaptionButtons().GetCount());
            // The count assertion before the loop keeps the index valid for the manager's list as
            // well.
            for (int i = 0; i < window.UserCaptionButtons.GetCount(); ++i)
            {
                EXPECT_EQ(window.UserCaptionButtons[i], local.GetCaptionButtons()[i]);
                EXPECT_EQ(&window, window.UserCaptionButtons[i]->Owner);
                // Only the first button, "Presets", has the derived class; the others must be
                // plain caption buttons.
                if (i > 0)
                {
                    EXPECT_EQ(nullptr,
                              dynamic_cast<MPresetManager::MPresetManagerCaptionButton*>(window.UserCaptionButtons[i]));
                }
            }
            // The name's text content and its widths only with the name.
            EXPECT_EQ(c.showName > 0, (presets->Flags & 0x2000) != 0);
            // 100 and 320 bound the button while it shows a name of changing length. Without the
            // name the lower bound is 0 and the upper one is the largest 32-bit int, so neither
            // restricts it.
            EXPECT_EQ(c.showName > 0 ? 100 : 0, presets->MinimalWidth);
            EXPECT_EQ(c.showName > 0 ? 320 : 0x7fffffff, presets->WidthLimit);
            EXPECT_EQ(c.showName > 0 ? "Presets" : "<none>", MPresetCaptionButtonsTest::Text(presets->AdaptiveContent));
        }
    }
}

// Makes the complete set of buttons on one window and compares help, icon and flags button by
// button. The flags are compared as whole values, so any additional or missing bit fails.
TEST_F(PresetCaptionButtons, HelpTextsAndContents)
{
    MWindows::EnableSecretFeatures = true;
    // Made first, so this "Random" is number 0 for Find and the one among the preset buttons is
    // number 1. The list keeps the order of the calls, not of the keys: 166 stands before 156.
    manager.CreateCaptionButtonRandom(Window(), 0, 1);
    manager.CreateCaptionButton(Window(), 1, 0, 1, 1);
    // "Copy" and "Paste" share the key 165, so their order relative to each other rests on the
    // order in which they are added.
    manager.CreateCaptionButtonsCopyPaste(Window());
    struct Case
    {
        char const* name;
        int nth;
        MStdIcon::Enum icon;
        std::uint32_t flags;
        char const* help;
    };
    // The group end adds 0x400 to the common value, giving 0x5d3; "Presets" with its name adds
    // 0x2000 instead, giving 0x21d3. The common value contains 0x2, the bit that the enabling test
    // reads.
    std::uint32_t const plain = 0x1d3, end = 0x1d3 | 0x400;
    Case const cases[] = {
        {"Presets", 0, MStdIcon::Presets, plain | 0x2000,
         "<name><img icon=presets /> Presets</name> button displays a window where you can load and manage available "
         "presets. Hold <control>Ctrl</control> when clicking to load a random preset instead."},
        {"Previous", 0, MStdIcon::LeftTriangle, plain,
         "<name><img icon=lefttriangle> Left arrow</name> button loads the previous preset."},
        {"Next", 0, MStdIcon::RightTriangle, plain,
         "<name><img icon=righttriangle> Right arrow</name> button loads the next preset."},
        {"Random", 1, MStdIcon::Randomize, plain,
         "<name><img icon=randomize> Randomize</name> button loads a random preset."},
        {"Save", 0, MStdIcon::Save, plain, "<name><img icon=save> Save</name> button replaces the current preset."},
        {"Create", 0, MStdIcon::Add, end, ""},
        {"Copy", 0, MStdIcon::ClipboardCopy, plain,
         "<name><img icon=clipboardcopy> Copy</name> button copies the settings onto the system clipboard."},
        {"Paste", 0, MStdIcon::ClipboardPaste, end,
         "<name><img icon=clipboardpaste> Paste</name> button loads the settings from the system clipboard."},
        {"Random", 0, MStdIcon::Randomize, end,
         "<name><img icon=randomize> Random</name> button generates random settings using the existing presets."},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.nth));
        MCaptionButton* const b = MPresetCaptionButtonsTest::Find(Window(), c.name, c.nth);
        // The assertion ends the test before a missing button can be dereferenced in the following
        // checks.
        ASSERT_NE(nullptr, b);
        EXPECT_EQ(c.help, Str(b->Help));
        ASSERT_NE(nullptr, b->Content.GetData());
        EXPECT_EQ(MContentData::StdIcon, b->Content.GetData()->ImageKind);
        EXPECT_EQ(c.icon, b->Content.GetData()->Image.Number);
        EXPECT_EQ(c.flags, b->Flags);
    }
    // The editors' calling order: the settings "Random", the preset buttons,
    // copy and paste.
    EXPECT_EQ((Strings{"Random 166*", "Presets 156", "Previous 157", "Next 158", "Random 159", "Save 160",
                       "Create 161*", "Copy 165", "Paste 165*"}),
              MPresetCaptionButtonsTest::Buttons(Window()));
}

// The second argument picks text (1) or icon (0), the third whether the manager connects its own
// randomizer to the click.
TEST_F(PresetCaptionButtons, TheSettingsRandomButtonAsTextOrIconRunsTheRandomizerWhenConnected)
{
    // Derives from MEventTarget so that its member function can be added to the manager's event.
    struct Counter : MEventTarget
    {
        void On(MOnNotifyParams&) { ++count; }
        int count = 0;
    } randomized;
    Database(MPresetCaptionButtonsTest::ThreePresets);
    manager.onRandomized.Add(&randomized, &Counter::On);
    MCaptionButton* const text = manager.CreateCaptionButtonRandom(Window(), 1, 1);
    MCaptionButton* const icon = manager.CreateCaptionButtonRandom(Window(), 0, 0);
    EXPECT_EQ("Random", Str(text->Content.GetText()));
    EXPECT_EQ(0x18, text->Content.GetTextFlags());
    // The text form must not carry an image besides the word.
    EXPECT_FALSE(text->Content.GetData()->Has(MContentData::HasImage));
    EXPECT_EQ(MStdIcon::Randomize, icon->Content.GetData()->Image.Number);
    // Either form closes a group by itself, whatever buttons are added after it.
    EXPECT_EQ(0x400u, text->Flags & 0x400u);
    EXPECT_EQ(0x400u, icon->Flags & 0x400u);
    MPresetCaptionButtonsTest::Click(*text);
    EXPECT_EQ(1, randomized.count);
    // The count staying at 1 shows that this click did not reach the manager's randomizer.
    MPresetCaptionButtonsTest::Click(*icon);
    EXPECT_EQ(1, randomized.count) << "unconnected: the caller's own handler";
}

// Steps through the three presets and checks the shown name in two places: the button's own
// content and the control that displays it.
TEST_F(PresetCaptionButtons, TheNameFollowsTheCurrentPreset)
{
    Database(MPresetCaptionButtonsTest::ThreePresets);
    MCaptionButton* const presets = manager.CreateCaptionButton(Window(), 1, 0, 1, 1);
    // The caption's button control, as the style makes it.
    MButton control(Window(), MStringT<60>("PresetsControl"), presets->Content);
    // No style builds a caption in this test, so the control is attached by hand; the manager has
    // to update it along with the button.
    presets->Control = &control;
    EXPECT_EQ("Presets", MPresetCaptionButtonsTest::Text(presets->AdaptiveContent));

    // With no current preset yet, stepping forward starts at the first one. The clicks below go on
    // to "Two" and then back to "One".
    MPresetCaptionButtonsTest::Click(*MPresetCaptionButtonsTest::Find(Window(), "Next"));
    EXPECT_EQ((Strings{"One"}), owner.loaded);
    EXPECT_EQ("One", MPresetCaptionButtonsTest::Text(presets->AdaptiveContent));
    EXPECT_EQ(0x10, presets->AdaptiveContent.GetTextFlags() & 0x10);
    EXPECT_EQ("One", MPresetCaptionButtonsTest::Text(control.AdaptiveContent));
    MPresetCaptionButtonsTest::Click(*MPresetCaptionButtonsTest::Find(Window(), "Next"));
    EXPECT_EQ("Two", MPresetCaptionButtonsTest::Text(control.AdaptiveContent));
    MPresetCaptionButtonsTest::Click(*MPresetCaptionButtonsTest::Find(Window(), "Previous"));
    EXPECT_EQ("One", MPresetCaptionButtonsTest::Text(presets->AdaptiveContent));

    // Random settings belong to no stored preset, so the name must give way to the plain "Presets"
    // again.
    manager.Randomize();
    EXPECT_EQ("Presets", MPresetCaptionButtonsTest::Text(presets->AdaptiveContent));
    EXPECT_EQ("Presets", MPresetCaptionButtonsTest::Text(control.AdaptiveContent));
    // The control is a local and goes at the end of this test, while the button lives on with the
    // fixture's window; the pointer is cleared so that nothing reaches a destroyed control.
    presets->Control = nullptr;
}

TEST_F(PresetCaptionButtons, ButtonsAreEnabledExactlyWhileTheManagerIsBound)
{
    manager.CreateCaptionButtonRandom(Window(), 1, 1);
    manager.CreateCaptionButton(Window(), 1, 0, 1, 1);
    manager.CreateCaptionButtonsCopyPaste(Window());
    // One digit per button in list order, "1" where the bit 0x2 is set. There are seven here: the
    // settings "Random", the four preset buttons, "Copy" and "Paste", as the hidden switch is off.
    auto enabled = [this]
    {
        std::string flags;
        for (int i = 0; i < Window().UserCaptionButtons.GetCount(); ++i)
            flags += (Window().UserCaptionButtons[i]->Flags & 0x2) != 0 ? '1' : '0';
        return flags;
    };
    EXPECT_EQ("1111111", enabled()) << "enabled as made";
    // Refreshing the name also refreshes the enabled state, and this covers the buttons of the
    // three creating calls alike.
    manager.UpdatePresetName();
    EXPECT_EQ("0000000", enabled()) << "unbound";
    // No database is written in this test, so the enabling follows from the binding and not from
    // presets being found.
    Bind();
    manager.UpdatePresetName();
    EXPECT_EQ("1111111", enabled());

    // Without the name nothing is refreshed.
    MControl other(rig.gui.root, MStringT<60>("Other"));
    MPresetManager unnamed;
    // This manager is unbound as well, yet its buttons stay enabled: with a show-name value of 0
    // the refresh leaves them as they were made.
    unnamed.CreateCaptionButton(other, 0, 0, 1, 1);
    unnamed.UpdatePresetName();
    EXPECT_EQ(0x2u, other.UserCaptionButtons[0]->Flags & 0x2u);
}

// The buttons belong to the window, which outlives the manager here, so their handlers can still
// be called when the manager they would act on no longer exists.
TEST_F(PresetCaptionButtons, AManagerGoneBeforeItsCaptionLeavesClicksHarmless)
{
    Database(MPresetCaptionButtonsTest::ThreePresets);
    MControl window(rig.gui.root, MStringT<60>("Editor"));
    {
        MPresetManager local;
        local.Initialize(owner, MStringT<60>("capt"), &window, MStringT<60>());
        local.CreateCaptionButtonRandom(window, 1, 1);
        local.CreateCaptionButton(window, 1, 0, 1, 1);
        local.CreateCaptionButtonsCopyPaste(window);
    }
    // Clicks on "Copy" and "Paste" are part of the loop; the fake keeps them away from the
    // clipboard of the machine.
    MFakeClipboard clipboard;
    for (int i = 0; i < window.UserCaptionButtons.GetCount(); ++i)
        MPresetCaptionButtonsTest::Click(*window.UserCaptionButtons[i]);
    // The owner and the logged window are where a click would have shown an effect, so empty logs
    // mean that the clicks did nothing.
    EXPECT_TRUE(owner.loaded.empty());
    EXPECT_TRUE(owner.saves.empty());
    EXPECT_EQ(0, Log::shown);
}

// The reverse of the previous case: the window and its buttons go first, and the manager must not
// keep pointers to them.
TEST_F(PresetCaptionButtons, TheManagerForgetsItsButtonsWhenTheCaptionGoes)
{
    {
        MControl window(rig.gui.root, MStringT<60>("Editor"));
        manager.CreateCaptionButton(window, 1, 0, 1, 1);
        manager.CreateCaptionButtonsCopyPaste(window);
        // Four preset buttons, "Presets", "Previous", "Next" and "Random", plus "Copy" and
        // "Paste".
        EXPECT_EQ(6, manager.GetCaptionButtons().GetCount());
    }
    EXPECT_EQ(nullptr, manager.GetPresetsButton());
    EXPECT_EQ(0, manager.GetCaptionButtons().GetCount());
    // There is nothing to compare here: the call has to get through without touching the buttons
    // that went with the window.
    manager.UpdatePresetName();

    // Buttons made again for another window start a new list.
    MControl second(rig.gui.root, MStringT<60>("Second"));
    manager.CreateCaptionButton(second, 1, 0, 0, 0);
    // One and not seven, so the six earlier buttons are not carried over into the new list.
    EXPECT_EQ(1, manager.GetCaptionButtons().GetCount());
}

TEST_F(PresetCaptionButtons, PresetsOpensTheWindowOrWithCtrlLoadsARandomPreset)
{
    Database(MPresetCaptionButtonsTest::ThreePresets);
    MCaptionButton* const presets = manager.CreateCaptionButton(Window(), 1, 0, 0, 0);
    MPresetCaptionButtonsTest::Click(*presets);
    EXPECT_EQ(1, Log::shown);
    EXPECT_EQ(&Window(), Log::control);
    EXPECT_TRUE(owner.loaded.empty());

    // The system now reports Ctrl as held, and it stays so until the fixture's destructor resets
    // it.
    rig.gui.system.buttons = 0x10;
    MPresetCaptionButtonsTest::Click(*presets);
    // The log was not reset in between, so an unchanged 1 means that no second window was opened.
    EXPECT_EQ(1, Log::shown);
    ASSERT_EQ(1u, owner.loaded.size());
    // Which preset gets loaded is left to chance, so the shown name is compared with the logged
    // one and not with a fixed text.
    EXPECT_EQ(owner.loaded[0], MPresetCaptionButtonsTest::Text(presets->AdaptiveContent));
}

// Copies the owner's settings in both forms, pastes each form back and then makes the clipboard
// itself fail.
TEST_F(PresetCaptionButtons, CopyAndPasteGoThroughTheClipboard)
{
    MFakeClipboard clipboard;
    Database(MPresetCaptionButtonsTest::ThreePresets);
    manager.CreateCaptionButtonsCopyPaste(Window());
    MCaptionButton* const copy = MPresetCaptionButtonsTest::Find(Window(), "Copy");
    MCaptionButton* const paste = MPresetCaptionButtonsTest::Find(Window(), "Paste");

    // Copy: compressed MBX as Base64, with Alt text XML.
    owner.level = "7";
    MPresetCaptionButtonsTest::Click(*copy);
    std::string const binary = Str(MClipboard::Get());
    ASSERT_FALSE(binary.empty());
    EXPECT_EQ('$', binary[0]) << binary;
    // Holding Alt switches the same button to the readable form; it is released again before
    // pasting.
    rig.gui.system.buttons = 0x20;
    MPresetCaptionButtonsTest::Click(*copy);
    std::string const xml = Str(MClipboard::Get());
    // Position 0 means that the text begins with the XML declaration; merely containing it would
    // not be enough.
    EXPECT_EQ(0u, xml.find("<?xml")) << xml;
    // The element is called "capt" after the database name given in Bind, and the level is the one
    // set on the owner above.
    EXPECT_NE(std::string::npos, xml.find("<capt Level=\"7\"")) << xml;
    rig.gui.system.buttons = 0;

    // Paste: either form back into the owner.
    for (std::string const& text : {binary, std::string("<capt Level=\"9\"/>")})
    {
        SCOPED_TRACE(text);
        // Emptied first, so that a paste that does nothing leaves "" and fails the comparison.
        owner.level.clear();
        MClipboard::Set(MTestText::Owned(text));
        MPresetCaptionButtonsTest::Click(*paste);
        // The copied form carries level 7 and the handwritten one level 9; different numbers keep
        // one round from passing with the result of the other.
        EXPECT_EQ(text == binary ? "7" : "9", owner.level);
    }

    // An empty clipboard reads as empty text; an unreachable one fails.
    MFakeClipboard empty;
    // Starts with a text, so that the empty result has to come from the call and not from the
    // variable's initial state.
    MStringT<60> read("x");
    MPresetGui gui;
    EXPECT_TRUE(gui.GetClipboardText(read));
    EXPECT_EQ("", Str(read));
    empty.failure = MClipboard::ErrorOpening;
    EXPECT_FALSE(gui.GetClipboardText(read));
    empty.failure = MClipboard::ErrorCopying;
    EXPECT_FALSE(gui.SetClipboardText(MStringT<60>("y")));
}

// --- The root menu ------------------------------------------------------------------

namespace MPresetCaptionButtonsTest
{
// Stands in for the user at modal menus: it notes what was offered and answers with a preset
// choice. The state is static because Choose is handed over as a plain function.
struct MenuLog
{
    // Gains one entry per menu shown, so its size counts the menus, while values describes only
    // the latest one.
    static inline std::vector<Strings> offered;
    static inline std::vector<long long> values;
    // -1 stands for closing the menu without choosing.
    static inline long long choice = -1;
    static long long Choose(MMenu& menu)
    {
        Strings texts;
        values.clear();
        for (int i = 0; i < menu.GetItemCount(); ++i)
        {
            MMenuItem const& item = *menu.GetMenuItem(i);
            // An item with a description reads "Add: Creates a new preset using current
            // settings."; a preset without one is just its name.
            texts.push_back(Str(item.Text) + (item.Description.IsEmpty() ? "" : ": " + Str(item.Description)));
            values.push_back(item.Value);
        }
        offered.push_back(texts);
        return choice;
    }
};

// The naming window answered ok with "Named" before it returns.
struct NamedOk
{
    static inline int asked = 0;
    static void Answer(MControl&, MStringT<60> const&, MStringT<60> const&, MStringT<60> const&,
                       MStringT<60> const& info, std::function<void(MStringT<60> const&, MStringT<60> const&)> entered)
    {
        ++asked;
        // Calls back before returning and passes the info text through unchanged, so only the name
        // differs from what was proposed.
        entered(MStringT<60>("Named"), info);
    }
};

// Adds the automatic menu answers to the base fixture, whose constructor has already prepared the
// rig when this one installs them.
class MenuFixture : public Fixture
{
protected:
    using Choices = MenuLog;

    MenuFixture()
    {
        MChooseInMenus(rig.gui.system, &MenuLog::Choose);
        MenuLog::offered.clear();
        MenuLog::choice = -1;
    }
    // The answer tells the caller what is left to do: 0 for nothing, 1 for showing the preset
    // window, 255 for opening the editor, as the table of choices below pins down.
    char Menu(char withEdit) { return manager.ShowRootMenu(Window(), withEdit); }
};
} // namespace MPresetCaptionButtonsTest

using PresetRootMenu = MPresetCaptionButtonsTest::MenuFixture;

TEST_F(PresetRootMenu, OffersTheFirstHundredTopLevelPresetsAndTheCommands)
{
    std::string presets;
    for (int i = 0; i < 103; ++i)
        presets += "<preset name=\"P" + std::to_string(i) + "\" Level=\"" + std::to_string(i) + "\"/>";
    // The folder comes first in the file, yet "P0" is expected at index 0: neither the folder nor
    // the preset inside takes up a place.
    Database("<Directory Name=\"F\"><preset name=\"Inside\"/></Directory>" + presets);
    EXPECT_EQ(0, Menu(1));
    ASSERT_EQ(1u, Choices::offered.size());
    Strings const& texts = Choices::offered[0];
    // 100 presets and 3 commands. That this equals the 103 stored presets is a coincidence, so the
    // checks at 99 and from 100 on are what prove the cut.
    ASSERT_EQ(103u, texts.size());
    EXPECT_EQ("P0", texts[0]);
    EXPECT_EQ("P99", texts[99]);
    // A preset's value is its position, while the commands start at 100000, far beyond the hundred
    // positions, so the two ranges cannot meet.
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(i, Choices::values[static_cast<std::size_t>(i)]);
    EXPECT_EQ((std::vector<long long>{100000, 100001, 100002}),
              std::vector<long long>(Choices::values.begin() + 100, Choices::values.end()));
    EXPECT_EQ((Strings{"Add: Creates a new preset using current settings.", "Presets: Displays a full presets window.",
                       "Edit: Displays an editor for current settings."}),
              Strings(texts.begin() + 100, texts.end()));
}

TEST_F(PresetRootMenu, PresetsOnlyInFoldersLeaveAddAndPresets)
{
    Database("<Directory Name=\"F\"><preset name=\"Inside\"/></Directory>");
    EXPECT_EQ(0, Menu(0));
    // Only the two commands remain: no preset lies at the top level, and the argument 0 leaves out
    // "Edit" with its value 100002.
    EXPECT_EQ((std::vector<long long>{100000, 100001}), Choices::values);
}

// Plays one choice per row and checks the answer together with what the owner was asked to do.
TEST_F(PresetRootMenu, EachChoiceAnswersAndActs)
{
    Database(MPresetCaptionButtonsTest::ThreePresets);
    struct Case
    {
        long long choice;
        char answer;
        Strings loaded;
        std::vector<char> saves;
    };
    // Value 1 is the second preset, hence "Two". "Add" is the only row that saves, with the silent
    // flag 1, which LevelOwner accepts. 100001 and 100002 touch no preset and only hand their
    // answer to the caller.
    Case const cases[] = {
        {-1, 0, {}, {}},      {1, 0, {"Two"}, {}}, {0, 0, {"One"}, {}},
        {100000, 0, {}, {1}}, {100001, 1, {}, {}}, {100002, static_cast<char>(255), {}, {}},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.choice);
        owner.loaded.clear();
        owner.saves.clear();
        Choices::choice = c.choice;
        // "Add" asks the name first (here answered ok at once); the owner
        // writes its settings silently once the naming window closed.
        MPresetCaptionButtonsTest::NamedOk::asked = 0;
        {
            // Replaces just the naming question, and only for the duration of this one menu call.
            struct NamingOk final : MForwardingDialogs
            {
                void AskTextAndInfo(MControl& control, MStringT<60> const& caption, MStringT<60> const& text,
                                    MStringT<60> const& infoCaption, MStringT<60> const& info,
                                    std::function<void(MStringT<60> const&, MStringT<60> const&)> entered) override
                {
                    MPresetCaptionButtonsTest::NamedOk::Answer(control, caption, text, infoCaption, info,
                                                               std::move(entered));
                }
            } const naming;
            EXPECT_EQ(c.answer, Menu(1));
        }
        // The naming question belongs to "Add" alone and is asked exactly once there.
        EXPECT_EQ(MPresetCaptionButtonsTest::NamedOk::asked, c.choice == 100000 ? 1 : 0);
        EXPECT_EQ(c.loaded, owner.loaded);
        EXPECT_EQ(c.saves, owner.saves);
    }
    // Without "Edit" offered, choosing it is choosing nothing.
    Choices::choice = 100002;
    // The player returns 100002 although the menu did not offer it, so the check falls to
    // ShowRootMenu, which must answer 0 and not 255.
    EXPECT_EQ(0, Menu(0));
}

TEST_F(PresetRootMenu, UnboundOffersNothingAndTheSimpleButtonOpensTheWindowOnPresets)
{
    // The manager is not bound yet, so it answers before a menu is shown; the log therefore stays
    // empty.
    EXPECT_EQ(0, Menu(1));
    EXPECT_TRUE(Choices::offered.empty());

    Database(MPresetCaptionButtonsTest::ThreePresets);
    // The third argument makes a click open the root menu instead of going straight to the preset
    // window.
    MCaptionButton* const presets = manager.CreateCaptionButton(Window(), 1, 1, 0, 0);
    Choices::choice = 100001;
    MPresetCaptionButtonsTest::Click(*presets);
    EXPECT_EQ(1u, Choices::offered.size());
    // The click handler acts on the answer 1 of the menu and opens the window itself.
    EXPECT_EQ(1, Log::shown);
    Choices::choice = 2;
    MPresetCaptionButtonsTest::Click(*presets);
    // Still 1: loading the third preset from the menu must not open the window too.
    EXPECT_EQ(1, Log::shown);
    EXPECT_EQ((Strings{"Three"}), owner.loaded);
}

// Inside a host the root menu runs modeless: the click answers 0 at once
// with the menu open and no nested loop, and the choice acts when the menu
// closes: a preset loads, "Presets" opens the preset window as the simple
// button's caller would have.
TEST_F(PresetRootMenu, InsideAHostTheChoiceActsWhenTheMenuCloses)
{
    // Only the address is used, as the handle of a parent view that marks the window as living
    // inside a host.
    int view = 0;
    Window().SetSystemParent(&view, nullptr);
    Database(MPresetCaptionButtonsTest::ThreePresets);
    MCaptionButton* const presets = manager.CreateCaptionButton(Window(), 1, 1, 0, 0);
    struct Case
    {
        long long choice;
        Strings loaded;
        int shown;
    } const cases[] = {{1, {"Two"}, 0}, {-1, {}, 0}, {100001, {}, 1}};
    // The rows share one window and one button, so the logs are emptied at the start of each
    // round.
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.choice);
        owner.loaded.clear();
        Log::shown = 0;
        // Limits the search for "DoModal" to the calls made by this click.
        rig.gui.system.calls.clear();
        MPresetCaptionButtonsTest::Click(*presets);
        EXPECT_TRUE(rig.gui.system.Calls("DoModal").empty()) << "no nested loop";
        auto* const menu = dynamic_cast<MMenu*>(Window().GetTopLevelModalChild());
        ASSERT_NE(menu, nullptr);
        // A turn of the timer with the menu still open must not trigger the choice early.
        rig.gui.Tick();
        EXPECT_TRUE(owner.loaded.empty()) << "nothing before the close";
        // Current takes an index, not a value, so the item is looked up first. With three presets,
        // value 1 is at index 1, but 100001 follows "Add" at index 4. The row with -1 finds
        // nothing and takes the closing branch.
        int chosen = -1;
        for (int i = 0; i < menu->GetItemCount(); ++i)
            if (menu->GetMenuItem(i)->Value == c.choice)
                chosen = i;
        if (chosen >= 0)
        {
            menu->Current = chosen;
            menu->ExecuteSelected();
        }
        else
            menu->Close();
        // The choice acts after the menu has closed, so the timer has to run once before the
        // results are compared.
        rig.gui.Tick();
        EXPECT_EQ(Window().GetTopLevelModalChild(), nullptr);
        EXPECT_EQ(c.loaded, owner.loaded);
        EXPECT_EQ(c.shown, Log::shown);
    }
}

// Inside a host the root menu's "Add" asks the name modeless after the
// menu closed: nothing is added while the naming window is open and the
// timer ticks; Ok adds the owner's preset with the typed name, Cancel adds
// nothing.
TEST_F(PresetRootMenu, InsideAHostAddTakesTheNameWhenTheNamingWindowCloses)
{
    int view = 0;
    Window().SetSystemParent(&view, nullptr);
    std::string const path = rig.gui.dataHome.Data("capt.presets");
    for (bool const ok : {true, false})
    {
        SCOPED_TRACE(ok ? "Ok" : "Cancel");
        // Writes the file anew for each round, so the "Typed" preset added in the Ok round is gone
        // before the Cancel round begins.
        Database("<preset name=\"One\" Level=\"1\"/>");
        MCaptionButton* const button = manager.CreateCaptionButton(Window(), 1, 1, 0, 0);
        owner.saves.clear();
        rig.gui.system.calls.clear();
        MPresetCaptionButtonsTest::Click(*button);
        auto* const menu = dynamic_cast<MMenu*>(Window().GetTopLevelModalChild());
        ASSERT_NE(menu, nullptr);
        for (int i = 0; i < menu->GetItemCount(); ++i)
            if (menu->GetMenuItem(i)->Value == MPresetGui::AddValue)
                menu->Current = i;
        menu->ExecuteSelected();
        // Lets the menu finish closing; only after that is the naming window there to be found.
        rig.gui.Tick();
        EXPECT_TRUE(rig.gui.system.Calls("DoModal").empty()) << "no nested loop";
        auto* const naming = ShownWindow::Shown<MEditTextDialog>();
        ASSERT_NE(naming, nullptr);
        rig.gui.Tick();
        EXPECT_TRUE(owner.saves.empty()) << "nothing before the answer";
        // Reads the stored file and not the manager's memory, so an entry written too early would
        // be noticed.
        EXPECT_EQ(StoredPresets::Read(path, {}), (Strings{"preset:One"}));
        // The text is typed in both rounds, so that Cancel has to discard a name that was really
        // entered.
        naming->Edit->SetText(MStringT<60>("Typed"));
        static_cast<MButton*>(ok ? naming->Ok : naming->Cancel)->Click({0, 0});
        rig.gui.Tick();
        EXPECT_EQ(ShownWindow::Shown<MEditTextDialog>(), nullptr);
        // Ok leads to a single silent save; with Cancel the owner is not asked at all.
        EXPECT_EQ(owner.saves, ok ? std::vector<char>{1} : std::vector<char>{});
        EXPECT_EQ(StoredPresets::Read(path, {}),
                  ok ? (Strings{"preset:One", "preset:Typed"}) : (Strings{"preset:One"}));
        // The naming window has to give up its modal run on either way out, or the next round
        // would start with one still open.
        EXPECT_EQ(MModalRun::GetOpenCount(), 0);
    }
}

// --- In the textured style's caption --------------------------------------------------

namespace MPresetCaptionButtonsTest
{
using Instance = MTexturedStyle::ControlCaptionInstance;

// The test style with the textured style's own caption heights and a
// window caption band of 20 pixels.
class CaptionStyle : public MTestTexturedStyle
{
public:
    CaptionStyle()
    {
        std::unique_ptr<MXmlItem> element =
            ParseXml("<window><normalcaption captionheight='20' topborder='3'/></window>");
        CaptionPainters->Window.Load(*element, *this);
    }
    int GetCaptionHeight(MControlType::Enum type, MCaptionType::Enum caption, char withoutTopBorder) override
    {
        // The qualified call goes straight to MTexturedStyle and so passes over whatever
        // MTestTexturedStyle supplies for caption heights.
        return MTexturedStyle::GetCaptionHeight(type, caption, withoutTopBorder);
    }
};

// The caption row's shown buttons and spacers ("|"), left to right.
Strings Row(MControl& control)
{
    auto* const instance = dynamic_cast<Instance*>(control.GetTagSet().Get(Instance::CaptionTag));
    if (instance == nullptr || instance->panel == nullptr || instance->panel->Layouts.GetCount() == 0)
        return {};
    // The buttons are in the panel's last layout, so the index is taken from the end.
    MLayoutBase& row = *instance->panel->Layouts[instance->panel->Layouts.GetCount() - 1];
    Strings names;
    for (int i = 0; i < row.controls.GetCount(); ++i)
    {
        MControl* const c = row.controls[i];
        // The panel's own content shares the row with the buttons and is skipped, as are hidden
        // controls.
        if (c == instance->panel->content || !c->Has(MControl::ControlFlag::Visible))
            continue;
        names.push_back(dynamic_cast<Instance::MSpacer*>(c) != nullptr ? std::string("|") : Str(c->ID));
    }
    return names;
}
} // namespace MPresetCaptionButtonsTest

TEST_F(PresetCaptionButtons, TheCaptionShowsThemByKeyAfterSmallerKeysAndTakesTheName)
{
    using CF = MControl::ControlFlag;
    Database(MPresetCaptionButtonsTest::ThreePresets);
    // Declared before the window that uses it, so it is still there when the window is destroyed.
    MPresetCaptionButtonsTest::CaptionStyle style;
    MControl window(rig.gui.root, MStringT<60>("Editor"));
    // Automatic sizing is switched off so that the 900 pixels set below stay in force while the
    // caption is laid out.
    window.Set(CF::AutoSize, false);
    window.Set(CF::AutoDetectMinimalWidth, false);
    window.Set(CF::AutoDetectMinimalHeight, false);
    window.Size = {900, 100};
    window.Set(MControl::WindowFlag::AutoDetectResizability, false);
    window.ControlType = MControlType::Window;
    window.CaptionType = MCaptionType::Normal;
    // No standard caption buttons, so the row holds just the ones added here.
    window.CaptionButtons = 0;
    window.SetStyle(&style);
    // Another editor's switch, keyed 10, comes before the preset buttons.
    auto* const enable = new MCaptionButton(MStringT<60>("Enable"));
    enable->Order = 10;
    manager.CreateCaptionButtonRandom(window, 1, 1);
    MCaptionButton* const presets = manager.CreateCaptionButton(window, 1, 0, 1, 1);
    manager.CreateCaptionButtonsCopyPaste(window);
    // Added last but expected first, which shows that the row is sorted by key and not by the
    // order of adding.
    window.AddUserCaptionButton(enable);
    // Builds the caption, so the buttons have to be added before it. The keys sort to 10, 156 to
    // 159, 165, 165 and 166, and a spacer follows each group end: after the preset "Random", after
    // "Paste" and after the settings "Random". "Enable" ends no group and so joins the first one.
    window.FirstInitialize();
    EXPECT_EQ((Strings{"Enable", "Presets", "Previous", "Next", "Random", "|", "Copy", "Paste", "|", "Random", "|"}),
              MPresetCaptionButtonsTest::Row(window));

    // The caption's control of "Presets" shows the name.
    auto* const control = dynamic_cast<MButton*>(presets->Control);
    ASSERT_NE(nullptr, control);
    EXPECT_EQ("Presets", MPresetCaptionButtonsTest::Text(control->AdaptiveContent));
    // These are the button's MinimalWidth and WidthLimit, carried over to the control when the
    // caption was built.
    EXPECT_EQ(100, control->MinimalClientSize.x);
    EXPECT_EQ(320, control->MaximalSize.x);
    MPresetCaptionButtonsTest::Click(*MPresetCaptionButtonsTest::Find(window, "Next"));
    // A step must reach the control in the caption as well, not just the button's own content.
    EXPECT_EQ("One", MPresetCaptionButtonsTest::Text(control->AdaptiveContent));
}
