#pragma once

#include "text/MString.h"

class MAudioPluginBase;
struct MVoiceInfo;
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

    // The voice's modulation as a ratio offset: one value for a block of n
    // samples, or added per sample to out[0..count) for the samples from
    // first on of the block. No sources yet: nothing. Audio thread.
    double GetModulationValue(MVoiceInfo const& voice, int n);
    void GenerateModulation(MVoiceInfo const& voice, float* out, int first, int count);
    // How voices read the modulated parameter: whether its unmodulated part
    // still ramps across the block, and whether one value per block serves.
    bool IsRampedWhenModulated() const { return true; }
    bool IsValuePerBlock() const { return false; }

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
