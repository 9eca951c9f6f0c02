#pragma once

#include "controls/MCheckBox.h"
#include "text/MString.h"
#include "values/MTypeStorage.h"

// A check box beside a bold caption with a line of explanation below it
// (STML, so both texts may carry mark-up), aligned left and centred
// vertically, never shown in capitals. value is the check box's state
// storage. Main thread.
class MCheckBoxWithInfo : public MCheckBox
{
public:
    MCheckBoxWithInfo(MControl& parent, MStringT<60> const& id, MStringT<60> const& caption, MStringT<60> const& info,
                      MTypeStorage<char, char> value);
    ~MCheckBoxWithInfo() override;
};
