/*
 * Spreads one limiter's threshold over several frequency bands. Before a block, the base's step
 * runs first, then UpdateBandThresholds turns the slope and the crossover edges into one offset
 * per band, and the mode into a factor for the band thresholds or for the summed output. A band
 * limiter reads its offset and the shared factor when it rebuilds its settings, so the step writes
 * the new values first and then marks the bands they concern. InitializePluginFeatures has to
 * create the bands before any of this can reach them.
 */
#include "dynamics/limiter/DOveveroMBPlugin.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "dynamics/limiter/DOveveroPlugin.h"
#include "dynamics/MSaturatorPlugin.h"
#include "text/MStringCompare.h"
#include "xml/MXmlStore.h"

// In the order of the enum: ParseString turns a position in this table straight into a mode, and
// Store writes the entry at the current mode. Saved states hold these texts, so a state with a
// text that is changed here would load as Manual.
char const* const DOveveroMBMode::Names[DOveveroMBMode::Count] = {"Manual", "Automatic output gain compensation",
                                                                  "Automatic threshold compensation"};

DOveveroMBMode::Enum DOveveroMBMode::ParseString(MStringT<60> const& text)
{
    for (int i = 0; i < Count; ++i)
        if (MStringCompare::CompareStringsCS(text, 0, MStringT<4>(Names[i]), 0, MStringCompare::MaximumCount) == 0)
            return static_cast<Enum>(i);
    return Manual;
}

namespace
{
// ln(10) / 20, so that exp(dB * DecibelToFactor) equals 10^(dB / 20): -6 dB gives about 0.501.
constexpr double DecibelToFactor = 0.11512925464970228;
// Smallest change of an offset in dB, or of the compensation factor, that makes a band rebuild.
constexpr double Tolerance = 1e-10;
// log10 of 20 Hz and of 20 kHz.
constexpr double LowestEdge = 1.3010299956639813;
constexpr double HighestEdge = 4.301029995663981;
} // namespace

DOveveroMBPlugin::DOveveroMBPlugin(MPluginCreateParams& params) : MAudioPluginMB(params)
{
    InitializePluginID("DOveveroMB", "Dynamics");
    bandCount = BandCount;
    thresholdCompensation = 1.0;
    hasCeiling = true;
    lfoCount = 4;
    requestedMultiParameterCount = 64;
    // The bands' look-ahead gives them latency: the base aligns them.
    multibandFlags = static_cast<std::uint16_t>(multibandFlags | FlagLatencyCompensation);
    name2 = MStringT<60>("RAzivuDuvoDorovuv");
    name3 = MStringT<60>("RAzivuDuvoDorovuv");
    // The post stage's parameters come under this prefix, so its
    // "Threshold" is "Saturation - Threshold"; a reference to a "Threshold"
    // the plug-in does not have resolves to it.
    masterPrefix = MStringT<60>("Saturation");
    identifierAliases.Add(MStringT<60>("Threshold"));
    identifierAliases.Add(MStringT<60>("Saturation - Threshold"));
}

DOveveroMBPlugin::~DOveveroMBPlugin() = default;

MAudioPlugin& DOveveroMBPluginInterface(MPluginCreateParams& params)
{
    // A constructor that throws leaves nothing allocated behind.
    return *new DOveveroMBPlugin(params);
}

void DOveveroMBPlugin::InitializePluginFeatures()
{
    // Each band sees this identifier as its parent's and declares the band
    // set of parameters.
    CreateBandPlugins<DOveveroPluginBasic>(bandCount, 0);
    // The bands keep the address of this plug-in's factor, not a copy, so a rebuild reads the
    // latest value. The cast relies on CreateBandPlugins having made them from
    // DOveveroPluginBasic.
    for (int b = 0; b < GetBandPluginCount(); ++b)
        static_cast<DOveveroPlugin&>(GetBandPlugin(b)).thresholdCompensation = &thresholdCompensation;
    MPluginCreateParams stageParams = GetCreateParams();
    // The saturator in its limiter-stage role: its parent is this plug-in.
    SetMasterPlugin(std::make_unique<MSaturatorPluginBasic>(stageParams));
    MAudioPluginMB::InitializePluginFeatures();
    // The range is set before the default and the value, so that both meet the limits -12..12.
    slope.value.SetMinimum(-12.0);
    slope.value.SetMaximum(12.0);
    slope.value.OnRangeChanged();
    slope.value.SetDefaultValue(DefaultSlope);
    slope.value.SetValue(DefaultSlope);
    slope.SetD(this, "Slope", "", MStringT<4>());
    slope.SetHostNumber(30);
    slope.InitializeByEdited();
}

double DOveveroMBPlugin::GetCeiling()
{
    if (!MasterRuns())
        return -1.0;
    return GetMasterPlugin()->GetCeiling();
}

void DOveveroMBPlugin::ComputeOffsets(double s, double const* edges, int count, double* offsets)
{
    if (count < 1)
        return;
    double const range = ThresholdRanges[std::min(count, 6) - 1];
    // A negative slope raises the base by its own size, so offsets fall from range - s at 20 Hz to
    // range at 20 kHz; a positive one lets them rise from range to range + s. Six bands at slope
    // -3 start from -7.2 + 3 = -4.2 dB.
    double const base = s < 0.0 ? range - s : range;
    double lo = LowestEdge;
    for (int i = 0; i < count; ++i)
    {
        double const hi = i + 1 < count ? edges[i] : HighestEdge;
        // The band's centre, (lo + hi) / 2, mapped so that 20 Hz is 0 and 20 kHz is 1. With six
        // bands at slope -3, a first band ending at 100 Hz (edge 2) gets 3.30103 / 6 - 0.43368 =
        // 0.1165 and the offset -4.2 - 0.35 = -4.55 dB.
        double const position = (lo + hi) / 6.0 - 0.4336766652213271;
        offsets[i] = position * s + base;
        lo = hi;
    }
}

void DOveveroMBPlugin::UpdateBandThresholds()
{
    int const n = std::min(bandCount, GetBandPluginCount());
    lastMarked = 0;
    if (n < 1)
        return;
    double edges[BandCount] = {};
    // n bands have n - 1 inner edges. Where the base holds fewer limits, the band is taken to end
    // at 20 kHz.
    for (int i = 0; i + 1 < n; ++i)
        edges[i] = i < static_cast<int>(bandLimits.size())
                       ? bandLimits[static_cast<std::size_t>(i)]->GetProcessingValue()
                       : HighestEdge;
    double offsets[BandCount] = {};
    ComputeOffsets(slope.GetProcessingValue(), edges, n, offsets);

    unsigned changed = 0;
    for (int i = 0; i < n; ++i)
    {
        auto& band = static_cast<DOveveroPlugin&>(GetBandPlugin(i));
        // The comparison is with the offset last written, so a slow drift still adds up until it
        // passes the tolerance.
        if (std::fabs(offsets[i] - band.bandThresholdOffset) >= Tolerance)
        {
            band.bandThresholdOffset = offsets[i];
            changed |= 1u << i;
        }
    }

    double const previousCompensation = thresholdCompensation;
    int const current = GetMode();
    if (current == DOveveroMBMode::Manual)
    {
        outputFactor = 1.0f;
        thresholdCompensation = 1.0;
    }
    else
    {
        double sum = 0.0;
        for (int i = 0; i < n; ++i)
        {
            auto& band = static_cast<DOveveroPlugin&>(GetBandPlugin(i));
            sum += std::exp((band.bandThreshold.GetProcessingValue() + band.bandThresholdOffset) * DecibelToFactor);
        }
        // Scaled by f, the linear band thresholds add up to 1: six bands at 0.5 give the sum 3 and
        // f = 1/3.
        double const f = 1.0 / sum;
        if (current == DOveveroMBMode::OutputGainCompensation)
        {
            thresholdCompensation = 1.0;
            outputFactor = static_cast<float>(f);
        }
        else
            thresholdCompensation = f;
    }
    // The factor scales every band's threshold; the output factor is the
    // base's and needs no band rebuilt. Only the bands that moved rebuild.
    if (std::fabs(thresholdCompensation - previousCompensation) >= Tolerance)
        changed = (1u << n) - 1u;
    // Bit i stands for band i; a moved factor with six bands gives 63 and marks them all.
    for (int i = 0; i < n; ++i)
        if ((changed & (1u << i)) != 0)
            GetBandPlugin(i).SetUpdateNeeded();
    lastMarked = changed;
}

int DOveveroMBPlugin::GetBandLatencyCapacity(int band)
{
    int const now = MAudioPluginMB::GetBandLatencyCapacity(band);
    auto* limiter =
        band >= 0 && band < GetBandPluginCount() ? dynamic_cast<DOveveroPlugin*>(&GetBandPlugin(band)) : nullptr;
    if (limiter == nullptr)
        return now;
    // The parameters' maxima, not their current values, so that the capacity still suffices after
    // an edit. With 0.1 s attack, 0.05 s hold and ratio 4 at 48 kHz this is 0.1 * 4 * 48000 =
    // 19200 samples.
    int const longest =
        DOveveroPlugin::LookAheadSamples(limiter->attack.value.GetMaximum(), limiter->peakHold.value.GetMaximum(),
                                         limiter->lookAhead.value.GetMaximum(), limiter->sampleRate);
    return std::max(now, longest);
}

void DOveveroMBPlugin::PreProcessAudioInitial(int count)
{
    MAudioPluginMB::PreProcessAudioInitial(count);
    UpdateBandThresholds();
}

void DOveveroMBPlugin::Store(MXmlStore& store)
{
    MAudioPluginMB::Store(store);
    double value = slope.value.GetValue();
    store.Store("LimiterSlope", value, DefaultSlope);
    if (!store.IsSaving())
    {
        // A stored number outside the range is pulled to its nearer end: 20 loads as 12. Saving
        // skips this and leaves the parameter untouched.
        slope.value.SetValue(std::clamp(value, -12.0, 12.0));
        slope.InitializeByEdited();
    }
    // Always written; a state without it keeps the mode (the text stays the
    // current name), an empty or unknown name loads "Manual".
    MStringT<60> name(DOveveroMBMode::Names[GetMode()]);
    store.Store("LimiterMode", name);
    if (!store.IsSaving())
        SetMode(DOveveroMBMode::ParseString(name));
}
