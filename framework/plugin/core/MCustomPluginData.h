#pragma once

#include <atomic>
#include <cstdint>

#include "containers/MArray.h"
#include "containers/MList.h"
#include "containers/MPtr.h"
#include "core/MAudioPlugin.h"
#include "core/MTunerViewSlot.h"
#include "spectrum/MSpectralAnalyzerAdvanced.h"
#include "text/MString.h"
#include "text/MStringList.h"
#include "threads/MLock.h"
#include "values/MValueIntSigned.h"
#include "values/MValueNumber.h"
#include "xml/MXmlItem.h"
#include "text/MStringAndHash.h"

// One module whose own settings the product stores apart, in a child
// element of its settings named after the module's identifier.
struct MCustomStoreModule
{
    MStringT<60> identifier;
    MAudioPlugin* plugin = nullptr; // borrowed: the module on the grid
    // 0: left out when the document being stored is a product preset.
    std::uint8_t storeInPresets = 1;
};

// The custom data of a plug-in built from a product definition: the
// definition's root element itself (loaded into the base after
// construction and never changed afterwards) with the product's runtime
// state for product presets and the A/B comparison, and the editor's
// analyzer and tuner arrays. Owned by the plug-in and deleted with it.
//
// The definition and what is derived from it are written during
// construction and feature initialisation and only read afterwards; the
// slot state and preset names change on the store and load path (under the
// plug-in's locks) and by editor actions on the main thread. analyzerLock
// guards the analyzer and tuner arrays against the audio thread.
class MAudioPlugin::MCustomPluginData : public MXmlItem
{
public:
    using SwitchValue = MValueNumber<char, char, 1, 0>;
    static constexpr int AnalyzerCount = 16;

    // The empty object: slot A, both switches on the range 0..1, the
    // oversampling exponent on 0..3 (steps 1 and 10), and one preset ID,
    // the empty one.
    MCustomPluginData();
    MCustomPluginData(MCustomPluginData const&) = delete;
    MCustomPluginData& operator=(MCustomPluginData const&) = delete;
    // Members go in reverse order of declaration: the tuner views and
    // analyzers first, the definition tree last.
    virtual ~MCustomPluginData();

    // "presetfolders", 1 when absent: the preset folder of each preset ID
    // and slot is stored.
    int IsEnablePresetFolders() const;
    // "presetfoldersshow", 0 when absent.
    int IsShowPresetFolders() const;
    // "publicmulti" (0 when absent), the multiparameters published to the
    // host and held in each A/B slot, counted from the first. Read afresh
    // at each call and never more than "multi" nor below 0, so the slot
    // copies never reach past the multiparameters that exist.
    int GetPublicMulti() const;
    // Appends id with an empty folder and the name "INIT" in both slots.
    void AddPresetID(MStringT<60> const& id);
    // The index of id among the preset IDs; MException "Unknown preset ID."
    // when it is not listed.
    int GetPresetIDIndex(MStringT<60> const& id) const;
    // The integer attribute of the definition's root, fallback when absent.
    int GetDefinitionInt(MStringAndHashT<24> const& name, int fallback) const;

    // 0 = A, 1 = B; stored as "AB".
    std::uint8_t selectedSlot = 0;
    // Set once the slot not in use holds values.
    std::uint8_t otherSlotInitialized = 0;
    // Per slot (A, then B) one value per published multiparameter.
    MStaticList<double, 0> slotValues[2];
    // Per slot: 1 while that slot is selected (the editor's "a" and "b").
    SwitchValue slotSwitches[2];
    // Entry 0 is always the empty ID.
    MStringList presetIDs;
    // Per preset ID after the empty one: its multiparameters, counted from 0.
    MList<MStaticList<std::int32_t, 0>, 0> presetIDMultiParameters;
    // Per slot, one entry per preset ID.
    MArray<MStringList, 2> presetFolders;
    MArray<MStringList, 2> presetNames;
    // The oversampling exponent: factor 2^exponent; stored as "Oversampling".
    MValuePow2 oversampling;
    MList<MCustomStoreModule, 0> storedModules;
    // The alternative GUI of the definition the editor shows, from the
    // global configuration's "GUI".
    std::int32_t guiIndex = 0;
    // Set by the editor while it has analyzers; the core feeds them only then.
    // Written under analyzerLock on the main thread; the audio thread reads
    // it without the lock as its early exit (acquire: a set mark comes with
    // the analyzers it announces) and then takes the lock to feed them.
    std::atomic<std::uint8_t> analyzersActive{0};
    MLock analyzerLock;
    MArray<MPtrAutoRelease<MSpectralAnalyzerAdvancedT<float, 1024>, false>, AnalyzerCount> analyzers;
    MArray<MTunerViewSlot, AnalyzerCount> tunerViews;
};
