// The field's answers to mouse and keyboard events.
#include "text/MEdit.h"

#include <algorithm>

#include "controls/MScrollBar.h"
#include "events/MSystemEventParams.h"
#include "fonts/MFont.h"

namespace MEditEventsDetail
{
using E = MSystemEventParams;

bool IsWordCharacter(MChar c)
{
    char16_t const base = c.GetWithoutDiacritics();
    return (base >= u'A' && base <= u'Z') || (base >= u'a' && base <= u'z') || (base >= u'0' && base <= u'9');
}

bool IsHigh(char16_t c)
{
    return c >= 0xd800 && c < 0xdc00;
}
bool IsLow(char16_t c)
{
    return c >= 0xdc00 && c < 0xe000;
}

// One character left or right of position: a surrogate pair counts as one.
int StepLeft(MStringT<60> const& text, int position)
{
    if (position >= 2 && position <= text.GetLength() && IsLow(text[position - 1]) && IsHigh(text[position - 2]))
        return position - 2;
    return position - 1;
}
int StepRight(MStringT<60> const& text, int position)
{
    if (position >= 0 && position + 1 < text.GetLength() && IsHigh(text[position]) && IsLow(text[position + 1]))
        return position + 2;
    return position + 1;
}

int WordLeft(MStringT<60> const& text, int caret)
{
    if (caret <= 0)
        return caret - 1;
    for (int p = std::min(caret, text.GetLength()) - 1; p > 0; --p)
        if (text[p - 1] <= 32)
            return p;
    return 0;
}

int WordRight(MStringT<60> const& text, int caret)
{
    int const length = text.GetLength();
    for (int p = caret + 1; p < length; ++p)
        if (p >= 0 && text[p] <= 32)
            return p;
    return std::max(length, caret + 1);
}
} // namespace MEditEventsDetail

void MEdit::MoveCaret(int position, bool shift)
{
    SetTextCursorPos(position);
    if (shift)
    {
        if (SelectionEnd != Caret)
        {
            SelectionEnd = Caret;
            Invalidate();
        }
    }
    else
        ClearSelection();
    EnsureTextCursorVisible();
}

int MEdit::VerticalMove(int targetLine, bool shift)
{
    int const line = GetCaretLine();
    MFont& font = MeasuringFont();
    Line const& from = Lines[std::size_t(line)];
    int const x = font.GetTextWidth(Text, from.Start, Caret - from.Start);
    Line const& to = Lines[std::size_t(targetLine)];
    MStringT<60> const text = Text.GetSubString(to.Start, to.Length);
    MoveCaret(to.Start + font.GetTextLengthToFitNWA(text, x, nullptr), shift);
    return 1;
}

int MEdit::Event(MSystemEventParams const& event)
{
    namespace D = MEditEventsDetail;
    using E = MSystemEventParams;
    bool const multiLine = (Options & MultiLine) != 0;
    bool const readOnly = (Options & ReadOnly) != 0;
    MVector2DT<int> const local(event.pos.x - WindowPosition.x, event.pos.y - WindowPosition.y);
    switch (event.type)
    {
    case E::LeftPress:
        StartBlinking();
        MoveCaret(GetXYIndex(local.x, local.y), (event.flags & E::FlagShift) != 0);
        return 1;
    case E::RightPress:
        return 1;
    case E::RightRelease:
        ShowEditMenu();
        return 1;
    case E::LeftDoubleClick:
    {
        SetTextCursorPos(GetXYIndex(local.x, local.y));
        int anchor = Caret;
        int end = Caret;
        while (anchor > 0 && D::IsWordCharacter(Text[anchor - 1]))
            --anchor;
        while (end < Text.GetLength() && D::IsWordCharacter(Text[end]))
            ++end;
        SelectionAnchor = anchor;
        SelectionEnd = end;
        EnsureTextCursorVisible();
        Invalidate();
        return 1;
    }
    case E::MouseMove:
        if (!Has(ControlFlag::LeftPressed))
            break;
        SetTextCursorPos(GetXYIndex(local.x, local.y));
        if (SelectionEnd != Caret)
        {
            SelectionEnd = Caret;
            Invalidate();
        }
        EnsureTextCursorVisible();
        return 1;
    case E::Wheel:
        if (multiLine && (event.flags & (E::FlagCommand | E::FlagOption | E::FlagShift)) == 0)
            return VScrollBar->EventDispatcher(event);
        break;
    case E::KeyDown:
        return KeyDown(event);
    case E::KeyUp:
        if (readOnly)
            break;
        switch (event.key)
        {
        case E::KeyArrowUp:
        case E::KeyArrowDown:
            if (multiLine)
                return 1;
            break;
        case E::KeyEscape:
            break;
        case E::KeyReturn:
            if (multiLine || OnEnter.GetHandlerCount() > 0)
                return 1;
            break;
        default:
            return 1;
        }
        break;
    case E::Character:
    {
        char16_t const c = event.character;
        // Control characters (Tab, Return) are keys: their key down moves
        // the focus, raises OnEnter or clicks the default button.
        if (c < 32)
            return 0;
        if (readOnly)
            return 1;
        if (D::IsHigh(c))
        {
            // The first half of a character outside the basic plane: kept
            // until the second half comes, so that both go in or neither.
            pendingHighSurrogate = c;
            return 1;
        }
        char16_t const high = pendingHighSurrogate;
        pendingHighSurrogate = 0;
        if (D::IsLow(c))
        {
            if (high == 0)
                return 1;
            long long const room = static_cast<long long>(MaxLength) - Text.GetLength();
            if (room >= 2 && Filter->IsGoodCharacter(MChar(high)) && Filter->IsGoodCharacter(MChar(c)))
            {
                MStringT<60> pair;
                pair << MChar(high) << MChar(c);
                InsertUnits(pair);
            }
            return 1;
        }
        if (Text.GetLength() < MaxLength && Filter->IsGoodCharacter(MChar(c)))
            InsertCharacter(MChar(c));
        return 1;
    }
    case E::FocusGained:
        StartBlinking();
        break;
    case E::FocusLost:
        CaretPhase = 0;
        Invalidate();
        Stop();
        pendingHighSurrogate = 0;
        break;
    default:
        break;
    }
    return MControl::Event(event);
}

int MEdit::KeyDown(MSystemEventParams const& event)
{
    namespace D = MEditEventsDetail;
    using E = MSystemEventParams;
    bool const multiLine = (Options & MultiLine) != 0;
    bool const readOnly = (Options & ReadOnly) != 0;
    bool const shift = (event.flags & E::FlagShift) != 0;
    bool const command = (event.flags & E::FlagCommand) != 0;
    int const line = GetCaretLine();
    int const lastLine = int(Lines.size()) - 1;
    switch (event.key)
    {
    case E::KeyHome:
        if (!multiLine)
            MoveCaret(0, shift);
        else if (line >= 0)
            MoveCaret(Lines[std::size_t(line)].Start, shift);
        return 1;
    case E::KeyEnd:
        if (!multiLine)
            MoveCaret(Text.GetLength(), shift);
        else if (line >= 0)
            MoveCaret(Lines[std::size_t(line)].Start + Lines[std::size_t(line)].Length, shift);
        return 1;
    case E::KeyBackspace:
    case E::KeyDelete:
        if (readOnly)
            break;
        if (!DeleteSelectionText())
        {
            int const length = Text.GetLength();
            if (event.key == E::KeyBackspace && Caret > 0)
            {
                int const from = std::max(D::StepLeft(Text, Caret), 0);
                Text.Delete(from, Caret - from);
                Caret = from;
            }
            else if (event.key == E::KeyDelete && Caret < length)
            {
                int const to = std::min(D::StepRight(Text, Caret), length);
                Text.Delete(Caret, to - Caret);
            }
        }
        ClearSelection();
        AfterEdit();
        return 1;
    case E::KeyTab:
        if (readOnly || !command)
            break;
        InsertCharacter(MChar(u'\t'));
        return 1;
    case E::KeyPageUp:
        if (!multiLine)
            break;
        if (line > 0)
            return VerticalMove(std::max(line - VisibleLineCount, 0), shift);
        return 1;
    case E::KeyPageDown:
        if (!multiLine)
            break;
        if (line >= 0 && line < lastLine)
            return VerticalMove(std::min(line + VisibleLineCount, lastLine), shift);
        return 1;
    case E::KeyReturn:
        if (readOnly)
            break;
        if (multiLine)
        {
            InsertCharacter(MChar(u'\n'));
            return 1;
        }
        if (OnEnter.GetHandlerCount() == 0)
            break;
        OnEnter.Execute(&MEventProcessor::Global, MOnNotifyParams(&MEventProcessor::Global, this));
        return 1;
    case E::KeyEscape:
        break;
    case E::KeyArrowLeft:
    {
        int position = command ? D::WordLeft(Text, Caret) : D::StepLeft(Text, Caret);
        if (!shift && HasSelection())
            position = std::min(SelectionAnchor, SelectionEnd);
        MoveCaret(position, shift);
        return 1;
    }
    case E::KeyArrowRight:
    {
        int position = command ? D::WordRight(Text, Caret) : D::StepRight(Text, Caret);
        if (!shift && HasSelection())
            position = std::max(SelectionAnchor, SelectionEnd);
        MoveCaret(position, shift);
        return 1;
    }
    case E::KeyArrowUp:
        if (!multiLine)
            break;
        if (line > 0)
            return VerticalMove(line - 1, shift);
        return 1;
    case E::KeyArrowDown:
        if (!multiLine)
            break;
        if (line >= 0 && line < lastLine)
            return VerticalMove(line + 1, shift);
        return 1;
    case 'A':
        if (command)
        {
            SelectionAnchor = 0;
            SetTextCursorPos(Text.GetLength());
            if (SelectionEnd != Caret)
            {
                SelectionEnd = Caret;
                Invalidate();
            }
            Invalidate();
        }
        return 1;
    case 'C':
        if (command && (Options & Clipboard) != 0)
            CopySelection();
        return 1;
    case 'V':
        if (command && !readOnly && (Options & Clipboard) != 0)
            PasteSelection();
        return 1;
    default:
        if (readOnly)
            break;
        return 1;
    }
    return MControl::Event(event);
}
