/*
 * Reads shared coefficients and a list of cases from a text fixture, then builds each case's node
 * directly, without a driver, and compares its impulse response with the stored one. Load fills
 * one Oracle; the test copies its delays, inputs, outputs and decay into fresh settings for each
 * case, so that no state passes from one case to the next.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "NodeTestSupport.h"

// This file's helpers, apart from its neighbours' in a unity build.
namespace MRSNetworkOracleTestFile
{

// The feedback-network nodes against the independent per-sample models of
// node_oracle.py (fixtures/network_responses.txt): the same hand-made
// delays, coefficients, decay and random state, the impulse response
// sample by sample.
namespace
{
using namespace NodeTest;

// One node text with the complexity it is constructed with, the random state handed over as its
// seed, and the expected output samples.
struct OracleCase
{
    std::string text;
    int complexity = 4;
    std::uint64_t state = 0;
    std::vector<double> response;
};

// Everything outside cases applies to all of them alike.
struct Oracle
{
    double decay = 0;
    std::vector<int> delays;
    std::vector<float> inputs, outputs;
    std::vector<OracleCase> cases;
};

Oracle Load()
{
    Oracle oracle;
    // The path is relative, so the test depends on the working directory it is started from.
    std::ifstream file("reverb_network/nodes/fixtures/network_responses.txt");
    EXPECT_TRUE(file.good());
    std::string line;
    while (std::getline(file, line))
    {
        std::istringstream in(line);
        std::string key;
        in >> key;
        // The first word of a line chooses where its values go; blank lines and unknown keys match
        // no branch and are skipped.
        if (key == "decay")
            in >> oracle.decay;
        else if (key == "delays")
            for (int d; in >> d;)
                oracle.delays.push_back(d);
        else if (key == "inputs")
            for (float v; in >> v;)
                oracle.inputs.push_back(v);
        else if (key == "outputs")
            for (float v; in >> v;)
                oracle.outputs.push_back(v);
        else if (key == "case")
        {
            // A case takes two lines: text, complexity and state first, then the response. The
            // text is read up to the next white space, so it cannot contain any.
            OracleCase c;
            in >> c.text >> c.complexity >> c.state;
            // This takes the response line out of the outer loop's reach, so it is never read as a
            // key.
            std::getline(file, line);
            std::istringstream values(line);
            for (double v; values >> v;)
                c.response.push_back(v);
            oracle.cases.push_back(c);
        }
    }
    return oracle;
}

TEST(NetworkOracle, FeedbackNetworksMatchTheIndependentModels)
{
    Oracle const oracle = Load();
    // Load merely records a failure when the file cannot be read; this stops the test there, since
    // a loop over no cases would otherwise check nothing.
    ASSERT_EQ(oracle.cases.size(), 13u);
    for (OracleCase const& c : oracle.cases)
    {
        std::unique_ptr<MRS::Processor> node(MRS::Construct(MStringT<60>(c.text.c_str()), c.complexity));
        ASSERT_TRUE(node) << c.text;
        MRS::GeneratorSettings g = Generator(48000, 1, 1.0, c.complexity);
        MRS::Requirements r;
        // The requirements are worked out before Initialize, in the order construct, require, fill
        // the settings, initialise.
        node->UpdateRequirements(g, r);
        MRS::Settings s;
        // Copies just the generator part of the settings; the decay and the lists are then filled
        // by hand instead of being generated.
        static_cast<MRS::GeneratorSettings&>(s) = g;
        s.decayPerSample = oracle.decay;
        for (int d : oracle.delays)
            s.delays.Add(d);
        for (float v : oracle.inputs)
            s.inputs.Add(v);
        for (float v : oracle.outputs)
            s.outputs.Add(v);
        s.seed = c.state;
        node->Initialize(0, s);
        Signal in = Impulse(c.response.size()), out(c.response.size());
        // Every call handles a full 100 samples, so response lengths must be multiples of 100, or
        // the last block would run past both buffers.
        for (std::size_t at = 0; at < in.size(); at += 100)
            node->ProcessChannel(0, in.data() + at, out.data() + at, 100);
        // Keeping the largest difference gives one result per case instead of one per sample.
        double worst = 0;
        for (std::size_t i = 0; i < out.size(); ++i)
            worst = std::max(worst, std::fabs(out[i] - c.response[i]));
        EXPECT_LT(worst, 2e-6) << c.text;
    }
}
} // namespace

} // namespace MRSNetworkOracleTestFile
