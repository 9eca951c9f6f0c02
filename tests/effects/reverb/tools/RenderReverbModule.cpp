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
#include "tools/RenderCommandLine.h"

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
    RenderCommandLine::Options o;
    // The core's process-wide configuration without a configuration file.
    MAudioPluginBase::AutomationCompatibilityMode = 0;
    MAudioPlugin::SurroundActivated = 0;
    MAudioPlugin::AmbisonicsActivated = 0;
    MRandT<MRandBase, unsigned int>::Global.SetSeed(0x5eed);
    MPluginCreateParams params(nullptr, "Vastcave", "Reverb");
    MVastcavePlugin plugin(params);
    plugin.InitializePluginFeatures();
    if (!RenderCommandLine::Parse(argc, argv, "reverb_module_render", o,
                                  [&](std::string const& id, char const* text) { return Assign(plugin, id, text); }))
        return 1;
    plugin.dryWet.value.SetValue(1.0);
    plugin.dryWet.InitializeByEdited();
    plugin.sampleRate = o.rate;
    plugin.interfaceSampleRate = o.rate;
    plugin.dspChannels = o.channels;
    plugin.processingChannels = o.channels;
    plugin.maxBlockSize = o.block;
    plugin.SetupBasicPlugin();
    plugin.AnyChangeNotify();
    for (MVastcaveLateGenerator& generator : plugin.late)
        if (MVastcaveIsOn(generator.group) && generator.active == 0)
        {
            std::fprintf(stderr, "a late generator is not active: %s\n", Narrow(generator.GetStatusText()).c_str());
            return 1;
        }

    std::vector<std::vector<float>> signal = RenderCommandLine::MakeInput(o);
    std::size_t const frames = signal[0].size();
    // Main inputs, then the silent side-chain inputs; the output in place.
    std::vector<float> silence(static_cast<std::size_t>(o.block), 0.0f);
    std::vector<float*> in(static_cast<std::size_t>(2 * o.channels), silence.data());
    std::vector<float*> outPointers(static_cast<std::size_t>(o.channels));
    for (std::size_t at = 0; at < frames; at += static_cast<std::size_t>(o.block))
    {
        int const n = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(o.block), frames - at));
        for (int ch = 0; ch < o.channels; ++ch)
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
    if (!FloatWav::Write(o.out, signal, static_cast<int>(o.rate)))
    {
        std::fprintf(stderr, "cannot write %s\n", o.out.c_str());
        return 1;
    }
    return 0;
}
