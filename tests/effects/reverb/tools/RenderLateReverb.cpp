// Writes a late-reverb generator's response as a 32-bit float WAV file for
// the acoustic checks (tests/effects/reverb/late_acoustics.py). Parameter
// values go in by identifier without the generator number, as the module
// stores them; the rest keep the defaults of a fresh generator, whose group
// is switched on here. Built with the tests, never shipped.
//
//   reverb_late_render --out FILE [--rate HZ] [--seconds S] [--channels N]
//       [--block N] [--input impulse|noise] [--ftz] [ID=VALUE ...]
//
// IDs: AlgorithmL ComplexityL Param1L Param2L Param3L PanicL SeedL LengthL
// SizeL DelayMinL DelayMaxL PitchShiftL FocusDelayL FocusInL FocusOutL
// WidthDelayL WidthInL WidthOutL OrderDelayL OrderInL OrderOutL
// DampLowEnabledL DampLowL DampLowFL DampLowQL DampLowSparseL (and High)
// UnrelatedL UnrelatedSeedL. Exit status 0 on success, 1 with a message on
// stderr otherwise.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "MIpp.h"
#include "reverb/late/MLateReverbEngine.h"
#include "tools/FloatWav.h"

namespace
{
bool Assign(MLateGeneratorValues& v, std::string const& id, char const* text)
{
    double const x = std::atof(text);
    int const i = std::atoi(text);
    struct Real
    {
        char const* id;
        double* field;
    } const reals[] = {
        {"Param1L", &v.parameters[0]},
        {"Param2L", &v.parameters[1]},
        {"Param3L", &v.parameters[2]},
        {"LengthL", &v.length},
        {"SizeL", &v.size},
        {"DelayMinL", &v.delayMin},
        {"DelayMaxL", &v.delayMax},
        {"PitchShiftL", &v.pitchShift},
        {"FocusDelayL", &v.focus[0]},
        {"FocusInL", &v.focus[1]},
        {"FocusOutL", &v.focus[2]},
        {"WidthDelayL", &v.width[0]},
        {"WidthInL", &v.width[1]},
        {"WidthOutL", &v.width[2]},
        {"DampLowL", &v.dampGain[0]},
        {"DampHighL", &v.dampGain[1]},
        {"DampLowFL", &v.dampFrequency[0]},
        {"DampHighFL", &v.dampFrequency[1]},
        {"DampLowQL", &v.dampQ[0]},
        {"DampHighQL", &v.dampQ[1]},
    };
    struct Integer
    {
        char const* id;
        int* field;
    } const integers[] = {
        {"ComplexityL", &v.complexity},
        {"PanicL", &v.panic},
        {"SeedL", &v.seed},
        {"OrderDelayL", &v.order[0]},
        {"OrderInL", &v.order[1]},
        {"OrderOutL", &v.order[2]},
        {"DampLowSparseL", &v.dampSparse[0]},
        {"DampHighSparseL", &v.dampSparse[1]},
    };
    struct Switch
    {
        char const* id;
        bool* field;
    } const switches[] = {
        {"DampLowEnabledL", &v.dampEnabled[0]},
        {"DampHighEnabledL", &v.dampEnabled[1]},
        {"UnrelatedL", &v.channelsUnrelated},
        {"UnrelatedSeedL", &v.channelSeedsUnrelated},
    };
    for (Real const& r : reals)
        if (id == r.id)
            return *r.field = x, true;
    for (Integer const& n : integers)
        if (id == n.id)
            return *n.field = i, true;
    for (Switch const& s : switches)
        if (id == s.id)
            return *s.field = x >= 0.5, true;
    if (id == "AlgorithmL")
    {
        v.algorithm = MStringT<60>(text);
        v.algorithm.PrepareToModify(); // own the bytes: argv outlives it anyway
        return true;
    }
    return false;
}
} // namespace

int main(int argc, char** argv)
{
    std::string out, input = "impulse";
    double rate = 48000, seconds = 3;
    int channels = 2, block = 512;
    bool ftz = false;
    MLateGeneratorValues v;
    v.enabled = true;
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
                out = value;
            else if (a == "--rate")
                rate = std::atof(value);
            else if (a == "--seconds")
                seconds = std::atof(value);
            else if (a == "--channels")
                channels = std::atoi(value);
            else if (a == "--block")
                block = std::atoi(value);
            else if (a == "--input")
                input = value;
            else
                out.clear(), k = argc;
        }
        else if (eq == std::string::npos || !Assign(v, a.substr(0, eq), argv[k] + eq + 1))
        {
            std::fprintf(stderr, "unknown argument %s\n", a.c_str());
            return 1;
        }
    }
    if (out.empty() || rate <= 0 || seconds <= 0 || channels < 1 || channels > 8 || block < 1)
    {
        std::fprintf(stderr, "usage: reverb_late_render --out FILE [options] [ID=VALUE ...]\n");
        return 1;
    }
    if (ftz)
    {
        ippSetFlushToZero(1, nullptr);
        ippSetDenormAreZeros(1);
    }
    MLateReverbEngine engine;
    engine.SetSynchronous(true);
    engine.Setup(rate, channels, v);
    if (!engine.IsActive())
    {
        MStringT<60> const status = engine.GetStatusMessage();
        std::string text;
        for (int i = 0; i < status.GetLength(); ++i)
            text += static_cast<char>(static_cast<char16_t>(status[i]));
        std::fprintf(stderr, "the generator is not active: %s\n", text.c_str());
        return 1;
    }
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
    else
        for (auto& channel : signal)
            channel[0] = 1.0f;
    std::vector<float*> pointers(static_cast<std::size_t>(channels));
    for (std::size_t at = 0; at < frames; at += static_cast<std::size_t>(block))
    {
        int const n = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(block), frames - at));
        for (int ch = 0; ch < channels; ++ch)
            pointers[ch] = signal[ch].data() + at;
        engine.Process(pointers.data(), pointers.data(), n, channels);
        if (engine.GetDriver() == nullptr || engine.GetDriver()->HasFailed())
        {
            std::fprintf(stderr, "the network put out a sample that is not finite\n");
            return 1;
        }
    }
    if (!FloatWav::Write(out, signal, static_cast<int>(rate)))
    {
        std::fprintf(stderr, "cannot write %s\n", out.c_str());
        return 1;
    }
    return 0;
}
