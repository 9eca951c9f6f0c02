#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "containers/MList.h"
#include "containers/MVector2D.h"
#include "content/MContent.h"
#include "controls/MControlContent.h"
#include "drawer/MStyleEnums.h"
#include "runtime/MServiceSlot.h"

class MFont;
class MStyle;
class MValue;
struct MOnStringParams;

// A content control bound to a value object and, for an interval, to a
// second value that is its upper end. It shows the value's content (an
// interval as "low .. high"), paints a value bar from the value's origin to
// its visual ratio, resets the value or offers a "Default value"/"Help"
// menu, offers every available value in a menu or a window of buttons,
// steps through the available values, lets the user type a value in a
// text-entry window, and keeps the value in the view state. It handles no
// mouse or keys itself: knobs, trackers, switchers, value buttons and the
// XY pad call these operations from their event handling. Every user step
// runs the change event at once (ExecuteOnChangeImmediately), changed or
// not. Values are owned or borrowed by their flags; the value menu and the
// text-entry window are owned. Main thread; Content lives under
// ContentLock for the threads that read it.
// The clock of the tempo tap: empty, the absolute system clock
// (MControlValue::RealTimeMilliseconds); a test installs a fake one.
class MTempoTapClock
{
public:
    virtual std::int64_t Milliseconds() = 0;

    static constinit inline MServiceSlot<MTempoTapClock> Installed;

protected:
    ~MTempoTapClock() = default;
};

class MControlValue : public MControlContent
{
public:
    // Bits of Options.
    struct Option
    {
        enum Enum : int
        {
            // The value text counts for the minimal size and is drawn
            // without clipping (knobs set it).
            ValueText = 0,
            // The value bar grows from left to right; off: from the bottom
            // up. On by default.
            HorizontalBar = 1,
            // Paint fills the value bar (value buttons).
            ValueBar = 2,
            // A reversed interval is shown as it is instead of being
            // swapped back (the XY pad's two axes).
            KeepOrder = 3,
            // ShowValueSetMenu may build the grouped windows; on by default.
            GroupedWindow = 4,
            // ActualiseContent applies the opacity and colour settings; on
            // by default.
            StyledContent = 5
        };
    };

    // parent, id, the value and whether the control owns it, the maximum
    // value (upper end of an interval; null for a single value) and whether
    // it owns that.
    MControlValue(MControl& parent, MStringT<60> const& id, MValue* value, char ownsValue, MValue* maxValue = nullptr,
                  char ownsMaxValue = 0);
    // Deletes the owned values, the text-entry window and the value menu.
    ~MControlValue() override;

    // --- Slots after MControlContent's ---------------------------------------
    // Binds another value (the old one deleted when owned), then Actualise.
    virtual void SetValue(MValue* value, char owns);
    // The name shown for the value: an empty text here (flags 24);
    // controls with a label of their own answer it.
    virtual MContent GetLabelContent();
    // The name in the text-entry prompt: the text of the label that
    // CreateLabelForControl made for the control when it has one, else the
    // text of GetLabelContent. The argument is not used.
    virtual MStringT<60> GetValueName(char forMaximum);

    // --- MControl --------------------------------------------------------------
    // The common and content attributes, then the value from the child
    // "value" and the maximum from "maxvalue" (both owned; none for a
    // missing child or an unknown type), then Actualise.
    void LoadDefinition(MXmlItem& item) override;
    // The shown content measured as MControlContent measures it.
    void GetMinimalClientAreaSize(int& width, int& height) override;
    // MControl's, then Actualise.
    void InitializeControl() override;
    // The value bar (when on) in the style's value-button colour, then the
    // content with the upper-case permission off. Painting only shows what
    // is stored: it never swaps an interval nor raises an event.
    void Paint(MDrawer& drawer) override;
    // The shown content, its one-line text cut at the end with an ellipsis
    // ("…") where it is wider than size: a value text is never cut at its
    // start, as a centred text too wide for its place would be.
    MContent GetContent(MDrawer* drawer, MVector2DT<int> const& size) override;
    // Invalidate, then ActualiseContent.
    void Actualise() override;
    // MControl's state, then the child "Value" (and "MaxValue") stored by
    // the values, each removed again when it stayed empty.
    char SaveState(MXmlItem& item) override;
    // MControl's state, then "selected" (an available value index; one
    // outside the value's range is ignored) or the child "Value" (the
    // element itself without one) and "MaxValue"; then Actualise and the
    // state notification (OnStateRestored) at once.
    void LoadState(MXmlItem& item) override;
    // The sub-controls' defaults, the values' defaults, Actualise and the
    // state notification at once.
    void SetDefaultState() override;

    // --- Operations --------------------------------------------------------------
    // Puts a reversed interval back in order (unless KeepOrder), then makes
    // the shown content follow the value (ShowValueContent).
    virtual void ActualiseContent();
    // The shown content from the stored values, without touching them: an
    // empty text without a value, "value .. maximum" for an interval, else
    // the value's content; styled by the opacity and colour settings; text
    // flags 25. Under ContentLock.
    void ShowValueContent();
    // Swaps the two ends of a reversed interval (maximum's ratio below the
    // value's) and runs the change event at once; true when it did. Not
    // with KeepOrder, and not for a single value.
    bool NormaliseInterval();
    // A reset request, usually a right click (params null: always reset).
    // When "Command alone" of the event equals MWindows::RightClickDefault
    // the default menu opens (true); otherwise both ends are reset, the
    // change event runs at once and Actualise follows a change; answers
    // whether something changed.
    bool Default(MSystemEventParams const* params);
    // The "Default value" (and, with a help text, "Help") menu, its choice
    // applied when it closes; true when an item was chosen by the time the
    // call answers (a modeless run inside a host answers false).
    virtual bool DefaultMenu();
    // Both ends back to their defaults, the change event at once, then
    // Actualise after a change; whether something changed.
    bool ResetToDefaults();
    // Offers every available value: a grid of buttons when the value asks
    // for columns, a window grouped by " # " names or by first words, or a
    // plain menu (shown without waiting; its choice arrives at
    // ShowValueSetMenuHandler). Nothing without a value, with the
    // value-menu preference off, or for a value without a menu list
    // (GetMenuValueCount 0: continuous, or more than
    // MValue::MaxMenuValueCount values).
    virtual void ShowValueSetMenu();
    // The plain value menu's choice: the chosen index selects that value.
    void ShowValueSetMenuHandler(MOnNotifyParams& params);
    // Moves a single discrete value step available values on, wrapping.
    void CycleValue(int step);
    // The request to enter the value (second false) or the maximum (true)
    // as text, prompted "Enter new value" or "Enter new maximum value" (and
    // " : " with the value's name): until the text-entry window has a
    // field, it opens no window and logs the prompt and the current text
    // as one line on stderr. OnEditText and OnEditTextMax take a confirmed
    // text.
    virtual void ShowEditText(char second);
    void OnEditText(MOnStringParams& params);
    void OnEditTextMax(MOnStringParams& params);

    // After a value operation: Actualise when it changed, then the change
    // event at once either way.
    void AfterValueOperation(bool changed);
    // The tempo tap on the value (second: on the maximum value): a press
    // stores the time of TempoTapNow when the target exists; a release
    // with a press pending hands the seconds since it to the target's
    // SetTime, clears it and runs AfterValueOperation. One pending press for
    // the whole process (GUI thread only).
    void ProcessTempoTap(char release, char second);
    // Milliseconds of the absolute system clock (CLOCK_REALTIME), truncated;
    // the tap's time is the installed MTempoTapClock's, else this.
    static std::int64_t RealTimeMilliseconds();
    static std::int64_t TempoTapNow();
    // Wheel notches of a wheel field: w / 120 truncated, a field below one
    // notch counting as one in its direction, 0 for 0.
    static int WheelNotches(int wheel);
    // Help page parts: the description ("control"), the name
    // ("controlname") and one entry (a "controlitem" child with the text).
    static void SetHelpDescription(MXmlItem& page, char const* text);
    static void SetHelpName(MXmlItem& page, char const* text);
    static void AddHelpEntry(MXmlItem& page, char const* text);
    // Of Command, Option and Shift exactly Command held.
    static bool CommandAlone(std::uint8_t flags);
    // The value keys of the drag-edited controls on target: Home and End
    // set ratio 0 and 1, the arrows step by 10 (1 with Command), down and
    // left downwards. True when key is one of them (handled even without a
    // target).
    bool ProcessValueKey(MValue* target, int key, bool command);
    // A wheel field on target: 4 increments per notch, none while a
    // modifier is held (false: not handled).
    bool ProcessValueWheel(MValue* target, int wheel, bool modified);

    bool HasOption(Option::Enum option) const { return (Options >> option) & 1u; }
    void SetOption(Option::Enum option, bool on)
    {
        Options = static_cast<std::uint16_t>(on ? Options | (1u << option) : Options & ~(1u << option));
    }

    // The shown content's colour for colour metric mix m (0..255): the
    // shape colour at 0, the button colour's red, green and blue at 255,
    // else the blend (button * m + shape * (255 - m)) >> 8; the shape's
    // alpha always.
    static MColor MixValueColor(MColor shape, MColor button, int mix);
    // A content's text in a font, with the style's content borders
    // (XBorderInMContent, YBorderInMContent) added on both sides: the
    // measure of a one-line text content.
    static MVector2DT<int> MeasureContent(MContent const& content, MFont& font, MStyle& style);
    // The window's after a choice: a window runs FirstInitialize, any other
    // visible control is invalidated and runs InitializeAllControls; nothing
    // before the window was initialised.
    void ReinitializeAfterChoice();

    MValue* Value = nullptr;
    MValue* MaxValue = nullptr;
    char OwnsValue = 0;
    char OwnsMaxValue = 0;
    // The value menu now open (plain form of ShowValueSetMenu; a menu of
    // the menus); owned.
    MControl* ValueSetMenu = nullptr;
    std::uint16_t Options =
        (1u << Option::HorizontalBar) | (1u << Option::GroupedWindow) | (1u << Option::StyledContent);
    // The opacity of the shown content while OpacityMetric is none.
    std::uint8_t ContentOpacity = 255;
    // Style metrics (MStyleMetrics) for the content's opacity and for the
    // mix of the value-button colour into its text; -1 for none.
    std::int32_t OpacityMetric = -1;
    std::int32_t ColorMetric = -1;
    // The window ShowEditText opened; owned, replaced by the next one.
    MControl* EditTextDialog = nullptr;
    // Whether the value button beside a tracker is shown (when the style's
    // tracker has one); on after construction.
    bool ValueButton = true;
    // Whether clicks may edit the value as text (the derived controls ask).
    bool TextEditing = true;
    // Whether ShowValueSetMenu does anything, and whether a text edit
    // request of a small set of values shows the value menu instead.
    bool ValueMenuPreference = true;

private:
    void ReplaceEditTextDialog(MControl* dialog);
    void ShowValueSetWindow(int form, std::vector<MContent> const& contents, int columnCount);
    void ShowPlainValueMenu(std::vector<MContent> const& contents);
    void SelectAvailableValue(int index);
};

// Runs the "Default value" menu for owner (with "Help" when help is set):
// reset or help runs when the menu closes. True when an item was chosen
// by the time the call answers (a modeless run inside a host answers
// false).
bool MRunDefaultValueMenu(MControl& owner, MStringT<60> const& id, std::function<void()> reset,
                          std::function<void()> help);
