#pragma once

#include "text/MString.h"

class MXmlStore;

// An owner's record of one graph editor's view, so that the view outlives
// the editor and is stored with the owner's settings: the visible parts of
// the X and Y ranges as fractions 0..1 of the whole range (Y from the
// bottom) and the two zoomer locks. Bound to an editor with
// MGraphEditor::SetZoomState, it is the storage of the editor's view.
class MZoomState
{
public:
    // Saves or loads the record as the child element name of the store's
    // element: "MinX", "MaxX", "MinY", "MaxY" (doubles) and "LX", "LY"
    // (8-bit integers), each written only away from its default; a missing
    // or non-finite attribute loads its default. MinX and MinY are kept
    // within 0..0.9999999999, a loaded maximum within minimum + 1e-10..1.
    // An element left empty is removed.
    void Store(MXmlStore& store, MStringT<60> const& name);

    double MinX = 0, MaxX = 1;
    double MinY = 0, MaxY = 1;
    char LX = 0, LY = 0;
};
