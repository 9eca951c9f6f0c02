// The file windows inside a plug-in host on a real X server (the display of
// DISPLAY): an editor window embedded in a host's window holds a file list,
// a folder tree or a folder field, or opens the file window; each question
// and window they open leaves the call at once (no nested loop: a watchdog
// on the GUI timer ends the window if one runs, so the old blocking run
// fails instead of hanging), the host's loop keeps ticking while it is
// open, and the answer given through XTest acts when the window closes:
// a file deleted or renamed, a folder made, renamed or deleted, a folder
// or a path chosen. An opener that goes while its window is open takes
// the window with it and nothing acts. Without a display every test is
// skipped with the reason.
#include "files/MFileDialog.h"

#include "buffers/MAudioBuffer.h"
#include "controls/MButton.h"
#include "core/MModalRun.h"
#include "core/MWindows.h"
#include "dialogs/MDialogs.h"
#include "dialogs/MEditTextDialog.h"
#include "files/MDirectoryDialog.h"
#include "files/MDirectoryEdit.h"
#include "files/MDirectoryTreeControl.h"
#include "files/MFileListBox.h"
#include "files/MFileSelector.h"
#include "support/audio/MTestWav.h"
#include "support/gui/MDialogScript.h"
#include "support/gui/MTestText.h"
#include "support/gui/MX11Test.h"
#include "support/gui/MX11TestDisplay.h"
#include "text/MEdit.h"
#include "windowsystem/MWindowSystemX11.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace X11FileWindowsInAHostTest
{
namespace fs = std::filesystem;
using CF = MControl::ControlFlag;
using V = MVector2DT<int>;
using MTestText::Str;

constexpr std::uint32_t KeyReturn = 0xff0d;

// The host's loop: the GUI timer's ticks. A tick while the innermost
// window runs blocking comes from a nested loop (the host's own loop
// would be stopped); after a while the watchdog ends that window with
// cancel, so that such a run fails the test instead of hanging it.
struct HostLoop : MEventTarget
{
    void OnTick(MOnNotifyParams&)
    {
        MControl* const open = editor != nullptr ? editor->GetTopLevelModalChild() : nullptr;
        if (open == nullptr || open->Has(MControl::WindowFlag::ModelessModal))
        {
            ++ticks;
            return;
        }
        if (++nested > 200)
            open->EndModal(MModalValue::Cancel);
    }
    MControl* editor = nullptr;
    int nested = 0;
    int ticks = 0;
};

class Fixture : public MX11GuiTest
{
protected:
    void SetUpOnDisplay() override
    {
        OpenDisplayAndGui();
        folder = gui->dataHome.Root() + "/files";
        fs::create_directories(folder);
        host = display->CreateHostParent(640, 480);
        editor = std::make_unique<MControl>(gui->root, MStringT<60>("Editor"));
        editor->Set(CF::AutoSize, false);
        editor->Size = {640, 480};
        editor->MakeWindow(nullptr, MStringT<60>("Editor"), 1, {0, 0}, {0, 0}, 1);
        editor->SetSystemParent(reinterpret_cast<void*>(std::uintptr_t(host)), nullptr);
        loop = std::make_unique<HostLoop>();
        loop->editor = editor.get();
        MWindows::Instance->OnNotify.Add(loop.get(), &HostLoop::OnTick);
    }
    void TearDown() override
    {
        if (loop != nullptr)
        {
            EXPECT_EQ(loop->nested, 0) << "a window ran in a nested loop";
        }
        if (display != nullptr)
            display->WarpPointer(0, 0);
        if (loop != nullptr)
            loop->editor = nullptr;
        editor.reset();
        loop.reset();
        CloseDisplayAndGui();
    }

    // Puts control into the editor as its client and shows the editor.
    template <class C>
    C& Put(C* control)
    {
        editor->SetClientLayout(control);
        editor->Show();
        gui->Settle();
        return *control;
    }
    // Runs call as the host would run a click's handler; true when it
    // returned without a nested loop.
    bool Returns(std::function<void()> const& call)
    {
        int const before = loop->nested;
        call();
        return loop->nested == before;
    }
    // The innermost window open over the editor once it is mapped on the
    // server, as T; null when none came within two seconds.
    template <class T>
    T* Shown()
    {
        T* found = nullptr;
        gui->WaitFor(
            [&]
            {
                gui->Tick();
                found = dynamic_cast<T*>(editor->GetTopLevelModalChild());
                MX11WindowDescriptor* const d = found != nullptr ? MWindowSystemX11::GetDescriptor(*found) : nullptr;
                return d != nullptr && display->IsMapped(d->Frame);
            });
        return found;
    }
    // The host's loop turns five times with window open.
    void HostTurns(MControl& window)
    {
        int const before = loop->ticks;
        for (int i = 0; i < 5; ++i)
            gui->Tick();
        EXPECT_EQ(loop->ticks - before, 5) << "the host's loop keeps ticking";
        EXPECT_EQ(editor->GetTopLevelModalChild(), &window) << "open until answered";
    }
    // A press by XTest on the control (inside window) of the given text
    // or name.
    void Press(MControl& window, std::string const& what)
    {
        MControl* target = MDialogScript::FindButton(window, what);
        if (target == nullptr)
            target = MDialogScript::Find(window, what);
        ASSERT_NE(target, nullptr) << what;
        V at = display->OnRoot(window);
        for (MControl* c = target; c != nullptr && c != &window; c = c->Parent)
        {
            MRectT<int> const r = c->GetRect();
            at.x += r.x1;
            at.y += r.y1;
        }
        display->WarpPointer(at.x + target->Size.x / 2, at.y + target->Size.y / 2);
        display->FakeButton(1, true);
        display->FakeButton(1, false);
        gui->Settle();
    }
    // Types text by XTest into the window's focused field, then Return.
    void Type(MControl& window, std::string const& text)
    {
        // Without a window manager nobody gives the new window the keyboard
        // focus: the test does, as a window manager would.
        display->SetInputFocus(MWindowSystemX11::GetDescriptor(window)->Frame);
        for (char const c : text)
        {
            display->FakeKey(std::uint32_t(c), true);
            display->FakeKey(std::uint32_t(c), false);
        }
        display->FakeKey(KeyReturn, true);
        display->FakeKey(KeyReturn, false);
        gui->Settle();
    }
    // Ticks until nothing is open over the editor; false when it stays.
    bool Closes()
    {
        return gui->WaitFor(
            [&]
            {
                gui->Tick();
                return editor->GetTopLevelModalChild() == nullptr && MModalRun::GetOpenCount() == 0;
            });
    }
    // The save panel opened over opener (the call returning without a
    // nested loop) and shown on the test's folder, the chosen paths going
    // into paths; null when it did not open so.
    MFileDialog* OpenSavePanel(MControl& opener, MFileFilter* filter, std::vector<std::string>& paths)
    {
        bool const returned = Returns(
            [&]
            {
                MFileDialog::ShowSystemFileDialog(opener, 1, MStringT<60>("Save"), filter,
                                                  [&paths](MStringT<60> const& path) { paths.push_back(Str(path)); });
            });
        EXPECT_TRUE(returned) << "no nested loop";
        MFileDialog* const panel = returned ? Shown<MFileDialog>() : nullptr;
        if (panel != nullptr)
        {
            panel->Selector->SetFilePath(Folder());
            gui->Settle();
        }
        return panel;
    }
    void MakeFile(std::string const& name) { std::ofstream(folder + "/" + name) << "x"; }
    std::vector<std::string> Entries() const
    {
        std::vector<std::string> names;
        for (auto const& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string() + (entry.is_directory() ? "/" : ""));
        std::sort(names.begin(), names.end());
        return names;
    }
    MStringT<60> Folder() const { return MTestText::Owned(folder); }

    std::unique_ptr<HostLoop> loop;
    std::string folder;
    xcb_window_t host = 0;
    std::unique_ptr<MControl> editor;
};
} // namespace X11FileWindowsInAHostTest

using X11FileWindowsInAHost = X11FileWindowsInAHostTest::Fixture;

// The file list's delete question and rename window: the call returns with
// the window open, the host's loop ticks on, and the answer acts at the
// close (a "No" leaves the file).
TEST_F(X11FileWindowsInAHost, TheFileListsDeleteAndRenameActWhenTheirWindowsClose)
{
    using namespace X11FileWindowsInAHostTest;
    struct Row
    {
        char const* what;
        bool rename;
        char const* answer;
        std::vector<std::string> after;
    } const rows[] = {{"delete answered Yes", false, "Yes", {"b.txt"}},
                      {"delete answered No", false, "No", {"a.txt", "b.txt"}},
                      {"rename", true, "c.txt", {"b.txt", "c.txt"}}};
    MakeFile("b.txt");
    auto& list = Put(new MFileListBox(*editor, MStringT<60>("list"), 1, 0));
    for (Row const& r : rows)
    {
        SCOPED_TRACE(r.what);
        MakeFile("a.txt");
        list.SetPath(Folder(), nullptr);
        list.SetSelectedOnly(list.FindByName(MStringT<60>("a.txt")), 0);
        ASSERT_TRUE(Returns(
            [&]
            {
                MOnNotifyParams params(nullptr, &list);
                if (r.rename)
                    list.OnFileRename(params);
                else
                    list.OnFileDelete();
            }))
            << "no nested loop";
        MControl* const window = r.rename ? static_cast<MControl*>(Shown<MEditTextDialog>())
                                          : static_cast<MControl*>(Shown<MMessageDialogWindow>());
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->OwnerWindow, editor.get()) << "kept above the editor";
        HostTurns(*window);
        EXPECT_TRUE(fs::exists(folder + "/a.txt")) << "nothing before the answer";
        if (r.rename)
            Type(*window, r.answer);
        else
            Press(*window, r.answer);
        ASSERT_TRUE(Closes());
        EXPECT_EQ(Entries(), r.after);
        bool const listed = list.FindByName(MStringT<60>("a.txt")) >= 0;
        EXPECT_EQ(listed, fs::exists(folder + "/a.txt")) << "the list follows the folder";
        if (r.rename)
        {
            EXPECT_EQ(Str(list.GetSelectedFileName()), "c.txt");
        }
        fs::remove(folder + "/c.txt");
    }
}

// The folder tree's create and rename windows and its delete question act
// at their close, on the folder selected when they were asked.
TEST_F(X11FileWindowsInAHost, TheFolderTreesWindowsActWhenTheyClose)
{
    using namespace X11FileWindowsInAHostTest;
    enum class Op
    {
        Create,
        Rename,
        Delete
    };
    struct Row
    {
        char const* what;
        Op op;
        char const* answer;
        std::vector<std::string> after;
        char const* selected;
    } const rows[] = {{"create", Op::Create, "made", {"made/", "old/"}, "made"},
                      {"rename", Op::Rename, "renamed", {"renamed/"}, "renamed"},
                      {"delete answered No", Op::Delete, "No", {"old/"}, "old"},
                      {"delete answered Yes", Op::Delete, "Yes", {}, ""}};
    auto& tree = Put(new MDirectoryTreeControl(*editor, MStringT<60>("tree"), Folder(), 0, 0));
    for (Row const& r : rows)
    {
        SCOPED_TRACE(r.what);
        for (auto const& entry : fs::directory_iterator(folder))
            fs::remove_all(entry.path());
        fs::create_directories(folder + "/old");
        tree.SetRootPath(Folder(), 0, 0);
        tree.SetSelectedPath(MTestText::Owned(r.op == Op::Create ? folder : folder + "/old"), 0);
        ASSERT_TRUE(Returns(
            [&]
            {
                MOnNotifyParams params(nullptr, &tree);
                if (r.op == Op::Create)
                    tree.OnDirectoryCreate(params);
                else if (r.op == Op::Rename)
                    tree.OnDirectoryRename(params);
                else
                    tree.OnDirectoryDelete(params);
            }))
            << "no nested loop";
        MControl* const window = r.op == Op::Delete ? static_cast<MControl*>(Shown<MMessageDialogWindow>())
                                                    : static_cast<MControl*>(Shown<MEditTextDialog>());
        ASSERT_NE(window, nullptr);
        HostTurns(*window);
        EXPECT_EQ(Entries(), std::vector<std::string>{"old/"}) << "nothing before the answer";
        if (r.op == Op::Delete)
            Press(*window, r.answer);
        else
            Type(*window, r.answer);
        ASSERT_TRUE(Closes());
        EXPECT_EQ(Entries(), r.after);
        MDirectoryTreeDynamic* const selected = tree.GetSelectedItem();
        if (*r.selected != 0)
        {
            ASSERT_NE(selected, nullptr);
            EXPECT_EQ(Str(selected->Name), r.selected);
        }
        else
            EXPECT_TRUE(selected == nullptr || selected == tree.GetRoot());
    }
}

// The folder field's window: the field takes the folder chosen when the
// window closes with "Ok" and tells its change; "Cancel" changes nothing.
TEST_F(X11FileWindowsInAHost, TheFolderFieldTakesTheFolderWhenItsWindowCloses)
{
    using namespace X11FileWindowsInAHostTest;
    fs::create_directories(folder + "/drums/kicks");
    auto& field = Put(new MDirectoryEdit(*editor, MStringT<60>("field"), Folder()));
    struct Changes : MEventTarget
    {
        void OnChange(MOnNotifyParams&) { ++count; }
        int count = 0;
    } changes;
    field.OnChange.Add(&changes, &Changes::OnChange);
    struct Row
    {
        char const* button;
        char const* field;
        int changes;
    } const rows[] = {{"Cancel", "", 0}, {"Ok", "drums/kicks", 1}};
    for (Row const& r : rows)
    {
        SCOPED_TRACE(r.button);
        ASSERT_TRUE(Returns(
            [&]
            {
                MOnClickParams click(nullptr, field.Select, {0, 0});
                field.OnSelect(click);
            }))
            << "no nested loop";
        auto* const window = Shown<MDirectoryDialog>();
        ASSERT_NE(window, nullptr);
        HostTurns(*window);
        window->Tree->SetSelectedPath(MTestText::Owned(folder + "/drums/kicks"), 1);
        EXPECT_EQ(Str(field.Field->GetText()), "") << "nothing before the close";
        Press(*window, r.button);
        ASSERT_TRUE(Closes());
        // The change event is queued: the next ticks deliver it.
        for (int i = 0; i < 3; ++i)
            gui->Tick();
        EXPECT_EQ(Str(field.Field->GetText()), r.field);
        EXPECT_EQ(changes.count, r.changes);
    }
}

// The file panel over the editor: a new name is handed over when the
// window closes; over an existing file the window asks first, "No" keeps
// the window open with nothing handed over, "Yes" ends it with the path.
TEST_F(X11FileWindowsInAHost, TheFilePanelAsksBeforeReplacingAndHandsThePathOverAtTheClose)
{
    using namespace X11FileWindowsInAHostTest;
    MakeFile("take.wav");
    Put(new MControl(*editor, MStringT<60>("body")));
    MFileFilter wav;
    wav.Add(MStringT<60>("Wave files"), MStringT<60>("wav"));
    struct Row
    {
        char const* typed;
        std::vector<char const*> answers;
    } const rows[] = {{"fresh", {}}, {"take", {"No", "Yes"}}};
    for (Row const& r : rows)
    {
        SCOPED_TRACE(r.typed);
        std::vector<std::string> paths;
        MFileDialog* const panel = OpenSavePanel(*editor, &wav, paths);
        ASSERT_NE(panel, nullptr);
        HostTurns(*panel);
        Type(*panel, r.typed);
        for (char const* const answer : r.answers)
        {
            SCOPED_TRACE(answer);
            auto* const question = Shown<MMessageDialogWindow>();
            ASSERT_NE(question, nullptr);
            EXPECT_EQ(question->OwnerWindow, panel) << "kept above the file window";
            HostTurns(*question);
            EXPECT_TRUE(paths.empty());
            Press(*question, answer);
            if (std::string(answer) == "No")
            {
                EXPECT_EQ(Shown<MFileDialog>(), panel) << "the file window stays open";
                Type(*panel, "");
            }
        }
        ASSERT_TRUE(Closes());
        EXPECT_EQ(paths, std::vector<std::string>{folder + "/" + r.typed + ".wav"});
    }
}

// The opener going while its window is open (the host closing the editor,
// the file window's owner, a list rebuilt): the window goes with it, no
// answer acts and nothing is left running.
TEST_F(X11FileWindowsInAHost, AnOpenerGoneWhileItsWindowIsOpenLeavesNothingBehind)
{
    using namespace X11FileWindowsInAHostTest;
    enum class Opener
    {
        ListDelete,
        TreeRename,
        FieldWindow,
        PanelQuestion
    };
    MakeFile("a.txt");
    fs::create_directories(folder + "/old");
    for (Opener const which : {Opener::ListDelete, Opener::TreeRename, Opener::FieldWindow, Opener::PanelQuestion})
    {
        SCOPED_TRACE(int(which));
        std::vector<std::string> paths;
        MControl* opener = nullptr;
        if (which == Opener::ListDelete)
        {
            auto& list = Put(new MFileListBox(*editor, MStringT<60>("list"), 1, 0));
            list.SetPath(Folder(), nullptr);
            list.SetSelectedOnly(list.FindByName(MStringT<60>("a.txt")), 0);
            opener = &list;
            ASSERT_TRUE(Returns([&] { list.OnFileDelete(); }));
        }
        else if (which == Opener::TreeRename)
        {
            auto& tree = Put(new MDirectoryTreeControl(*editor, MStringT<60>("tree"), Folder(), 0, 0));
            tree.SetSelectedPath(MTestText::Owned(folder + "/old"), 0);
            opener = &tree;
            MOnNotifyParams params(nullptr, &tree);
            ASSERT_TRUE(Returns([&] { tree.OnDirectoryRename(params); }));
        }
        else if (which == Opener::FieldWindow)
        {
            auto& field = Put(new MDirectoryEdit(*editor, MStringT<60>("field"), Folder()));
            opener = &field;
            MOnClickParams click(nullptr, field.Select, {0, 0});
            ASSERT_TRUE(Returns([&] { field.OnSelect(click); }));
        }
        else
        {
            opener = &Put(new MControl(*editor, MStringT<60>("body")));
            MFileDialog* const panel = OpenSavePanel(*opener, nullptr, paths);
            ASSERT_NE(panel, nullptr);
            Type(*panel, "a.txt");
        }
        MControl* const window = Shown<MControl>();
        ASSERT_NE(window, nullptr);
        EXPECT_GE(MModalRun::GetOpenCount(), 1);
        if (which == Opener::TreeRename)
        {
            // A name typed, then the opener goes before the window's close
            // is taken.
            auto* const entry = dynamic_cast<MEditTextDialog*>(window);
            ASSERT_NE(entry, nullptr);
            entry->Edit->SetText(MStringT<60>("renamed"));
            entry->EndModal(MModalValue::Ok);
        }
        delete opener;
        EXPECT_EQ(MModalRun::GetOpenCount(), 0) << "the window went with its opener";
        ASSERT_TRUE(Closes());
        EXPECT_EQ(Entries(), (std::vector<std::string>{"a.txt", "old/"})) << "nothing acted";
        EXPECT_TRUE(paths.empty());
    }
    // The whole editor going while the file panel's question is open.
    Put(new MControl(*editor, MStringT<60>("body")));
    std::vector<std::string> paths;
    MFileDialog* const panel = OpenSavePanel(*editor, nullptr, paths);
    ASSERT_NE(panel, nullptr);
    Type(*panel, "a.txt");
    ASSERT_NE(Shown<MMessageDialogWindow>(), nullptr);
    loop->editor = nullptr;
    editor.reset();
    EXPECT_EQ(MModalRun::GetOpenCount(), 0);
    for (int i = 0; i < 3; ++i)
        gui->Tick();
    EXPECT_TRUE(paths.empty());
}

// The load window for audio: the file chosen through "Ok" is loaded when
// the window closes and handed over in a buffer named by its path; a file
// that does not load is told in an error window and nothing is handed over.
TEST_F(X11FileWindowsInAHost, TheAudioWindowLoadsTheChosenFileWhenItCloses)
{
    using namespace X11FileWindowsInAHostTest;
    auto& body = Put(new MControl(*editor, MStringT<60>("body")));
    struct Row
    {
        char const* what;
        bool valid;
    } const rows[] = {{"a valid file", true}, {"a broken file", false}};
    for (Row const& r : rows)
    {
        SCOPED_TRACE(r.what);
        std::string const path = folder + "/tone.wav";
        if (r.valid)
            MTestWav::Write(path, {0, 16384, -16384, 8192});
        else
            std::ofstream(path, std::ios::binary) << "RIFF....WAVEjunk";
        std::vector<std::string> names;
        std::vector<float> second;
        ASSERT_TRUE(Returns(
            [&]
            {
                MFileDialog::AskAudioFile(body, MStringT<60>(), MStringT<60>(), Folder(),
                                          [&](MAudioBuffer& loaded)
                                          {
                                              names.push_back(Str(loaded.name));
                                              if (loaded.GetLength() > 1)
                                                  second.push_back(loaded.GetChannel(0)[1]);
                                          });
            }))
            << "no nested loop";
        auto* const window = Shown<MFileDialog>();
        ASSERT_NE(window, nullptr);
        HostTurns(*window);
        window->Selector->SetFilePath(MTestText::Owned(path));
        gui->Settle();
        EXPECT_EQ(Str(window->GetFilePath()), path);
        Press(*window, "Ok");
        if (!r.valid)
        {
            auto* const error = Shown<MMessageDialogWindow>();
            ASSERT_NE(error, nullptr);
            EXPECT_EQ(MDialogScript::Look(*error).message, "Error loading file \"" + path + "\".");
            Press(*error, "Close");
        }
        ASSERT_TRUE(Closes());
        if (r.valid)
        {
            EXPECT_EQ(names, std::vector<std::string>{path});
            ASSERT_EQ(second.size(), 1u);
            EXPECT_NEAR(second[0], 0.5f, 1e-4f);
        }
        else
            EXPECT_TRUE(names.empty());
    }
}
