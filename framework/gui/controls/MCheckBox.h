#pragma once

#include "content/MContent.h"
#include "core/MControl.h"
#include "values/MTypeStorage.h"

class MCheckBoxGroup;

// A check box (or radio button) with its text: its check value (0 off, 1
// on, 2 grayed) in a char of its own or an outside one. So far as much as
// the style's check-box painters read; clicking, groups and the box's own
// images are not built yet. Main thread.
class MCheckBox : public MControl
{
public:
    MCheckBox(MControl& parent, MStringT<60> const& id, MContent content, MTypeStorage<char, char> check);
    ~MCheckBox() override;

    char GetCheck() const { return *Check; }
    void SetCheck(char value) { *Check = value; }
    // The check box's own image for a check value, or null to use the
    // style's marks; none here.
    virtual MContent const* GetImage(int value);

    MContent Content;
    char OwnCheck = 0;
    // The char in use: OwnCheck or the bound outside one.
    char* Check = &OwnCheck;
    // Drawn as a radio button ("radiobutton" of a definition).
    bool RadioButton = false;
    // The group the check box belongs to (drawn as a radio button); not
    // owned, none so far.
    MCheckBoxGroup* Group = nullptr;
};
