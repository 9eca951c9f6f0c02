// The plug-in-wide settings groups of MAudioPlugin's stored state: global
// settings, advanced settings, main controllers, surround settings and the
// multiparameters-only state.

#include <charconv>
#include <cmath>
#include <string>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/MAudioPlugin.h"
#include "modulation/MMIDIControllerID.h"
#include "core/MChannelMode.h"
#include "modulation/MMultiParameter.h"
#include "runtime/MException.h"
#include "xml/MXmlStore.h"
#include "text/MStringAndHash.h"

namespace
{

// An 8-bit switch with a default. Saving only reads the member: blocks on
// the audio thread read these switches while the host saves.
template <class T>
void StoreSwitch(MXmlStore& store, MStringKey key, T& member, int defaultValue)
{
    // The store works on this local copy, so it can fill in the default or the loaded value
    // without the member ever holding an intermediate state.
    char v = static_cast<char>(member);
    store.Store(key, v, static_cast<char>(defaultValue));
    // The byte is widened through unsigned char because plain char may be signed: a stored 200
    // would otherwise arrive in a wider T as -56.
    if (store.IsLoading())
        member = static_cast<T>(static_cast<unsigned char>(v));
}

// A number with a default; as StoreSwitch, saving only reads the member.
template <class T>
void StoreNumber(MXmlStore& store, MStringAndHashT<24> const& key, T& member, int defaultValue)
{
    // The value passes through int in both directions, so T must convert to and from int, and a
    // narrower T has to be able to hold whatever a file may contain.
    int v = static_cast<int>(member);
    store.Store(key, v, defaultValue);
    if (store.IsLoading())
        member = static_cast<T>(v);
}

// The index of the oversampling factor a stored factor stands for: the
// factor itself up to 8, the next power of two above, 1x for nonsense.
int OversamplingIndexOfFactor(int f)
{
    // Factors 1 to 8 map to indices 0 to 7, and from there each index doubles the factor: 9 to 16
    // give 8, 17 to 32 give 9, and 1024 gives 14. Zero, negative factors and anything above 1024
    // fall back to index 0, so the result stays within 0 to 14.
    if (f <= 1 || f > 1024)
        return 0;
    if (f <= 8)
        return f - 1;
    // For f = 100 the limit runs 16, 32, 64, 128 while the index climbs from 8 to 11. The earlier
    // bound of 1024 keeps the doubling far from integer overflow.
    int index = 8;
    for (int limit = 16; f > limit; limit *= 2)
        ++index;
    return index;
}

// The stored number is the factor itself, not the index, so saved states do not depend on the
// order of the Values table. Index 0 is left out when saving; loading matches this by starting
// from factor 1, which maps back to index 0 when the attribute is absent.
void StoreOversampling(MXmlStore& store, MStringKey key, MParameterEnumT<MAudioPlugin::MOversamplingFactor>& parameter)
{
    if (store.IsSaving())
    {
        // The index is read once, so the test against 0 and the table lookup are sure to use the
        // same value.
        int const index = parameter.GetIndex();
        if (index != 0)
        {
            int factor = MAudioPlugin::MOversamplingFactor::Values[index];
            store.Store(key, factor);
        }
        return;
    }
    int factor = 1;
    store.Store(key, factor);
    parameter.SetIndex(OversamplingIndexOfFactor(factor));
    parameter.EnsureRange();
}

// The "MP" value: each double as 8 little-endian bytes.
void PutDouble(unsigned char* out, double v)
{
    // Shifting the bits out, rather than copying the bytes, fixes the order whatever the host's
    // endianness. For 1.0 (0x3FF0000000000000) out[6] is 0xF0, out[7] is 0x3F and the others are
    // 0.
    std::uint64_t bits = 0;
    std::memcpy(&bits, &v, 8);
    for (int i = 0; i < 8; ++i)
        out[i] = static_cast<unsigned char>(bits >> (8 * i));
}

double GetDouble(unsigned char const* in)
{
    // The inverse of PutDouble. Each byte is widened to 64 bits before the shift, because a byte
    // promoted to a plain int could not be shifted by 32 or more. The result may be NaN or
    // infinite, so callers have to check it.
    std::uint64_t bits = 0;
    for (int i = 0; i < 8; ++i)
        bits |= static_cast<std::uint64_t>(in[i]) << (8 * i);
    double v = 0.0;
    std::memcpy(&v, &bits, 8);
    return v;
}

// A number text read without the C locale; anything but a finite number is
// absent.
bool ParseFinite(MStringT<60> const& text, double& out)
{
    std::string ascii;
    for (int i = 0; i < text.GetLength(); ++i)
    {
        char16_t const c = text[i];
        // One character outside ASCII rejects the whole text, as the narrowing cast below would
        // otherwise turn it into some unrelated character.
        if (c > 127)
            return false;
        ascii.push_back(static_cast<char>(c));
    }
    // std::from_chars skips neither leading white space nor a plus sign, so both are stepped over
    // by hand. Empty or blank text ends here as absent.
    std::size_t first = ascii.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return false;
    if (ascii[first] == '+')
        ++first;
    double v = 0.0;
    auto const [end, error] = std::from_chars(ascii.data() + first, ascii.data() + ascii.size(), v);
    // The isfinite test is needed because from_chars accepts "inf" and "nan" as valid numbers.
    // Text after the number is ignored, so "0.5 dB" yields 0.5. On failure, out is left untouched.
    if (error != std::errc() || end == ascii.data() + first || !std::isfinite(v))
        return false;
    out = v;
    return true;
}

// One channel's volume: the old child element's "value", else the
// attribute, else 1.0; a value that is not a finite number counts as absent.
double LoadedVolume(MXmlItem& element, int channel)
{
    static MStringAndHashT<24> const valueKey("value");
    MStringT<60> name("Channel");
    name << MStringT<60>(channel);
    MVariant const* found = nullptr;
    // GetAttribute takes no key: it returns what the HasAttribute call just before it found. Keep
    // each pair together, with no other lookup on the same element in between.
    if (MXmlItem* child = element.GetExistingSubItem(name); child != nullptr && child->HasAttribute(valueKey))
        found = &child->GetAttribute();
    else if (MStringAndHashT<24> const key(name); element.HasAttribute(key))
        found = &element.GetAttribute();
    if (found == nullptr)
        return 1.0;
    // A variant that already holds a number is read directly; only text and buffers go through the
    // locale-free parser.
    if (found->GetType() != MVariant::String && found->GetType() != MVariant::Buffer)
    {
        double const number = found->GetDouble();
        return std::isfinite(number) ? number : 1.0;
    }
    double v = 1.0;
    return ParseFinite(found->GetString(), v) ? v : 1.0;
}

} // namespace

// ---------------------------------------------------------------------------
// surround settings

void MAudioPlugin::MSurroundSettings::Store(MXmlStore& store)
{
    // The switches are saved as one text with a digit per channel, so four channels with the third
    // off give "1101". The attribute is written only when some channel is off.
    int const count = enabled.GetCount();
    MStringT<60> flags;
    if (store.IsSaving())
    {
        bool anyOff = false;
        for (int k = 0; k < count; ++k)
        {
            flags << (enabled[k] != 0 ? "1" : "0");
            anyOff = anyOff || enabled[k] == 0;
        }
        if (anyOff)
            store.Store("SurroundChannelsEnable", flags);
    }
    else
    {
        // An absent attribute means all channels are on, the counterpart of saving nothing in that
        // case. In a present text, any character other than '0' counts as on.
        static MStringAndHashT<24> const key("SurroundChannelsEnable");
        if (!store->HasAttribute(key))
            for (int k = 0; k < count; ++k)
                enabled[k] = 1;
        else
        {
            flags = store->GetAttribute().GetString();
            for (int k = 0; k < count && k < flags.GetLength(); ++k)
                enabled[k] = flags[k] != MChar(u'0') ? 1 : 0;
        }
    }
    int order = ambisonicsOrder;
    store.Store("AmbisonicsOrder", order, 0);
    // The order indexes a table of seven layouts.
    if (store.IsLoading())
        ambisonicsOrder = order < 0 ? 0 : (order > 6 ? 6 : order);

    MStringT<60> const volumesName("SurroundVolume");
    // Saving opens the child element through a nested store, while loading only looks for an
    // existing one and sets the volumes to 1.0 when there is none.
    if (store.IsSaving())
    {
        MXmlStore volumesStore(store, volumesName);
        volumesStore.StoreArrayOfTypes(volumes, MStringT<60>("Channel"), 0, 1.0);
    }
    else
    {
        MXmlItem* const element = store->GetExistingSubItem(volumesName);
        for (int k = 0; k < volumes.GetCount(); ++k)
            volumes[k] = element != nullptr ? LoadedVolume(*element, k) : 1.0;
    }
    store.RemoveChildIfEmpty(volumesName);
}

// ---------------------------------------------------------------------------
// global settings

void MAudioPlugin::StoreGlobal(MXmlStore& store)
{
    MCatchAll("MAudioPlugin::StoreGlobal",
              [&]
              {
                  // The default mode depends on the kind of plug-in. A mode equal to it is not
                  // written, so a state without the attribute loads as Surround in a sub-plugin
                  // and as LeftRight elsewhere.
                  int const fallback = IsSubPlugin() ? MChannelMode::Surround : MChannelMode::LeftRight;
                  static MStringAndHashT<24> const modeKey("ChannelMode");
                  if (store.IsSaving())
                  {
                      // An out-of-range mode is treated as 0 here, which keeps the index into
                      // Names valid. The member itself is not corrected.
                      int const mode = channelMode >= 0 && channelMode < MChannelMode::Count ? channelMode : 0;
                      if (mode != fallback)
                      {
                          MStringT<60> name(MChannelMode::Names[mode]);
                          store.Store(modeKey, name);
                      }
                  }
                  else if (!store->HasAttribute(modeKey))
                      channelMode = fallback;
                  else
                      channelMode = MChannelMode::ParseString(store->GetAttribute().GetString());

                  // The mode has to be settled before this test, since it decides whether the
                  // surround settings are stored at all.
                  if (channelMode > 10)
                      surround.Store(store);
                  if (store.IsLoading())
                  {
                      // When this older switch is present, it overrides whatever mode was read
                      // above.
                      static MStringAndHashT<24> const oldKey("EnableSurroundProcessing");
                      if (store->HasAttribute(oldKey))
                          channelMode =
                              store->GetAttribute().GetInt32() != 0 ? MChannelMode::Surround : MChannelMode::LeftRight;
                  }
                  // A stereo-only plug-in never keeps a surround mode.
                  if (!IsSubPlugin() && channelMode > 10 && defaultChannelCount < 3)
                      channelMode = MChannelMode::LeftRight;

                  // Settings behind an availability flag are neither written nor read when the
                  // flag is off, so the members then keep their current values.
                  if (bypassAvailable)
                  {
                      char on = bypass.IsOn() ? 1 : 0;
                      store.Store("Bypass", on, char(0));
                      if (store.IsLoading())
                          bypass.SetParameterEdited(on != 0 ? 1.0 : 0.0);
                      StoreSwitch(store, "SmartBypass", smartBypass, 1);
                  }
                  StoreNumber(store, MStringKey("MaxLFOBlockSizeOffline"), GetShared().maxLFOBlockSizeOffline, 2048);
                  StoreSwitch(store, "RandomizerCompensation", randomizerCompensation, 1);
                  if (agcAvailable)
                      StoreSwitch(store, "AGC", agc, 0);
                  if (limiterAvailable)
                      StoreSwitch(store, "Limiter", limiter, 0);
                  if (auditionDifferenceAvailable)
                      StoreSwitch(store, "AuditionDifference", auditionDifference, 0);
                  StoreSwitch(store, "EnableLatencyReporting", latencyReporting, 1);
                  StoreSwitch(store, "DisableOnSilence", disableOnSilence, 1);

                  StoreOversampling(store, "Upsampling", oversamplingNormal);
                  StoreOversampling(store, "UpsamplingOffline", oversamplingOffline);
                  char hq = hqOversampling.IsOn() ? 1 : 0;
                  store.Store("HQUpsampling", hq, char(1));
                  if (store.IsLoading())
                  {
                      hqOversampling.SetParameterEdited(hq != 0 ? 1.0 : 0.0);
                      // This runs after both oversampling parameters and the HQ switch are loaded,
                      // so the update does not see a mix of old and new settings.
                      UpdateOversamplingFactor();
                  }
                  StoreMainControllers(store);
              });
}

void MAudioPlugin::StoreMainControllers(MXmlStore& store)
{
    // Keys count from 1 while the arrays count from 0: entry 0 is "MC1" and entry 15 is "MC16".
    // Each controller has its own default from the table.
    int const* const defaults = MMIDIControllerID::MainControllerDefaults;
    for (int i = 0; i < 16; ++i)
    {
        MStringT<60> key("MC");
        key << MStringT<60>(i + 1);
        StoreNumber(store, MStringAndHashT<24>(key), mainControllers[i], defaults[i]);
    }
    // Without MPE main controllers, the "MCmpe" switches are neither saved nor loaded.
    if (!mpeMainControllers)
        return;
    for (int i = 0; i < 16; ++i)
    {
        MStringT<60> key("MCmpe");
        key << MStringT<60>(i + 1);
        char v = static_cast<char>(mainControllerMPE[i]);
        store.Store(MStringAndHashT<24>(key), v, char(0));
        if (store.IsLoading())
            mainControllerMPE[i] = static_cast<std::uint8_t>(v != 0 ? 1 : 0);
    }
}

// ---------------------------------------------------------------------------
// advanced settings

void MAudioPlugin::StoreAdvancedSettings(MXmlStore& store)
{
    // Block size, sinc and phase synchronisation live in this record, while the other switches
    // below are members of the plug-in itself.
    MPluginShared& record = GetShared();
    // A preset never changes the LFO block size or the parallelization.
    bool const keepMachineSettings = store.IsLoading() && store.IsPreset();
    if (!keepMachineSettings)
    {
        StoreNumber(store, MStringKey("MaxLFOBlockSize"), record.maxLFOBlockSize, 256);
        if (parallelizationAvailable)
            StoreSwitch(store, "Parallelization", parallelization, 0);
    }
    StoreSwitch(store, "SampleAccurateEvents", sampleAccurateEvents, 1);
    if (!IsSubPlugin() && (inputBusCount == 0 || hasModulationObjects))
        StoreSwitch(store, "MIDIThru", midiThru, 0);
    if (sincAvailable)
        StoreSwitch(store, "Sinc", record.sinc, 0);
    if (synchronizePhaseAvailable && !phaseSynchronisationHidden)
    {
        // Always written; an absent attribute leaves the switch as it is.
        char on = record.synchronizePhase ? 1 : 0;
        store.Store("SynchronizePhase", on);
        if (store.IsLoading())
            record.synchronizePhase = on != 0;
    }
}

void MAudioPlugin::StoreGUISettings() {}

// ---------------------------------------------------------------------------
// multiparameters-only state

void MAudioPlugin::StoreMultiParameters(MXmlStore& store, char)
{
    // A state without this child is loaded through the full Store instead, so a complete state is
    // accepted here too.
    MStringT<60> const mpName("MP");
    if (store.IsLoading() && !store.HasChild(mpName))
    {
        Store(store);
        return;
    }
    store.StoreNewParameterIDs();
    // Presets skip the global settings both when saving and when loading.
    if (!store.IsPreset())
        StoreGlobal(store);
    StoreAdvancedSettings(store);
    MXmlItem& mp = *store->GetSubItem(mpName);
    int const count = multiParameters.GetCount();
    // Value i sits at byte offset 8 * i and is identified by position alone, so reordering the
    // multiparameters changes what existing states mean.
    std::vector<unsigned char> bytes(static_cast<std::size_t>(count) * 8);
    if (store.IsSaving())
    {
        for (int i = 0; i < count; ++i)
            PutDouble(bytes.data() + 8 * i, multiParameters[i]->GetParameter().GetEditedValue());
        mp.SetValue(bytes.data(), static_cast<long long>(bytes.size()), 0);
        return;
    }
    // Only the doubles that are there, and only finite ones, are applied.
    int const got = count > 0 ? mp.GetValue(bytes.data(), static_cast<int>(bytes.size()), 0, 1) : 0;
    // The division drops an incomplete last value: 20 bytes give 2 doubles, and the remaining
    // multiparameters stay as they are.
    int const present = got / 8;
    bool const preset = store.IsPreset();
    // Marks the multiparameters that really received a value, so that the passes below leave the
    // skipped ones alone.
    std::vector<char> loaded(static_cast<std::size_t>(count), 0);
    for (int i = 0; i < present; ++i)
    {
        MMultiParameter& m = *multiParameters[i];
        double const v = GetDouble(bytes.data() + 8 * i);
        if (!m.IsLoadedFromValues(preset) || !std::isfinite(v))
            continue;
        m.SetLoadedValue(v);
        m.UpdateAfterLoading();
        loaded[static_cast<std::size_t>(i)] = 1;
    }
    // Processing starts only after all the values are in place. The second pass processes each one
    // again once the others have been notified and processed, in case its outcome depends on them.
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < count; ++i)
        {
            MMultiParameter& m = *multiParameters[i];
            // A multiparameter with controlsMPs set keeps its restored value but is neither
            // notified nor processed here.
            if (!loaded[static_cast<std::size_t>(i)] || m.controlsMPs)
                continue;
            if (pass == 0)
                m.NotifyValueChange();
            m.Process(false, true);
        }
    // Reached only after loading from the "MP" child; saving and the fallback to Store have
    // returned earlier. The flag is raised before Setup runs.
    SetBaseFlag(BaseFlagFlushRequested, true);
    Setup();
}
