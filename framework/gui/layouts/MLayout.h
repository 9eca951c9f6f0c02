#pragma once

class MControl;

// A layout of a control: places some of its sub-controls (their Layout
// names it). The least the control tree needs of it; the layout issues add
// execution and sizing. The owning control deletes its layouts; deleting
// a layout leaves its controls where they are. Main thread.
class MLayout
{
public:
    MLayout() = default;
    MLayout(MLayout const&) = delete;
    MLayout& operator=(MLayout const&) = delete;
    virtual ~MLayout();

    // Removes control from the layout and clears its Layout.
    virtual void Delete(MControl& control);
};
