#pragma once

#include <cstdint>

#include "color/MColor.h"
#include "containers/MTagSet.h"
#include "content/MContent.h"
#include "events/MEvent.h"
#include "text/MString.h"
#include "values/MTypeStorage.h"

class MControl;
class MDocumentationContext;
class MXmlItem;

// A button that a control adds to its caption (MControl::AddUserCaptionButton,
// which makes the control its owner and the owner of the object). The style
// builds a button control for it when it builds the caption; a click on that
// control stores the control's switched state here and runs OnClick at
// once, whose handlers read the new state with IsSwitched. The switched
// state is a char of its own or an outside char (a member of whoever shows
// the button), with a mark that it was set. A colour of alpha 0 stands for
// the owner's Colorize. The style finds the object from its button control
// in that control's tags (borrowed). The style builds the control from the
// fields below (contents, flags, order).
// GUI thread.
class MCaptionButton : public MEventTarget
{
public:
    // The tag of the button control's slot that holds this object.
    static constexpr std::int32_t ControlTag = 0x49424343;

    // name names the button's attribute in the window state; with keepState
    // the checked state is stored there.
    explicit MCaptionButton(MStringT<60> const& name = MStringT<60>(), char keepState = 0,
                            MTypeStorage<char, char> switched = MTypeStorage<char, char>(char(0)),
                            MColor color = MColor(0, 0, 0, 0));
    // A button showing content; isSwitch makes it a switch (flag 0x0020)
    // whose state is kept under name in the window state and lives in
    // state (its own value, or an outside char it is bound to).
    MCaptionButton(MStringT<60> const& name, MContent const& content, char isSwitch, MTypeStorage<char, char> state);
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
    // Enabled (flag 0x0002), and for a button that goes with the owner's
    // contents (flag 0x0010) only while those are enabled.
    bool IsEnabled() const;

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
    // Raised while the owner is documented (only while
    // MWindows::EnableDocumentation is on), with the owner as the control
    // and the documentation context as the item: handlers document the
    // window the button opens.
    MEvent<MOnItemParams<MDocumentationContext*>, MHandlerNoAdditionals> OnGenerateDoc;

    // The char that holds the switched state (the button control binds
    // its own switched state to it).
    char* GetSwitchedChar() { return SwitchedChar; }

    // What the caption shows for the button and how (the style reads
    // them): the main content, the content while switched (with flag
    // 0x1000), the secondary content while SecondaryChar is on, the
    // adaptive content where the main one does not fit (0x2000). Flags:
    // 0x0001 shown, 0x0002 enabled, 0x0008 no background, 0x0010 enabled
    // only while the owner is active and its contents are enabled, 0x0020
    // a switch button, 0x0100 the control detects its minimal size, 0x0200
    // upper case allowed, 0x0400
    // an 8-pixel spacer follows it (not when it comes first), 0x0800
    // unswitchable, 0x4000 content at full opacity (180 otherwise).
    // Buttons are placed by Order (an unsigned byte, 0 to 255), ascending;
    // equal orders keep the order they were added in.
    MContent Content;
    MContent SwitchedContent;
    MContent SecondaryContent;
    MContent AdaptiveContent;
    char OwnSecondary = 0;
    char* SecondaryChar = &OwnSecondary;
    std::uint32_t Flags = 0x1d3;
    std::uint8_t Order = 0;
    // The button control's layout ratio x, minimal client width and
    // maximal width.
    std::int32_t LayoutRatio = 100;
    std::int32_t MinimalWidth = 0;
    std::int32_t WidthLimit = 0x7fffffff;
    // The button control the style built for this button (not owned), and
    // the system events of that control, passed on.
    MControl* Control = nullptr;
    MEvent<MOnSystemEventParams, MHandlerNoAdditionals> SystemEvent;
    // What the style attaches to the button; the owned objects go with it
    // (the style's tag deletes the button control). Declared after the
    // fields above, so that it goes before them.
    MTagSet<8> Tags;

private:
    char OwnSwitched = 0;
    char* SwitchedChar = &OwnSwitched;
    char SwitchedSet = 0;
};
