#pragma once

#include <string>
#include <vector>

// Writes planar float channels as a PCM WAV file (RIFF, little-endian) of
// 16 or 24 bits. Samples are clamped to -1..1 and rounded to the nearest
// step (no dither). On failure returns false with a reason in error and
// leaves no partial file under the name.
class MWavFile
{
public:
    static bool Write(std::string const& path, std::vector<std::vector<float>> const& channels, int sampleRate,
                      int bits, std::string& error);
};
