// The text entry field on the control test rig (DejaVu Sans 12 px, widths
// taken from the font itself): defaults, typing under the maximum length
// and the filter, the paste rules, the key table, double-click words, the
// line model (wrapping, line feeds, a field narrower than a character),
// masking, centred text, Return and OnEnter, the context menu's entries and
// commands, the caret timer's invalidation, the definition attributes and
// the saved state, characters outside the basic plane, and the inverted
// selection and caret pixels.
#include "support/gui/MDialogRecorder.h"
#include "text/MEdit.h"

#include "controls/MButton.h"
#include "controls/MContentReference.h"
#include "controls/MScrollBar.h"
#include "dialogs/MDialogs.h"
#include "fonts/MFont.h"
#include "fonts/MFontProcessor.h"
#include "support/gui/MControlTestRig.h"
#include "support/gui/MFakeClipboard.h"
#include "support/gui/MTestText.h"
#include "xml/MXmlItem.h"

#include <optional>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace MEditTest
{
using E = MSystemEventParams;
using MContentReference::Place;
using MTestText::Str;

// An owning copy of an ASCII text (a char pointer alone would be kept as
// a literal).
MStringT<60> Owned(std::string const& text)
{
    MStringT<60> out;
    // For ASCII input: where char is signed, a byte above 127 would be sign-extended into an
    // unrelated unit.
    for (char c : text)
        out << MChar(char16_t(c));
    return out;
}

// Copies unit by unit without looking at pairs, so both halves of a character outside the basic
// plane go in as two MChars.
MStringT<60> U16(std::u16string const& units)
{
    MStringT<60> out;
    for (char16_t c : units)
        out << MChar(c);
    return out;
}

// The reverse of U16. Comparing units instead of converted text makes half of a split pair show up
// as a difference.
std::u16string Units(MStringT<60> const& text)
{
    std::u16string out;
    for (int i = 0; i < text.GetLength(); ++i)
        out += char16_t(text[i]);
    return out;
}

// Counts the notifications delivered, so a test can check exactly how many changes were reported
// after a tick.
class Counter : public MEventTarget
{
public:
    void OnNotify(MOnNotifyParams&) { ++count; }
    int count = 0;
};

// A field of 200 x 20 pixels (multi-line: 200 x 60) at (10, 5) on the rig.
struct Field
{
    // The rectangle's bounds are inclusive: columns 10 to 209 are 200 pixels, rows 5 to 24 are 20.
    // multiLine alone does not make the field higher, so tests that need several visible lines
    // pass 64 as the last row. The trailing 0 creates the single-line field without its keyboard
    // button.
    explicit Field(bool multiLine = false, MRectT<int> rect = MRectT<int>(10, 5, 209, 24))
        : rig({240, 100}), edit(Place(multiLine ? *new MEditMultiLine(*rig.Window, MStringT<60>("E"))
                                                : *new MEdit(*rig.Window, MStringT<60>("E"), MStringT<60>(), 0),
                                      rect))
    {
        // The result is kept, not asserted, so that tests which measure no text can run without
        // the font. Those that do measure start with ASSERT_TRUE(f.fonts).
        fonts = rig.LoadFonts();
        edit.OnChange.Add(&changes, &Counter::OnNotify);
        rig.Initialize();
    }
    // Hands the event straight to the field, so neither the focus nor the window's own key
    // handling plays a part. The result is 1 when the field handled the key and 0 when it leaves
    // it to others.
    int Key(int key, std::uint8_t flags = 0)
    {
        E event;
        event.type = E::KeyDown;
        event.key = key;
        event.flags = flags;
        return edit.Event(event);
    }
    // Sends the character event alone, without a key down. A char16_t argument chooses this
    // overload, which reports whether the character was handled; the string overload drops those
    // results.
    int Type(char16_t c)
    {
        E event;
        event.type = E::Character;
        event.character = c;
        return edit.Event(event);
    }
    void Type(std::string const& text)
    {
        for (char c : text)
            Type(char16_t(c));
    }
    MFont& Font() { return *edit.GetFontObject(); }
    // Measures with the field's own font, so positions in the tests follow the font and are not
    // fixed pixel numbers.
    int Width(char const* text) { return Font().GetTextWidth(MStringT<60>(text)); }
    MControlTestRig rig;
    MEdit& edit;
    Counter changes;
    bool fonts = false;
};

TEST(Edit, ANewFieldHasTheDefaults)
{
    Field f;
    MEdit& e = f.edit;
    // An end of -1 stands for "no selection", whatever the anchor holds.
    EXPECT_EQ(-1, e.SelectionEnd);
    EXPECT_FALSE(e.HasSelection());
    EXPECT_EQ(0, e.Caret);
    EXPECT_EQ(MEdit::WordWrap | MEdit::Clipboard, e.Options);
    EXPECT_EQ(2147483647, e.MaxLength);
    EXPECT_EQ(&MCharFilter::All, &e.GetCharFilter());
    EXPECT_EQ(17, e.ControlType);
    EXPECT_EQ(0, e.CaretPhase);
    EXPECT_FALSE(e.IsRunning());
    EXPECT_EQ(MStdCursor::IBeam, e.GetCursor({0, 0}, nullptr));
    EXPECT_EQ(1, e.DetectResizability());
    EXPECT_EQ(nullptr, e.KeyboardButton);
    // Built with its plain constructor, so it has the keyboard button that the fixture's
    // single-line field was created without. The window owns it.
    MEditMultiLine& multi = *new MEditMultiLine(*f.rig.Window, MStringT<60>());
    EXPECT_NE(0, multi.Options & MEdit::MultiLine);
    EXPECT_EQ(100, multi.LayoutRatio.y);
    EXPECT_EQ(5, multi.MinimalLineCount);
    EXPECT_EQ(3, multi.DetectResizability());
    ASSERT_NE(nullptr, multi.KeyboardButton);
    EXPECT_EQ(19, multi.KeyboardIcon.Width);
    EXPECT_EQ(11, multi.KeyboardIcon.Height);
    EXPECT_TRUE(multi.KeyboardButton->Has(MControl::ControlFlag::Visible));
}

TEST(Edit, TheHelpPageAndACopiedEditingState)
{
    Field f;
    MXmlItem page(MStringT<60>("page"));
    f.edit.GetHelpInfo(page);
    EXPECT_TRUE(f.edit.HasHelpInfo());
    // HasAttribute also selects the attribute that the following GetAttribute() returns, so the
    // two calls must stay together.
    ASSERT_TRUE(page.HasAttribute(MStringAndHashT<24>(MStringT<24>("controlname"))));
    EXPECT_EQ("Edit", Str(page.GetAttribute().GetString()));
    std::vector<std::string> entries;
    for (MXmlItem* item = page.GetFirstSubItem(); item != nullptr; item = item->GetNext())
        entries.push_back(Str(item->GetValue().GetString()));
    ASSERT_EQ(5u, entries.size());
    EXPECT_EQ("<control>Ctrl+A</control> selects the whole text.", entries[3]);

    // Every value set here differs from the default, so a field that CloneEditState forgot would
    // show in the target.
    f.edit.SetMaxLength(10);
    f.edit.SetCharFilter(MCharFilter::Float);
    f.edit.SetText(MStringT<60>("1.5"));
    f.edit.SetSelection(0, 2);
    f.edit.MaskCharacter = MChar(u'#');
    f.edit.Options |= MEdit::CenterText;
    MEdit& target = *new MEdit(*f.rig.Window, MStringT<60>("T"), MStringT<60>(), 0);
    f.edit.CloneEditState(target);
    EXPECT_EQ("1.5", Str(target.GetText()));
    EXPECT_EQ(10, target.MaxLength);
    EXPECT_EQ(&MCharFilter::Float, &target.GetCharFilter());
    EXPECT_EQ(0, target.SelectionAnchor);
    // The end is exclusive: 0 and 2 select the first two characters of "1.5".
    EXPECT_EQ(2, target.SelectionEnd);
    EXPECT_EQ(u'#', char16_t(target.MaskCharacter));
    EXPECT_NE(0, target.Options & MEdit::CenterText);
}

// Types each case character by character and compares text and caret. A refused character is
// skipped and later ones are still tried: "1a-2" under the integer filter gives "1-2". The filter
// judges single characters, which is why a minus in the middle passes. In "room for one", x makes
// "xabc" with 4 characters, so y is refused and the caret stays at 1.
TEST(Edit, TypingObeysTheMaximumLengthTheFilterAndReadOnly)
{
    struct Case
    {
        char const* name;
        int maxLength;
        MCharFilter::Interface const* filter;
        bool readOnly;
        char const* initial;
        int caret;
        char const* typed;
        char const* expected;
        int caretAfter;
    } const cases[] = {
        {"plain", 2147483647, &MCharFilter::All, false, "", 0, "abc", "abc", 3},
        {"at the caret", 2147483647, &MCharFilter::All, false, "ad", 1, "bc", "abcd", 3},
        {"full field", 3, &MCharFilter::All, false, "abc", 3, "d", "abc", 3},
        {"room for one", 4, &MCharFilter::All, false, "abc", 0, "xy", "xabc", 1},
        {"integer refuses a letter", 2147483647, &MCharFilter::Integer, false, "", 0, "a", "", 0},
        {"integer takes digits and minus", 2147483647, &MCharFilter::Integer, false, "", 0, "1a-2", "1-2", 3},
        {"read-only", 2147483647, &MCharFilter::All, true, "abc", 1, "x", "abc", 1},
    };
    for (Case const& c : cases)
    {
        Field f;
        // The initial text goes in before limit, filter and read-only are set, so none of them can
        // affect it. The caret comes last, because its position is limited by the text.
        f.edit.SetText(MStringT<60>(c.initial));
        f.edit.SetMaxLength(c.maxLength);
        f.edit.SetCharFilter(*c.filter);
        f.edit.SetReadOnly(c.readOnly ? 1 : 0);
        f.edit.SetTextCursorPos(c.caret);
        f.Type(c.typed);
        EXPECT_EQ(c.expected, Str(f.edit.GetText())) << c.name;
        EXPECT_EQ(c.caretAfter, f.edit.Caret) << c.name;
    }
}

// Tab and Return arrive as characters before their key downs; the field
// must leave them to the key path.
TEST(Edit, ControlCharactersAreLeftToTheirKeys)
{
    // The caret of a new field stays at 0 when text is set, so the x lands before "ab".
    Field f;
    f.edit.SetText(MStringT<60>("ab"));
    EXPECT_EQ(0, f.Type(char16_t(9)));
    EXPECT_EQ(0, f.Type(char16_t(13)));
    EXPECT_EQ(1, f.Type(char16_t('x')));
    EXPECT_EQ("xab", Str(f.edit.GetText()));
}

TEST(Edit, PasteFollowsTheRules)
{
    // An end of -1 means that the case starts without a selection; the anchor then just gives the
    // caret position.
    struct Case
    {
        char const* name;
        bool multiLine;
        int maxLength;
        MCharFilter::Interface const* filter;
        char const* initial;
        int anchor;
        int end;
        std::string clipboard;
        char const* expected;
        int caretAfter;
    } const cases[] = {
        {"ten into room for three", false, 5, &MCharFilter::All, "ab", 2, -1, "0123456789", "ab012", 5},
        {"integer filter", false, 2147483647, &MCharFilter::Integer, "", 0, -1, "1a-2", "1-2", 3},
        {"single-line spaces", false, 2147483647, &MCharFilter::All, "", 0, -1, "a\tb\nc", "a b c", 5},
        {"multi-line keeps", true, 2147483647, &MCharFilter::All, "", 0, -1, "a\tb\nc", "a\tb\nc", 5},
        {"replaces the selection", false, 2147483647, &MCharFilter::All, "abcd", 1, 3, "X", "aXd", 2},
        {"full field stops", false, 2, &MCharFilter::All, "ab", 2, -1, "xyz", "ab", 2},
        {"selection freed room", false, 4, &MCharFilter::All, "abcd", 0, 2, "xyz", "xycd", 2},
    };
    // Limits are counted after the selection is removed: in "selection freed room" deleting "ab"
    // from "abcd" leaves 2 of 4 places, so "xyz" gives "xycd" with the caret at 2. Without a
    // selection, "ab" with a limit of 5 takes 3 of the ten digits. A single-line field turns a tab
    // or a line feed into one space each, so the length stays the same.
    for (Case const& c : cases)
    {
        Field f(c.multiLine, c.multiLine ? MRectT<int>(10, 5, 209, 64) : MRectT<int>(10, 5, 209, 24));
        // The fake must exist before MClipboard::Set, so that the text goes to it and not to the
        // system's clipboard.
        MFakeClipboard clipboard;
        MClipboard::Set(Owned(c.clipboard));
        f.edit.SetMaxLength(c.maxLength);
        f.edit.SetCharFilter(*c.filter);
        f.edit.SetText(MStringT<60>(c.initial));
        // With an end of -1 nothing is selected, and this caret alone decides where the paste goes
        // in.
        f.edit.Caret = c.anchor;
        f.edit.SetSelection(c.anchor, c.end);
        // The key counts as handled even when nothing fits, as in "full field stops".
        EXPECT_EQ(1, f.Key('V', E::FlagCommand)) << c.name;
        EXPECT_EQ(c.expected, Str(f.edit.GetText())) << c.name;
        EXPECT_EQ(c.caretAfter, f.edit.Caret) << c.name;
        EXPECT_FALSE(f.edit.HasSelection()) << c.name;
    }
    // The multi-line paste rebuilt the lines: "a\tb" and "c".
    Field f(true, MRectT<int>(10, 5, 209, 64));
    MFakeClipboard clipboard;
    MClipboard::Set(MStringT<60>("a\tb\nc"));
    f.edit.PasteSelection();
    ASSERT_EQ(2u, f.edit.Lines.size());
    // A line's length leaves out its line feed: "a\tb" is 3 long, the feed is at 3, and the next
    // line starts at 4.
    EXPECT_EQ(3, f.edit.Lines[0].Length);
    EXPECT_EQ(4, f.edit.Lines[1].Start);
}

TEST(Edit, PasteTakesAtMostTheLimitAndAFailureLeavesTheFieldAsItWas)
{
    Field f;
    MFakeClipboard clipboard;
    // The field still has its default maximum length, so the cut to 65536 is a limit of the paste
    // itself.
    MClipboard::Set(Owned(std::string(100000, 'q')));
    f.edit.PasteSelection();
    EXPECT_EQ(65536, f.edit.GetText().GetLength());

    // Static, so the lambda can use it without a capture. It outlives the test, hence the clear()
    // for a repeated run in the same process.
    static std::vector<std::string> shown;
    shown.clear();
    std::optional<MDialogRecorder> recorder;
    recorder.emplace(nullptr, [](MControl*, MContent& content, MStringT<60> const&)
                     { shown.push_back(Str(content.GetText())); });
    f.edit.SetText(MStringT<60>("keep"));
    f.edit.SetSelection(0, 2);
    // A set failure text makes the fake's operations fail, and the field shows that text in a
    // dialog, which the recorder collects.
    clipboard.failure = "Clipboard is empty.";
    f.edit.PasteSelection();
    // The clipboard is read before the selection is deleted. In the other order a failed paste
    // would leave "ep".
    EXPECT_EQ("keep", Str(f.edit.GetText()));
    EXPECT_TRUE(f.edit.HasSelection()) << "the selection was not yet deleted";
    clipboard.failure = "Error copying.";
    // The failed paste left the selection in place, so there is still something to copy and the
    // second failure can occur.
    f.edit.CopySelection();
    recorder.reset();
    EXPECT_EQ((std::vector<std::string>{"Clipboard is empty.", "Error copying."}), shown);
}

TEST(Edit, BackspaceAtTheStartStillQueuesTheChange)
{
    Field f;
    f.edit.SetText(MStringT<60>("ab"));
    // Runs whatever is already queued, so the counts below come from the keys alone.
    f.rig.Pump();
    EXPECT_EQ(1, f.Key(E::KeyBackspace));
    EXPECT_EQ("ab", Str(f.edit.GetText()));
    f.rig.Pump();
    EXPECT_EQ(1, f.changes.count);
    f.edit.SetTextCursorPos(2);
    // Backspace at 2 removes the b, the arrow moves to 0 and Delete removes the a. Each deletion
    // queues its own notification, and they are not merged even within one tick: 1 + 2 = 3. The
    // arrow adds none.
    f.Key(E::KeyBackspace);
    f.Key(E::KeyArrowLeft);
    f.Key(E::KeyDelete);
    EXPECT_EQ("", Str(f.edit.GetText()));
    f.rig.Pump();
    EXPECT_EQ(3, f.changes.count);
}

TEST(Edit, ShiftExtendsFromTheAnchorAndAPlainMoveCollapses)
{
    Field f;
    f.edit.SetText(MStringT<60>("abcdefgh"));
    f.edit.SetTextCursorPos(2);
    f.Key(E::KeyArrowLeft);
    f.Key(E::KeyArrowRight); // clears the selection at 2: the anchor
    // Three steps move the end from 2 to 5 while the anchor stays. SelectionEnd is exclusive, but
    // GetSelection gives the last selected index, so the same range reads 2 to 4.
    for (int i = 0; i < 3; ++i)
        f.Key(E::KeyArrowRight, E::FlagShift);
    EXPECT_EQ(2, f.edit.SelectionAnchor);
    EXPECT_EQ(5, f.edit.SelectionEnd);
    int first = 0, last = 0;
    f.edit.GetSelection(first, last);
    EXPECT_EQ(2, first);
    EXPECT_EQ(4, last);
    // With a selection, a plain Left goes to the selection's start at 2, not one step back from 5.
    f.Key(E::KeyArrowLeft);
    EXPECT_EQ(2, f.edit.Caret);
    EXPECT_FALSE(f.edit.HasSelection());
    // Word moves: the start of the word and the end of the next.
    f.edit.SetText(MStringT<60>("one two  three"));
    // "two" covers 4 to 6 and two spaces follow it. From 5, the word move left stops at 4; the
    // move right from there stops at 7, right behind the word and before the spaces.
    f.edit.SetTextCursorPos(5);
    f.Key(E::KeyArrowLeft, E::FlagCommand);
    EXPECT_EQ(4, f.edit.Caret);
    f.Key(E::KeyArrowRight, E::FlagCommand);
    EXPECT_EQ(7, f.edit.Caret);
    f.Key(E::KeyEnd);
    EXPECT_EQ(14, f.edit.Caret);
    // Shift+Home keeps the anchor at 14 and puts the end at 0. An end before the anchor is a valid
    // selection, so code that needs order must use GetSelection.
    f.Key(E::KeyHome, E::FlagShift);
    EXPECT_EQ(14, f.edit.SelectionAnchor);
    EXPECT_EQ(0, f.edit.SelectionEnd);
}

TEST(Edit, CommandATypedCharacterReplacesEverything)
{
    Field f;
    f.edit.SetText(MStringT<60>("hello"));
    EXPECT_EQ(1, f.Key('A', E::FlagCommand));
    EXPECT_EQ(0, f.edit.SelectionAnchor);
    // The key stores the real text length as the end, unlike the menu's "Select all", which stores
    // the largest int.
    EXPECT_EQ(5, f.edit.SelectionEnd);
    f.Type("x");
    EXPECT_EQ("x", Str(f.edit.GetText()));
    // Nothing is selected after the typing, so the cut has nothing to take, yet the key is not
    // passed on.
    EXPECT_EQ(1, f.Key('X', E::FlagCommand)) << "handled, and nothing cut";
    EXPECT_EQ("x", Str(f.edit.GetText()));
}

TEST(Edit, SelectAllFromTheMenuKeepsTheCaret)
{
    Field f;
    f.edit.SetText(MStringT<60>("hello"));
    f.edit.SetTextCursorPos(2);
    // Chosen as the user chooses it: the menu closes, its close event
    // reaches the field at the next tick.
    f.rig.Inject(E::RightPress, {20, 12});
    f.rig.Inject(E::RightRelease, {20, 12});
    ASSERT_NE(nullptr, f.edit.EditMenu);
    MMenu& menu = *f.edit.EditMenu;
    ASSERT_EQ(5, menu.GetItemCount());
    // Commands go by the entry's Value, not by its place. Here both are 4, but in a read-only
    // field the same command stands at index 1.
    ASSERT_EQ(4, menu.GetMenuItem(4)->Value);
    menu.Current = 4;
    menu.ExecuteSelected();
    f.rig.Pump();
    EXPECT_EQ(0, f.edit.SelectionAnchor);
    // The stored end is far beyond the text. GetSelection cuts it to the text where it is used:
    // last index 4 for "hello".
    EXPECT_EQ(2147483647, f.edit.SelectionEnd);
    EXPECT_EQ(2, f.edit.Caret);
    int first = 0, last = 0;
    f.edit.GetSelection(first, last);
    EXPECT_EQ(0, first);
    EXPECT_EQ(4, last);
    // Clear and Cut from the menu.
    MFakeClipboard clipboard;
    // Command 2 cuts the selection that "Select all" left, so the whole text moves to the
    // clipboard.
    f.edit.PerformMenuCommand(2);
    EXPECT_EQ("", Str(f.edit.GetText()));
    EXPECT_EQ("hello", Str(MClipboard::Get()));
    f.edit.SetText(MStringT<60>("abc"));
    // Command 3 clears the whole field and needs no selection: setting the new text has just
    // removed it.
    f.edit.PerformMenuCommand(3);
    EXPECT_EQ("", Str(f.edit.GetText()));
}

TEST(Edit, DoubleClickSelectsTheWordBetweenHyphenAndSpace)
{
    Field f;
    ASSERT_TRUE(f.fonts);
    f.edit.SetText(MStringT<60>("foo-bar baz"));
    // Inside the "a" of "bar", in window coordinates.
    int const x = 10 + f.Width("foo-b") + 2;
    // In "foo-bar baz" the hyphen is at 3 and the space at 7. The click hits index 5, so the word
    // runs from 4 up to the exclusive end 7.
    f.rig.Inject(E::LeftDoubleClick, {x, 12});
    EXPECT_EQ(4, f.edit.SelectionAnchor);
    EXPECT_EQ(7, f.edit.SelectionEnd);
}

// Checks each text's lines as pairs of start and length. The character a line breaks at belongs to
// neither line: in "alpha beta" the space at 5 lies between {0, 5} and {6, 4}. A line feed at the
// end opens an empty last line, {3, 0} for "ab\n", and an empty text still has one line.
TEST(Edit, TheLineModelWrapsBreaksAndEnds)
{
    struct Case
    {
        char const* name;
        char const* text;
        bool wrap;
        std::vector<std::pair<int, int>> lines;
    } const cases[] = {
        {"break before beta", "alpha beta", true, {{0, 5}, {6, 4}}},
        {"final line feed", "ab\n", true, {{0, 2}, {3, 0}}},
        {"empty text", "", true, {{0, 0}}},
        {"line feeds unwrapped", "ab\n\ncd", false, {{0, 2}, {3, 0}, {4, 2}}},
        {"unwrapped final feed", "ab\n", false, {{0, 2}, {3, 0}}},
    };
    // "alpha " fits, "alpha beta" does not (one GUI module at a time).
    int width = 0;
    {
        Field probe(true);
        ASSERT_TRUE(probe.fonts);
        // Room for "alpha b" and one pixel more: the first word and its space fit, the whole of
        // "beta" does not, whatever the font's exact widths.
        width = probe.Width("alpha b") + 1;
    }
    for (Case const& c : cases)
    {
        Field f(true, MRectT<int>(10, 5, 10 + width - 1 + 12, 64));
        // Wrapping is switched off before the text is set, so the lines are built under that
        // setting.
        if (!c.wrap)
        {
            MXmlItem item(MStringT<60>("edit"));
            item.SetAttribute(MStringAndHashT<24>(MStringT<24>("wraplines")), MVariant(0));
            f.edit.LoadDefinition(item);
        }
        f.edit.SetText(MStringT<60>(c.text));
        std::vector<std::pair<int, int>> got;
        for (MEdit::Line const& line : f.edit.Lines)
            got.emplace_back(line.Start, line.Length);
        EXPECT_EQ(c.lines, got) << c.name;
    }
}

// A field narrower than one character still ends its line building, one
// character on each line.
TEST(Edit, AFieldNarrowerThanACharacterPutsOneOnEachLine)
{
    Field f(true, MRectT<int>(10, 5, 11, 64));
    ASSERT_TRUE(f.fonts);
    f.edit.SetText(MStringT<60>("abc de"));
    // The text area must still have at least one column, or the test would cover an empty area
    // instead of a narrow one.
    ASSERT_GT(f.edit.GetFieldRect(f.edit.ClientRect).x2 - f.edit.GetFieldRect(f.edit.ClientRect).x1 + 1, 0);
    std::vector<std::pair<int, int>> got;
    for (MEdit::Line const& line : f.edit.Lines)
        got.emplace_back(line.Start, line.Length);
    // The space at 3 is a breaking character, so its line has length 0; the five letters take one
    // line each.
    EXPECT_EQ((std::vector<std::pair<int, int>>{{0, 1}, {1, 1}, {2, 1}, {3, 0}, {4, 1}, {5, 1}}), got);
}

TEST(Edit, MaskingShowsTheCharacterAndKeepsTheSecretOffTheClipboard)
{
    {
        Field f;
        MFakeClipboard clipboard;
        MClipboard::Set(MStringT<60>("before"));
        MXmlItem item(MStringT<60>("edit"));
        // Of "*x" just the first character serves as the mask.
        item.SetAttribute(MStringAndHashT<24>(MStringT<24>("showchar")), MVariant(MStringT<60>("*x")));
        item.SetAttribute(MStringAndHashT<24>(MStringT<24>("text")), MVariant(MStringT<60>("pass")));
        f.edit.LoadDefinition(item);
        EXPECT_EQ("****", Str(f.edit.GetDisplayedText()));
        // Selects everything first, so copy and cut would have something to take if masking did
        // not stop them. Both the key and the menu commands are tried, and the old clipboard text
        // must survive.
        f.Key('A', E::FlagCommand);
        f.Key('C', E::FlagCommand);
        f.edit.PerformMenuCommand(0);
        f.edit.PerformMenuCommand(2);
        EXPECT_EQ("before", Str(MClipboard::Get()));
        EXPECT_EQ("pass", Str(f.edit.GetText())) << "no cut either";
        for (MEdit::MenuEntry const& entry : f.edit.GetMenuEntries())
        {
            if (entry.Value == 0 || entry.Value == 2)
            {
                EXPECT_FALSE(entry.Enabled) << entry.Text;
            }
        }
        // Cut without the clipboard option does nothing.
        f.edit.MaskCharacter = MChar(u'\0');
        f.edit.Options &= std::uint8_t(~MEdit::Clipboard);
        f.edit.PerformMenuCommand(2);
        EXPECT_EQ("pass", Str(f.edit.GetText()));
        EXPECT_EQ("before", Str(MClipboard::Get()));
    }
    Field multi(true);
    multi.edit.MaskCharacter = MChar(u'*');
    multi.edit.SetText(MStringT<60>("pass"));
    // A multi-line field shows its real text even with a mask character set.
    EXPECT_EQ("pass", Str(multi.edit.GetDisplayedText()));
}

TEST(Edit, CentredTextHasNoHitTest)
{
    Field f;
    f.edit.Options |= MEdit::CenterText;
    f.edit.SetText(MStringT<60>("centred"));
    f.edit.SetTextCursorPos(3);
    f.rig.Inject(E::LeftPress, {20, 12});
    f.rig.Inject(E::LeftRelease, {20, 12});
    EXPECT_EQ(3, f.edit.Caret);
    // For centred text GetXYIndex returns the present caret, whatever the position: 3 here
    // although 190 is far to the right. That is why the click above moves nothing.
    EXPECT_EQ(3, f.edit.GetXYIndex(190, 5));
}

TEST(Edit, AClickPutsTheCaretBeforeTheCharacterHit)
{
    Field f;
    ASSERT_TRUE(f.fonts);
    f.edit.SetText(MStringT<60>("abcdef"));
    // One pixel into the "d", whose index is 3. GetXYIndex takes positions relative to the field;
    // the injected click uses window coordinates and so adds the field's left edge, 10.
    int const x = f.Width("abc") + 1;
    EXPECT_EQ(3, f.edit.GetXYIndex(x, 10));
    // 199 is the field's last column, beyond the text, which gives the text's length.
    EXPECT_EQ(6, f.edit.GetXYIndex(199, 10));
    f.rig.Inject(E::LeftPress, {10 + x, 12});
    EXPECT_EQ(3, f.edit.Caret);
    // The click also starts the caret: it is shown at once and its timer runs.
    EXPECT_EQ(1, f.edit.CaretPhase);
    EXPECT_TRUE(f.edit.IsRunning());
}

TEST(Edit, ReturnRaisesOnEnterOrIsPassedOn)
{
    {
        Field f;
        // Whether the key is handled depends on OnEnter having a handler, so adding one changes
        // how Return works for the whole window.
        EXPECT_EQ(0, f.Key(E::KeyReturn)) << "no handler: for the default button";
        Counter enter;
        f.edit.OnEnter.Add(&enter, &Counter::OnNotify);
        EXPECT_EQ(1, f.Key(E::KeyReturn));
        EXPECT_EQ(0, enter.count) << "queued";
        f.rig.Pump();
        EXPECT_EQ(1, enter.count);
    }
    Field multi(true);
    // A multi-line field takes Return itself as a line feed, without any OnEnter handler.
    EXPECT_EQ(1, multi.Key(E::KeyReturn));
    EXPECT_EQ("\n", Str(multi.edit.GetText()));
    // Tab moves the focus unless Command inserts it.
    EXPECT_EQ(1, multi.Key(E::KeyTab, E::FlagCommand));
    EXPECT_EQ("\n\t", Str(multi.edit.GetText()));
}

// Read-only drops Paste, Cut and Clear from the list altogether; otherwise all five entries stay
// and are just enabled or disabled. Copy and Cut go by the selection, Clear by whether there is
// text.
TEST(Edit, TheMenuOffersItsEntriesByTheFieldsState)
{
    struct Case
    {
        char const* name;
        bool readOnly;
        bool selection;
        char const* text;
        std::vector<std::pair<std::string, bool>> entries;
    } const cases[] = {
        {"read-only", true, true, "abc", {{"Copy", true}, {"Select all", true}}},
        {"no selection",
         false,
         false,
         "abc",
         {{"Copy", false}, {"Paste", true}, {"Cut", false}, {"Clear", true}, {"Select all", true}}},
        {"selection, empty",
         false,
         true,
         "",
         {{"Copy", true}, {"Paste", true}, {"Cut", true}, {"Clear", false}, {"Select all", true}}},
    };
    for (Case const& c : cases)
    {
        Field f;
        f.edit.SetText(MStringT<60>(c.text));
        f.edit.SetReadOnly(c.readOnly ? 1 : 0);
        // On the empty text this selection covers nothing real, yet it counts as one, so Copy and
        // Cut are enabled while Clear is not.
        if (c.selection)
            f.edit.SetSelection(0, 2);
        std::vector<std::pair<std::string, bool>> got;
        for (MEdit::MenuEntry const& entry : f.edit.GetMenuEntries())
            got.emplace_back(entry.Text, entry.Enabled);
        EXPECT_EQ(c.entries, got) << c.name;
    }
    Field f;
    f.edit.SetReadOnly(1);
    f.rig.Inject(E::RightPress, {20, 12});
    f.rig.Inject(E::RightRelease, {20, 12});
    ASSERT_NE(nullptr, f.edit.EditMenu);
    ASSERT_EQ(2, f.edit.EditMenu->GetItemCount());
    EXPECT_EQ("Copy", Str(f.edit.EditMenu->GetMenuItem(0)->Text));
    EXPECT_EQ(MStdIcon::ClipboardCopy, f.edit.EditMenu->GetMenuItem(0)->Icon);
    EXPECT_FALSE(f.edit.EditMenu->GetMenuItem(0)->Enabled) << "nothing selected";
    // "Select all" is the second entry here but keeps the value 4, so the command does not depend
    // on the menu's length.
    EXPECT_EQ(4, f.edit.EditMenu->GetMenuItem(1)->Value);
    EXPECT_TRUE(f.edit.EditMenu->GetMenuItem(1)->Enabled);
    // A mark on the old menu. Comparing pointers would not do, as a new menu may get the old one's
    // address.
    f.edit.EditMenu->ID = "shown";
    f.rig.Inject(E::RightPress, {20, 12});
    f.rig.Inject(E::RightRelease, {20, 12});
    ASSERT_NE(nullptr, f.edit.EditMenu);
    EXPECT_EQ("", Str(f.edit.EditMenu->ID)) << "a fresh menu each time";
}

TEST(Edit, TheCaretBlinksOnTheTimerAndATickInvalidatesOnlyTheField)
{
    Field f;
    // With full repaints off, the window passes on the area that was really invalidated, which is
    // what the test compares.
    f.rig.Window->Set(MControl::ControlFlag::FullRepaint, false);
    f.edit.SetFocus();
    EXPECT_EQ(1, f.edit.CaretPhase);
    EXPECT_TRUE(f.edit.IsRunning());
    // Sends out the invalidation that the focus change caused and then empties the record, so the
    // calls checked below come from the timer tick alone.
    f.rig.Window->PerformInvalidate();
    f.rig.gui.system.calls.clear();
    f.rig.Advance(200);
    EXPECT_EQ(0, f.edit.CaretPhase);
    // The field's client rectangle in window coordinates, one pixel wider
    // at the right and the bottom.
    EXPECT_EQ((std::vector<std::string>{"Invalidate Rig 10,5,210,25"}), f.rig.gui.system.Calls("Invalidate"));
    EXPECT_EQ(1u, f.rig.gui.system.Calls("Update").size());
    // A second interval shows the caret again: the phase switches between 0 and 1.
    f.rig.Advance(200);
    EXPECT_EQ(1, f.edit.CaretPhase);
    MControl& other = *new MControl(*f.rig.Window, MStringT<60>("O"));
    // Losing the focus hides the caret and stops the timer, even though the caret was in its
    // visible phase.
    other.SetFocus();
    EXPECT_EQ(0, f.edit.CaretPhase);
    EXPECT_FALSE(f.edit.IsRunning());
}

TEST(Edit, DefinitionAttributesAndAFieldWithTextButNoSelection)
{
    Field f;
    MXmlItem item(MStringT<60>("edit"));
    // The lambda holds item by reference, so each call adds one more attribute to the same
    // element.
    auto set = [&item](char const* name, MVariant const& value)
    {
        item.SetAttribute(MStringAndHashT<24>(MStringT<24>(name)), value);
    };
    set("text", MVariant(MStringT<60>("hello")));
    set("maxlength", MVariant(8));
    set("cursorpos", MVariant(3));
    set("filter", MVariant(MStringT<60>("INT")));
    set("readonly", MVariant(1));
    set("centertext", MVariant(1));
    f.edit.LoadDefinition(item);
    // The text from the definition is taken although the same element sets an integer filter and
    // read-only: these limit what the user types, not what is loaded.
    EXPECT_EQ("hello", Str(f.edit.GetText()));
    EXPECT_EQ(8, f.edit.MaxLength);
    EXPECT_EQ(3, f.edit.Caret);
    EXPECT_EQ(&MCharFilter::Integer, &f.edit.GetCharFilter());
    EXPECT_EQ(MEdit::WordWrap | MEdit::Clipboard | MEdit::ReadOnly | MEdit::CenterText, f.edit.Options);
    EXPECT_FALSE(f.edit.HasSelection());
    MXmlItem selection(MStringT<60>("edit"));
    selection.SetAttribute(MStringAndHashT<24>(MStringT<24>("selectionstart")), MVariant(1));
    selection.SetAttribute(MStringAndHashT<24>(MStringT<24>("selectionend")), MVariant(4));
    selection.SetAttribute(MStringAndHashT<24>(MStringT<24>("filter")), MVariant(MStringT<60>("other")));
    f.edit.LoadDefinition(selection);
    EXPECT_EQ(1, f.edit.SelectionAnchor);
    EXPECT_EQ(4, f.edit.SelectionEnd);
    // A filter name that is not known selects All, and so replaces the Integer filter set before.
    EXPECT_EQ(&MCharFilter::All, &f.edit.GetCharFilter());
    // Bounds far outside the text are cut to it where they are used.
    MXmlItem wide(MStringT<60>("edit"));
    // The smallest int, written as a subtraction because 2147483648 does not fit an int literal.
    wide.SetAttribute(MStringAndHashT<24>(MStringT<24>("selectionstart")), MVariant(-2147483647 - 1));
    wide.SetAttribute(MStringAndHashT<24>(MStringT<24>("selectionend")), MVariant(3));
    f.edit.LoadDefinition(wide);
    MFakeClipboard clipboard;
    f.edit.CopySelection();
    // The start is cut to 0 and the end of 3 is kept, which leaves the first three letters of
    // "hello".
    EXPECT_EQ("hel", Str(MClipboard::Get()));
    // The loader builds both elements.
    MXmlItem parent(MStringT<60>("control"));
    parent.AddSubItem(MStringT<60>("edit"))
        ->SetAttribute(MStringAndHashT<24>(MStringT<24>("text")), MVariant(MStringT<60>("one")));
    parent.AddSubItem(MStringT<60>("multilineedit"));
    // The window already holds the fixture's field, so the new controls are found by counting on
    // from here.
    int const before = f.rig.Window->SubControls.GetCount();
    f.rig.Window->LoadDefinition(parent);
    ASSERT_EQ(before + 2, f.rig.Window->SubControls.GetCount());
    auto* single = dynamic_cast<MEdit*>(f.rig.Window->SubControls[before]);
    auto* multi = dynamic_cast<MEditMultiLine*>(f.rig.Window->SubControls[before + 1]);
    ASSERT_NE(nullptr, single);
    ASSERT_NE(nullptr, multi);
    EXPECT_EQ("one", Str(single->GetText()));
    // A field made by the loader has the keyboard button, unlike the fixture's own.
    EXPECT_NE(nullptr, single->KeyboardButton);
}

TEST(Edit, TheStateAndSetTextKeepTheMaximumLength)
{
    Field f;
    f.edit.SetMaxLength(16);
    MXmlItem state(MStringT<60>("state"));
    // Owned is needed because the std::string is a temporary: a text that merely kept its pointer
    // would outlive the characters.
    state.SetAttribute(MStringAndHashT<24>(MStringT<24>("text")), MVariant(Owned(std::string(300, 'z'))));
    f.edit.LoadState(state);
    // The limit applies to a loaded state too: 16 of the 300 characters are kept.
    EXPECT_EQ(16, f.edit.GetText().GetLength());
    f.edit.SetTextCursorPos(16);
    f.edit.SetText(MStringT<60>("abc"));
    EXPECT_EQ(3, f.edit.Caret) << "clamped";
    MXmlItem saved(MStringT<60>("state"));
    EXPECT_EQ(1, f.edit.SaveState(saved));
    ASSERT_TRUE(saved.HasAttribute(MStringAndHashT<24>(MStringT<24>("text"))));
    EXPECT_EQ("abc", Str(saved.GetAttribute().GetString()));
}

// SetText with the very same text changes, marks and repaints nothing; a
// text that differs, if only in case, replaces it, marks the field, keeps
// the caret (clamped) and leaves an empty selection at it.
TEST(Edit, SetTextReplacesOnlyADifferentText)
{
    Field f;
    f.rig.Window->Set(MControl::ControlFlag::FullRepaint, false);
    f.edit.SetText(MStringT<60>("abcdef"));
    f.edit.SetTextCursorPos(5);
    f.edit.SetSelection(1, 3);
    // Setting up the field marked it as changed. The mark is cleared by hand and pending
    // invalidations are sent out, so the next SetText starts from a clean record.
    f.edit.Changed = false;
    f.rig.Window->PerformInvalidate();
    f.rig.gui.system.calls.clear();

    // Owned builds a text with storage of its own, so equality has to be found by the characters
    // and not by a shared pointer.
    f.edit.SetText(Owned("abcdef"));
    // Invalidations are collected until this call. Without it an unwanted repaint would not show
    // in the record.
    f.rig.Window->PerformInvalidate();
    EXPECT_FALSE(f.edit.Changed);
    EXPECT_TRUE(f.rig.gui.system.Calls("Invalidate").empty());
    EXPECT_TRUE(f.edit.HasSelection()) << "the selection stays";

    f.edit.SetText(MStringT<60>("ABC"));
    f.rig.Window->PerformInvalidate();
    EXPECT_TRUE(f.edit.Changed);
    EXPECT_EQ("ABC", Str(f.edit.GetText()));
    // The caret moves from 5 to 3, the end of the shorter text, and the anchor follows it, so the
    // old range 1 to 3 is gone.
    EXPECT_EQ(3, f.edit.Caret);
    EXPECT_FALSE(f.edit.HasSelection());
    EXPECT_EQ(3, f.edit.SelectionAnchor);
    EXPECT_FALSE(f.rig.gui.system.Calls("Invalidate").empty());
    EXPECT_EQ(0, f.changes.count) << "no change notification";
}

// A character outside the basic plane is two units that every move, delete
// and cut keeps together.
TEST(Edit, ASurrogatePairIsOneCharacter)
{
    // Four units: a at 0, the two halves at 1 and 2, b at 3. One step right from 1 therefore goes
    // to 3.
    std::u16string const note = u"a\U0001D11Eb"; // a, G clef, b
    Field f;
    f.edit.SetText(U16(note));
    f.edit.SetTextCursorPos(1);
    f.Key(E::KeyArrowRight);
    EXPECT_EQ(3, f.edit.Caret);
    f.Key(E::KeyArrowLeft);
    EXPECT_EQ(1, f.edit.Caret);
    // A position between the halves is moved back to the start of the pair.
    f.edit.SetTextCursorPos(2);
    EXPECT_EQ(1, f.edit.Caret) << "never between the halves";
    f.Key(E::KeyDelete);
    EXPECT_EQ(u"ab", Units(f.edit.GetText()));
    f.edit.SetText(U16(note));
    f.edit.SetTextCursorPos(3);
    f.Key(E::KeyBackspace);
    EXPECT_EQ(u"ab", Units(f.edit.GetText()));
    f.edit.SetText(U16(note));
    // The limit counts units. Two would hold the a and the first half, but the text is cut to one
    // unit to keep the pair whole.
    f.edit.SetMaxLength(2);
    EXPECT_EQ(u"a", Units(f.edit.GetText())) << "the pair does not fit whole";
    // Typed as two character events: both or neither.
    f.edit.SetMaxLength(4);
    f.edit.SetTextCursorPos(1);
    // The pair arrives as two events and fits: 1 + 2 = 3 of 4 units. The second attempt has one
    // unit left, and the first half must not stay behind alone.
    f.Type(note[1]);
    f.Type(note[2]);
    EXPECT_EQ(u"a\U0001D11E", Units(f.edit.GetText()));
    f.Type(note[1]);
    f.Type(note[2]);
    EXPECT_EQ(u"a\U0001D11E", Units(f.edit.GetText())) << "room for one unit only";
    // A paste cut to the room does not split one either.
    MFakeClipboard clipboard;
    MClipboard::Set(U16(u"x\U0001D11E"));
    f.edit.SetText(MStringT<60>("a"));
    // Room for two units: x takes one, and the pair would need two more than the one left allows,
    // so the paste ends after x.
    f.edit.SetMaxLength(3);
    f.edit.SetTextCursorPos(1);
    f.edit.PasteSelection();
    EXPECT_EQ(u"ax", Units(f.edit.GetText()));
}

TEST(Edit, SelectionAndCaretArePaintedInverted)
{
    Field f;
    ASSERT_TRUE(f.fonts);
    // On a black background the inversion gives pure white, so each pixel check has one exact
    // answer.
    f.rig.Clear = MColor(0, 0, 0, 255);
    f.edit.SetText(MStringT<60>("abcdef"));
    f.edit.SetSelection(1, 3);
    f.rig.Paint();
    // The selection 1 to 3 covers b and c. It starts where "a" ends, and its last column is one
    // less than the width of "abc"; the pixels just outside must stay black.
    int const left = 10 + f.Width("a");
    int const right = 10 + f.Width("abc") - 1;
    // Row 6 lies above the glyphs: only the inversion shows there.
    EXPECT_EQ(MColor(255, 255, 255, 255), f.rig.Pixel(left, 6));
    EXPECT_EQ(MColor(255, 255, 255, 255), f.rig.Pixel(right, 6));
    EXPECT_EQ(MColor(0, 0, 0, 255), f.rig.Pixel(left - 1, 6));
    EXPECT_EQ(MColor(0, 0, 0, 255), f.rig.Pixel(right + 1, 6));
    // Removes the selection, so any white pixel left in this row comes from the caret.
    f.edit.SetSelection(0, -1);
    // The caret is painted while the field has the focus. Taking it also puts the caret into its
    // visible phase.
    f.edit.SetFocus();
    f.edit.SetTextCursorPos(2);
    f.rig.Paint();
    // The caret is one pixel wide and stands where the text before it ends.
    int const caret = 10 + f.Width("ab");
    EXPECT_EQ(MColor(255, 255, 255, 255), f.rig.Pixel(caret, 6));
    EXPECT_EQ(MColor(0, 0, 0, 255), f.rig.Pixel(caret + 1, 6));
}

TEST(Edit, MultiLineKeysMoveBetweenLinesKeepingX)
{
    Field f(true, MRectT<int>(10, 5, 209, 64));
    ASSERT_TRUE(f.fonts);
    // The lines start at 0, 5 and 8 and are 4, 2 and 6 long; the positions below follow from this.
    f.edit.SetText(MStringT<60>("abcd\nab\nabcdef"));
    f.edit.SetTextCursorPos(3);
    f.Key(E::KeyArrowDown);
    EXPECT_EQ(7, f.edit.Caret) << "the end of the shorter line";
    f.Key(E::KeyArrowDown);
    // The move starts from where the caret is now, not from the column it first had: behind "ab"
    // on the third line is 8 + 2 = 10, while the old column 3 would give 11.
    EXPECT_EQ(10, f.edit.Caret);
    // With Shift the caret moves as before, but the place it left becomes the anchor.
    f.Key(E::KeyArrowUp, E::FlagShift);
    EXPECT_EQ(7, f.edit.Caret);
    EXPECT_EQ(10, f.edit.SelectionAnchor);
    f.Key(E::KeyHome);
    EXPECT_EQ(5, f.edit.Caret);
    f.Key(E::KeyEnd);
    EXPECT_EQ(7, f.edit.Caret);
    f.Key(E::KeyPageDown);
    // The page reaches the last line, and the caret keeps its place behind the second character.
    EXPECT_EQ(10, f.edit.Caret);
    EXPECT_EQ(1, f.Key(E::KeyArrowDown)) << "the last line: nothing";
    EXPECT_EQ(1, f.Key(E::KeyArrowUp + 100)) << "another key is handled";
}
} // namespace MEditTest
