/*
 * Checks the wrappers that tie plug-in parameters to an ADSR, an oscillator and an envelope. Each
 * test builds a model on the stack, attaches wrappers to it, then drives the edited path, the
 * processing path or InitializeByEdited and looks at the model's fields. The edited path stores
 * what the user set, the processing path stores what the sound uses, and InitializeByEdited copies
 * the first to the second. The oscillator's reinitialisation arrives through deferred
 * notifications, so a test has to call Service before it can count one.
 */
#include "modulation/MParameterExtADSR.h"
#include "modulation/MParameterExtOscillator.h"

#include "events/MDeferredNotification.h"
#include "events/MRealTimeScope.h"
#include "envelopes/MEnvelope.h"
#include "kernel/events/MEventTestSupport.h"
#include "parameters/MParameterDouble.h"
#include "values/MValuePercents.h"
#include "values/MValueScalePower.h"
#include "values/MValueTimeMS.h"

#include <gtest/gtest.h>

// This file's helpers, apart from its neighbours' in a unity build.
namespace MParameterExtWrapperTestFile
{

namespace
{

class CountingOscillator : public MOscillator
{
public:
    // The handler runs only when the notification is delivered, whereas the two overrides count
    // direct calls.
    CountingOscillator() { onReinitialize.Add(this, &CountingOscillator::OnReinitialize); }
    void HarmonicGenerator(ParameterSetHarmonics&) override { ++generations; }
    void InitializeByEdited() override { ++initialisations; }
    void OnReinitialize(MOnNotifyParams&) { ++reinitialisations; }
    int generations = 0;
    int initialisations = 0;
    int reinitialisations = 0;
};

void Service()
{
    // Deferred notifications go first, so any event they hand to the processor is executed within
    // the same Service call.
    MDeferredNotification::ServicePending();
    MEventProcessor::Global.ExecuteEvents();
}

class WrapperTest : public EventLockTest
{
protected:
    void TearDown() override
    {
        // Empties what a test left pending, since several tests never call Service themselves,
        // while the base fixture is still set up.
        Service();
        EventLockTest::TearDown();
    }
};

using Time = MParameterExtADSR::MCPT<MParameterDoubleT<MValueScalePowerT<MValueTimeMS, 4>, double>>;

TEST_F(WrapperTest, InitialisingOneADSRSettingAlignsAllFourteen)
{
    MADSR adsr;
    Time attack, release;
    attack.SetDX(adsr, MADSR::Attack, 0.0, 10.0, "Attack", "Attack", 7);
    release.SetDX(adsr, MADSR::Release, 0.0, 10.0, "Release", "Release", 7);
    EXPECT_EQ(attack.GetHostNumber(), 7);
    EXPECT_DOUBLE_EQ(attack.value.GetDefault(), 0.01) << "the model's value is the default";
    attack.SetParameterEdited(0.5);
    release.SetParameterEdited(0.25);
    // Written straight into the model, past any wrapper: the loop below then shows that
    // initialising attack copies settings attack is not bound to.
    adsr.edited[MADSR::Sustain] = 0.9;
    EXPECT_NE(adsr.processing[MADSR::Release], adsr.edited[MADSR::Release]);
    attack.InitializeByEdited();
    for (int i = 0; i < MADSR::SettingCount; ++i)
        EXPECT_EQ(adsr.processing[i], adsr.edited[i]) << i;
    adsr.changed = 0;
    attack.SetParameterProcessing(attack.GetParameterProcessing());
    EXPECT_EQ(adsr.changed, 1) << "even when the value is unchanged";
}

TEST_F(WrapperTest, AStringListWrapperPicksItsCellAndMarksTheOscillator)
{
    static char const* const names[] = {"Sine", "Saw", "Square", "Noise"};
    CountingOscillator osc;
    MParameterExtOscillator::MCPTBase<MParameterStringList, 1, 0> list;
    list.SetNames(names, 4);
    list.SetE(nullptr, "Segment", "", "", 2);
    list.oscillator = &osc;
    // Four names split 0 to 1 into cells of 0.25, and an upper edge belongs to the lower cell:
    // 0.25 gives entry 0, 0.3 gives 1 and 1.0 gives 3. The repeated 1.0 is the case where the
    // entry stays.
    struct Case
    {
        double ratio;
        int index;
    } const cases[] = {{0.25, 0}, {0.3, 1}, {1.0, 3}, {1.0, 3}};
    for (Case const& c : cases)
    {
        osc.changed = 0;
        list.SetParameterEdited(c.ratio);
        EXPECT_EQ(list.GetIndex(), c.index) << c.ratio;
        EXPECT_EQ(osc.changed, 1) << "marked even when the entry stays";
    }
}

TEST_F(WrapperTest, TheInvertSwitch)
{
    CountingOscillator osc;
    char invert = 0;
    MParameterExtOscillator::MCPBoolT<0> p;
    p.SetBX(osc, &invert, "Invert", "Invert", 3);
    // The return value tells whether the switch moved. 0.5 already counts as on, so a second 0.5
    // returns false and 0.49 turns it off.
    EXPECT_TRUE(p.SetParameterEdited(0.5));
    EXPECT_EQ(invert, 1);
    EXPECT_FALSE(p.SetParameterEdited(0.5));
    EXPECT_TRUE(p.SetParameterEdited(0.49));
    EXPECT_EQ(invert, 0);
    EXPECT_EQ(osc.changed, 0) << "the processing path marks the oscillator";
    p.SetParameterProcessing(1.0);
    EXPECT_EQ(osc.changed, 1);
    p.InitializeByEdited();
    EXPECT_EQ(osc.initialisations, 1);
}

TEST_F(WrapperTest, HarmonicGeneratorSettingsRegenerate)
{
    CountingOscillator osc;
    double slopeEdited = 0.0, slopeProcessing = 0.0, skewEdited = 0.0, skewProcessing = 0.0;
    // Slope and skew differ only in the last template argument; 1 makes an edit regenerate the
    // harmonics, 0 does not.
    MParameterExtOscillator::MCPT<MParameterDoubleT<MValuePercents, double>, 1> slope;
    MParameterExtOscillator::MCPT<MParameterDoubleT<MValuePercents, double>, 0> skew;
    slope.SetDX(osc, &slopeEdited, &slopeProcessing, 0.0, 1.0, "Slope", "Slope", 0);
    skew.SetDX(osc, &skewEdited, &skewProcessing, 0.0, 1.0, "Skew", "Skew", 0);
    EXPECT_TRUE(slope.SetParameterEdited(0.3));
    EXPECT_EQ(osc.generations, 1) << "at once on the main thread";
    EXPECT_FALSE(slope.SetParameterEdited(0.3));
    EXPECT_EQ(osc.generations, 2) << "also when unchanged";
    EXPECT_TRUE(skew.SetParameterEdited(0.4));
    EXPECT_DOUBLE_EQ(skewEdited, 0.4);
    EXPECT_EQ(osc.generations, 2);
    EXPECT_EQ(osc.changed, 0) << "an edit of Skew only changes the edited value";
    {
        // While this scope lives, the current thread counts as the audio thread, so the edit sets
        // a flag instead of running the generator.
        MRealTimeScope audio;
        slope.SetParameterEdited(0.8);
    }
    EXPECT_EQ(osc.generations, 2) << "not on the audio thread";
    EXPECT_EQ(osc.regenerateHarmonics, 1) << "left to the oscillator's next initialisation";
    // A processing call assigns the flag: skew turns the 1 left above into 0, and slope then
    // writes 1 again.
    skew.SetParameterProcessing(0.5);
    EXPECT_DOUBLE_EQ(skewProcessing, 0.5);
    EXPECT_EQ(osc.regenerateHarmonics, 0);
    slope.SetParameterProcessing(0.5);
    EXPECT_EQ(osc.regenerateHarmonics, 1);
    Service();
    EXPECT_EQ(osc.reinitialisations, 1) << "queued once";
}

TEST_F(WrapperTest, EnvelopePointsStayWithinTheFixed32)
{
    MEnvelope envelope;
    envelope.items.Clear();
    for (int i = 0; i < 40; ++i)
        envelope.items.Add(new MEnvelopeItem(i / 40.0, 0.5, 0.0));
    CountingOscillator osc;
    MParameterExtOscillator::MParameterOscillatorEnvelope host(envelope, osc);
    host.UpdateParameterSet(true);
    // 32 points of four parameters each, although the envelope holds 40.
    EXPECT_EQ(host.GetParameterCount(), 128);
    envelope.items.Point(31).y = 0.75;
    // Point 35 has no bound slot, so initialising must pass over it while point 31, the last slot,
    // is still copied.
    envelope.items.Point(35).y = 0.25;
    host.InitializeByEdited(0);
    EXPECT_EQ(envelope.boundPoints[31].y, 0.75);

    MEnvelope small;
    small.items.Clear();
    for (int i = 0; i < 32; ++i)
        small.items.Add(new MEnvelopeItem(i / 32.0, 0.5, 0.0));
    MParameterExtOscillator::MParameterOscillatorEnvelope smallHost(small, osc);
    smallHost.UpdateParameterSet(true);
    smallHost.InitializeByEdited(0);
    std::int32_t const counter = small.changeCounter;
    osc.changed = 0;
    // Index 130 is 4 * 32 + 2, a parameter of point 32, one past the last slot.
    smallHost.SetParameterProcessing(130, 1.0);
    EXPECT_EQ(small.changeCounter, counter) << "point 32 does not exist";
    EXPECT_EQ(osc.changed, 1) << "but the oscillator is marked";
    // Index 13 is point 3, parameter 1, its y; the ratio 1.0 maps to maxY.
    smallHost.SetParameterProcessing(4 * 3 + 1, 1.0);
    EXPECT_EQ(small.boundPoints[3].y, small.maxY);
    EXPECT_NE(small.changeCounter, counter);

    MEnvelope few;
    few.items.Clear();
    few.items.Add(new MEnvelopeItem(0.0, 0.0, 0.0));
    MParameterExtEnvelope fewHost(few);
    fewHost.UpdateParameterSet(true);
    // A copy, not a reference, so the comparison below is with the slot as it was before the call.
    MEnvelopeItem const before = few.boundPoints[5];
    // Index 21 is the y of point 5: inside the 32 slots, but beyond the single point this envelope
    // has.
    fewHost.SetParameterProcessing(5 * 4 + 1, 1.0);
    EXPECT_EQ(few.boundPoints[5].y, before.y) << "only points below the point count";
    // Parameter 1 is the y of point 0, reached here through its own object instead of the host's
    // index.
    MParameterMulti& y0 = fewHost.GetPointParameter(1);
    y0.SetParameterProcessing(1.0);
    EXPECT_EQ(few.boundPoints[0].y, few.maxY);
}

} // namespace

} // namespace MParameterExtWrapperTestFile
