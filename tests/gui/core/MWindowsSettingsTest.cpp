// The GPU and display settings against hand-written "GPU.xml" files (none,
// an empty root, every attribute, attributes of other origin), read and
// written again byte for byte; the timer period they set; the switches the
// plug-in core reads; the other statics and the piano's key table.
#include "core/MWindows.h"

#include "MPluginServices.h"
#include "core/MPianoKeys.h"
#include "files/MPathFormat.h"
#include "saturation/MSaturation.h"
#include "support/gui/MTestGui.h"
#include "xml/MXmlItem.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace MWindowsSettingsTest
{
// Encodes a string for comparison with std::string, the same way file paths are encoded; the
// fixture and the plain WindowsStatics test both go through it.
std::string Text(MStringT<60> const& text)
{
    return MPathText::Encode(text);
}

// Written in front of most documents and expected in front of each stored one. It ends with its
// own newline, so the byte comparisons cover the line break too.
std::string const Declaration = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";

// Every stored value, saved and put back around a test.
struct Values
{
    // The initialisers run when a Values object is constructed, so constructing one takes the
    // snapshot. A setting added here also needs a line in Restore() and one in StartValues(), or
    // its value leaks from one test into the next.
    std::int32_t enableGPU = MWindows::EnableGPU;
    bool hdpi = MWindows::EnableHDPI;
    std::int32_t fps = MWindows::FPS;
    bool keyboard = MWindows::EnablePluginKeyboardInput;
    bool disableOnSilence = MWindows::PluginDisableOnSilence;
    bool updates = MWindows::CheckForUpdates;
    bool antialiasing = MWindows::SaturationAntialiasing;
    std::int32_t preloading = MWindows::SamplePreloadingLength;
    std::int32_t maxMemory = MWindows::SampleMaxMemory;
    bool minimize = MWindows::SampleMinimizeSize;
    char disableMBX = MXmlItem::DisableMBX;
    std::int32_t threads = MWindows::ParallelLoadingThreads;
    MStringT<60> root = MWindows::SampleRoot;

    // The settings are statics of the whole process, so a value left changed would be seen by each
    // test that runs later in the same program.
    void Restore() const
    {
        MWindows::EnableGPU = enableGPU;
        MWindows::EnableHDPI = hdpi;
        MWindows::FPS = fps;
        MWindows::EnablePluginKeyboardInput = keyboard;
        MWindows::PluginDisableOnSilence = disableOnSilence;
        MWindows::CheckForUpdates = updates;
        MWindows::SaturationAntialiasing = antialiasing;
        MWindows::SamplePreloadingLength = preloading;
        MWindows::SampleMaxMemory = maxMemory;
        MWindows::SampleMinimizeSize = minimize;
        MXmlItem::DisableMBX = disableMBX;
        MWindows::ParallelLoadingThreads = threads;
        MWindows::SampleRoot = root;
        // This switch has no copy in the struct and is put back to a fixed 1. Loading a file with
        // SaturationAntialiasing="0" sets it to 0, and restoring the MWindows value alone would
        // not undo that.
        MSaturation::SaturationAntialiasing.store(1);
    }
};

// The values before any file was read.
void StartValues()
{
    // Three of these differ on purpose from what an attribute-free file gives: 2 against 1 here,
    // false against true for the keyboard input, and 10000 against 4000 for the memory. They let a
    // test tell "nothing was read" from "defaults were read".
    MWindows::EnableGPU = 2;
    MWindows::EnableHDPI = true;
    MWindows::FPS = 40;
    MWindows::EnablePluginKeyboardInput = false;
    MWindows::PluginDisableOnSilence = true;
    MWindows::CheckForUpdates = true;
    MWindows::SaturationAntialiasing = true;
    MWindows::SamplePreloadingLength = 1;
    MWindows::SampleMaxMemory = 10000;
    MWindows::SampleMinimizeSize = true;
    MXmlItem::DisableMBX = 0;
    MWindows::ParallelLoadingThreads = 4;
    MWindows::SampleRoot = MStringT<60>();
}

// Runs each test from the start values, with a data home and a registry supplied by the MTestGui
// member. Tests write GPU.xml by hand, call the static load or the registry's store, then compare
// the statics or the bytes of the file.
class Fixture : public ::testing::Test
{
protected:
    // Runs after the members are constructed, so whatever building the GUI did to the settings is
    // overwritten before the test body starts.
    void SetUp() override { StartValues(); }
    void TearDown() override { saved.Restore(); }

    // Lets test bodies, which lie outside the namespace, call Text unqualified. The qualified call
    // is needed: a bare Text here would find this member and recurse without end.
    static std::string Text(MStringT<60> const& text) { return MWindowsSettingsTest::Text(text); }
    std::string Path() const { return gui.dataHome.Data("GPU.xml"); }
    void Write(std::string const& document) const
    {
        // An output stream does not create missing folders, and the data folder need not exist
        // before the first file is written.
        std::filesystem::create_directories(gui.dataHome.Data());
        // The temporary stream is closed at the end of this statement, so the document is complete
        // on disk before a test loads it. Opening it replaces any earlier content.
        std::ofstream(Path(), std::ios::binary) << document;
    }
    std::string Read() const
    {
        // A missing file yields an empty string rather than an error, so a comparison with an
        // expected document fails if nothing was stored.
        std::ifstream in(Path(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Reads the file as the registry does at its creation, then writes it.
    std::string LoadAndStore(std::string const& document)
    {
        Write(document);
        // Loading is static, while storing goes through the registry instance, which therefore has
        // to exist by then.
        MWindows::LoadGPUSettings();
        MWindows::Instance->StoreGPUSettings();
        return Read();
    }

    // Must stay declared before gui: members are constructed in order, so the snapshot is taken
    // before the GUI can touch the settings.
    Values saved;
    MTestGui gui;
};
} // namespace MWindowsSettingsTest

using WindowsSettings = MWindowsSettingsTest::Fixture;

// Without a file the start values stay, and the first save writes the three
// that differ from what a read file without them gives.
TEST_F(WindowsSettings, WithoutAFileTheStartValuesStayAndTheFirstSaveWritesTheirDifferences)
{
    // Guards the premise; with a file already in place the checks below would test reading
    // instead.
    ASSERT_FALSE(std::filesystem::exists(Path()));
    MWindows::LoadGPUSettings();
    EXPECT_EQ(MWindows::EnableGPU, 2);
    EXPECT_EQ(MWindows::SampleMaxMemory, 10000);
    EXPECT_FALSE(MWindows::EnablePluginKeyboardInput);
    MWindows::Instance->StoreGPUSettings();
    // Enable is 2 instead of 1, the keyboard input 0 instead of 1 and the memory 10000 instead of
    // 4000. The other settings equal their load defaults and get no attribute.
    EXPECT_EQ(Read(), MWindowsSettingsTest::Declaration +
                          "<GPU Enable=\"2\" EnablePluginKeyboardInput=\"0\" SampleMaxMemory=\"10000\"/>\n");
    EXPECT_TRUE(MWindows::SampleRoot.IsEmpty()) << "an unset samples folder stays unset";
}

// A file without attributes gives the load defaults, and they are written
// as no attribute at all.
TEST_F(WindowsSettings, AnEmptyRootGivesTheLoadDefaultsAndIsWrittenBackEmpty)
{
    std::string const empty = MWindowsSettingsTest::Declaration + "<GPU/>\n";
    EXPECT_EQ(LoadAndStore(empty), empty);
    EXPECT_EQ(MWindows::EnableGPU, 1);
    EXPECT_EQ(MWindows::SampleMaxMemory, 4000);
    EXPECT_TRUE(MWindows::EnablePluginKeyboardInput);
    EXPECT_TRUE(MWindows::EnableHDPI);
    EXPECT_EQ(MWindows::FPS, 40);
    EXPECT_TRUE(MWindows::PluginDisableOnSilence);
    EXPECT_EQ(MWindows::SamplePreloadingLength, 1);
    EXPECT_EQ(MWindows::ParallelLoadingThreads, 4);
    EXPECT_EQ(MXmlItem::DisableMBX, 0);
    // Unlike a missing file, which leaves the folder empty, a file without the attribute fills in
    // the default folder.
    EXPECT_EQ(Text(MWindows::SampleRoot), Text(MWindows::SampleRootDefault));
}

// Every attribute away from its default is read into its value and written
// again, in the table's order, unchanged.
TEST_F(WindowsSettings, EveryAttributeIsReadAndWrittenBackUnchanged)
{
    std::string const samples = gui.dataHome.Root() + "/home/My Samples";
    // The folder has to exist before the load, because a missing one is replaced by the default
    // and the document would not come back unchanged.
    std::filesystem::create_directories(samples);
    // Each value differs from its load default; one equal to it would be dropped on writing and
    // break the byte comparison.
    std::string const document = MWindowsSettingsTest::Declaration +
                                 "<GPU Enable=\"0\" HDPI=\"0\" FPS=\"20\" EnablePluginKeyboardInput=\"0\" "
                                 "PluginDisableOnSilence=\"0\" CheckForUpdates=\"0\" SaturationAntialiasing=\"0\" "
                                 "SamplePreloadingLength=\"3\" SampleMaxMemory=\"512\" SampleMinimizeSize=\"0\" "
                                 "DisableMBX=\"1\" ParallelLoadingThreads=\"8\" SampleRoot=\"" +
                                 samples + "\"/>\n";
    EXPECT_EQ(LoadAndStore(document), document);
    EXPECT_EQ(MWindows::EnableGPU, 0);
    EXPECT_FALSE(MWindows::EnableHDPI);
    EXPECT_EQ(MWindows::FPS, 20);
    // 1000 ms / 20 frames gives 50 ms.
    EXPECT_EQ(MWindows::GetTimerPeriod(), 50);
    EXPECT_FALSE(MWindows::EnablePluginKeyboardInput);
    EXPECT_FALSE(MWindows::PluginDisableOnSilence);
    EXPECT_FALSE(MWindows::CheckForUpdates);
    EXPECT_FALSE(MWindows::SaturationAntialiasing);
    EXPECT_EQ(MSaturation::SaturationAntialiasing.load(), 0) << "handed to the saturation curves";
    EXPECT_EQ(MWindows::SamplePreloadingLength, 3);
    EXPECT_EQ(MWindows::SampleMaxMemory, 512);
    EXPECT_FALSE(MWindows::SampleMinimizeSize);
    EXPECT_EQ(MXmlItem::DisableMBX, 1);
    EXPECT_EQ(MWindows::ParallelLoadingThreads, 8);
    EXPECT_EQ(Text(MWindows::SampleRoot), samples);
}

// Attributes of other origin stay where they are, a changed value is
// replaced in place, a value back at its default goes, and new ones are
// appended in the table's order; the root's name is not checked.
TEST_F(WindowsSettings, AttributesOfOtherOriginStayAndNewOnesAreAppended)
{
    Write(MWindowsSettingsTest::Declaration + "<Display Foreign=\"x\" FPS=\"60\" Other=\"y\" HDPI=\"0\"/>\n");
    MWindows::LoadGPUSettings();
    EXPECT_EQ(MWindows::FPS, 60);
    // Loading gave FPS 60 and HDPI off. FPS now becomes 30 and is rewritten between Foreign and
    // Other; HDPI returns to its default of true and disappears; Enable and ParallelLoadingThreads
    // were not in the file and go to the end.
    MWindows::FPS = 30;
    MWindows::EnableHDPI = true;
    MWindows::EnableGPU = 0;
    MWindows::ParallelLoadingThreads = 2;
    MWindows::Instance->StoreGPUSettings();
    EXPECT_EQ(Read(),
              MWindowsSettingsTest::Declaration +
                  "<Display Foreign=\"x\" FPS=\"30\" Other=\"y\" Enable=\"0\" ParallelLoadingThreads=\"2\"/>\n");
}

// The samples folder: one that does not exist gives the default, "~" and a
// trailing "/" are put right, and a folder equal to the default except in
// letter case is not written.
TEST_F(WindowsSettings, TheSamplesFolderIsCheckedNormalisedAndComparedIgnoringCase)
{
    std::filesystem::create_directories(gui.dataHome.Root() + "/home/Samples");
    struct Row
    {
        char const* name;
        std::string stored;
        std::string read;
    } const rows[] = {
        {"missing folder", "/no/such/folder", Text(MWindows::SampleRootDefault)},
        {"home and trailing slash", "~/Samples/", gui.dataHome.Root() + "/home/Samples"},
    };
    for (auto const& row : rows)
    {
        SCOPED_TRACE(row.name);
        Write(MWindowsSettingsTest::Declaration + "<GPU SampleRoot=\"" + row.stored + "\"/>\n");
        MWindows::LoadGPUSettings();
        EXPECT_EQ(Text(MWindows::SampleRoot), row.read);
    }
    MStringT<60> shouted = MWindows::SampleRootDefault;
    shouted.UpperCase();
    // Without a letter that changes case, both strings would be equal and the check below would
    // say nothing about ignoring case.
    ASSERT_NE(Text(shouted), Text(MWindows::SampleRootDefault));
    MWindows::SampleRoot = shouted;
    Write(MWindowsSettingsTest::Declaration + "<GPU/>\n");
    // There is no load between writing and storing, since loading an attribute-free file would
    // replace the upper-case folder with the default.
    MWindows::Instance->StoreGPUSettings();
    EXPECT_EQ(Read().find("SampleRoot"), std::string::npos);
}

// Goes through set, read and cleared in turn, ending with the same bytes it started from.
TEST_F(WindowsSettings, DisableMBXIsWrittenOnlyWhenSetAndReadIntoTheXmlSwitch)
{
    std::string const empty = MWindowsSettingsTest::Declaration + "<GPU/>\n";
    Write(empty);
    MWindows::LoadGPUSettings();
    MXmlItem::DisableMBX = 1;
    MWindows::Instance->StoreGPUSettings();
    EXPECT_EQ(Read(), MWindowsSettingsTest::Declaration + "<GPU DisableMBX=\"1\"/>\n");
    // Cleared so that the 1 expected after the load can only have come from the file.
    MXmlItem::DisableMBX = 0;
    MWindows::LoadGPUSettings();
    EXPECT_EQ(MXmlItem::DisableMBX, 1);
    MXmlItem::DisableMBX = 0;
    MWindows::Instance->StoreGPUSettings();
    EXPECT_EQ(Read(), empty);
}

// A file that cannot be read changes nothing.
TEST_F(WindowsSettings, AnUnreadableFileLeavesEveryValue)
{
    // Enable="0" is complete but the document breaks off after it. EnableGPU staying at 2 shows
    // that neither this value nor the load default of 1 was applied.
    Write("<GPU Enable=\"0\" FPS=");
    MWindows::LoadGPUSettings();
    EXPECT_EQ(MWindows::EnableGPU, 2);
    EXPECT_EQ(MWindows::FPS, 40);
    EXPECT_FALSE(MWindows::EnablePluginKeyboardInput);
}

// Storing the settings restarts the GUI timer at the new rate.
TEST_F(WindowsSettings, StoringRestartsTheTimerAtThePeriodOfFPS)
{
    struct Row
    {
        int fps;
        // Whole milliseconds with the fraction cut off: 1000 / 60 = 16.67 gives 16, while 20 and
        // 40 divide evenly into 50 and 25.
        int period;
    } const rows[] = {{60, 16}, {20, 50}, {40, 25}};
    for (auto const& row : rows)
    {
        MWindows::FPS = row.fps;
        MWindows::Instance->StoreGPUSettings();
        EXPECT_EQ(gui.loop.GetLastPeriod(), row.period) << row.fps;
    }
}

// The hooks answer with the current statics, so a change shows at the next call without installing
// anything again.
TEST_F(WindowsSettings, ThePluginCoreReadsTheSwitchesThroughItsHooks)
{
    ASSERT_NE(MPluginWindowSystemOptions::Installed.Get(), nullptr);
    EXPECT_FALSE(MPluginWindowSystemOptions::Installed.Get()->RightClickDefault());
    EXPECT_TRUE(MPluginWindowSystemOptions::Installed.Get()->PluginDisableOnSilence());
    EXPECT_FALSE(MPluginWindowSystemOptions::Installed.Get()->SilenceWhenBusy());
    EXPECT_FALSE(MPluginWindowSystemOptions::Installed.Get()->SecretFeaturesEnabled());
    // Three switches go from false to true and the next one from true to false, so an answer fixed
    // either way would fail.
    MWindows::RightClickDefault = MWindows::SilenceWhenBusy = MWindows::EnableSecretFeatures = true;
    MWindows::PluginDisableOnSilence = false;
    EXPECT_TRUE(MPluginWindowSystemOptions::Installed.Get()->RightClickDefault());
    EXPECT_FALSE(MPluginWindowSystemOptions::Installed.Get()->PluginDisableOnSilence());
    EXPECT_TRUE(MPluginWindowSystemOptions::Installed.Get()->SilenceWhenBusy());
    EXPECT_TRUE(MPluginWindowSystemOptions::Installed.Get()->SecretFeaturesEnabled());
    // These three are not part of Values, so TearDown() does not put them back;
    // PluginDisableOnSilence is, and needs no line here.
    MWindows::RightClickDefault = MWindows::SilenceWhenBusy = MWindows::EnableSecretFeatures = false;
}

// A plain test without the fixture, so no registry is created and Instance must be null. It relies
// on earlier tests having put the statics back.
TEST(WindowsStatics, CompileTimeValuesAndTheSamplesDefault)
{
    EXPECT_EQ(MWindows::FlushMessagesEnabled, 1);
    EXPECT_TRUE(MWindows::EnableColorize);
    EXPECT_TRUE(MWindows::EnableColorizePanels);
    EXPECT_TRUE(MWindows::DefaultCollapsePluginToolbar);
    EXPECT_FALSE(MWindows::AllowWindowsBiggerThanScreen);
    EXPECT_EQ(MWindows::EnableDocumentation, 0);
    EXPECT_FALSE(MWindows::EnableTabletMode);
    EXPECT_EQ(MWindows::TheOnlyRelevantControl, nullptr);
    EXPECT_EQ(MWindows::Instance, nullptr);
    std::string const samples = MWindowsSettingsTest::Text(MWindows::SampleRootDefault);
    // Keeps the subtraction below from wrapping around on a short string, and demands something in
    // front of "/Samples".
    ASSERT_GT(samples.size(), 8u);
    EXPECT_EQ(samples.front(), '/');
    EXPECT_EQ(samples.substr(samples.size() - 8), "/Samples");
}

TEST(PianoKeys, TheOctaveTable)
{
    // Each row is UpperRight, LowerRight, Black. A black key repeats the LowerRight of the white
    // key before it but reaches further at the top: key 1 has 19 and 15, key 0 has 9 and 15. Keys
    // 4 and 11, with no black key after them, have equal edges.
    int const expected[12][3] = {{9, 15, 0},  {19, 15, 1}, {27, 31, 0}, {37, 31, 1}, {46, 46, 0},  {55, 62, 0},
                                 {65, 62, 1}, {73, 78, 0}, {83, 78, 1}, {91, 94, 0}, {101, 94, 1}, {110, 110, 0}};
    for (int i = 0; i < 12; ++i)
    {
        EXPECT_EQ(PianoKeys[i].UpperRight, expected[i][0]) << i;
        EXPECT_EQ(PianoKeys[i].LowerRight, expected[i][1]) << i;
        EXPECT_EQ(PianoKeys[i].Black, expected[i][2]) << i;
    }
    EXPECT_EQ(PianoKeys[6].UpperRight, 65);
    EXPECT_EQ(PianoKeys[6].LowerRight, 62);
    EXPECT_EQ(PianoKeys[6].Black, 1);
}
