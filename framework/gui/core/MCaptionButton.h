#pragma once

#include <cstdint>

#include "color/MColor.h"
#include "containers/MTagSet.h"
#include "events/MEvent.h"
#include "text/MString.h"
#include "values/MTypeStorage.h"

class MControl;
class MXmlItem;

// A button that a control adds to its caption (MControl::AddUserCaptionButton,
// which makes the control its owner and the owner of the object). The style
// builds a button control for it when it builds the caption; a click on that
// control stores the control's switched state here and runs OnClick at
// once, whose handlers read the new state with IsSwitched. The switched
// state is a char of its own or an outside char (a member of whoever shows
// the button), with a mark that it was set. A colour of alpha 0 stands for
// the owner's Colorize. The style finds the object from its button control
// in that control's tags (borrowed). The look (icon, order) is the style's.
// GUI thread.
class MCaptionButton : public MEventTarget, public MTagObject
{
public:
    // The tag of the button control's slot that holds this object.
    static constexpr std::int32_t ControlTag = 0x49424343;

    // name names the button's attribute in the window state; with keepState
    // the checked state is stored there.
    explicit MCaptionButton(MStringT<60> const& name = MStringT<60>(), char keepState = 0,
                            MTypeStorage<char, char> switched = MTypeStorage<char, char>(char(0)),
                            MColor color = MColor(0, 0, 0, 0));
    MCaptionButton(MCaptionButton const&) = delete;
    MCaptionButton& operator=(MCaptionButton const&) = delete;
    ~MCaptionButton() override;

    // Called as the owner control is initialised, before its style builds
    // the caption; nothing here.
    virtual void InitializeControl();

    bool IsSwitched() const { return *SwitchedChar != 0; }
    // Marks the state as set and writes on into the char in use when it
    // differs.
    void SetSwitched(bool on);
    bool IsSwitchedSet() const { return SwitchedSet != 0; }

    // A button that keeps its state writes its checked state (0 or 1) as
    // the attribute Name of the owner's state; true when it wrote. Loading
    // takes the attribute, or keeps the state when it is missing, and marks
    // the state as set.
    char SaveState(MXmlItem& item);
    void LoadState(MXmlItem& item);

    MStringT<60> Name;
    bool KeepState = false;

    MColor Color;
    MControl* Owner = nullptr;
    // Copied into the button control the style builds: its Help, its
    // visibility and its SubControlHelpItem flag.
    MStringT<60> Help;
    bool Shown = true;
    bool SubControlHelpItem = true;
    // Run at once after a click, with the owner as the control and this
    // button as the item.
    MEvent<MOnItemParams<MCaptionButton*>, MHandlerNoAdditionals> OnClick;

private:
    char OwnSwitched = 0;
    char* SwitchedChar = &OwnSwitched;
    char SwitchedSet = 0;
};
