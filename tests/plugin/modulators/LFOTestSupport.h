#pragma once

// The LFO tests' plug-in: host-listed percent targets "P0".."P(n-1)", a 48 kHz
// rate and LFOs made as the core makes them.

#include "MPluginCreateParams.h"
#include "core/MAudioPlugin.h"
#include "modulators/MLFO.h"
#include "parameters/MParameterDouble.h"
#include "values/MValuePercents.h"

#include <memory>
#include <string>
#include <vector>

namespace LFOTesting
{

using MLFO = MAudioPlugin::MLFO;

inline MPluginCreateParams& Params()
{
    static MPluginCreateParams params(nullptr, "LFOs", "Tests");
    return params;
}

// A plug-in with host-listed targets "P0".."P(n-1)" and LFOs made as the core
// makes them.
class LFOPlugin : public MAudioPlugin
{
public:
    explicit LFOPlugin(int targets = 3, int inputs = 1) : MAudioPlugin(Params())
    {
        inputBusCount = inputs;
        sampleRate = 48000.0;
        parameters.resize(targets);
        // The names are kept: a parameter's name and identifier borrow them.
        ids.reserve(targets);
        for (int i = 0; i < targets; ++i)
        {
            auto& p = parameters[i];
            p = std::make_unique<MParameterDoubleT<MValuePercents, double>>();
            p->value.SetMinimum(0.0);
            p->value.SetMaximum(1.0);
            p->value.OnRangeChanged();
            ids.push_back("P" + std::to_string(i));
            p->SetD(this, MStringT<4>(ids.back().c_str()), MStringT<4>(ids.back().c_str()), MStringT<4>());
            AddParameter(*p, MStringT<60>());
        }
    }
    void LoadUpdate() override {}
    void LoadUpdateGUI() override {}

    MLFO& Lfo(int i = 0) { return *lfos[i]; }
    double Target(int i) { return parameters[i]->GetParameterEdited(); }

    std::vector<std::string> ids;
    std::vector<std::unique_ptr<MParameterDoubleT<MValuePercents, double>>> parameters;
};

inline MAudioPlugin::MLFOParameter& AddTarget(MLFO& lfo, LFOPlugin& plugin, char const* id)
{
    auto* link = new MAudioPlugin::MLFOParameter(&plugin);
    link->targetID = id;
    link->UpdateParameterAssociation();
    lfo.Add(link);
    return *link;
}

} // namespace LFOTesting
