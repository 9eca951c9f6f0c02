/*
 * Saves and loads the state of a multiband plug-in through a single MXmlStore. Both directions
 * share the same code: a step asks the store whether it is saving, then writes attributes or reads
 * them back into the members. Store drives the sequence and hands the per-band values to
 * StoreBandSettings. The two are tied by activeBandCount, which StoreBandSettings sets on loading
 * and the later loop over the band plug-ins depends on. The bits of multibandFlags choose the
 * optional parts, in both directions alike.
 */
#include <algorithm>
#include <string>

#include "data/MVariant.h"
#include "multiband/MAudioPluginMB.h"
#include "runtime/MException.h"
#include "xml/MXmlStore.h"
#include "text/MStringAndHash.h"

namespace
{
// The number is appended as it stands and callers count from zero, so Key("band", 0) gives
// "band0", the name that Store looks for when it loads.
MStringT<60> Key(char const* prefix, int n)
{
    MStringT<60> text(prefix);
    text << MStringT<60>(n);
    return text;
}

// A bool as an 8-bit attribute: written when it differs from the default,
// read back (absent: the default).
void StoreBool(MXmlStore& store, char const* key, bool& value, bool defaultValue)
{
    MStringAndHashT<24> const name{MStringT<60>(key)};
    MXmlItem& item = store.GetItem();
    if (store.IsSaving())
    {
        // Since the default is left out, a stored state relies on the caller passing the same
        // default when it loads; changing one changes the meaning of states that lack the
        // attribute.
        if (value != defaultValue)
            item.SetAttribute(name, MVariant(static_cast<signed char>(value ? 1 : 0)));
        return;
    }
    value = item.HasAttribute(name) ? item.GetExistingAttribute(name).GetInt8() != 0 : defaultValue;
}

// An enumeration by name; a missing, empty or unknown name gives fallback.
int LoadName(MXmlItem& item, char const* key, char const* const* names, int count, int fallback)
{
    MStringT<60> const text = item.GetAttribute(MStringAndHashT<24>(MStringT<60>(key)), MStringT<60>());
    if (text.IsEmpty())
        return fallback;
    // The result is an index into names or the fallback, so names must hold at least count
    // entries.
    for (int i = 0; i < count; ++i)
        if (MStringBase::CompareStrings(text, 0, MStringT<60>(names[i]), 0, 0x7fffffff) == 0)
            return i;
    return fallback;
}

// Writes the index straight into the value's variable, then lets EnsureRange deal with an index
// outside the parameter's range.
void SetIndexQuietly(MParameterEnumBaseT<MValueStaticStringList>& parameter, int index)
{
    *parameter.value.GetVariable() = index;
    parameter.EnsureRange();
}
} // namespace

void MAudioPluginMB::StoreBandSettings(MXmlStore& store)
{
    MXmlItem& item = store.GetItem();
    int const n = GetBandPluginCount();
    if (store.IsSaving())
    {
        // One band is not written, which matches the count of 1 that loading assumes when the
        // attribute is absent.
        if (activeBandCount != 1)
            item.SetAttribute(MStringAndHashT<24>(MStringT<60>("BandCount")),
                              MVariant(static_cast<int>(activeBandCount)));
    }
    else
    {
        MStringAndHashT<24> const key{MStringT<60>("BandCount")};
        int count = 1;
        // Limits the count to 1..n: with n = 6, a stored 9 becomes 6 and a stored 0 becomes 1. The
        // max is applied last, so the result is 1 even if n is 0.
        if (item.HasAttribute(key))
            count = std::max(std::min(item.GetExistingAttribute(key).GetInt32(), n), 1);
        // Must be set before the loops below, which use it to decide how many limits and bands to
        // read.
        activeBandCount = count;
    }
    // Limits lie between neighbouring bands, so there is one fewer than bands: 4 bands use Limit0
    // to Limit2, and a single band uses none. Limits past the active count are neither written nor
    // read.
    for (int j = 0; j + 1 < activeBandCount && j < static_cast<int>(bandLimits.size()); ++j)
        bandLimits[static_cast<std::size_t>(j)]->StoreValue(store, Key("Limit", j), DefaultLimit);
    for (int i = 0; i < activeBandCount && i < n; ++i)
    {
        std::size_t const k = static_cast<std::size_t>(i);
        bandGains[k]->StoreValue(store);
        bandPans[k]->StoreValue(store);
        bandMutes[k]->StoreValue(store, Key("Mute", i), 0);
        bandBypasses[k]->StoreValue(store, Key("Bypass", i), 0);
    }
}

void MAudioPluginMB::Store(MXmlStore& store)
{
    // An exception skips all the remaining steps, and members loaded before it keep their new
    // values; nothing is rolled back.
    try
    {
        MXmlItem& item = store.GetItem();
        std::uint16_t const f = multibandFlags;
        bool const saving = store.IsSaving();

        // The slope and the type by name.
        if (saving)
        {
            // Both indexes are clamped because they are used directly as positions in the name
            // tables.
            int const mode = std::clamp(crossoverAnalogMode.GetIndex(), 0, MCrossoverGeneralizedType::Count - 1);
            int const type = std::clamp(crossoverType.GetIndex(), 0, MCrossoverType::Count - 1);
            item.SetAttribute(MStringAndHashT<24>(MStringT<60>("CrossoverMode")),
                              MVariant(MCrossoverGeneralizedType::Names[mode]));
            item.SetAttribute(MStringAndHashT<24>(MStringT<60>("CrossoverType")),
                              MVariant(MCrossoverType::Names[type]));
        }
        else
        {
            // A state without a known mode name loads as Order24.
            SetIndexQuietly(crossoverAnalogMode,
                            LoadName(item, "CrossoverMode", MCrossoverGeneralizedType::Names,
                                     MCrossoverGeneralizedType::Count, MCrossoverGeneralizedType::Order24));
            MStringAndHashT<24> const typeKey{MStringT<60>("CrossoverType")};
            if (item.HasAttribute(typeKey))
            {
                MStringT<60> const text = item.GetAttribute(typeKey, MStringT<60>());
                // "Disabled" is accepted as another name for Parallel. The attribute is replaced
                // in the item itself because LoadName reads it from there again, so loading can
                // modify the item.
                if (MStringBase::CompareStrings(text, 0, MStringT<60>("Disabled"), 0, 0x7fffffff) == 0)
                    item.SetAttribute(typeKey, MVariant("Parallel"));
                SetIndexQuietly(crossoverType, LoadName(item, "CrossoverType", MCrossoverType::Names,
                                                        MCrossoverType::Count, MCrossoverType::Analog));
            }
            else
            {
                // Without a CrossoverType attribute, the type is derived from separate switches;
                // an absent switch counts as off.
                auto flag = [&item](char const* key)
                {
                    MStringAndHashT<24> const name{MStringT<60>(key)};
                    return item.HasAttribute(name) && item.GetExistingAttribute(name).GetInt8() != 0;
                };
                int type = MCrossoverType::Analog;
                // The order sets the priority: CrossoverDisabled wins over CrossoverLevel, which
                // wins over LinearPhaseCrossover. The fixed Q switch matters only together with
                // LinearPhaseCrossover: both on give Hybrid, fixed Q alone gives Analog.
                if (flag("CrossoverDisabled"))
                    type = MCrossoverType::Parallel;
                else if (flag("CrossoverLevel"))
                    type = MCrossoverType::Level;
                else if (flag("LinearPhaseCrossover"))
                    type = flag("LinearPhaseCrossoverFixedQ") ? MCrossoverType::Hybrid : MCrossoverType::LinearPhase;
                SetIndexQuietly(crossoverType, type);
            }
        }
        // The dry/wet routing switches and the collapsed panels.
        StoreBool(store, "DryWetAffectsInputGain", dryWetAffectsInputGain, false);
        StoreBool(store, "DryWetAffectsInputPan", dryWetAffectsInputPan, true);
        // The default here and on the next switch depends on the flags, so the same state without
        // the attribute loads differently under different flags.
        StoreBool(store, "MBDryWetAffectsInputGain", mbDryWetAffectsInputGain, (f & FlagDefaultMBDryWetInput) != 0);
        StoreBool(store, "MBDryWetAffectsOutputGain", mbDryWetAffectsOutputGain, (f & FlagDefaultMBDryWetOutput) != 0);
        StoreBool(store, "CollapsedBandEditor", collapsedBandEditor, false);
        StoreBool(store, "CollapsedMultiBandMeters", collapsedMultiBandMeters, true);
        // The level crossover's and the spectral crossover's settings.
        levelCrossoverSlope.StoreValue(store);
        levelCrossoverValue.StoreValue(store);
        crossoverSpectralResolution.StoreValue(store);
        crossoverTone.StoreValue(store);
        crossoverSmoothing.StoreValue(store);
        crossoverTransientResolution.StoreValue(store);
        crossoverTransientRelease.StoreValue(store);
        // The crossover analyzer, in its own child.
        MStringT<60> const analyzerName("CrossoverAnalyzer2");
        // On loading, a missing child leaves the analyzer as it is.
        if (saving || store.HasChild(analyzerName))
        {
            MXmlStore child(store, analyzerName);
            analyzer.Store(child);
        }
        // The band link and the bands' settings, unless the layout is fixed.
        if ((f & FlagFixedLayout) == 0)
        {
            // Unlike the StoreBool switches, the link is written whatever its value, and if absent
            // on loading it keeps its current value.
            MStringAndHashT<24> const linkKey{MStringT<60>("Link")};
            if (saving)
                item.SetAttribute(linkKey, MVariant(static_cast<signed char>(linkBands ? 1 : 0)));
            else if (item.HasAttribute(linkKey))
                linkBands = item.GetExistingAttribute(linkKey).GetInt8() != 0;
            // Has to come before the band plug-ins below, since it loads the band count they are
            // looped over.
            StoreBandSettings(store);
        }
        // The dry/wet, gain and master controls the flags enable.
        if ((f & FlagDryWet) != 0)
        {
            dryWet.StoreValue(store);
            StoreBool(store, "DryWet0", wetForcedOff, false);
            StoreBool(store, "DryWet100", wetForcedFull, false);
        }
        if ((f & FlagSeparateDry) != 0)
        {
            dryWet2.StoreValue(store);
            // The keys here are "DryWet2" followed by 0 or 100, parallel to DryWet0 and DryWet100
            // above.
            StoreBool(store, "DryWet20", dryForcedOff, false);
            StoreBool(store, "DryWet2100", dryForcedFull, false);
        }
        if ((f & FlagInputGain) != 0)
            inputGain.StoreValue(store);
        if ((f & FlagOutputGain) != 0)
            outputGain.StoreValue(store);
        if ((f & FlagTempGain) != 0)
            tempGain.StoreValue(store);
        if ((f & FlagMasterSwitch) != 0)
            StoreBool(store, "MasterEnabled", masterEnabled, true);
        // The master plug-in, in its own child.
        if (masterPlugin != nullptr)
        {
            MXmlStore child(store, MStringT<60>("master"));
            masterPlugin->StoreAndUpdateSubPlugin(child);
        }
        // Each active band's plug-in, in its own child.
        if (saving || store.HasChild(MStringT<60>("band0")))
        {
            for (int i = 0; i < activeBandCount && i < GetBandPluginCount(); ++i)
            {
                MStringT<60> const name = Key("band", i);
                // A band without a child keeps its plug-in's current settings.
                if (!saving && !store.HasChild(name))
                    continue;
                MXmlStore child(store, name);
                bandPlugins[static_cast<std::size_t>(i)]->StoreAndUpdateSubPlugin(child);
            }
        }
        else if (GetBandPluginCount() > 0)
        {
            // A state of the single-band module: its settings go to band 1.
            activeBandCount = 1;
            // Passes the store itself, not a child, so the plug-in reads from the same level as
            // the settings above.
            bandPlugins[0]->StoreAndUpdateSubPlugin(store);
        }
        // What every plug-in stores.
        MAudioPlugin::Store(store);
    }
    MCATCHALL("MAudioPluginMB::Store")
}
