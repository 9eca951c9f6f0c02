#pragma once

#include "text/MString.h"

class MAudioPluginBase;
class MModulationManager;
class MParameterWithGUI;
class MPlugin;
class MXmlStore;

// The per-parameter modulation processor, as far as the parameters and the
// modulation depth value use it: its settings "Enabled" (on after
// construction) and "Circular" (off; makes the depth text wrap the reached
// position into 0..1 instead of limiting it), stored sparsely, and the
// registration of its own parameters with the host. Routes, depth
// parameters, transformation and processing come with the modulation
// subsystem. Owned by the modulated parameter. Main thread, or the thread of
// a state store or load.
class MModulationProcessor
{
public:
    MModulationProcessor() = default;
    MModulationProcessor(MModulationManager& manager, MParameterWithGUI& parameter, MPlugin* plugin);
    MModulationProcessor(MModulationProcessor const&) = delete;
    MModulationProcessor& operator=(MModulationProcessor const&) = delete;
    virtual ~MModulationProcessor();

    bool IsCircular() const { return circular; }
    void SetCircular(bool on) { circular = on; }
    bool IsEnabled() const { return enabled; }
    void SetEnabled(bool on) { enabled = on; }

    MModulationManager* GetManager() const { return manager; }
    MParameterWithGUI* GetParameter() const { return parameter; }
    MPlugin* GetPlugin() const { return plugin; }

    // Registers the processor's own parameters for host automation under the
    // section; it has none yet.
    void AddParametersToPlugin(MAudioPluginBase& plugin, MStringT<60> const& section);

    // Two-way store in the archive's current element. Saving writes only
    // settings off their defaults ("Enabled" when off, "Circular" when on),
    // so a processor in its default state leaves the element empty; loading
    // gives every missing setting its default.
    void Store(MXmlStore& store);

private:
    MModulationManager* manager = nullptr;
    MParameterWithGUI* parameter = nullptr;
    MPlugin* plugin = nullptr;
    bool enabled = true;
    bool circular = false;
};
