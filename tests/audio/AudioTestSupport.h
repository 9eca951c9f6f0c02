#pragma once

// Independent references for the signal tests: the DFT and the linear
// convolution by their definitions in double precision, a fixed test signal,
// and a reader of whitespace-separated number lines from fixture files
// (locale-independent); the file and XML text helpers of the stored-settings
// tests.

#include <charconv>
#include <cmath>
#include <complex>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "streams/MMemoryStream.h"
#include "xml/MXmlItem.h"

namespace AudioTest
{
// The DFT by its definition (AudioTestEngines.cpp).
std::vector<std::complex<double>> DirectDft(const std::vector<double>& x);

// y[n] = sum of h[i] x[n - i], as long as x (AudioTestEngines.cpp).
std::vector<double> DirectConvolution(const std::vector<float>& x, const std::vector<float>& h);

// 20 log10 |sum h[n] e^{-i w n}| at frequency (w = 2 pi frequency /
// sampleRate), the tail below 1e-11 left out, the phasor rotated sample by
// sample and recomputed exactly every 1024 samples (AudioTestEngines.cpp).
double TransformMagnitudeDb(const std::vector<float>& h, double frequency, double sampleRate);

// A deterministic noise-like signal in [-1, 1).
inline std::vector<float> Noise(size_t n, unsigned seed = 1)
{
    std::vector<float> v(n);
    unsigned x = seed * 2654435761u + 12345u;
    for (size_t i = 0; i < n; ++i)
    {
        x = x * 1664525u + 1013904223u;
        v[i] = float(x >> 8) / float(1u << 23) - 1.0f;
    }
    return v;
}

// The number lines of a fixture file, '#' lines left out.
inline std::vector<std::vector<double>> ReadNumberLines(const std::string& path)
{
    std::vector<std::vector<double>> lines;
    std::ifstream file(path);
    std::string line;
    while (std::getline(file, line))
    {
        if (line.empty() || line[0] == '#')
            continue;
        std::vector<double> values;
        const char* p = line.data();
        const char* end = p + line.size();
        while (p < end)
        {
            while (p < end && (*p == ' ' || *p == '\t' || *p == '\r'))
                ++p;
            if (p == end)
                break;
            double v = 0;
            auto result = std::from_chars(p, end, v);
            if (result.ec != std::errc())
                break;
            values.push_back(v);
            p = result.ptr;
        }
        lines.push_back(values);
    }
    return lines;
}

// Uniform noise in [-1, 1) from the standard engine, reproducible by seed.
inline std::vector<float> Signal(int n, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    std::vector<float> x(static_cast<size_t>(n));
    for (float& v : x)
        v = value(random);
    return x;
}

// The whole content of a file as bytes in a string ("" when it cannot be read).
inline std::string ReadTextFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The element saved as text XML.
inline std::string SavedText(const MXmlItem& root)
{
    MMemoryStream stream;
    root.SaveXML(stream, 0, 0);
    return std::string(reinterpret_cast<const char*>(stream.GetData()), static_cast<size_t>(stream.GetSize()));
}
} // namespace AudioTest
