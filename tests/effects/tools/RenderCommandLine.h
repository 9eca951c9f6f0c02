#pragma once

// The command line and the dry input the acoustic checks' renderers share:
//
//   <renderer> --out FILE [--rate HZ] [--seconds S] [--channels N]
//       [--block N] [--input impulse|noise] [--ftz] [ID=VALUE ...]
//
// ID=VALUE pairs go to the renderer's own assignment. Header-only; test
// tools only.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "MIpp.h"

namespace RenderCommandLine
{
struct Options
{
    std::string out;
    std::string input = "impulse";
    double rate = 48000;
    double seconds = 3;
    int channels = 2;
    int block = 512;
};

// Reads the options and hands every ID=VALUE pair to assign, which says
// whether it knew the identifier. False, with a message on stderr, for an
// unknown argument or options out of range. --ftz switches flushing of
// denormals on for the calling thread.
inline bool Parse(int argc, char** argv, char const* name, Options& o,
                  std::function<bool(std::string const& id, char const* text)> const& assign)
{
    bool ftz = false;
    for (int k = 1; k < argc; ++k)
    {
        std::string const a = argv[k];
        std::size_t const eq = a.find('=');
        if (a == "--ftz")
            ftz = true;
        else if (a.rfind("--", 0) == 0 && k + 1 < argc)
        {
            char const* value = argv[++k];
            if (a == "--out")
                o.out = value;
            else if (a == "--rate")
                o.rate = std::atof(value);
            else if (a == "--seconds")
                o.seconds = std::atof(value);
            else if (a == "--channels")
                o.channels = std::atoi(value);
            else if (a == "--block")
                o.block = std::atoi(value);
            else if (a == "--input")
                o.input = value;
            else
                o.out.clear(), k = argc;
        }
        else if (eq == std::string::npos || !assign(a.substr(0, eq), argv[k] + eq + 1))
        {
            std::fprintf(stderr, "unknown argument %s\n", a.c_str());
            return false;
        }
    }
    if (o.out.empty() || o.rate <= 0 || o.seconds <= 0 || o.channels < 1 || o.channels > 8 || o.block < 1)
    {
        std::fprintf(stderr, "usage: %s --out FILE [options] [ID=VALUE ...]\n", name);
        return false;
    }
    if (ftz)
    {
        ippSetFlushToZero(1, nullptr);
        ippSetDenormAreZeros(1);
    }
    return true;
}

// The dry signal, one vector per channel: a unit impulse at the start, or
// for "noise" one second of the same white noise in every channel.
inline std::vector<std::vector<float>> MakeInput(std::string const& input, double seconds, double rate, int channels)
{
    std::size_t const frames = static_cast<std::size_t>(seconds * rate);
    std::vector<std::vector<float>> signal(static_cast<std::size_t>(channels), std::vector<float>(frames, 0.0f));
    if (input == "noise")
    {
        std::uint32_t state = 1;
        std::size_t const burst = std::min(frames, static_cast<std::size_t>(rate));
        for (auto& channel : signal)
            for (std::size_t i = 0; i < burst; ++i)
            {
                state = state * 1664525u + 1013904223u;
                channel[i] = static_cast<float>(state >> 8) / 8388608.0f - 1.0f;
            }
    }
    else if (frames > 0)
        for (auto& channel : signal)
            channel[0] = 1.0f;
    return signal;
}

inline std::vector<std::vector<float>> MakeInput(Options const& o)
{
    return MakeInput(o.input, o.seconds, o.rate, o.channels);
}
} // namespace RenderCommandLine
