// Writes a reverb network's response for an algorithm text and generator
// settings as a 32-bit float WAV file, for the acoustic checks of the test
// suite (tests/effects/reverb_network/acoustics.py). Built with the tests,
// never shipped.
//
//   reverb_ir_render --text TEXT --out FILE [--rate HZ] [--length S]
//       [--seconds S] [--channels N] [--complexity N] [--seed N]
//       [--input impulse|noise] [--damp-high HZ,DB,Q,SPARSE]
//       [--damp-low HZ,DB,Q,SPARSE] [--ftz] [--block N]
//
// The generator settings not named take the reverb module's defaults
// (size 0.5, delays from 5 % to 50 % of the range, widths 0.5 so channels
// differ). Exit status 0 on success, 1 with a message on stderr otherwise.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "MIpp.h"
#include "tools/FloatWav.h"
#include "tools/RenderCommandLine.h"
#include "reverb_network/MRSNetworkDriver.h"
#include "runtime/MException.h"

namespace
{
struct Options
{
    std::string text;
    std::string out;
    std::string input = "impulse";
    double rate = 48000;
    double length = 1.0;
    double seconds = 3.0;
    int channels = 2;
    int complexity = 4;
    int seed = 1;
    int block = 512;
    bool ftz = false;
    bool damp[2] = {false, false};
    double dampFrequency[2] = {0, 0}, dampGain[2] = {0, 0}, dampQ[2] = {0.7, 0.7};
    int dampSparse[2] = {1, 1};
};

bool ParseDamp(char const* text, Options& o, int side)
{
    double hz, db, q;
    int sparse;
    if (std::sscanf(text, "%lf,%lf,%lf,%d", &hz, &db, &q, &sparse) != 4)
        return false;
    o.damp[side] = true;
    o.dampFrequency[side] = hz;
    o.dampGain[side] = db;
    o.dampQ[side] = q;
    o.dampSparse[side] = sparse;
    return true;
}

bool Parse(int argc, char** argv, Options& o)
{
    for (int i = 1; i < argc; ++i)
    {
        std::string const key = argv[i];
        if (key == "--ftz")
        {
            o.ftz = true;
            continue;
        }
        if (i + 1 >= argc)
            return false;
        char const* value = argv[++i];
        if (key == "--text")
            o.text = value;
        else if (key == "--out")
            o.out = value;
        else if (key == "--input")
            o.input = value;
        else if (key == "--rate")
            o.rate = std::atof(value);
        else if (key == "--length")
            o.length = std::atof(value);
        else if (key == "--seconds")
            o.seconds = std::atof(value);
        else if (key == "--channels")
            o.channels = std::atoi(value);
        else if (key == "--complexity")
            o.complexity = std::atoi(value);
        else if (key == "--seed")
            o.seed = std::atoi(value);
        else if (key == "--block")
            o.block = std::atoi(value);
        else if (key == "--damp-high")
        {
            if (!ParseDamp(value, o, 1))
                return false;
        }
        else if (key == "--damp-low")
        {
            if (!ParseDamp(value, o, 0))
                return false;
        }
        else
            return false;
    }
    return !o.text.empty() && !o.out.empty() && o.rate > 0 && o.seconds > 0 && o.channels >= 1 && o.channels <= 8 &&
           o.block >= 1;
}
} // namespace

int main(int argc, char** argv)
{
    Options o;
    if (!Parse(argc, argv, o))
    {
        std::fprintf(stderr, "usage: reverb_ir_render --text TEXT --out FILE [options]\n");
        return 1;
    }
    if (o.ftz)
    {
        // As the processing pipeline sets them for every block.
        ippSetFlushToZero(1, nullptr);
        ippSetDenormAreZeros(1);
    }
    MRS::GeneratorSettings g;
    g.sampleRate = o.rate;
    g.channels = o.channels;
    g.length = o.length;
    g.complexity = o.complexity;
    g.seed = o.seed;
    g.size = 0.5;
    g.delayMin = 0.05;
    g.delayMax = 0.5;
    g.delayWidth = 0.5;
    g.inputWidth = 0.5;
    g.outputWidth = 0.5;
    for (int side = 0; side < 2; ++side)
    {
        g.dampEnabled[side] = o.damp[side];
        g.dampFrequency[side] = o.dampFrequency[side];
        g.dampGain[side] = o.dampGain[side];
        g.dampQ[side] = o.dampQ[side];
        g.dampSparse[side] = o.dampSparse[side];
    }
    MRS::NetworkDriver driver;
    if (!driver.Build(MStringT<60>(o.text.c_str()), o.complexity))
    {
        std::fprintf(stderr, "the text builds no network\n");
        return 1;
    }
    try
    {
        driver.Generate(g, true);
    }
    catch (MException const&)
    {
        std::fprintf(stderr, "the network was refused\n");
        return 1;
    }
    std::vector<std::vector<float>> signal = RenderCommandLine::MakeInput(o.input, o.seconds, o.rate, o.channels);
    std::size_t const frames = signal[0].size();
    std::vector<float*> pointers(static_cast<std::size_t>(o.channels));
    for (std::size_t at = 0; at < frames; at += static_cast<std::size_t>(o.block))
    {
        int const n = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(o.block), frames - at));
        for (int ch = 0; ch < o.channels; ++ch)
            pointers[ch] = signal[ch].data() + at;
        if (!driver.Process(pointers.data(), pointers.data(), n, o.channels))
        {
            std::fprintf(stderr, "the network put out a sample that is not finite\n");
            return 1;
        }
    }
    if (!FloatWav::Write(o.out, signal, static_cast<int>(o.rate)))
    {
        std::fprintf(stderr, "cannot write %s\n", o.out.c_str());
        return 1;
    }
    return 0;
}
