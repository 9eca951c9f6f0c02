#pragma once

// The registered parameters of a plug-in as the band parameter tables'
// generator writes them (tests/effects/equalizer/fixtures): one line per
// parameter with its section, name, short name, kind, range, default,
// version, automation, storage and host-list flag.

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>
#include <string>

#include "EqualizerXmlSupport.h"
#include "core/MAudioPluginBase.h"
#include "parameters/MParameterEnum.h"
#include "parameters/MParameter.h"
#include "values/MValueNumber.h"

namespace BandParameterDump
{
using Number = MValueNumber<double, double, 0, 0>;

inline std::string Shortest(double x)
{
    char buffer[64];
    auto const result = std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::general, 17);
    return std::string(buffer, result.ptr);
}

inline std::string ReadFile(const char* path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// One line per registered parameter, as the fixture generator writes it;
// count parameters from first (all of them from there for -1).
inline std::string Dump(MAudioPluginBase& plugin, int first = 0, int count = -1)
{
    std::string out = "section\tname\tshort\tkind\tminimum\tmaximum\tdefault\tversion\tautomation\tstored\thost\n";
    const int end = count < 0 ? plugin.GetAutomationCount() : std::min(first + count, plugin.GetAutomationCount());
    for (int i = first; i < end; ++i)
    {
        MParameter& p = *plugin.GetAutomaton(i).parameter;
        auto& gui = dynamic_cast<MParameterWithGUI&>(p);
        const std::string name = EqualizerXml::Std(MStringT<60>(gui.GetName()));
        const std::string host = plugin.GetAutomaton(i).hostName;
        const std::string section = host.substr(0, host.size() - name.size() - 3);
        EXPECT_EQ(host, section + " - " + name);
        std::string low, high, initial;
        if (auto* value = dynamic_cast<Number*>(p.GetValue()); value != nullptr && p.GetParameterType() == 1)
        {
            low = Shortest(value->GetMinimum());
            high = Shortest(value->GetMaximum());
            initial = Shortest(value->GetDefault());
        }
        else if (auto* list = dynamic_cast<MParameterStringList*>(&p))
        {
            low = "0";
            high = std::to_string(list->GetParameterValueCount() - 1);
            initial = std::to_string(list->value.GetDefaultIndex());
        }
        else
        {
            low = "0";
            high = "1";
            initial = std::to_string(static_cast<int>(p.GetParameterDefaultValue()));
        }
        out += section + "\t" + name + "\t" + EqualizerXml::Std(MStringT<60>(gui.GetShortName())) + "\t" +
               std::to_string(p.GetParameterType()) + "\t" + low + "\t" + high + "\t" + initial + "\t" +
               std::to_string(p.GetHostNumber()) + "\t" +
               (p.HasFlag(MParameter::FlagImmediateAutomation) ? "immediate" : "interpolated") + "\t" +
               (p.IsStored() ? "1" : "0") + "\t" + (p.HasFlag(MParameter::FlagShownToHost) ? "1" : "0") + "\n";
    }
    return out;
}

} // namespace BandParameterDump
