#pragma once

#include "modular/MXXXPlugin.h"
#include "text/MString.h"

class MXmlItem;
class MXmlStore;

// The product: the modular product base turned into "Driftchamber" by its
// two embedded documents. The definition (read into the custom data at
// construction) decides the features; the default settings (loaded at
// initialisation through the grid's arrangement store) place the default
// patch and the plug-in-wide settings. The stored state is only the product
// settings and the published multiparameter values of both A/B slots: every
// instance rebuilds the arrangement from the embedded default settings.
//
// Threads: construction, initialisation and the feature calls run on the
// thread that creates the plug-in; Store runs inside the core's store and
// load path, which holds the plug-in's locks, and takes none of its own;
// LoadStateBesideBlocks runs on the main thread with the parameter-access
// synchronizer only.
class MCustomPlugin : public MXXX1Plugin
{
public:
    // The plug-in with its custom data holding the definition and the
    // shared module switches loaded from it; no module exists yet.
    explicit MCustomPlugin(MPluginCreateParams& params);
    ~MCustomPlugin() override;

    // The framework's initialisation, then, with parameter initialisation
    // held (restored on every exit): the embedded default settings, bypass
    // off, "latencyreporting", the definition's "storemodule" entries. An
    // entry naming no module on the grid throws "Module with id {0} has
    // not been found.".
    void InitializePlugin() override;
    // The product settings (bypass, oversampling exponent, A/B slot, editor
    // size, preset folders and names, module entries, both slots' values).
    // An MException ends the call quietly; what was loaded stays.
    void Store(MXmlStore& store) override;
    // A state load while a host plays: the state is only values, so they
    // are set as the editor sets them (a changed value glides over the edit
    // ramp from the next block on, an unchanged one changes nothing) and the
    // rest of the product settings are read here; nothing is set up again. False, for the full load, when no block runs or when
    // the state changes what values cannot (the oversampling, the bypass
    // without a host parameter, stored module states, a parameter lock).
    bool LoadStateBesideBlocks(MXmlStore& store) override;
    // The arrangement with the plug-in-wide settings (the grid's store).
    void StoreCustomPluginBaseSettings(MXmlStore& store) override;
    // Sets the plug-in GUI's hooks (MPluginGuiInstaller::Install), then starts
    // the GUI of the plug-in's module with the definition's editor colours
    // as its style defaults. When the GUI's resources cannot be loaded the
    // user is told to reinstall and the answer is false; false too without
    // a GUI module. Main thread.
    bool InitializeMWindows() override;
    bool HasEditorSupport() const override { return true; }
    // The style defaults the GUI starts with: an element "D" carrying, for
    // i = 0 to 3, the definition root's "color" + i as "MainColor" + i.
    static void MakeStyleDefaults(MXmlItem const& definition, MXmlItem& defaults);
    // The product's editor: the embedded images registered, a custom editor
    // on parent built from the definition. A build that fails deletes the
    // half-built editor and passes its MException on.
    MControl* CreatePluginWindowObject(MControl& parent, MStringT<60> const& name) override;
    // The first "publicmulti" multiparameters are the host's parameters.
    void PostProcessParameters() override;
    // Channels 1..2, the counts of the definition, the publish-only and
    // nested-only multiparameter flags, the custom plug-in settings and the
    // modulation block sizes ("smartinterpolation").
    void InitializePluginFeatures() override;
    // The feature objects, then "ignoremultiparameters": "Incorrect ignore
    // multiparameters settings." for an item outside 1..multiparameters.
    void FinalizePluginFeatures() override;

    // One A/B slot's values in the child element name ("a" for slot 0, "b"
    // for slot 1): saved as compressed doubles, loaded with what is missing
    // filled from the multiparameters' defaults.
    void LoadArray(MXmlStore& store, MStringT<60> name, int slot);

private:
    // besideBlocks: a load that leaves the values to the blocks.
    void StoreProduct(MXmlStore& store, bool besideBlocks);
    void ApplyIgnoredMultiParameters();
    void LoadDefaultSettings();
    void LoadStoredModules();
};
