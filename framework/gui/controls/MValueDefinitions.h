#pragma once

#include "runtime/MServiceSlot.h"

class MValue;
class MXmlItem;

// Where the value controls find the values that their definitions describe
// (the "value" and "maxvalue" elements): the GUI definition registry
// installs itself in Registry as the library loads. Without it a described
// value is not made, as for a type that no one registered.
class MValueDefinitions
{
public:
    // The value that the element's "type" names, read from the element
    // (owned by the caller); null for a type that is not registered.
    virtual MValue* CreateValue(MXmlItem& element) = 0;

    // The definition registry; empty when it is not linked in.
    static MServiceSlot<MValueDefinitions> Registry;

protected:
    ~MValueDefinitions() = default;
};

// The value through the installed registry; null without one.
MValue* MCreateValueFromDefinition(MXmlItem& element);
