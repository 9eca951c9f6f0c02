#pragma once

#include "core/MControl.h"

// The plain window class: a control made under the GUI module's root
// control, which makes it a window. Adds nothing to MControl.
class MWindow : public MControl
{
public:
    MWindow(MControl& parent, MStringT<60> const& id);
    ~MWindow() override;
};

// A window used as a pop-up menu, owned by owner's window (none when owner
// is the root control): made under the GUI module's root control with a
// system window, without caption, centring or stored state, closed when
// another window of the program is clicked, and of control type "menu".
// ExecuteModal measures it, places it at the pointer (PlaceAtPointer) and
// runs it modally. Main thread.
class MWindowMenu : public MWindow
{
public:
    MWindowMenu(MControl& owner, MStringT<60> const& id);
    ~MWindowMenu() override;

    // The modal result (MModalValue).
    int ExecuteModal();
    // Measures the window and places it at the pointer, as ExecuteModal
    // does before it runs it: for a run that shows it another way.
    void PlaceAtPointer();
};
