// The product editor's context menu and its settings files: the entries
// (captions, icons, values, checks) against hand-written tables, what each
// chosen entry does, and settings files read back by an independent
// decoder (decode_settings.py), loaded in their text form, kept whole by a
// failing save and refused when truncated.
#include "plugin/MCustomEditor.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "DriftBuildPaths.h"
#include "bitmap/MBitmapRepository.h"
#include "core/MCustomPluginData.h"
#include "core/MWindows.h"
#include "drawer/MStyleEnums.h"
#include "events/MEvent.h"
#include "events/MSystemEventParams.h"
#include "files/MFile.h"
#include "controls/MButton.h"
#include "files/MFileDialog.h"
#include "menus/MMenuItem.h"
#include "menus/MMenu.h"
#include "modulation/MMultiParameter.h"
#include "plugin/MPluginGuiInstaller.h"
#include "plugin/core/CoreTestSupport.h"
#include "support/gui/MDialogScript.h"
#include "support/gui/MFakeClipboard.h"
#include "support/gui/MTestGui.h"
#include "support/gui/MTestText.h"
#include "support/gui/MTestTexturedStyle.h"
#include "support/threads/MAwait.h"
#include "text/MEdit.h"
#include "xml/MXmlItem.h"

namespace MCustomEditorMenuTest
{
using Multi = MAudioPlugin::MMultiParameter;
using MTestText::Str;
namespace fs = std::filesystem;

// An unreadable or missing file gives an empty string and no error, so callers check the size or
// the content before indexing into it.
std::string ReadFile(std::string const& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// What a shell command writes to its standard output.
std::string Output(std::string const& command)
{
    std::string out;
    // A failed popen also ends as an empty string, which a caller can't tell from a command that
    // printed nothing. The callers compare against expected text, so either case fails their test.
    if (FILE* pipe = popen(command.c_str(), "r"))
    {
        char chunk[512];
        std::size_t n;
        // Appending by the returned count keeps partial chunks exact and needs no terminating
        // zero. The loop ends at the first read of 0, and pclose then waits for the command to
        // finish.
        while ((n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0)
            out.append(chunk, n);
        pclose(pipe);
    }
    return out;
}

// The repository is global and outlasts a single test, while SetUp runs for each of them. The
// lookup by name keeps a second run from adding the same background again. The 2000 x 1400 bitmap
// is the basis of the sizes expected in the zoom test.
void RegisterBackground()
{
    MBitmapRepository& repository = MGlobalBitmapRepository();
    if (repository.Get(MStringT<60>("MenuTestBackground")) != nullptr)
        return;
    auto* item = new MBitmapOnDemand;
    item->bitmap.Create({2000, 1400});
    item->loaded = 1;
    repository.Add(MStringT<60>("MenuTestBackground"), item);
}

// The path the save panel answers, as the user would have typed it.
std::string PanelAnswer;
// Answers before returning, with no window shown. The path is read from PanelAnswer at the time of
// the call, so a test changes the answer by assigning it before the click; an empty one plays the
// cancelled panel.
void AnswerPanel(MControl&, char, MStringT<60> const&, MFileFilter*, MFileDialog::Chosen chosen)
{
    chosen(MTestText::Owned(PanelAnswer));
}
// Replaces the built-in save panel once a test installs it through MFilePanel::Installed. The
// installation is global, which is why TearDown puts the built-in panel back whether or not a test
// changed it.
struct AnsweringPanel final : MFilePanel
{
    void Run(MControl& control, char save, MStringT<60> const& title, MFileFilter* filter,
             MFileDialog::Chosen chosen) override
    {
        AnswerPanel(control, save, title, filter, std::move(chosen));
    }
} Answering;

// Counts the GUI timer's ticks.
struct TickCounter : MEventTarget
{
    void OnTick(MOnNotifyParams&) { ++ticks; }
    int ticks = 0;
};

// Holds a plug-in with three multiparameters and the editor under test. A test first calls Make
// with its menu elements, then drives the editor through RightClick or SettingsFile, which script
// the windows and return what they showed. Embed, called after Make, switches to the hosted case,
// where the tests drive the windows themselves.
class EditorMenu : public CoreTest
{
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        MPluginGuiInstaller::Install();
        RegisterBackground();
        // Both switches are process-wide and the menu entries under test change them. They are
        // saved here and written back in TearDown so that one test's choice doesn't leak into the
        // next.
        gpu = MWindows::EnableGPU;
        sleep = MWindows::PluginDisableOnSilence;
        for (char const* name : {"Width", "Freeze", "Shimmer"})
        {
            auto* multi = new Multi(plugin);
            // The index is the count before the Add, giving 0, 1 and 2. M() counts from 1, so M(1)
            // is "Width", M(2) "Freeze" and M(3) "Shimmer".
            multi->index = plugin.multiParameters.GetCount();
            multi->name = MTestText::Owned(name);
            plugin.multiParameters.Add(multi);
        }
        plugin.customPluginData = new MAudioPlugin::MCustomPluginData;
        // With sleep unavailable the menu ends at the GPU entry. Tests that want the sleep entries
        // set this to true themselves.
        plugin.sleepOnSilenceAvailableActive = false;
        folder = gui.dataHome.Root() + "/settings";
        fs::create_directories(folder);
    }
    void TearDown() override
    {
        // The editor was built on gui.root and the plug-in, so it goes first, while both still
        // exist. A test that never called Make leaves a null pointer here, which delete accepts.
        delete editor;
        editor = nullptr;
        MWindows::EnableGPU = gpu;
        MWindows::PluginDisableOnSilence = sleep;
        MFilePanel::Installed.Install(&MFileDialog::BuiltInPanel());
        CoreTest::TearDown();
    }
    MAudioPlugin::MCustomPluginData& Data() { return *plugin.customPluginData; }
    // The editor as a window embedded in a host's view.
    void Embed()
    {
        // The parent is set between making the window and showing it, so the editor is already
        // embedded when it appears. The address of hostView serves as the host's view handle. Make
        // must have run before, as editor is null until then.
        editor->MakeWindow(nullptr, MStringT<60>("Editor"), 1, {0, 0}, {0, 0}, 0);
        editor->SetSystemParent(&hostView, nullptr);
        editor->Show();
    }
    // Takes the number used in the definitions, counted from 1: M(2) reads element 1. The range
    // isn't checked here, so only 1 to 3 fit what SetUp adds.
    Multi& M(int number) { return *plugin.multiParameters[number - 1]; }
    // The editor over a definition of the background and the given
    // elements.
    void Make(std::string const& elements)
    {
        parsed = MTestTexturedStyle::ParseXml("<plugin Background='MenuTestBackground' multi='3' publicmulti='3'>" +
                                              elements + "</plugin>");
        // Assigns through the MXmlItem base, so just the XML part of the plug-in data is replaced
        // by the definition. Load then builds the editor from it, so this has to come first.
        static_cast<MXmlItem&>(Data()) = *parsed;
        // Allows a second Make in the same test: the earlier editor is destroyed before its
        // successor is created on the same root and plug-in.
        delete editor;
        editor = new MAudioPlugin::MCustomEditor(gui.root, MStringT<60>("Editor"), plugin);
        editor->Load(&Data());
    }
    // A right click on the editor; the menu answers choice (none: -1) and
    // every later window is closed by its close box. The entries as
    // "caption icon value" ("-" for a separator), then what the later
    // windows said.
    std::vector<std::string> RightClick(long long choice, std::vector<std::string>* messages = nullptr)
    {
        std::vector<std::string> entries;
        // The script must exist before the click, since it answers the windows while
        // ExecuteImmediately is running. The entries are filled by reference from inside that call
        // and are complete when it returns.
        MDialogScript script(gui.system);
        script
            .Call(
                [&](MControl& window)
                {
                    auto* const menu = dynamic_cast<MMenu*>(&window);
                    if (menu == nullptr)
                        return;
                    int chosen = -1;
                    for (int i = 0; i < menu->GetItemCount(); ++i)
                    {
                        MMenuItem const& item = *menu->GetMenuItem(i);
                        // Separators are recognised by being disabled, so a greyed-out entry would
                        // also be listed as "-". They are skipped before the comparison with
                        // choice and can't be chosen.
                        if (!item.Enabled)
                        {
                            entries.push_back("-");
                            continue;
                        }
                        entries.push_back(Str(item.Text) + " " + MStdIcon::Names[item.Icon] + " " +
                                          std::to_string(item.Value) + (item.Bold ? " bold" : ""));
                        // The first entry with the wanted value wins, should two share it. The
                        // index is remembered rather than executed here, so the list is read to
                        // its end before the menu closes.
                        if (item.Value == choice && chosen < 0)
                            chosen = i;
                    }
                    // Reached for -1 and also for a value the menu doesn't offer. The menu is then
                    // cancelled without complaint, so a wrong number shows up in a test as an
                    // effect that didn't happen.
                    if (chosen < 0)
                    {
                        menu->Result = -1;
                        menu->CloseMenuWindows(MModalValue::Cancel);
                        return;
                    }
                    // ExecuteSelected acts on the current entry, so Current has to be set first.
                    // It takes the position in the menu, not the entry's value.
                    menu->Current = chosen;
                    menu->ExecuteSelected();
                })
            .Click("-");
        MOnClickParams record(nullptr, editor, {1, 1});
        editor->OnRClick.ExecuteImmediately(record);
        // Window 0 is the menu itself, so messages start at 1. They are appended to the caller's
        // vector, which therefore has to be cleared before it is reused for another click.
        if (messages != nullptr)
            for (std::size_t i = 1; i < script.seen.size(); ++i)
                messages->push_back(script.seen[i].message);
        return entries;
    }
    // Copy (Command) or paste (Option) through the copyab click, the file
    // window answered with file in the test's folder; what was shown.
    std::vector<std::string> SettingsFile(int buttons, std::string const& file, bool replace = false)
    {
        // The file window needs an owner with a system window. The check lets a test call this
        // function several times without giving the same window a second one.
        if (!editor->Window->Has(MControl::ControlFlag::HasSystemWindow))
            gui.GiveSystemWindow(*editor->Window);
        // CopyAB reads the held keys to decide between saving and loading, so they are set before
        // the call and released after it. Left set, they would be seen as held by later clicks.
        gui.system.buttons = buttons;
        // Drops the leading slash, as the sub path is given relative to the root: "/a/settings"
        // becomes "a/settings".
        std::string const sub = folder.substr(1);
        MDialogScript script(gui.system);
        // The folder and the name are filled in before Ok is clicked, and the queued events are
        // run afterwards so that the outcome of the click is carried out while the script is still
        // answering windows.
        script
            .Call(
                [&](MControl& window)
                {
                    auto& dialog = static_cast<MFileDialog&>(window);
                    dialog.SetSubPath(MTestText::Owned(sub), 0);
                    // The dialog may come without a name field. The name is then set on the dialog
                    // directly, so the test works with both forms.
                    if (dialog.FileNameEdit != nullptr)
                        dialog.FileNameEdit->SetText(MTestText::Owned(file));
                    else
                        dialog.SetFileName(MTestText::Owned(file), 0);
                })
            .Click("Ok")
            .Call([](MControl&) { MEventProcessor::Global.ExecuteEvents(); });
        // The file window's question before an existing file is replaced.
        if (replace)
            script.Click("Yes").Call([](MControl&) { MEventProcessor::Global.ExecuteEvents(); });
        editor->CopyAB();
        gui.system.buttons = 0;
        std::vector<std::string> out;
        // Skips the windows that belong to the normal course: the file window at 0 and, with
        // replace, the question at 1. What remains are messages, so an empty result means the
        // operation reported nothing.
        for (std::size_t i = replace ? 2 : 1; i < script.seen.size(); ++i)
            out.push_back(script.seen[i].message);
        if (!script.seen.empty())
            lastCaption = script.seen[0].caption;
        return out;
    }
    std::string Decoded(std::string const& path)
    {
        // Error output is merged in, so when the decoder fails its complaint appears in the test's
        // failure text. The path stands in single quotes for the shell and must not contain one
        // itself.
        return Output(std::string("python3 ") + DRIFT_SETTINGS_DECODER + " '" + path + "' 2>&1");
    }

    // Declared before the plug-in and therefore destroyed after it. The editor is a plain pointer
    // because it has to go earlier than both, in TearDown.
    MTestGui gui;
    CorePlugin plugin;
    std::unique_ptr<MXmlItem> parsed;
    MAudioPlugin::MCustomEditor* editor = nullptr;
    int hostView = 0;
    std::string folder;
    std::string lastCaption;
    std::int32_t gpu = 0;
    bool sleep = true;
};

// The entries every menu has after the definition's own.
std::vector<std::string> const Common = {
    "50% zoomout 0",
    "75% zoomout 1",
    "100% zoomdefault 2",
    "150% zoomin 3",
    "200% zoomin 4",
    "Copy settings clipboardcopy 220",
    "Paste settings clipboardpaste 221",
    "Save screenshot save 210",
    "-",
    "WWW www 200",
    "Documentation help 201",
    "Contact support mail 202",
    "Open presets folder directory 203",
    "Version: 2.1 www 200",
    "-",
};

// The head is taken by value, so the copy is extended and a shared list such as Common stays as it
// was. Calls can be nested to add entries on both sides.
std::vector<std::string> Joined(std::vector<std::string> head, std::vector<std::string> const& tail)
{
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

TEST_F(EditorMenu, WithoutMenuElementsTheMenuStartsWithTheSizes)
{
    Make("");
    MWindows::EnableGPU = 1;
    // The exact comparison also shows that no separator precedes the sizes when the definition
    // adds no entries, and that nothing follows the GPU entry while sleep is unavailable.
    EXPECT_EQ(RightClick(-1), Joined(Common, {"GPU acceleration checkboxon 300"}));
    EXPECT_EQ(MWindows::EnableGPU, 1) << "a closed menu does nothing";
}

TEST_F(EditorMenu, TheDefinitionsSwitchesAndOversamplingComeFirst)
{
    // Five elements yield two switches and one oversampling group. The switches' values count from
    // 1000 over the elements that took effect: target 2 gets 1000 and "3x" gets 1001, although two
    // ignored elements lie between or around them.
    Make("<menu target='oversampling'/><menu target='2'/><menu target='Oversampling'/><menu target='9'/>"
         "<menu target='3x'/>");
    // A maximum of 1 gives the two entries 2000 for OFF and 2001 for 2x. The value 1 puts the
    // check on the second.
    Data().oversampling.SetMaximum(1);
    Data().oversampling.SetValue(1);
    // Sets one value exactly on the border and one below it: 0.5 is shown checked, 0.25 unchecked.
    M(2).GetParameter().SetValues(0.5);
    M(3).GetParameter().SetValues(0.25);
    MWindows::EnableGPU = 0;
    // Sleep available: the switch, and its status only while it is on.
    plugin.sleepOnSilenceAvailableActive = true;
    MWindows::PluginDisableOnSilence = false;
    std::vector<std::string> const head = {"Oversampling OFF checkboxoff 2000", "Oversampling 2x checkboxon 2001",
                                           "Freeze checkboxon 1000",
                                           // "Oversampling" is no keyword: the number 0, no multiparameter;
                                           // nor is 9. "3x" reads as 3.
                                           "Shimmer checkboxoff 1001", "-"};
    EXPECT_EQ(RightClick(-1), Joined(Joined(head, Common), {"GPU acceleration checkboxoff 300",
                                                            "Intelligent sleep on silence checkboxoff 301"}));
    // With the switch on, a status line follows it and becomes the last entry, so back() is enough
    // to read it.
    MWindows::PluginDisableOnSilence = true;
    plugin.asleep = 0;
    EXPECT_EQ(RightClick(-1).back(), "Current status: Active signal 302");
    plugin.asleep = 1;
    EXPECT_EQ(RightClick(-1).back(), "Current status: Disabled signal 302");
    // The plug-in's own setting takes part in the test.
    plugin.disableOnSilence = 0;
    EXPECT_EQ(RightClick(-1).back(), "Current status: Active signal 302");
}

TEST_F(EditorMenu, ChosenEntriesSwitchMultiparametersOversamplingAndTheGlobalSwitches)
{
    Make("<menu target='oversampling'/><menu target='2'/>");
    Data().oversampling.SetMaximum(1);
    Data().oversampling.SetValue(0);
    M(2).GetParameter().SetValues(0.5);
    // The entry flips between the two ends and doesn't restore the earlier value: 0.5 counts as on
    // and goes to 0, and the next click goes to 1, not back to 0.5.
    RightClick(1000);
    EXPECT_EQ(M(2).GetParameter().value.GetValue(), 0.0) << "0.5 counts as on";
    RightClick(1000);
    EXPECT_EQ(M(2).GetParameter().value.GetValue(), 1.0);

    RightClick(2001);
    // Checks both sides of the choice, the value kept in the plug-in data and the index the
    // plug-in itself works with. An entry that updated just one of them would fail here.
    EXPECT_EQ(Data().oversampling.GetValue(), 1);
    EXPECT_EQ(plugin.oversamplingNormal.GetIndex(), 1) << "factor 2";
    RightClick(2000);
    EXPECT_EQ(Data().oversampling.GetValue(), 0);
    EXPECT_EQ(plugin.oversamplingNormal.GetIndex(), 0);

    // A stored 1 shows checked and turns off; then on as 2. Each change
    // is written to GPU.xml.
    std::string const file = gui.dataHome.Data("GPU.xml");
    MWindows::EnableGPU = 1;
    RightClick(300);
    EXPECT_EQ(MWindows::EnableGPU, 0);
    // Read back from disk after each click, so the test covers the stored value as well as the
    // variable. One item is reused for both loads.
    MXmlItem stored;
    stored.Load(MTestText::Owned(file));
    EXPECT_EQ(Str(stored.GetAttribute(MStringT<24>("Enable"), MStringT<60>())), "0");
    RightClick(300);
    EXPECT_EQ(MWindows::EnableGPU, 2);
    stored.Load(MTestText::Owned(file));
    EXPECT_EQ(Str(stored.GetAttribute(MStringT<24>("Enable"), MStringT<60>())), "2");

    plugin.sleepOnSilenceAvailableActive = true;
    MWindows::PluginDisableOnSilence = true;
    RightClick(301);
    EXPECT_FALSE(MWindows::PluginDisableOnSilence);
}

TEST_F(EditorMenu, SizesScaleTheBackgroundsLargestVariantByTheDPIFactor)
{
    Make("");
    struct Case
    {
        long long value;
        double dpi;
        int width, height;
    };
    // The 100% size at factor 1 is half the 2000 x 1400 bitmap, so the width is 1000 x zoom x
    // factor. Entry 3 gives 1000 x 1.5 x 1 = 1500, and entry 0 at factor 1.5 gives 1000 x 0.5 x
    // 1.5 = 750, the same as entry 1 at factor 1.
    for (Case const& c : {Case{3, 1.0, 1500, 1050}, Case{2, 1.0, 1000, 700}, Case{2, 2.0, 2000, 1400},
                          Case{1, 1.0, 750, 525}, Case{0, 1.5, 750, 525}})
    {
        gui.system.dpiFactor = c.dpi;
        RightClick(c.value);
        EXPECT_EQ(editor->Size.x, c.width) << c.value << " " << c.dpi;
        EXPECT_EQ(editor->Size.y, c.height) << c.value << " " << c.dpi;
    }
    gui.system.dpiFactor = 1.0;
}

TEST_F(EditorMenu, TheClipboardCarriesTheSettingsAndAnEmptyOneLoadsNothing)
{
    MFakeClipboard clipboard;
    Make("");
    M(1).GetParameter().SetValues(0.75);
    RightClick(220);
    ASSERT_FALSE(clipboard.bytes.empty());
    // Moves the value away from the copied one, so finding 0.75 again proves that the paste did
    // it. Both numbers are exact in binary, which allows comparing with EXPECT_EQ.
    M(1).GetParameter().SetValues(0.125);
    RightClick(221);
    EXPECT_EQ(M(1).GetParameter().value.GetValue(), 0.75);

    // Nothing there: told so, the settings stay.
    clipboard.bytes.clear();
    M(1).GetParameter().SetValues(0.125);
    std::vector<std::string> messages;
    RightClick(221, &messages);
    EXPECT_EQ(messages, std::vector<std::string>{"Clipboard is empty."});
    EXPECT_EQ(M(1).GetParameter().value.GetValue(), 0.125);

    // A malformed text: the reader's failure, nothing changed.
    MClipboard::Set(MStringT<60>("$AAAA"));
    // RightClick appends, so the message of the empty clipboard has to be removed before the count
    // of 1 is checked.
    messages.clear();
    RightClick(221, &messages);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0], "");
    EXPECT_EQ(M(1).GetParameter().value.GetValue(), 0.125);
}

TEST_F(EditorMenu, AScreenshotIsAPngUnderAPngName)
{
    Make("");
    gui.system.screenshotSize = {64, 48};
    MFilePanel::Installed.Install(&Answering);
    struct Case
    {
        std::string typed, written;
    };
    // A missing extension is added, an existing one is recognised in capitals and kept as typed,
    // and a foreign one is not replaced but followed by ".png".
    for (Case const& c : {Case{"shot", "shot.png"}, Case{"shot.PNG", "shot.PNG"}, Case{"shot.jpg", "shot.jpg.png"}})
    {
        PanelAnswer = folder + "/" + c.typed;
        RightClick(210);
        std::string const bytes = ReadFile(folder + "/" + c.written);
        // 24 bytes reach to the end of the height: 8 of signature, 4 of chunk length, 4 of chunk
        // type, then width at 16 and height at 20. The ASSERT stops the test before be32 would
        // read past a shorter file.
        ASSERT_GE(bytes.size(), 24u) << c.typed;
        EXPECT_EQ(bytes.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8)) << c.typed;
        // Reads a big-endian number as PNG stores it: the bytes 0, 0, 0, 64 give 64. The cast to
        // uint8_t comes first, because a plain char may be signed and a byte from 128 up would
        // otherwise fill the upper bits with ones.
        auto be32 = [&](std::size_t at)
        {
            return (std::uint32_t(std::uint8_t(bytes[at])) << 24) | (std::uint32_t(std::uint8_t(bytes[at + 1])) << 16) |
                   (std::uint32_t(std::uint8_t(bytes[at + 2])) << 8) | std::uint32_t(std::uint8_t(bytes[at + 3]));
        };
        EXPECT_EQ(be32(16), 64u);
        EXPECT_EQ(be32(20), 48u);
    }
    EXPECT_FALSE(fs::exists(folder + "/shot.jpg")) << "PNG data under another name";
    // A cancelled panel writes nothing.
    PanelAnswer.clear();
    // Counts the files before the click, so the check also catches a file written under a name the
    // test didn't foresee.
    std::size_t const files = std::distance(fs::directory_iterator(folder), fs::directory_iterator());
    RightClick(210);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), long(files));
}

TEST_F(EditorMenu, ThePresetsFolderOpensOnlyWhenItIsAFolder)
{
    Make("");
    plugin.InitializePluginID(MStringT<60>("DRFT"), MStringT<60>("Fx"));
    std::string const presets = Str(plugin.GetCustomPresetsPath(MStringT<60>(), 0));
    ASSERT_TRUE(fs::is_directory(presets));
    // A file in the folder's place is not run.
    fs::remove_all(presets);
    // The file is a runnable script that would leave the file "ran" as evidence. The temporary
    // stream closes at the end of the statement, so the content is complete before the permissions
    // are set and the entry is chosen.
    std::ofstream(presets) << "#!/bin/sh\ntouch '" << folder << "/ran'\n";
    fs::permissions(presets, fs::perms::owner_all);
    std::vector<std::string> messages;
    RightClick(203, &messages);
    EXPECT_EQ(messages, std::vector<std::string>{"Could not create path \"" + presets + "\"."});
    EXPECT_FALSE(fs::exists(folder + "/ran"));
    fs::remove(presets);
}

TEST_F(EditorMenu, ASettingsFileIsOneDollarLineTheDecoderReads)
{
    Make("");
    M(1).GetParameter().SetValues(0.75);
    // The name is typed without an extension and the file is found as "mine.settings", so the save
    // adds it. The empty list means that no message was shown.
    EXPECT_EQ(SettingsFile(MSystemEventParams::FlagCommand, "mine"), std::vector<std::string>{});
    EXPECT_EQ(lastCaption, "Save settings");
    std::string const path = folder + "/mine.settings";
    std::string const bytes = ReadFile(path);
    ASSERT_GE(bytes.size(), 4u);
    EXPECT_EQ(bytes[0], '$');
    EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
    EXPECT_EQ(bytes.find('/'), std::string::npos);
    std::string const decoded = Decoded(path);
    // The root "settings" with multiparameter 1's value as text.
    EXPECT_EQ(decoded.rfind("settings 1=0.75 ", 0), 0u) << decoded;

    // Loading (Option) restores the saved settings.
    M(1).GetParameter().SetValues(0.125);
    EXPECT_EQ(SettingsFile(MSystemEventParams::FlagOption, "mine.settings"), std::vector<std::string>{});
    EXPECT_EQ(lastCaption, "Load settings");
    EXPECT_EQ(M(1).GetParameter().value.GetValue(), 0.75);

    // The same element as text XML loads too.
    MXmlItem element;
    element.Load(MTestText::Owned(path));
    element.SaveXML(MTestText::Owned(folder + "/plain.settings"), 0);
    // Makes sure the copy really is in text form. Without this check a second file in the dollar
    // form would load just as well and the step would prove nothing.
    ASSERT_NE(ReadFile(folder + "/plain.settings").find('<'), std::string::npos);
    M(1).GetParameter().SetValues(0.125);
    EXPECT_EQ(SettingsFile(MSystemEventParams::FlagOption, "plain.settings"), std::vector<std::string>{});
    EXPECT_EQ(M(1).GetParameter().value.GetValue(), 0.75);

    // A truncated file fails with the reader's message and changes nothing.
    std::ofstream(folder + "/cut.settings", std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    M(1).GetParameter().SetValues(0.125);
    std::vector<std::string> const shown = SettingsFile(MSystemEventParams::FlagOption, "cut.settings");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0], "");
    EXPECT_EQ(M(1).GetParameter().value.GetValue(), 0.125);
}

TEST_F(EditorMenu, AFailingSaveLeavesTheOldFileWhole)
{
    Make("");
    std::string const path = folder + "/kept.settings";
    std::string const old(4096, 'x');
    // Written before the limit is lowered, since its 4096 bytes are themselves far above 64.
    std::ofstream(path, std::ios::binary) << old;
    // Files may grow to 64 bytes only: the new text cannot be written.
    rlimit before{};
    getrlimit(RLIMIT_FSIZE, &before);
    // Exceeding the file size limit raises SIGXFSZ, which by default ends the process. With the
    // signal ignored the write fails with an error instead, and that is the failure the save has
    // to handle.
    auto const previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = before;
    // Lowers just the soft limit. The hard one stays, so the old value can be set again without
    // special rights.
    small.rlim_cur = 64;
    setrlimit(RLIMIT_FSIZE, &small);
    std::vector<std::string> const shown = SettingsFile(MSystemEventParams::FlagCommand, "kept", true);
    // The limit holds for the whole process, so it is lifted straight after the save and before
    // the first ASSERT. An early return from a failed check would otherwise leave it in force for
    // the tests that follow.
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, previous);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0], "");
    EXPECT_EQ(ReadFile(path), old);
    // One regular file means that the old one alone is left. A partly written temporary file would
    // make it two.
    std::size_t files = 0;
    for (auto const& entry : fs::directory_iterator(folder))
        files += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 1u) << "the new file is gone";
}
// A stand-in xdg-open found first on PATH that writes its arguments, one
// per line, into a log; each call waits for its line.
class EditorMenuLinks : public EditorMenu
{
protected:
    void SetUp() override
    {
        // The base SetUp comes first because the script's folder lies under the data home it
        // provides.
        EditorMenu::SetUp();
        dir = gui.dataHome.Root() + "/bin";
        fs::create_directories(dir);
        // The arguments are collected in log.tmp and then renamed to log. The rename makes the
        // finished text appear at once, so Next, which waits for log to exist, can't read half a
        // line.
        std::ofstream(dir + "/xdg-open") << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> '" << dir
                                         << "/log.tmp'\nmv '" << dir << "/log.tmp' '" << dir << "/log'\n";
        fs::permissions(dir + "/xdg-open", fs::perms::owner_all);
        if (char const* path = std::getenv("PATH"))
            oldPath = path;
        // The test's folder comes first and wins over an installed opener. The two system folders
        // stay on the path because the script calls mv. The earlier PATH was copied beforehand, as
        // the pointer from getenv may not survive setenv.
        setenv("PATH", (dir + ":/usr/bin:/bin").c_str(), 1);
    }
    void TearDown() override
    {
        setenv("PATH", oldPath.c_str(), 1);
        EditorMenu::TearDown();
    }
    std::string Next()
    {
        std::string const log = dir + "/log";
        // The opener runs as a process of its own and may finish after the click has returned,
        // hence the wait. Removing the log afterwards makes the following call wait for its own
        // entry instead of reading this one again.
        MAwait([&] { return std::filesystem::exists(log); });
        std::string const text = ReadFile(log);
        fs::remove(log);
        return text;
    }

    // The plug-in "DRFT" and its editor over the test background, with the
    // definition's further attributes.
    void MakeLinked(std::string const& attributes)
    {
        // The plug-in's ID goes into the links and the presets path, so it is set before the
        // editor is made. Unlike Make, this doesn't delete an earlier editor and is meant to be
        // called once per test.
        plugin.InitializePluginID(MStringT<60>("DRFT"), MStringT<60>("Fx"));
        parsed = MTestTexturedStyle::ParseXml("<plugin Background='MenuTestBackground' " + attributes + "/>");
        static_cast<MXmlItem&>(Data()) = *parsed;
        editor = new MAudioPlugin::MCustomEditor(gui.root, MStringT<60>("Editor"), plugin);
        editor->Load(&Data());
    }

    std::string dir, oldPath;
};

TEST_F(EditorMenuLinks, TheLinksOpenTheVersionCheckHelpSupportAndPresetsFolder)
{
    MakeLinked("www='https://example.com/drift' email='help@example.com'");
    RightClick(200);
    // The script prints one line per argument, so equality with a single line also shows that the
    // link arrived as one argument and wasn't split by a shell.
    EXPECT_EQ(Next(), "https://www.tarvolin.com/DRFT/version-check?v=2.1\n");
    // Without "wwwhelp" the "www" address.
    RightClick(201);
    EXPECT_EQ(Next(), "https://example.com/drift\n");
    RightClick(202);
    EXPECT_EQ(Next(), "mailto:help@example.com?subject=DRFT\n");
    std::string const presets = Str(plugin.GetCustomPresetsPath(MStringT<60>(), 0));
    // The folder is removed so that the entry has to create it before opening it. The path was
    // fetched earlier, while it could still be asked for without affecting the outcome.
    fs::remove_all(presets);
    RightClick(203);
    EXPECT_EQ(Next(), presets + "\n");
    EXPECT_TRUE(fs::is_directory(presets)) << "made when missing";
}

// Without any xdg-open on PATH each entry says what could not be started
// and gives the address or the folder to open by hand, instead of nothing.
TEST_F(EditorMenuLinks, WithoutAnOpenerEachLinkSaysSoWithItsAddress)
{
    fs::remove(dir + "/xdg-open");
    // Narrows PATH to the now empty test folder. With the system folders still on it, an opener
    // installed on the machine would be found and started. TearDown restores the full path.
    setenv("PATH", dir.c_str(), 1);
    MakeLinked("www='https://example.com/drift' wwwhelp='https://example.com/help' email='help@example.com'");
    std::string const presets = Str(plugin.GetCustomPresetsPath(MStringT<60>(), 0));
    struct Case
    {
        long long entry;
        std::string message;
    };
    Case const cases[] = {
        // "WWW" and "Version" alike.
        {200, "No web browser could be started. The address is:\n\n"
              "https://www.tarvolin.com/DRFT/version-check?v=2.1"},
        {201, "No web browser could be started. The address is:\n\nhttps://example.com/help"},
        {202, "No mail program could be started. The address is:\n\nhelp@example.com"},
        {203, "No file manager could be started. The folder is:\n\n" + presets},
    };
    // The vector is created anew in each round, so a message from an earlier entry can't satisfy a
    // later one. Comparing the whole list also rules out a second message.
    for (Case const& c : cases)
    {
        std::vector<std::string> messages;
        RightClick(c.entry, &messages);
        EXPECT_EQ(messages, std::vector<std::string>{c.message}) << "entry " << c.entry;
    }
}

// Inside a host the settings menu runs modeless: the right click answers
// at once with the menu open, the host's loop (the test's) and the GUI
// timer it drives tick on, and the entry chosen afterwards acts when the
// menu closes. With the blocking run the click would answer only after the
// menu had closed.
TEST_F(EditorMenu, InsideAHostTheMenuLeavesTheHostLoopTickingAndActsWhenItCloses)
{
    Make("<menu target='2'/>");
    M(2).GetParameter().SetValues(1.0);
    Embed();
    TickCounter counter;
    MWindows::Instance->OnNotify.Add(&counter, &TickCounter::OnTick);
    // Forgets the calls made while embedding, so the checks for DoModal concern just the click and
    // what follows it.
    gui.system.calls.clear();
    MOnClickParams record(nullptr, editor, {1, 1});
    // No script is set up here: the call has to return with the menu still open, and the test then
    // plays the host's loop and the user.
    editor->OnRClick.ExecuteImmediately(record);
    EXPECT_TRUE(gui.system.Calls("DoModal").empty()) << "no nested loop";
    auto* const menu = dynamic_cast<MMenu*>(editor->GetTopLevelModalChild());
    ASSERT_NE(menu, nullptr) << "the menu is open";
    for (int i = 0; i < 5; ++i)
        gui.Tick();
    EXPECT_GE(counter.ticks, 5);
    // The same menu must still be there after the ticks and the value unchanged, which shows that
    // waiting neither closes the menu nor triggers an entry.
    EXPECT_EQ(editor->GetTopLevelModalChild(), menu) << "still open";
    EXPECT_EQ(M(2).GetParameter().value.GetValue(), 1.0);
    int chosen = -1;
    for (int i = 0; i < menu->GetItemCount(); ++i)
        if (menu->GetMenuItem(i)->Value == 1000)
            chosen = i;
    ASSERT_GE(chosen, 0);
    menu->Current = chosen;
    menu->ExecuteSelected();
    // The choice takes effect through the loop, so one more tick is run before looking. The menu
    // is then gone and the switch, which was on, has gone to 0.
    gui.Tick();
    EXPECT_EQ(editor->GetTopLevelModalChild(), nullptr);
    EXPECT_EQ(M(2).GetParameter().value.GetValue(), 0.0);
    EXPECT_TRUE(gui.system.Calls("DoModal").empty());
}
// Inside a host the settings file window runs modeless: CopyAB answers at
// once with the window open and nothing written, and the file is written
// when the window closes with ok.
TEST_F(EditorMenu, InsideAHostTheSettingsFileIsWrittenWhenItsWindowCloses)
{
    Make("");
    M(1).GetParameter().SetValues(0.75);
    Embed();
    gui.system.calls.clear();
    gui.system.buttons = MSystemEventParams::FlagCommand;
    editor->CopyAB();
    // Released as soon as CopyAB has returned. The window already open must remember that it is
    // saving, since the key is no longer held when Ok is clicked.
    gui.system.buttons = 0;
    EXPECT_TRUE(gui.system.Calls("DoModal").empty()) << "no nested loop";
    auto* const dialog = dynamic_cast<MFileDialog*>(editor->GetTopLevelModalChild());
    ASSERT_NE(dialog, nullptr);
    gui.Tick();
    dialog->SetSubPath(MTestText::Owned(folder.substr(1)), 0);
    if (dialog->FileNameEdit != nullptr)
        dialog->FileNameEdit->SetText(MStringT<60>("hosted"));
    else
        dialog->SetFileName(MStringT<60>("hosted"), 0);
    std::string const path = folder + "/hosted.settings";
    gui.Tick();
    // The name is already filled in and a tick has passed, so a save that ran on typing or on the
    // timer would be caught here.
    EXPECT_FALSE(fs::exists(path)) << "nothing before the close";
    auto* const ok = static_cast<MButton*>(MDialogScript::FindButton(*dialog, "Ok"));
    ASSERT_NE(ok, nullptr);
    ok->Click({0, 0});
    // Gives the click, the closing of the window and the save that follows a few turns of the loop
    // to complete before the file is read.
    for (int i = 0; i < 3; ++i)
        gui.Tick();
    EXPECT_EQ(editor->GetTopLevelModalChild(), nullptr);
    std::string const bytes = ReadFile(path);
    ASSERT_GE(bytes.size(), 4u);
    EXPECT_EQ(bytes[0], '$');
    EXPECT_EQ(Decoded(path).rfind("settings 1=0.75 ", 0), 0u);
}

} // namespace MCustomEditorMenuTest
