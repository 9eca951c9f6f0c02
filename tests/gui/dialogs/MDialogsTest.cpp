// The dialogs' entry points: the file panel goes through its runner (the
// built-in file window unless replaced; a cancel without one), and an error
// without an error window goes to the plug-in's message path.
#include "dialogs/MDialogs.h"
#include "support/gui/MTestText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MPluginHooks.h"
#include "content/MContent.h"
#include "core/MControl.h"

namespace MDialogsTest
{
using MTestText::Str;

std::vector<std::string>* Log = nullptr;
MStringT<60> RunPanel(MControl& control, char save, MStringT<60> const& title, MFileFilter* filter)
{
    Log->push_back(Str(control.ID) + " " + std::to_string(int(save)) + " " + Str(title) +
                   (filter == nullptr ? " no filter" : " filter"));
    return save != 0 ? MStringT<60>("/tmp/picture.png") : MStringT<60>();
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
    auto const builtIn = MFileDialog::Run;
    EXPECT_EQ(builtIn, &MFileDialog::RunBuiltIn);
    MFileDialog::Run = nullptr;
    EXPECT_TRUE(MFileDialog::ShowSystemFileDialog(window, 1, MStringT<60>("Save screenshot"), nullptr).IsEmpty());
    MFileDialog::Run = &MDialogsTest::RunPanel;
    EXPECT_EQ(MDialogsTest::Str(MFileDialog::ShowSystemFileDialog(window, 1, MStringT<60>("Save"), nullptr)),
              "/tmp/picture.png");
    EXPECT_TRUE(MFileDialog::ShowSystemFileDialog(window, 0, MStringT<60>("Open"), nullptr).IsEmpty());
    MFileDialog::Run = builtIn;
    EXPECT_EQ(log, (std::vector<std::string>{"W 1 Save no filter", "W 0 Open no filter"}));
    MDialogsTest::Log = nullptr;
}

TEST(Dialogs, AnErrorWithoutAnErrorWindowGoesToTheMessagePath)
{
    std::vector<std::string> log;
    MDialogsTest::Log = &log;
    auto const saved = MPluginHooks::ShowMessageBox;
    MPluginHooks::ShowMessageBox = &MDialogsTest::CaptureMessage;
    MShowError(nullptr, MStringT<60>("Disk full."), MStringT<60>());
    MPluginHooks::ShowMessageBox = saved;
    EXPECT_EQ(log, (std::vector<std::string>{"message Disk full."}));
    MDialogsTest::Log = nullptr;
}
