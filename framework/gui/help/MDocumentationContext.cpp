#include "help/MDocumentationContext.h"

bool MDocumentationContext::AddWindowID(MStringT<60> const& id)
{
    // Binary search for the first id not before the new one.
    int low = 0, high = windowIDs.GetCount();
    while (low < high)
    {
        int const middle = (low + high) / 2;
        int const order = MStringT<60>::CompareStrings(windowIDs[middle], 0, id, 0, 0x7FFFFFFF);
        if (order == 0)
            return true;
        if (order < 0)
            low = middle + 1;
        else
            high = middle;
    }
    windowIDs.Insert(low, id);
    return false;
}
