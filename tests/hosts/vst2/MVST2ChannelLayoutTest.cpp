/*
 * Checks how the channel layout turns a channel count per bus and two lists of bus names into pin
 * labels, pin flags, channel totals and per-block channel pointers. Apart from the ChannelsPerBus
 * table, which needs no object, the tests call Build on a fresh layout first, since the queries
 * rely on its buses. SetSpeakerArrangement then may change the totals, and that decides whether
 * PassesThrough lets the host's arrays be used directly or FitBlock has to build fitted ones.
 */
#include "vst2/MVST2ChannelLayout.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using Vst2::MVST2ChannelLayout;

namespace
{
MStringList Names(std::initializer_list<char const*> names)
{
    MStringList list;
    for (char const* n : names)
        list.Add(MStringT<60>(n));
    return list;
}

std::string Pin(MVST2ChannelLayout const& layout, bool input, int index, int* flags = nullptr, int* type = nullptr)
{
    Vst2::VstPinProperties p;
    // The non-zero fill makes an untouched short label detectable. It also leaves no terminator in
    // the label, so GetPinProperties has to write one itself before the label is read as a string.
    std::memset(&p, 0x5A, sizeof(p));
    if (!layout.GetPinProperties(input, index, p))
        return "<none>";
    EXPECT_EQ(0x5A, static_cast<unsigned char>(p.shortLabel[0])) << "short label left as given";
    if (flags != nullptr)
        *flags = p.flags;
    if (type != nullptr)
        *type = p.arrangementType;
    return p.label;
}

Vst2::VstSpeakerArrangement Arrangement(int channels)
{
    Vst2::VstSpeakerArrangement a{};
    a.type = 99; // never examined
    a.numChannels = channels;
    return a;
}
} // namespace

// Eight channels need both a reason, more than two channels or surround, and a host that may have
// them. With an input bus, version 2299 still gets 2 and 2400 gets 8; without input buses even
// version 0 gets 8.
TEST(Vst2Layout, ChannelsPerBusByHostVersionInputsAndSurround)
{
    struct Case
    {
        int hostVersion;
        int inputBuses;
        bool moreThanTwo;
        bool surround;
        int expected;
    } cases[] = {
        {1, 1, true, true, 2},     {99, 1, true, true, 2},     {2200, 1, true, true, 2},   {2299, 1, true, true, 2},
        {2400, 1, true, true, 8},  {2200, 0, true, true, 8},   {2400, 1, false, false, 2}, {2400, 1, true, false, 8},
        {2400, 1, false, true, 8}, {2400, 0, false, false, 2}, {0, 0, true, true, 8},
    };
    for (Case const& c : cases)
        EXPECT_EQ(c.expected,
                  MVST2ChannelLayout::ChannelsPerBus(c.hostVersion, c.inputBuses, 8, c.moreThanTwo, c.surround))
            << c.hostVersion << " " << c.inputBuses << " " << c.moreThanTwo << " " << c.surround;
}

TEST(Vst2Layout, ShippedProductHasTwoStereoPinsEachWay)
{
    MVST2ChannelLayout layout;
    layout.Build(2, Names({"In"}), Names({"Out"}));
    EXPECT_EQ(2, layout.NumInputsForHost(2400));
    EXPECT_EQ(2, layout.totalOutputs);
    EXPECT_TRUE(layout.layoutMatchesBuses);
    int flags = 0, type = 0;
    EXPECT_EQ("In 1", Pin(layout, true, 0, &flags, &type));
    EXPECT_EQ(3, flags);
    EXPECT_EQ(1, type);
    EXPECT_EQ("In 2", Pin(layout, true, 1));
    EXPECT_EQ("Out 1", Pin(layout, false, 0));
    EXPECT_EQ("Out 2", Pin(layout, false, 1, &flags, &type));
    EXPECT_EQ(3, flags);
    EXPECT_EQ("<none>", Pin(layout, false, 2));
    // A negative index must be refused like one past the end, not used to look up a bus.
    EXPECT_EQ("<none>", Pin(layout, false, -1));
    EXPECT_EQ("<none>", Pin(layout, true, 2));
}

TEST(Vst2Layout, PinNamesAfterDigitsSideChainsAndEmptyNames)
{
    MVST2ChannelLayout layout;
    layout.Build(2, Names({"In", "Sidechain", "In 3", ""}), Names({"Out 1", "Out 2"}));
    // With two channels per bus, pin 5 is bus 5 / 2 = 2, channel 5 % 2 + 1 = 2. That bus's name
    // ends in a digit, so " ch " keeps the numbers apart: "In 3 ch 2". An empty name leaves just
    // the space and the number.
    char const* expectedIn[] = {"In 1", "In 2", "Sidechain 1", "Sidechain 2", "In 3 ch 1", "In 3 ch 2", " 1", " 2"};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(expectedIn[i], Pin(layout, true, i));
    EXPECT_EQ("Out 2 ch 2", Pin(layout, false, 3));
    EXPECT_EQ(8, layout.totalInputs);
    EXPECT_EQ(4, layout.totalOutputs);
}

TEST(Vst2Layout, PinLabelLosesDiacriticsAndStopsAt63)
{
    MVST2ChannelLayout layout;
    MStringT<60> accented;
    accented << MChar(u'\u00C9') << "cho";
    MStringT<60> longName;
    for (int i = 0; i < 70; ++i)
        longName << "x";
    MStringList in;
    in.Add(accented);
    MStringList out;
    out.Add(longName);
    layout.Build(1, in, out);
    int flags = 0, type = 0;
    EXPECT_EQ("Echo 1", Pin(layout, true, 0, &flags, &type));
    EXPECT_EQ(1, flags);
    EXPECT_EQ(0, type);
    // The 70-character name fills the label by itself, so the channel number is cut off too.
    EXPECT_EQ(std::string(63, 'x'), Pin(layout, false, 0));
}

TEST(Vst2Layout, PinFlagsAndArrangementByChannelCount)
{
    struct Case
    {
        int ch;
        int flags;
        int type;
    } cases[] = {{1, 1, 0}, {2, 3, 1}, {8, 5, 25}, {3, 5, -2}, {6, 5, -2}};
    for (Case const& c : cases)
    {
        MVST2ChannelLayout layout;
        layout.Build(c.ch, Names({"In"}), Names({"Out"}));
        int flags = 0, type = 0;
        // The label is ignored, but a refused pin would still fail the test: flags would stay 0,
        // and each case expects a non-zero value.
        Pin(layout, false, c.ch - 1, &flags, &type);
        EXPECT_EQ(c.flags, flags) << c.ch;
        EXPECT_EQ(c.type, type) << c.ch;
    }
}

// With no input buses, versions 1 and 99 are told 2 inputs, while 100 and later get the true count
// of 0.
TEST(Vst2Layout, VeryOldHostsSeeAtLeastTwoInputs)
{
    MVST2ChannelLayout layout;
    layout.Build(2, Names({}), Names({"Out"}));
    EXPECT_EQ(2, layout.NumInputsForHost(1));
    EXPECT_EQ(2, layout.NumInputsForHost(99));
    EXPECT_EQ(0, layout.NumInputsForHost(100));
    EXPECT_EQ(0, layout.NumInputsForHost(2400));
}

TEST(Vst2Layout, SpeakerArrangementCases)
{
    struct Case
    {
        char const* what;
        int in;  // -1: no arrangement
        int out; // -1: no arrangement
        bool accepted;
        // Totals are read from the layout after the call; inCh and outCh are what the call hands
        // back. They differ for zero outputs: totalOut becomes 0 but outCh is 1. A refused
        // arrangement leaves the totals from Build in place.
        int totalIn, totalOut, inCh, outCh;
        bool matches;
    } cases[] = {
        {"stereo", 2, 2, true, 2, 2, 2, 2, true},
        {"mono both ways", 1, 1, true, 1, 1, 1, 1, false},
        {"no output channels", 2, 0, true, 2, 0, 2, 1, false},
        {"three on a stereo bus", 3, 2, false, 2, 2, 0, 0, true},
        {"three outputs", 2, 3, false, 2, 2, 0, 0, true},
        {"negative count", -5 - 1, 2, false, 2, 2, 0, 0, true},
        {"no input arrangement", -1, 2, false, 2, 2, 0, 0, true},
        {"no output arrangement", 2, -1, false, 2, 2, 0, 0, true},
    };
    for (Case const& c : cases)
    {
        MVST2ChannelLayout layout;
        layout.Build(2, Names({"In"}), Names({"Out"}));
        Vst2::VstSpeakerArrangement in = Arrangement(c.in), out = Arrangement(c.out);
        int inCh = 0, outCh = 0;
        // Only -1 turns into a null pointer. The negative count case uses -6, so it arrives as a
        // real arrangement with a bad count.
        bool ok = layout.SetSpeakerArrangement(c.in == -1 ? nullptr : &in, c.out == -1 ? nullptr : &out, inCh, outCh);
        EXPECT_EQ(c.accepted, ok) << c.what;
        EXPECT_EQ(c.totalIn, layout.totalInputs) << c.what;
        EXPECT_EQ(c.totalOut, layout.totalOutputs) << c.what;
        EXPECT_EQ(c.inCh, inCh) << c.what;
        EXPECT_EQ(c.outCh, outCh) << c.what;
        EXPECT_EQ(c.matches, layout.layoutMatchesBuses) << c.what;
    }
}

TEST(Vst2Layout, SpeakerArrangementWithoutInputBusesNeedsNoInput)
{
    MVST2ChannelLayout layout;
    layout.Build(2, Names({}), Names({"Out"}));
    Vst2::VstSpeakerArrangement out = Arrangement(2), in = Arrangement(2);
    // Starting at -1 shows that the call itself writes the 0 for the absent input side.
    int inCh = -1, outCh = -1;
    EXPECT_TRUE(layout.SetSpeakerArrangement(nullptr, &out, inCh, outCh));
    EXPECT_EQ(0, inCh);
    EXPECT_EQ(2, outCh);
    EXPECT_TRUE(layout.layoutMatchesBuses);
    // Any input channel is too many without an input bus.
    EXPECT_FALSE(layout.SetSpeakerArrangement(&in, &out, inCh, outCh));
}

TEST(Vst2Layout, MonoHostOnStereoBusesFeedsAndWritesChannelOne)
{
    MVST2ChannelLayout layout;
    layout.Build(2, Names({"In", "Sidechain"}), Names({"Out"}));
    Vst2::VstSpeakerArrangement in = Arrangement(1), out = Arrangement(1);
    int inCh = 0, outCh = 0;
    ASSERT_TRUE(layout.SetSpeakerArrangement(&in, &out, inCh, outCh));
    EXPECT_FALSE(layout.PassesThrough(2, 2));
    // Only addresses are compared below, so the samples stay unset.
    float a[1], b[1];
    float* hostIn[1] = {a};
    float* hostOut[1] = {b};
    // Two input buses at a stride of 2 need 4 slots; the single output bus needs 2.
    float* fittedIn[4];
    float* fittedOut[2];
    ASSERT_TRUE(layout.FitBlock(hostIn, hostOut, 2, 2, 2, fittedIn, fittedOut));
    EXPECT_EQ(a, fittedIn[0]);
    EXPECT_EQ(a, fittedIn[1]);
    EXPECT_EQ(nullptr, fittedIn[2]); // the side chain starts past the host's one channel
    EXPECT_EQ(nullptr, fittedIn[3]);
    EXPECT_EQ(b, fittedOut[0]);
    // Both output slots point to the host's one buffer, so whatever is written last to either
    // channel is what the host receives.
    EXPECT_EQ(b, fittedOut[1]);
}

TEST(Vst2Layout, FittingPadsToProcessingChannelsAndNullsMissingBuses)
{
    MVST2ChannelLayout layout;
    layout.Build(2, Names({"In", "Sidechain"}), Names({"Out"}));
    EXPECT_FALSE(layout.PassesThrough(2, 4)); // the plug-in reads four slots per bus
    EXPECT_TRUE(layout.PassesThrough(2, 2));
    float c[4][1];
    float* hostIn[4] = {c[0], c[1], nullptr, c[3]};
    float* hostOut[2] = {c[0], c[1]};
    float* fittedIn[10];
    float* fittedOut[5];
    // hc 2, pc 4, stride 5.
    ASSERT_TRUE(layout.FitBlock(hostIn, hostOut, 2, 4, 5, fittedIn, fittedOut));
    // Each bus takes 5 slots: two host channels, the last one repeated up to 4, then null. The
    // second bus starts at host channel 2, which is null, so the whole bus is null although
    // channel 3 has a buffer.
    float* expectedIn[10] = {c[0], c[1], c[1], c[1], nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(expectedIn[i], fittedIn[i]) << i;
    float* expectedOut[5] = {c[0], c[1], c[1], c[1], nullptr};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(expectedOut[i], fittedOut[i]) << i;
    // Arrays too large for the stack, or counts out of order, are refused.
    EXPECT_FALSE(layout.FitBlock(hostIn, hostOut, 2, 4, MVST2ChannelLayout::MaxFittedChannels, fittedIn, fittedOut));
    // Here 4 host channels exceed 2 processing channels; the next call has 4 processing channels
    // in a stride of 3. Host count, processing count and stride must not decrease in that order.
    EXPECT_FALSE(layout.FitBlock(hostIn, hostOut, 4, 2, 4, fittedIn, fittedOut));
    EXPECT_FALSE(layout.FitBlock(hostIn, hostOut, 2, 4, 3, fittedIn, fittedOut));
}

TEST(Vst2Layout, MatchingLayoutPassesThroughOnlyAtTheInterfaceStride)
{
    MVST2ChannelLayout layout;
    layout.Build(2, Names({"In"}), Names({"Out"}));
    // The same arguments give false after a mono arrangement, so the answer depends on the
    // accepted layout as well as on the stride.
    EXPECT_TRUE(layout.PassesThrough(2, 2));
    // A stride above the host's channel count would read past its array.
    EXPECT_FALSE(layout.PassesThrough(2, 4));
}
