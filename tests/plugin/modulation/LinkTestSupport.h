#pragma once

#include <memory>
#include <stdexcept>
#include <string>

#include "MPluginCreateParams.h"
#include "core/MAudioPlugin.h"
#include "core/StateTestSupport.h"
#include "kernel/xml/XmlTestSupport.h"
#include "parameters/MParameterDouble.h"
#include "streams/MStream.h"
#include "values/MValuePercents.h"
#include "xml/MXmlItem.h"

namespace LinkTest
{

using StateTest::Parse;

inline MPluginCreateParams& Params()
{
    static MPluginCreateParams params(nullptr, "Links", "Tests");
    return params;
}

// A plug-in with a few host-listed targets: "Mix" (0), "Size" (1) and
// "EQ 1 Gain" (2), which older versions called "Equalizer band 1 Gain".
// A missing identifier can be made to throw a foreign exception while it is
// logged.
class LinkPlugin : public MAudioPlugin
{
public:
    LinkPlugin() : MAudioPlugin(Params())
    {
        mix.SetD(this, "Mix", "Mix", "");
        size.SetD(this, "Size", "Size", "");
        gain.SetD(this, "EQ 1 Gain", "EQ 1 Gain", "");
        AddParameter(mix, "");
        AddParameter(size, "");
        AddParameter(gain, "");
    }
    void LoadUpdate() override {}
    void LoadUpdateGUI() override {}
    MStringT<60> GetIDUpToRootPlugin() override
    {
        if (throwOnMissing)
            throw std::runtime_error("lookup failed");
        return MAudioPlugin::GetIDUpToRootPlugin();
    }

    MParameterDoubleT<MValuePercents, double> mix;
    MParameterDoubleT<MValuePercents, double> size;
    MParameterDoubleT<MValuePercents, double> gain;
    bool throwOnMissing = false;
};

} // namespace LinkTest
