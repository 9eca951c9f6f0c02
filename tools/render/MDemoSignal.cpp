#include "MDemoSignal.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace
{
constexpr double Pi = 3.14159265358979323846;

// A fixed-seed xorshift generator: the same signal on every run.
class Noise
{
public:
    float Next()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<float>(state) / 2147483648.0f - 1.0f;
    }

private:
    std::uint32_t state = 0x9E3779B9u;
};

// A burst of noise under a Hann window.
void AddBurst(std::vector<std::vector<float>>& out, double rate, double at, double seconds, float level, Noise& noise)
{
    auto const start = static_cast<std::size_t>(at * rate);
    auto const length = static_cast<std::size_t>(seconds * rate);
    for (std::size_t i = 0; i < length && start + i < out[0].size(); ++i)
    {
        double const window = 0.5 - 0.5 * std::cos(2.0 * Pi * static_cast<double>(i) / static_cast<double>(length));
        for (auto& channel : out)
            channel[start + i] += level * static_cast<float>(window) * noise.Next();
    }
}

// A plucked note: three harmonics under an exponential decay, a 2 ms
// attack, panned with the constant-power law (pan -1 left .. +1 right).
void AddNote(std::vector<std::vector<float>>& out, double rate, double at, double frequency, double seconds,
             float level, double pan)
{
    auto const start = static_cast<std::size_t>(at * rate);
    auto const length = static_cast<std::size_t>(seconds * rate);
    double const angle = (pan + 1.0) * Pi / 4.0;
    double const gains[2] = {std::cos(angle), std::sin(angle)};
    double const attack = 0.002 * rate;
    for (std::size_t i = 0; i < length && start + i < out[0].size(); ++i)
    {
        double const t = static_cast<double>(i) / rate;
        double const envelope = std::min(1.0, static_cast<double>(i) / attack) * std::exp(-t * 6.0 / seconds);
        double const tone = std::sin(2.0 * Pi * frequency * t) + 0.5 * std::sin(4.0 * Pi * frequency * t) +
                            0.25 * std::sin(6.0 * Pi * frequency * t);
        for (std::size_t c = 0; c < out.size() && c < 2; ++c)
            out[c][start + i] += static_cast<float>(level * envelope * tone * gains[c]);
    }
}
} // namespace

std::vector<std::vector<float>> MDemoSignal::Make(double sampleRate)
{
    double const seconds = 3.0;
    std::vector<std::vector<float>> out(2, std::vector<float>(static_cast<std::size_t>(seconds * sampleRate), 0.0f));
    Noise noise;
    AddBurst(out, sampleRate, 0.0, 0.01, 0.5f, noise);
    // A minor: A3, C4, E4, A4, one every quarter second, from left to right.
    double const notes[] = {220.0, 261.63, 329.63, 440.0};
    for (int i = 0; i < 4; ++i)
        AddNote(out, sampleRate, 0.5 + 0.25 * i, notes[i], 0.8, 0.2f, -0.75 + 0.5 * i);
    AddNote(out, sampleRate, 1.75, 110.0, 1.0, 0.25f, 0.0);
    AddBurst(out, sampleRate, 2.5, 0.02, 0.4f, noise);
    // Scaled to a peak of 0.5 (-6 dBFS).
    float peak = 0.0f;
    for (auto const& channel : out)
        for (float x : channel)
            peak = std::max(peak, std::fabs(x));
    if (peak > 0.0f)
        for (auto& channel : out)
            for (float& x : channel)
                x *= 0.5f / peak;
    return out;
}
