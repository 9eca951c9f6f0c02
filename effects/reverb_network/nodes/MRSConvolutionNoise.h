#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "containers/MList.h"
#include "convolution/MConvolutionProcessor.h"
#include "reverb_network/MRSProcessor.h"

namespace MRS
{
// Convolves each channel with its own synthetic response ("convonoise"):
// white noise decaying to -60 dB over the length, optionally darkened by a
// low-pass gliding from the top of the band down to the high dampening
// frequency and thinned by a high-pass gliding from 20 Hz up to the low
// dampening frequency. Parameters: decay shape, length in seconds (0 or
// absent: the generator's), then curve, Q and frequency of the low-pass and
// of the high-pass (absent: the generator's dampening values).
//
// The first response of a channel, and one for a new sample rate, is made
// on the thread calling Initialize; later changes are made on the shared
// pool while the audio keeps the current response, then cross-faded in over
// 50 ms. The audio thread never waits for a response. Reset and a
// synchronous generation wait for a running task, so they run off the audio
// thread.
class ConvolutionNoise : public Processor
{
public:
    // What one response is made from; a task works on a copy taken when it
    // starts, so a later Initialize never mixes old and new values.
    struct Response
    {
        double sampleRate = 0.0;
        int lengthSamples = -1; // -1: none generated
        double shape = 0.0;
        double highFrequency = 20000.0;
        double highQ = 0.4;
        double highCurve = 0.0;
        double lowFrequency = 20.0;
        double lowQ = 0.0;
        double lowCurve = 0.0;
        std::uint32_t seed = 0;
    };

    // Writes the response of r into buffer (r.lengthSamples floats, at
    // least one): the decaying noise, its level, then the glides.
    static void Synthesize(Response const& r, float* buffer);

    class ConvolutionProcessorType : public MConvolutionProcessor<float, 3>
    {
    public:
        // The parameters of the next response; changes are counted.
        bool Update(Response const& next);
        Response GetParameters();
        // The rate the current response was made for.
        double GetGeneratedRate() const { return generatedRate.load(std::memory_order_acquire); }
        // Waits for a running task, empties both engines and forgets the
        // response, so the next Initialize generates on its thread.
        void Forget();
        void GenerateIR(Processor& processor) override;

    private:
        std::mutex parametersLock; // Initialize against a starting task; never the audio thread
        Response parameters;
        std::atomic<double> generatedRate{0.0};
    };

    MList<ConvolutionProcessorType, 2> processors;
    bool fixedLength = false;
    double length = 1.0; // seconds
    double shape = 0.0;
    int lengthSamples = 0;
    double highFrequency = 20000.0;
    double highQ = 0.4;
    double highCurve = 0.0;
    double lowFrequency = 20.0;
    double lowQ = 0.4;
    double lowCurve = 0.0;
    bool fixedHighFrequency = false;
    bool fixedHighQ = false;
    bool fixedHighCurve = false;
    bool fixedLowFrequency = false;
    bool fixedLowQ = false;
    bool fixedLowCurve = false;

    void LoadParameters(MStringT<60> parameters) override;
    void Reset() override;
    void Initialize(int channel, Settings& settings) override;
    void ProcessChannel(int channel, float* in, float* out, int samples) override;
    void ProcessMultiChannel(float** in, float** out, int samples, int channels) override;
};
} // namespace MRS
