#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/MControl.h"
#include "core/MTimer.h"
#include "mask/MAlphaMask.h"
#include "menus/MMenu.h"
#include "text/MCharFilter.h"
#include "text/MString.h"

class MButton;
class MFont;
class MKeyboardControl;
class MScrollBar;
class MXmlItem;

// The text entry field: a single-line or multi-line field in which the user
// types, selects, copies and pastes text. It keeps the text (UTF-16 units;
// positions are unit indices 0..length, a surrogate pair always moved,
// deleted and cut as one character), a caret, a selection (anchor and end,
// end -1 for none), the display lines of a multi-line field (word-wrapped
// or split at line feeds), two scroll bars for multi-line use, an optional
// "Key" button for the on-screen keyboard and a context menu with the
// clipboard operations. One line model serves painting, the caret, hit
// tests and scrolling. The caret blinks on the MTimer part (200 ms) while
// the field has the focus. Changes the user makes queue OnChange on
// MEventProcessor::Global; Return in a single-line field queues OnEnter.
// Owns its scroll bars, button, context menu and keyboard window. Main
// thread only.
class MEdit : public MControl, public MTimer
{
public:
    // Bits of Options.
    enum Option : std::uint8_t
    {
        WordWrap = 1,
        ReadOnly = 2,
        MultiLine = 4,
        CenterText = 8,
        Clipboard = 16
    };
    // One display line: the characters start .. start + length - 1. A break
    // character (the space or line feed a line was broken at) belongs to no
    // line.
    struct Line
    {
        std::int32_t Start;
        std::int32_t Length;
    };
    // One entry of the context menu as the field offers it.
    struct MenuEntry
    {
        char const* Text;
        MStdIcon::Enum Icon;
        int Value;
        bool Enabled;
    };

    static constexpr int NoSelection = -1;
    static constexpr int Unlimited = 2147483647;
    // A paste takes at most this many characters of the clipboard.
    static constexpr int PasteLimit = 65536;
    static constexpr int BlinkMilliseconds = 200;

    // The parent, the name, the initial text and whether the field has the
    // "Key" button. The definition loader makes "edit" fields with an empty
    // name and text and the button.
    MEdit(MControl& parent, MStringT<60> const& name, MStringT<60> const& text = MStringT<60>(), char keyboard = 1);
    // Deletes the keyboard window and the context menu first.
    ~MEdit() override;

    // --- MControl -------------------------------------------------------------
    // The common attributes, then "wraplines", "readonly", "multiline",
    // "centertext", "maxlength", "text", "cursorpos", "showchar",
    // "selectionstart", "selectionend", "filter" in this order.
    void LoadDefinition(MXmlItem& item) override;
    // Height: minimal line count times the line height; width unchanged.
    void GetMinimalClientAreaSize(int& width, int& height) override;
    // Horizontally always, vertically when multi-line.
    int DetectResizability() override;
    void InitializeControl() override;
    void Paint(MDrawer& drawer) override;
    void GetHelpInfo(MXmlItem& page) override;
    bool HasHelpInfo() const override;
    int Event(MSystemEventParams const& event) override;
    // "ibeam" everywhere over the field.
    int GetCursor(MVector2DT<int> position, MCursor** cursor) override;
    // MControl's state, then "text"; 1.
    char SaveState(MXmlItem& item) override;
    // MControl's state, then "text" when present, stored through SetText so
    // that the maximum length, the lines, the caret and the selection hold.
    void LoadState(MXmlItem& item) override;

    // --- Own virtual operations ---------------------------------------------
    // The rectangle the text is laid out in, from the client rectangle
    // (inclusive); here the client rectangle itself.
    virtual MRectT<int> GetFieldRect(MRectT<int> client);
    // The blink tick: flips the caret phase, invalidates the client
    // rectangle and makes the window redraw now.
    void OnTimer() override;

    // --- Text and state -----------------------------------------------------
    // Replaces the text (nothing when equal, case-sensitive), kept to the
    // maximum length; marks the field Changed, clamps the caret, rebuilds
    // the lines, clears the selection and repaints. No change
    // notification.
    void SetText(MStringT<60> const& text);
    MStringT<60> const& GetText() const { return Text; }
    void SetReadOnly(char readOnly);
    // Cuts a longer text to the new maximum as SetText stores a text.
    void SetMaxLength(int maximum);
    // Clamped to 0..length (a position inside a surrogate pair goes before
    // it); repaints on a change.
    void SetTextCursorPos(int position);
    int GetTextCursorPos() const { return Caret; }
    // Anchor and end as given (end -1 removes the selection); repaints on a
    // change.
    void SetSelection(int anchor, int end);
    // The inclusive bounds of the selection; meaningful only while
    // HasSelection.
    void GetSelection(int& first, int& last) const;
    bool HasSelection() const { return SelectionEnd != NoSelection; }
    void SetCharFilter(MCharFilter::Interface const& filter);
    MCharFilter::Interface const& GetCharFilter() const { return *Filter; }
    // Copies this field's editing state into target.
    void CloneEditState(MEdit& target);
    // Rebuilds the lines, then the scroll bars.
    void ActualiseLineList();
    void ActualiseScrollBars();
    void EnsureTextCursorVisible();
    // The text as shown: a single-line field with a masking character shows
    // that character once per character.
    MStringT<60> GetDisplayedText() const;
    // The character index under a point in the field's own coordinates.
    int GetXYIndex(int x, int y);
    // Inserts c at the caret, replacing a selection; neither the maximum
    // length nor the filter is checked here.
    void InsertCharacter(MChar c);
    // The selection to the clipboard; nothing without a selection, nor in a
    // masked field (a secret never leaves in the clear).
    void CopySelection();
    // The clipboard text into the field by the paste rules.
    void PasteSelection();
    // An on-screen keyboard named "Keyboard" under parent with the field's
    // filter and multi-line option, typing into this field (which must
    // outlive it); for windows that embed a keyboard beside the field.
    MKeyboardControl* CreateVirtualKeyboard(MControl& parent);
    // The context menu's entries for the field as it is now, in order.
    std::vector<MenuEntry> GetMenuEntries() const;
    // Opens the context menu (a new one each time) without blocking.
    void ShowEditMenu();

    // --- Handlers -------------------------------------------------------------
    void OnScrollBarMove(MOnNotifyParams& params);
    // The "Key" button: opens the "Keyboard" window over the field, with a
    // working copy of the field that the keys type into and a "Close"
    // button; a window opened before is deleted.
    void OnShowKeyboard(MOnClickParams& params);
    // The keyboard window closed: the copy's editing state comes back into
    // the field, its change notification is queued, and OnEnter when it
    // has handlers.
    void OnShowKeyboardClose(MOnNotifyParams& params);
    void OnEditMenu(MOnNotifyParams& params);
    // Acts on a context menu value (0 Copy, 1 Paste, 2 Cut, 3 Clear, 4
    // Select all; others nothing).
    void PerformMenuCommand(long long value);

    bool IsMasked() const { return MaskCharacter != 0 && (Options & MultiLine) == 0; }
    // The caret's line: the first whose range holds the caret, else the
    // last; -1 without lines.
    int GetCaretLine() const;

    // --- Members ----------------------------------------------------------------
    std::vector<Line> Lines;
    std::int32_t Caret = 0;
    std::int32_t HorizontalScroll = 0;
    std::int32_t FirstVisibleLine = 0;
    std::int32_t VisibleLineCount = 1;
    std::int32_t LongestLineWidth = 0;
    std::int32_t CaretPhase = 0;
    MStringT<60> Text;
    // Set when SetText replaced the text; whoever reads it clears it.
    bool Changed = false;
    std::int32_t SelectionAnchor = 0;
    std::int32_t SelectionEnd = NoSelection;
    MScrollBar* VScrollBar = nullptr;
    MScrollBar* HScrollBar = nullptr;
    std::int32_t MaxLength = Unlimited;
    MCharFilter::Interface const* Filter = &MCharFilter::All;
    MChar MaskCharacter = MChar(u'\0');
    std::int32_t MinimalLineCount = 1;
    MAlphaMask KeyboardIcon;
    MButton* KeyboardButton = nullptr;
    MEvent<MOnNotifyParams, MHandlerNoAdditionals> OnEnter;
    MStdColor::Enum Colour = MStdColor::Enum(0);
    std::uint8_t Options = WordWrap | Clipboard;
    std::unique_ptr<MMenu> EditMenu;
    // The last keyboard window (a top-level window owned by the field's
    // window, held only here) and the working copy inside it.
    std::unique_ptr<MKeyboardControl> KeyboardWindow;
    MEdit* KeyboardEdit = nullptr;

private:
    MFont& MeasuringFont();
    int LineHeight();
    // Removes the selected characters (caret to the first, selection
    // cleared); false without a selection.
    bool DeleteSelectionText();
    void ClearSelection();
    // Caret move of the key table: the caret, then the selection end with
    // Shift or a cleared selection without it, then scrolling.
    void MoveCaret(int position, bool shift);
    // Hides and deletes the keyboard window without its close notification.
    void DeleteKeyboardWindow();
    void AfterEdit();
    // InsertCharacter for one character of one or two units.
    void InsertUnits(MStringT<60> const& units);
    int KeyDown(MSystemEventParams const& event);
    int VerticalMove(int targetLine, bool shift);
    void StartBlinking();
    // The single-line first shown character for the caret (painting's rule).
    void ScrollSingleLine(MFont& font, MStringT<60> const& displayed, int width);
    // The text cut so that no surrogate pair is split at its end.
    static int CutLength(MStringT<60> const& text, int count);

    // The first half of a surrogate pair typed as its own character event,
    // waiting for the second.
    char16_t pendingHighSurrogate = 0;
};

// The "multilineedit" element: a multi-line field with the keyboard button,
// growing vertically in layouts, at least five lines high.
class MEditMultiLine : public MEdit
{
public:
    MEditMultiLine(MControl& parent, MStringT<60> const& name);
};
