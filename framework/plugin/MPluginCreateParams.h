#pragma once

#include "text/MString.h"

class MModule;

// The creation parameters of a plug-in: the module the plug-in belongs to,
// its name and its category. Every host entry builds one with the product's
// name and category; every plug-in keeps its own copy, and modules created
// inside a product receive a copy of the product's record. A small value;
// one thread at a time.
struct MPluginCreateParams
{
    // Copies name and category and looks the module up by the name; a name
    // under which no module is registered leaves the module null.
    MPluginCreateParams(MStringT<60> name, MStringT<60> category);
    MPluginCreateParams(MModule* module, MStringT<60> name, MStringT<60> category);

    MModule* module = nullptr; // not owned
    MStringT<60> name;
    MStringT<60> category;
};
