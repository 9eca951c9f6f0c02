#pragma once

#include <vector>

#include "containers/MHashMap.h"
#include "text/MString.h"

class MAudioPlugin;
class MModulationProcessor;
class MModulationSource;
class MParameter;
class MPluginShared;
struct MVoiceInfo;

// The plug-in-wide registry of modulation sources that the parameters'
// modulation processors read: the sources in registration order (a slot
// stores an index into this list, and the source's name in the settings),
// the name index, and the plug-in whose shared data carries the
// analog-drift settings and whose processing rate paces the drift. It also
// knows the processors made for it, so that set-up reserves their scratch
// memory for the longest block. Sources are borrowed and must outlive the
// manager; processors unregister themselves. Registering and set-up run on
// the main thread; GetStream on the audio thread.
class MModulationManager
{
public:
    MModulationManager() = default;
    explicit MModulationManager(MAudioPlugin* owner) : plugin(owner) {}
    MModulationManager(MModulationManager const&) = delete;
    MModulationManager& operator=(MModulationManager const&) = delete;
    ~MModulationManager();

    // Appends a source under its name; returns its index.
    int AddSource(MModulationSource& source);
    int GetSourceCount() const { return static_cast<int>(sources.size()); }
    MModulationSource* GetSource(int index) const
    {
        return index >= 0 && index < GetSourceCount() ? sources[static_cast<std::size_t>(index)] : nullptr;
    }
    // The index of the source of that exact name; otherwise, for a name of
    // more than five characters that starts with "Note ", the index of the
    // rest with its first letter a..z capitalised; otherwise -1.
    int GetSourceByName(MStringT<60> const& name) const;

    // The voice's stream of source for this block, at least count samples:
    // zeros for a source inactive in the voice; otherwise generated once per
    // voice and block (every time for a parameter-dependent source).
    float* GetStream(MVoiceInfo const& voice, MParameter* parameter, int source, int count);

    // Reserves every processor's scratch blocks (and those made later) for
    // blocks of up to maximumBlock samples. Main thread, at set-up.
    void SetMaximumBlock(int maximumBlock);
    int GetMaximumBlock() const { return maximumBlock; }

    MAudioPlugin* GetPlugin() const { return plugin; }
    void SetPlugin(MAudioPlugin* owner) { plugin = owner; }
    // The owner's shared data, or null without an owner.
    MPluginShared* GetShared() const;
    // The owner's processing sample rate (host rate times oversampling); 0
    // without an owner.
    double GetProcessingSampleRate() const;

    // Called by the processors themselves.
    void RegisterProcessor(MModulationProcessor& processor);
    void UnregisterProcessor(MModulationProcessor& processor);

private:
    std::vector<MModulationSource*> sources;
    MHashMapBaseT<MHashMapItemT<MStaticListItemC<MStringT<60>>, MStaticListItem<int>, 0>> sourceIndex;
    MAudioPlugin* plugin = nullptr;
    std::vector<MModulationProcessor*> processors;
    int maximumBlock = 0;
};
