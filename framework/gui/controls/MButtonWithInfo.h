#pragma once

#include "controls/MButton.h"
#include "text/MString.h"

// A push button showing a bold caption with a line of explanation below it
// (STML, so both texts may carry mark-up), aligned left and centred
// vertically, never shown in capitals. Main thread.
class MButtonWithInfo : public MButton
{
public:
    MButtonWithInfo(MControl& parent, MStringT<60> const& id, MStringT<60> const& caption, MStringT<60> const& info);
    ~MButtonWithInfo() override;
};
