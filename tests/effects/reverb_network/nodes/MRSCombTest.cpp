/*
 * Checks the feedback comb nodes and the serial tapped feedback node by comparing what they put
 * out with closed formulas. A Rig builds the network from its text; Read, or a cast through As,
 * then fetches the gains and line length the node settled on, and these go into the expected
 * values. That way the random signs of the gains need no special handling in the impulse tests,
 * and where magnitudes are checked the sign is removed with fabs. Other tests look at how
 * parameters, generated settings and child nodes decide the gains and the total loop delay.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "NodeTestSupport.h"
#include "reverb_network/nodes/MRSComb.h"
#include "reverb_network/nodes/MRSCombNested.h"
#include "reverb_network/nodes/MRSSerialTapFB.h"

// This file's helpers, apart from its neighbours' in a unity build.
namespace MRSCombTestFile
{

namespace
{
using namespace NodeTest;

// Gains as the node uses them, with their random signs: g is the feedback gain after decay, c the
// output gain, and length the own delay line in samples, without the children's delay.
struct CombState
{
    float g = 0, c = 0;
    int length = 0;
};

// Fills state only when the node really is a T; otherwise state stays as it was, which lets Read
// try one type after another on the same object.
template <class T>
bool TryRead(MRS::Processor& node, CombState& state)
{
    auto* comb = dynamic_cast<T*>(&node);
    if (comb == nullptr)
        return false;
    state.g = comb->feedbackGains[0];
    state.c = comb->outputGains[0];
    state.length = MRS::NodeSupport::LineLength(comb->lines[0]);
    return true;
}

// The gains and line length of channel 0 of any comb kind.
CombState Read(MRS::Processor& node)
{
    CombState s;
    using P = MRS::PlainDelay;
    using S = MRS::SeparateDelay;
    // The two flags and two delay kinds give eight types. The first match fills s and stops the
    // chain. If none fits, the test is marked as failed but goes on with zero gains and length 0.
    bool const found = TryRead<MRS::CombT<0, 0, P>>(node, s) || TryRead<MRS::CombT<1, 0, P>>(node, s) ||
                       TryRead<MRS::CombT<0, 1, P>>(node, s) || TryRead<MRS::CombT<1, 1, P>>(node, s) ||
                       TryRead<MRS::CombT<0, 0, S>>(node, s) || TryRead<MRS::CombT<1, 0, S>>(node, s) ||
                       TryRead<MRS::CombT<0, 1, S>>(node, s) || TryRead<MRS::CombT<1, 1, S>>(node, s);
    EXPECT_TRUE(found);
    return s;
}

// Impulse responses of the comb kinds, as closed forms in g, c and L: the
// response is zero except at multiples of L, where k counts loop passes.
TEST(CombNodes, ImpulseResponsesFollowTheirOutputPoint)
{
    struct Case
    {
        char const* text;
        bool outputAfterLoop; // A = 1: y[0] = c, y[kL] = c g^k
        double child;         // factor of a delay-free child in the loop
    };
    // In the forms with A = 0 the output is taken straight from the line, before the child:
    // cn(0.7;1)[lc(0.5)] gives c at sample 48 and c · g · 0.5 at 96. With A = 1 the impulse is
    // heard at once, and sample 48 already carries g and the child.
    Case const cases[] = {
        {"c(0.7;1)", false, 1},
        {"cb(0.7;1)", true, 1},
        {"x(-0.6;1)", false, 1},
        {"xb(0.6;1)", true, 1},
        {"cn(0.7;1)[lc(0.5)]", false, 0.5},
        {"cnb(0.7;1)[lc(0.5)]", true, 0.5},
        {"xn(0.8;1)[lc(-0.5)]", false, -0.5},
        {"xnb(0.8;1)[lc(0.5)]", true, 0.5},
    };
    for (Case const& test : cases)
    {
        Rig rig(test.text);
        CombState const s = Read(rig.Root());
        ASSERT_EQ(s.length, 48) << test.text;
        // All 288 samples go in as one block, six times the line length, so the feedback has to
        // come round several times inside a single call.
        Signal const y = rig.Run(Impulse(48 * 6), 1000, false);
        for (int i = 0; i < 48 * 6; ++i)
        {
            double expected = 0;
            int const k = i / 48;
            if (i % 48 == 0)
            {
                if (test.outputAfterLoop)
                    expected = s.c * std::pow(s.g * test.child, k);
                else if (k >= 1)
                    expected = s.c * std::pow(s.g * test.child, k - 1);
            }
            ASSERT_NEAR(y[i], expected, 1e-6) << test.text << " at " << i;
        }
    }
}

TEST(CombNodes, GainsFollowTheDecayTimeAndTheOutputLaw)
{
    MRS::GeneratorSettings const g = Generator(48000, 1, 2.0);
    Rig plain("c(0.7;30)", g);
    CombState const c = Read(plain.Root());
    EXPECT_EQ(c.length, 1440);
    // The decay gain is the loss over one pass when the level falls to 0.001 in 2 seconds:
    // exp(-6.9078 · 1440 / 96000) = 0.9016, and 0.7 times that is 0.6311. The c kind then has
    // output gain sqrt(1 - g²) = 0.7757, the x kind 1 - |g| = 0.3689.
    EXPECT_NEAR(std::fabs(c.g), 0.7 * std::exp(1440 * std::log(0.001) / (2.0 * 48000)), 1e-6);
    EXPECT_NEAR(std::fabs(c.g), 0.6311, 5e-5);
    EXPECT_NEAR(std::fabs(c.c), 0.7757, 5e-5);
    Rig other("x(0.7;30)", g);
    EXPECT_NEAR(std::fabs(Read(other.Root()).c), 0.3689, 5e-5);
    // A loop that never decays gives no output under either law.
    MRS::GeneratorSettings endless = g;
    // So long a decay makes the gain per pass round to exactly 1 in float, which turns both sqrt(1
    // - g²) and 1 - |g| into 0.
    endless.length = 1e12;
    for (char const* text : {"c(1;30)", "x(1;30)"})
    {
        Rig rig(text, endless);
        CombState const s = Read(rig.Root());
        EXPECT_EQ(std::fabs(s.g), 1.0f) << text;
        EXPECT_EQ(s.c, 0.0f) << text;
    }
}

TEST(CombNodes, ParametersDecideWhatIsCountedAndTaken)
{
    struct Case
    {
        char const* text;
        int inputs, delays;
        float coefficient; // |g| / decay gain
    };
    // -2 marks a coefficient taken from the generated inputs. This happens when the field is empty
    // or practically zero, but not when there are no parameters at all: then it is 1. Magnitudes
    // above 1 are limited to 1, and a missing or zero time draws a delay.
    Case const cases[] = {
        {"c", 0, 1, 1.0f},         {"c(;30)", 1, 0, -2.0f},  {"c(0.7)", 0, 1, 0.7f},       {"c(0.7;30)", 0, 0, 0.7f},
        {"c(1.5;30)", 0, 0, 1.0f}, {"c(-3;30)", 0, 0, 1.0f}, {"c(1e-11;30)", 1, 0, -2.0f}, {"c(0.5;70000)", 0, 0, 0.5f},
        {"cb(0.5;0)", 0, 1, 0.5f},
    };
    for (Case const& test : cases)
    {
        Rig rig(test.text);
        MRS::Settings& s = rig.SettingsOf(0);
        EXPECT_EQ(s.requirements.inputCount, test.inputs) << test.text;
        EXPECT_EQ(s.requirements.delayCount, test.delays) << test.text;
        // The count made beforehand and the number of settings then taken must agree, or the nodes
        // that follow would read settings meant for others.
        EXPECT_EQ(s.inputIndex, test.inputs) << test.text;
        EXPECT_EQ(s.delayIndex, test.delays) << test.text;
        CombState const c = Read(rig.Root());
        double const decay = std::min(1.0, std::exp(c.length * s.decayPerSample));
        double const coefficient = test.coefficient < -1 ? std::fabs(s.inputs[0]) : test.coefficient;
        EXPECT_NEAR(std::fabs(c.g), coefficient * decay, 1e-6) << test.text;
    }
    Rig longest("c(0.5;70000)");
    // 70000 ms would be 3360000 samples at 48 kHz; the time is limited to 60 seconds, which is
    // 2880000.
    EXPECT_EQ(Read(longest.Root()).length, 2880000);
}

TEST(CombNodes, SignsComeFromTheSeedAndTheNodeOrder)
{
    // The same text and seed must give the same signs in two separate networks, node by node.
    Rig first("p[4c(0.6;3)]");
    Rig second("p[4c(0.6;3)]");
    auto& a = first.As<MRS::MultiProcessor<MRS::Processor>>();
    auto& b = second.As<MRS::MultiProcessor<MRS::Processor>>();
    int negative = 0;
    for (int i = 0; i < 4; ++i)
    {
        CombState const x = Read(*a.processors[i]);
        CombState const y = Read(*b.processors[i]);
        EXPECT_EQ(x.g, y.g);
        EXPECT_EQ(x.c, y.c);
        negative += (x.g < 0) + (x.c < 0);
    }
    EXPECT_GT(negative, 0); // eight random signs are not all positive
    EXPECT_LT(negative, 8);
}

TEST(NestedCombNodes, WithoutChildrenTheyEqualThePlainCombs)
{
    struct Case
    {
        char const* nested;
        char const* plain;
    };
    // Rows without a full parameter list also prove that the nested form draws the same generated
    // settings in the same order as the plain one; the output has to match exactly, not just
    // closely.
    Case const cases[] = {{"cn(0.6;2)", "c(0.6;2)"}, {"cnb(0.6;2)", "cb(0.6;2)"},  {"xn", "x"},
                          {"xnb(;3)", "xb(;3)"},     {"cni(-0.4;2)", "c(-0.4;2)"}, {"xni", "x"}};
    Signal const input = Noise(5000, 3);
    for (Case const& test : cases)
    {
        Rig nested(test.nested), plain(test.plain);
        EXPECT_EQ(nested.Run(input, 300, false), plain.Run(input, 300, false)) << test.nested;
    }
}

TEST(NestedCombNodes, TheLoopGainFollowsTheWholeLoopDelay)
{
    // 400 samples of own line and a 100-sample delay child.
    Rig rig("cn(0.5;8.333333)[d(2.0833333)]");
    CombState const s = Read(rig.Root());
    EXPECT_EQ(s.length, 400);
    EXPECT_EQ(rig.Root().GetDelay(0), 500);
    // The decay gain is taken over 500 samples, own line plus child. With the own 400 alone the
    // loop would lose too little per pass and ring longer than the set time.
    EXPECT_NEAR(std::fabs(s.g), 0.5 * std::exp(500 * rig.SettingsOf(0).decayPerSample), 1e-6);
    // An all-pass child adds no delay, and takes its settings first.
    Rig diffused("cn[a]");
    MRS::Settings& settings = diffused.SettingsOf(0);
    // The all-pass has used delays[0], so the comb's own line gets delays[1].
    EXPECT_EQ(diffused.Root().GetDelay(0), settings.delays[1]);
}

TEST(NestedCombNodes, TheFirstChildOfTheSharedFormIsHeardAndLooped)
{
    struct Case
    {
        char const* text;
        double heard, looped; // factors on the output path and in the loop
    };
    // The first child sits before the output tap, the later ones only in the feedback path. With
    // lc(0.5) and lc(-1), sample 48 is c · 0.5, and sample 96 is that times g · -0.5.
    Case const cases[] = {{"cni(0.7;1)[lc(0.5)]", 0.5, 0.5},
                          {"cni(0.7;1)[lc(0.5);lc(-1)]", 0.5, -0.5},
                          {"xni(0.7;1)[lc(-0.5)]", -0.5, -0.5}};
    for (Case const& test : cases)
    {
        Rig rig(test.text);
        CombState const s = Read(rig.Root());
        Signal const y = rig.Run(Impulse(48 * 5), 64, true);
        for (int k = 1; k < 5; ++k)
            EXPECT_NEAR(y[48 * k], s.c * test.heard * std::pow(s.g * test.looped, k - 1), 1e-6) << test.text;
    }
}

TEST(SerialTapFeedback, WeightsReadTheWholeParameterText)
{
    // There is one weight per child, read from the first number on, so 0.5 and 20 serve both as
    // coefficient and time and as weights. The sum of squares is 402.25, which gives a
    // normalization of about 0.0499.
    Rig rig("stfb(0.5;20;1;1)[s;s;s;s]");
    auto& node = rig.As<MRS::SerialTapFB>();
    EXPECT_EQ(node.coefficient, 0.5f);
    EXPECT_FLOAT_EQ(node.time, 0.02f);
    ASSERT_EQ(node.channelWeights[0].GetCount(), 4);
    EXPECT_EQ(node.channelWeights[0][0], 0.5f);
    EXPECT_EQ(node.channelWeights[0][1], 20.0f);
    EXPECT_EQ(node.channelWeights[0][2], 1.0f);
    EXPECT_EQ(node.channelWeights[0][3], 1.0f);
    EXPECT_NEAR(node.normalization[0], 1.0 / std::sqrt(0.25 + 400 + 1 + 1), 1e-7);

    // The parameter c takes the weights from the generated inputs. The children come first and use
    // inputs 0 to 2, so the weights start at 3; the fourth delay is the node's own line.
    Rig fromInputs("stfb(c)[a;a;a]");
    MRS::Settings& s = fromInputs.SettingsOf(0);
    EXPECT_EQ(s.requirements.inputCount, 6); // three all-passes, three weights
    EXPECT_EQ(s.requirements.delayCount, 4);
    auto& taps = fromInputs.As<MRS::SerialTapFB>();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(taps.channelWeights[0][i], s.inputs[3 + i]);

    // Without parameters the weights are drawn at random; none may be zero, as that would silence
    // its tap.
    Rig drawn("stfb[a;a;a]");
    for (int i = 0; i < 3; ++i)
    {
        float const w = drawn.As<MRS::SerialTapFB>().channelWeights[0][i];
        EXPECT_GT(std::fabs(w), 0.0f);
        EXPECT_LE(std::fabs(w), 1.0f);
    }
}

TEST(SerialTapFeedback, TapsEveryChildButTheLastAndLoopsThroughAll)
{
    // Children scale by 0.5 and -1: only the first is tapped, both shape
    // the loop, so y[kL] = gOut w0 0.5 (-0.5 g)^(k-1).
    Rig rig("stfb(0.6;1;2)[lc(0.5);lc(-1)]");
    auto& node = rig.As<MRS::SerialTapFB>();
    float const g = node.feedbackGains[0];
    // The factor 0.6 in the expected value is the first weight, the same number as the
    // coefficient. Sample 48 is gOut · 0.3, and each further pass multiplies by -0.5 g.
    double const gOut = node.normalization[0] * node.outputGains[0];
    EXPECT_EQ(rig.Root().GetDelay(0), 48);
    Signal const y = rig.Run(Impulse(48 * 5), 100, false);
    for (int i = 0; i < 48 * 5; ++i)
    {
        int const k = i / 48;
        double const expected = (i % 48 == 0 && k >= 1) ? gOut * 0.6 * 0.5 * std::pow(-0.5 * g, k - 1) : 0.0;
        ASSERT_NEAR(y[i], expected, 1e-6) << i;
    }
    // Without children there is nothing to tap, so the output is exact silence, not the input.
    Rig silent("stfb(0.6;1)");
    Signal const noise = Noise(300, 1);
    EXPECT_EQ(silent.Run(noise, 64, false), Signal(300, 0.0f));
}

TEST(SerialTapFeedback, DelayIsTheOwnLinePlusTheChildren)
{
    // Own line 1000 samples, children of 100 and 0 samples.
    Rig rig("stfb(0.5;20.833333)[d(2.0833333);a]");
    // The feedback gain has to use this same total of 1100 samples for the decay to last the set
    // time.
    EXPECT_EQ(rig.Root().GetDelay(0), 1100);
    EXPECT_NEAR(std::fabs(rig.As<MRS::SerialTapFB>().feedbackGains[0]),
                0.5 * std::exp(1100 * rig.SettingsOf(0).decayPerSample), 1e-6);
}
} // namespace

} // namespace MRSCombTestFile
