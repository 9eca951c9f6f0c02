#pragma once

class MControl;
class MXmlItem;

// A layout of a control: places some of its sub-controls (their Layout
// names it). The least the control tree and the definition loader need of
// it; the layout issues add execution and sizing. The owning control
// deletes its layouts; deleting a layout leaves its controls where they
// are. Main thread.
class MLayout
{
public:
    MLayout() = default;
    MLayout(MLayout const&) = delete;
    MLayout& operator=(MLayout const&) = delete;
    virtual ~MLayout();

    // Reads the layout's own attributes from its definition element;
    // nothing here.
    virtual void LoadDefinition(MXmlItem& element);
    // Reads what a control's definition element says about its place in
    // this layout; nothing here.
    virtual void LoadControlDefinition(MControl& control, MXmlItem& element);
    // Takes control into the layout: its Layout names this one and it is
    // marked as placed (IsClientControl).
    virtual void Add(MControl& control);
    // Removes control from the layout and clears its Layout.
    virtual void Delete(MControl& control);
};
