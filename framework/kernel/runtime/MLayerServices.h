#pragma once

#include "runtime/MServiceSlot.h"
#include "text/MString.h"

class MModule;

// How the layers above the kernel (the product's entry, graphics, the GUI)
// take part in the process lifetime without the kernel depending on them:
// one interface per layer, each installed from that layer's own static
// initialisation and read at module creation and tear-down, after every
// static initialiser has run. An empty slot is skipped.

// The hosts' entry: makes the product's module object.
class MModuleFactory
{
public:
    // Constructs the product's module object for a name (its class derives
    // from MModule); without a factory MCreateModule builds a plain MModule.
    virtual MModule* CreateModuleInstance(MStringT<60> const& name) = 0;

    static MServiceSlot<MModuleFactory> Installed;

protected:
    // Not destroyed through the interface (MProcessService).
    ~MModuleFactory() = default;
};

// The graphics layer's font system.
class MFontLayer
{
public:
    // Start and end of the font system: the first at every module
    // construction (an exception is dropped), the second first in every
    // module destruction.
    virtual void Init() = 0;
    virtual void Close() = 0;

    static MServiceSlot<MFontLayer> Installed;

protected:
    // Not destroyed through the interface (MProcessService).
    ~MFontLayer() = default;
};

// The GUI layer's definition loader, which MGlobals::controlXmlLoader holds
// (MGlobals::CreateControlXmlLoader).
class MControlXmlLoaderFactory
{
public:
    virtual void* CreateControlXmlLoader() = 0;
    virtual void DeleteControlXmlLoader(void* loader) = 0;

    static MServiceSlot<MControlXmlLoaderFactory> Installed;

protected:
    // Not destroyed through the interface (MProcessService).
    ~MControlXmlLoaderFactory() = default;
};
