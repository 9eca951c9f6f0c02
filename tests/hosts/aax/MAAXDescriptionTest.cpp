/*
 * Registers the test plug-in against a recording host and checks what the AAX entry functions
 * describe, construct and answer on failure. Each test shapes the plug-in through the static
 * MHostTestPlugin::Next, then calls an entry, which builds a temporary plug-in to learn its buses,
 * channels and MIDI use. That information is kept for the process, so it has to be forgotten
 * whenever Next changes. Descriptions are compared as text with golden files, the other results by
 * direct expectations.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "../HostTestSupport.h"
#include "../testplugin/MHostTestPlugin.h"
#include "AAX_Recording.h"
#include "aax/MAAXEntry.h"
#include "DriftBuildPaths.h"

namespace
{
// Ends every entry with a newline, the last included: entries "a" and "b" give "a\nb\n", and an
// empty log gives an empty string.
std::string Joined(AAX_CRecordingLog const& log)
{
    std::string out;
    for (std::string const& line : log)
        out += line + "\n";
    return out;
}

// The golden log of a case; DRIFT_UPDATE_GOLDEN=1 rewrites it (review the
// difference before committing).
void ExpectGolden(std::string const& name, std::string const& got)
{
    std::string const path = std::string(DRIFT_AAX_GOLDEN_DIR) + "/" + name + ".txt";
    // Only the first character is examined, so "10" rewrites as well, while unset, empty or "0"
    // compares.
    if (char const* update = std::getenv("DRIFT_UPDATE_GOLDEN"); update != nullptr && *update == '1')
    {
        // Rewriting returns before any comparison, so such a run cannot detect a changed
        // description.
        std::ofstream(path, std::ios::binary) << got;
        return;
    }
    std::ifstream file(path, std::ios::binary);
    // A fatal assertion leaves only this helper; the caller's loop still goes on to its next case.
    ASSERT_TRUE(file.good()) << path;
    std::stringstream expected;
    expected << file.rdbuf();
    EXPECT_EQ(expected.str(), got) << name;
}

class AAXDescription : public HostTest
{
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        // Both resets are needed: the settings and the kept information are process-wide and would
        // otherwise carry over between tests.
        MHostTestPlugin::Next = MHostTestPlugin::Settings{};
        MAAXForgetPluginInformation();
    }
    void TearDown() override
    {
        MHostTestPlugin::Next = MHostTestPlugin::Settings{};
        MAAXForgetPluginInformation();
        HostTest::TearDown();
    }
};
} // namespace

TEST_F(AAXDescription, TheLogOfEachPlugInShapeMatchesItsGoldenFile)
{
    struct Case
    {
        char const* name;
        int minimum;
        int maximum;
        bool sideChain;
        int outputs;
        bool midiIn;
        bool midiOut;
    };
    Case const cases[] = {
        {"mono_and_stereo", 1, 2, false, 1, false, false}, {"stereo_only", 2, 2, false, 1, false, false},
        {"up_to_six", 1, 6, false, 1, false, false},       {"side_chain", 1, 2, true, 1, false, false},
        {"three_outputs", 1, 1, false, 3, false, false},   {"midi_in", 1, 1, false, 1, true, false},
        {"midi_out", 1, 1, false, 1, false, true},
    };
    for (Case const& c : cases)
    {
        // Without this, later cases would be described from the first case's kept information,
        // whatever Next says.
        MAAXForgetPluginInformation();
        MHostTestPlugin::Next = MHostTestPlugin::Settings{};
        MHostTestPlugin::Next.minimumChannels = c.minimum;
        MHostTestPlugin::Next.maximumChannels = c.maximum;
        MHostTestPlugin::Next.sideChain = c.sideChain;
        MHostTestPlugin::Next.outputBuses = c.outputs;
        MHostTestPlugin::Next.midiIn = c.midiIn;
        MHostTestPlugin::Next.midiOut = c.midiOut;
        // A fresh collection per case keeps earlier cases' lines out of the compared log.
        AAX_CRecordingCollection collection;
        IACFUnknown host{&collection};
        IACFPluginDefinition* definition = nullptr;
        ASSERT_EQ(AAX_SUCCESS, ACFRegisterPlugin(&host, &definition)) << c.name;
        ExpectGolden(c.name, Joined(collection.log));
    }
}

TEST_F(AAXDescription, TheInformationComesFromOneTemporaryPlugInPerProcess)
{
    // The counter is static and other tests raise it too, so only the difference counts: from 5,
    // two requests must give 6.
    int const before = MHostTestPlugin::Constructed;
    MAAXPluginInformation info;
    MAAXDispatchGetPluginInformation("Driftchamber", "Reverb", info);
    MAAXDispatchGetPluginInformation("Driftchamber", "Reverb", info);
    EXPECT_EQ(before + 1, MHostTestPlugin::Constructed);
    // Equal totals show that the temporary plug-in has already been destroyed, not merely that it
    // was made once.
    EXPECT_EQ(MHostTestPlugin::Constructed, MHostTestPlugin::Destroyed);
    EXPECT_EQ(2, info.inputBusCount);
    EXPECT_EQ(1, info.outputBusCount);
    EXPECT_EQ(1, info.minChannels);
    EXPECT_EQ(8, info.maxChannels);
    EXPECT_TRUE(info.receivesMIDI);
    EXPECT_TRUE(info.sendsMIDI);
}

TEST_F(AAXDescription, MissingDescriptorsAndFailuresAnswerTheirCodes)
{
    AAX_CRecordingCollection refusing;
    refusing.refuseDescriptor = true;
    IACFUnknown host{&refusing};
    EXPECT_EQ(AAX_ERROR_NULL_OBJECT, ACFRegisterPlugin(&host, nullptr));

    // A component that cannot be made is skipped; the others are described.
    MHostTestPlugin::Next.maximumChannels = 2;
    AAX_CRecordingCollection skipping;
    AAX_IEffectDescriptor* descriptor = skipping.NewDescriptor();
    static_cast<AAX_CRecordingEffectDescriptor*>(descriptor)->refuseComponents = 1;
    GetPlugInDescription(descriptor);
    EXPECT_EQ(2u, static_cast<AAX_CRecordingEffectDescriptor*>(descriptor)->components.size());

    // Anything thrown below an entry answers 0x8000FFFF.
    MAAXForgetPluginInformation();
    // The information kept by the description above had to be dropped first, or registration could
    // succeed without constructing the plug-in that is to fail.
    MHostTestPlugin::Next.refuseCreation = true;
    AAX_CRecordingCollection failing;
    IACFUnknown failingHost{&failing};
    EXPECT_EQ(AAX_ENTRY_FAILED, ACFRegisterPlugin(&failingHost, nullptr));
    EXPECT_EQ(nullptr, MAAXDispatchCreateInstance("Driftchamber", "Reverb"));
}
