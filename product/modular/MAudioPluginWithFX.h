#pragma once

#include <cstdint>

#include "containers/MList.h"
#include "core/MAudioPlugin.h"
#include "modular/MPluginDescriptor.h"
#include "parameters/MParameterBool.h"
#include "parameters/MParameterGain.h"
#include "text/MString.h"
#include "values/MValueGain.h"

// A plug-in that owns an ordered list of sub-plugins and makes them behave
// as parts of itself: each slot (MSubPlugin) owns one complete plug-in made
// by a factory, gives it a full name unique inside the host, publishes its
// parameters under that name with six meters of its own, and the host
// forwards its lifecycle (set-up, per-block update, voices, parameter-set
// updates, file lists) to every slot, combines their block-size limits and
// silence detection and receives their gain and level reports.
//
// The host and its slots change only under the plug-in's processing and store
// locks, which the callers take; the meter feeds run on the audio thread
// inside the block and allocate nothing.
class MAudioPluginWithFX : public MAudioPlugin
{
public:
    class MSubPlugin;

    // Bits of the sub-plugin flags.
    enum SubPluginFlag : std::uint8_t
    {
        // The slots' own parameters are published hidden from the host.
        SubPluginsHidden = 1u << 0,
        // Each slot's latency-changed event is chained to the host's.
        SubPluginsChainLatency = 1u << 1,
        // The meters are published and fed.
        SubPluginsMeters = 1u << 2
    };

    explicit MAudioPluginWithFX(MPluginCreateParams& params);
    ~MAudioPluginWithFX() override;

    // After every slot was set up; nothing here.
    virtual void Setup_AfterSubPlugins();

    void ProcessSpace(int count) override;
    void DestroyPlugin() override;
    void LoadUpdate() override;
    void LoadUpdateGUI() override;
    void Setup_Locked() override;
    void ProcessUpdate() override;
    void DestroyVoices() override;
    char UpdateParameterSet() override;
    void AddParameters() override;
    bool IsParameterAttached(MParameter& parameter) override;
    void GetAudioPluginList(MPointerList<MAudioPlugin, 0>& list) override;
    void DisableNeedReportLatency() override;
    void PerformDetectDisableOnSilenceAvailable() override;
    void UpdateMaxBlockSize() override;
    int GetSilenceDetectionSamples() override;
    bool IsFinishedReady() override;
    void GetMissingFileList(MStringList& list) override;
    bool RelocateMissingFiles(MHashMapStringToString& map, MProgressWindowOrBar& progress) override;
    void UpdateParameterSetRecursive() override;
    void DetectAssignable() override;
    // The minimum gain of the block reaches the reporting slot's gain
    // reduction meter. Audio thread.
    void ProcessGainReport(MAudioPlugin& source, float** gains, int samples, int channels) override;
    // The block's peak reaches the reporting slot's level-detector meter.
    // Audio thread.
    void ProcessLevelDetectorReport(MAudioPlugin& source, float** signal, int samples, int channels) override;

    // The base, a blank and the first n from 1 that no slot's full name
    // equals (letter case and diacritics ignored).
    MStringT<60> GetUniqueSubPluginFullName(MStringT<60> const& base) const;

    // Makes sub a child of this plug-in and copies the processing format to
    // it (with runSetup, sub's set-up runs). While this plug-in loads, sub's
    // registry is built by the load, not at sub's creation.
    void PrepareSlotPlugin(MAudioPlugin& sub, char chainLatencyEvent);
    void SetupSlotPlugin(MAudioPlugin& sub, char runSetup);

    int GetSubPluginCount() const { return subPlugins.GetCount(); }
    MSubPlugin& GetSubPlugin(int index) const { return *subPlugins[index]; }
    bool HasSubPluginFlag(std::uint8_t flag) const { return (subPluginFlags & flag) != 0; }

    MList<MSubPlugin, 0> subPlugins;
    std::uint8_t subPluginFlags = 0;
};

// One slot of a host: owns its plug-in (made by the factory with the host's
// creation parameters), its names and six meters. The slot appends itself to
// its host's list when constructed; the host deletes it. Main thread, except
// the meter feeds (audio thread).
class MAudioPluginWithFX::MSubPlugin : public MEventTarget
{
public:
    // Builds the slot: names, the plug-in from factory, its preparation as
    // the host's child, the entry in the host's list, the meters (unless the
    // host is an instrument) and the rename handler. A missing factory is
    // refused with "Module not found: " and the name; what the factory
    // throws propagates, and the slot does not exist.
    MSubPlugin(MAudioPluginWithFX& host, MStringT<60> const& typeName, MStringT<60> const& name,
               MPluginFactory factory);
    ~MSubPlugin() override;
    MSubPlugin(MSubPlugin const&) = delete;
    MSubPlugin& operator=(MSubPlugin const&) = delete;

    // The host's processing format copied to the plug-in, then its set-up.
    virtual void Setup();
    // The meters (when the host publishes them) under the section.
    virtual void AddParameters(MAudioPluginWithFX& host, MStringT<60> const& section);
    virtual bool IsRelevantForDisableOnSilence();
    virtual void OnRename();
    // The slot's part of its stored element: "Renamed" (only when set),
    // then the plug-in's own settings in the child "PluginSettings" (with
    // the archive's mode bits), which goes again when it stays empty.
    virtual void Store(MXmlStore& store);

    // Input and output meters from a block: √peak to the square-root meter,
    // 20 log10(max(peak, 1e-10)) to the dB meter. Nothing without buffers or
    // with the host's meters off. Audio thread.
    void ProcessMetersSrc(float** buffers, int samples, int channels);
    void ProcessMetersDst(float** buffers, int samples, int channels);
    // The input meters as ProcessMetersSrc sets them; true, with what their
    // update read and left (step), when they took one.
    bool ProcessMetersSrc(float** buffers, int samples, int channels, MAudioPluginBase::MeterPairStep& step);
    // The output meters as ProcessMetersDst sets them; true, with the peak
    // they took and what their update read and left (step), when they took
    // one.
    bool ProcessMetersDst(float** buffers, int samples, int channels, float& peak,
                          MAudioPluginBase::MeterPairStep& step);
    // The same for a stereo block whose peak magnitude is known already
    // (the largest of both channels', as the meters would find it).
    bool ProcessMetersDstOfPeak(float** buffers, int samples, float peak, MAudioPluginBase::MeterPairStep& step);
    // The output meters as ProcessMetersDstOfPeak sets them where their
    // update's result is step's (RepeatMetersStep): a module whose output is
    // its input (a unity stage, a copy) gives its output meters the peak its
    // input meters took, and where they also start from the values those
    // started from, they take the values those reached (step, what the
    // input meters' update read and left). True then; false, with nothing
    // changed, otherwise.
    bool RepeatMetersDst(float** buffers, int samples, float peak, MAudioPluginBase::MeterPairStep const& step);
    // The input meters as ProcessMetersSrc sets them, from the peak that
    // ProcessMetersDst took of the same samples (the grid's next module
    // reading the block its slot before wrote), and step, what that update
    // read and left: where these meters start from what those did, with
    // the same decay and fall, they take the values those reached.
    // True when step was what these meters took (no update of their own).
    bool ProcessMetersSrcOfPeak(float** buffers, int samples, float peak, MAudioPluginBase::MeterPairStep const& step);

    void OnRenameHandler(MOnNotifyParams& params);

    MAudioPlugin& GetPlugin() const { return *plugin; }

    MAudioPluginWithFX* host;
    MAudioPlugin* plugin = nullptr; // owned
    MStringT<60> typeName;
    MStringT<60> fullName;
    MStringT<60> name;
    std::uint8_t renamed = 0;
    MParameterBool enabled;
    MParameterVolumeSqrT<MValueVolumeSqr> metersIn;
    MParameterVolumeSqrT<MValueVolumeSqr> metersOut;
    MParameterVolumeSqrT<MValueVolumeSqr> metersLevelDetector;
    MParameterGainT<MValueGainCO> metersInDB;
    MParameterGainT<MValueGainCO> metersOutDB;
    MParameterGainT<MValueGainCO> metersGainReduction;

private:
    // Whether a block's meters are taken: buffers there and the host's
    // meters on.
    bool Metered(float* const* buffers) const;
};

// The meter steps a grid takes for every module and block, in line there.

inline bool MAudioPluginWithFX::MSubPlugin::Metered(float* const* buffers) const
{
    return buffers != nullptr && buffers[0] != nullptr && host->HasSubPluginFlag(SubPluginsMeters);
}

inline bool MAudioPluginWithFX::MSubPlugin::ProcessMetersDstOfPeak(float** buffers, int samples, float peak,
                                                                   MAudioPluginBase::MeterPairStep& step)
{
    if (!Metered(buffers))
        return false;
    plugin->UpdateGridMetersFromPeak(metersOut, metersOutDB, peak, samples, step);
    return true;
}

inline bool MAudioPluginWithFX::MSubPlugin::RepeatMetersDst(float** buffers, int samples, float peak,
                                                            MAudioPluginBase::MeterPairStep const& step)
{
    return Metered(buffers) && plugin->RepeatGridMetersStep(metersOut, metersOutDB, peak, samples, step);
}

inline bool MAudioPluginWithFX::MSubPlugin::ProcessMetersSrcOfPeak(float** buffers, int samples, float peak,
                                                                   MAudioPluginBase::MeterPairStep const& step)
{
    if (!Metered(buffers))
        return false;
    if (plugin->RepeatGridMetersStep(metersIn, metersInDB, peak, samples, step))
        return true;
    plugin->UpdateGridMetersFromPeak(metersIn, metersInDB, peak, samples);
    return false;
}
