#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "common/MComplex.h"
#include "containers/MList.h"
#include "equalizer/MDynamicEqProcessorFilters.h"
#include "fft/MFFT.h"
#include "spectrum/MLogScaleConvertor.h"

// The fitting algorithms of the automatic equalizer: "Default" tries every
// position of every candidate shape, "Optimized" lets an FFT cross-product
// pick one position per candidate.
struct MFAAlgorithm
{
    enum Enum : int
    {
        Default = 0,
        Optimized = 1
    };
    static constexpr int Count = 2;
    static constexpr const char* Names[Count] = {"Default", "Optimized"};
};

// The equalizer filter fitting: turns a correction curve in dB, sampled on
// 1024 frequencies 20 x 1000^(k/1023) Hz, into up to a given number of
// equalizer bands. One band at a time it picks the precomputed candidate
// shape (a filter type at one Q, designed at -24 dB around the middle
// frequency) whose shifted and scaled dB response best matches what is left
// of the curve, then subtracts that band's exact response and goes on.
//
// Variant, FilterT and TypeT name the filters of one equalizer; the one
// instance is that of the dynamic equalizer's band filters. The candidates
// (472 of them, about 6 MB) are built for a sample rate on the first
// Process and rebuilt only for another rate.
//
// Off the audio thread only (a fit costs about 0.5 G multiply-adds per band
// with "Default"); it allocates when it builds candidates and takes no lock.
// One thread at a time.
template <char Variant, class FilterT, class TypeT>
class MFA
{
public:
    static constexpr int GridSize = 1024;
    static constexpr int FFTSize = 2048;
    static constexpr int ReferenceIndex = 512;
    // The geometric mean of 20 Hz and 20 kHz, where candidates are designed.
    static constexpr double MiddleFrequency = 632.4555320336765;
    static constexpr double CandidateGain = -24.0;

    // e^(-j w) and e^(-2 j w) at one grid point.
    struct ResponseDescriptor
    {
        MComplexT<double> z1;
        MComplexT<double> z2;
    };

    // One precomputed candidate.
    struct Response
    {
        // Builds the candidate of a filter type at Q q for the sample rate.
        Response(MFFT<float>& fft, double sampleRate, int type, double q, ResponseDescriptor const* descriptors);

        int type = 0;
        double q = 0.0;
        std::uint8_t hasGain = 0;
        // The dB response on the grid, designed at -24 dB.
        float shape[GridSize];
        // The packed forward FFT of the shape normalised by the sum of its
        // magnitudes, zero-padded to 2048 values, halved.
        float spectrum[FFTSize];
        // The candidate's centre may not lie above ReferenceIndex + shiftLimit.
        int shiftLimit = ReferenceIndex;
    };

    // One fitted band.
    struct Result
    {
        double frequency = 0.0; // Hz
        double gain = 0.0;      // dB
        double q = 0.0;
        int type = 0;
    };

    MFA();
    ~MFA();
    MFA(MFA const&) = delete;
    MFA& operator=(MFA const&) = delete;

    // Fits up to maxBands bands to curve (GridSize values in dB, left holding
    // the residual) and appends one Result per band to results (not cleared
    // first). allowPassNotch 0 leaves out the pass and notch types; maxQ
    // below 0.1 still admits Q 0.1. Throws MException "Invalid source data.
    // Please perform analysis." when an iteration finds no usable
    // candidate; the results and subtractions made before stay.
    void Process(float* curve, double sampleRate, MStaticList<Result, 0>& results, int maxBands, char allowPassNotch,
                 MFAAlgorithm::Enum algorithm, double maxQ);
    // Makes the grid, descriptors, FFT and candidates ready for the rate
    // (nothing when the candidates were built for it).
    void InitializeResponses(double sampleRate);
    // The smallest squared error of the candidate over the allowed shifts
    // (every step-th from -shiftLimit), with the candidate's centre position
    // on the grid and its scale, clamped to lo .. hi. Ties keep the earliest
    // shift (the highest position).
    double Correlate(Response const& response, float const* curve, double lo, double hi, int& position, double& scale,
                     int step) const;
    // The same for the one position the cross-correlation of the curve's
    // spectrum with the candidate's spectrum points to.
    double CorrelateFFT(Response const& response, float const* curve, float const* curveSpectrum, double lo, double hi,
                        int& position, double& scale);

    // The exact dB response on the grid of the band (type, gain, frequency,
    // Q) at the sample rate the descriptors were made for.
    void BandResponseDb(int type, double gain, double frequency, double q, double* out) const;

    float const* GetFrequencies() const { return convertor.GetFrequencies(); }
    int GetResponseCount() const { return int(responses.size()); }
    Response const& GetResponse(int index) const { return *responses[std::size_t(index)]; }
    double GetSampleRate() const { return sampleRate; }
    // Counts candidate builds (each InitializeResponses that rebuilt them).
    int GetBuildCount() const { return buildCount; }

private:
    // E(s) and C(s) of shift s, then the clamped scale and the error.
    static double Evaluate(Response const& response, float const* curve, double energyT, double energyShape, int s,
                           double lo, double hi, double& scale);

    MLogScaleFrequencyConvertor<float> convertor;
    MStaticList<ResponseDescriptor, 0> descriptors;
    std::vector<std::unique_ptr<Response>> responses;
    double sampleRate = 0.0;
    MFFT<float> fft;
    MStaticList<float, 0> scratch;
    MStaticList<float, 0> curveSpectrum;
    int buildCount = 0;
};

using MDynamicEqFA = MFA<(char)0, MDynamicEqProcessorFilters::Filter, MDynamicEqProcessorFilters::FilterType>;
extern template class MFA<(char)0, MDynamicEqProcessorFilters::Filter, MDynamicEqProcessorFilters::FilterType>;
