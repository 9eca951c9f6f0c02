// The multiband part of the stored state: what a default instance writes
// (against a hand-written list of keys and values), the keys of older
// states, clamped band counts, single-band states, and a save, load and save
// that gives the same MBX bytes.

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "MultibandTestSupport.h"
#include "data/MVariant.h"
#include "streams/MStream.h"
#include "streams/MMemoryStream.h"
#include "xml/MXmlItem.h"
#include "xml/MXmlStore.h"
#include "text/MStringAndHash.h"

namespace
{
using Type = MAudioPluginMB::MCrossoverType;

// The keys the multiband base writes on its own element.
std::set<std::string> const MultibandKeys = {"CrossoverMode",
                                             "CrossoverType",
                                             "DryWetAffectsInputGain",
                                             "DryWetAffectsInputPan",
                                             "MBDryWetAffectsInputGain",
                                             "MBDryWetAffectsOutputGain",
                                             "CollapsedBandEditor",
                                             "CollapsedMultiBandMeters",
                                             "CrossoverLevelSlope",
                                             "CrossoverLevelValue",
                                             "CSSpectralResolution",
                                             "CSSlope",
                                             "CSSmoothing",
                                             "CSTransientResolution",
                                             "CSTransientRelease",
                                             "Link",
                                             "BandCount",
                                             "Limit0",
                                             "Limit1",
                                             "Limit2",
                                             "Limit3",
                                             "Limit4",
                                             "Gain0",
                                             "Pan0",
                                             "Mute0",
                                             "Bypass0",
                                             "Gain1",
                                             "Gain2",
                                             "DryWet",
                                             "MasterEnabled"};

// Store serves both directions, and the store's second constructor argument picks which one: true
// here makes the plug-in write itself into the item, false in Load makes it read.
MXmlItem Save(TestMultiband& mb)
{
    MXmlItem item(MStringT<60>("Plugin"));
    MXmlStore store(item, true);
    mb.Store(store);
    return item;
}

// Runs the same Store call as Save, so the keys read and the keys written come from one method.
// The store is bound to the caller's item, which has to stay alive for the call.
void Load(TestMultiband& mb, MXmlItem& item)
{
    MXmlStore store(item, false);
    mb.Store(store);
}

// Writing leaves the stream position behind the text, so it goes back to the start before LoadXML
// reads. Without the Seek the parser would begin at the end of the data.
MXmlItem ParseXML(std::string const& text)
{
    MMemoryStream stream;
    stream.Write(text.data(), static_cast<long long>(text.size()));
    stream.Seek(0, MStream::FromStart);
    MXmlItem item;
    item.LoadXML(stream);
    return item;
}

// The bytes are copied into a vector because the stream owns its buffer and is gone once the
// function returns. A vector also lets two states be compared with one EXPECT_EQ.
std::vector<unsigned char> MBX(MXmlItem const& item)
{
    MMemoryStream stream;
    item.SaveMBX(stream, 0);
    return std::vector<unsigned char>(stream.GetData(), stream.GetData() + stream.GetSize());
}

// Compares names, values and order. The attributes are walked in the order they sit on the item
// and matched by position with the expected list, so a key written earlier or later than before
// fails just as a missing one does.
TEST(MultibandStore, ADefaultInstanceWritesItsHandWrittenKeys)
{
    MultibandRig rig;
    MXmlItem item = Save(*rig.plugin);
    using Value = std::variant<std::string, double>;
    std::vector<std::pair<std::string, Value>> const expected = {
        {"CrossoverMode", std::string("24dB/oct")},
        {"CrossoverType", std::string("Analog")},
        {"DryWetAffectsInputGain", 1.0},
        {"MBDryWetAffectsOutputGain", 1.0},
        {"Link", 0.0},
        {"BandCount", 3.0},
        {"Limit0", 2.3010299956639813}, // log10 200
        {"Limit1", 3.3010299956639813}, // log10 2000
    };
    // Holds pointers to the values inside the item, not copies, so the item must live on and its
    // attributes must not change while the list is in use.
    std::vector<std::pair<std::string, MVariant const*>> written;
    for (MAttribute* a = item.GetAttributes().GetFirst(); a != nullptr; a = a->GetNext())
    {
        std::string const name = Ascii(a->GetName().GetString());
        // Attributes outside the multiband set are skipped, so the plug-in may write further keys
        // on the same element without failing this test. A new multiband key has to be added to
        // the set, or it passes unnoticed.
        if (MultibandKeys.count(name) != 0)
            written.emplace_back(name, &a->GetValue());
    }
    // This has to be an ASSERT, since the loop below indexes both lists with the same i and would
    // run past a shorter written list.
    ASSERT_EQ(written.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ(written[i].first, expected[i].first);
        if (auto const* text = std::get_if<std::string>(&expected[i].second))
        {
            MStringT<60> actual;
            actual = *written[i].second;
            EXPECT_EQ(Ascii(actual), *text) << expected[i].first;
        }
        else
            EXPECT_NEAR(written[i].second->GetDouble(), std::get<double>(expected[i].second), 1e-12)
                << expected[i].first;
    }
    // The rig creates six band plug-ins but three are active, so band0 to band2 are expected as
    // children and band3 is not.
    for (char const* child : {"CrossoverAnalyzer2", "band0", "band1", "band2"})
        EXPECT_NE(item.GetExistingSubItem(MStringT<60>(child)), nullptr) << child;
    EXPECT_EQ(item.GetExistingSubItem(MStringT<60>("band3")), nullptr);
}

// Each row starts from a fresh instance. Band counts outside 1 to 6 are pulled to the nearest end:
// 9 loads as 6 and 0 as 1.
TEST(MultibandStore, OlderStatesLoadByTheirOwnKeys)
{
    struct Row
    {
        char const* xml;
        int type;
        int bands;
        bool dryWetAffectsInputGain;
    };
    // The older flags are read by precedence. LinearPhaseCrossover alone gives LinearPhase and
    // with the FixedQ flag Hybrid, while CrossoverDisabled wins over CrossoverLevel and gives
    // Parallel. Each row carries a band0 child, because a state without bands takes another path
    // and ends with one active band.
    Row const rows[] = {
        {R"(<Plugin CrossoverType="Disabled" BandCount="2"><band0/></Plugin>)", Type::Parallel, 2, false},
        {R"(<Plugin LinearPhaseCrossover="1" LinearPhaseCrossoverFixedQ="1" BandCount="9"><band0/></Plugin>)",
         Type::Hybrid, 6, false},
        {R"(<Plugin LinearPhaseCrossover="1" BandCount="0"><band0/></Plugin>)", Type::LinearPhase, 1, false},
        {R"(<Plugin CrossoverDisabled="1" CrossoverLevel="1" BandCount="3"><band0/></Plugin>)", Type::Parallel, 3,
         false},
        {R"(<Plugin CrossoverLevel="1" BandCount="4" DryWetAffectsInputGain="1"><band0/></Plugin>)", Type::Level, 4,
         true},
        {R"(<Plugin CrossoverType="Nonsense" CrossoverMode="Nonsense" BandCount="3"><band0/></Plugin>)", Type::Analog,
         3, false},
    };
    for (Row const& row : rows)
    {
        SCOPED_TRACE(row.xml);
        MultibandRig rig;
        // The last row expects Analog, which a new instance has anyway. Starting from Serial
        // proves that the load itself set the type.
        rig.plugin->crossoverType.SetIndex(Type::Serial);
        MXmlItem item = ParseXML(row.xml);
        Load(*rig.plugin, item);
        EXPECT_EQ(rig.plugin->crossoverType.GetIndex(), row.type);
        EXPECT_EQ(rig.plugin->activeBandCount, row.bands);
        // A default instance writes DryWetAffectsInputGain as 1, yet rows without that key expect
        // false. A missing key therefore means off for an older state and must not leave the
        // default standing.
        EXPECT_EQ(rig.plugin->dryWetAffectsInputGain, row.dryWetAffectsInputGain);
        // The slope ends at 24 dB/oct in each row, whether CrossoverMode is absent or holds an
        // unknown name.
        EXPECT_EQ(rig.plugin->crossoverAnalogMode.GetIndex(), MCrossoverGeneralizedType::Order24);
    }
}

// Such a state has its parameters directly on the Plugin element with no band children. The load
// gives them to band 0 and makes it the one active band, and band 1 keeps its Drive of 0.
TEST(MultibandStore, AStateWithoutBandsGoesToTheFirstBand)
{
    MultibandRig rig;
    // The state of the single-band module.
    TestBand single(MultibandParams());
    single.InitializePlugin();
    single.drive.SetParameterEdited(0.625);
    MXmlItem item(MStringT<60>("Plugin"));
    MXmlStore save(item, true);
    single.Store(save);
    // A band count of 4 is planted in the state to show that the lack of band children outweighs
    // it: the result is still one band.
    item.SetAttribute(MStringAndHashT<24>(MStringT<60>("BandCount")), MVariant(4));
    Load(*rig.plugin, item);
    EXPECT_EQ(rig.plugin->activeBandCount, 1);
    EXPECT_DOUBLE_EQ(rig.plugin->Band(0).drive.GetEditedValue(), 0.625);
    EXPECT_DOUBLE_EQ(rig.plugin->Band(1).drive.GetEditedValue(), 0.0);
}

// The values set here differ from the defaults and sit on different band indices, so a value that
// is lost or lands on the wrong band shows up after the load.
TEST(MultibandStore, SaveLoadSaveGivesTheSameBytes)
{
    MultibandRig rig(0x4168 | MAudioPluginMB::FlagDryWet | MAudioPluginMB::FlagTempGain);
    TestMultiband& mb = *rig.plugin;
    mb.CreateDefaultBands(5, 0);
    mb.crossoverType.SetIndex(Type::Hybrid);
    mb.crossoverAnalogMode.SetIndex(MCrossoverGeneralizedType::Order72);
    mb.bandGains[1]->value.SetValue(-3.5);
    mb.bandPans[2]->value.SetValue(0.25);
    mb.bandMutes[3]->SetParameterEdited(1.0);
    // Five default bands put this edge at 8000 Hz. Moving it to the default limit makes Save leave
    // the key out, and the load has to restore the same value without it.
    mb.bandLimits[3]->value.SetValue(MAudioPluginMB::DefaultLimit);
    mb.dryWet.value.SetValue(0.4);
    mb.linkBands = true;
    mb.collapsedBandEditor = true;
    mb.Band(2).drive.SetParameterEdited(0.5);
    MXmlItem first = Save(mb);
    // A limit at 440 Hz is not written.
    EXPECT_FALSE(first.HasAttribute(MStringAndHashT<24>(MStringT<60>("Limit3"))));

    // Built with the same flags as the first instance, so both have the same optional parameters.
    // It starts with three bands and the Analog type, so what it writes later must come from the
    // loaded state.
    MultibandRig other(0x4168 | MAudioPluginMB::FlagDryWet | MAudioPluginMB::FlagTempGain);
    Load(*other.plugin, first);
    EXPECT_EQ(other.plugin->activeBandCount, 5);
    EXPECT_EQ(other.plugin->crossoverType.GetIndex(), Type::Hybrid);
    EXPECT_DOUBLE_EQ(other.plugin->bandLimits[3]->GetEditedValue(), MAudioPluginMB::DefaultLimit);
    EXPECT_DOUBLE_EQ(other.plugin->bandGains[1]->GetEditedValue(), -3.5);
    EXPECT_TRUE(other.plugin->bandMutes[3]->IsOn());
    EXPECT_DOUBLE_EQ(other.plugin->Band(2).drive.GetEditedValue(), 0.5);
    MXmlItem second = Save(*other.plugin);
    // The byte comparison also covers what has no check of its own above, such as the band pan,
    // the dry/wet value, the link and the collapsed editor.
    EXPECT_EQ(MBX(first), MBX(second));
}
} // namespace
