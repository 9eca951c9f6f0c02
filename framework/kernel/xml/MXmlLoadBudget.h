#pragma once

#include "text/MString.h"

class MVariant;

namespace MLibraryInternals
{

// The memory bound of one load of a document of outside origin: every
// element, attribute, name and value the reader builds is charged, and the
// load fails with "The document is too large to load." once the tree would
// pass the tree bound.
class MXmlLoadBudget
{
public:
    void Charge(long long bytes);
    // What an element or attribute costs beyond its texts.
    static long long ElementCost(const MStringT<60>& name);
    static long long AttributeCost(const MStringT<60>& name, const MVariant& value);
    static long long ValueCost(const MVariant& value);

private:
    long long used = 0;
};

} // namespace MLibraryInternals
