// The on-screen keyboard on the control test rig: the blocks and keys that
// each character filter gives (dumped by name and compared with hand-written
// layouts), the enabled states, the case a letter key types after the text
// before the insertion point, and the events each key hands the target
// edit.
#include "text/MKeyboardControl.h"

#include "controls/MButton.h"
#include "controls/MContainer.h"
#include "controls/MSpacer.h"
#include "layouts/MLayoutClient.h"
#include "layouts/MLayoutOccupyBorder.h"
#include "layouts/MLayoutSide.h"
#include "support/gui/MControlTestRig.h"
#include "support/gui/MTestText.h"
#include "text/MEdit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace MKeyboardControlTest
{
using E = MSystemEventParams;
using CF = MControl::ControlFlag;
using MTestText::Str;

// A target edit that keeps every event it is given, then handles it.
class RecordingEdit : public MEdit
{
public:
    explicit RecordingEdit(MControl& parent) : MEdit(parent, MStringT<60>("Target"), MStringT<60>(), 0) {}
    int Event(MSystemEventParams const& event) override
    {
        // Stored before the base class handles it, so the list keeps the event as it arrived and
        // in order of arrival.
        events.push_back(event);
        return MEdit::Event(event);
    }
    std::vector<MSystemEventParams> events;
};

// A keyboard and its target edit side by side in one rig window. A test builds a fresh Board for
// each case, so text, caret and recorded events never carry over.
struct Board
{
    Board(MCharFilter::Interface const* filter, bool multiLine) : rig({400, 200})
    {
        target = new RecordingEdit(*rig.Window);
        // The same multiLine value sets the edit's option and the keyboard's last constructor
        // argument, so the two agree. The edit must exist before it can be assigned as TargetEdit
        // below.
        if (multiLine)
            target->Options |= MEdit::MultiLine;
        keyboard = new MKeyboardControl(*rig.Window, MStringT<60>("Keyboard"), filter, multiLine ? 1 : 0);
        keyboard->TargetEdit = target;
        rig.Initialize();
    }
    // The first key under control whose code is code, depth first.
    static MButton* Find(MControl& control, int code)
    {
        // Tests a child before going down into it and stops at the first match; null when no key
        // below control has the code. It is static so that a keyboard made without a Board can be
        // searched too.
        for (int i = 0; i < control.SubControls.GetCount(); ++i)
        {
            MControl& sub = *control.SubControls[i];
            if (auto* key = dynamic_cast<MButton*>(&sub); key != nullptr && MKeyboardControl::GetKeyCode(*key) == code)
                return key;
            if (MButton* found = Find(sub, code))
                return found;
        }
        return nullptr;
    }
    // Looks the key up afresh in the control tree. The board must have a key with this code: 9 and
    // 13, for instance, exist only on a multi-line board.
    MButton& Key(int code)
    {
        MButton* const key = Find(*keyboard, code);
        EXPECT_NE(nullptr, key) << "no key " << code;
        return *key;
    }
    // The key's click handler as the queued click runs it.
    void Press(int code)
    {
        MButton& key = Key(code);
        MOnNotifyParams params(nullptr, &key);
        // Codes 8, 9, 13 and 127 go to OnPressKey; the space bar (32), letters, digits and signs
        // go to OnPressCharacter. The handler is called directly, so a test can look at the result
        // without pumping the rig.
        if (MKeyboardControl::GetKeyCode(key) < 32 || MKeyboardControl::GetKeyCode(key) == 127)
            keyboard->OnPressKey(params);
        else
            keyboard->OnPressCharacter(params);
    }
    // Constructed before the constructor body runs, which creates both controls in its Window. The
    // pointers below are plain references for the tests; Board deletes neither.
    MControlTestRig rig;
    RecordingEdit* target = nullptr;
    MKeyboardControl* keyboard = nullptr;
};

// --- The layout dump -----------------------------------------------------------------

std::string KeyName(MButton& key)
{
    // Character keys have an empty ID, so their code becomes the name: 81 gives "Q". A disabled
    // key is put in parentheses, which is how an expected layout can say "(.)" for a full stop
    // that is shown but cannot be used.
    int const code = MKeyboardControl::GetKeyCode(key);
    std::string name = Str(key.ID);
    if (name.empty())
        name = std::string(1, char(code));
    return key.IsEnabled() ? name : "(" + name + ")";
}

// The border as " left top right bottom" with a leading blank, ready to follow an ID, or an empty
// string when the control has no border layout. The first one found counts.
std::string Borders(MControl& control)
{
    for (int i = 0; i < control.Layouts.GetCount(); ++i)
        if (auto* border = dynamic_cast<MLayoutOccupyBorder*>(control.Layouts[i]))
            return " " + std::to_string(border->left) + " " + std::to_string(border->top) + " " +
                   std::to_string(border->right) + " " + std::to_string(border->bottom);
    return "";
}

// One line per control of a layout, blocks with their rows indented.
void Dump(MLayoutBase& layout, std::string const& indent, std::string& out)
{
    // Follows the layout's own list of controls rather than SubControls, so the order of the lines
    // is the order of arrangement and a moved key changes the dump.
    for (int i = 0; i < layout.controls.GetCount(); ++i)
    {
        MControl& c = *layout.controls[i];
        if (dynamic_cast<MSpacer*>(&c) != nullptr)
        {
            out += indent + "spacer " + std::to_string(c.MinimalClientSize.x) + " x " +
                   std::to_string(c.MinimalClientSize.y) + " ratio " + std::to_string(c.LayoutRatio.x) + " " +
                   std::to_string(c.LayoutRatio.y) + "\n";
            continue;
        }
        // A key placed straight in the dumped layout gets a line of its own, as BackSpace does
        // inside SpecKeys2. Keys in a row are written by the row's branch below.
        if (auto* key = dynamic_cast<MButton*>(&c))
        {
            out += indent + KeyName(*key) + "\n";
            continue;
        }
        std::string line = indent + Str(c.ID) + Borders(c);
        // Must come before the lookup of the last layout, which would otherwise use index -1.
        if (c.Layouts.GetCount() == 0)
        {
            out += line + "\n";
            continue;
        }
        // The last layout is taken as the one that arranges the children. A border layout may
        // stand before it; Borders has already searched the whole list for that.
        MLayoutBase& inner = *c.Layouts[c.Layouts.GetCount() - 1];
        // A control with a client control names just that one, as in "SpacebarContainer 30 0 40 0:
        // Spacebar". The casts to a reference here and in the row branch throw if the control is
        // no button, so an unexpected control fails the test instead of being left out.
        if (c.ClientControl != nullptr)
            line += ": " + KeyName(dynamic_cast<MButton&>(*c.ClientControl));
        else if (dynamic_cast<MLayoutHorizontal*>(&inner) != nullptr)
        {
            line += ":";
            for (int k = 0; k < inner.controls.GetCount(); ++k)
                line += " " + KeyName(dynamic_cast<MButton&>(*inner.controls[k]));
        }
        else
        {
            // A block shows its horizontal ratio, and its minimal width only when one is set:
            // "Numbers ratio 3" beside the letters, "Numbers ratio 3 min 150" without them.
            line += " ratio " + std::to_string(c.LayoutRatio.x);
            if (c.MinimalClientSize.x != 0)
                line += " min " + std::to_string(c.MinimalClientSize.x);
        }
        out += line + "\n";
        // Goes down only into vertical blocks, two blanks deeper. Rows and client containers have
        // already put their keys on their own line and would be listed twice.
        if (c.ClientControl == nullptr && dynamic_cast<MLayoutVertical*>(&inner) != nullptr)
            Dump(inner, indent + "  ", out);
    }
}

// The spacer at the end belongs to this text because it is expected only when the letters are
// there; the layouts without letters start directly with Numbers.
char const* const Letters = "Letters ratio 10\n"
                            "  ButtonLine 0 0 0 0: Q W E R T Y U I O P\n"
                            "  ButtonLine 10 0 10 0: A S D F G H J K L\n"
                            "  ButtonLine 20 0 30 0: Z X C V B N M\n"
                            "  SpacebarContainer 30 0 40 0: Spacebar\n"
                            "spacer 8 x 8 ratio 0 0\n";
// min carries its own leading blank or is empty. lastRow is passed in because the full stop and
// the minus are the keys whose enabled state differs between the filters.
std::string Numbers(char const* min, char const* lastRow)
{
    return std::string("Numbers ratio 3") + min + "\n" +
           "  ButtonLine 0 0 0 0: 7 8 9\n"
           "  ButtonLine 0 0 0 0: 4 5 6\n"
           "  ButtonLine 0 0 0 0: 1 2 3\n"
           "  ButtonLine 0 0 0 0: " +
           lastRow + "\n";
}
std::string Special(bool multiLine)
{
    // The leading std::string makes the following + signs join strings; two bare literals cannot
    // be added.
    return std::string("spacer 8 x 8 ratio 0 0\n") + "SpecKeys2 ratio 0\n" + "  BackSpace\n" + "  Delete\n" +
           (multiLine ? "  Tab\n  Enter\n" : "");
}

TEST(KeyboardControl, EachFilterGivesItsBlocksKeysAndEnabledStates)
{
    struct Case
    {
        char const* name;
        MCharFilter::Interface const* filter;
        bool multiLine;
        std::string expected;
    };
    // No filter and All give the same board. Integer and Float drop the letters block, and Integer
    // also disables the full stop. AlphaStrict keeps the letters but disables both full stop and
    // minus. Multi-line adds Tab and Enter and leaves the other blocks as they are.
    std::vector<Case> const cases = {
        {"none", nullptr, false, Letters + Numbers("", ". 0 -") + Special(false)},
        {"none", nullptr, true, Letters + Numbers("", ". 0 -") + Special(true)},
        {"all", &MCharFilter::All, false, Letters + Numbers("", ". 0 -") + Special(false)},
        {"integer", &MCharFilter::Integer, false, Numbers(" min 150", "(.) 0 -") + Special(false)},
        {"integer", &MCharFilter::Integer, true, Numbers(" min 150", "(.) 0 -") + Special(true)},
        {"float", &MCharFilter::Float, false, Numbers(" min 150", ". 0 -") + Special(false)},
        {"float", &MCharFilter::Float, true, Numbers(" min 150", ". 0 -") + Special(true)},
        {"letters and digits", &MCharFilter::AlphaStrict, false, Letters + Numbers("", "(.) 0 (-)") + Special(false)},
        {"letters and digits", &MCharFilter::AlphaStrict, true, Letters + Numbers("", "(.) 0 (-)") + Special(true)},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(std::string(c.name) + (c.multiLine ? ", multi-line" : ", single line"));
        Board b(c.filter, c.multiLine);
        MKeyboardControl& k = *b.keyboard;
        EXPECT_EQ(0, k.ControlType) << "empty";
        // An ASSERT, because the code below indexes the layouts up to 2.
        ASSERT_EQ(3, k.Layouts.GetCount());
        // Single line: the copy above the keys; multi-line: the copy in the
        // space left above them.
        MLayoutBase* const keyArea = k.Layouts[c.multiLine ? 1 : 2];
        // The position of the key area depends on where the edit layout stands: last for
        // multi-line, so the keys are at 1, and first for single line, so they are at 2.
        if (c.multiLine)
        {
            EXPECT_EQ(k.ButtonLayout, k.Layouts[0]);
            EXPECT_NE(nullptr, dynamic_cast<MLayoutBottom*>(k.Layouts[0]));
            EXPECT_NE(nullptr, dynamic_cast<MLayoutBottom*>(keyArea));
            EXPECT_EQ(k.EditLayout, k.Layouts[2]);
            EXPECT_NE(nullptr, dynamic_cast<MLayoutHorizontal*>(k.Layouts[2]));
        }
        else
        {
            EXPECT_EQ(k.EditLayout, k.Layouts[0]);
            EXPECT_NE(nullptr, dynamic_cast<MLayoutTop*>(k.Layouts[0]));
            EXPECT_EQ(k.ButtonLayout, k.Layouts[1]);
            EXPECT_NE(nullptr, dynamic_cast<MLayoutBottom*>(k.Layouts[1]));
            EXPECT_NE(nullptr, dynamic_cast<MLayoutHorizontal*>(keyArea));
        }
        std::string dump;
        Dump(*keyArea, "", dump);
        // One comparison covers the blocks, their order, the borders, the ratios and the enabled
        // states. A deliberate change to the layout means editing the texts above.
        EXPECT_EQ(c.expected, dump);
    }
}

// Every key: an MButton that is no tab stop, carrying its code; character
// keys in "large2" with their own character, the space bar in the default
// font.
TEST(KeyboardControl, KeysAreButtonsWithoutTabStopCarryingTheirCodes)
{
    Board b(nullptr, true);
    int keys = 0;
    // Walks the whole control tree with an explicit stack. The order of visits does not matter, as
    // the checks concern one control at a time and the total.
    std::vector<MControl*> stack{b.keyboard};
    while (!stack.empty())
    {
        MControl* const c = stack.back();
        stack.pop_back();
        for (int i = 0; i < c->SubControls.GetCount(); ++i)
            stack.push_back(c->SubControls[i]);
        auto* const key = dynamic_cast<MButton*>(c);
        if (key == nullptr)
        {
            // The keyboard itself is exempt; the containers and spacers inside it must not be tab
            // stops either.
            if (c != b.keyboard)
            {
                EXPECT_FALSE(c->Has(CF::TabStop)) << Str(c->ID);
            }
            continue;
        }
        ++keys;
        SCOPED_TRACE(KeyName(*key));
        EXPECT_FALSE(key->Has(CF::TabStop));
        int const code = MKeyboardControl::GetKeyCode(*key);
        if (key->ID.IsEmpty())
        {
            EXPECT_EQ(MStdFont::Large2, key->Font);
            ASSERT_EQ(1, key->Content.GetText().GetLength());
            EXPECT_EQ(code, int(key->Content.GetText()[0]));
        }
        else if (Str(key->ID) == "Spacebar")
        {
            EXPECT_EQ(32, code);
            EXPECT_EQ(MStdFont::Normal, key->Font);
            // Dump relies on this link to name the space bar on its container's line.
            EXPECT_EQ(key->Parent->ClientControl, key);
        }
    }
    // 26 letters (10 + 9 + 7), the space bar, four rows of three number keys, and BackSpace,
    // Delete, Tab and Enter: 43 keys.
    EXPECT_EQ(26 + 1 + 12 + 4, keys);
    EXPECT_EQ(8, MKeyboardControl::GetKeyCode(b.Key(8)));
    EXPECT_EQ("BackSpace", Str(b.Key(8).ID));
    EXPECT_EQ("Delete", Str(b.Key(127).ID));
    EXPECT_EQ("Del", Str(b.Key(127).Content.GetText()));
    EXPECT_EQ("Tab", Str(b.Key(9).ID));
    EXPECT_EQ("Enter", Str(b.Key(13).ID));
    EXPECT_EQ(24, b.keyboard->EnterIcon.Width);
    EXPECT_EQ(12, b.keyboard->EnterIcon.Height);
    EXPECT_EQ(20, b.keyboard->BackspaceIcon.Width);
    EXPECT_EQ(5, b.keyboard->BackspaceIcon.Height);
}

// --- Case of letter keys ----------------------------------------------------------

TEST(KeyboardControl, LettersTakeTheirCaseFromTheTextBeforeTheInsertionPoint)
{
    struct Case
    {
        char const* text;
        int caret;
        int anchor; // with end: the selection; end -1 for none
        int end;
        // The code the key is found by. Letter keys carry the capital whatever they type, so 'W'
        // is pressed even where 'w' is expected.
        char key;
        char typed;
    };
    // In "word. " with the caret at 6, the blank at 5 is passed over and the full stop at 4 asks
    // for a capital. In "ab.cd" with the caret at 3, the c at 3 gives a small letter, though the
    // full stop stands at 2. In "Stop. go" with 6 to 8 selected, the text before 6 counts, not the
    // o before the caret.
    Case const cases[] = {
        {"", 0, 0, -1, 'Q', 'Q'},             // the start of the text
        {"Q", 1, 0, -1, 'W', 'w'},            // after a letter
        {"word. ", 6, 0, -1, 'X', 'X'},       // after a sentence end and a blank
        {"word! ", 6, 0, -1, 'X', 'X'},       //
        {"word? ", 6, 0, -1, 'X', 'X'},       //
        {"word, ", 6, 0, -1, 'X', 'x'},       // after a comma and a blank
        {"4 ", 2, 0, -1, 'A', 'a'},           // after a digit
        {"   ", 3, 0, -1, 'A', 'A'},          // blanks only: the start
        {"ab.cd", 3, 0, -1, 'Z', 'z'},        // the walk starts at the c under the caret
        {"ab.", 3, 0, -1, 'Z', 'Z'},          // at the end: the last character
        {"Stop. go", 8, 6, 8, 'G', 'G'},      // from before the selection
        {"Hello world", 11, 6, 11, 'W', 'w'}, //
        {"word. ", 6, 0, -1, '7', '7'},       // number keys unchanged
        {"word", 4, 0, -1, '.', '.'},         //
        {"word. ", 6, 0, -1, '-', '-'},       //
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(std::string(c.text) + " + " + c.key);
        Board b(nullptr, false);
        b.target->SetText(MStringT<60>(c.text));
        b.target->SetTextCursorPos(c.caret);
        b.target->SetSelection(c.anchor, c.end);
        // Drops whatever was recorded while the board and the text were set up, so the count below
        // is that of the key press alone.
        b.target->events.clear();
        b.Press(c.key);
        ASSERT_EQ(1u, b.target->events.size());
        EXPECT_EQ(E::Character, b.target->events[0].type);
        EXPECT_EQ(c.typed, char(b.target->events[0].character));
    }
}

TEST(KeyboardControl, WithoutAutomaticCaseLettersFollowTheUpperCaseFlag)
{
    Board b(nullptr, false);
    // The edit is empty, where automatic case would give a capital. The small q therefore shows
    // that UpperCase, still off, decides.
    b.keyboard->CapitaliseAutomatically = 0;
    EXPECT_EQ(u'q', b.keyboard->ChooseCharacter(u'Q'));
    b.keyboard->UpperCase = 1;
    EXPECT_EQ(u'Q', b.keyboard->ChooseCharacter(u'Q'));
    b.keyboard->CapitaliseAutomatically = 1;
    // UpperCase is still 1 from above, so the capital comes from the flag although automatic case
    // is on again.
    b.keyboard->TargetEdit = nullptr;
    EXPECT_EQ(u'Q', b.keyboard->ChooseCharacter(u'Q')) << "no edit: the flag";
}

TEST(KeyboardControl, TypingIntoAnEmptyEditGivesCapitalThenSmall)
{
    Board b(nullptr, false);
    // The presses build on each other: Q meets an empty text and stays a capital, W then follows a
    // letter and turns small, and the blank goes in unchanged.
    b.Press('Q');
    b.Press('W');
    b.Press(32);
    EXPECT_EQ("Qw ", Str(b.target->GetText()));
}

// --- Events ---------------------------------------------------------------------------

TEST(KeyboardControl, KeysArriveAsTheEventsOfRealKeys)
{
    // Multi-line, because the Tab key is missing from a single-line board.
    Board b(nullptr, true);
    // The events are expected to carry the pointer position and button state of the system at the
    // time of the press, so values that differ from zero are set first.
    b.rig.gui.system.pointer = {7, 9};
    b.rig.gui.system.buttons = E::FlagLeftButton;
    b.Press('A');
    b.Press(9);
    b.Press(127);
    b.Press(8);
    std::vector<MSystemEventParams> const& got = b.target->events;
    struct Expected
    {
        int type;
        int key;
        int character;
        int flags;
    };
    // A character key gives one event, with key 0; the others give a KeyDown and KeyUp pair, with
    // character 0. That makes 1 + 3 * 2 = 7 events. Tab alone has the command flag added, on both
    // halves of its pair.
    Expected const expected[] = {
        {E::Character, 0, 'A', E::FlagLeftButton},
        {E::KeyDown, 9, 0, E::FlagLeftButton | E::FlagCommand},
        {E::KeyUp, 9, 0, E::FlagLeftButton | E::FlagCommand},
        {E::KeyDown, 127, 0, E::FlagLeftButton},
        {E::KeyUp, 127, 0, E::FlagLeftButton},
        {E::KeyDown, 8, 0, E::FlagLeftButton},
        {E::KeyUp, 8, 0, E::FlagLeftButton},
    };
    // Stops the test on a different count, since the loop indexes both lists with the same i.
    ASSERT_EQ(std::size(expected), got.size());
    for (std::size_t i = 0; i < got.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(b.target, got[i].control);
        EXPECT_EQ(expected[i].type, got[i].type);
        EXPECT_EQ(expected[i].key, got[i].key);
        EXPECT_EQ(expected[i].character, got[i].character);
        EXPECT_EQ(expected[i].flags, got[i].flags);
        EXPECT_EQ(7, got[i].pos.x);
        EXPECT_EQ(9, got[i].pos.y);
    }
    // The multi-line edit took the tab (Command+Tab); Delete found nothing
    // after the caret, Backspace took the tab back.
    EXPECT_EQ("A", Str(b.target->GetText()));
}

TEST(KeyboardControl, TabInsertsATabAndEnterALineInAMultiLineEdit)
{
    Board b(nullptr, true);
    b.Press('A');
    b.Press(9);
    b.Press(13);
    b.Press('B');
    // The b is small: a new line after a letter does not count as the start of a sentence.
    EXPECT_EQ("A\t\nb", Str(b.target->GetText()));
}

TEST(KeyboardControl, AClickedKeyTypesAtTheNextTickAndNothingWithoutATarget)
{
    Board b(nullptr, false);
    // Goes through the button's own click, unlike Press, so the handler runs only when the rig is
    // pumped.
    b.Key('Q').Click({0, 0});
    EXPECT_EQ("", Str(b.target->GetText())) << "the click is queued";
    b.rig.Pump();
    EXPECT_EQ("Q", Str(b.target->GetText()));
    b.keyboard->TargetEdit = nullptr;
    // W goes through OnPressCharacter and 8 through OnPressKey, so both handlers meet the null
    // target. The Pump afterwards lets anything they might have queued run before the text is
    // compared.
    b.Press('W');
    b.Press(8);
    b.rig.Pump();
    EXPECT_EQ("Q", Str(b.target->GetText()));
}

TEST(KeyboardControl, TheEditsFilterStillDecides)
{
    // The space bar is not subject to the keyboard's filter: the edit's own
    // drops the blank.
    Board b(&MCharFilter::AlphaStrict, false);
    // The edit needs the filter set separately, as the one given to Board reaches only the
    // keyboard. The blank is then lost between A and 1, although its key is enabled.
    b.target->SetCharFilter(MCharFilter::AlphaStrict);
    EXPECT_TRUE(b.Key(32).IsEnabled());
    b.Press('A');
    b.Press(32);
    b.Press('1');
    EXPECT_EQ("A1", Str(b.target->GetText()));
}

TEST(KeyboardControl, CreateVirtualKeyboardServesTheFieldItself)
{
    MControlTestRig rig({300, 200});
    auto& field = *new MEditMultiLine(*rig.Window, MStringT<60>("F"));
    // Set before the keyboard is created, as its blocks and enabled keys are expected to follow
    // the field's filter.
    field.SetCharFilter(MCharFilter::Integer);
    MKeyboardControl* const keyboard = field.CreateVirtualKeyboard(*rig.Window);
    // Guards the dereferences below.
    ASSERT_NE(nullptr, keyboard);
    EXPECT_EQ("Keyboard", Str(keyboard->ID));
    EXPECT_EQ(rig.Window.get(), keyboard->Parent);
    EXPECT_EQ(&field, keyboard->TargetEdit);
    EXPECT_NE(nullptr, Board::Find(*keyboard, 9)) << "multi-line: Tab";
    EXPECT_EQ(nullptr, Board::Find(*keyboard, 'Q')) << "integer filter: no letters";
    // The full stop is still on the integer board, only disabled, matching "(.) 0 -" in the
    // layouts above.
    EXPECT_FALSE(Board::Find(*keyboard, '.')->IsEnabled());
}
} // namespace MKeyboardControlTest
