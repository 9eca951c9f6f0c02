#pragma once

#include "MPluginCreateParams.h"
#include "kernel/events/MEventTestSupport.h"
#include "modulation/MMultiParameter.h"
#include "parameters/MParameterDouble.h"
#include "values/MValuePercents.h"

namespace MultiParameterTest
{

using MP = MAudioPlugin::MMultiParameter;
using Item = MAudioPlugin::MMultiParameterItem;

inline MPluginCreateParams& Params()
{
    static MPluginCreateParams params(nullptr, "Multi", "Tests");
    return params;
}

// A plug-in with three host-listed targets and four multiparameters, at
// 48 kHz.
class MultiPlugin : public MAudioPlugin
{
public:
    MultiPlugin() : MAudioPlugin(Params())
    {
        mix.SetD(this, "Mix", "Mix", "");
        size.SetD(this, "Size", "Size", "");
        tone.SetD(this, "Tone", "Tone", "");
        AddParameter(mix, "");
        AddParameter(size, "");
        AddParameter(tone, "");
        CreateMultiParameters(4);
        sampleRate = 48000.0;
    }
    void LoadUpdate() override {}
    void LoadUpdateGUI() override {}

    MP& M(int i) { return *multiParameters[i]; }

    MParameterDoubleT<MValuePercents, double> mix;
    MParameterDoubleT<MValuePercents, double> size;
    MParameterDoubleT<MValuePercents, double> tone;
};

// A plug-in with targets and links made to order.
class MultiParameterFixture : public EventLockTest
{
protected:
    // A link onto a target with the range lo .. hi (value to upper end).
    Item& Link(MP& m, char const* target, double lo = 0.0, double hi = 1.0)
    {
        auto* link = new Item(&plugin);
        link->targetID = target;
        link->UpdateParameterAssociation();
        link->fullRange = 4;
        link->value.SetParameterEdited(lo);
        link->value.SetParameterProcessing(lo);
        link->maxValue.SetParameterEdited(hi);
        link->maxValue.SetParameterProcessing(hi);
        m.Add(link);
        return *link;
    }
    void Host(MP& m, double ratio)
    {
        m.GetParameter().SetParameterEdited(ratio);
        m.GetParameter().SetParameterProcessing(ratio);
    }

    MultiPlugin plugin;
};

} // namespace MultiParameterTest
