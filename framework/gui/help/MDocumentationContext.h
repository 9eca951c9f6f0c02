#pragma once

#include <cstdint>

#include "containers/MHashMap.h"
#include "containers/MList.h"
#include "text/MString.h"

class MBitmap;
class MStream;

// The state of one documentation run: a driver creates it, sets output,
// imagesFolder and the starting level (screenshot null, depth 0,
// inSubwindow false) and calls MControl::GenerateDoc or GenerateDocWindow
// for each window it documents. The generator writes the HTML to output,
// the cut-out pictures into imagesFolder, and keeps here what the run has
// seen: the ids of the documented windows (each is documented once) and one
// description block per kind of control (controlKinds, for the driver to
// place on a page of its own). GUI thread.
class MDocumentationContext
{
public:
    // Inserts id into windowIDs at its place in CompareStrings order; true,
    // and nothing inserted, when it is already there.
    bool AddWindowID(MStringT<60> const& id);

    // Kept in CompareStrings order.
    MStaticListC<MStringT<60>, 0> windowIDs;
    // Receives the HTML text; borrowed.
    MStream* output = nullptr;
    // The picture of the window being documented; set only while
    // GenerateDoc runs.
    MBitmap* screenshot = nullptr;
    MStringT<60> imagesFolder;
    // Control-kind name to its HTML description block.
    MHashMapBaseT<MHashMapItemT<MStaticListItemC<MStringT<60>>, MStaticListItemC<MStringT<60>>, 0>> controlKinds;
    // GenerateDoc_ calls under way.
    std::int32_t depth = 0;
    // The heading and container level of the next container section.
    std::int32_t level = 0;
    // True while a window is written inside a "subwindow" block.
    bool inSubwindow = false;
};
