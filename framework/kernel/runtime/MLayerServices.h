#pragma once

#include "text/MString.h"

class MModule;

// The hooks through which the layers above the kernel (graphics, GUI, the
// product's entry) take part in the process lifetime without the kernel
// depending on them. Each layer sets its entries from its own static
// initialisation; they are read only at module creation and tear-down, after
// every static initialiser has run. A null entry is skipped.
struct MLayerHooks
{
    // Constructs the product's module object for a name (its class derives
    // from MModule); null makes MCreateModule build a plain MModule.
    static MModule* (*CreateModuleInstance)(MStringT<60> const& name);
    // Start and end of the font layer: the first at every module
    // construction (an exception is dropped), the second first in every
    // module destruction.
    static void (*FontInit)();
    static void (*FontClose)();
    // Releases the graphics layer's process-wide content (font processors
    // under the font lock, texture lists under the texture lock) when the
    // globals are destroyed.
    static void (*ReleaseGraphics)();
    // Makes the GUI definition loader that MGlobals::controlXmlLoader holds
    // (MGlobals::CreateControlXmlLoader), and deletes it.
    static void* (*CreateControlXmlLoader)();
    static void (*DeleteControlXmlLoader)(void* loader);
};
