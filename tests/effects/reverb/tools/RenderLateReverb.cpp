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
#include "tools/RenderCommandLine.h"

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
    RenderCommandLine::Options o;
    MLateGeneratorValues v;
    v.enabled = true;
    if (!RenderCommandLine::Parse(argc, argv, "reverb_late_render", o,
                                  [&](std::string const& id, char const* text) { return Assign(v, id, text); }))
        return 1;
    MLateReverbEngine engine;
    engine.SetSynchronous(true);
    engine.Setup(o.rate, o.channels, v);
    if (!engine.IsActive())
    {
        MStringT<60> const status = engine.GetStatusMessage();
        std::string text;
        for (int i = 0; i < status.GetLength(); ++i)
            text += static_cast<char>(static_cast<char16_t>(status[i]));
        std::fprintf(stderr, "the generator is not active: %s\n", text.c_str());
        return 1;
    }
    std::vector<std::vector<float>> signal = RenderCommandLine::MakeInput(o);
    std::size_t const frames = signal[0].size();
    std::vector<float*> pointers(static_cast<std::size_t>(o.channels));
    for (std::size_t at = 0; at < frames; at += static_cast<std::size_t>(o.block))
    {
        int const n = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(o.block), frames - at));
        for (int ch = 0; ch < o.channels; ++ch)
            pointers[ch] = signal[ch].data() + at;
        engine.Process(pointers.data(), pointers.data(), n, o.channels);
        if (engine.GetDriver() == nullptr || engine.GetDriver()->HasFailed())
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
