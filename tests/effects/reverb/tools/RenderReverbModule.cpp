// Writes the whole reverb module's response (wet only) as a 32-bit float
// WAV file for the acoustic checks (tests/effects/reverb/late_acoustics.py),
// with the same command line as reverb_late_render. Generator parameters go
// in by their stored identifier ("LengthL1", "ModeE1"); one without its
// generator number is generator 1's ("LengthL"). The rest keep a fresh
// module's defaults: ER 1 "Direct" and LR 1 "reverb". The early start taps
// come from the shared generator seeded with a fixed value, so that renders
// repeat. Built with the tests, never shipped.
//
//   reverb_module_render --out FILE [--rate HZ] [--seconds S] [--channels N]
//       [--block N] [--input impulse|noise] [--ftz] [ID=VALUE ...]
//
// Exit status 0 on success, 1 with a message on stderr otherwise.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "MIpp.h"
#include "MPluginCreateParams.h"
#include "reverb/MVastcavePlugin.h"
#include "reverb/MVastcaveRowKinds.h"
#include "reverb/early/MEarlyGeneratorParameterTable.h"
#include "reverb/late/MLateGeneratorParameterTable.h"
#include "tools/FloatWav.h"

namespace
{
std::string Narrow(MStringBase const& text)
{
    std::string out;
    for (int i = 0; i < text.GetLength(); ++i)
        out += static_cast<char>(static_cast<char16_t>(text[i]));
    return out;
}

// Sets the parameter of a table row to a value in its own unit.
bool SetRow(MGeneratorParameterRow const& row, MParameterWithGUI& parameter, char const* text)
{
    double const x = std::atof(text);
    MVastcaveRowKinds::Visit<true>(
        row.kind, parameter,
        [&](auto& p)
        {
            p.value.SetValue(x);
            p.InitializeByEdited();
        },
        [&](auto& p)
        {
            using P = std::remove_reference_t<decltype(p)>;
            if constexpr (std::is_same_v<P, MVastcaveRowKinds::Integer>)
                p.value.SetValue(static_cast<int>(std::lround(x)));
            else if constexpr (std::is_same_v<P, MVastcaveRowKinds::Enumeration>)
                p.SetIndex(static_cast<int>(std::lround(x)));
            else if constexpr (std::is_same_v<P, MParameterText>)
                p.SetText(MStringT<60>(text));
            else
                p.SetParameterEdited(x >= 0.5 ? 1.0 : 0.0);
        });
    return true;
}

bool Assign(MVastcavePlugin& plugin, std::string id, char const* text)
{
    for (int pass = 0; pass < 2; ++pass, id += "1")
    {
        for (int g = 0; g < MVastcavePlugin::LateCount; ++g)
            for (int row = 1; row < MLateParameterTable::RowCount; ++row)
                if (Narrow(MLateParameterTable::Identifier(row, g + 1)) == id)
                    return SetRow(MLateParameterTable::Rows[row], plugin.late[g].GetRowParameter(row), text);
        for (int g = 0; g < MVastcavePlugin::EarlyCount; ++g)
            for (int row = 1; row < MEarlyParameterTable::RowCount; ++row)
                if (MEarlyParameterTable::IsDeclared(row, g + 1) &&
                    Narrow(MEarlyParameterTable::Identifier(row, g + 1)) == id)
                    return SetRow(MEarlyParameterTable::Rows[row], plugin.early[g].GetRowParameter(row), text);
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
    // The core's process-wide configuration without a configuration file.
    MAudioPluginBase::AutomationCompatibilityMode = 0;
    MAudioPlugin::SurroundActivated = 0;
    MAudioPlugin::AmbisonicsActivated = 0;
    MRandT<MRandBase, unsigned int>::Global.SetSeed(0x5eed);
    MPluginCreateParams params(nullptr, "Vastcave", "Reverb");
    MVastcavePlugin plugin(params);
    plugin.InitializePluginFeatures();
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
        else if (eq == std::string::npos || !Assign(plugin, a.substr(0, eq), argv[k] + eq + 1))
        {
            std::fprintf(stderr, "unknown argument %s\n", a.c_str());
            return 1;
        }
    }
    if (out.empty() || rate <= 0 || seconds <= 0 || channels < 1 || channels > 8 || block < 1)
    {
        std::fprintf(stderr, "usage: reverb_module_render --out FILE [options] [ID=VALUE ...]\n");
        return 1;
    }
    if (ftz)
    {
        ippSetFlushToZero(1, nullptr);
        ippSetDenormAreZeros(1);
    }
    plugin.dryWet.value.SetValue(1.0);
    plugin.dryWet.InitializeByEdited();
    plugin.sampleRate = rate;
    plugin.interfaceSampleRate = rate;
    plugin.dspChannels = channels;
    plugin.processingChannels = channels;
    plugin.maxBlockSize = block;
    plugin.SetupBasicPlugin();
    plugin.AnyChangeNotify();
    for (MVastcaveLateGenerator& generator : plugin.late)
        if (MVastcaveIsOn(generator.group) && generator.active == 0)
        {
            std::fprintf(stderr, "a late generator is not active: %s\n", Narrow(generator.GetStatusText()).c_str());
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
    // Main inputs, then the silent side-chain inputs; the output in place.
    std::vector<float> silence(static_cast<std::size_t>(block), 0.0f);
    std::vector<float*> in(static_cast<std::size_t>(2 * channels), silence.data());
    std::vector<float*> outPointers(static_cast<std::size_t>(channels));
    for (std::size_t at = 0; at < frames; at += static_cast<std::size_t>(block))
    {
        int const n = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(block), frames - at));
        for (int ch = 0; ch < channels; ++ch)
            in[ch] = outPointers[ch] = signal[ch].data() + at;
        plugin.ProcessBasicPlugin(in.data(), outPointers.data(), n);
    }
    for (auto const& channel : signal)
        for (float x : channel)
            if (!std::isfinite(x))
            {
                std::fprintf(stderr, "the module put out a sample that is not finite\n");
                return 1;
            }
    if (!FloatWav::Write(out, signal, static_cast<int>(rate)))
    {
        std::fprintf(stderr, "cannot write %s\n", out.c_str());
        return 1;
    }
    return 0;
}
