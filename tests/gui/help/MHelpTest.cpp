// Context help: the page a control's help request builds (its own text, the
// texts it defers to its parent and the listed sub-controls), and where the
// request goes (the module of the control's window) and what is shown.
#include "support/gui/MDialogRecorder.h"
#include "core/MControl.h"
#include "support/gui/MTestText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/MContent.h"
#include "core/MCaptionButton.h"
#include "core/MWindowsModule.h"
#include "dialogs/MDialogs.h"
#include "support/gui/MTestGui.h"

namespace MHelpTest
{
using CF = MControl::ControlFlag;
using MTestText::Str;

// Each non-empty page expected below begins with this literal. A page with nothing to say is the
// empty string, without even this prefix.
std::string const Template = "<tagset name=\"name\"><l1><cred></tagset>"
                             "<tagset name=\"shortcut\"><p><cgreen></tagset>"
                             "<tagset name=\"shortcutnop\"><cgreen></tagset>"
                             "<tagset name=\"control\"><cgreen></tagset>"
                             "<tagset name=\"value\"><cgreen></tagset>"
                             "<tagset name=\"reference\"><cred><i></tagset>"
                             "<tagset name=\"symbol\"><cgreen></tagset>"
                             "<tagset name=\"example\"><i></tagset>"
                             "<tagset name=\"range\"><cgreen></tagset>";
// Expected at the end of a page only when at least one sub-control or caption button is listed; a
// page made of a control's own text alone ends without it.
std::string const Hint = "<p/><p><i><cgreen>Move mouse cursor on a control and press F1 to get detailed info about "
                         "it. If the F1 key is captured by another application, try using Ctrl+F1 or Ctrl+H."
                         "</cgreen></i>";

// One display of help as the recorder saw it. The window is kept only to compare its address, so
// an entry must not be dereferenced once its test's window is gone.
struct Shown
{
    MControl* window;
    std::string title;
};
// RecordShown is a plain function with no context argument, so it finds the running fixture's list
// through this pointer. It is null outside a fixture's lifetime, and a recorded call then would
// dereference null.
std::vector<Shown>* ShownLog = nullptr;
void RecordShown(MControl* window, MContent& content, MStringT<60> const& title)
{
    // An empty page must never get as far as being shown; DoHelp has to drop the request before
    // that.
    EXPECT_FALSE(content.IsEmpty());
    ShownLog->push_back({window, Str(title)});
}

// The constructor attaches the control to parent, which is why callers can ignore the returned
// pointer and still find the control in the page. An empty help string counts as having no help.
MControl* Make(MControl& parent, char const* id, char const* help)
{
    auto* control = new MControl(parent, MStringT<60>(id));
    control->Help = MStringT<60>(help);
    return control;
}

class Fixture : public ::testing::Test
{
protected:
    Fixture() { ShownLog = &shown; }
    ~Fixture() override { ShownLog = nullptr; }
    // Builds the page without showing it. When helpControl is given, it receives the control the
    // walk up the parents ended on, which differs from control when the help is deferred.
    std::string Page(MControl& control, MControl** helpControl = nullptr)
    {
        return Str(gui.module.GetHelpPage(0, control, helpControl));
    }

    MTestGui gui;
    std::vector<Shown> shown;
    MDialogRecorder recorder{&RecordShown, nullptr};
};
} // namespace MHelpTest

using Help = MHelpTest::Fixture;
using MHelpTest::Hint;
using MHelpTest::Make;
using MHelpTest::Template;
using HCF = MHelpTest::CF;

TEST_F(Help, TheTagSetsAreTheHelpMarkUpPrefix)
{
    EXPECT_EQ(std::string(MControl::HelpInfoTemplate), Template);
}

TEST_F(Help, PagesFollowTheControlsTextsAndFlags)
{
    struct Row
    {
        char const* name;
        // A plain function pointer, so the lambdas below cannot capture and reach everything
        // through the window passed in.
        void (*build)(MControl& window);
        std::string expected;
    };
    // A control's own text appears as "<p><s/>Text", a listed item as "<p><s/><left>Text".
    Row const rows[] = {
        {"own text and a child without help: no hint",
         [](MControl& w)
         {
             w.Help = "Window help";
             Make(w, "a", "");
         },
         Template + "<p><s/>Window help"},
        {"two children with help, in child order, then the hint",
         [](MControl& w)
         {
             Make(w, "a", "Alpha");
             Make(w, "b", "Beta");
         },
         Template + "<p><s/><left>Alpha<p><s/><left>Beta" + Hint},
        {"nothing to say", [](MControl& w) { Make(w, "a", ""); }, ""},
        {"hidden child and child that is no help item are not listed",
         [](MControl& w)
         {
             Make(w, "hidden", "Hidden")->Set(HCF::Visible, false);
             Make(w, "unlisted", "Unlisted")->Set(HCF::SubControlHelpItem, false);
             Make(w, "shown", "Shown");
         },
         Template + "<p><s/><left>Shown" + Hint},
        {"a help root lists its own children, not its text",
         [](MControl& w)
         {
             MControl* group = Make(w, "group", "Group");
             group->Set(HCF::HelpRoot, true);
             Make(*group, "g1", "First");
             Make(*group, "g2", "Second");
         },
         Template + "<p><s/><left>First<p><s/><left>Second" + Hint},
        {"a help root without sub-control help adds nothing",
         [](MControl& w)
         {
             // Neither "Group" nor "First" may appear: the root's text is replaced by its
             // children's, and those are switched off. With nothing left, the page is empty.
             MControl* group = Make(w, "group", "Group");
             group->Set(HCF::HelpRoot, true);
             group->Set(HCF::ShowSubControlHelp, false);
             Make(*group, "g1", "First");
         },
         ""},
        {"sub-control help off: only the own text",
         [](MControl& w)
         {
             w.Help = "Own";
             w.Set(HCF::ShowSubControlHelp, false);
             Make(w, "a", "Alpha");
         },
         Template + "<p><s/>Own"},
        {"caption buttons first, only shown ones with help",
         [](MControl& w)
         {
             auto* shown = new MCaptionButton(MStringT<60>("pin"));
             shown->Help = "Pins the window";
             auto* hidden = new MCaptionButton(MStringT<60>("hide"));
             hidden->Help = "Hidden button";
             hidden->Shown = false;
             w.AddUserCaptionButton(shown);
             w.AddUserCaptionButton(hidden);
             Make(w, "a", "Alpha");
         },
         Template + "<p><s/><left>Pins the window<p><s/><left>Alpha" + Hint},
    };
    for (Row const& row : rows)
    {
        SCOPED_TRACE(row.name);
        // A new window for each row, so that controls and flags set by one row cannot reach the
        // next.
        MControl window(gui.root, MStringT<60>("W"));
        row.build(window);
        EXPECT_EQ(Page(window), row.expected);
        // The list belongs to the fixture and outlives the row; without clearing it, the second
        // row that shows help would count 2 instead of 1.
        shown.clear();
        gui.module.DoHelp(0, &window);
        EXPECT_EQ(shown.size(), row.expected.empty() ? 0u : 1u);
    }
}

TEST_F(Help, AControlUsingItsParentsHelpShowsTheParentsTextAndListing)
{
    MControl window(gui.root, MStringT<60>("W"));
    MControl* parent = Make(window, "parent", "Parent");
    MControl* child = Make(*parent, "child", "Child");
    // The child defers, its parent does not, so the walk goes up one step. The child's own text
    // still appears, but as an entry in the parent's listing beside its sibling.
    child->Set(HCF::UseParentHelp, true);
    Make(*parent, "sibling", "Sibling");
    MControl* ended = nullptr;
    EXPECT_EQ(Page(*child, &ended), Template + "<p><s/>Parent<p><s/><left>Child<p><s/><left>Sibling" + Hint);
    EXPECT_EQ(ended, parent);
}

TEST_F(Help, TheWalkUpStopsAtTheWindow)
{
    MControl window(gui.root, MStringT<60>("W"));
    window.Help = "Window";
    // The window asks for its parent's help too, so the flag alone would carry the walk further;
    // being the window is what ends it.
    window.Set(HCF::UseParentHelp, true);
    MControl* panel = Make(window, "panel", "");
    panel->Set(HCF::UseParentHelp, true);
    MControl* ended = nullptr;
    EXPECT_EQ(Page(*panel, &ended), Template + "<p><s/>Window");
    EXPECT_EQ(ended, &window);
}

TEST_F(Help, ARequestReachesTheModuleOfTheControlsWindowAndShowsHelpOverIt)
{
    MWindowsModule* const module = &gui.module;
    MControl window(gui.root, MStringT<60>("W"));
    MControl* panel = Make(window, "panel", "");
    MControl* deep = Make(*panel, "deep", "Deep help");

    // The two module pointers are set against each other, first only the window's and then only
    // the control's, to tell which one the request follows.
    deep->Module = nullptr;
    window.Module = module;
    deep->DoHelp(0, deep);
    ASSERT_EQ(shown.size(), 1u);
    // Help is shown over the window, not over the nested control that asked for it.
    EXPECT_EQ(shown[0].window, &window);
    EXPECT_EQ(shown[0].title, "Help");

    shown.clear();
    deep->Module = module;
    window.Module = nullptr;
    deep->DoHelp(0, deep);
    EXPECT_TRUE(shown.empty()) << "the control's own module is not asked";
    window.Module = module;

    // A request without a control shows nothing; the list is still empty from the clearing above.
    gui.module.DoHelp(0, nullptr);
    EXPECT_TRUE(shown.empty());
}

TEST_F(Help, SubControlHelpIsFoundAtAnyDepth)
{
    MControl window(gui.root, MStringT<60>("W"));
    MControl* panel = Make(window, "panel", "");
    // Having a child is not enough: the panel has no text. Adding a control with help two levels
    // down turns the answer to true on the next call.
    EXPECT_FALSE(window.IsSubControlHelpMessage());
    Make(*panel, "deep", "Deep");
    EXPECT_TRUE(window.IsSubControlHelpMessage());
}
