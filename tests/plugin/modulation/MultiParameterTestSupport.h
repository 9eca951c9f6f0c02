/*
 * Supplies what tests of multiparameters share: expected number sequences looked up by name, and a
 * fixture with a small plug-in whose multiparameters can be linked to targets. ExpectedSequences
 * reads its file once, on first use, taking the name before the first tab and the numbers after
 * it, and Sequence looks a name up there. In a test, Link ties a target to a multiparameter and
 * Host sets that multiparameter's value.
 */
#pragma once

#include "MPluginCreateParams.h"
#include "kernel/events/MEventTestSupport.h"
#include "modulation/MMultiParameter.h"
#include "parameters/MParameterDouble.h"
#include "values/MValuePercents.h"

#include <gtest/gtest.h>

#include <charconv>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace MultiParameterTest
{

using MP = MAudioPlugin::MMultiParameter;
using Item = MAudioPlugin::MMultiParameterItem;

// The expected sequences the independent script wrote
// (gen_multiparameter_expectations.py).
inline std::map<std::string, std::vector<double>> const& ExpectedSequences()
{
    static std::map<std::string, std::vector<double>> const table = []
    {
        std::map<std::string, std::vector<double>> out;
        std::ifstream in("modulation/fixtures/multiparameter_sequences.txt");
        std::string line;
        while (std::getline(in, line))
        {
            auto const tab = line.find('\t');
            std::vector<double> values;
            std::istringstream words(line.substr(tab + 1));
            std::string word;
            while (words >> word)
            {
                double v = 0.0;
                std::from_chars(word.data(), word.data() + word.size(), v);
                values.push_back(v);
            }
            // A name that occurs twice keeps the numbers of its last line.
            out[line.substr(0, tab)] = values;
        }
        return out;
    }();
    return table;
}

// An unknown name fails the test but doesn't stop it: the caller gets a static empty vector, so
// the reference stays valid but must not be indexed unchecked.
inline std::vector<double> const& Sequence(char const* name)
{
    auto const found = ExpectedSequences().find(name);
    EXPECT_NE(found, ExpectedSequences().end()) << name;
    static std::vector<double> const none;
    return found == ExpectedSequences().end() ? none : found->second;
}

inline MPluginCreateParams& Params()
{
    // Static, so one object serves each plug-in built here and outlives the fixtures.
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

    // The index is unchecked and must be 0 to 3, the four made by the constructor.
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
        // Takes no argument, so the target's identifier must already be in the link.
        link->UpdateParameterAssociation();
        link->fullRange = 4;
        link->value.SetParameterEdited(lo);
        link->value.SetParameterProcessing(lo);
        link->maxValue.SetParameterEdited(hi);
        link->maxValue.SetParameterProcessing(hi);
        // The link is handed over as a raw pointer and not deleted here; the returned reference is
        // good while the link exists.
        m.Add(link);
        return *link;
    }
    void Host(MP& m, double ratio)
    {
        m.GetParameter().SetParameterEdited(ratio);
        m.GetParameter().SetParameterProcessing(ratio);
    }

    // A member, so each test starts with a fresh plug-in, built after the EventLockTest base and
    // destroyed before it.
    MultiPlugin plugin;
};

} // namespace MultiParameterTest
