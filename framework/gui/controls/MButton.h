#pragma once

#include <cstdint>

#include "content/MContent.h"
#include "controls/MControlContent.h"
#include "core/MControlWithForwardGenerateDocCallback.h"
#include "core/MModalValue.h"
#include "core/MTimer.h"
#include "values/MTypeStorage.h"

class MXmlItem;

// The push button: a content control that reacts to the left mouse button
// and to Return and raises OnClick. It also serves as a switch (on or off,
// its own char or a caller's), as one of several switches sharing an int
// storage (on while the storage holds its switched value), as a dialog
// button that ends its modal window with ModalValue, and as a window's
// default button (Return that nothing else took presses it). A click with a
// modal value runs the handlers at once, then ends the window; without one
// it queues one OnClick per click on MEventProcessor::Global. Its
// documentation hooks are events (MControlWithForwardGenerateDocCallback),
// for buttons that open windows of their own. Main thread.
class MButton : public MControlWithForwardGenerateDocCallback<MControlContent>
{
public:
    // The preset constructor's buttons.
    struct Preset
    {
        enum Enum : int
        {
            Ok = 0,
            Cancel = 1,
            Close = 2,
            Yes = 3,
            No = 4,
            Process = 5
        };
    };
    using ClickHandler = MHandler<MOnClickParams, MEventTarget, MHandlerNoAdditionals>;

    // A button showing content; handler joins OnClick when it has a target.
    MButton(MControl& parent, MStringT<60> const& id, MContent const& content = MContent(),
            ClickHandler handler = ClickHandler());
    // A switch bound to a caller's char.
    MButton(MControl& parent, MStringT<60> const& id, MContent const& content, char* switched);
    // "Ok", "Cancel", "Close", "Yes", "No" (one-line texts with their modal
    // values) or "Process" with its icon; minimal client height 24.
    MButton(MControl& parent, MStringT<60> const& id, Preset::Enum preset);
    ~MButton() override;

    // Content attributes, then "switchable", "unswitchable",
    // "buttoncolored", "switched", "switchedvalue", "unswitchedvalue",
    // "modalvalue", "showbackground", "default", each only when present.
    void LoadDefinition(MXmlItem& item) override;
    // MControl's, then both pushed states are cleared.
    void InitializeControl() override;
    // MControl's state with the clicked bit while on or pushed.
    MControlState::Set GetControlState() override;
    // A switchable coloured button tints green (on) or red (off); a button
    // without background paints its own translucent highlight.
    bool PaintBackground(MDrawer& drawer) override;
    // Return for a default button: the key down presses, the key up clicks.
    // Other events: on a window root MControl::PostEvent's answer, else 0.
    int PostEvent(MSystemEventParams const& event) override;
    int Event(MSystemEventParams const& event) override;
    // "link" over the whole button.
    int GetCursor(MVector2DT<int> position, MCursor** cursor) override;
    // "switched" (1 on, 0 off) for a switch or a button with shared storage.
    char SaveState(MXmlItem& item) override;
    void LoadState(MXmlItem& item) override;
    // Makes the content's data the button's own, centred.
    void InitContent(MContent& content) override;
    // Adaptive content where it fits, else the secondary one while the
    // secondary flag is on, the switched one while switched on, else the
    // main content.
    MContent GetContent(MDrawer* drawer, MVector2DT<int> const& size) override;

    // The click at pos (window coordinates).
    virtual void Click(MVector2DT<int> const& pos);
    // The mouse pressed the button; false refuses the push.
    virtual bool Push(MVector2DT<int> const& pos);
    // The mouse let go: a click when pos lies on the button (edges included).
    virtual void Unpush(MVector2DT<int> const& pos);
    // Return went down; nothing here.
    virtual void PushKey(MVector2DT<int> const& pos);
    // Return went up: a click.
    virtual void UnpushKey(MVector2DT<int> const& pos);

    // On: the shared storage holds the switched value, or without storage
    // the switched state is non-zero.
    bool IsOn() const;
    bool IsSwitched() const override { return *SwitchedChar != 0; }
    bool IsPushed() const { return (Options & (PushedByMouse | PushedByKey)) != 0; }

    void SetSwitched(char switched);
    void SetSwitchedValue(int value);
    void SetUnswitchedValue(int value);
    void SetValueStorage(int* storage);
    // Control type "button" or "nobackground"; no repaint.
    void SetShowBackground(char show);
    void SetSwitchedContent(MContent const& content);
    void DisableSwitchedContent();
    void SetSecondaryContent(MContent const& content);
    void SetSecondaryContentColor(MStdColor::Enum color);
    void SetAdaptiveContent(MContent const& content);
    // The default-button flag, the bold font, and a place in the window's
    // list of default buttons.
    void SetDefault();
    // Binds the switched (secondary) state to an outside char, or to the
    // button's own char holding the storage's value; true when the char in
    // use changed.
    bool BindSwitched(MTypeStorage<char, char> storage);
    bool BindSecondary(MTypeStorage<char, char> storage);

    // The click's switching step: see SwitchStep in the source.
    void SwitchStep();

    // Bits of Options.
    static constexpr std::uint16_t Switchable = 1;
    static constexpr std::uint16_t Unswitchable = 2;
    static constexpr std::uint16_t ShowAdaptiveContent = 8;
    static constexpr std::uint16_t SwitchOnClick = 16;
    static constexpr std::uint16_t Colored = 32;
    static constexpr std::uint16_t DefaultButton = 64;
    static constexpr std::uint16_t PushedByMouse = 128;
    static constexpr std::uint16_t PushedByKey = 256;

    MModalValue::Enum ModalValue = MModalValue::None;
    char OwnSwitched = 0;
    char* SwitchedChar = &OwnSwitched;
    // Marked by every write of the switched state.
    bool SwitchedSet = false;
    char OwnSecondary = 0;
    char* SecondaryChar = &OwnSecondary;
    int* ValueStorage = nullptr;
    int SwitchedValue = 0;
    int UnswitchedValue = -1;
    std::uint16_t Options = SwitchOnClick;
    MContent SwitchedContent;
    bool HasSwitchedContent = false;
    MContent SecondaryContent;
    MContent AdaptiveContent;
    // A button without background: the pressed highlight's and the whole
    // highlight's opacity (0 none), and whether the content is drawn
    // inverted (-1 left to the pressed state).
    unsigned char PressedAlpha = 255;
    unsigned char HighlightAlpha = 255;
    signed char InversionOverride = -1;
    // 255 by default, 180 for the secondary look of caption buttons.
    unsigned char ContentOpacity = 255;

protected:
    bool IsReinitializingForPush() const { return keepPushed; }

private:
    void Setup();
    // After a change of the pushed state: re-lays out and repaints.
    void Reinitialize();
    bool keepPushed = false;
};

// A button that clicks at the push and then repeatedly while held: after
// 500 ms, then every 0.9 of the last interval, never below 40 ms.
class MRepeaterButton : public MButton, public MTimer
{
public:
    MRepeaterButton(MControl& parent, MStringT<60> const& id, MContent const& content = MContent());
    ~MRepeaterButton() override;

    void InitializeControl() override;
    bool Push(MVector2DT<int> const& pos) override;
    void Unpush(MVector2DT<int> const& pos) override;
    void PushKey(MVector2DT<int> const& pos) override;
    void UnpushKey(MVector2DT<int> const& pos) override;
    void OnTimer() override;

    int Interval = 500;
    int MinimalInterval = 40;
    int FirstInterval = 500;

private:
    void StartRepeat(MVector2DT<int> const& pos);
};
