/*
 * Constructors of four thin MControl classes, which differ only in the control type and flags they
 * set.
 */
#include "controls/MContainer.h"

#include "core/MControlType.h"

MContainer::MContainer(MControl& parent, MStringT<60> const& id) : MControl(parent, id)
{
    ControlType = MControlType::Empty;
    Set(ControlFlag::TabStop, false);
    // Set after the base constructor has run, so these values replace whatever MControl chose.
    Set(ControlFlag::Passive, true);
    Set(ControlFlag::UseParentHelp, true);
    Set(ControlFlag::HelpRoot, true);
}

MContainer::~MContainer() = default;

// The empty body leaves the type and flags as MControl sets them.
MControlContainer::MControlContainer(MControl& parent, MStringT<60> const& id) : MControl(parent, id) {}

MControlContainer::~MControlContainer() = default;

MDisplayContainer::MDisplayContainer(MControl& parent, MStringT<60> const& id) : MControl(parent, id)
{
    // The type is the only difference from a plain MControl.
    ControlType = MControlType::Display;
}

MDisplayContainer::~MDisplayContainer() = default;

MEditorContainer::MEditorContainer(MControl& parent, MStringT<60> const& id) : MControl(parent, id)
{
    ControlType = MControlType::Editor;
}

MEditorContainer::~MEditorContainer() = default;
