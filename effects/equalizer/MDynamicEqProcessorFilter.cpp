/*
 * Turns a band's settings into filter banks, thresholds and flags that are ready to run. The
 * dynamic set-up first fills the banks with the gains the band has now, and goes on to detector,
 * side-chain, transient and curve only if the band really moves. The range starts as the band's
 * own and is multiplied on the way by factors for the measurement and the side-chain band, while
 * rawRange keeps the unscaled value. The two static set-ups reset the shared fields through
 * SetStatic, then fill bank 0 and copy it to the measurement bank.
 */
#include "equalizer/MDynamicEqProcessorFilter.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "envelopes/MEnvelope.h"
#include "envelopes/MEnvelopeComputer.h"
#include "interpolation/MVector2D.h"

namespace
{
using FilterType = MDynamicEqProcessorFilters::FilterType;

// A time in seconds as a whole number of samples (truncated, never below 0).
int Samples(double seconds, double sampleRate)
{
    const double samples = seconds * sampleRate;
    // Written as a negated comparison so that a NaN ends here too, along with negative times. For
    // example, 0.01 s at 44100 Hz passes and gives 441.
    if (!(samples >= 1.0))
        return 0;
    // Converting a double beyond the int range is undefined, so huge delays stop at INT_MAX.
    return samples >= static_cast<double>(INT_MAX) ? INT_MAX : static_cast<int>(samples);
}

// How much wider the band's own level looks to a measurement through the
// band: the dynamic range is scaled so that the band moves as far as it
// would for a wide-band detector.
double MeasurementCompensation(int type, double measurementFrequency, double measurementQ)
{
    switch (type)
    {
    case FilterType::Peak:
    case FilterType::PeakAnalog:
        // Q 1 gives a factor of 2; from Q 0.25 downwards the factor stays at 1, so a wide peak
        // never shrinks the range.
        return 2.0 * std::sqrt(std::max(measurementQ, 0.25));
    case FilterType::LowShelfHO:
    case FilterType::LowShelf:
    case FilterType::LowSlope:
        // The constants make the factor 1 at 20 kHz, and it grows towards low frequencies: 2.29 -
        // 0.3 * 2 = 1.69 at 100 Hz.
        return 2.290308998699194 - 0.3 * std::log10(measurementFrequency);
    case FilterType::HighShelfHO:
    case FilterType::HighShelf:
    case FilterType::HighSlope:
        // The mirror case: 1 at 20 Hz and rising with frequency, 0.41 + 0.45 * 3 = 1.76 at 1 kHz.
        return 0.4145365019512084 + 0.45 * std::log10(measurementFrequency);
    default:
        return 1.0;
    }
}
} // namespace

// Defined here, like the destructor, because the header only forward-declares MEnvelopeComputer
// and the unique_ptr member needs the complete type.
MDynamicEqProcessorFilters::Filter::Filter() = default;

MDynamicEqProcessorFilters::Filter::~Filter() = default;

int MDynamicEqProcessorFilters::Filter::BankTypeOf(int type)
{
    return type >= 0 && type < FilterType::Count ? FilterType::Filters[type] : -1;
}

void MDynamicEqProcessorFilters::Filter::SetBankCount(int n)
{
    // The set-ups use banks[0] without checking, so a channel count of 0 still leaves one bank.
    if (n < 1)
        n = 1;
    if (banks.GetCount() > n)
        banks.DeleteAllFrom(n);
    while (banks.GetCount() < n)
        banks.Add(MFilterBank());
}

void MDynamicEqProcessorFilters::Filter::CompileGainShape(MEnvelope& curve)
{
    if (gainShape == nullptr)
        gainShape = std::make_unique<MEnvelopeComputer>(curve);
    else
        gainShape->Initialize(curve, 0, 1);
}

void MDynamicEqProcessorFilters::Filter::Initialize(MEqualizerBandPointDynamicSettings& settings, int type,
                                                    double bandGain, double bandRange, double currentGain,
                                                    const double* currentGains, double frequency, int channels,
                                                    double sampleRate, double q, double widthRatio, double order,
                                                    const bool* enables, double measurementFrequency,
                                                    double measurementQ, double measurementQRatio)
{
    detectorMode = settings.mode;
    detectorShape = settings.shape;
    gain = bandGain;
    channelLink = settings.linkChannels;
    linkGridActive = settings.linkGridEnabled;
    if (linkGridActive)
        linkGrid = settings.linkGrid;
    channelEnables[0] = enables == nullptr || enables[0];
    channelEnables[1] = enables == nullptr || enables[1];

    // One shared bank is enough only while the channels are fully linked and no link grid is in
    // use; with a link of 0.5, for instance, their gains may differ.
    perChannelBanks = std::fabs(channelLink - 1.0) >= 1e-10 || linkGridActive;
    detectorDelay = Samples(settings.detectorDelay, sampleRate);

    const int bankType = BankTypeOf(type);
    const bool hasGain = MFilterBankType::HasGain(bankType);
    // A type without gain has nothing to move, so its range is 0 and dynamic becomes false
    // whatever bandRange says.
    range = hasGain ? bandRange : 0.0;
    rawRange = range;
    dynamic = hasGain && std::fabs(range) >= 1e-4;
    // A moving band resumes at the gain it has now, so a new set-up does not throw it back to its
    // static gain.
    const double firstGain = dynamic ? currentGain : bandGain;

    // The threshold in the domain the detector compares levels in.
    const float t = static_cast<float>(settings.threshold * settings.threshold);
    switch (detectorShape)
    {
    case MDynamicBandEqShape::Logarithmic:
        // The clamp keeps the logarithm finite for a threshold of 0 and below zero at full level.
        // A threshold of 0.1 gives t = 0.01 and so about -4.6 here, 0.1 with Squared and 0.01
        // otherwise.
        threshold = std::log(std::fmin(std::fmax(t, 1e-10f), 0.99999f));
        break;
    case MDynamicBandEqShape::Squared:
        threshold = std::sqrt(t);
        break;
    default:
        threshold = t;
        break;
    }

    listen = false;
    sideChain = settings.sideChain;
    inputMeasurement = settings.inputMeasurement;

    SetBankCount(perChannelBanks ? channels : 1);
    // Bank 0 must be ready before the loop, which may copy it. It takes currentGain; currentGains
    // is read from index 1 on and needs an entry for every bank.
    banks[0].Initialize(bankType, firstGain, frequency, sampleRate, q, widthRatio, order);
    for (int c = 1; c < banks.GetCount(); ++c)
    {
        if (dynamic && currentGains != nullptr)
            banks[c].Initialize(bankType, currentGains[c], frequency, sampleRate, q, widthRatio, order);
        else
            banks[c] = banks[0];
    }
    if (!dynamic)
        return;

    levelGainActive = std::fabs(settings.levelGain) >= 1e-10;
    levelGain = static_cast<float>(std::pow(10.0, settings.levelGain / 20.0));

    if (detectorMode != MDynamicBandEqMode::EntireSpectrum)
    {
        measurementBank.InitializeDifference(bankType, 0.0, measurementFrequency, sampleRate, measurementQ,
                                             measurementQRatio, order, false);
        // With Peak at Q 1 a range of 6 dB becomes 12 dB, while rawRange remains 6.
        if (detectorMode == MDynamicBandEqMode::FilteredCompensated)
            range *= MeasurementCompensation(type, measurementFrequency, measurementQ);
    }

    // The side-chain band-pass; its edges are log10 Hz, off at 20 Hz and 20 kHz.
    highPassActive = false;
    lowPassActive = false;
    if (settings.bandPassEnabled)
    {
        // The margin of 1e-10 makes a value that is 20 Hz apart from rounding count as off.
        highPassActive = settings.highPass - 1e-10 > 1.3010299956639813;
        if (highPassActive)
        {
            highPass.Initialize(MFilterType::HighPass, 0.0, std::pow(10.0, settings.highPass), sampleRate,
                                MDynamicEqWidthToQ(settings.highPassQ));
            // The same formula as for a high shelf, with the edge already in log10 Hz: 1 at 20 Hz,
            // so the range does not jump as the filter comes in, and 1.31 at 100 Hz.
            range *= 0.4145365019512084 + 0.45 * settings.highPass;
        }
        // This limit is log10 of 20000 less 1e-10, so the rounding margin is already in the
        // constant.
        lowPassActive = settings.lowPass < 4.301029995563981;
        if (lowPassActive)
        {
            lowPass.Initialize(MFilterType::LowPass, 0.0, std::pow(10.0, settings.lowPass), sampleRate,
                               MDynamicEqWidthToQ(settings.lowPassQ));
            // 1 at 20 kHz and about 1.39 at 1 kHz; with both passes on, both factors apply.
            range *= 2.290308998699194 - 0.3 * settings.lowPass;
        }
    }

    transientAmount = static_cast<float>(settings.transient);
    transientActive = transientAmount >= 1e-8f;
    if (transientActive)
        transient.Initialize(sampleRate);

    gainShapeActive = settings.gainShapeEnabled;
    if (gainShapeActive)
    {
        MEnvelope& curve = settings.gainShape;
        curve.AdvanceChangeCounter();
        if (std::fabs(settings.gainShapeShift) >= 1e-10 || std::fabs(settings.gainShapeScale - 1.0) >= 1e-10)
        {
            // A private copy: nobody else edits it, so its compile never
            // waits for a lock.
            MEnvelope moved(curve);
            moved.synchronizer = nullptr;
            // Shift and scale go into the copy alone; in the settings' own curve they would add up
            // with every set-up.
            moved.Move(MVector2DT<double>(0.0, settings.gainShapeShift), 0);
            moved.MultiplyY(settings.gainShapeScale, 0);
            CompileGainShape(moved);
        }
        else
            CompileGainShape(curve);
    }
}

// Clears the flags of the dynamic path, since the object may have held a dynamic band before. A
// link of 1 without a grid is also the case in which Initialize uses one shared bank. It must run
// before bank 0 is filled, because SetBankCount guarantees that the bank exists.
void MDynamicEqProcessorFilters::Filter::SetStatic(bool sideChainInput, double bandGain)
{
    gain = bandGain;
    range = 0.0;
    rawRange = 0.0;
    channelLink = 1.0;
    channelEnables[0] = true;
    channelEnables[1] = true;
    linkGridActive = false;
    listen = false;
    inputMeasurement = false;
    dynamic = false;
    sideChain = sideChainInput;
    perChannelBanks = false;
    highPassActive = false;
    lowPassActive = false;
    gainShapeActive = false;
    SetBankCount(1);
}

void MDynamicEqProcessorFilters::Filter::InitializeNormal(bool sideChainInput, int bankType, double bandGain,
                                                          double frequency, double sampleRate, double q,
                                                          double widthRatio, double order)
{
    SetStatic(sideChainInput, bandGain);
    banks[0].Initialize(bankType, bandGain, frequency, sampleRate, q, widthRatio, order);
    measurementBank = banks[0];
}

void MDynamicEqProcessorFilters::Filter::InitializeAutoListen(const MEqualizerBandPointDynamicSettings& settings,
                                                              int type, double bandGain, double frequency,
                                                              double sampleRate, double q, double widthRatio,
                                                              double order)
{
    SetStatic(settings.sideChain, bandGain);
    // Must follow SetStatic, which clears the flag.
    listen = true;
    banks[0].InitializeDifference(BankTypeOf(type), bandGain, frequency, sampleRate, q, widthRatio, order, true);
    measurementBank = banks[0];
}

// Ratio 0 gives Q 20 and ratio 1 gives 0.05. The fourth root makes Q fall quickly at small ratios:
// 0.0625 already gives 10.025. A negative ratio would give NaN.
double MDynamicEqWidthToQ(double ratio)
{
    return 20.0 - 19.95 * std::pow(ratio, 0.25);
}
