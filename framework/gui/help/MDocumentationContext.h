#pragma once

#include <cstdint>

#include "containers/MHashMap.h"
#include "containers/MList.h"
#include "text/MString.h"

class MBitmap;
class MStream;

// The state of one documentation run: where the HTML text and the pictures
// go and what the run has already written. A documentation driver creates
// and fills it; the generator and the controls that document more read and
// update these fields. Main thread.
class MDocumentationContext
{
public:
    // Inserts id into windowIDs at its sorted place (CompareStrings order);
    // true, with nothing inserted, when it was already there.
    bool AddWindowID(MStringT<60> const& id);

    // The ids of the windows already documented in this run, sorted.
    MListT<MStringT<60>, MItemType::Object, 0, 0> windowIDs;
    // The stream that receives the HTML text.
    MStream* output = nullptr;
    // The screenshot of the window being documented; null outside a window.
    MBitmap* screenshot = nullptr;
    // The folder into which the pictures are written.
    MStringT<60> imagesFolder;
    // A control kind's name and its HTML description block.
    MHashMapBaseT<MHashMapItemT<MStaticListItemC<MStringT<60>>, MStaticListItemC<MStringT<60>>, 0>> controlKinds;
    // The documenting calls under way (raised on entry, lowered on exit).
    std::int32_t depth = 0;
    // The heading and container level; a container raises it for its
    // sub-controls.
    std::int32_t level = 0;
    // Set while a window is written inside a sub-window block.
    bool inSubwindow = false;
};
