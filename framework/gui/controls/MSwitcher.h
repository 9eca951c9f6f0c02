#pragma once

#include "controls/MControlValue.h"
#include "drawer/MStyleEnums.h"

class MRepeaterButton;
struct MOnNotifyParams;

// A value stepper: the value's text, a menu of all values on a left click,
// the wheel (one increment per notch) and the Up and Down keys stepping the
// value, Return opening the menu, Left and Right moving the focus. Its two
// step buttons ("Left" down, "Right" up, auto-repeating) are child controls
// bound to OnDownButtonClick and OnUpButtonClick, stand at its right end;
// without them the switcher works alone. Main thread.
class MSwitcher : public MControlValue
{
public:
    // withButtons non-zero: the up button "Right" ("righttriangle") and the
    // down button "Left" ("lefttriangle") to its left, each repeating after
    // 500 ms and then ever faster down to 40 ms while held.
    MSwitcher(MControl& parent, MStringT<60> const& id, MValue* value, char ownsValue, char withButtons);
    ~MSwitcher() override;

    int DetectResizability() override { return 1; }
    void GetHelpInfo(MXmlItem& item) override;
    bool HasHelpInfo() const override { return true; }
    int Event(MSystemEventParams const& event) override;
    // The link cursor with a value; the control's choice without one.
    int GetCursor(MVector2DT<int> position, MCursor** cursor) override;

    // One step of the value up (UpDown(+1, 0)) or down; Actualise and the
    // change event only when it changed.
    void OnUpButtonClick(MOnNotifyParams& params);
    void OnDownButtonClick(MOnNotifyParams& params);

    // The step buttons (children, destroyed with the switcher), or null.
    MRepeaterButton* UpButton = nullptr;
    MRepeaterButton* DownButton = nullptr;

private:
    MRepeaterButton* CreateStepButton(char const* name, MStdIcon::Enum icon,
                                      void (MSwitcher::*handler)(MOnNotifyParams&));
    void Step(int delta);
    bool VisibleButtons() const;
};
