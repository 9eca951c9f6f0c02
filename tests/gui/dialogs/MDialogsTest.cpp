// The dialogs' entry points: the file panel goes through its runner (the
// built-in file window unless replaced; a cancel without one), and an error
// without an error window goes to the plug-in's message path.
#include "dialogs/MDialogs.h"
#include "support/gui/MTestText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MPluginServices.h"
#include "content/MContent.h"
#include "core/MControl.h"
#include "files/MFileDialog.h"

namespace MDialogsTest
{
using MTestText::Str;

// Points at the running test's local log. RunPanel and CaptureMessage dereference it unchecked, so
// a test sets it before either can run and resets it before returning.
std::vector<std::string>* Log = nullptr;
// Answers before it returns: a nonzero save yields a fixed path, zero yields the empty path of a
// cancel. The log line joins ID, save and title, as in "W 1 Save no filter".
void RunPanel(MControl& control, char save, MStringT<60> const& title, MFileFilter* filter, MFileDialog::Chosen chosen)
{
    Log->push_back(Str(control.ID) + " " + std::to_string(int(save)) + " " + Str(title) +
                   (filter == nullptr ? " no filter" : " filter"));
    chosen(save != 0 ? MStringT<60>("/tmp/picture.png") : MStringT<60>());
}
// The paths a panel handed over.
MFileDialog::Chosen Into(std::vector<std::string>& paths)
{
    // The vector is captured by reference, so it must outlive the returned callback.
    return [&paths](MStringT<60> const& path)
    {
        paths.push_back(Str(path));
    };
}
void CaptureMessage(MStringT<60> const& text)
{
    Log->push_back("message " + Str(text));
}
} // namespace MDialogsTest

TEST(Dialogs, TheFilePanelGoesThroughItsRunner)
{
    std::vector<std::string> log;
    MDialogsTest::Log = &log;
    MControl root;
    MControl window(root, MStringT<60>("W"));
    // Remembered because Installed is shared beyond this test and has to be put back at the end.
    MFilePanel* const builtIn = MFilePanel::Installed.Get();
    EXPECT_EQ(builtIn, &MFileDialog::BuiltInPanel());
    std::vector<std::string> paths;
    MFilePanel::Installed.Install(nullptr);
    MFileDialog::ShowSystemFileDialog(window, 1, MStringT<60>("Save screenshot"), nullptr, MDialogsTest::Into(paths));
    // Without a runner the callback is not called at all; even an empty path would have added an
    // entry here.
    EXPECT_TRUE(paths.empty());
    struct : MFilePanel
    {
        void Run(MControl& control, char save, MStringT<60> const& title, MFileFilter* filter,
                 MFileDialog::Chosen chosen) override
        {
            MDialogsTest::RunPanel(control, save, title, filter, std::move(chosen));
        }
    } recorded;
    MFilePanel::Installed.Install(&recorded);
    MFileDialog::ShowSystemFileDialog(window, 1, MStringT<60>("Save"), nullptr, MDialogsTest::Into(paths));
    EXPECT_EQ(paths, std::vector<std::string>{"/tmp/picture.png"});
    // An empty answer (a cancel) hands nothing over.
    MFileDialog::ShowSystemFileDialog(window, 0, MStringT<60>("Open"), nullptr, MDialogsTest::Into(paths));
    // Into would have pushed an empty string, so the unchanged list shows the empty path was
    // stopped before the callback.
    EXPECT_EQ(paths, std::vector<std::string>{"/tmp/picture.png"});
    // Must come before recorded goes out of scope, or Installed would keep pointing at a destroyed
    // local.
    MFilePanel::Installed.Install(builtIn);
    EXPECT_EQ(log, (std::vector<std::string>{"W 1 Save no filter", "W 0 Open no filter"}));
    MDialogsTest::Log = nullptr;
}

TEST(Dialogs, AnErrorWithoutAnErrorWindowGoesToTheMessagePath)
{
    std::vector<std::string> log;
    MDialogsTest::Log = &log;
    struct : MPluginMessages
    {
        bool ShowMessageBox(MStringT<60> const& text) override
        {
            MDialogsTest::CaptureMessage(text);
            return true;
        }
    } messages;
    {
        // The inner block limits the installation to the one call below.
        MScopedService<MPluginMessages> const installed(MPluginMessages::Installed, messages);
        MShowError(nullptr, MStringT<60>("Disk full."), MStringT<60>());
    }
    EXPECT_EQ(log, (std::vector<std::string>{"message Disk full."}));
    MDialogsTest::Log = nullptr;
}
