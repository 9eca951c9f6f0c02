#pragma once

#include "containers/MHashMap.h"
#include "containers/MList.h"
#include "modular/MPluginDescriptor.h"
#include "text/MString.h"

// The module types one modular plug-in can place, in insertion order, with
// the two alias maps that translate names of older stored settings: map 1
// (old module name to current name) serves GetPluginDescriptorByID, map 2
// (name of a single effect whose settings are loaded into the product to the
// module type that takes them) serves the arrangement loader.
//
// Every modular plug-in owns one registry, filled once while it is
// constructed and read-only afterwards; the descriptors are owned here and
// lent to the modules made from them. Lookups compare with the framework's
// comparison that ignores letter case and diacritics, allocate nothing and
// raise nothing; they run on the thread that loads an arrangement.
class MModuleRegistry
{
public:
    MModuleRegistry();
    ~MModuleRegistry();
    MModuleRegistry(MModuleRegistry const&) = delete;
    MModuleRegistry& operator=(MModuleRegistry const&) = delete;

    // Appends a descriptor (taken over) and returns it.
    MPluginDescriptor& Add(MPluginDescriptor* descriptor);
    MPluginDescriptor& Add(MStringT<60> const& shortName, MStringT<60> const& identifier, MStringT<60> const& fullName,
                           MStringT<60> const& category, MPluginFactory factory, int inputs, int outputs);
    void AddAlias(MStringT<60> const& oldName, MStringT<60> const& currentName);
    void AddEffectAlias(MStringT<60> const& effectName, MStringT<60> const& moduleType);

    // The first descriptor whose identifier equals the name, else the first
    // whose short or full name does; null when none does.
    MPluginDescriptor* GetPluginDescriptorByID_(MStringT<60> const& name) const;
    // The direct lookup, then alias map 1 followed link by link (at most as
    // many links as there are descriptors, stopping at a missing link or a
    // cycle back to the name), each link looked up directly.
    MPluginDescriptor* GetPluginDescriptorByID(MStringT<60> const& name) const;
    // The module type that takes the settings of the named single effect
    // (alias map 2), or null.
    MStringT<60> const* GetEffectModuleType(MStringT<60> const& effectName) const;

    int GetCount() const { return descriptors.GetCount(); }
    MPluginDescriptor& Get(int index) const { return *descriptors[index]; }

    // Fills an empty registry with the shipped module types and both alias
    // maps, in the order the stored arrangements rely on. zeroLatency chooses
    // the zero-latency factories of the three nested grid types.
    void FillShipped(bool zeroLatency);

private:
    MList<MPluginDescriptor, 0> descriptors;
    MHashMapStringToString aliases;
    MHashMapStringToString effectAliases;
};
