// drift_render: renders a dry signal of its own through a VST 3 bundle into
// a WAV file, as an offline host bounce does (44.1 kHz stereo).
//
//   drift_render [--bits 16|24] [--max-tail SECONDS] [--dry DRY.wav] BUNDLE.vst3 OUT.wav
//
// --bits: sample size of the written files (default 24); --max-tail: the
// longest tail rendered after the dry signal (default 30 s; an effect that
// reports an infinite tail gets exactly this); --dry: also writes the dry
// signal. Exit status 0 on success, 1 when loading, rendering or writing
// failed, 2 for a wrong command line.
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "MDemoSignal.h"
#include "MVST3Renderer.h"
#include "MWavFile.h"

namespace
{
constexpr double SampleRate = 44100.0;
constexpr int BlockSize = 512;

int Usage(char const* problem)
{
    std::fprintf(stderr, "drift_render: %s\n", problem);
    std::fprintf(stderr,
                 "usage: drift_render [--bits 16|24] [--max-tail SECONDS] [--dry DRY.wav] BUNDLE.vst3 OUT.wav\n");
    return 2;
}

int Fail(std::string const& what)
{
    std::fprintf(stderr, "drift_render: %s\n", what.c_str());
    return 1;
}

bool ParseNumber(char const* text, double& out)
{
    char const* end = text + std::strlen(text);
    auto const [stop, error] = std::from_chars(text, end, out);
    return error == std::errc() && stop == end && out >= 0.0 && out <= 3600.0;
}
} // namespace

int main(int argc, char** argv)
{
    int bits = 24;
    double maxTail = 30.0;
    std::string dryPath;
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i)
    {
        std::string const arg = argv[i];
        if (arg == "--bits" || arg == "--max-tail" || arg == "--dry")
        {
            if (i + 1 >= argc)
                return Usage(("missing value after " + arg).c_str());
            char const* value = argv[++i];
            if (arg == "--bits")
            {
                if (std::strcmp(value, "16") == 0)
                    bits = 16;
                else if (std::strcmp(value, "24") == 0)
                    bits = 24;
                else
                    return Usage("--bits takes 16 or 24");
            }
            else if (arg == "--max-tail")
            {
                if (!ParseNumber(value, maxTail))
                    return Usage("--max-tail takes seconds from 0 to 3600");
            }
            else
                dryPath = value;
        }
        else if (arg == "--help" || arg == "-h")
        {
            Usage("renders a dry signal through a VST 3 bundle");
            return 0;
        }
        else if (!arg.empty() && arg[0] == '-')
            return Usage(("unknown option " + arg).c_str());
        else
            positional.push_back(arg);
    }
    if (positional.size() != 2)
        return Usage("a bundle and an output file are needed");

    std::vector<std::vector<float>> const dry = MDemoSignal::Make(SampleRate);
    std::string error;
    if (!dryPath.empty() && !MWavFile::Write(dryPath, dry, static_cast<int>(SampleRate), bits, error))
        return Fail(dryPath + ": " + error);

    MVST3Renderer renderer;
    if (!renderer.Open(positional[0], error) || !renderer.Prepare(SampleRate, BlockSize, error))
        return Fail(positional[0] + ": " + error);
    std::vector<std::vector<float>> wet;
    if (!renderer.Render(dry, maxTail, wet, error))
        return Fail(positional[0] + ": " + error);
    int const latency = renderer.GetLatency();
    std::string const effect = renderer.GetEffectName();
    renderer.Close();
    if (!MWavFile::Write(positional[1], wet, static_cast<int>(SampleRate), bits, error))
        return Fail(positional[1] + ": " + error);
    std::printf("%s: rendered %.2f s (%zu samples, latency %d compensated) through %s at %d bits\n",
                positional[1].c_str(), static_cast<double>(wet[0].size()) / SampleRate, wet[0].size(), latency,
                effect.c_str(), bits);
    return 0;
}
