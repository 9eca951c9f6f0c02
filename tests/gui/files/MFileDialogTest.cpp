// The built-in file window over temporary folders, run modally through the
// dialog script: the single-extension rule, the OK check, the overwrite
// question, the filter button, the stored folder and name, loading an
// audio file and the panel that ShowSystemFileDialog runs.
#include "files/MFileDialog.h"

#include "buffers/MAudioBuffer.h"
#include "content/MContent.h"
#include "controls/MButton.h"
#include "events/MEvent.h"
#include "files/MDirectoryTreeControl.h"
#include "files/MFileFilter.h"
#include "files/MFileListBox.h"
#include "files/MFileSelector.h"
#include "menus/MMenu.h"
#include "text/MEdit.h"
#include "xml/MXmlItem.h"

#include "support/gui/MControlTestRig.h"
#include "support/gui/MDialogScript.h"
#include "support/gui/MTestText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace MFileDialogTest
{
namespace fs = std::filesystem;
using MTestText::Str;

// Each test starts with one of these: it makes a temporary media folder holding an empty "sub"
// folder and the named files, then brings up the rig's window as the parent of the dialogs. A test
// either works on a dialog directly, or queues steps in an MDialogScript, calls DoModal and
// afterwards compares the windows in script.seen, the dialog's answers and the disk. Declare the
// scene before the dialog and the script, so that it is destroyed after them.
struct Scene
{
    explicit Scene(std::vector<std::string> const& files)
    {
        root = rig.gui.dataHome.Root() + "/media";
        fs::create_directories(root + "/sub");
        // The files hold a single "x", so only their names matter to the list; tests that need
        // real audio write it themselves.
        for (std::string const& name : files)
            std::ofstream(root + "/" + name) << "x";
        rig.Initialize();
        // "wav" has one type with one extension, the case where the extension is hidden and added
        // back. "two" has two types, which is what makes the filter button appear.
        wav.Add(MStringT<60>("Wave files"), MStringT<60>("wav"));
        two.Add(MStringT<60>("Wave files"), MStringT<60>("wav"));
        two.Add(MStringT<60>("AIFF files"), MStringT<60>("aiff;aif"));
    }
    // The window goes first, in the destructor's body, while the filters and the rig are still
    // alive. Left to the members' own order, the filters would be destroyed before it.
    ~Scene() { rig.Window.reset(); }
    MStringT<60> Root() const { return MTestText::Owned(root); }
    // Runs the queued clicks inside the modal run (the script's window
    // system does not).
    std::function<void(MControl&)> Pump()
    {
        // The returned step holds a pointer to this scene, so the scene has to outlive the script
        // that runs it.
        return [this](MControl&)
        {
            rig.Pump();
        };
    }

    MControlTestRig rig{{200, 200}};
    std::string root;
    MFileFilter wav;
    MFileFilter two;
};

// The cast is not checked, so it is valid only in a script step that runs while the file dialog
// itself is the current window, not a question or error window opened on top of it.
MFileDialog& AsDialog(MControl& window)
{
    return static_cast<MFileDialog&>(window);
}

// Stands in for a mouse click. The row is selected first, so that a handler reading the list finds
// the new row, and the event is executed at once instead of waiting in a queue.
void Click(MFileDialog& dialog, int row)
{
    dialog.Selector->FileList->SetSelected(row, 0);
    MOnNotifyParams params(&MEventProcessor::Global, dialog.Selector);
    dialog.Selector->OnFileClick.ExecuteImmediately(params);
}

// Checks both directions of the single-extension rule: "take.wav" from the list is shown as
// "take", and GetFileName turns the field's text back into "take.wav".
TEST(FileDialog, TheSingleExtensionIsHiddenInTheFieldAndAddedOnce)
{
    Scene scene({"take.wav", "other.aif"});
    // The third argument is 1 for a saving window, which has a name field, and 0 for a loading
    // one, whose FileNameEdit is null. The last argument holds option bits; 62 leaves bit 64, the
    // list-only option, clear.
    MFileDialog dialog(*scene.rig.Window, MStringT<60>("Test"), 1, MStringT<60>("Save"), scene.wav, scene.Root(), 62);
    EXPECT_EQ(Str(dialog.ID), "File_Test");
    // The filter drops other.aif, which is why row 0 must be take.wav in the click below.
    ASSERT_EQ(dialog.Selector->FileList->GetItemCount(), 1);
    Click(dialog, 0);
    EXPECT_EQ(Str(dialog.FileNameEdit->GetText()), "take");
    EXPECT_EQ(Str(dialog.GetFileName()), "take.wav");
    // An extension that was typed is not added again. The comparison ignores case and the typed
    // spelling is kept, so "mix.WAV" comes back unchanged.
    for (char const* typed : {"mix.wav", "mix.WAV"})
    {
        dialog.FileNameEdit->SetText(MStringT<60>(typed));
        EXPECT_EQ(Str(dialog.GetFileName()), typed);
    }
    // The extension has to match as a whole. "wave" merely begins with "wav", so it counts as part
    // of the name and ".wav" is added after it.
    dialog.FileNameEdit->SetText(MStringT<60>("mix.wave"));
    EXPECT_EQ(Str(dialog.GetFileName()), "mix.wave.wav");
    // A name set by code is shortened for the field in the same way as a clicked one.
    dialog.SetFileName(MStringT<60>("take.wav"), 0);
    EXPECT_EQ(Str(dialog.FileNameEdit->GetText()), "take");
    EXPECT_EQ(MDialogScript::Find(dialog, "filter"), nullptr);
    EXPECT_EQ(dialog.MinimalClientSize.x, 600);
    EXPECT_FALSE(dialog.Has(MControl::WindowFlag::SaveSubControlState));
}

TEST(FileDialog, LoadingNeedsAFileAndTakesTheFirstWithoutAClick)
{
    {
        Scene scene({});
        MFileDialog dialog(*scene.rig.Window, MStringT<60>("Load"), 0, MStringT<60>("Open"), scene.wav, scene.Root(),
                           62);
        // The script attaches to the rig's system and has to exist before DoModal, which does not
        // return until the window is closed.
        MDialogScript script(scene.rig.gui.system);
        // Click only queues the button's event; the pump that follows delivers it inside the modal
        // run. Without that step OK would have no effect before the script ends.
        script.Click("Ok").Call(scene.Pump());
        // The folder is empty, so OK is refused and the window stays open. The result is Cancel
        // because the script closes the window once its steps run out.
        EXPECT_EQ(dialog.DoModal(), MModalValue::Cancel);
        // seen[0] is the file dialog and seen[1] the message over it. The assertion ends the test
        // before a missing second window could be indexed.
        ASSERT_GE(script.seen.size(), 2u);
        EXPECT_EQ(script.seen[1].message, "You have to select a file.");
    }
    Scene scene({"b.wav", "a.wav"});
    MFileDialog dialog(*scene.rig.Window, MStringT<60>("Load"), 0, MStringT<60>("Open"), scene.wav, scene.Root(), 62);
    EXPECT_EQ(dialog.FileNameEdit, nullptr);
    MDialogScript script(scene.rig.gui.system);
    // Nothing is clicked in the list. It is sorted, so a.wav is the first row although b.wav was
    // written first, and OK takes that row.
    script.Click("Ok").Call(scene.Pump());
    EXPECT_EQ(dialog.DoModal(), MModalValue::Ok);
    // One window seen means that no message or question was opened.
    EXPECT_EQ(script.seen.size(), 1u);
    EXPECT_EQ(Str(dialog.GetFilePath()), scene.root + "/a.wav");
}

TEST(FileDialog, SavingOverAFileAsksAndNoKeepsTheWindowOpen)
{
    Scene scene({"a.wav"});
    {
        MFileDialog dialog(*scene.rig.Window, MStringT<60>("Save"), 1, MStringT<60>("Save"), scene.wav, scene.Root(),
                           62);
        MDialogScript script(scene.rig.gui.system);
        // The name is typed inside the modal run, after the window has opened, so that a name
        // restored on opening cannot replace it.
        script.Call([](MControl& window) { AsDialog(window).FileNameEdit->SetText(MStringT<60>("new")); })
            .Click("Ok")
            .Call(scene.Pump());
        EXPECT_EQ(dialog.DoModal(), MModalValue::Ok);
        // There is no new.wav on the disk, so OK closes the window without a question.
        EXPECT_EQ(script.seen.size(), 1u);
        EXPECT_EQ(Str(dialog.GetFilePath()), scene.root + "/new.wav");
    }
    MFileDialog dialog(*scene.rig.Window, MStringT<60>("Save"), 1, MStringT<60>("Save"), scene.wav, scene.Root(), 62);
    MDialogScript script(scene.rig.gui.system);
    // This window has the same title as the one above and may bring back "new" as its last name.
    // Typing "a" during the run makes sure that OK meets the existing a.wav.
    script.Call([](MControl& window) { AsDialog(window).FileNameEdit->SetText(MStringT<60>("a")); })
        .Click("Ok")
        .Call(scene.Pump())
        .Click("No");
    EXPECT_EQ(dialog.DoModal(), MModalValue::Cancel);
    ASSERT_GE(script.seen.size(), 2u);
    EXPECT_EQ(script.seen[1].caption, "Question");
    EXPECT_EQ(script.seen[1].buttons, (std::vector<std::string>{"Yes", "No"}));
    // The default is an index into the buttons listed above: 1 is "No", so the button that
    // replaces a file is not the default one.
    EXPECT_EQ(script.seen[1].defaultButton, 1);
    // "No" left the window open: the script closed it at the end.
    EXPECT_TRUE(fs::exists(scene.root + "/a.wav"));
    // The question is built by a static function, so its text can be compared without running a
    // window.
    EXPECT_EQ(Str(MFileDialog::OverwriteQuestion(dialog.GetFilePath(), false)),
              "Are you sure you want to rewrite the file?<p><p singleline=1><cred>" + scene.root + "/a.wav</cred>");
    // The path is placed inside markup, so its special characters must be escaped: "<" becomes
    // "&lt;" and "&" becomes "&amp;". Unescaped, part of a file name could be read as a tag.
    EXPECT_EQ(Str(MFileDialog::OverwriteQuestion(MStringT<60>("x<&y"), false)),
              "Are you sure you want to rewrite the file?<p><p singleline=1><cred>x&lt;&amp;y</cred>");
}

TEST(FileDialog, TheFilterButtonAndIndexExistOnlyWithSeveralTypes)
{
    Scene scene({"a.wav", "b.aif"});
    {
        MFileDialog dialog(*scene.rig.Window, MStringT<60>("One"), 1, MStringT<60>("Save"), scene.wav, scene.Root(),
                           62);
        MXmlItem state;
        dialog.SaveState(state);
        EXPECT_EQ(dialog.FilterButton, nullptr);
        // With one type there is nothing to choose, so the state holds no index at all, rather
        // than a 0.
        EXPECT_FALSE(state.HasAttribute(MStringAndHashT<24>(MStringT<60>("filterindex"))));
    }
    MFileDialog dialog(*scene.rig.Window, MStringT<60>("Two"), 1, MStringT<60>("Save"), scene.two, scene.Root(), 62);
    ASSERT_NE(dialog.FilterButton, nullptr);
    EXPECT_EQ(Str(dialog.FilterButton->GetContentRef().GetText()), "Wave files (wav)");
    // The extensions were added as "aiff;aif" and come back as "aif;aiff": the text shows them
    // sorted, not in the order they were given.
    EXPECT_EQ(Str(dialog.GetFilterString(1)), "AIFF files (aif;aiff)");
    // Type 0 is in use, so a.wav is listed and b.aif is not.
    EXPECT_EQ(dialog.Selector->FileList->GetItemCount(), 1);
    MXmlItem state;
    dialog.SaveState(state);
    // GetAttribute below takes no name. It reads the attribute that HasAttribute has just found,
    // so the two calls must stay in this order.
    ASSERT_TRUE(state.HasAttribute(MStringAndHashT<24>(MStringT<60>("filterindex"))));
    EXPECT_EQ(state.GetAttribute().GetInt32(), 0);

    // A stored index of another list of types is not used.
    state.SetAttribute(MStringAndHashT<24>(MStringT<60>("filterindex")), MVariant(std::int32_t(5)));
    // Two types allow the indexes 0 and 1. The stored 5 is outside that range, so loading leaves
    // the index at 0.
    dialog.LoadState(state);
    EXPECT_EQ(dialog.FilterIndex, 0);
    state.SetAttribute(MStringAndHashT<24>(MStringT<60>("filterindex")), MVariant(std::int32_t(1)));
    // An index in range is taken over, and the button's text and the file list have to follow it:
    // b.aif is now the first row.
    dialog.LoadState(state);
    EXPECT_EQ(dialog.FilterIndex, 1);
    EXPECT_EQ(Str(dialog.FilterButton->GetContentRef().GetText()), "AIFF files (aif;aiff)");
    EXPECT_EQ(Str((*dialog.Selector->FileList->Items)[0]->Name), "b.aif");
}

TEST(FileDialog, TheAudioFilterShowsItsSortedExtensions)
{
    Scene scene({});
    MFileDialog dialog(*scene.rig.Window, MStringT<60>("Audio"), 0, MStringT<60>("Open"), MFileFilter::Audio,
                       scene.Root(), 62);
    // The whole text is compared, so adding an extension to or removing one from
    // MFileFilter::Audio means changing this line too, with the extensions kept in alphabetical
    // order.
    EXPECT_EQ(Str(dialog.GetFilterString(0)),
              "Audio files (aac;ac3;aif;aifc;aiff;au;caf;flac;m4a;maf;mp3;mp4;rf64;sd2;snd;wav)");
}

// Three windows share the title "Again" and therefore the ID under which their state is stored.
// The first stores a folder and a name, the second must return to them, and the third is told to
// keep its own.
TEST(FileDialog, AReopenedWindowReturnsToItsFolderAndNameUnlessKept)
{
    Scene scene({"a.wav"});
    std::ofstream(scene.root + "/sub/b.wav") << "x";
    {
        MFileDialog dialog(*scene.rig.Window, MStringT<60>("Again"), 1, MStringT<60>("Save"), scene.wav, scene.Root(),
                           62);
        MDialogScript script(scene.rig.gui.system);
        script
            .Call(
                [](MControl& window)
                {
                    // The folder is changed before the name is typed, so that a new selection in
                    // the list cannot overwrite the typed text. The 0 leaves the folder open to
                    // being replaced by a stored one; the third window passes 1.
                    AsDialog(window).SetSubPath(MStringT<60>("sub"), 0);
                    AsDialog(window).FileNameEdit->SetText(MStringT<60>("fresh"));
                })
            .Click("Ok")
            .Call(scene.Pump());
        EXPECT_EQ(dialog.DoModal(), MModalValue::Ok);
    }
    {
        MFileDialog dialog(*scene.rig.Window, MStringT<60>("Again"), 1, MStringT<60>("Save"), scene.wav, scene.Root(),
                           62);
        std::string folder;
        std::string name;
        std::string field;
        MDialogScript script(scene.rig.gui.system);
        // The values are copied while the window is open, after it has loaded its state and before
        // closing can change anything. The script then ends and closes the window, so the modal
        // result does not matter here.
        script.Call(
            [&](MControl& window)
            {
                MFileDialog& d = AsDialog(window);
                folder = Str(d.Selector->DirectoryTree->GetSubPath(d.Selector->DirectoryTree->GetSelectedItem()));
                name = Str(d.GetFileName());
                field = Str(d.PathEdit->GetText());
            });
        dialog.DoModal();
        EXPECT_EQ(folder, "sub");
        EXPECT_EQ(field, "sub");
        // This test never writes fresh.wav, so the name comes back from the stored state and not
        // from the file list. The field holds "fresh", and GetFileName adds the extension.
        EXPECT_EQ(name, "fresh.wav");
    }
    MFileDialog dialog(*scene.rig.Window, MStringT<60>("Again"), 1, MStringT<60>("Save"), scene.wav, scene.Root(), 62);
    // With 1 as the second argument, the folder and the name given here win over the stored "sub"
    // and "fresh" when the window opens.
    dialog.SetSubPath(MStringT<60>(""), 1);
    dialog.SetFileName(MStringT<60>("a.wav"), 1);
    std::string folder;
    std::string name;
    MDialogScript script(scene.rig.gui.system);
    script.Call(
        [&](MControl& window)
        {
            MFileDialog& d = AsDialog(window);
            folder = Str(d.Selector->DirectoryTree->GetSubPath(d.Selector->DirectoryTree->GetSelectedItem()));
            name = Str(d.GetFileName());
        });
    dialog.DoModal();
    EXPECT_EQ(folder, "");
    EXPECT_EQ(name, "a.wav");
}

// A 16-bit mono PCM WAV file of the given samples at 8000 Hz.
void WriteWav(std::string const& path, std::vector<std::int16_t> const& samples)
{
    // RIFF numbers are stored lowest byte first. Shifting by 0, 8, 16 and 24 bits writes them so
    // on any machine: 8000, or 0x1f40, becomes 40 1f 00 00.
    auto u32 = [](std::ofstream& out, std::uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            out.put(char((v >> (8 * i)) & 0xff));
    };
    auto u16 = [](std::ofstream& out, std::uint16_t v)
    {
        out.put(char(v & 0xff));
        out.put(char(v >> 8));
    };
    std::ofstream out(path, std::ios::binary);
    // Each sample takes two bytes, so the four samples of the test make 8 bytes of data.
    std::uint32_t const data = std::uint32_t(samples.size() * 2);
    out.write("RIFF", 4);
    // The RIFF size counts what follows it: 4 bytes for "WAVE", 24 for the format chunk, 8 for the
    // data chunk's header, then the samples. Four samples give 36 + 8 = 44.
    u32(out, 36 + data);
    out.write("WAVEfmt ", 8);
    u32(out, 16);
    // Two fields that happen to be equal: the first 1 is the format code for PCM, the second the
    // number of channels.
    u16(out, 1);
    u16(out, 1);
    u32(out, 8000);
    // Bytes per second must agree with the other fields: 8000 samples of one channel at 2 bytes
    // each. The 2 after it is the size of one sample frame.
    u32(out, 16000);
    u16(out, 2);
    u16(out, 16);
    out.write("data", 4);
    u32(out, data);
    // The cast keeps the bits of negative samples, so -16384 is written as 0xc000.
    for (std::int16_t s : samples)
        u16(out, std::uint16_t(s));
}

// Goes through the three results in turn: a closed window, a loaded file and a file that cannot be
// read. The last two answer 1 and 0 after the same click on OK.
TEST(FileDialog, BrowsingForAudioLoadsAndNamesTheBuffer)
{
    Scene scene({});
    WriteWav(scene.root + "/tone.wav", {0, 16384, -16384, 8192});
    MAudioBuffer buffer;
    MStringT<60> path;
    {
        MDialogScript script(scene.rig.gui.system);
        // Closing the window answers 0 and leaves both outputs, the path and the buffer, as they
        // were.
        script.CloseBox();
        EXPECT_EQ(MFileDialog::BrowseForAudioFile(*scene.rig.Window, buffer, MStringT<60>(), MStringT<60>(), &path,
                                                  scene.Root()),
                  0);
        ASSERT_EQ(script.seen.size(), 1u);
        // No caption or name was passed, so the window falls back to its own. The name matters
        // because it becomes part of the ID, as "File_Mine" shows further down.
        EXPECT_EQ(script.seen[0].name, "File_LoadAudio");
        EXPECT_EQ(script.seen[0].caption, "Load audio file");
        EXPECT_TRUE(path.IsEmpty());
        EXPECT_EQ(buffer.GetLength(), 0);
    }
    {
        MDialogScript script(scene.rig.gui.system);
        // tone.wav is the only file in the folder, so OK takes it without a click on the list.
        script.Click("Ok").Call(scene.Pump());
        EXPECT_EQ(MFileDialog::BrowseForAudioFile(*scene.rig.Window, buffer, MStringT<60>(), MStringT<60>(), &path,
                                                  scene.Root()),
                  1);
        EXPECT_EQ(Str(path), scene.root + "/tone.wav");
        EXPECT_EQ(Str(buffer.name), scene.root + "/tone.wav");
        ASSERT_EQ(buffer.GetLength(), 4);
        // 16384 of a full scale of 32768 is 0.5. The tolerance also admits a scale of 32767, which
        // gives about 0.500015.
        EXPECT_NEAR(buffer.GetChannel(0)[1], 0.5f, 1e-4f);
    }
    // Overwrites the same file with something that has the RIFF and WAVE marks but no format or
    // data chunk, so it is found and chosen, yet fails to load.
    std::ofstream(scene.root + "/tone.wav", std::ios::binary) << "RIFF....WAVEjunk";
    MDialogScript script(scene.rig.gui.system);
    // The pump delivers the OK click, which opens the error window; "Close" then answers that
    // second window.
    script.Click("Ok").Call(scene.Pump()).Click("Close");
    EXPECT_EQ(MFileDialog::BrowseForAudioFile(*scene.rig.Window, buffer, MStringT<60>("Pick"), MStringT<60>("Mine"),
                                              nullptr, scene.Root()),
              0);
    ASSERT_EQ(script.seen.size(), 2u);
    EXPECT_EQ(script.seen[0].name, "File_Mine");
    EXPECT_EQ(script.seen[1].message, "Error loading file \"" + scene.root + "/tone.wav\".");
}

TEST(FileDialog, TheSystemPanelRunsTheWindowAndAnswersThePath)
{
    Scene scene({});
    std::string const root = scene.root;
    {
        MDialogScript script(scene.rig.gui.system);
        script
            .Call(
                [&](MControl& window)
                {
                    MFileDialog& d = AsDialog(window);
                    // Giving a folder as the file path moves the tree into it. The name is typed
                    // afterwards and is joined to that folder in the answer.
                    d.Selector->SetFilePath(MTestText::Owned(root + "/sub"));
                    d.FileNameEdit->SetText(MStringT<60>("shot.png"));
                })
            .Click("Ok")
            .Call(scene.Pump());
        std::vector<std::string> paths;
        // A null filter puts no limit on types, so "shot.png" gets no extension added.
        MFileDialog::ShowSystemFileDialog(*scene.rig.Window, 1, MStringT<60>("Save"), nullptr,
                                          [&](MStringT<60> const& path) { paths.push_back(Str(path)); });
        // Comparing the whole vector also proves that the callback ran exactly once.
        EXPECT_EQ(paths, std::vector<std::string>{root + "/sub/shot.png"});
    }
    MDialogScript script(scene.rig.gui.system);
    script.CloseBox();
    int handed = 0;
    MFileDialog::ShowSystemFileDialog(*scene.rig.Window, 0, MStringT<60>("Open"), nullptr,
                                      [&](MStringT<60> const&) { ++handed; });
    EXPECT_EQ(handed, 0) << "a closed panel hands nothing over";
}
// A musician's fresh home: the file window at the file system's root, with
// its root buttons, the root listing's well-known folders and their icons,
// makes none of the user's folders (no Desktop, Documents or Downloads).
TEST(FileDialog, AFreshHomeGetsNoFoldersFromTheFileWindow)
{
    Scene scene({"a.wav"});
    std::string const home = scene.rig.gui.dataHome.Root() + "/home";
    // Names are sorted because a directory iterator gives them in no fixed order, and the two
    // listings are compared as they stand.
    auto entries = [&]
    {
        std::vector<std::string> names;
        for (auto const& entry : fs::directory_iterator(home))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    // Taken before the dialog is built, so that folders made by its constructor would show up as
    // well as those made while it runs.
    std::vector<std::string> const before = entries();
    {
        MFileDialog dialog(*scene.rig.Window, MStringT<60>("Fresh"), 0, MStringT<60>("Open"), scene.wav,
                           MStringT<60>("/"), 62);
        MDialogScript script(scene.rig.gui.system);
        script
            .Call(
                [&](MControl& window)
                {
                    // The window is painted, marked as invalid and painted again, so that the
                    // drawing code, and with it the icon lookup, really runs before Cancel.
                    scene.rig.Pump();
                    window.Invalidate();
                    scene.rig.Pump();
                })
            .Click("Cancel");
        EXPECT_EQ(dialog.DoModal(), MModalValue::Cancel);
    }
    // The full comparison catches any new entry; the loop below then names the folder if one of
    // the three well-known ones exists.
    EXPECT_EQ(entries(), before);
    for (char const* folder : {"Desktop", "Documents", "Downloads"})
        EXPECT_FALSE(fs::exists(home + "/" + folder)) << folder;
}
} // namespace MFileDialogTest

namespace MFileDialogTest
{
TEST(FileDialog, EnterInThePathFieldMovesToAnAccessibleFolderOnly)
{
    Scene scene({"a.wav"});
    std::ofstream(scene.root + "/sub/in.wav") << "x";
    MFileDialog dialog(*scene.rig.Window, MStringT<60>("Path"), 1, MStringT<60>("Save"), scene.wav, scene.Root(), 62);
    // Replaces the field's text and executes its Enter event directly, so the dialog needs no
    // modal run here.
    auto enter = [&](std::string const& typed)
    {
        dialog.PathEdit->SetText(MTestText::Owned(typed));
        MOnNotifyParams params(&MEventProcessor::Global, dialog.PathEdit);
        dialog.PathEdit->OnEnter.ExecuteImmediately(params);
    };
    // The typed slash at the end is dropped: the field is rewritten as "sub", and the file list
    // shows that folder's content.
    enter("sub/");
    EXPECT_EQ(Str(dialog.GetFolder()), scene.root + "/sub");
    EXPECT_EQ(Str(dialog.PathEdit->GetText()), "sub");
    EXPECT_EQ(Str((*dialog.Selector->FileList->Items)[0]->Name), "in.wav");
    // An absolute path works as well. It also takes the dialog back to its root, so the next step
    // is a real move into "sub".
    enter(scene.root);
    EXPECT_EQ(Str(dialog.GetFolder()), scene.root);
    // A backslash is accepted as a separator in the same way as a slash.
    enter("sub\\");
    EXPECT_EQ(Str(dialog.GetFolder()), scene.root + "/sub");
    // A folder that is not there changes nothing; the typed text stays.
    enter("nowhere");
    EXPECT_EQ(Str(dialog.GetFolder()), scene.root + "/sub");
    EXPECT_EQ(Str(dialog.PathEdit->GetText()), "nowhere");
    EXPECT_TRUE(dialog.PathEdit->Has(MControl::WindowFlag::EnableSaveState));
}

TEST(FileDialog, TheFilterMenuOffersEveryTypeAndSwitchesTheList)
{
    Scene scene({"a.wav", "b.aif"});
    MFileDialog dialog(*scene.rig.Window, MStringT<60>("Menu"), 0, MStringT<60>("Open"), scene.two, scene.Root(), 62);
    ASSERT_NE(dialog.FilterButton, nullptr);
    MOnClickParams click(&MEventProcessor::Global, dialog.FilterButton, {0, 0});
    // The menu is made by the click, so FilterMenu can be looked at only after this event has run.
    dialog.FilterButton->OnClick.ExecuteImmediately(click);
    ASSERT_NE(dialog.FilterMenu, nullptr);
    EXPECT_EQ(Str(dialog.FilterMenu->ID), "FilterMenu");
    ASSERT_EQ(dialog.FilterMenu->GetItemCount(), 2);
    EXPECT_EQ(Str((*dialog.FilterMenu->Items)[1]->Text), "AIFF files (aif;aiff)");
    EXPECT_EQ((*dialog.FilterMenu->Items)[1]->Value, 1);
    // Nobody picks an entry here. The test sets Result to the Value of the wanted entry and then
    // executes OnClose, whose handler reads it, so the order of the two matters.
    dialog.FilterMenu->Result = 1;
    MOnNotifyParams closed(&MEventProcessor::Global, dialog.FilterMenu.get());
    dialog.FilterMenu->OnClose.ExecuteImmediately(closed);
    EXPECT_EQ(dialog.FilterIndex, 1);
    // Switching the type fills the list again, and its first file becomes the answer without a
    // click.
    EXPECT_EQ(Str(dialog.GetFileName()), "b.aif");
    // Closing without a choice keeps the type.
    dialog.FilterButton->OnClick.ExecuteImmediately(click);
    dialog.FilterMenu->Result = -1;
    dialog.FilterMenu->OnClose.ExecuteImmediately(closed);
    EXPECT_EQ(dialog.FilterIndex, 1);
}
} // namespace MFileDialogTest

namespace MFileDialogTest
{
TEST(FileDialog, ADoubleClickedFileIsChosenAfterTheOverwriteQuestion)
{
    Scene scene({"a.wav", "b.wav"});
    MFileDialog dialog(*scene.rig.Window, MStringT<60>("Dbl"), 1, MStringT<60>("Save"), scene.wav, scene.Root(), 62);
    MDialogScript script(scene.rig.gui.system);
    script
        .Call(
            [](MControl& window)
            {
                MFileDialog& d = AsDialog(window);
                // Row 1 is b.wav. It is only selected here, so the name "b" found in the field at
                // the end has to come from the double click.
                d.Selector->FileList->SetSelected(1, 0);
                MOnNotifyParams params(&MEventProcessor::Global, d.Selector);
                // The event runs at once and opens the question inside this call, which is why
                // "Yes" can follow without a pump.
                d.Selector->OnFileDblClick.ExecuteImmediately(params);
            })
        .Click("Yes");
    EXPECT_EQ(dialog.DoModal(), MModalValue::Ok);
    ASSERT_EQ(script.seen.size(), 2u);
    EXPECT_EQ(script.seen[1].caption, "Question");
    EXPECT_EQ(Str(dialog.FileNameEdit->GetText()), "b");
    EXPECT_EQ(Str(dialog.GetFilePath()), scene.root + "/b.wav");
}

TEST(FileDialog, TheListOnlyOptionHidesThePathRow)
{
    Scene scene({"a.wav"});
    // Adding 64 to the usual bits leaves the path field and the folder tree in place but hidden,
    // so code that uses them still finds them.
    MFileDialog dialog(*scene.rig.Window, MStringT<60>("Hidden"), 0, MStringT<60>("Open"), scene.wav, scene.Root(),
                       62 | 64);
    EXPECT_FALSE(dialog.PathEdit->Has(MControl::ControlFlag::Visible));
    EXPECT_FALSE(dialog.Selector->DirectoryTree->Has(MControl::ControlFlag::Visible));
    // Counts only the dialog's direct children; buttons inside the selector are not included.
    int buttons = 0;
    for (int i = 0; i < dialog.SubControls.GetCount(); ++i)
        buttons += dynamic_cast<MButton*>(dialog.SubControls[i]) != nullptr ? 1 : 0;
    // Only "ok" and "cancel": no Locate button.
    EXPECT_EQ(buttons, 2);
    EXPECT_EQ(dialog.Selector->FileList->MinVisibleRows, 16);
}
} // namespace MFileDialogTest
