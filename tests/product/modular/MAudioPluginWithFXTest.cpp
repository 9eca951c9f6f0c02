/*
 * Checks the host that owns sub-plugin slots: how slots are made and named, which parameters are
 * published for them, and how metering, set-up and teardown work. The tests make a TestHost, add
 * slots, and then drive the host or a slot directly. Signals reach the meters in two ways: as
 * blocks given to a slot's own feeds, and as reports that the host passes to the slot of the
 * reporting plug-in. Meters start from fixed defaults and hold or fall between blocks, so expected
 * values depend on what was fed before and on meterDecay and meterFall.
 */
#include "modular/MAudioPluginWithFX.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kernel/text/MStringTestSupport.h"
#include "modular/GainTestModule.h"
#include "events/MRealTimeScope.h"
#include "runtime/MException.h"

namespace
{

// A sub-plugin host as the modular host makes one, with the meters switch
// chosen by the test.
class TestHost : public MAudioPluginWithFX
{
public:
    // The switch is set during construction, so it is in place before the first slot is added.
    explicit TestHost(bool meters = true) : MAudioPluginWithFX(CoreParams())
    {
        subPluginFlags = meters ? SubPluginsMeters : 0;
    }
    // Counts the calls of the hook that the host's set-up runs; one set-up must raise it by one,
    // however many slots there are.
    int afterSubPlugins = 0;
    void Setup_AfterSubPlugins() override { ++afterSubPlugins; }
};

// The slot enters the host's list in its own constructor and belongs to the host from then on, so
// nothing is deleted here. The full name is given only afterwards, and whatever the slot is called
// until then does not take a number: the first slot still becomes "Gain 1".
MAudioPluginWithFX::MSubPlugin& AddSlot(MAudioPluginWithFX& host, MPluginFactory factory = &GainTestModule::Factory)
{
    auto* slot = new MAudioPluginWithFX::MSubPlugin(host, "Gain", "GainTest", factory);
    slot->fullName = host.GetUniqueSubPluginFullName(slot->typeName);
    return *slot;
}

// The cast is unchecked, so this may be used only for slots whose factory makes a GainTestModule
// or a type derived from it.
GainTestModule& ModuleOf(MAudioPluginWithFX::MSubPlugin& slot)
{
    return static_cast<GainTestModule&>(slot.GetPlugin());
}

class SubPluginHostTest : public CoreTest
{
};

} // namespace

TEST_F(SubPluginHostTest, AHostWithoutSlotsIsSilentAndFinished)
{
    TestHost host;
    EXPECT_EQ(host.GetSilenceDetectionSamples(), 0);
    EXPECT_TRUE(host.IsFinishedReady());
    float gains[4] = {0.5f, 0.5f, 0.5f, 0.5f};
    float* channels[1] = {gains};
    // This plug-in sits in no slot of the host, so its reports have no meters to reach and must be
    // ignored.
    CorePlugin stranger;
    host.ProcessGainReport(stranger, channels, 4, 1);
    host.ProcessLevelDetectorReport(stranger, channels, 4, 1);
    MPointerList<MAudioPlugin, 0> list;
    host.GetAudioPluginList(list);
    EXPECT_EQ(list.GetCount(), 1);
}

TEST_F(SubPluginHostTest, SlotMakesItsPluginAsTheHostsChild)
{
    TestHost host;
    MAudioPluginWithFX::MSubPlugin& slot = AddSlot(host);
    ASSERT_EQ(host.GetSubPluginCount(), 1);
    EXPECT_EQ(&host.GetSubPlugin(0), &slot);
    MAudioPlugin& plugin = slot.GetPlugin();
    EXPECT_EQ(plugin.parent, &host);
    EXPECT_TRUE(plugin.IsSubPlugin());
    // The addresses are compared: the child uses the host's shared object itself, not an equal
    // one.
    EXPECT_EQ(&plugin.GetShared(), &host.GetShared());
    EXPECT_EQ(Text(plugin.GetName()), "TestPlugin") << "made with the host's creation parameters";
    EXPECT_EQ(Text(slot.typeName), "Gain");
    EXPECT_EQ(Text(slot.name), "GainTest");
    EXPECT_EQ(Text(slot.fullName), "Gain 1");
    EXPECT_EQ(slot.renamed, 0);
    EXPECT_EQ(Text(slot.metersIn.GetName()), "Meters - In");
    EXPECT_EQ(Text(slot.metersLevelDetector.GetName()), "Meters - Level detector");
    EXPECT_FALSE(slot.metersIn.IsStored());
}

TEST_F(SubPluginHostTest, MeterRangesAndDefaults)
{
    TestHost host;
    MAudioPluginWithFX::MSubPlugin& slot = AddSlot(host);
    struct Case
    {
        MParameterDoubleT<MValueGainCO>* meter;
        double minimum;
        double maximum;
        // The value before any audio: the floor for the two level meters, but 0 dB, meaning no
        // reduction, for the gain reduction.
        double start;
    } const decibels[] = {
        {&slot.metersInDB, -80.0, 0.0, -80.0},
        {&slot.metersOutDB, -80.0, 0.0, -80.0},
        {&slot.metersGainReduction, -40.0, 0.0, 0.0},
    };
    for (Case const& c : decibels)
    {
        EXPECT_EQ(c.meter->value.GetMinimum(), c.minimum);
        EXPECT_EQ(c.meter->value.GetMaximum(), c.maximum);
        EXPECT_EQ(c.meter->GetEditedValue(), c.start);
        EXPECT_EQ(c.meter->GetProcessingValue(), c.start);
    }
    for (auto* root : {&slot.metersIn, &slot.metersOut, &slot.metersLevelDetector})
    {
        EXPECT_EQ(root->value.GetMinimum(), 0.0);
        EXPECT_EQ(root->value.GetMaximum(), 1.0);
        // Starting at 1, such a meter shows a lower peak only after it has decayed far enough. The
        // expected values of the feed tests below take that into account.
        EXPECT_EQ(root->GetEditedValue(), 1.0);
    }
}

TEST_F(SubPluginHostTest, AnInstrumentHostDeclaresNoMeters)
{
    TestHost host;
    // Has to be set before AddSlot, because the slot looks at it while it is being made. Meters
    // that were not declared show up as an empty name.
    host.instrument = true;
    MAudioPluginWithFX::MSubPlugin& slot = AddSlot(host);
    EXPECT_TRUE(slot.metersIn.GetName().IsEmpty());
    EXPECT_TRUE(slot.GetPlugin().instrument) << "inherited from the host";
    EXPECT_FALSE(slot.IsRelevantForDisableOnSilence());
}

TEST_F(SubPluginHostTest, MissingOrFailingFactoryLeavesNoSlot)
{
    TestHost host;
    try
    {
        // The constructor throws, so new frees the memory itself and there is no pointer to keep.
        // The message carries the third argument, not the type name.
        new MAudioPluginWithFX::MSubPlugin(host, "Cross", "Crossover", nullptr);
        FAIL() << "a type without a factory is refused";
    }
    catch (MException const& e)
    {
        EXPECT_EQ(Text(e.GetMessage()), "Module not found: Crossover");
    }
    EXPECT_THROW(new MAudioPluginWithFX::MSubPlugin(host, "Bad", "Bad", &GainTestModule::ThrowingFactory), MException);
    // Neither failed slot may stay in the list, where the host would later use a destroyed object.
    EXPECT_EQ(host.GetSubPluginCount(), 0);
}

TEST_F(SubPluginHostTest, UniqueFullNamesIgnoreCaseAndAccents)
{
    struct Case
    {
        std::u16string existing; // empty: no slot
        // The answer takes the lowest free number: a bare "Gain" occupies none, and "Gain 2"
        // leaves 1 open.
        char const* expected;
    } const cases[] = {
        {u"", "Gain 1"},     {u"Gain 1", "Gain 2"}, {u"GAIN 1", "Gain 2"}, {u"G\u00e1in 1", "Gain 2"},
        {u"Gain", "Gain 1"}, {u"Gain 2", "Gain 1"},
    };
    for (Case const& c : cases)
    {
        TestHost host;
        if (!c.existing.empty())
            AddSlot(host).fullName = Wide(c.existing);
        EXPECT_EQ(Text(host.GetUniqueSubPluginFullName("Gain")), c.expected);
    }
    TestHost host;
    EXPECT_EQ(Text(AddSlot(host).fullName), "Gain 1");
    EXPECT_EQ(Text(AddSlot(host).fullName), "Gain 2") << "asked again after the first answer was given out";
}

TEST_F(SubPluginHostTest, MetersArePublishedBeforeTheModulesParameters)
{
    struct Case
    {
        bool meters;
        MPluginFactory factory;
        // How many of the six meters are published, counted from the front of the list below: the
        // last two only for a reporting module, none at all with meters off.
        int meterCount;
    } const cases[] = {
        {true, &GainTestModule::Factory, 4},
        {true, &GainTestModule::ReportingFactory, 6},
        {false, &GainTestModule::ReportingFactory, 0},
    };
    for (Case const& c : cases)
    {
        TestHost host(c.meters);
        MAudioPluginWithFX::MSubPlugin& slot = AddSlot(host, c.factory);
        host.InitializeParameters(0);
        std::vector<MParameter*> published;
        for (int i = 0; i < host.GetAutomationCount(); ++i)
            published.push_back(host.GetAutomaton(i).parameter);
        // The order matters, as it is compared with the order of publication further down.
        std::vector<MParameter*> const meters = {
            &slot.metersIn,    &slot.metersInDB,          &slot.metersOut,
            &slot.metersOutDB, &slot.metersGainReduction, &slot.metersLevelDetector};
        // Stays -1 when the first meter is not published, which is the right outcome with meters
        // off.
        int first = -1;
        for (int i = 0; i < static_cast<int>(published.size()); ++i)
            if (published[i] == meters[0])
                first = i;
        // Counts every match, so a meter published twice raises the number too.
        int found = 0;
        for (MParameter* meter : meters)
            for (MParameter* p : published)
                found += p == meter ? 1 : 0;
        EXPECT_EQ(found, c.meterCount);
        if (c.meterCount == 0)
            continue;
        ASSERT_GE(first, 0);
        for (int m = 0; m < c.meterCount; ++m)
            EXPECT_EQ(published[first + m], meters[m]) << "meter " << m;
        // With four meters the last one sits at first + 3, and the module's gain has to come after
        // it.
        int const gainIndex = host.GetParameterIndex(ModuleOf(slot).gain);
        EXPECT_GT(gainIndex, first + c.meterCount - 1) << "the module's parameters follow its meters";
        int* const index = host.SearchParameterIDHashMap("Gain 1 - Gain");
        ASSERT_NE(index, nullptr) << "published under the slot's full name";
    }
}

TEST_F(SubPluginHostTest, MeterFeedsTakeThePeakOfEveryChannel)
{
    TestHost host;
    MAudioPluginWithFX::MSubPlugin& slot = AddSlot(host);
    // Peaks are taken by magnitude: 0.25 on the left, from the negative sample, and 0.125 on the
    // right. The expected level is therefore 20 * log10(0.25), about -12.04 dB.
    std::vector<float> left = {0.1f, -0.25f, 0.2f};
    std::vector<float> right = {0.0f, 0.05f, -0.125f};
    float* buffers[2] = {left.data(), right.data()};
    slot.ProcessMetersSrc(buffers, 3, 2);
    // This meter shows the square root of the peak, sqrt(0.25) = 0.5, unless its start value of 1,
    // decayed over three samples, is still higher.
    EXPECT_NEAR(slot.metersIn.GetEditedValue(), std::max(0.5, 1.0 * std::pow(slot.GetPlugin().meterDecay, 3)), 1e-7);
    EXPECT_NEAR(slot.metersInDB.GetEditedValue(), 20 * std::log10(0.25), 1e-6);
    EXPECT_NEAR(slot.metersInDB.GetProcessingValue(), 20 * std::log10(0.25), 1e-6);
    EXPECT_EQ(slot.metersOutDB.GetEditedValue(), -80.0) << "the output meters are fed apart";
    slot.ProcessMetersDst(buffers, 3, 1);
    EXPECT_NEAR(slot.metersOutDB.GetEditedValue(), 20 * std::log10(0.25), 1e-6);

    // Neither null channel pointers nor a null array may be read, and the level must stay at the
    // last real peak.
    float* missing[2] = {nullptr, nullptr};
    slot.ProcessMetersSrc(missing, 3, 2);
    slot.ProcessMetersSrc(nullptr, 3, 2);
    EXPECT_NEAR(slot.metersInDB.GetEditedValue(), 20 * std::log10(0.25), 1e-6);
}

// The peak of long blocks, wherever it lies (the meters take channels in
// pairs, eight samples of each at a time, then one by one, and a last odd
// channel alone; a stereo block of whole groups of eight takes a loop of its
// own): one, two and three channels with the peak in the first or the last,
// every length up to 40, the peak at every place with smaller values after
// it in the same lane and the next runs, a negative peak, a NaN that never
// counts.
TEST_F(SubPluginHostTest, MeterFeedsFindThePeakAnywhereInALongBlock)
{
    TestHost host;
    MAudioPluginWithFX::MSubPlugin& slot = AddSlot(host);
    // With a single channel both choices of the peak channel are 0, so those cases simply run
    // twice.
    for (int channels = 1; channels <= 3; ++channels)
        for (int const peakChannel : {0, channels - 1})
            for (int n = 1; n <= 40; ++n)
                for (int at = 0; at < n; ++at)
                    for (float const peak : {0.5f, -0.75f})
                    {
                        std::vector<std::vector<float>> data(static_cast<std::size_t>(channels),
                                                             std::vector<float>(static_cast<std::size_t>(n)));
                        // The background lies between -0.05 and 0.05, far below either peak.
                        for (int c = 0; c < channels; ++c)
                            for (int i = 0; i < n; ++i)
                                data[static_cast<std::size_t>(c)][static_cast<std::size_t>(i)] =
                                    0.01f * static_cast<float>((i * 7 + c) % 11) - 0.05f;
                        std::vector<float>& last = data[static_cast<std::size_t>(peakChannel)];
                        // The peak is written after this loop, so it wins where the NaN falls on
                        // the same place: (at + 3) % n equals at when n is 1 or 3.
                        for (int i = 0; i < n; ++i)
                            last[static_cast<std::size_t>(i)] = i == (at + 3) % n ? std::nanf("") : 0.02f;
                        // The values written after it are 0.4 * peak, so 0.2 or -0.3. They stand
                        // out from the background, and a search that kept the latest large value
                        // instead of the largest would show them.
                        last[static_cast<std::size_t>(at)] = peak;
                        // Smaller values after it, four to sixteen samples on.
                        for (int later : {at + 4, at + 8, at + 16})
                            if (later < n)
                                last[static_cast<std::size_t>(later)] = 0.4f * peak;
                        float* buffers[3] = {};
                        for (int c = 0; c < channels; ++c)
                            buffers[c] = data[static_cast<std::size_t>(c)].data();
                        slot.ProcessMetersDst(buffers, n, channels);
                        // The expected levels are about -6.02 dB for 0.5 and -2.50 dB for -0.75,
                        // whatever the channel count, length and place.
                        ASSERT_NEAR(slot.metersOutDB.GetEditedValue(), 20 * std::log10(std::fabs(peak)), 1e-6)
                            << channels << " channels, length " << n << ", peak at " << at << " of channel "
                            << peakChannel;
                        // Let the dB meter fall back below the next case's peak.
                        slot.GetPlugin().meterFall = 1000.0;
                        // The fall is counted per sample, so at 1000 dB a single silent sample
                        // reaches the floor. Otherwise the level of a 0.75 peak would still be
                        // showing when the next case peaks at 0.5.
                        float silence[1] = {0.0f};
                        float* quiet[2] = {silence, silence};
                        slot.ProcessMetersDst(quiet, 1, 2);
                        // With the fall off again, the next reading is the peak of its block
                        // alone.
                        slot.GetPlugin().meterFall = 0.0;
                    }
}

TEST_F(SubPluginHostTest, SilenceFallsToMinus80Decibels)
{
    TestHost host;
    MAudioPluginWithFX::MSubPlugin& slot = AddSlot(host);
    // The fall is in decibels per sample: 40 / 44100 makes about 0.464 dB over a block of 512. The
    // decay below is a factor per sample instead.
    slot.GetPlugin().meterFall = 40.0 / 44100.0;
    slot.GetPlugin().meterDecay = std::exp(-1.0 / 44100.0);
    std::vector<float> loud(64, 0.5f);
    std::vector<float> silence(512, 0.0f);
    float* l[1] = {loud.data()};
    float* s[1] = {silence.data()};
    // The loud block does not lift metersIn: sqrt(0.5), about 0.707, is below the start value
    // after 64 samples of decay, about 0.999. That is why the last check can treat the whole run
    // as one unbroken decay.
    slot.ProcessMetersSrc(l, 64, 1);
    double const start = slot.metersInDB.GetEditedValue();
    EXPECT_NEAR(start, 20 * std::log10(0.5), 1e-9);
    slot.ProcessMetersSrc(s, 512, 1);
    EXPECT_NEAR(slot.metersInDB.GetEditedValue(), start - 512 * 40.0 / 44100.0, 1e-9) << "40 dB per second";
    // Together with the block above this makes 201 silent blocks, a fall of about 93 dB from -6
    // dB, so the meter has to stop at its minimum.
    for (int i = 0; i < 200; ++i)
        slot.ProcessMetersSrc(s, 512, 1);
    EXPECT_EQ(slot.metersInDB.GetEditedValue(), -80.0);
    // The run is 64 + 201 * 512 = 102976 samples, which leaves about 0.097 of the start value.
    EXPECT_NEAR(slot.metersIn.GetEditedValue(), std::exp(-(64.0 + 201.0 * 512) / 44100.0), 1e-9)
        << "the square-root meter decays exponentially from its start at 1";
}

TEST_F(SubPluginHostTest, MetersOffLeaveTheMetersUntouched)
{
    TestHost host(false);
    MAudioPluginWithFX::MSubPlugin& slot = AddSlot(host);
    std::vector<float> loud(8, 0.5f);
    float* l[1] = {loud.data()};
    // With meters on, this block would read about -6 dB; the start value shows that the feed did
    // nothing.
    slot.ProcessMetersSrc(l, 8, 1);
    EXPECT_EQ(slot.metersInDB.GetEditedValue(), -80.0);
}

TEST_F(SubPluginHostTest, ReportsReachTheReportingSlotsMeters)
{
    TestHost host;
    AddSlot(host);
    MAudioPluginWithFX::MSubPlugin& second = AddSlot(host, &GainTestModule::ReportingFactory);
    host.Setup_Locked();
    EXPECT_EQ(second.GetPlugin().subPluginIndex, 1);
    // Gives the second gain report a known decay per sample. The first is not affected by it,
    // because its reduction is greater than the one held so far, which is none.
    second.GetPlugin().meterDecay = std::exp(-1.0 / 44100.0);
    std::vector<float> gains = {1.0f, 0.5f, 0.75f};
    // The lowest gain counts, here 0.5 or about -6.02 dB, and the null second channel is passed
    // over.
    float* g[2] = {gains.data(), nullptr};
    host.ProcessGainReport(second.GetPlugin(), g, 3, 2);
    EXPECT_NEAR(second.metersGainReduction.GetEditedValue(), 20 * std::log10(0.5), 1e-6);
    EXPECT_EQ(host.GetSubPlugin(0).metersGainReduction.GetEditedValue(), 0.0);
    // No gains arrive, but three samples pass: the held reduction of 1 - 0.5 shrinks by exp(-3 /
    // 44100), which leaves a gain of about 0.500034.
    host.ProcessGainReport(second.GetPlugin(), nullptr, 3, 2);
    EXPECT_NEAR(second.metersGainReduction.GetEditedValue(), 20 * std::log10(1.0 - 0.5 * std::exp(-3.0 / 44100.0)),
                1e-9)
        << "the held reduction decays";

    std::vector<float> signal = {0.0f, -0.3f, 0.2f};
    float* d[1] = {signal.data()};
    // The meter starts at 1, which would hide a lower level. The result is the plain peak 0.3 and
    // not its square root, which would be about 0.548.
    second.metersLevelDetector.value.SetValue(0.0);
    host.ProcessLevelDetectorReport(second.GetPlugin(), d, 3, 1);
    EXPECT_NEAR(second.metersLevelDetector.GetEditedValue(), 0.3, 1e-6);
}

// The identifiers of a registry's records in order.
std::vector<std::string> RegistryIDs(MAudioPluginBase const& plugin)
{
    std::vector<std::string> ids;
    for (int i = 0; i < plugin.GetAutomationCount(); ++i)
        ids.push_back(Text(plugin.GetParameterID(i)));
    return ids;
}

// A slot added while its host loads has no registry until the host's update
// at the end of the load builds it; one added at any other time has its own
// at once. Both end with the same records, in the module and in the host.
TEST_F(SubPluginHostTest, ASlotAddedWhileTheHostLoadsIsBuiltByTheHostsUpdate)
{
    TestHost plain;
    AddSlot(plain);
    MAudioPlugin& plainModule = plain.GetSubPlugin(0).GetPlugin();
    ASSERT_GT(plainModule.GetAutomationCount(), 0) << "built at its creation";
    plain.InitializeParameters(1);
    // The reference lists. Both hosts name their only slot "Gain 1", so the identifiers can be
    // compared as they are.
    std::vector<std::string> const moduleIDs = RegistryIDs(plainModule);
    std::vector<std::string> const hostIDs = RegistryIDs(plain);
    ASSERT_FALSE(hostIDs.empty());

    TestHost loading;
    // Must be on before AddSlot, since the module's registry is either built or left out while the
    // slot is made.
    loading.SetBaseFlag(MAudioPluginBase::BaseFlagInitialising, true);
    AddSlot(loading);
    MAudioPlugin& module = loading.GetSubPlugin(0).GetPlugin();
    EXPECT_EQ(module.GetAutomationCount(), 0) << "left to the load";
    EXPECT_FALSE(module.HasBaseFlag(MAudioPluginBase::BaseFlagRegistryDeferred)) << "only while it is made";
    // Cleared before the update, so that InitializeParameters plays the part of the update at the
    // end of the load.
    loading.SetBaseFlag(MAudioPluginBase::BaseFlagInitialising, false);
    loading.InitializeParameters(1);
    EXPECT_EQ(RegistryIDs(module), moduleIDs);
    EXPECT_EQ(RegistryIDs(loading), hostIDs);
    // A registry built late must not leave a parameter whose processing value differs from its
    // edited one, or the audio would run with other values than those edited.
    for (int i = 0; i < module.GetAutomationCount(); ++i)
    {
        MParameter& parameter = *module.GetAutomaton(i).parameter;
        EXPECT_EQ(parameter.GetParameterProcessing(), parameter.GetParameterEdited()) << moduleIDs[i];
    }
}

TEST_F(SubPluginHostTest, SetUpNumbersTheSlotsAndRunsTheirSetUp)
{
    TestHost host;
    // Set on the host alone; the slots' plug-ins have to receive it through set-up.
    host.sampleRate = 48000.0;
    MAudioPluginWithFX::MSubPlugin& a = AddSlot(host);
    MAudioPluginWithFX::MSubPlugin& b = AddSlot(host);
    host.Setup_Locked();
    EXPECT_EQ(a.GetPlugin().subPluginIndex, 0);
    EXPECT_EQ(b.GetPlugin().subPluginIndex, 1);
    EXPECT_EQ(ModuleOf(a).setups, 1);
    EXPECT_EQ(ModuleOf(b).setups, 1);
    EXPECT_EQ(b.GetPlugin().sampleRate, 48000.0);
    EXPECT_EQ(host.afterSubPlugins, 1);
}

TEST_F(SubPluginHostTest, FinishedAndSilenceDetectionCombineTheRelevantSlots)
{
    // A module whose two answers the test chooses, so that only the host's way of combining them
    // is under test.
    struct FinishingModule : GainTestModule
    {
        using GainTestModule::GainTestModule;
        bool IsFinishedReady() override { return finished; }
        int GetSilenceDetectionSamples() override { return samples; }
        bool finished = true;
        int samples = 0;
    };
    TestHost host;
    auto* slotA = new MAudioPluginWithFX::MSubPlugin(
        host, "A", "A", [](MPluginCreateParams& p) -> MAudioPlugin& { return *new FinishingModule(p); });
    auto* slotB = new MAudioPluginWithFX::MSubPlugin(
        host, "B", "B", [](MPluginCreateParams& p) -> MAudioPlugin& { return *new FinishingModule(p); });
    auto& a = static_cast<FinishingModule&>(slotA->GetPlugin());
    auto& b = static_cast<FinishingModule&>(slotB->GetPlugin());
    a.samples = 100;
    b.samples = 300;
    // The longest need wins: the answer is the maximum of 100 and 300, not their sum.
    EXPECT_EQ(host.GetSilenceDetectionSamples(), 300);
    b.instrument = true;
    EXPECT_EQ(host.GetSilenceDetectionSamples(), 100) << "an instrument does not count";
    b.instrument = false;

    slotA->enabled.SetB(nullptr, "Enabled", "~", "", 1, MParameterButtonType::Switch, 0);
    slotB->enabled.SetB(nullptr, "Enabled", "~", "", 1, MParameterButtonType::Switch, 0);
    EXPECT_TRUE(host.IsFinishedReady());
    // The other module stays finished, so this one alone decides the answers that follow: a single
    // relevant slot that is not finished is enough for false.
    a.finished = false;
    EXPECT_FALSE(host.IsFinishedReady());
    slotA->enabled.SetParameterEdited(0.0);
    EXPECT_TRUE(host.IsFinishedReady()) << "a switched-off slot does not count";
    // Switched on again, so that the bypass is the only reason left to skip this slot.
    slotA->enabled.SetParameterEdited(1.0);
    a.bypass.SetParameterEdited(1.0);
    EXPECT_TRUE(host.IsFinishedReady()) << "a bypassed plug-in does not count";
}

TEST_F(SubPluginHostTest, RenameMarksTheSlot)
{
    TestHost host;
    MAudioPluginWithFX::MSubPlugin& slot = AddSlot(host);
    MOnNotifyParams record;
    // Runs the listeners within the call, so the mark can be checked without servicing events.
    slot.GetPlugin().renameEvent.ExecuteImmediately(record);
    EXPECT_EQ(slot.renamed, 1);
}

TEST_F(SubPluginHostTest, DestroyPluginDeletesEverySlot)
{
    TestHost host;
    AddSlot(host);
    AddSlot(host);
    // References to the slots are invalid after this call. The deleted plug-ins must not leave
    // listeners behind on the host either.
    host.DestroyPlugin();
    EXPECT_EQ(host.GetSubPluginCount(), 0);
    EXPECT_EQ(host.GetListenerCount(), 0);
}

namespace
{

// Counts the change notifications it receives; one object per meter keeps the two counts apart.
struct RefreshCounter : MEventTarget
{
    void OnChange(MOnNotifyParams&) { ++refreshes; }
    int refreshes = 0;
};

} // namespace

TEST_F(SubPluginHostTest, MeterFeedsOnTheAudioThreadQueueOneRefreshPerMeter)
{
    TestHost host;
    MAudioPluginWithFX::MSubPlugin& slot = AddSlot(host);
    RefreshCounter inDB, in;
    slot.metersInDB.OnChange.Add(&inDB, &RefreshCounter::OnChange);
    slot.metersIn.OnChange.Add(&in, &RefreshCounter::OnChange);
    // Delivers what was queued before the test's own feeds; the counters are then reset so that
    // only those feeds are counted.
    ServiceEvents();
    inDB.refreshes = in.refreshes = 0;
    std::vector<float> block(32, 0.25f);
    float* buffers[1] = {block.data()};
    {
        // The scope ends with this block, because the queued refreshes are to be delivered by the
        // ServiceEvents call outside it.
        MRealTimeScope audioThread;
        for (int i = 0; i < 50; ++i)
        {
            // From i = 26 on this sample exceeds 0.25 and moves the dB meter on each pass, up to a
            // peak of 0.49. All these changes must still end in one pending refresh.
            block[0] = 0.01f * static_cast<float>(i);
            slot.ProcessMetersSrc(buffers, 32, 1);
        }
        EXPECT_EQ(inDB.refreshes, 0) << "nothing runs on the audio thread";
    }
    ServiceEvents();
    EXPECT_EQ(inDB.refreshes, 1);
    EXPECT_EQ(in.refreshes, 1);
}
