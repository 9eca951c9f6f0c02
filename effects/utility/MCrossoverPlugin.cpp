/*
 * Splits a signal into bands by one of several methods and swaps the splitting design without
 * stopping the audio. A parameter change is frozen into a Request, and Decide chooses the way:
 * light types are set in place, a spectral band rule may be retuned, and other designs are built
 * as a new Splitter, either on the spot or by the pool's worker. The worker leaves its result in
 * incoming, BeginBlock takes it over, and replaced splitters travel back through retired and
 * outgoing to be deleted on the worker. Serial numbers tell stale designs from wanted ones.
 * SetupBasicPlugin must come before the change notification that builds the first design.
 */
#include "utility/MCrossoverPlugin.h"

#include <algorithm>
#include <cmath>

#include "dynamics/MPluginBasic.h"
#include "events/MRealTimeScope.h"
#include "memory/MTemp.h"
#include "multiband/MAudioPluginMB.h"
#include "parameters/MParameterDeclare.h"
#include "runtime/MException.h"
#include "runtime/MGlobals.h"
#include "utility/MCrossoverSplitter.h"
#include "xml/MXmlStore.h"

char const* const MCrossoverPlugin::MCrossoverType::Names[MCrossoverPlugin::MCrossoverType::Count] = {
    "Analog",   "Analog LP",       "Linear-phase", "Hybrid",     "Level",      "Panorama",  "Mid/Side",
    "Spectrum", "Tonal/Transient", "Reserved 1",   "Reserved 2", "Reserved 3", "Reserved 4"};

namespace
{

// The transform scratch (bytes) of every FIR design this rate can have, in
// the order of the types and slopes: a FIR block takes it from the pooled
// MTemp blocks.
void FIRScratchSizes(double rate, int (&bytes)[5])
{
    // The first entry is the linear-phase design, the others are the steep AnalogLP slopes. The
    // array is filled without a bounds check, so a wider slope range needs a larger array. A size
    // is twice the tap count in floats: 4096 taps take 32768 bytes.
    int k = 0;
    bytes[k++] = 2 * MAudioPluginMB::FIRTapCount(MCrossoverPlugin::MCrossoverType::LinearPhase, 0, rate);
    for (int slope = MCrossoverGeneralizedType::Order48; slope <= MCrossoverGeneralizedType::Order120; ++slope)
        bytes[k++] = 2 * MAudioPluginMB::FIRTapCount(MCrossoverPlugin::MCrossoverType::AnalogLP, slope, rate);
    for (int& b : bytes)
        b *= static_cast<int>(sizeof(float));
}

using Type = MCrossoverPlugin::MCrossoverType;
using Request = MCrossoverPlugin::Request;

// Band limits are held as log10 of Hz, so this is the place of 20 Hz on their scale.
constexpr double Log10Of20 = 1.3010299956639813;
// The floor of a squared position or level: -80 dB.
constexpr double CrossoverLevelFloor = 1e-4;
// A spectral band rule keeps its thresholds in place up to this many bands.
constexpr int InlineSpectralBands = 9;

MThreadPool& SharedPool()
{
    return MGlobalsInstance.GetThreadPool();
}

// The documentation text under key, empty when the product has none.
MStringT<4> Documentation(char const* key)
{
    return MStringT<4>(MGlobalsInstance.LoadDocumentation(MStringT<60>(key)));
}

MStringT<60> NumberedName(char const* prefix, int n)
{
    MStringT<60> text(prefix);
    text << MStringT<60>(n);
    return text;
}

// Gives a continuous parameter its range and default, sets it to the default
// and declares it on the plug-in (with the change notification on).
template <class P>
void Declare(P& parameter, MPlugin& plugin, MStringT<60> const& name, MStringT<60> const& id, MStringT<4> const& help,
             double minimum, double maximum, double defaultValue)
{
    MDeclareInRange(parameter, &plugin, MStringT<4>(name), MStringT<4>(id), help, minimum, maximum, defaultValue);
}

// A band limit (log10 Hz) as a position: 20 Hz .. 20 kHz onto 0 .. 1.
double Position(double limit)
{
    // Three decades lie between the ends: 200 Hz is 2.301, which gives (2.301 - 1.301) / 3 =
    // 0.333.
    return (limit - Log10Of20) / 3.0;
}

// The level threshold of a position: the squared position in dB, at least
// -80 dB.
double Threshold(double position)
{
    // Position 0.5 squares to 0.25, about -12 dB. From 0.01 downwards the floor holds, which also
    // keeps the logarithm away from zero.
    return 20.0 * std::log10(std::max(position * position, CrossoverLevelFloor));
}

double Steepness(double levelSlope)
{
    // The cube gives fine steps at the soft end and the offset keeps the result above zero: 0
    // gives 0.1, 0.5 gives 1.35 and 1 gives 10.1.
    return 10.0 * levelSlope * levelSlope * levelSlope + 0.1;
}

bool SameLimits(Request const& a, Request const& b)
{
    // n bands have n - 1 limits. The callers have already found the band counts equal, so reading
    // a's count is enough. The comparison is exact, so any movement of a limit counts.
    for (int k = 0; k + 1 < a.bands; ++k)
        if (a.limits[k] != b.limits[k])
            return false;
    return true;
}

bool IsSpectral(int mode)
{
    return mode == Type::Spectrum || mode == Type::TonalTransient;
}

bool IsLight(int mode)
{
    // These types need no Splitter: Decide sets them up at once, and they report no latency.
    return mode == Type::Level || mode == Type::Panorama || mode == Type::MidSide;
}

void FillSpectralSettings(Request const& r, MCrossoverSpectral::Settings& s)
{
    // The spectral splitter counts its modes from Spectrum, so Spectrum becomes 0.
    s.mode = r.mode - Type::Spectrum;
    s.channelCount = r.channels;
    s.channelStride = r.stride;
    s.fftSize = MAudioPluginMB::SpectralFFTSize(r.sampleRate, r.resolution);
    s.bandCount = r.bands;
    s.sampleRate = r.sampleRate;
    // Resolution 0 to 1 maps to an overlap of 0.6 to 0.9.
    s.overlap = 0.6 + 0.3 * r.resolution;
    s.thresholds.Clear();
    for (int k = 0; k + 1 < r.bands; ++k)
        s.thresholds.Add(Threshold(Position(r.limits[k])));
    s.steepness = Steepness(r.levelSlope);
    s.toneSlope = r.tone;
    // The square makes low settings finer, and the full setting reaches a quarter of the transform
    // size. With 0.5 and a size of 2048 the result is 0.25 * 0.25 * 2048 = 128.
    s.smoothing = static_cast<int>(std::nearbyint(r.smoothing * r.smoothing * 0.25 * s.fftSize));
    s.transientTime = r.transientResolution;
    s.transientRelease = r.transientRelease;
}

} // namespace

// ---------------------------------------------------------------------------
// construction and declaration

MCrossoverPlugin::MCrossoverPlugin(MPluginCreateParams& params)
    : MAudioPlugin(params), limitVolumeText(MValueVolumeSqr::Storage(0.0), 0.0, 1.0),
      limitPercentText(MValuePercents::Storage(0.0), 0.0, 1.0),
      limitPanoramaText(MValuePanorama::Storage(0.0), -1.0, 1.0)
{
    InitializePluginID("MCrossover", "Filter");
    latencyNoticeEvent.Add(this, &MCrossoverPlugin::OnLatencyNotice);
}

MCrossoverPlugin::~MCrossoverPlugin()
{
    try
    {
        StopWorker();
    }
    catch (...)
    {
        MReportUnexpectedException("MCrossoverPlugin::~MCrossoverPlugin");
    }
    // StopWorker frees everything itself when it succeeds. This second pass covers the case where
    // it threw; otherwise it finds null pointers and does nothing more.
    FreeAll();
    ReleaseScratch();
}

MCrossoverPluginBasic::~MCrossoverPluginBasic() = default;

MAudioPlugin& MCrossoverPluginBasicInterface(MPluginCreateParams& params)
{
    return MCreatePluginBasic<MCrossoverPluginBasic>(params);
}

void MCrossoverPlugin::InitializePluginFeatures()
{
    MAudioPlugin::InitializePluginFeatures();
    // The band count the host can give; a module without a host (or one
    // whose host is not there yet) takes its own.
    int const hosted = parent != nullptr ? parent->laneCount : laneCount;
    // At least one band remains, so the divisions by maximumBands below are valid. The count also
    // fixes how many limit and gain parameters exist.
    maximumBands = std::clamp(hosted, 1, MaxBands);
    laneCount = maximumBands;
    mutes.Clear();
    solos.Clear();
    mutes.AddMultiple(maximumBands, char(0));
    solos.AddMultiple(maximumBands, char(0));

    crossover.SetE(this, "Crossover", "Crossover", Documentation("F_BandMenuCrossover"), Type::Analog);
    slope.SetE(this, "Slope", "Slope", Documentation("Cross_Slope"), MCrossoverGeneralizedType::Order24);
    Declare(levelValue, *this, "Level value", "LevelValue", Documentation("Cross_Level"), 0.0, 1.0, 0.5);
    // The block reads the control level itself; nothing is rebuilt for it.
    levelValue.SetFlag(MParameter::FlagMarksUpdate, false);
    Declare(levelSlope, *this, "Level slope", "LevelSlope", Documentation("Cross_LevelSlope"), 0.0, 1.0, 0.5);
    Declare(transientRelease, *this, "Transient release", "TransientRelease", Documentation("Cross_TransientRelease"),
            0.0, 1.0, 0.05);
    Declare(transientResolution, *this, "Transient resolution", "TransientResolution",
            Documentation("Cross_TransientResolution"), 0.0, 0.2, 0.05);
    Declare(smoothing, *this, "Smoothing", "Smoothing", Documentation("Cross_Smoothing"), 0.0, 1.0, 0.0);
    Declare(spectralResolution, *this, "Spectral resolution", "SpectralResolution",
            Documentation("Cross_SpectralResolution"), 0.0, 1.0, 0.5);
    Declare(tone, *this, "Tone", "Tone", Documentation("Cross_Tone"), -12.0, 12.0, 0.0);

    bandLimits.clear();
    bandGains.clear();
    for (int k = 1; k < maximumBands; ++k)
    {
        // The defaults divide 20 Hz to 20 kHz evenly on the logarithmic scale: with four bands
        // they lie near 112, 632 and 3557 Hz. Each parameter is allocated on its own, so the
        // address declared on the plug-in stays valid while the vector grows.
        auto limit = std::make_unique<LimitParameter>();
        Declare(*limit, *this, NumberedName("Band limit ", k), NumberedName("BandLimit", k), MStringT<4>(),
                MValueFrequencyLog::DefaultMinimum, MValueFrequencyLog::DefaultMaximum,
                Log10Of20 + 3.0 * k / maximumBands);
        bandLimits.push_back(std::move(limit));
    }
    for (int k = 1; k <= maximumBands; ++k)
    {
        auto gain = std::make_unique<GainParameter>();
        Declare(*gain, *this, NumberedName("Band gain ", k), NumberedName("BandGain", k), MStringT<4>(), -12.0, 12.0,
                0.0);
        bandGains.push_back(std::move(gain));
    }
}

// ---------------------------------------------------------------------------
// storage and the band flags

void MCrossoverPlugin::Store(MXmlStore& store)
{
    MAudioPlugin::Store(store);
    // Flags are brought to exactly 0 or 1 before they are written. The solos are not stored; they
    // follow from the mutes, and so are derived again after loading.
    if (store.IsSaving())
        for (char& flag : mutes)
            flag = flag != 0 ? 1 : 0;
    store.StoreArrayOfTypes(mutes, MStringT<60>("Mute"), 0, char(0));
    DeriveSolos();
}

void MCrossoverPlugin::DeriveSolos() noexcept
{
    // A band counts as soloed when it is the one unmuted band among several. Mutes 1, 0, 1, 1 give
    // solos 0, 1, 0, 0; with two bands playing, or with a single band in all, no solo is set.
    // Flags past bandCount are kept but not counted.
    int const n = bandCount;
    int playing = 0;
    int last = -1;
    for (int i = 0; i < n && i < mutes.GetCount(); ++i)
        if (mutes[i] == 0)
        {
            ++playing;
            last = i;
        }
    for (int i = 0; i < solos.GetCount(); ++i)
        solos[i] = n != 1 && playing == 1 && i == last ? 1 : 0;
}

bool MCrossoverPlugin::IsBandMuted(int band) const noexcept
{
    return band >= 0 && band < mutes.GetCount() && mutes[band] != 0;
}

bool MCrossoverPlugin::IsBandSoloed(int band) const noexcept
{
    return band >= 0 && band < solos.GetCount() && solos[band] != 0;
}

void MCrossoverPlugin::SetBandMuted(int band, bool muted) noexcept
{
    // This changes the mute flag alone; the solos keep their values until DeriveSolos runs.
    if (band >= 0 && band < mutes.GetCount())
        mutes[band] = muted ? 1 : 0;
}

MValue* MCrossoverPlugin::GetLimitDisplay(int k)
{
    // k counts from 1, as in the parameter names, and a number outside the limits gives null.
    if (k < 1 || k > static_cast<int>(bandLimits.size()))
        return nullptr;
    LimitParameter& limit = *bandLimits[static_cast<std::size_t>(k - 1)];
    // ApplyDisplay exchanges the text value under this same lock.
    MLockerT<1> locker(limit.GetLock());
    return limit.GetTextValue();
}

// ---------------------------------------------------------------------------
// reports

int MCrossoverPlugin::GetLatency()
{
    return latency.load(std::memory_order_acquire);
}

int MCrossoverPlugin::GetTailSamples()
{
    // The recursive filters of Analog report a fixed tail. FIR and spectral types report twice
    // their latency, so 1024 samples give 2048. The light types keep no tail.
    int const mode = GetModeInForce();
    if (mode == Type::Analog)
        return 4096;
    if (mode == Type::AnalogLP || mode == Type::LinearPhase || mode == Type::Hybrid || IsSpectral(mode))
        return 2 * GetLatency();
    return 0;
}

void MCrossoverPlugin::SetLatency(int samples, bool direct) noexcept
{
    // The value is stored before anyone is told, so a listener that asks GetLatency gets the new
    // one.
    latency.store(samples, std::memory_order_release);
    if (samples == noticedLatency)
        return;
    noticedLatency = samples;
    // Listeners may do slow work, so they are called from here just when the change is applied
    // directly and outside a real-time scope. Otherwise the notice is queued.
    if (direct && !MRealTimeScope::IsActive())
    {
        MOnNotifyParams record;
        OnLatencyNotice(record);
    }
    else
        latencyNotice.QueueOnce();
}

void MCrossoverPlugin::OnLatencyNotice(MOnNotifyParams&)
{
    int const samples = GetLatency();
    // Several changes can pass before a queued notice is handled. If the latency went from 0 to
    // 1024 and back in the meantime, nothing is reported.
    if (samples == lastReportedLatency)
        return;
    lastReportedLatency = samples;
    MOnNotifyParams record;
    latencyChangeEvent.ExecuteImmediately(record);
}

// ---------------------------------------------------------------------------
// set-up

void MCrossoverPlugin::SetupBasicPlugin()
{
    MAudioPlugin::SetupBasicPlugin();
    if (!poolReady)
    {
        SharedPool().Initialize(-1);
        poolReady = true;
    }
    // The worker must be at rest before the counts and buffers change. This also frees all
    // splitters, so the next notification starts without a design in force.
    StopWorker();
    bandCount = std::clamp(GetCurrentOutputBusCount(), 0, maximumBands);
    // A piece of a block has 1 to 1024 samples. Splitter states are reserved for this length, and
    // it is part of the Request, so a new value leads to a new design.
    chunkCapacity = std::clamp(std::max(maxBlockSize, effectiveMaxBlockSize), 1, 1024);
    inputScratch.SetCountZeroIfChanged(std::max(dspChannels, 1) * chunkCapacity);
    PrepareScratch();
    // The light splitters sized for the band count, without a glide.
    double zeros[MaxBands] = {};
    int const n = std::max(bandCount, 0);
    panorama.Initialize(n, zeros, 0);
    for (int b = 0; b < n; ++b)
        panorama.Process<float>(b, nullptr, nullptr, nullptr, nullptr, 0);
    level.Initialize(n, zeros, 1.0);
    previousLevel = levelValue.GetProcessingValue();
    // The raised serial makes requests from before the set-up count as stale.
    Supersede(++serial);
    wakePending = false;
    // No type has this number, so the next ApplyDisplay sets the texts anew.
    displayShown = -1;
    DeriveSolos();
    // The change notification that follows builds here, whatever thread.
    buildDirectly = true;
}

void MCrossoverPlugin::PrepareScratch()
{
    ReleaseScratch();
    int bytes[5];
    FIRScratchSizes(sampleRate, bytes);
    int large = 0;
    for (int b : bytes)
    {
        // Several sizes may fall into one size class. One block per class is enough, and the null
        // test keeps a second one from overwriting the first.
        if (b > MTemp::LargestClassSize)
            large = std::max(large, b);
        else if (b > 0 && scratchGift[MTemp::SizeClassOf(b)] == nullptr)
            scratchGift[MTemp::SizeClassOf(b)] = MTemp::GetBuffer(b);
    }
    scratchGiftPending = true;
    // Large blocks have no per-thread cache, only the shared list: three
    // of them made now (the block's, one for a design the worker runs
    // meanwhile, one spare).
    if (large > 0)
    {
        // The three blocks are alive together on purpose: taken one after another, the same block
        // could be handed out three times. They go back to the shared list at the end of this
        // scope.
        MTemp first(large);
        MTemp second(large);
        MTemp third(large);
    }
}

void MCrossoverPlugin::GiveScratch() noexcept
{
    // BeginBlock calls this from the thread that processes audio, so the blocks are returned where
    // the FIR splitters will ask for them. Clearing the entries prevents a second return.
    for (MTemp::Block*& block : scratchGift)
    {
        MTemp::ReturnBuffer(block);
        block = nullptr;
    }
    scratchGiftPending = false;
}

void MCrossoverPlugin::ReleaseScratch() noexcept
{
    // Blocks that no audio block has picked up are still owned here and have to go back before new
    // ones are made or the plug-in ends.
    if (scratchGiftPending)
        GiveScratch();
}

int MCrossoverPlugin::ProcessingType(int type) noexcept
{
    // Numbers above TonalTransient are processed as TonalTransient, so no later switch meets an
    // unknown type.
    return std::clamp(type, 0, static_cast<int>(Type::TonalTransient));
}

int MCrossoverPlugin::EffectiveMode(int type, int slopeIndex) noexcept
{
    int const t = ProcessingType(type);
    // For slopes up to FirstOrderB the AnalogLP type runs as plain Analog. No FIR is built then,
    // and the latency is 0.
    return t == Type::AnalogLP && slopeIndex <= MCrossoverGeneralizedType::FirstOrderB ? Type::Analog : t;
}

// ---------------------------------------------------------------------------
// requests and decisions

MCrossoverPlugin::Request MCrossoverPlugin::TakeRequest() const
{
    // The request is a full copy of the settings, so that Build can run on the worker without
    // reading parameters that may move meanwhile.
    Request r;
    r.slope = std::clamp(slope.GetIndex(), 0, MCrossoverGeneralizedType::Count - 1);
    r.mode = EffectiveMode(crossover.GetIndex(), r.slope);
    r.bands = bandCount;
    int const limits = static_cast<int>(bandLimits.size());
    // A band without a declared limit parameter gets the evenly spaced default instead.
    for (int k = 0; k + 1 < r.bands && k < MaxBands - 1; ++k)
        r.limits[k] = k < limits ? bandLimits[static_cast<std::size_t>(k)]->GetProcessingValue()
                                 : Log10Of20 + 3.0 * (k + 1) / std::max(r.bands, 1);
    // A rate that is not set yet would make the filter design meaningless, so a usual one stands
    // in.
    r.sampleRate = sampleRate >= 1.0 ? sampleRate : 44100.0;
    r.channels = std::max(dspChannels, 1);
    r.stride = std::max(channelSlots, 1);
    r.block = chunkCapacity;
    r.levelSlope = levelSlope.GetProcessingValue();
    r.tone = tone.GetProcessingValue();
    r.smoothing = smoothing.GetProcessingValue();
    r.resolution = spectralResolution.GetProcessingValue();
    r.transientResolution = transientResolution.GetProcessingValue();
    r.transientRelease = transientRelease.GetProcessingValue();
    return r;
}

bool MCrossoverPlugin::SameDesign(Request const& a, Request const& b) noexcept
{
    // Any of these changes the size or meaning of the splitter's memory, whatever the type.
    if (a.mode != b.mode || a.bands != b.bands || a.sampleRate != b.sampleRate || a.channels != b.channels ||
        a.stride != b.stride || a.block != b.block)
        return false;
    // From here just the settings that the type actually uses are compared, so that moving an
    // unrelated parameter does not cause a rebuild.
    switch (a.mode)
    {
    case Type::Analog:
    case Type::AnalogLP:
        return a.slope == b.slope && SameLimits(a, b);
    case Type::LinearPhase:
    case Type::Hybrid:
        return SameLimits(a, b);
    case Type::Spectrum:
    case Type::TonalTransient:
        // The frame geometry and the detector windows; the band rule is
        // retuned in place while its thresholds fit their inline room.
        if (a.bands > InlineSpectralBands)
            return SameSplitter(a, b);
        // Resolution acts through the transform size and the overlap. Tone, smoothing, steepness
        // and limits are left out on purpose: RetuneSpectral can change them in place.
        if (MAudioPluginMB::SpectralFFTSize(a.sampleRate, a.resolution) !=
                MAudioPluginMB::SpectralFFTSize(b.sampleRate, b.resolution) ||
            0.6 + 0.3 * a.resolution != 0.6 + 0.3 * b.resolution)
            return false;
        return a.mode == Type::Spectrum || a.transientResolution == b.transientResolution;
    default:
        return true;
    }
}

bool MCrossoverPlugin::SameSplitter(Request const& a, Request const& b) noexcept
{
    // SameSplitter asks for equal results, where SameDesign asks for a splitter that can be kept.
    // The two call each other, but for opposite band counts, so the calls end. A new tone with 4
    // bands is the same design but not the same splitter, and is retuned; with 12 bands both tests
    // fail and a new splitter is built.
    if (!IsSpectral(a.mode) || a.bands <= InlineSpectralBands)
    {
        if (!SameDesign(a, b))
            return false;
        if (!IsSpectral(a.mode))
            return true;
    }
    else if (a.mode != b.mode || a.bands != b.bands || a.sampleRate != b.sampleRate || a.channels != b.channels ||
             a.stride != b.stride || a.block != b.block || a.resolution != b.resolution ||
             a.transientResolution != b.transientResolution)
        return false;
    return SameLimits(a, b) && a.levelSlope == b.levelSlope && a.tone == b.tone && a.smoothing == b.smoothing &&
           (a.mode == Type::Spectrum || a.transientRelease == b.transientRelease);
}

void MCrossoverPlugin::AnyChangeNotify()
{
    Request r = TakeRequest();
    // The splitter is built on the calling thread after a set-up, without a pool, outside
    // real-time processing or offline. In the remaining case the audio would have to wait, so the
    // worker builds it.
    bool const direct = buildDirectly || !poolReady || !MRealTimeScope::IsActive() || IsOffline();
    buildDirectly = false;
    Decide(r, direct);
}

void MCrossoverPlugin::Decide(Request& r, bool direct)
{
    // Each decision gets its own number, even when nothing has to be built; Supersede and Adopt
    // compare designs by it.
    r.serial = ++serial;
    int const m = r.mode;
    if (r.bands < 2)
    {
        // No splitter: the block copies; the mode in force stays.
        Supersede(r.serial);
        SetLatency(0, direct);
        displayWanted = GetModeInForce();
    }
    else if (IsLight(m))
    {
        Supersede(r.serial);
        if (m == Type::Level)
            ApplyLevel(r);
        else
            ApplyPanorama(r);
        // A light type leaves the old splitter without use. If the retired list is full it cannot
        // be given away yet, so it is marked as parked and BeginBlock moves it on when there is
        // room. A parked splitter does not count as the design in force.
        if (current != nullptr && !parked)
        {
            if (direct || retiredCount < RetiredCapacity)
            {
                Retire(current, direct);
                current = nullptr;
            }
            else
                parked = true;
        }
        // This is stored after ApplyPanorama, which compares the new type with the one still in
        // force to decide on a glide.
        modeInForce.store(m, std::memory_order_release);
        displayWanted = m;
        SetLatency(0, direct);
    }
    else if (current != nullptr && !parked && SameDesign(current->request, r))
    {
        // The design in force fits: at most its spectral band rule changes.
        Supersede(r.serial);
        // A build still under way belongs to older settings and was just superseded, so the
        // splitter in force can be changed without being replaced afterwards.
        if (IsSpectral(m) && !SameSplitter(current->request, r))
            RetuneSpectral(r);
        // The next change is compared with what the splitter now does, not with what it was built
        // for.
        current->request = r;
        modeInForce.store(m, std::memory_order_release);
        displayWanted = m;
        SetLatency(current->latency, direct);
    }
    else if (heavyOutstanding && SameSplitter(wanted, r))
    {
        // On its way already.
    }
    else if (direct)
    {
        // Results of the worker with a lower serial are now dropped. This design carries the same
        // number as the limit and is therefore valid.
        Supersede(r.serial);
        Splitter* built = nullptr;
        try
        {
            built = Build(r);
        }
        catch (MException const&)
        {
        }
        catch (...)
        {
            MReportUnexpectedException("MCrossoverPlugin::Decide");
        }
        // A design that cannot be built leaves the one in force playing.
        if (built != nullptr)
        {
            // Adopt compares the splitter's serial with wanted, so wanted must be set first.
            wanted = r;
            Adopt(built, true);
        }
    }
    else
    {
        // Older builds are not superseded here: one that arrives first is played in passing, which
        // lets a moving limit be heard before its last position is ready. wanted also serves
        // BeginBlock when the post has to be repeated.
        wanted = r;
        heavyOutstanding = true;
        Post(r);
    }
    if (direct)
        ApplyDisplay(true);
}

void MCrossoverPlugin::ApplyLevel(Request const& r) noexcept
{
    // The fixed array avoids allocation on the audio thread. A limit at 632 Hz has position 0.5
    // and so becomes a level threshold of about -12 dB.
    double thresholds[MaxBands - 1];
    for (int k = 0; k + 1 < r.bands; ++k)
        thresholds[k] = Threshold(Position(r.limits[k]));
    level.Initialize(r.bands, thresholds, Steepness(r.levelSlope));
}

void MCrossoverPlugin::ApplyPanorama(Request const& r) noexcept
{
    double positions[MaxBands - 1];
    for (int k = 0; k + 1 < r.bands; ++k)
        positions[k] = Position(r.limits[k]);
    // New shares glide from the old ones only within the same type.
    bool const glide = GetModeInForce() == r.mode && panorama.GetBandCount() == r.bands;
    panorama.Initialize(r.bands, positions, r.mode == Type::MidSide ? 1 : 0);
    // Processing zero samples brings the band's shares to their new values at once, as in the
    // set-up.
    if (!glide)
        for (int b = 0; b < r.bands; ++b)
            panorama.Process<float>(b, nullptr, nullptr, nullptr, nullptr, 0);
}

void MCrossoverPlugin::RetuneSpectral(Request const& r) noexcept
{
    if (current == nullptr || current->spectral == nullptr)
        return;
    // Same geometry: the splitter keeps its frames and allocates nothing.
    MCrossoverSpectral::Settings settings;
    FillSpectralSettings(r, settings);
    try
    {
        // An exception leaving a noexcept function would end the program, so it is caught here.
        current->spectral->Initialize(settings);
    }
    catch (...)
    {
    }
}

void MCrossoverPlugin::Supersede(unsigned s) noexcept
{
    // BeginBlock drops a finished splitter whose serial is below this mark.
    dropBelow = s;
    heavyOutstanding = false;
    retryPost = false;
    // The audio thread may be the caller, so it does not wait. If the worker holds the lock, it is
    // just taking the request, and the serial rejects its result later.
    if (requestLock.try_lock())
    {
        postPending = false;
        requestLock.unlock();
    }
}

// ---------------------------------------------------------------------------
// building and taking over

MCrossoverPlugin::Splitter* MCrossoverPlugin::Build(Request const& r)
{
    // Build works from the request alone and touches no member of the plug-in, which is why it may
    // run beside the audio thread. Until the release at the end the pointer owns the splitter, so
    // an exception frees what was built so far.
    auto s = std::make_unique<Splitter>();
    s->request = r;
    s->mode = r.mode;
    int const n = r.bands;
    double f[MaxBands - 1];
    // Limits turn from log10 into Hz: 2.0 becomes 100 Hz. The clamp keeps the design frequencies
    // between 20 Hz and 20 kHz.
    for (int k = 0; k + 1 < n; ++k)
        f[k] = std::clamp(std::pow(10.0, r.limits[k]), 20.0, 20000.0);
    auto const type = static_cast<MCrossoverGeneralizedType::Enum>(r.slope);
    std::size_t const channels = static_cast<std::size_t>(r.channels);
    switch (r.mode)
    {
    case Type::Analog:
        s->iir.Initialize(n, f, r.sampleRate, type);
        s->iirStates.resize(channels);
        // Memory for a full piece is reserved per channel now, so the audio thread need not
        // allocate it.
        for (auto& state : s->iirStates)
            s->iir.Reserve(state, r.block);
        s->latency = 0;
        break;
    case Type::AnalogLP:
    case Type::LinearPhase:
    case Type::Hybrid:
    {
        s->fir = std::make_unique<MCrossoverFIRFFT<float>>();
        int const taps = MAudioPluginMB::FIRTapCount(r.mode, r.slope, r.sampleRate);
        if (r.mode == Type::AnalogLP)
        {
            // The FIR is derived from the recursive crossover, which must therefore be initialized
            // first.
            s->iir.Initialize(n, f, r.sampleRate, type);
            s->fir->InitializeByCrossover(n, s->iir, taps);
        }
        else
            s->fir->Initialize(n, f, r.sampleRate, taps, r.mode == Type::Hybrid ? 1 : 0);
        s->firStates.resize(channels);
        for (auto& state : s->firStates)
        {
            state = std::make_unique<MCrossoverFIRFFT<float>::State>();
            s->fir->PrepareState(*state, r.block);
        }
        s->latency = s->fir->GetLatency();
        break;
    }
    default:
    {
        s->spectral = std::make_unique<MCrossoverSpectral>();
        MCrossoverSpectral::Settings settings;
        FillSpectralSettings(r, settings);
        s->spectral->Initialize(settings);
        // Every bin comes back one frame later.
        s->latency = s->spectral->frameSize;
        break;
    }
    }
    // Ownership passes to the caller: Adopt puts the splitter in force, or the worker places it in
    // incoming.
    return s.release();
}

bool MCrossoverPlugin::Splitter::CanTakeStatesOf(Splitter const& other) const noexcept
{
    // The states were sized for these three values, so a difference in one of them rules the
    // exchange out.
    if (request.channels != other.request.channels || request.bands != other.request.bands ||
        request.block != other.request.block)
        return false;
    if (mode == Type::Analog)
        return other.mode == Type::Analog && iirStates.size() == other.iirStates.size();
    if (!IsFIR() || !other.IsFIR() || fir == nullptr || other.fir == nullptr ||
        firStates.size() != other.firStates.size() || fir->GetBandCount() != other.fir->GetBandCount())
        return false;
    // A FIR state fits if each band has the same tap count and transform size, even when the types
    // differ, as from LinearPhase to Hybrid. Spectral splitters have no FIR and were refused
    // above.
    for (int b = 0; b < request.bands; ++b)
        if (fir->GetFIR(b).GetTapCount() != other.fir->GetFIR(b).GetTapCount() ||
            fir->GetFIR(b).GetFFTSize() != other.fir->GetFIR(b).GetFFTSize())
            return false;
    return true;
}

void MCrossoverPlugin::Adopt(Splitter* s, bool direct) noexcept
{
    Splitter* const old = current;
    // The memories go on where the new design runs with them: a frequency
    // split moved in place.
    if (old != nullptr && !parked && s->CanTakeStatesOf(*old))
    {
        // Swapping moves the running memories without copying or allocating. The unused fresh
        // states end up in the old splitter and are deleted with it. Starting from empty states
        // would be heard as a gap.
        std::swap(s->iirStates, old->iirStates);
        std::swap(s->firStates, old->firStates);
    }
    current = s;
    parked = false;
    // An older design may be adopted while a newer one is still being built; the request then
    // stays outstanding.
    if (s->request.serial >= wanted.serial)
        heavyOutstanding = false;
    ++adoptedDesigns;
    modeInForce.store(s->mode, std::memory_order_release);
    displayWanted = s->mode;
    SetLatency(s->latency, direct);
    // The old splitter goes last, after its states have been taken over.
    if (old != nullptr)
        Retire(old, direct);
}

void MCrossoverPlugin::Retire(Splitter* s, bool direct) noexcept
{
    if (s == nullptr)
        return;
    // Deleting may take a lock or a long time, so it happens here just on the direct path; the
    // audio thread only notes the pointer.
    if (direct)
    {
        delete s;
        return;
    }
    // The callers make sure there is room.
    if (retiredCount < RetiredCapacity)
        retired[retiredCount++] = s;
}

void MCrossoverPlugin::HandOver() noexcept
{
    if (retiredCount == 0)
        return;
    bool handed = false;
    int kept = 0;
    for (int i = 0; i < retiredCount; ++i)
    {
        bool placed = false;
        for (std::atomic<Splitter*>& slot : outgoing)
        {
            Splitter* expected = nullptr;
            // A slot is filled only if it is empty, so a splitter the worker has not fetched yet
            // is not lost.
            if (slot.compare_exchange_strong(expected, retired[i], std::memory_order_acq_rel))
            {
                placed = true;
                break;
            }
        }
        if (placed)
            handed = true;
        else
            retired[kept++] = retired[i];
    }
    // Those without a slot have moved to the front. With three retired and one slot free, the
    // first leaves, the other two take places 0 and 1, and place 2 is cleared.
    for (int i = kept; i < retiredCount; ++i)
        retired[i] = nullptr;
    retiredCount = kept;
    if (handed)
        Wake();
}

void MCrossoverPlugin::Post(Request const& r) noexcept
{
    // The audio thread must not wait for the lock. If it is taken, BeginBlock posts the request
    // again.
    if (!requestLock.try_lock())
    {
        retryPost = true;
        return;
    }
    // There is a single place, so a newer request overwrites one that has not been fetched, and
    // intermediate settings are skipped.
    posted = r;
    postPending = true;
    requestLock.unlock();
    retryPost = false;
    Wake();
}

void MCrossoverPlugin::Wake() noexcept
{
    wakePending = false;
    if (!poolReady)
        return;
    // One run queued or recorded at a time: the task clears the mark before
    // it looks at the hand-off, so nothing posted is missed.
    if (workerPosted.exchange(true, std::memory_order_acq_rel))
        return;
    // Never waits: a full request ring refuses, and the next block asks
    // again.
    bool const queued = SharedPool().PostTask(worker, 2, 1) != 0;
    if (!queued)
    {
        // The mark has to be taken back, or later calls would believe a run is queued and the
        // worker would not be asked again.
        workerPosted.store(false, std::memory_order_release);
        wakePending = true;
    }
}

void MCrossoverPlugin::Worker::ProcessTask()
{
    MCrossoverPlugin& o = owner;
    o.workerPosted.store(false, std::memory_order_release);
    // Discarded splitters are deleted before anything is built, also when the wake-up brought no
    // request.
    for (std::atomic<Splitter*>& slot : o.outgoing)
        delete slot.exchange(nullptr, std::memory_order_acq_rel);
    Request r;
    {
        // The lock covers just the copy. The long build runs outside it, so the audio thread
        // seldom finds it taken.
        std::lock_guard<std::mutex> guard(o.requestLock);
        if (!o.postPending)
            return;
        r = o.posted;
        o.postPending = false;
    }
    Splitter* const built = Build(r);
    // A build not taken yet is older: it goes.
    delete o.incoming.exchange(built, std::memory_order_acq_rel);
}

void MCrossoverPlugin::BeginBlock() noexcept
{
    if (scratchGiftPending)
        GiveScratch();
    // The first hand-over makes room in the retired list for the steps below; the second passes on
    // what they have retired.
    HandOver();
    if (parked && retiredCount < RetiredCapacity)
    {
        Retire(current, false);
        current = nullptr;
        parked = false;
    }
    // Adopting can retire one splitter, so room is checked first. Without room the new one waits
    // in incoming for a later block.
    if (retiredCount < RetiredCapacity && incoming.load(std::memory_order_acquire) != nullptr)
        if (Splitter* const s = incoming.exchange(nullptr, std::memory_order_acq_rel))
        {
            // If design 7 is still being built when request 8 selects a light type, dropBelow is 8
            // and design 7 goes straight to the retired list.
            if (s->request.serial < dropBelow)
                Retire(s, false);
            else
                Adopt(s, false);
        }
    HandOver();
    // A post that failed on the lock is repeated as long as its design is still wanted.
    if (retryPost && heavyOutstanding)
        Post(wanted);
    if (wakePending)
        Wake();
    ApplyDisplay(false);
}

void MCrossoverPlugin::ApplyDisplay(bool wait) noexcept
{
    int const want = displayWanted;
    if (want == displayShown)
        return;
    MValue* text = nullptr;
    // The limits are shown in the unit the type splits by: a level, a panorama position or a
    // percentage.
    if (want == Type::Level || want == Type::Spectrum)
        text = &limitVolumeText;
    else if (want == Type::Panorama)
        text = &limitPanoramaText;
    else if (want == Type::MidSide || want == Type::TonalTransient)
        text = &limitPercentText;
    for (auto& limit : bandLimits)
    {
        // Under the limit's own lock; the audio thread only tries it and
        // comes back at the next block.
        MLock& lock = limit->GetLock();
        // When the lock is taken, displayShown keeps its old value and the next call starts again
        // at the first limit. Setting the same text twice does no harm.
        if (!lock.Enter(wait))
            return;
        limit->SetTextValue(text);
        lock.Exit();
    }
    displayShown = want;
}

// ---------------------------------------------------------------------------
// the worker's end

void MCrossoverPlugin::WaitForWorker()
{
    // Without a ready pool no task was posted and there is nothing to wait for.
    if (poolReady)
        worker.TaskWait(false);
}

void MCrossoverPlugin::StopWorker()
{
    if (poolReady)
    {
        // A queued run is withdrawn and a running one is waited for. After that no other thread
        // uses incoming, outgoing or posted, which FreeAll relies on.
        SharedPool().CancelTask(worker, 1000);
        worker.TaskWait(false);
    }
    // A cancelled run did not clear its own mark. Left set, it would make Wake return early from
    // then on.
    workerPosted.store(false, std::memory_order_release);
    FreeAll();
}

void MCrossoverPlugin::FreeAll() noexcept
{
    // Each splitter is in just one of these places at a time, so each is deleted once. Pointers
    // and counts are reset so that a repeated call is harmless.
    delete current;
    current = nullptr;
    parked = false;
    delete incoming.exchange(nullptr, std::memory_order_acq_rel);
    for (std::atomic<Splitter*>& slot : outgoing)
        delete slot.exchange(nullptr, std::memory_order_acq_rel);
    for (int i = 0; i < retiredCount; ++i)
    {
        delete retired[i];
        retired[i] = nullptr;
    }
    retiredCount = 0;
    std::lock_guard<std::mutex> guard(requestLock);
    // The request belongs to the state just freed, so a later run must not build it.
    postPending = false;
}
