#pragma once

// A small rig for the node kind tests: builds a network from a text,
// generates and initialises it for a few channels, and runs signals through
// its root in blocks of any length, in place or not.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "reverb_network/MRSConstruct.h"
#include "reverb_network/MRSNetworkDriver.h"
#include "reverb_network/MRSNodeKinds.h"
#include "reverb_network/MRSProcessor.h"
#include "text/MString.h"

namespace NodeTest
{
using Signal = std::vector<float>;

inline MRS::GeneratorSettings Generator(double rate = 48000, int channels = 1, double length = 1.0, int complexity = 4)
{
    MRS::GeneratorSettings g;
    g.sampleRate = rate;
    g.channels = channels;
    g.length = length;
    g.complexity = complexity;
    g.seed = 12345;
    g.size = 0.475; // generated primes used at 48 kHz as drawn
    g.delayMin = 0.05;
    g.delayMax = 0.3;
    g.inputWidth = 0.5;
    g.outputWidth = 0.5;
    g.delayWidth = 0.5;
    return g;
}

// Maps one keyword to a test node and every other to the language's own.
class OverrideMaker : public MRS::NodeMaker
{
public:
    using Factory = MRS::Processor* (*)();
    OverrideMaker(char const* keyword, Factory factory) : name(keyword), make(factory) {}
    MRS::Processor* Make(int kind, MStringT<60> const& written) const override
    {
        if (MStringBase::CompareStrings(written, 0, MStringT<60>(name), 0, 0x7fffffff) == 0)
            return make();
        return MRS::NodeMaker::Standard().Make(kind, written);
    }

private:
    char const* name;
    Factory make;
};

// A built and initialised network.
class Rig
{
public:
    explicit Rig(char const* text, MRS::GeneratorSettings const& g = Generator(), MRS::NodeMaker const* maker = nullptr)
        : generator(g)
    {
        ok = maker ? driver.Build(MStringT<60>(text), g.complexity, *maker)
                   : driver.Build(MStringT<60>(text), g.complexity);
        if (ok)
            driver.Generate(g, true);
    }

    MRS::Processor& Root() { return *driver.GetRoot(); }
    template <class T>
    T& As()
    {
        return *dynamic_cast<T*>(driver.GetRoot());
    }
    MRS::Settings& SettingsOf(int channel) { return driver.GetSettings(channel); }
    // Generates and initialises every channel again (same values).
    void Reinitialize() { driver.Generate(generator, true); }

    // Runs one channel through the root in blocks of block samples.
    Signal Run(Signal const& input, int block, bool inPlace, int channel = 0)
    {
        Signal out(input.size());
        Signal work = input;
        for (std::size_t at = 0; at < input.size(); at += static_cast<std::size_t>(block))
        {
            int const n = static_cast<int>(std::min<std::size_t>(block, input.size() - at));
            if (inPlace)
                Root().ProcessChannel(channel, work.data() + at, work.data() + at, n);
            else
                Root().ProcessChannel(channel, work.data() + at, out.data() + at, n);
        }
        return inPlace ? work : out;
    }

    // Runs every channel at once through ProcessMultiChannel.
    std::vector<Signal> RunAll(std::vector<Signal> const& inputs, int block, bool inPlace)
    {
        std::size_t const channels = inputs.size();
        std::vector<Signal> work = inputs;
        std::vector<Signal> out(channels, Signal(inputs[0].size()));
        std::vector<float*> in(channels), to(channels);
        for (std::size_t at = 0; at < inputs[0].size(); at += static_cast<std::size_t>(block))
        {
            int const n = static_cast<int>(std::min<std::size_t>(block, inputs[0].size() - at));
            for (std::size_t ch = 0; ch < channels; ++ch)
            {
                in[ch] = work[ch].data() + at;
                to[ch] = inPlace ? in[ch] : out[ch].data() + at;
            }
            Root().ProcessMultiChannel(in.data(), inPlace ? in.data() : to.data(), n, static_cast<int>(channels));
        }
        return inPlace ? work : out;
    }

    MRS::NetworkDriver driver;
    MRS::GeneratorSettings generator;
    bool ok = false;
};

inline Signal Impulse(std::size_t n, float height = 1.0f)
{
    Signal s(n, 0.0f);
    s[0] = height;
    return s;
}

inline Signal Sine(std::size_t n, double frequency, double rate, double amplitude = 0.5)
{
    Signal s(n);
    for (std::size_t i = 0; i < n; ++i)
        s[i] = static_cast<float>(amplitude * std::sin(6.283185307179586 * frequency * static_cast<double>(i) / rate));
    return s;
}

// Deterministic noise in [-1, 1).
inline Signal Noise(std::size_t n, unsigned seed)
{
    Signal s(n);
    unsigned state = seed * 2654435761u + 1;
    for (auto& v : s)
    {
        state = state * 1664525u + 1013904223u;
        v = static_cast<float>(state >> 8) / 8388608.0f - 1.0f;
    }
    return s;
}

inline double MaxDifference(Signal const& a, Signal const& b)
{
    double worst = 0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        worst = std::max(worst, static_cast<double>(std::fabs(a[i] - b[i])));
    return worst;
}
} // namespace NodeTest
