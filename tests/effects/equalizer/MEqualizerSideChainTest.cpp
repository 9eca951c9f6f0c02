// The side-chain equalizer of the dynamics engine: the equalizer library
// provides it through the preprocessor's hook, the preprocessor's stored
// "SideChainEq" element loads into it and saves back unchanged, and a peak
// in it shapes the detector signal as the peak's response says.

#include "equalizer/MEqualizerSideChain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "dynamics/MDynamicsProcessorPreprocessor.h"
#include "events/MRealTimeScope.h"
#include "runtime/MModule.h"
#include "streams/MMemoryStream.h"
#include "threads/MLock.h"
#include "xml/MXmlItem.h"
#include "xml/MXmlStore.h"

namespace
{
using Preprocessor = MDynamicsProcessorPreprocessor;

const char* const FixturePath = "equalizer/fixtures/side_chain_eq.xml";

std::string ReadFile(const char* path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::string Save(Preprocessor& p)
{
    MXmlItem root("Preprocessor");
    {
        MXmlStore store(root, true);
        p.Store(store, 1);
    }
    MMemoryStream stream;
    root.SaveXML(stream, 0, 0);
    return std::string(reinterpret_cast<const char*>(stream.GetData()), static_cast<size_t>(stream.GetSize()));
}

void LoadFixture(Preprocessor& p)
{
    MXmlItem root;
    root.Load(MStringT<60>(FixturePath));
    MXmlStore store(root, false);
    p.Store(store, 1);
}

MEqualizerProcessor<0>& EqualizerOf(Preprocessor& p)
{
    auto* sideChain = dynamic_cast<MEqualizerSideChain*>(p.GetSideChainEqualizer());
    EXPECT_NE(sideChain, nullptr);
    return sideChain->GetEqualizer();
}

// |H| of the cookbook peak at f (closed form of its biquad on the unit circle).
double PeakMagnitude(double f, double f0, double gainDb, double q, double rate)
{
    const double A = std::pow(10.0, gainDb / 40.0);
    const double w0 = 2.0 * M_PI * f0 / rate;
    const double alpha = std::sin(w0) / (2.0 * q);
    const double b[3] = {1.0 + alpha * A, -2.0 * std::cos(w0), 1.0 - alpha * A};
    const double a[3] = {1.0 + alpha / A, -2.0 * std::cos(w0), 1.0 - alpha / A};
    const double w = 2.0 * M_PI * f / rate;
    auto magnitude = [w](const double* c)
    {
        const double re = c[0] + c[1] * std::cos(w) + c[2] * std::cos(2.0 * w);
        const double im = -c[1] * std::sin(w) - c[2] * std::sin(2.0 * w);
        return std::sqrt(re * re + im * im);
    };
    return magnitude(b) / magnitude(a);
}

// The steady gain of the preprocessor for a sine: output over input RMS in
// the second of two seconds (a whole number of periods), blocks of 256.
double SineAmplitude(Preprocessor& p, double hz, double rate)
{
    Preprocessor::State state;
    p.ResetState(state);
    const int n = static_cast<int>(2.0 * rate);
    std::vector<float> in(n), out(n);
    for (int i = 0; i < n; ++i)
        in[i] = static_cast<float>(0.5 * std::sin(2.0 * M_PI * hz * i / rate));
    for (int first = 0; first < n; first += 256)
        p.ProcessSamples(state, in.data() + first, out.data() + first, std::min(256, n - first), 1);
    double sumIn = 0.0, sumOut = 0.0;
    for (int i = n / 2; i < n; ++i)
    {
        sumIn += static_cast<double>(in[i]) * in[i];
        sumOut += static_cast<double>(out[i]) * out[i];
    }
    return std::sqrt(sumOut / sumIn);
}
} // namespace

TEST(SideChainEqualizer, TheEqualizerLibraryInstallsThePreprocessorsMaker)
{
    ASSERT_EQ(MSideChainEqualizerMaker::Installed.Get(), &MEqualizerSideChain::Maker());
    MModule module;
    Preprocessor p(module);
    MEqualizerProcessor<0>& eq = EqualizerOf(p);
    EXPECT_EQ(eq.GetBandCount(), 6);
    EXPECT_EQ(eq.GetModule(), &module);

    MLock lock;
    p.SetSynchronizer(&lock);
    EXPECT_EQ(eq.GetSynchronizer(), &lock);
    p.Reset(44100.0); // set up for one channel and rebuilt at once, off the audio thread
    EXPECT_EQ(eq.GetSampleRate(), 44100.0);
    EXPECT_EQ(eq.GetChannelCount(), 1);
    EXPECT_FALSE(eq.IsChanged());
    ASSERT_EQ(eq.GetFilterCount(), 1); // the flat middle peak of the default layout
    EXPECT_EQ(eq.GetFilter(0).gain, 0.0);

    Preprocessor without; // no module, no equalizer
    EXPECT_EQ(without.GetSideChainEqualizer(), nullptr);
}

// The fixture is what today's preprocessor keeps and writes back without an
// equalizer object; loaded into the equalizer and saved, it comes out the
// same, and its values are the ones written in it.
TEST(SideChainEqualizer, TheStoredElementRoundTripsThroughTheEqualizer)
{
    const std::string fixture = ReadFile(FixturePath);
    ASSERT_FALSE(fixture.empty());
    {
        MSideChainEqualizerMaker* const maker = MSideChainEqualizerMaker::Installed.Install(nullptr);
        MModule module;
        Preprocessor kept(module);
        MSideChainEqualizerMaker::Installed.Install(maker);
        ASSERT_EQ(kept.GetSideChainEqualizer(), nullptr);
        LoadFixture(kept);
        EXPECT_EQ(Save(kept), fixture);
    }

    MModule module;
    Preprocessor p(module);
    LoadFixture(p);
    EXPECT_EQ(Save(p), fixture);

    MEqualizerProcessor<0>& eq = EqualizerOf(p);
    EXPECT_EQ(eq.autoListenEnabled, 1);
    const MEqualizerBandPoint& shelf = eq.GetBandPoint(0);
    EXPECT_EQ(shelf.type, MFilterType::LowShelf);
    EXPECT_NEAR(std::pow(10.0, shelf.X), 80.0, 1e-6);
    EXPECT_EQ(shelf.Y, -3.0);
    EXPECT_NEAR(MEqualizerBandPoint::WidthToQ(shelf.width), 0.9, 1e-12);
    const MEqualizerBandPoint& harmonics = eq.GetBandPoint(1);
    EXPECT_EQ(harmonics.harmonicsDepth, 0.5);
    EXPECT_EQ(harmonics.harmonicsSemitones, 7.0);
    EXPECT_TRUE(harmonics.harmonicsLinear);
    EXPECT_EQ(harmonics.harmonicsEnabled[2], 0);
    EXPECT_EQ(harmonics.harmonicsEnabled[3], 1);
    const MEqualizerBandPoint& notch = eq.GetBandPoint(2);
    EXPECT_EQ(notch.type, MFilterType::Notch);
    EXPECT_EQ(notch.order, 2);
    EXPECT_FALSE(notch.right);
    EXPECT_EQ(eq.GetBandPoint(3).Y, 6.0);
    EXPECT_FALSE(eq.GetBandPoint(4).Enabled);
    EXPECT_TRUE(eq.GetBandPoint(4).mute);
    EXPECT_FALSE(eq.GetBandPoint(5).Enabled);
    ASSERT_EQ(eq.areas.areas.GetCount(), 1);
}

TEST(SideChainEqualizer, APeakOfSixDecibelsAt1kHzRaisesTheDetectorThere)
{
    const double rate = 48000.0;
    MModule module;
    Preprocessor p(module);
    p.sideChainEqEnabled = true;
    MEqualizerProcessor<0>& eq = EqualizerOf(p);
    MEqualizerBandPoint& peak = eq.GetBandPoint(3); // the enabled middle peak
    peak.X = 3.0;
    peak.Y = 6.0;
    p.Reset(rate);

    const double q = MEqualizerBandPoint::WidthToQ(MEqualizerBandPoint::DefaultWidth);
    for (double hz : {1000.0, 100.0, 300.0, 3000.0, 10000.0})
    {
        const double expected = PeakMagnitude(hz, 1000.0, 6.0, q, rate);
        EXPECT_NEAR(20.0 * std::log10(SineAmplitude(p, hz, rate)), 20.0 * std::log10(expected), 0.02) << hz;
    }
    EXPECT_NEAR(20.0 * std::log10(SineAmplitude(p, 1000.0, rate)), 6.0, 0.02);

    // Switched off, the stage passes the detector unchanged.
    p.sideChainEqEnabled = false;
    EXPECT_NEAR(SineAmplitude(p, 1000.0, rate), 1.0, 1e-3);

    // On the audio thread an edit only raises the changed flag; the next
    // block rebuilds before it runs.
    p.sideChainEqEnabled = true;
    peak.Y = -6.0;
    eq.TakeProcessingCopies();
    {
        MRealTimeScope realTime;
        eq.RequestInitialize();
        EXPECT_TRUE(eq.IsChanged());
        EXPECT_NEAR(20.0 * std::log10(SineAmplitude(p, 1000.0, rate)), -6.0, 0.02);
        EXPECT_FALSE(eq.IsChanged());
    }
}
