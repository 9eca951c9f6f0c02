#pragma once

#include <memory>

#include "containers/MList.h"
#include "crossovers/MTransientDetector.h"
#include "equalizer/MDynamicEqProcessorFilters.h"
#include "equalizer/MEqualizerBandPointDynamicSettings.h"
#include "filters/MFilter.h"
#include "filters/MFilterBank.h"

class MEnvelopeComputer;

// The Q of a 0..1 width ratio, as the dynamic bands' filters take it.
double MDynamicEqWidthToQ(double ratio);

// The run-time form of one band (or one harmonic of a band) of the dynamic
// equalizer: the filter banks that shape the audio, the measurement bank
// through which the band's own level is detected, and what the band's level
// detector needs beyond the dynamics engine (threshold in the detector's
// domain, side-chain band-pass, channel link, detector delay, transient
// emphasis, gain-shape curve). The dynamic EQ processor creates and sets up
// one filter per active band and harmonic and reads these fields to run it;
// the fields of the dynamic path (side-chain passes, transient, gain shape,
// measurement bank in the dynamic set-up) are written only for dynamic
// bands and mean something only while dynamic is set.
//
// A filter is set up again whenever the processor re-initialises. A set-up
// reuses the filter's banks (MFilterBank keeps its room), its link grid up
// to the room it had and its transient windows at an unchanged sample rate;
// it allocates for a first set-up, a larger channel count or grid, a new
// sample rate, the first gain shape, and for a shifted or scaled gain shape
// (whose curve is copied to be moved). One thread at a time; the channel
// states of the banks belong to the processor.
class MDynamicEqProcessorFilters::Filter
{
public:
    // Empty banks, every flag off, a transient detector with its 10 ms window.
    Filter();
    ~Filter();
    Filter(const Filter&) = delete;
    Filter& operator=(const Filter&) = delete;

    // A dynamic band. settings are the band's dynamics settings, type a
    // FilterType, gain and range in dB, currentGain the gain the band has
    // now and currentGains (may be null) one such gain per channel, q and
    // widthRatio the band's Q and width, order its "Order", channelEnables
    // its "L" and "R" switches; the measurement values are those of the band
    // (or its fundamental) whose level is detected. The band's gain-shape
    // curve has its change counter advanced when it is compiled.
    void Initialize(MEqualizerBandPointDynamicSettings& settings, int type, double gain, double range,
                    double currentGain, const double* currentGains, double frequency, int channels, double sampleRate,
                    double q, double widthRatio, double order, const bool* channelEnables, double measurementFrequency,
                    double measurementQ, double measurementQRatio);
    // A static filter: one bank of the MFilterBankType bankType.
    void InitializeNormal(bool sideChainInput, int bankType, double gain, double frequency, double sampleRate, double q,
                          double widthRatio, double order);
    // A filter that plays only what the band changes (the banks' difference
    // set-up, complement on).
    void InitializeAutoListen(const MEqualizerBandPointDynamicSettings& settings, int type, double gain,
                              double frequency, double sampleRate, double q, double widthRatio, double order);

    // The filter-bank set-up of a FilterType, or -1 outside the table.
    static int BankTypeOf(int type);

    // Each channel has its own bank instead of all sharing bank 0.
    bool perChannelBanks = false;
    // Bank c filters channel c, or bank 0 every channel.
    MStaticListC<MFilterBank, 2> banks;
    // The band's "L" and "R": which of the first two channels it acts on.
    bool channelEnables[2] = {false, false};
    int detectorMode = 0;  // MDynamicBandEqMode
    int detectorShape = 0; // MDynamicBandEqShape
    // Through it the band's level is measured in modes 0 and 1; in the
    // static and auto-listen set-ups a copy of bank 0.
    MFilterBank measurementBank;
    double gain = 0.0;     // dB, the band's static gain
    double range = 0.0;    // dB, the dynamic range applied, after the compensations
    double rawRange = 0.0; // dB, before them
    // The band's threshold in the detector's domain.
    float threshold = 0.0f;
    float levelGain = 0.0f; // linear
    bool levelGainActive = false;
    MTransientDetector transient;
    bool transientActive = false;
    float transientAmount = 0.0f;
    double channelLink = 0.0; // 1 = fully linked
    int detectorDelay = 0;    // samples
    MStaticList2<float, 2, 2> linkGrid;
    bool linkGridActive = false;
    bool listen = false;
    bool inputMeasurement = false;
    bool sideChain = false;
    bool dynamic = false;
    bool highPassActive = false;
    bool lowPassActive = false;
    // The side-chain band-pass of the detector.
    MFilter highPass;
    MFilter lowPass;
    bool gainShapeActive = false;
    // The compiled gain-shape curve; made by the first set-up that needs it.
    std::unique_ptr<MEnvelopeComputer> gainShape;

private:
    // Brings the bank list to n banks (at least one).
    void SetBankCount(int n);
    // The fields of a static filter with one bank (not yet set up).
    void SetStatic(bool sideChainInput, double bandGain);
    void CompileGainShape(MEnvelope& curve);
};
