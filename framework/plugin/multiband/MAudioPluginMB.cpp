/*
 * Builds and rebuilds the band-splitting crossover of a multiband plug-in, and reports latency,
 * tail and sleep readiness for the bands and the master as a whole. Crossover handlers mark a
 * change as pending and queue OnCrossoverRebuild, which takes the locks and goes through
 * ReInitializeCrossover to InitCrossover; set-up joins that path at ReInitializeCrossover. The
 * result is left in crossoverInUse and crossoverLatency, which the reports read. activeBandCount
 * selects the first bands, so bandPlugins may hold more than run. Band limits are stored as log10
 * of a frequency, and the types that do not split by frequency rescale that same number.
 */
#include "multiband/MAudioPluginMB.h"

#include <algorithm>
#include <cmath>

#include "events/MTryLocker.h"
#include "runtime/MException.h"
#include "threads/MLock.h"
#include "xml/MXmlStore.h"

char const* const MAudioPluginMB::MCrossoverType::Names[MAudioPluginMB::MCrossoverType::Count] = {
    "Analog",   "Analog LP", "Linear-phase",    "Hybrid", "Level",      "Panorama",   "Mid/Side",
    "Parallel", "Spectrum",  "Tonal/Transient", "Serial", "Reserved 2", "Reserved 3", "Reserved 4"};

namespace
{
// Default band edges in Hz per band count.
constexpr double DefaultLimits[7][5] = {
    {0, 0, 0, 0, 0},         {0, 0, 0, 0, 0},           {1000, 0, 0, 0, 0},          {200, 2000, 0, 0, 0},
    {200, 1000, 5000, 0, 0}, {100, 500, 2000, 8000, 0}, {100, 300, 1000, 3000, 8000}};

// The floor of the squared positions, the single-precision 0.0001.
constexpr double LevelFloor = static_cast<double>(0.0001f);

// Writes the clamped number as both the edited and the processing value, so that a rebuild reading
// GetProcessingValue straight afterwards already works with it.
template <class P>
void SetEditedAndProcessing(P& parameter, double x)
{
    x = std::clamp(x, static_cast<double>(parameter.value.GetMinimum()),
                   static_cast<double>(parameter.value.GetMaximum()));
    parameter.value.SetValue(x);
    *parameter.GetProcessingValuePtr() = x;
}
} // namespace

MAudioPluginMB::MAudioPluginMB(MPluginCreateParams& params)
    : MAudioPlugin(params), limitVolumeText(MValueVolumeSqr::Storage(0.0), 0.0, 1.0),
      limitPercentText(MValuePercents::Storage(0.0), 0.0, 1.0),
      limitPanoramaText(MValuePanorama::Storage(0.0), -1.0, 1.0)
{
    // rebuildRequest queues this event, so the handler has to be attached before the first
    // RequestCrossoverRebuild.
    rebuildEvent.Add(this, &MAudioPluginMB::OnCrossoverRebuild);
}

MAudioPluginMB::~MAudioPluginMB()
{
    try
    {
        // Parameters go first, while the master and the bands still exist. If this throws, the
        // next two lines are skipped and the members' own destructors free the plug-ins.
        ClearParameters();
        masterPlugin.reset();
        bandPlugins.clear();
    }
    catch (MException const&)
    {
    }
    catch (...)
    {
        MReportUnexpectedException("MAudioPluginMB::~MAudioPluginMB");
    }
}

void MAudioPluginMB::SetMasterPlugin(std::unique_ptr<MAudioPlugin> master)
{
    // A previous master is destroyed by this assignment, so no block may be running in it. Null
    // leaves the plug-in without a master.
    masterPlugin = std::move(master);
    if (masterPlugin != nullptr)
    {
        masterPlugin->basic = true;
        masterPlugin->parent = this;
        masterPlugin->SetPluginFlag(FlagSubPlugin, true);
    }
}

// ---------------------------------------------------------------------------
// lifecycle

int MAudioPluginMB::CreateDefaultBands(int bands, char resetBands)
{
    int const n = GetBandPluginCount();
    // Limited by the band plug-ins that exist and by the table: asking for 5 with 3 plug-ins gives
    // 3, and with none the result is still 1.
    bands = std::clamp(bands, 1, std::min(n > 0 ? n : 1, 6));
    // The row of a band count holds one edge fewer than bands, stored as log10: for 3 bands, 200
    // and 2000 Hz become about 2.301 and 3.301. The loop bound keeps clear of the padding zeros,
    // whose logarithm would be minus infinity.
    if (bands >= 2)
        for (int i = 0; i <= bands - 2 && i < static_cast<int>(bandLimits.size()); ++i)
            SetEditedAndProcessing(*bandLimits[static_cast<std::size_t>(i)], std::log10(DefaultLimits[bands][i]));
    for (int i = 0; i < bands && i < n; ++i)
    {
        std::size_t const k = static_cast<std::size_t>(i);
        SetEditedAndProcessing(*bandGains[k], 0.0);
        SetEditedAndProcessing(*bandPans[k], 0.0);
        bandMutes[k]->SetParameterEdited(0.0);
        bandBypasses[k]->SetParameterEdited(0.0);
        // While no default state is held, the band plug-in keeps its present settings even if a
        // reset was asked for.
        if (resetBands && defaultBandSettings.GetAttributeCount() + defaultBandSettings.GetSubItemCount() > 0)
        {
            MXmlStore load(defaultBandSettings, false);
            bandPlugins[k]->Store(load);
        }
    }
    // InitCrossover and the reports take their band count from here, so a crossover designed for
    // another count needs a rebuild to match.
    activeBandCount = bands;
    return bands;
}

MAudioPluginMB::MCrossoverType::Enum MAudioPluginMB::GetCrossoverTypeInUse() const
{
    int const type = std::clamp(crossoverType.GetIndex(), 0, static_cast<int>(MCrossoverType::Serial));
    return static_cast<MCrossoverType::Enum>(type);
}

int MAudioPluginMB::NearestPowerOfTwo(int v)
{
    if (v < 3)
        return v;
    // p ends as the first power of two not below v, and half is the one under it. For 1500 these
    // are 2048 and 1024, at distances 548 and 476, so 1024 wins; 1536 lies midway and also gives
    // 1024. The wide type lets p grow past 2^30 without overflow.
    long long p = 1;
    while (p < v)
        p <<= 1;
    long long const half = p / 2;
    return static_cast<int>(std::llabs(p - v) < std::llabs(half - v) ? p : half);
}

int MAudioPluginMB::FIRTapCount(int type, int slope, double rate)
{
    if (type == MCrossoverType::AnalogLP)
    {
        // Slope indices up to 4 share 2048 taps at 48 kHz, and each further index adds 2048 before
        // rounding: 5 gives 4096, 6 gives 6144, a tie that falls to 4096, and 7 gives 8192.
        // Scaling by the rate keeps the filter's duration roughly constant.
        double const v = (std::max(slope, 4) * 2048.0 - 6144.0) * rate / 48000.0;
        return NearestPowerOfTwo(static_cast<int>(std::nearbyint(v)));
    }
    // 2048 taps at 48 kHz and 4096 at 96 kHz; 44.1 kHz gives 1882, which rounds to 2048.
    return NearestPowerOfTwo(static_cast<int>(std::nearbyint(0.042666666666666665 * rate)));
}

int MAudioPluginMB::SpectralFFTSize(double rate, double resolution)
{
    // Rounding makes the resolution act in five steps: at 48 kHz, 0 gives 512, 0.5 gives 2048 and
    // 1 gives 8192.
    double const exponent = std::nearbyint(4.0 * resolution) + 9.0;
    return NearestPowerOfTwo(static_cast<int>(std::nearbyint(rate / 48000.0 * std::exp2(exponent))));
}

void MAudioPluginMB::ComputeLevelThresholds(double* thresholds) const
{
    for (int i = 0; i + 1 < activeBandCount; ++i)
    {
        // Maps the edge to a position, 0 at 20 Hz and 1 at 20 kHz, then squares it and converts it
        // to decibels. An edge at 1000 Hz has position 0.566, square 0.321 and threshold of about
        // -9.9 dB. The floor ends the scale at -80 dB, where an edge near 20 Hz would otherwise
        // run towards minus infinity.
        double const p = bandLimits[static_cast<std::size_t>(i)]->GetProcessingValue() / 3.0 - 0.4336766652213271;
        thresholds[i] = std::log(std::max(p * p, LevelFloor)) * 8.685889638065037;
    }
}

// Here type is what was asked for and t is what will run. crossoverInUse is written last, because
// the Analog branch still compares the previous type with t. States are resized and freed on the
// way, so no block may run meanwhile.
void MAudioPluginMB::InitCrossover(MCrossoverType::Enum type, char reset)
{
    int const bands = activeBandCount;
    int const states = std::max(inputBusCount, 1) * std::max(channelSlots, 1);
    int const block = std::max(std::max(maxBlockSize, effectiveMaxBlockSize), 1);
    crossoverRebuilds.fetch_add(1, std::memory_order_relaxed);
    // A single band needs no splitting, so states and latency are dropped for every type. The
    // return also skips the limit texts, which wait for a rebuild with at least two bands.
    if (bands <= 1)
    {
        iirStates.clear();
        firStates.clear();
        spectralCrossovers.clear();
        crossoverLatency = 0;
        crossoverInUse = type;
        requestedType.store(type, std::memory_order_release);
        return;
    }
    double x[8] = {};
    for (int i = 0; i + 1 < bands; ++i)
        x[i] = bandLimits[static_cast<std::size_t>(i)]->GetProcessingValue();
    // Without a valid sample rate the design falls back to 44100 Hz, so the filter formulas do not
    // receive 0.
    double const rate = sampleRate >= 1.0 ? sampleRate : 44100.0;
    int t = type;
    if (t <= MCrossoverType::Hybrid)
    {
        spectralCrossovers.clear();
        int const m = std::clamp(crossoverAnalogMode.GetIndex(), 0, MCrossoverGeneralizedType::Count - 1);
        // The first two analog slopes run as plain Analog, which needs no FIR and adds no latency.
        if (t == MCrossoverType::AnalogLP && m <= 1)
            t = MCrossoverType::Analog;
        double f[8] = {};
        for (int i = 0; i + 1 < bands; ++i)
            f[i] = std::clamp(std::pow(10.0, x[i]), 20.0, 20000.0);
        auto const slope = static_cast<MCrossoverGeneralizedType::Enum>(m);
        if (t == MCrossoverType::Analog)
        {
            crossoverLatency = 0;
            // Has to be evaluated before Initialize, which overwrites the band count and slope
            // compared here; afterwards those two tests would hold for any design. Empty
            // iirStates, left behind by the other types, also make it false.
            bool const sameDesign = static_cast<int>(iirStates.size()) == states && crossoverInUse == t &&
                                    iirCrossover.GetBandCount() == bands && iirCrossover.GetType() == slope;
            iirCrossover.Initialize(bands, f, rate, slope);
            // An edge change keeps the states of the design (coefficients
            // only, nothing allocated); anything else sizes them afresh.
            if (!sameDesign || reset)
            {
                iirStates.resize(static_cast<std::size_t>(states));
                for (auto& state : iirStates)
                {
                    if (reset)
                        state.Clear();
                    iirCrossover.Reserve(state, block);
                }
            }
            firStates.clear();
        }
        else
        {
            if (firCrossover == nullptr)
                firCrossover = std::make_unique<MCrossoverFIRFFT<float>>();
            int const taps = FIRTapCount(t, m, rate);
            if (t == MCrossoverType::AnalogLP)
            {
                // The analog design comes first because the FIR is derived from it.
                iirCrossover.Initialize(bands, f, rate, slope);
                firCrossover->InitializeByCrossover(bands, iirCrossover, taps);
            }
            else
                firCrossover->Initialize(bands, f, rate, taps, t == MCrossoverType::Hybrid ? 1 : 0);
            crossoverLatency = firCrossover->GetLatency();
            // With the IIR states gone, a later return to Analog fails the sameDesign test and
            // sizes them anew, whatever design iirCrossover holds by then.
            iirStates.clear();
            // Every new design gets fresh states: states of another design
            // would meet filters of another size.
            firStates.resize(static_cast<std::size_t>(states));
            for (auto& state : firStates)
            {
                if (state == nullptr)
                    state = std::make_unique<MCrossoverFIRFFT<float>::State>();
                firCrossover->PrepareState(*state, block);
            }
        }
    }
    else
    {
        iirStates.clear();
        firStates.clear();
        // Types after Parallel keep the existing objects, so a new resolution or slope initializes
        // them again below instead of creating others.
        if (t <= MCrossoverType::Parallel)
            spectralCrossovers.clear();
        if (t == MCrossoverType::Parallel || t == MCrossoverType::Serial)
            crossoverLatency = 0;
        else
        {
            double positions[8] = {};
            for (int i = 0; i + 1 < bands; ++i)
                positions[i] = x[i] / 3.0 - 0.4336766652213271;
            double thresholds[8] = {};
            ComputeLevelThresholds(thresholds);
            double const w = levelCrossoverSlope.GetProcessingValue();
            // The cube leaves finer control at the soft end: 0 gives 0.1, 0.5 gives 1.35 and 1
            // gives 10.1. The added 0.1 keeps the steepness above zero.
            double const steepness = 10.0 * w * w * w + 0.1;
            if (t == MCrossoverType::Level)
            {
                crossoverLatency = 0;
                levelCrossover.Initialize(bands, thresholds, steepness);
            }
            else if (t == MCrossoverType::Panorama || t == MCrossoverType::MidSide)
            {
                crossoverLatency = 0;
                panoramaCrossover.Initialize(bands, positions, t == MCrossoverType::MidSide ? 1 : 0);
                if (reset)
                    for (int b = 0; b < bands; ++b)
                        panoramaCrossover.Process<float>(b, nullptr, nullptr, nullptr, nullptr, 0);
            }
            else
            {
                int const buses = std::max(inputBusCount, 1);
                // One object per input bus, which is told its channel count, whereas IIR and FIR
                // states exist per bus and channel slot.
                spectralCrossovers.resize(static_cast<std::size_t>(buses));
                double const r = crossoverSpectralResolution.GetProcessingValue();
                int const size = SpectralFFTSize(rate, r);
                double const g = crossoverSmoothing.GetProcessingValue();
                for (auto& crossover : spectralCrossovers)
                {
                    if (crossover == nullptr)
                        crossover = std::make_unique<MCrossoverSpectral>();
                    MCrossoverSpectral::Settings settings;
                    // 0 for Spectrum and 1 for TonalTransient, which relies on the two being
                    // neighbours in the enum.
                    settings.mode = t - MCrossoverType::Spectrum;
                    settings.channelCount = std::max(dspChannels, 1);
                    settings.channelStride = std::max(channelSlots, 1);
                    settings.sampleRate = rate;
                    settings.bandCount = bands;
                    settings.fftSize = size;
                    settings.overlap = 0.3 * r + 0.6;
                    for (int i = 0; i + 1 < bands; ++i)
                        settings.thresholds.Add(thresholds[i]);
                    settings.steepness = steepness;
                    settings.toneSlope = crossoverTone.GetProcessingValue();
                    // Proportional to the FFT size: a smoothing of 0.5 with a size of 2048 gives
                    // 128, and 1 gives a quarter of the size.
                    settings.smoothing = static_cast<int>(std::nearbyint(g * g * 0.25 * size));
                    settings.transientTime = crossoverTransientResolution.GetProcessingValue();
                    settings.transientRelease = crossoverTransientRelease.GetProcessingValue();
                    crossover->Initialize(settings);
                }
                crossoverLatency = size;
            }
        }
    }
    // The two stored types can differ: AnalogLP with one of the first two slopes leaves Analog in
    // crossoverInUse and AnalogLP in requestedType. The reports go by the first.
    crossoverInUse = t;
    requestedType.store(type, std::memory_order_release);
    if (limitTextType != type)
        ApplyLimitTexts(type);
}

void MAudioPluginMB::ApplyLimitTexts(int type)
{
    // Stays null for the types up to Hybrid, whose limits are frequencies; for the others the same
    // stored number reads as a level, a panorama position or a percentage.
    MValue* text = nullptr;
    if (type == MCrossoverType::Level || type == MCrossoverType::Spectrum)
        text = &limitVolumeText;
    else if (type == MCrossoverType::Panorama)
        text = &limitPanoramaText;
    else if (type == MCrossoverType::MidSide || type == MCrossoverType::Parallel ||
             type == MCrossoverType::TonalTransient || type >= MCrossoverType::Serial)
        text = &limitPercentText;
    for (auto& limit : bandLimits)
        limit->SetTextValue(text);
    limitTextType = type;
}

bool MAudioPluginMB::RebuildsInPlace(int type)
{
    // Left out are the FIR and spectral types, whose rebuild creates or resizes objects.
    return type == MCrossoverType::Analog || type == MCrossoverType::Level || type == MCrossoverType::Panorama ||
           type == MCrossoverType::MidSide || type == MCrossoverType::Parallel || type == MCrossoverType::Serial;
}

void MAudioPluginMB::ReInitializeCrossover(char, char reset)
{
    try
    {
        MLockerT<1> lock(GetAutomationLock(), true, 1);
        // Cleared before the rebuild, not after it: a change that arrives while InitCrossover runs
        // sets the mark again and gets its own rebuild, where a later clear would wipe it out.
        bool const pending = crossoverPending.exchange(false, std::memory_order_acq_rel);
        try
        {
            InitCrossover(GetCrossoverTypeInUse(), reset);
        }
        catch (...)
        {
            // The change is not lost: the next chance runs it again.
            if (pending)
                crossoverPending.store(true, std::memory_order_release);
            throw;
        }
    }
    MCATCHALL("MAudioPluginMB::ReInitializeCrossover")
}

void MAudioPluginMB::OnCrossoverRebuild(MOnNotifyParams&)
{
    // Several queued changes may already have been served by one rebuild, hence the test. Without
    // a sample rate the mark stays set, and ReInitializeCrossover picks it up during set-up.
    if (!crossoverPending.load(std::memory_order_acquire) || sampleRate < 1.0)
        return;
    try
    {
        // Processing lock first, then automation; other code that needs both has to keep this
        // order to avoid a deadlock. ReInitializeCrossover takes the automation lock once more
        // inside, so it must allow nesting.
        MLockerT<1> processing(GetProcessingLock(), true, 1);
        MLockerT<1> automationLock(GetAutomationLock(), true, 1);
        // Only a change of type asks for cleared states; moving an edge within Analog lets the
        // filters run on without a break in the sound.
        bool const typeChanged = GetCrossoverTypeInUse() != crossoverInUse;
        ReInitializeCrossover(0, typeChanged ? 1 : 0);
    }
    MCATCHALL("MAudioPluginMB::OnCrossoverRebuild")
}

void MAudioPluginMB::RequestCrossoverRebuild()
{
    // The mark has to be set before queueing, as OnCrossoverRebuild returns at once when it finds
    // none.
    crossoverPending.store(true, std::memory_order_release);
    rebuildRequest.QueueOnce();
}

void MAudioPluginMB::ArmDelayedLatencyReport()
{
    // Counted in samples: 12000 at 48 kHz. Arming again restarts the count, so a quick series of
    // changes ends in one report.
    latencyReportCountdown.store(static_cast<std::int32_t>(std::nearbyint(0.25 * sampleRate)),
                                 std::memory_order_release);
}

void MAudioPluginMB::OnCrossoverTypeChange(MOnNotifyParams&)
{
    // Stored before the pending mark, so that a thread which sees the mark also reads the new
    // type.
    requestedType.store(GetCrossoverTypeInUse(), std::memory_order_release);
    RequestCrossoverRebuild();
    ArmDelayedLatencyReport();
}

void MAudioPluginMB::OnCrossoverChange(MOnNotifyParams&)
{
    RequestCrossoverRebuild();
}

// Spectrum and Tonal/Transient receive the steepness through their settings, so for them a new
// slope takes effect only by a rebuild.
void MAudioPluginMB::OnCrossoverLevelSlopeChange(MOnNotifyParams&)
{
    // The level type reads its slope at every block.
    if (crossoverInUse != MCrossoverType::Level)
        RequestCrossoverRebuild();
}

void MAudioPluginMB::OnCrossoverAccuracyChange(MOnNotifyParams&)
{
    // The spectral resolution sets the FFT size, which is also the latency, so a report is armed
    // along with the rebuild.
    RequestCrossoverRebuild();
    ArmDelayedLatencyReport();
}

void MAudioPluginMB::Setup_Locked()
{
    try
    {
        // The base runs first, and the sub-plug-ins are set up before the delay lines at the end,
        // whose room depends on the latencies the bands declare.
        MAudioPlugin::Setup_Locked();
        splitSideChain = false;
        for (auto& band : bandPlugins)
            SetupSubPlugin(*band, 1);
        if (masterPlugin != nullptr)
            SetupSubPlugin(*masterPlugin, 1);
        // Set-up starts from cleared states, and this also consumes a change left pending while no
        // sample rate was known.
        ReInitializeCrossover(0, 1);
        analyzer.synchronizer = &GetAutomationLock();
        analyzer.Initialize(sampleRate, 1);
        if (crossoverInUse == MCrossoverType::Spectrum || crossoverInUse == MCrossoverType::TonalTransient)
            for (auto& crossover : spectralCrossovers)
                crossover->ResetCrossover();
        SizeBlockBuffers();
        PrepareLatencyCompensation();
    }
    MCATCHALL("MAudioPluginMB::Setup_Locked")
}

void MAudioPluginMB::SetupGUI()
{
    try
    {
        MAudioPlugin::SetupGUI();
    }
    MCATCHALL("MAudioPluginMB::SetupGUI")
}

void MAudioPluginMB::UpdateMaxBlockSize()
{
    MAudioPlugin::UpdateMaxBlockSize();
    // A block is passed on to the master and the active bands, so the smallest limit among them
    // counts: 1024 here with a band at 256 gives 256. The final floor of 1 keeps a sub-plug-in's 0
    // from stopping the processing.
    int size = effectiveMaxBlockSize;
    if (masterPlugin != nullptr)
        size = std::min(size, masterPlugin->effectiveMaxBlockSize);
    for (int b = 0; b < activeBandCount && b < GetBandPluginCount(); ++b)
        size = std::min(size, bandPlugins[static_cast<std::size_t>(b)]->effectiveMaxBlockSize);
    effectiveMaxBlockSize = std::max(1, size);
}

void MAudioPluginMB::DestroyPlugin()
{
    MAudioPlugin::DestroyPlugin();
    if (masterPlugin != nullptr)
        masterPlugin->DestroyPlugin();
    for (auto& band : bandPlugins)
        band->DestroyPlugin();
}

void MAudioPluginMB::GetAudioPluginList(MPointerList<MAudioPlugin, 0>& list)
{
    list.Add(this);
    if (masterPlugin != nullptr)
        list.Add(masterPlugin.get());
    // Inactive bands are listed too, unlike in the reports below, which stop at activeBandCount.
    for (auto& band : bandPlugins)
        list.Add(band.get());
}

void MAudioPluginMB::LoadUpdate()
{
    MAudioPlugin::LoadUpdate();
}

void MAudioPluginMB::LoadUpdateGUI()
{
    MAudioPlugin::LoadUpdateGUI();
}

bool MAudioPluginMB::IsEditorShown()
{
    return (pluginWindow != nullptr || systemWindow != nullptr) && GetShared().windowDisplayed;
}

// ---------------------------------------------------------------------------
// reports

bool MAudioPluginMB::MasterRuns() const
{
    // Without FlagMasterSwitch there is no switch to obey, so a master that exists runs whatever
    // masterEnabled says.
    return masterPlugin != nullptr && ((multibandFlags & FlagMasterSwitch) == 0 || masterEnabled);
}

int MAudioPluginMB::GetLatency()
{
    bool const serial = crossoverInUse == MCrossoverType::Serial;
    int latency = 0;
    for (int b = 0; b < activeBandCount && b < GetBandPluginCount(); ++b)
    {
        int const l = bandPlugins[static_cast<std::size_t>(b)]->GetLatency();
        // Serial bands follow one another, so their latencies add up; otherwise they run side by
        // side and are aligned to the slowest. Latencies of 64, 128 and 32 give 224 in series and
        // 128 in parallel.
        latency = serial ? latency + l : std::max(latency, l);
    }
    if (masterPlugin != nullptr && masterEnabled)
        latency += masterPlugin->GetFull_Latency();
    return latency + crossoverLatency;
}

// Combines the bands by the same sum-or-maximum rule as GetLatency and adds the crossover's delay
// on top.
int MAudioPluginMB::GetSilenceDetectionSamples()
{
    bool const serial = crossoverInUse == MCrossoverType::Serial;
    int samples = 0;
    for (int b = 0; b < activeBandCount && b < GetBandPluginCount(); ++b)
    {
        int const s = bandPlugins[static_cast<std::size_t>(b)]->GetSilenceDetectionSamples();
        samples = serial ? samples + s : std::max(samples, s);
    }
    if (masterPlugin != nullptr)
    {
        int const s = masterPlugin->GetSilenceDetectionSamples();
        samples = serial ? samples + s : std::max(samples, s);
    }
    return samples + crossoverLatency;
}

int MAudioPluginMB::GetTailSamples()
{
    bool const serial = crossoverInUse == MCrossoverType::Serial;
    long long tail = 0;
    for (int b = 0; b < activeBandCount && b < GetBandPluginCount(); ++b)
    {
        int const t = bandPlugins[static_cast<std::size_t>(b)]->GetTailSamples();
        // A negative tail cannot be added or compared with the others, so one such band decides
        // the result for the whole plug-in.
        if (t < 0)
            return -1;
        tail = serial ? tail + t : std::max<long long>(tail, t);
    }
    if (masterPlugin != nullptr)
    {
        int const t = masterPlugin->GetTailSamples();
        if (t < 0)
            return -1;
        tail += t;
    }
    // The crossover rings on after its input ends. Types with latency add twice that latency,
    // while Analog, whose latency is 0, adds a fixed 4096 samples. With one band nothing is split
    // and nothing is added.
    if (activeBandCount >= 2)
    {
        int const type = crossoverInUse;
        if (type == MCrossoverType::AnalogLP || type == MCrossoverType::LinearPhase || type == MCrossoverType::Hybrid ||
            type == MCrossoverType::Spectrum || type == MCrossoverType::TonalTransient)
            tail += 2ll * crossoverLatency;
        else if (type == MCrossoverType::Analog)
            tail += 4096;
    }
    // Summed in 64 bits, so that long serial tails are capped at the largest int instead of
    // wrapping to a negative number.
    return static_cast<int>(std::min<long long>(tail, 0x7fffffff));
}

void MAudioPluginMB::PerformDetectDisableOnSilenceAvailable()
{
    MAudioPlugin::PerformDetectDisableOnSilenceAvailable();
    // The base has the first say: if it already rules sleep out, the bands are not asked.
    if (!sleepOnSilenceAvailableActive)
        return;
    bool able = true;
    for (int b = 0; b < activeBandCount && b < GetBandPluginCount(); ++b)
    {
        MAudioPlugin& band = *bandPlugins[static_cast<std::size_t>(b)];
        // Called outside the && so that each active band refreshes its own flag even after an
        // earlier one has refused.
        band.PerformDetectDisableOnSilenceAvailable();
        able = able && band.sleepOnSilenceAvailableActive;
    }
    if (MasterRuns())
    {
        masterPlugin->PerformDetectDisableOnSilenceAvailable();
        able = able && masterPlugin->sleepOnSilenceAvailableActive;
    }
    // One refusal keeps the whole plug-in awake, and clearing asleep ends a sleep that had already
    // begun.
    if (!able)
    {
        sleepOnSilenceAvailableActive = false;
        asleep = 0;
    }
}
