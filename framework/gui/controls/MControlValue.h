#pragma once

#include <cstdint>

#include "containers/MVector2D.h"
#include "content/MContent.h"
#include "core/MControl.h"
#include "threads/MLock.h"

class MFont;
class MStyle;
class MValue;

// The base of the controls that show and edit a value object (knobs,
// trackers), so far as much as the style's knob skins and tracker
// descriptors read: the value and an optional maximum value (interval
// controls), each owned or borrowed by its flag, the value text the control
// shows (Content, kept under ContentLock), the value-text option and the
// value-button flag, and the pieces the editing controls share: the
// text-editing switch and value-menu preference, the edit and menu requests,
// the tempo tap and the step after a value operation. Main thread;
// ContentLock guards Content against the threads that change values.
class MControlValue : public MControl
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
            // The value bar runs horizontally (the dragged controls).
            HorizontalBar = 1,
            // The value bar is painted (value buttons).
            ValueBar = 2
        };
    };

    // Takes value and maxValue (either may be null), deleted with the
    // control where their flags say so.
    MControlValue(MControl& parent, MStringT<60> const& id, MValue* value, char ownsValue, MValue* maxValue = nullptr,
                  char ownsMaxValue = 0);
    // Deletes the owned values.
    ~MControlValue() override;

    // ActualiseContent, then the repaint request.
    void Actualise() override;
    // Content becomes the value's content (MValue::GetContent), empty
    // without a value. Called under ContentLock.
    virtual void ActualiseContent();
    // The value text measured in the control's font (Font) of its window's
    // style, with the style's content borders on both sides; (0, 0)
    // without a style.
    void GetMinimalClientAreaSize(int& width, int& height) override;
    // The value text in place.
    virtual MContent& GetContentRef() { return Content; }

    // The menu of all the value's values. Menus of values are not built
    // yet: nothing here.
    virtual void ShowValueSetMenu();
    // The text editor for the value (second: the maximum value). Not built
    // yet: nothing here.
    virtual void ShowEditText(char second);
    // The small "Default value"/"Help" menu. Not built yet: nothing here.
    virtual void DefaultMenu();

    // After a value operation: Actualise when it changed, then the change
    // event at once either way.
    void AfterValueOperation(bool changed);
    // The tempo tap on the value (second: on the maximum value): a press
    // stores the time of TempoTapClock when the target exists; a release
    // with a press pending hands the seconds since it to the target's
    // SetTime, clears it and runs AfterValueOperation. One pending press for
    // the whole process (GUI thread only).
    void ProcessTempoTap(char release, char second);
    // Milliseconds of the absolute system clock (CLOCK_REALTIME), truncated;
    // a test may put a fake clock here.
    static std::int64_t RealTimeMilliseconds();
    static std::int64_t (*TempoTapClock)();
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
        Options = static_cast<std::uint8_t>(on ? Options | (1u << option) : Options & ~(1u << option));
    }

    // A content's text in a font, with the style's content borders
    // (XBorderInMContent, YBorderInMContent) added on both sides: the
    // measure of a one-line text content.
    static MVector2DT<int> MeasureContent(MContent const& content, MFont& font, MStyle& style);

    MValue* Value = nullptr;
    MValue* MaxValue = nullptr;
    char OwnsValue = 0;
    char OwnsMaxValue = 0;
    MLock ContentLock;
    MContent Content;
    std::uint8_t Options = 0;
    // Whether the value button beside a tracker is shown (when the style's
    // tracker has one); on after construction.
    bool ValueButton = true;
    // Whether clicks may edit the value as text (the derived controls ask).
    bool TextEditing = true;
    // Whether a text edit request of a small set of values shows the value
    // menu instead.
    bool ValueMenuPreference = true;
};
