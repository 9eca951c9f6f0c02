// The controls' error and information windows go through the presenter
// seam: a test's presenter first, then the framework's windows that the
// dialogs install, and what a test's presenter leaves to its base reaches
// those windows too.
#include "core/MDialogPresenter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/MContent.h"
#include "support/gui/MTestText.h"

namespace MDialogPresenterTest
{
using MTestText::Str;

struct Shown
{
    std::string kind;
    MControl* control;
    std::string text;
    int flags;
    std::string caption;
};

// Records what it is asked to show; with forward set it records and then
// leaves the kind to the base presenter, as a test's partial presenter does.
class Recorder final : public MDialogPresenter
{
public:
    explicit Recorder(bool forward) : forward(forward) {}
    void ShowInfo(MControl* window, MContent& content, MStringT<60> const& title) override
    {
        shown.push_back({"info", window, Str(content.GetText()), int(content.GetTextFlags()), Str(title)});
        if (forward)
            MDialogPresenter::ShowInfo(window, content, title);
    }
    void ShowError(MControl* control, MContent& content, MStringT<60> const& caption) override
    {
        shown.push_back({"error", control, Str(content.GetText()), int(content.GetTextFlags()), Str(caption)});
        if (forward)
            MDialogPresenter::ShowError(control, content, caption);
    }
    std::vector<Shown> shown;

private:
    bool forward;
};

MControl* const SomeControl = reinterpret_cast<MControl*>(0x1000);

TEST(DialogPresenter, TheDialogsInstallTheFrameworkWindows)
{
    // The GUI library loaded with its dialogs: the windows are in place
    // before any test runs.
    EXPECT_NE(MDialogPresenter::Windows.Get(), nullptr);
}

TEST(DialogPresenter, WithoutATestPresenterTheFrameworkWindowsShowIt)
{
    Recorder windows(false);
    MScopedService<MDialogPresenter> scope(MDialogPresenter::Windows, windows);
    MShowError(SomeControl, MStringT<60>("Disk full"), MStringT<60>("Saving"));
    MContent info(MStringT<60>("Done"), MSet<char>(8));
    MShowInfo(nullptr, info, MStringT<60>());
    ASSERT_EQ(windows.shown.size(), 2u);
    // The text form makes its content with the options 0x18.
    EXPECT_EQ(windows.shown[0].kind, "error");
    EXPECT_EQ(windows.shown[0].control, SomeControl);
    EXPECT_EQ(windows.shown[0].text, "Disk full");
    EXPECT_EQ(windows.shown[0].flags, 0x18);
    EXPECT_EQ(windows.shown[0].caption, "Saving");
    EXPECT_EQ(windows.shown[1].kind, "info");
    EXPECT_EQ(windows.shown[1].control, nullptr);
    EXPECT_EQ(windows.shown[1].text, "Done");
}

TEST(DialogPresenter, ATestPresenterComesFirstAndItsBaseReachesTheWindows)
{
    Recorder windows(false);
    MScopedService<MDialogPresenter> windowsScope(MDialogPresenter::Windows, windows);
    struct Case
    {
        bool forward;
        std::size_t reachingTheWindows;
    };
    for (Case const c : {Case{false, 0}, Case{true, 2}})
    {
        windows.shown.clear();
        Recorder test(c.forward);
        MScopedService<MDialogPresenter> testScope(MDialogPresenter::Installed, test);
        MShowError(SomeControl, MStringT<60>("Bad value"), MStringT<60>());
        MContent info(MStringT<60>("Saved"), MSet<char>(8));
        MShowInfo(SomeControl, info, MStringT<60>("Presets"));
        ASSERT_EQ(test.shown.size(), 2u) << c.forward;
        EXPECT_EQ(test.shown[0].text, "Bad value");
        EXPECT_EQ(test.shown[1].caption, "Presets");
        ASSERT_EQ(windows.shown.size(), c.reachingTheWindows) << c.forward;
        for (Shown const& s : windows.shown)
            EXPECT_EQ(s.control, SomeControl);
    }
    // The test's scope has ended: the windows answer again.
    windows.shown.clear();
    MShowError(nullptr, MStringT<60>("Later"), MStringT<60>());
    ASSERT_EQ(windows.shown.size(), 1u);
    EXPECT_EQ(windows.shown[0].text, "Later");
}
} // namespace MDialogPresenterTest
