#pragma once

#include <cstdint>

class MSynchronizer;
class MXmlStore;

// The spectrum analyzer that an equalizer slot feeds and its editor shows,
// as far as its owner sets it up: the synchronizer that guards it (the
// owner's automation lock, borrowed), its sample rate and whether it runs
// while its view is hidden. The analysis comes with the analyzer display;
// until then Initialize only records the rate. Set up with the owner, on
// the main thread or inside the owner's locked set-up.
template <class T, int N>
class MSpectralAnalyzerAdvancedT
{
public:
    static constexpr int Size = N;

    // For a rate of at least 1 Hz prepares the analyzer for it; below 1 Hz
    // nothing happens.
    void Initialize(double rate, char)
    {
        if (rate >= 1.0)
            sampleRate = rate;
    }

    double GetSampleRate() const { return sampleRate; }

    // Saves or loads the analyzer's display settings, which come with the
    // analyzer display; until then its element stays empty.
    void Store(MXmlStore&) {}

    // The signal feed of an owner's block path (audio thread; nothing is
    // allocated). Until the analysis comes with the display, a feed only
    // counts the samples it was offered: main input and side chain of a
    // block, and the block's output.
    void ProcessInput(float**, float**, int n, int) noexcept { inputSamples += n > 0 ? n : 0; }
    void ProcessOutput(float**, int n, int) noexcept { outputSamples += n > 0 ? n : 0; }

    MSynchronizer* synchronizer = nullptr;
    bool enableWhenHidden = false;
    // The owner's choice of what the traces show (0 main input, 1 output,
    // 2 side chain, 3 input and output, 4 input and side chain, 5 side chain
    // and output), the option bits and two display settings of the view.
    int source = 0;
    std::uint8_t options = 0;
    float displaySettings[2] = {0.0f, 0.0f};
    long long inputSamples = 0;
    long long outputSamples = 0;

private:
    double sampleRate = 0.0;
};
