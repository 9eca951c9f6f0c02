/*
 * Stores a text field's content and turns it into display lines, scroll positions, clipboard
 * traffic and menu actions. Text, Caret and the selection pair are the shared state; Lines,
 * VisibleLineCount and LongestLineWidth are derived from them, the font and the client rectangle,
 * so a change of text, wrapping or size has to be followed by ActualiseLineList. User edits delete
 * the selection, change Text, move Caret and end in AfterEdit, which rebuilds, scrolls, repaints
 * and notifies in that order. SetText does its own rebuild but sends no notification, so callers
 * acting for the user add ExecuteOnChange. Positions are UTF-16 unit indices, and cuts go through
 * CutLength so that surrogate pairs stay whole.
 */
#include "text/MEdit.h"

#include <algorithm>
#include <array>

#include "clipboard/MClipboard.h"
#include "controls/MButton.h"
#include "controls/MScrollBar.h"
#include "core/MControlType.h"
#include "core/MDialogPresenter.h"
#include "fonts/MFont.h"
#include "fonts/MFontProcessor.h"
#include "layouts/MLayoutSide.h"
#include "runtime/MException.h"
#include "text/MKeyboardControl.h"
#include "text/MStringAndHash.h"
#include "text/MStringCompare.h"
#include "xml/MXmlItem.h"

namespace MEditDetail
{
// Measures nothing: the font of a field whose window has no style yet.
MFont& NoFont()
{
    // Built on the first call and then shared, so the returned reference stays valid for callers
    // that keep it while measuring.
    static MFont font;
    return font;
}

bool IsHigh(char16_t c)
{
    // True for the first unit of a UTF-16 surrogate pair; the second unit is what IsLow accepts.
    // Both ranges exclude their upper bound.
    return c >= 0xd800 && c < 0xdc00;
}
bool IsLow(char16_t c)
{
    return c >= 0xdc00 && c < 0xe000;
}

// The keyboard pictogram of the "Key" button: a 19 x 11 coverage mask in
// the MASK form (magic, width, height, two reserved words, then the rows):
// a key cap outline with two rows of keys and a space bar.
constexpr int IconWidth = 19;
constexpr int IconHeight = 11;
constexpr std::array<unsigned char, 229> MakeKeyboardIcon()
{
    // 229 is the 20-byte header plus 19 * 11 = 209 mask bytes, so a new icon size needs a new
    // array size too. The zero fill also supplies the upper bytes of width and height and the
    // reserved words.
    std::array<unsigned char, 229> bytes{};
    bytes[0] = 'M';
    bytes[1] = 'A';
    bytes[2] = 'S';
    bytes[3] = 'K';
    bytes[4] = IconWidth;
    bytes[8] = IconHeight;
    for (int y = 0; y < IconHeight; ++y)
        for (int x = 0; x < IconWidth; ++x)
        {
            bool const frame = y == 0 || y == IconHeight - 1 || x == 0 || x == IconWidth - 1;
            // Even columns 2 to 16 on rows 2, 4 and 6, which gives eight separate dots in a row.
            bool const keys = (y == 2 || y == 4 || y == 6) && x >= 2 && x <= IconWidth - 3 && x % 2 == 0;
            bool const space = y == 8 && x >= 5 && x <= IconWidth - 6;
            // Rows follow the header without padding: the pixel x = 3, y = 2 is byte 20 + 2 * 19 +
            // 3 = 61.
            bytes[20 + y * IconWidth + x] = frame || keys || space ? 255 : 0;
        }
    return bytes;
}
constexpr std::array<unsigned char, 229> KeyboardIconBytes = MakeKeyboardIcon();

bool ReadInt(MXmlItem& item, char const* name, int& into)
{
    // HasAttribute must come directly before GetAttribute, which takes no name and reads the
    // attribute just found. When it is absent, the caller's value stays as it was, and
    // LoadDefinition relies on that for the selection bounds.
    if (!item.HasAttribute(MStringAndHashT<24>(MStringT<24>(name))))
        return false;
    into = item.GetAttribute().GetInt32();
    return true;
}

bool ReadSwitch(MXmlItem& item, char const* name, bool& on)
{
    // A missing attribute leaves the flag with its former value, so callers test the result before
    // they use the flag.
    if (!item.HasAttribute(MStringAndHashT<24>(MStringT<24>(name))))
        return false;
    on = item.GetAttribute().GetInt8() != 0;
    return true;
}

bool SameText(MStringT<60> const& a, MStringT<60> const& b)
{
    // Comparing the lengths first settles most differences without looking at the characters.
    return a.GetLength() == b.GetLength() &&
           MStringCompare::CompareStringsCS(a, 0, b, 0, MStringCompare::MaximumCount) == 0;
}
} // namespace MEditDetail

// Both scroll bars are created even for a single-line field, because other methods use them
// without a null check; KeyboardButton stays null when keyboard is 0 and has to be tested. The
// text is stored directly, so Changed stays false and no lines exist until InitializeControl or a
// later change builds them.
MEdit::MEdit(MControl& parent, MStringT<60> const& name, MStringT<60> const& text, char keyboard)
    : MControl(parent, name)
{
    ID = name;
    ControlType = MControlType::Edit;
    Text = text;
    VScrollBar = new MScrollBar(*this, MStringT<60>("VScrollBar"), MOrientation::Vertical, 0, 0, 0, 1, 1);
    HScrollBar = new MScrollBar(*this, MStringT<60>("HScrollBar"), MOrientation::Horizontal, 0, 0, 0, 1, 1);
    VScrollBar->LayoutRatio = {0, 100};
    HScrollBar->LayoutRatio = {100, 0};
    // Single-line at first: the bars come with the multi-line option.
    VScrollBar->Set(ControlFlag::Visible, false);
    HScrollBar->Set(ControlFlag::Visible, false);
    // One handler serves both bars, since it reads both positions whichever bar moved.
    VScrollBar->OnChange.Add(this, &MEdit::OnScrollBarMove);
    HScrollBar->OnChange.Add(this, &MEdit::OnScrollBarMove);
    (new MLayoutRight(*this))->Add(*VScrollBar);
    (new MLayoutBottom(*this))->Add(*HScrollBar);
    // A ratio of 0 keeps a single-line field from growing in height; MEditMultiLine raises it to
    // 100 afterwards.
    LayoutRatio.y = 0;
    if (keyboard != 0)
    {
        KeyboardIcon.Load(MEditDetail::KeyboardIconBytes.data(), int(MEditDetail::KeyboardIconBytes.size()), 0);
        MContent const content(KeyboardIcon, MStdColor::Shape, MSet<unsigned char>());
        KeyboardButton = new MButton(*this, MStringT<60>("Key"), content);
        KeyboardButton->ControlType = MControlType::NoBackground;
        // Leaves the button out of the Tab order, so that Tab goes from the text straight to the
        // next control.
        KeyboardButton->Set(ControlFlag::TabStop, false);
        KeyboardButton->OnClick.Add(this, &MEdit::OnShowKeyboard);
        (new MLayoutRight(*this))->Add(*KeyboardButton);
    }
}

MEdit::~MEdit()
{
    // Done in the body, while the field is still whole: the keyboard window works with this field
    // and the menu was created with it as parent. Member destruction would start only after the
    // body.
    DeleteKeyboardWindow();
    EditMenu.reset();
}

MEditMultiLine::MEditMultiLine(MControl& parent, MStringT<60> const& name) : MEdit(parent, name, MStringT<60>(), 1)
{
    // The base constructor has already set the field up as single-line, so the option, bars, ratio
    // and height are switched here. Options starts with WordWrap set, so the horizontal bar stays
    // hidden until wrapping is turned off.
    Options |= MultiLine;
    VScrollBar->Set(ControlFlag::Visible, true);
    HScrollBar->Set(ControlFlag::Visible, (Options & WordWrap) == 0);
    LayoutRatio.y = 100;
    MinimalLineCount = 5;
}

// --- Measuring ---------------------------------------------------------------------

MFont& MEdit::MeasuringFont()
{
    MFont* const font = GetFontObject();
    return font != nullptr ? *font : MEditDetail::NoFont();
}

int MEdit::LineHeight()
{
    MFont& font = MeasuringFont();
    // A font without a face has no height; one pixel keeps the row
    // arithmetic defined.
    return font.Processor != nullptr ? std::max(1, int(font.Processor->LineHeight)) : 1;
}

MRectT<int> MEdit::GetFieldRect(MRectT<int> client)
{
    // Line building, scrolling and hit tests all ask this method for the rectangle, so an override
    // that leaves a margin moves them together. Since the bounds are inclusive, the width is x2 -
    // x1 + 1.
    return client;
}

int MEdit::CutLength(MStringT<60> const& text, int count)
{
    // Accepts counts outside the text, negative ones included. For a text of "a" and one surrogate
    // pair (3 units), a count of 2 would end between the halves and becomes 1; a count of 3 stays,
    // as nothing follows it.
    count = std::clamp(count, 0, text.GetLength());
    if (count > 0 && count < text.GetLength() && MEditDetail::IsHigh(text[count - 1]) &&
        MEditDetail::IsLow(text[count]))
        --count;
    return count;
}

// --- Text and state ------------------------------------------------------------------

void MEdit::SetText(MStringT<60> const& text)
{
    MStringT<60> kept = text;
    if (kept.GetLength() > MaxLength)
        kept = kept.GetSubString(0, CutLength(kept, MaxLength));
    // The comparison comes after the cut, so a text that is too long but shortens to the present
    // one changes nothing, not even the selection or Changed.
    if (MEditDetail::SameText(kept, Text))
        return;
    Text = kept;
    Changed = true;
    int const caret = Caret;
    // No clamped position equals -1, so SetTextCursorPos stores the caret and repaints in every
    // case. A caret at 8 with a new text of 5 units ends at 5.
    Caret = -1;
    SetTextCursorPos(caret);
    ActualiseLineList();
    // Has to follow the caret update, because the anchor is taken from Caret.
    ClearSelection();
    Invalidate();
}

void MEdit::SetReadOnly(char readOnly)
{
    // The flag does not stop SetText or InsertCharacter, which do not test it; the context menu
    // does.
    Options = readOnly != 0 ? Options | ReadOnly : Options & ~ReadOnly;
    if (KeyboardButton != nullptr)
        KeyboardButton->SetVisible(readOnly == 0 ? 1 : 0);
}

void MEdit::SetMaxLength(int maximum)
{
    if (maximum == MaxLength)
        return;
    // A negative maximum is stored as given but cuts like 0. Raising the limit later does not
    // bring back characters that were cut.
    MaxLength = maximum;
    if (Text.GetLength() > std::max(maximum, 0))
    {
        Text = Text.GetSubString(0, CutLength(Text, std::max(maximum, 0)));
        // Text is already shorter here, so passing the present caret clamps it to the new end,
        // before ClearSelection copies it into the anchor.
        SetTextCursorPos(Caret);
        ActualiseLineList();
        ClearSelection();
        Invalidate();
    }
}

void MEdit::SetTextCursorPos(int position)
{
    // Neither the selection nor the scroll position is touched; callers that need them to follow
    // do so themselves. With a pair in units 3 and 4, position 4 becomes 3.
    int const length = Text.GetLength();
    position = std::clamp(position, 0, length);
    if (position > 0 && position < length && MEditDetail::IsHigh(Text[position - 1]) &&
        MEditDetail::IsLow(Text[position]))
        --position;
    if (position == Caret)
        return;
    Caret = position;
    Invalidate();
}

void MEdit::SetSelection(int anchor, int end)
{
    if (anchor == SelectionAnchor && end == SelectionEnd)
        return;
    // The bounds are not clamped to the text and may be in either order, so readers have to sort
    // and clamp them. Selecting everything uses this with an end of Unlimited.
    SelectionAnchor = anchor;
    SelectionEnd = end;
    Invalidate();
}

void MEdit::GetSelection(int& first, int& last) const
{
    // Turns the exclusive upper bound into an inclusive one. Anchor 5 and end 2 in a 10-unit text
    // give 2 and 4; a selection of 0 to Unlimited gives 0 and 9.
    int const length = Text.GetLength();
    first = std::min(std::min(SelectionAnchor, SelectionEnd), length - 1);
    last = std::min(std::max(SelectionAnchor, SelectionEnd), length) - 1;
}

void MEdit::ClearSelection()
{
    // Repaints only when a selection was showing. The anchor moves to the caret, so a later
    // extension starts there; callers must therefore set Caret first.
    if (SelectionEnd != NoSelection)
        Invalidate();
    SelectionEnd = NoSelection;
    SelectionAnchor = Caret;
}

void MEdit::SetCharFilter(MCharFilter::Interface const& filter)
{
    if (&filter == Filter)
        return;
    // Only the address is kept, so the filter object has to outlive its use by the field. Text
    // already present is not checked against the new filter.
    Filter = &filter;
    if (Window == nullptr || !Window->Has(ControlFlag::Initialized))
        return;
    // Before the window is initialized the stored pointer is enough. Afterwards the controls are
    // initialized again, from the field itself when it is its own window, otherwise only while it
    // is visible.
    if (Window == this)
        FirstInitialize();
    else if (Has(ControlFlag::Visible))
    {
        Invalidate();
        InitializeAllControls();
    }
}

void MEdit::CloneEditState(MEdit& target)
{
    // Comes before the direct assignments, because SetText clamps the caret and clears the
    // selection, which would undo them.
    target.SetText(Text);
    target.Font = Font;
    target.Caret = Caret;
    target.SelectionAnchor = SelectionAnchor;
    target.SelectionEnd = SelectionEnd;
    target.MaxLength = MaxLength;
    target.Filter = Filter;
    target.MaskCharacter = MaskCharacter;
    target.MinimalLineCount = MinimalLineCount;
    // ReadOnly is left out, so the target keeps its own setting: a target with Options 2 and a
    // source with 21 give 23.
    std::uint8_t const copied = MultiLine | WordWrap | CenterText | Clipboard;
    // Must be computed before Options is overwritten. SetText built the target's lines under its
    // old wrapping, so a difference calls for another rebuild below.
    bool const wrapChanged = ((target.Options ^ Options) & WordWrap) != 0;
    target.Options = std::uint8_t((target.Options & ~copied) | (Options & copied));
    target.VScrollBar->Set(ControlFlag::Visible, (target.Options & MultiLine) != 0);
    target.HScrollBar->Set(ControlFlag::Visible, (target.Options & MultiLine) != 0 && (target.Options & WordWrap) == 0);
    if (wrapChanged && target.Window != nullptr && target.Window->Has(ControlFlag::Initialized))
    {
        target.ActualiseLineList();
        target.Invalidate();
    }
    target.MinimalClientSize = MinimalClientSize;
}

// --- The line model ---------------------------------------------------------------------

void MEdit::ActualiseLineList()
{
    // A single-line field does not use Lines; only its bars need hiding.
    if ((Options & MultiLine) == 0)
    {
        ActualiseScrollBars();
        return;
    }
    Lines.clear();
    MRectT<int> const field = GetFieldRect(ClientRect);
    int const width = field.x2 - field.x1 + 1;
    // Without any width there is nothing to lay out, and Lines stays empty. GetCaretLine then
    // returns -1 and a hit test in a multi-line field returns 0.
    if (width <= 0)
        return;
    MFont& font = MeasuringFont();
    int const length = Text.GetLength();
    auto add = [this](int start, int count)
    {
        Lines.push_back({start, count});
    };
    if (length > 0 && (Options & WordWrap) != 0)
    {
        int start = 0;
        int rest = length;
        // start + rest equals length at the top of each pass, and n is at least 1 by the time it
        // is subtracted, so the loop ends. With "ab cd" and a first fit of 3, the line is (0, 2),
        // the space is skipped, and the next line is (3, 2).
        while (rest > 0)
        {
            int n = font.GetTextLengthToFit(Text, start, width - 1, nullptr);
            bool forced = false;
            if (n <= 0)
            {
                // Not even one character fits: one goes on the line anyway
                // (a whole surrogate pair), so that the building ends.
                n = start + 1 < length && MEditDetail::IsHigh(Text[start]) && MEditDetail::IsLow(Text[start + 1]) ? 2
                                                                                                                  : 1;
                // Tells the code below that there is no break character to drop, so the line keeps
                // all n units.
                forced = true;
            }
            else if (n < rest && Text[start + n - 1] > 32)
            {
                // Broken inside a word: keep a surrogate pair together.
                n = CutLength(Text, start + n) - start;
                if (n <= 0)
                    n = 2;
                forced = true;
            }
            rest -= n;
            if (rest == 0)
            {
                // A final line feed adds an empty line for the caret to stand on: "ab" and a line
                // feed give (0, 2) and (3, 0). A final space stays part of its line.
                if (Text[start + n - 1] == 10)
                {
                    add(start, n - 1);
                    add(start + n, 0);
                }
                else
                    add(start, n);
                break;
            }
            if (!forced && Text[start + n - 1] <= 32)
                add(start, n - 1);
            else
                add(start, n);
            start += n;
        }
    }
    else
    {
        // Measured only without wrapping, the one mode in which the horizontal bar uses it.
        LongestLineWidth = 0;
        int start = 0;
        for (int i = 0; i < length; ++i)
            if (Text[i] == 10)
            {
                add(start, i - start);
                LongestLineWidth = std::max(LongestLineWidth, font.GetTextWidth(Text, start, i - start));
                start = i + 1;
            }
        // The last piece; after a final line feed the empty line at the end.
        if (length > 0)
        {
            add(start, length - start);
            LongestLineWidth = std::max(LongestLineWidth, font.GetTextWidth(Text, start, length - start));
        }
    }
    // Guarantees one line even for an empty text, which gives the caret a place and keeps the
    // upper bound of the clamp below from being negative.
    if (Lines.empty())
        add(0, 0);
    FirstVisibleLine = std::clamp(FirstVisibleLine, 0, int(Lines.size()) - 1);
    // Counts whole rows only: a field 100 pixels high with 18-pixel lines has 5. The bars come
    // last because they take their range and page from the values set here.
    VisibleLineCount = (field.y2 - field.y1 + 1) / LineHeight();
    ActualiseScrollBars();
}

void MEdit::ActualiseScrollBars()
{
    if ((Options & MultiLine) == 0)
    {
        VScrollBar->SetVisible(0);
        HScrollBar->SetVisible(0);
        return;
    }
    MRectT<int> const field = GetFieldRect(ClientRect);
    bool const horizontal = (Options & WordWrap) == 0;
    HScrollBar->SetVisible(horizontal ? 1 : 0);
    if (horizontal)
    {
        int const page = std::max(1, std::min(field.x2 - field.x1, LongestLineWidth + 1));
        HScrollBar->SetAll(0, LongestLineWidth, HorizontalScroll, page, 0);
        // The position is read back so that the field and its bar agree on the value the bar
        // holds; the vertical position is handled the same way.
        HorizontalScroll = HScrollBar->ScrollPosition;
    }
    VScrollBar->SetVisible(1);
    int const lines = int(Lines.size());
    int const page = std::max(1, std::min(VisibleLineCount, lines));
    VScrollBar->SetAll(0, std::max(lines - 1, 0), FirstVisibleLine, page, 0);
    FirstVisibleLine = VScrollBar->ScrollPosition;
}

int MEdit::GetCaretLine() const
{
    // A break character belongs to no line, so with lines (0, 2) and (3, 2) caret 2 is on the
    // first and caret 3 on the second. Where a word was split, as in (0, 4) and (4, 3), caret 4
    // matches both and the first wins.
    int const count = int(Lines.size());
    if (count == 0)
        return -1;
    // Lines are in text order: the first whose end is at or after the caret
    // is the only candidate.
    auto const it = std::lower_bound(Lines.begin(), Lines.end(), Caret,
                                     [](Line const& line, int caret) { return line.Start + line.Length < caret; });
    if (it != Lines.end() && Caret >= it->Start && Caret <= it->Start + it->Length)
        return int(it - Lines.begin());
    return count - 1;
}

void MEdit::EnsureTextCursorVisible()
{
    if ((Options & MultiLine) == 0)
        return;
    // Relies on Lines matching Text, so ActualiseLineList has to run before this method after an
    // edit.
    int const line = GetCaretLine();
    if (line < 0)
        return;
    if (line < FirstVisibleLine)
    {
        FirstVisibleLine = line;
        ActualiseScrollBars();
        Invalidate();
    }
    else if (line >= FirstVisibleLine + VisibleLineCount)
    {
        FirstVisibleLine = line - VisibleLineCount + 1;
        ActualiseScrollBars();
        Invalidate();
    }
    if ((Options & WordWrap) == 0)
    {
        MRectT<int> const field = GetFieldRect(ClientRect);
        int const width = field.x2 - field.x1 + 1;
        Line const& l = Lines[std::size_t(line)];
        // Pixel distance of the caret from the start of its line. If it lies beyond the right
        // edge, the scroll puts it in the last column: x = 150 and width = 100 give 51, and 150 -
        // 51 = 99.
        int const x = MeasuringFont().GetTextWidth(Text, l.Start, Caret - l.Start);
        int scroll = HorizontalScroll;
        if (x < scroll)
            scroll = std::max(x, 0);
        else if (x >= scroll + width)
            scroll = x - width < 0 ? 0 : x - width + 1;
        if (scroll != HorizontalScroll)
        {
            HorizontalScroll = scroll;
            ActualiseScrollBars();
            Invalidate();
        }
    }
}

MStringT<60> MEdit::GetDisplayedText() const
{
    if (!IsMasked())
        return Text;
    MStringT<60> masked;
    // One mask character per UTF-16 unit keeps the indices of the masked text equal to those of
    // Text, which GetXYIndex needs to return a usable position.
    for (int i = 0; i < Text.GetLength(); ++i)
        masked << MaskCharacter;
    return masked;
}

int MEdit::GetXYIndex(int x, int y)
{
    // Centred text is not hit-tested; the caret's own position is returned, so a click does not
    // move it.
    if ((Options & CenterText) != 0)
        return Caret;
    MStringT<60> const shown = GetDisplayedText();
    MFont& font = MeasuringFont();
    MRectT<int> const field = GetFieldRect(ClientRect);
    x -= field.x1;
    if ((Options & MultiLine) != 0)
    {
        if (Lines.empty())
            return 0;
        int const height = LineHeight();
        int const row = std::clamp((y - field.y1 + height * FirstVisibleLine) / height, 0, int(Lines.size()) - 1);
        Line const& line = Lines[std::size_t(row)];
        MStringT<60> const text = shown.GetSubString(line.Start, line.Length);
        int const n = font.GetTextLengthToFitNWA(text, x + HorizontalScroll, nullptr);
        return line.Start + std::max(n, 0);
    }
    // In a single-line field HorizontalScroll is the index of the first shown character, whereas a
    // multi-line field keeps pixels in it. The two uses must not be mixed.
    int s = HorizontalScroll;
    if (x >= 0)
        return s + font.GetTextLengthToFitNWA(shown, s, x, nullptr);
    int i = s - 1;
    // The point is left of the field, so hidden characters are walked backwards until their widths
    // reach it. From s = 5 and x = -12 with 8-pixel characters, x becomes -4, then 4, and the
    // result is 3.
    while (s >= 2)
    {
        x += font.GetTextWidth(shown, s - 1, 1);
        if (x >= 0)
            break;
        s = s - 1;
        i = s - 1;
    }
    return i;
}

// --- Editing ------------------------------------------------------------------------------

void MEdit::AfterEdit()
{
    // The order matters: scrolling to the caret needs the new lines, and the notification goes
    // last, when the field is consistent again.
    ActualiseLineList();
    EnsureTextCursorVisible();
    Invalidate();
    ExecuteOnChange();
}

bool MEdit::DeleteSelectionText()
{
    // Does not rebuild Lines or notify; callers do both as they need. True means that a selection
    // existed, even if its clamped range was empty.
    if (!HasSelection())
        return false;
    int const length = Text.GetLength();
    int const from = std::clamp(std::min(SelectionAnchor, SelectionEnd), 0, length);
    int const to = std::clamp(std::max(SelectionAnchor, SelectionEnd), 0, length);
    if (to > from)
        Text.Delete(from, to - from);
    // Set before ClearSelection, which copies it into the anchor.
    Caret = from;
    ClearSelection();
    return true;
}

void MEdit::InsertCharacter(MChar c)
{
    InsertUnits(MStringT<60>(c));
}

void MEdit::InsertUnits(MStringT<60> const& units)
{
    if (DeleteSelectionText())
        ActualiseLineList();
    // Guards against a caret beyond the text, since CloneEditState assigns Caret without clamping.
    int const at = std::min(Caret, Text.GetLength());
    Text.ReplaceT(at, 0, units);
    Caret = at + units.GetLength();
    // SelectionEnd already says there is no selection, because DeleteSelectionText either cleared
    // one or found none, so only the anchor has to follow the caret.
    SelectionAnchor = Caret;
    AfterEdit();
}

void MEdit::CopySelection()
{
    if (!HasSelection() || IsMasked())
        return;
    try
    {
        // The selected characters cut to the text (the bounds may come from
        // a definition as they stand).
        int const length = Text.GetLength();
        int const from = std::clamp(std::min(SelectionAnchor, SelectionEnd), 0, length);
        int const to = std::clamp(std::max(SelectionAnchor, SelectionEnd), 0, length);
        MClipboard::Set(Text.GetSubString(from, to - from));
    }
    catch (MException const& e)
    {
        // A clipboard failure is shown to the user and goes no further, so callers cannot tell it
        // from success.
        MShowError(this, e.GetMessage(), MStringT<60>());
    }
}

void MEdit::PasteSelection()
{
    try
    {
        // Read before the selection is deleted, so a clipboard that throws leaves the text as it
        // was.
        MStringT<60> pasted = MClipboard::Get();
        if (pasted.GetLength() > PasteLimit)
            pasted = pasted.GetSubString(0, CutLength(pasted, PasteLimit));
        // Deleting first frees room for the paste: a full field with a maximum of 10 and 4 units
        // selected can take 4 new ones.
        if (DeleteSelectionText())
            ActualiseLineList();
        if (Text.GetLength() >= MaxLength)
            return;
        if ((Options & MultiLine) == 0)
            pasted.WhiteSpaceToSpace();
        // Filtering precedes the measurement of the room, so characters removed by the filter do
        // not use up the remaining length. White space has been converted by then, so the filter
        // sees the result of that.
        pasted.CutOffInsideT(MStringT<60>::CutOffClassificators::Filter{*Filter});
        int const room = MaxLength - Text.GetLength();
        if (pasted.GetLength() > room)
            pasted = pasted.GetSubString(0, CutLength(pasted, room));
        int const at = std::min(Caret, Text.GetLength());
        Text.ReplaceT(at, 0, pasted);
        Caret = at + pasted.GetLength();
        SelectionAnchor = Caret;
        AfterEdit();
    }
    catch (MException const& e)
    {
        MShowError(this, e.GetMessage(), MStringT<60>());
    }
}

// --- Context menu ---------------------------------------------------------------------------

std::vector<MEdit::MenuEntry> MEdit::GetMenuEntries() const
{
    bool const readOnly = (Options & ReadOnly) != 0;
    bool const clipboard = (Options & Clipboard) != 0;
    // A masked field's text never goes to the clipboard.
    bool const secretOut = !IsMasked();
    std::vector<MenuEntry> entries;
    // The third value is a fixed command number for PerformMenuCommand, not a position: a
    // read-only field offers just 0 and 4.
    entries.push_back({"Copy", MStdIcon::ClipboardCopy, 0, clipboard && HasSelection() && secretOut});
    if (!readOnly)
    {
        entries.push_back({"Paste", MStdIcon::ClipboardPaste, 1, clipboard});
        entries.push_back({"Cut", MStdIcon::Delete, 2, clipboard && HasSelection() && secretOut});
        entries.push_back({"Clear", MStdIcon::Eraser, 3, !Text.IsEmpty()});
    }
    entries.push_back({"Select all", MStdIcon::Selector, 4, true});
    return entries;
}

void MEdit::ShowEditMenu()
{
    // The former menu is destroyed before its successor is built, instead of both existing until
    // the assignment.
    EditMenu.reset();
    EditMenu = std::make_unique<MMenu>(*this, MStringT<60>());
    for (MenuEntry const& entry : GetMenuEntries())
        EditMenu->AddItem(new MMenuItem(MStringT<60>(entry.Text), entry.Icon, entry.Value, 0)).Enabled = entry.Enabled;
    // The choice arrives through this handler, so it has to be attached before the menu is shown.
    EditMenu->OnClose.Add(this, &MEdit::OnEditMenu);
    EditMenu->ShowModal();
}

void MEdit::OnEditMenu(MOnNotifyParams&)
{
    if (EditMenu != nullptr)
        PerformMenuCommand(EditMenu->Result);
}

void MEdit::PerformMenuCommand(long long value)
{
    // The options are tested again although disabled entries reflect them, because this method is
    // public and can be called with any value.
    bool const readOnly = (Options & ReadOnly) != 0;
    bool const clipboard = (Options & Clipboard) != 0;
    switch (value)
    {
    case 0:
        if (clipboard)
            CopySelection();
        break;
    case 1:
        if (!readOnly && clipboard)
            PasteSelection();
        break;
    case 2:
        // Cut hands the text out: only where a copy may go.
        if (readOnly || !clipboard || IsMasked() || !HasSelection())
            break;
        // Copying must come first, as deleting clears the selection that it reads.
        CopySelection();
        DeleteSelectionText();
        ActualiseLineList();
        Invalidate();
        ExecuteOnChange();
        break;
    case 3:
        if (readOnly)
            break;
        // SetText is silent, so the change made by the user is announced separately below.
        SetText(MStringT<60>());
        Invalidate();
        ExecuteOnChange();
        break;
    case 4:
        // The end is beyond any real text and is clamped where the selection is used. The caret
        // stays where it is.
        SetSelection(0, Unlimited);
        Invalidate();
        break;
    default:
        break;
    }
}

// --- Handlers -----------------------------------------------------------------------------------

void MEdit::OnScrollBarMove(MOnNotifyParams&)
{
    // Only the view moves; the caret may scroll out of sight until the next edit brings it back.
    FirstVisibleLine = VScrollBar->ScrollPosition;
    HorizontalScroll = HScrollBar->ScrollPosition;
    Invalidate();
}

void MEdit::StartBlinking()
{
    // Each start begins in phase 1 rather than wherever the last run stopped. A full cycle takes
    // two ticks, 400 ms.
    CaretPhase = 1;
    Invalidate();
    Start(BlinkMilliseconds);
}

void MEdit::OnTimer()
{
    CaretPhase = CaretPhase != 0 ? 0 : 1;
    Invalidate(ClientRect);
    // Immediate redrawing is requested only once the window is initialized and has a system
    // window; before that the invalidation is enough.
    if (Window != nullptr && Window->Has(ControlFlag::Initialized) && Window->Has(ControlFlag::HasSystemWindow))
        Update();
}

// --- MControl overrides ----------------------------------------------------------------------------

void MEdit::InitializeControl()
{
    MControl::InitializeControl();
    // Follows the base call because the lines depend on the font and the client rectangle.
    ActualiseLineList();
}

void MEdit::GetMinimalClientAreaSize(int&, int& height)
{
    height = MinimalLineCount * LineHeight();
}

int MEdit::DetectResizability()
{
    // 1 stands for the horizontal direction alone and 3 for both.
    return (Options & MultiLine) != 0 ? 3 : 1;
}

int MEdit::GetCursor(MVector2DT<int>, MCursor**)
{
    return MStdCursor::IBeam;
}

bool MEdit::HasHelpInfo() const
{
    return true;
}

void MEdit::GetHelpInfo(MXmlItem& page)
{
    MControl::GetHelpInfo(page);
    page.SetAttribute(MStringAndHashT<24>(MStringT<60>(HelpInfoControlName)), MVariant(MStringT<60>("Edit")));
    page.SetAttribute(MStringAndHashT<24>(MStringT<60>(HelpInfoControlAttribute)),
                      MVariant(MStringT<60>("Edit control provides a standard way to specify any kind of text or "
                                            "numeric string. It can have a limited length or a limited set of "
                                            "allowed characters.")));
    static char const* const entries[] = {
        "<control>Shift+arrows/Home/End</control> modifies selection.",
        "<control>Ctrl+C</control> copies the selected text to the system clipboard.",
        "<control>Ctrl+V</control> pastes text from the system clipboard replacing the selected text or inserting "
        "it at the current cursor position.",
        "<control>Ctrl+A</control> selects the whole text.",
        "<control>Ctrl+Tab</control> inserts a tabulation character. This combination is provided because the Tab "
        "key alone moves the keyboard focus to the next control.",
    };
    for (char const* text : entries)
        page.AddSubItem(MStringT<60>(HelpInfoControlItemElement))->SetValue(MVariant(MStringT<60>(text)));
}

void MEdit::LoadDefinition(MXmlItem& item)
{
    namespace D = MEditDetail;
    // The order of the steps below matters: the maximum length is set before the text so that it
    // cuts it, and the text before the caret position, which is clamped to the text's length.
    MControl::LoadDefinition(item);
    bool on = false;
    if (D::ReadSwitch(item, "wraplines", on) && on != ((Options & WordWrap) != 0))
    {
        Options = on ? Options | WordWrap : Options & ~WordWrap;
        HScrollBar->Set(ControlFlag::Visible, (Options & MultiLine) != 0 && !on);
        if (Window != nullptr && Window->Has(ControlFlag::Initialized))
        {
            ActualiseLineList();
            Invalidate();
        }
    }
    if (item.HasAttribute(MStringAndHashT<24>(MStringT<24>("readonly"))))
        SetReadOnly(item.GetAttribute().GetInt8() != 0 ? 1 : 0);
    if (D::ReadSwitch(item, "multiline", on))
    {
        Options = on ? Options | MultiLine : Options & ~MultiLine;
        VScrollBar->Set(ControlFlag::Visible, on);
        HScrollBar->Set(ControlFlag::Visible, on && (Options & WordWrap) == 0);
    }
    if (D::ReadSwitch(item, "centertext", on))
        Options = on ? Options | CenterText : Options & ~CenterText;
    int number = 0;
    if (D::ReadInt(item, "maxlength", number))
        SetMaxLength(number);
    if (item.HasAttribute(MStringAndHashT<24>(MStringT<24>("text"))))
        SetText(item.GetAttribute().GetString());
    if (D::ReadInt(item, "cursorpos", number))
        SetTextCursorPos(number);
    if (item.HasAttribute(MStringAndHashT<24>(MStringT<24>("showchar"))))
    {
        MStringT<60> const shown = item.GetAttribute().GetString();
        // Only the first unit is used, and an empty value leaves the present masking as it is.
        if (!shown.IsEmpty())
            MaskCharacter = shown[0];
    }
    int first = 0;
    int last = 0;
    GetSelection(first, last);
    // Both reads are made before the test, so a missing start does not keep the end from being
    // read; a bound without its attribute keeps the value from GetSelection.
    bool const start = D::ReadInt(item, "selectionstart", first);
    bool const end = D::ReadInt(item, "selectionend", last);
    // Without either attribute the selection and its anchor stay as the
    // text left them.
    if ((start || end) && (first != SelectionAnchor || last != SelectionEnd))
    {
        SelectionAnchor = first;
        SelectionEnd = last;
        Invalidate();
    }
    if (item.HasAttribute(MStringAndHashT<24>(MStringT<24>("filter"))))
    {
        MStringT<60> const name = item.GetAttribute().GetString();
        // Names other than these two, an empty one included, select the filter that is also the
        // default.
        if (name == "int")
            SetCharFilter(MCharFilter::Integer);
        else if (name == "float")
            SetCharFilter(MCharFilter::Float);
        else
            SetCharFilter(MCharFilter::All);
    }
}

char MEdit::SaveState(MXmlItem& item)
{
    MControl::SaveState(item);
    // Only the text is added to the base state; the caret, the selection and the scroll position
    // are not kept.
    item.SetAttribute(MStringAndHashT<24>(MStringT<24>("text")), MVariant(Text));
    return 1;
}

void MEdit::LoadState(MXmlItem& item)
{
    MControl::LoadState(item);
    // Without the attribute the present text stays, rather than being emptied.
    if (item.HasAttribute(MStringAndHashT<24>(MStringT<24>("text"))))
        SetText(item.GetAttribute().GetString());
}
