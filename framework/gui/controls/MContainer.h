#pragma once

#include "core/MControl.h"

// A plain container that groups controls: nothing painted (control type
// "empty"), never a tab stop, passive, with its parent's help, and a help
// root so that its parent's sub-control help descends into it. Main thread.
class MContainer : public MControl
{
public:
    MContainer(MControl& parent, MStringT<60> const& id);
    ~MContainer() override;
};

// The plain control of a definition's "control" element: an MControl of
// control type "control" and nothing more.
class MControlContainer : public MControl
{
public:
    MControlContainer(MControl& parent, MStringT<60> const& id);
    ~MControlContainer() override;
};

// A control of control type "display": an area the style paints as a
// display, with nothing else of its own.
class MDisplayContainer : public MControl
{
public:
    MDisplayContainer(MControl& parent, MStringT<60> const& id);
    ~MDisplayContainer() override;
};

// A control of control type "editor": the area of an editor in a
// definition, with nothing else of its own.
class MEditorContainer : public MControl
{
public:
    MEditorContainer(MControl& parent, MStringT<60> const& id);
    ~MEditorContainer() override;
};
