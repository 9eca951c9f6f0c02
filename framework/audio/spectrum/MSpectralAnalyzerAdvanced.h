#pragma once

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

    MSynchronizer* synchronizer = nullptr;
    bool enableWhenHidden = false;

private:
    double sampleRate = 0.0;
};
