/*
 * Makes a list of slots, each owning one plug-in, act as parts of a single host plug-in. A slot's
 * constructor creates its plug-in through the factory, has the host prepare it as a child and adds
 * itself to the host's list. The host's overrides then combine its own work with a walk over that
 * list, and the order between the two differs from method to method. Gain and level reports come
 * back from a plug-in through its subPluginIndex, which Setup_Locked assigns, and end in the
 * meters of its slot. The slot also takes peaks from audio blocks for its input and output meters,
 * and stores its rename flag with the plug-in's settings.
 */
#include "modular/MAudioPluginWithFX.h"

#include <cmath>
#include <limits>

#include "kernels/MArrayKernels.h"
#include "runtime/MException.h"
#include "xml/MXmlStore.h"
#include "text/MStringAndHash.h"

// ---------------------------------------------------------------------------
// host

MAudioPluginWithFX::MAudioPluginWithFX(MPluginCreateParams& params) : MAudioPlugin(params) {}

MAudioPluginWithFX::~MAudioPluginWithFX()
{
    // A slot's destructor calls back into the host to remove its listener, so the slots go here
    // while the host is still whole. After DestroyPlugin the list is already empty.
    subPlugins.Clear(false, true);
}

void MAudioPluginWithFX::Setup_AfterSubPlugins() {}

void MAudioPluginWithFX::ProcessSpace(int) {}

void MAudioPluginWithFX::DestroyPlugin()
{
    MAudioPlugin::DestroyPlugin();
    subPlugins.Clear(false, true);
}

// The slots load before the host's own update, so the host's step runs when its sub-plugins have
// finished theirs. ProcessUpdate takes the opposite order.
void MAudioPluginWithFX::LoadUpdate()
{
    for (int i = 0; i < subPlugins.GetCount(); ++i)
        subPlugins[i]->plugin->LoadUpdate();
    MAudioPlugin::LoadUpdate();
}

void MAudioPluginWithFX::LoadUpdateGUI()
{
    for (int i = 0; i < subPlugins.GetCount(); ++i)
        subPlugins[i]->plugin->LoadUpdateGUI();
    MAudioPlugin::LoadUpdateGUI();
}

void MAudioPluginWithFX::Setup_Locked()
{
    MAudioPlugin::Setup_Locked();
    for (int i = 0; i < subPlugins.GetCount(); ++i)
    {
        // Gain and level reports find their slot by this number, so it has to equal the position
        // in the list. Each set-up renumbers all slots.
        subPlugins[i]->plugin->subPluginIndex = i;
        subPlugins[i]->Setup();
    }
    Setup_AfterSubPlugins();
}

void MAudioPluginWithFX::ProcessUpdate()
{
    // One guard surrounds the whole pass: if the host or a slot throws, the slots after it get no
    // update in this call.
    MCatchAll("MAudioPluginWithFX::ProcessUpdate",
              [&]
              {
                  MAudioPlugin::ProcessUpdate();
                  for (int i = 0; i < subPlugins.GetCount(); ++i)
                      subPlugins[i]->plugin->ProcessUpdate();
              });
}

void MAudioPluginWithFX::DestroyVoices()
{
    for (int i = 0; i < subPlugins.GetCount(); ++i)
        subPlugins[i]->plugin->DestroyVoices();
    MAudioPlugin::DestroyVoices();
}

char MAudioPluginWithFX::UpdateParameterSet()
{
    char changed = MAudioPlugin::UpdateParameterSet();
    // Each slot is updated even when a change was already found; the flag only collects the
    // answers.
    for (int i = 0; i < subPlugins.GetCount(); ++i)
        if (subPlugins[i]->plugin->UpdateParameterSet() != 0)
            changed = 1;
    return changed;
}

void MAudioPluginWithFX::AddParameters()
{
    MAudioPlugin::AddParameters();
    // Room for every sub-plugin's records at once, as many as each one's
    // last build made: grown sub-plugin by sub-plugin, the records made so
    // far move at every power of two (a grid's registry holds thousands).
    int expected = automation.GetCount();
    for (int i = 0; i < subPlugins.GetCount(); ++i)
        expected += GetExpectedSubPluginRecordCount(*subPlugins[i]->plugin);
    ReserveAutomation(expected);
    for (int i = 0; i < subPlugins.GetCount(); ++i)
    {
        MSubPlugin& slot = *subPlugins[i];
        // The slot's meters come before the plug-in's own parameters, both under the slot's full
        // name. Changing this order, or the order of the slots, changes the order of the
        // registry's records.
        slot.AddParameters(*this, slot.fullName);
        AddSubPluginParameters(*slot.plugin, slot.fullName, HasSubPluginFlag(SubPluginsHidden) ? 1 : 0);
    }
}

bool MAudioPluginWithFX::IsParameterAttached(MParameter& parameter)
{
    if (MAudioPlugin::IsParameterAttached(parameter))
        return true;
    for (int i = 0; i < subPlugins.GetCount(); ++i)
        if (subPlugins[i]->plugin->IsParameterAttached(parameter))
            return true;
    return false;
}

void MAudioPluginWithFX::GetAudioPluginList(MPointerList<MAudioPlugin, 0>& list)
{
    list.Add(this);
    // Adds the direct sub-plugins only; a sub-plugin that is itself a host is listed, but its
    // slots are not.
    for (int i = 0; i < subPlugins.GetCount(); ++i)
        list.Add(subPlugins[i]->plugin);
}

void MAudioPluginWithFX::DisableNeedReportLatency()
{
    MAudioPlugin::DisableNeedReportLatency();
    for (int i = 0; i < subPlugins.GetCount(); ++i)
        subPlugins[i]->plugin->DisableNeedReportLatency();
}

void MAudioPluginWithFX::PerformDetectDisableOnSilenceAvailable()
{
    MAudioPlugin::PerformDetectDisableOnSilenceAvailable();
    // The slots can only take the ability away. If the base already refused, they are not asked,
    // and the first relevant slot that cannot sleep ends the search, leaving later slots
    // undetected in this call.
    if (!sleepOnSilenceAvailableActive)
        return;
    for (int i = 0; i < subPlugins.GetCount(); ++i)
    {
        MSubPlugin& slot = *subPlugins[i];
        if (!slot.IsRelevantForDisableOnSilence())
            continue;
        slot.plugin->PerformDetectDisableOnSilenceAvailable();
        if (!slot.plugin->sleepOnSilenceAvailableActive)
        {
            sleepOnSilenceAvailableActive = false;
            return;
        }
    }
}

void MAudioPluginWithFX::UpdateMaxBlockSize()
{
    MCatchAll("MAudioPluginWithFX::UpdateMaxBlockSize",
              [&]
              {
                  MAudioPlugin::UpdateMaxBlockSize();
                  // The result is the smallest limit of the host and its slots, and at least 1: a
                  // host at 512 with slots at 256 and 1024 gets 256, and a slot reporting 0 gives
                  // 1.
                  int size = effectiveMaxBlockSize;
                  for (int i = 0; i < subPlugins.GetCount(); ++i)
                      if (subPlugins[i]->plugin->maxBlockSize < size)
                          size = subPlugins[i]->plugin->maxBlockSize;
                  effectiveMaxBlockSize = size > 1 ? size : 1;
              });
}

int MAudioPluginWithFX::GetSilenceDetectionSamples()
{
    // Takes the longest time among the relevant slots, not their sum, and 0 when there are none.
    // The base's own value is not asked for.
    int samples = 0;
    for (int i = 0; i < subPlugins.GetCount(); ++i)
        if (subPlugins[i]->IsRelevantForDisableOnSilence())
        {
            int const n = subPlugins[i]->plugin->GetSilenceDetectionSamples();
            if (n > samples)
                samples = n;
        }
    return samples;
}

bool MAudioPluginWithFX::IsFinishedReady()
{
    for (int i = 0; i < subPlugins.GetCount(); ++i)
    {
        // A slot that is irrelevant, disabled or bypassed cannot hold the host back, so only slots
        // that take part are asked. With no such slot the answer is true.
        MSubPlugin& slot = *subPlugins[i];
        if (slot.IsRelevantForDisableOnSilence() && slot.enabled.IsOn() && !slot.plugin->bypass.IsOn() &&
            !slot.plugin->IsFinishedReady())
            return false;
    }
    return true;
}

void MAudioPluginWithFX::GetMissingFileList(MStringList& list)
{
    for (int i = 0; i < subPlugins.GetCount(); ++i)
        subPlugins[i]->plugin->GetMissingFileList(list);
}

bool MAudioPluginWithFX::RelocateMissingFiles(MHashMapStringToString& map, MProgressWindowOrBar& progress)
{
    // The sum of the results, as a count of plug-ins that relocated files.
    int relocated = 0;
    // Each plug-in is called whatever the earlier ones returned. A logical or that stops at the
    // first success would leave the files of later slots unrelocated.
    for (int i = 0; i < subPlugins.GetCount(); ++i)
        relocated += subPlugins[i]->plugin->RelocateMissingFiles(map, progress) ? 1 : 0;
    return relocated != 0;
}

void MAudioPluginWithFX::UpdateParameterSetRecursive()
{
    for (int i = 0; i < subPlugins.GetCount(); ++i)
        subPlugins[i]->plugin->RequestUpdateParameterSet(1);
    RequestUpdateParameterSet(0);
}

void MAudioPluginWithFX::DetectAssignable()
{
    MAudioPlugin::DetectAssignable();
    for (int i = 0; i < subPlugins.GetCount(); ++i)
        subPlugins[i]->plugin->DetectAssignable();
}

void MAudioPluginWithFX::ProcessGainReport(MAudioPlugin& source, float** gains, int samples, int channels)
{
    // A source whose index lies outside the list is ignored, which covers an empty list and a
    // negative index.
    int const index = source.subPluginIndex;
    if (subPlugins.GetCount() == 0 || index < 0 || index >= subPlugins.GetCount())
        return;
    // Starting at 1 means that only reductions count: gains of 0.9, 0.5 and 1.2 give 0.5, while
    // gains of 1 and above, or no gains at all, give 1. Null channels are skipped.
    float g = 1.0f;
    if (gains != nullptr)
        for (int c = 0; c < channels; ++c)
            if (gains[c] != nullptr)
                for (int i = 0; i < samples; ++i)
                    if (gains[c][i] < g)
                        g = gains[c][i];
    MSubPlugin& slot = *subPlugins[index];
    slot.plugin->UpdateMeterGRParameter(slot.metersGainReduction, g, samples);
}

void MAudioPluginWithFX::ProcessLevelDetectorReport(MAudioPlugin& source, float** signal, int samples, int channels)
{
    int const index = source.subPluginIndex;
    if (subPlugins.GetCount() == 0 || index < 0 || index >= subPlugins.GetCount())
        return;
    // Takes the largest magnitude over all channels, so the sign does not matter: samples of -0.8
    // and 0.5 give 0.8. A missing signal still updates the meter, with 0.
    float level = 0.0f;
    if (signal != nullptr)
        for (int c = 0; c < channels; ++c)
            if (signal[c] != nullptr)
                for (int i = 0; i < samples; ++i)
                    if (std::fabs(signal[c][i]) > level)
                        level = std::fabs(signal[c][i]);
    MSubPlugin& slot = *subPlugins[index];
    slot.plugin->UpdateMeterParameter(slot.metersLevelDetector, level, samples);
}

// Tries the numbers upwards from 1 and returns the first free one: with "Delay 1" and "Delay 3"
// taken, "Delay" gives "Delay 2". The loop ends because the list is finite. The base is never
// returned without a number.
MStringT<60> MAudioPluginWithFX::GetUniqueSubPluginFullName(MStringT<60> const& base) const
{
    for (long long n = 1;; ++n)
    {
        MStringT<60> candidate(base);
        candidate << " " << MStringT<60>(n);
        bool taken = false;
        for (int i = 0; i < subPlugins.GetCount() && !taken; ++i)
            taken = MStringT<60>::CompareStrings(subPlugins[i]->fullName, 0, candidate, 0, 0x7FFFFFFF) == 0;
        if (!taken)
            return candidate;
    }
}

void MAudioPluginWithFX::PrepareSlotPlugin(MAudioPlugin& sub, char)
{
    // The parent, the shared state and the flags are set before InitializePlugin, so the plug-in
    // initialises already knowing that it is a child. It is not yet in the host's list at this
    // point, as the slot adds itself afterwards.
    sub.parent = this;
    sub.SetShared(&GetShared());
    sub.SetPluginFlag(FlagSubPlugin, true);
    sub.undoEnabled = 0;
    sub.instrument = instrument;
    if (HasPluginFlag(FlagSharesHostLocks))
        sub.SetPluginFlag(FlagSharesHostLocks, true);
    // A slot filled while this plug-in loads (a grid places its modules only
    // then) gets its registry from the load: the plug-in's own load and this
    // plug-in's parameter-set update at the end of its load each build it,
    // and the first would only set aside one built at its creation. A grid
    // of modules builds each module's thousands of records once fewer.
    bool const deferred = HasBaseFlag(BaseFlagInitialising);
    // The deferral covers only the two initialising calls and is lifted right after them, so that
    // a later build of the registry is not held back.
    if (deferred)
        sub.SetBaseFlag(BaseFlagRegistryDeferred, true);
    sub.InitializePlugin();
    sub.AfterInitializePlugin();
    if (deferred)
        sub.SetBaseFlag(BaseFlagRegistryDeferred, false);
    AddListener(&sub);
}

void MAudioPluginWithFX::SetupSlotPlugin(MAudioPlugin& sub, char runSetup)
{
    // The core's copy of the processing format, the rate the plug-in's own
    // set-up needs among it.
    SetupSubPlugin(sub, runSetup);
}

// ---------------------------------------------------------------------------
// slot

namespace
{

// A dB meter: range minimum .. 0, starting at its default.
void DeclareDecibelMeter(MParameterGainT<MValueGainCO>& meter, char const* name, double minimum, double start)
{
    meter.value.SetMinimum(minimum);
    meter.value.SetMaximum(0.0);
    meter.value.SetDefaultValue(start);
    meter.value.SetValue(start);
    meter.value.OnRangeChanged();
    meter.SetD(nullptr, name, "~", "");
}

} // namespace

MAudioPluginWithFX::MSubPlugin::MSubPlugin(MAudioPluginWithFX& host_, MStringT<60> const& typeName_,
                                           MStringT<60> const& name_, MPluginFactory factory)
    : host(&host_), typeName(typeName_), fullName(typeName_), name(name_)
{
    // Checked before anything is created, so there is nothing to undo when this throws.
    if (factory == nullptr)
    {
        MStringT<60> text("Module not found: ");
        text << name_;
        throw MException(text);
    }
    MPluginCreateParams params = host->GetCreateParams();
    // The factory returns a reference; from here on the slot owns the object and has to delete it.
    plugin = &factory(params);
    try
    {
        host->PrepareSlotPlugin(*plugin, host->HasSubPluginFlag(SubPluginsChainLatency) ? 1 : 0);
        host->subPlugins.Add(this);
    }
    catch (...)
    {
        // A destructor does not run for an object whose constructor throws, so the event
        // connections and the plug-in are released here by hand before the exception goes on.
        Clear();
        delete plugin;
        throw;
    }
    // In an instrument host the meters stay undeclared, and AddParameters leaves early for the
    // same hosts, so they are never published there.
    if (!host->instrument)
    {
        metersIn.SetD(nullptr, "Meters - In", "~", "");
        DeclareDecibelMeter(metersInDB, "Meters - In dB", -80.0, -80.0);
        metersOut.SetD(nullptr, "Meters - Out", "~", "");
        DeclareDecibelMeter(metersOutDB, "Meters - Out dB", -80.0, -80.0);
        // Rests at the top of its range, where 0 dB means no reduction, while the level meters
        // above rest at the bottom, -80 dB.
        DeclareDecibelMeter(metersGainReduction, "Meters - Gain reduction", -40.0, 0.0);
        metersLevelDetector.SetD(nullptr, "Meters - Level detector", "~", "");
    }
    plugin->renameEvent.Add(this, &MSubPlugin::OnRenameHandler);
}

MAudioPluginWithFX::MSubPlugin::~MSubPlugin()
{
    // The handlers go before the plug-in whose events hold them.
    Clear();
    if (plugin != nullptr)
    {
        // An exception leaving a destructor would end the program, so the plug-in's shutdown is
        // guarded. The listener is then removed and the plug-in deleted even if the shutdown
        // failed.
        MCatchAll("MAudioPluginWithFX::MSubPlugin::~MSubPlugin", [&] { plugin->DestroyPlugin(); });
        host->RemoveListener(plugin);
        delete plugin;
    }
}

void MAudioPluginWithFX::MSubPlugin::Setup()
{
    host->SetupSlotPlugin(*plugin, 1);
}

void MAudioPluginWithFX::MSubPlugin::AddParameters(MAudioPluginWithFX& host_, MStringT<60> const& section)
{
    if (host_.instrument || !host_.HasSubPluginFlag(SubPluginsMeters))
        return;
    host_.AddParameter(metersIn, section);
    host_.AddParameter(metersInDB, section);
    host_.AddParameter(metersOut, section);
    host_.AddParameter(metersOutDB, section);
    // The last two meters are published only for plug-ins that send the matching report; for
    // others they would never move.
    if (plugin->reportsGainReduction)
        host_.AddParameter(metersGainReduction, section);
    if (plugin->reportsLevelDetector)
        host_.AddParameter(metersLevelDetector, section);
}

bool MAudioPluginWithFX::MSubPlugin::IsRelevantForDisableOnSilence()
{
    // Instruments are left out of the host's silence handling: sleep detection, the detection time
    // and the finished test all skip them.
    return !plugin->instrument;
}

void MAudioPluginWithFX::MSubPlugin::OnRename()
{
    // Remembered so that Store can write it with the slot. The flag is not cleared here by a later
    // rename.
    renamed = 1;
    host->InvalidateEditor();
}

void MAudioPluginWithFX::MSubPlugin::OnRenameHandler(MOnNotifyParams&)
{
    OnRename();
}

namespace
{
// The largest |x[i]| over the first channels of buffers (a NaN never
// counts; 0 for none), two channels a call of the array kernel (a last odd
// channel paired with itself); the maximum does not depend on the order it
// is taken in. Out of line, so that the usual block's caller saves no
// registers for the loop.
[[gnu::noinline]] float PeakMagnitudeOfAnyBlock(float* const* buffers, int channels, int n)
{
    float peak = 0.0f;
    // Steps by pairs: five channels take three calls, with channels 0 and 1, 2 and 3, then 4 and
    // 4. Without channels the loop does not run and the peak stays 0.
    for (int c = 0; c < channels; c += 2)
    {
        float const m = MArray_MaxMagnitudePair_FloatPtr(buffers[c], buffers[c + 1 < channels ? c + 1 : c], n);
        peak = m > peak ? m : peak;
    }
    return peak;
}

float PeakMagnitude(float* const* buffers, int channels, int n)
{
    // The usual block, a stereo pair, in one call.
    if (channels == 2)
        return MArray_MaxMagnitudePair_FloatPtr(buffers[0], buffers[1], n);
    return PeakMagnitudeOfAnyBlock(buffers, channels, n);
}
} // namespace

void MAudioPluginWithFX::MSubPlugin::ProcessMetersSrc(float** buffers, int samples, int channels)
{
    // Metered tests only the first channel's pointer, so a caller that passes it must supply a
    // valid buffer for each of the other channels too.
    if (Metered(buffers))
        plugin->UpdateGridMetersFromPeak(metersIn, metersInDB, PeakMagnitude(buffers, channels, samples), samples);
}

bool MAudioPluginWithFX::MSubPlugin::ProcessMetersSrc(float** buffers, int samples, int channels,
                                                      MAudioPluginBase::MeterPairStep& step)
{
    if (!Metered(buffers))
        return false;
    // The step filled here can be handed to RepeatMetersDst when the module's output equals its
    // input, which saves working out the same meter update again.
    plugin->UpdateGridMetersFromPeak(metersIn, metersInDB, PeakMagnitude(buffers, channels, samples), samples, step);
    return true;
}

void MAudioPluginWithFX::MSubPlugin::ProcessMetersDst(float** buffers, int samples, int channels)
{
    if (Metered(buffers))
        plugin->UpdateGridMetersFromPeak(metersOut, metersOutDB, PeakMagnitude(buffers, channels, samples), samples);
}

bool MAudioPluginWithFX::MSubPlugin::ProcessMetersDst(float** buffers, int samples, int channels, float& peak,
                                                      MAudioPluginBase::MeterPairStep& step)
{
    // On false, neither peak nor step has been written, so the caller must not use them.
    if (!Metered(buffers))
        return false;
    // Given back so that the next module reading the same samples can pass it to
    // ProcessMetersSrcOfPeak without searching the block again.
    peak = PeakMagnitude(buffers, channels, samples);
    plugin->UpdateGridMetersFromPeak(metersOut, metersOutDB, peak, samples, step);
    return true;
}

void MAudioPluginWithFX::MSubPlugin::Store(MXmlStore& store)
{
    static constexpr MStringKey RenamedKey("Renamed");
    // The same method serves saving and loading: the flag travels through a copy that the store
    // may change, and the result is brought back to 0 or 1. A missing entry counts as not renamed.
    char flag = static_cast<char>(renamed);
    store.Store(RenamedKey, flag, char(0));
    renamed = static_cast<std::uint8_t>(flag != 0 ? 1 : 0);
    MStringT<60> const settingsName("PluginSettings");
    {
        // The inner block closes the child store before RemoveChildIfEmpty looks at the element,
        // so the settings are complete when it is judged empty or not.
        MXmlStore settings(store, settingsName);
        plugin->StoreAndUpdateSubPlugin(settings);
    }
    store.RemoveChildIfEmpty(settingsName);
}
