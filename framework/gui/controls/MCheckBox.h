#pragma once

#include <vector>

#include "content/MContent.h"
#include "controls/MControlContent.h"
#include "values/MTypeStorage.h"

class MCheckBoxGroup;
class MSystemEventParams;

// A check box (or radio button) beside its content. Its state (0 off, 1 on,
// 2 grayed) lives in a char of its own or in a caller's char. A click (a
// left press on the box, or Return) goes off, on, off; with ThreeState off,
// on, grayed, off; in a group the clicked box becomes the only one on. A
// right release resets to DefaultCheck or offers the "Default value" menu,
// as the value controls do. States outside 0..2 are brought into range
// where they enter (construction, SetCheck, the definition, the saved
// state), so that painting never meets one. Main thread.
class MCheckBox : public MControlContent
{
public:
    MCheckBox(MControl& parent, MStringT<60> const& id, MContent content, MTypeStorage<char, char> check);
    // Leaves its group.
    ~MCheckBox() override;

    // MControlContent's, then "threestate", "default", "check" and
    // "radiobutton", each only when present.
    void LoadDefinition(MXmlItem& item) override;
    int Event(MSystemEventParams const& event) override;
    // The link cursor over the whole box.
    int GetCursor(MVector2DT<int> position, MCursor** cursor) override;
    // MControl's, then "check".
    char SaveState(MXmlItem& item) override;
    // MControl's, then "check", or DefaultCheck without it; no repaint,
    // no group step, no change event.
    void LoadState(MXmlItem& item) override;
    void SetDefaultState() override;

    char GetCheck() const { return *Check; }
    // A storage bound to a caller's char rebinds the box to it (its value
    // brought into 0..2); a value sets the state. On a change: repaint and
    // the group step; no change event.
    void SetCheck(MTypeStorage<char, char> check);
    // The next state (repaint and group step on a change), then the change
    // event at once, changed or not.
    void Click(MVector2DT<int> const& position);
    // With an event whose "Command alone" equals MWindows::RightClickDefault:
    // DefaultMenu's answer. Else the reset to DefaultCheck: false when the
    // state already is the default; true after the change.
    bool Default(MSystemEventParams const* event);
    // "Default value" (and "Help" with a help text) in a menu, the choice
    // applied when it closes; true when an item was chosen by the time the
    // call answers (a modeless run inside a host answers false).
    bool DefaultMenu();
    // The image of a state when one is set; null otherwise. Throws
    // MException for a state outside 0..2.
    virtual MContent const* GetImage(int state);

    // A state brought into 0..2: negative values become 1, 2 and more 2.
    static char Normalise(int state);

    char OwnCheck = 0;
    // The char in use: OwnCheck or the bound outside one.
    char* Check = &OwnCheck;
    char CheckSet = 0;
    MContent OffImage;
    MContent OnImage;
    MContent GrayedImage;
    char OffImageSet = 0;
    char OnImageSet = 0;
    char GrayedImageSet = 0;
    // Drawn as a radio button ("radiobutton" of a definition).
    bool RadioButton = false;
    bool ThreeState = false;
    int DefaultCheck = 0;
    // The group the check box belongs to (drawn as a radio button); not
    // owned.
    MCheckBoxGroup* Group = nullptr;

private:
    // Writes the state; true when it changed.
    bool Write(char state);
    void AfterChange();
};

// A radio group: its member boxes in the order they were added (not
// owned) and the current box, the one last made on through the group.
// Group and boxes unlink on destruction, whichever goes first.
class MCheckBoxGroup
{
public:
    MCheckBoxGroup();
    ~MCheckBoxGroup();
    MCheckBoxGroup(MCheckBoxGroup const&) = delete;
    MCheckBoxGroup& operator=(MCheckBoxGroup const&) = delete;

    // Appends the box (leaving any group it was in). With a current box the
    // new one goes off (no repaint); else a new box that is on becomes the
    // current one.
    void Add(MCheckBox& box);
    // Takes the box out (the box's destructor does).
    void Remove(MCheckBox& box);
    // Box on, every other member off (the changed ones repainted); box
    // becomes the current one.
    void Select(MCheckBox& box);

    std::vector<MCheckBox*> Boxes;
    MCheckBox* Current = nullptr;
};
