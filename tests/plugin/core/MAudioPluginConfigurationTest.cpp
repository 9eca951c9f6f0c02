/*
 * Checks how plug-ins read and write their configuration files, using real files below a temporary
 * home folder. The tests put a file in place or leave it out, build a plug-in and compare
 * process-wide switches, paths or loaded XML items with fixed values. The switches are static and
 * outlive a plug-in, so the fixture saves and restores them and sets the compatibility mode to -1,
 * the state in which the next plug-in reads the file. The file and the -1 must both be in place
 * before construction, because the constructor does the reading.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "MPluginServices.h"
#include "core/CoreTestSupport.h"
#include "kernel/text/MStringTestSupport.h"
#include "runtime/MModule.h"
#include "xml/MXmlItem.h"

namespace fs = std::filesystem;

namespace
{

// The user's and the machine's data folders of this test process, in a
// folder of its own. Set before any test runs: the folder table is filled
// once per process.
struct DataHome
{
    std::string root;
    DataHome()
    {
        // mkdtemp replaces the X characters in place, so this has to be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/drift-core-XXXXXX";
        if (mkdtemp(pattern) == nullptr)
            std::abort();
        root = pattern;
        fs::create_directories(root + "/home");
        fs::create_directories(root + "/global");
        setenv("HOME", (root + "/home").c_str(), 1);
        setenv("XDG_DATA_DIRS", (root + "/global").c_str(), 1);
        // With this variable unset, the user data folder falls back to .local/share below HOME,
        // which is the path UserRoot builds. A value inherited from the caller's environment would
        // send the plug-ins elsewhere.
        unsetenv("XDG_DATA_HOME");
    }
    ~DataHome()
    {
        // The overload taking an error code keeps a failed removal from throwing out of a
        // destructor at process exit.
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
};
DataHome const Home;

std::string UserRoot()
{
    return Home.root + "/home/.local/share/Tarvolin";
}

void Write(std::string const& path, std::string const& text)
{
    fs::create_directories(fs::path(path).parent_path());
    // The temporary stream is flushed and closed at the end of this statement, so a plug-in built
    // on the next line sees the whole text.
    std::ofstream(path, std::ios::binary) << text;
}

// A module object with the name its data folder takes.
class TestModule : public MModule
{
public:
    explicit TestModule(char const* name) { moduleName = name; }
};

class ConfigurationTest : public CoreTest
{
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        // The order here must match the indices in TearDown. Statics lists the switches in the
        // same order, which the expected arrays rely on.
        saved = {MAudioPluginBase::AutomationCompatibilityMode,
                 MAudioPlugin::SurroundActivated,
                 MAudioPlugin::AmbisonicsActivated,
                 MAudioPlugin::ConfirmationEnabled,
                 MAudioPlugin::DefaultColorsByType,
                 MAudioPlugin::AllowStyleChangeToFit};
        // Removing a file that does not exist is no error, so this also works for the first test.
        fs::remove(UserRoot() + "/MPluginConfiguration.xml");
        // A fresh process.
        MAudioPluginBase::AutomationCompatibilityMode = -1;
    }
    void TearDown() override
    {
        MAudioPluginBase::AutomationCompatibilityMode = saved[0];
        MAudioPlugin::SurroundActivated = saved[1];
        MAudioPlugin::AmbisonicsActivated = saved[2];
        MAudioPlugin::ConfirmationEnabled = saved[3];
        MAudioPlugin::DefaultColorsByType = saved[4];
        MAudioPlugin::AllowStyleChangeToFit = saved[5];
        CoreTest::TearDown();
    }
    std::array<signed char, 6> saved{};
};

// Widened to int so that a failed comparison prints numbers and not characters.
std::array<int, 6> Statics()
{
    return {MAudioPluginBase::AutomationCompatibilityMode,
            MAudioPlugin::SurroundActivated,
            MAudioPlugin::AmbisonicsActivated,
            MAudioPlugin::ConfirmationEnabled,
            MAudioPlugin::DefaultColorsByType,
            MAudioPlugin::AllowStyleChangeToFit};
}

} // namespace

TEST_F(ConfigurationTest, NoFileGivesTheAbsentValuesOncePerProcess)
{
    {
        // The inner scope destroys this plug-in before the check, which shows that the values stay
        // behind in the statics.
        CorePlugin first;
    }
    EXPECT_EQ(Statics(), (std::array<int, 6>{0, 0, 0, 1, 1, 1}));
    Write(UserRoot() + "/MPluginConfiguration.xml", "<Configuration ACM=\"5\" Surround=\"1\"/>");
    // The first plug-in left the mode at 0 and not -1, so this one skips the file and neither the
    // 5 nor the Surround value arrives.
    CorePlugin second;
    EXPECT_EQ(Statics(), (std::array<int, 6>{0, 0, 0, 1, 1, 1})) << "the file is read by the first plug-in only";
}

// Values are cut to a signed byte: 300 - 256 gives 44, 256 gives 0 and 255 gives -1. Keys missing
// from a row take their absent values, 0 for the first three and 1 for the last three.
TEST_F(ConfigurationTest, KeysKeepTheirLowEightBits)
{
    struct Case
    {
        char const* attributes;
        std::array<int, 6> statics;
    } const cases[] = {
        {"ACM=\"300\"", {44, 0, 0, 1, 1, 1}},
        {"ACM=\"1\" Surround=\"1\" Ambisonics=\"1\"", {1, 1, 1, 1, 1, 1}},
        {"ConfirmationEnabled=\"0\" DefaultColorsByType=\"0\" AllowStyleChangeToFit=\"0\"", {0, 0, 0, 0, 0, 0}},
        {"ACM=\"256\" Surround=\"255\"", {0, -1, 0, 1, 1, 1}},
    };
    for (auto const& c : cases)
    {
        Write(UserRoot() + "/MPluginConfiguration.xml", std::string("<Configuration ") + c.attributes + "/>");
        // Each plug-in moves the mode away from -1, so without this reset the later rows would
        // still see the first row's values.
        MAudioPluginBase::AutomationCompatibilityMode = -1;
        CorePlugin plugin;
        EXPECT_EQ(Statics(), c.statics) << c.attributes;
    }
}

TEST_F(ConfigurationTest, AnUnreadableFileCountsAsNone)
{
    Write(UserRoot() + "/MPluginConfiguration.xml", "not XML at all <<<");
    CorePlugin plugin;
    EXPECT_EQ(Statics(), (std::array<int, 6>{0, 0, 0, 1, 1, 1}));
    MXmlItem item;
    // Asking for the item directly gives an empty Configuration element, so callers get a usable
    // root even when parsing fails.
    plugin.LoadGlobalConfigurationForAll(item);
    EXPECT_EQ(Text(item.GetName()), "Configuration");
    EXPECT_EQ(item.GetAttributeCount(), 0);
}

TEST_F(ConfigurationTest, AmbisonicsMakesEightChannels64)
{
    Write(UserRoot() + "/MPluginConfiguration.xml", "<Configuration Ambisonics=\"1\"/>");
    CorePlugin eight;
    eight.InitializePlugin();
    EXPECT_EQ(eight.defaultChannelCount, 64);
    // Built without another read: the Ambisonics switch is still set from the first plug-in. A
    // count of 2 must nevertheless pass through InitializePlugin unchanged.
    CorePlugin two;
    two.defaultChannelCount = 2;
    two.InitializePlugin();
    EXPECT_EQ(two.defaultChannelCount, 2);
}

TEST_F(ConfigurationTest, ModuleConfigurationIsRewrittenAsBinaryXml)
{
    TestModule module("Driftchamber");
    MPluginCreateParams params(&module, "Driftchamber", "Reverb");
    CorePlugin plugin(params);
    std::string const path = Text(plugin.GetGlobalConfigurationPath(0));
    EXPECT_EQ(path, UserRoot() + "/Driftchamber/GlobalConfiguration.xml");
    Write(path, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                "<Configuration GUI=\"2\">\n"
                "  <BandPluginDefaultSettings Bands=\"4\"/>\n"
                "  <Window Width=\"800\"/>\n"
                "  <BandPluginDefaultSettings Bands=\"6\"/>\n"
                "</Configuration>\n");
    MXmlItem item;
    plugin.LoadGlobalConfiguration(item, 0);
    // GetAttribute takes no key and reads the attribute that HasAttribute has just found, so the
    // two calls must stay together.
    ASSERT_TRUE(item.HasAttribute(MStringT<24>("GUI")));
    EXPECT_EQ(item.GetAttribute().GetInt32(), 2);
    item.SetAttribute(MStringT<24>("GUI"), MVariant(3));
    // The changed root name must not survive the round trip: the reload below expects
    // Configuration again, and no BandPluginDefaultSettings element.
    item.SetName("Renamed");
    plugin.SaveGlobalConfiguration(item);

    std::ifstream in(path, std::ios::binary);
    char magic[4] = {};
    in.read(magic, 4);
    // The explicit length is needed because the marker starts with a zero byte, at which a plain C
    // string would end.
    EXPECT_EQ(std::string(magic, 4), std::string("\0MBX", 4)) << "uncompressed binary XML";
    // Both relative paths depend on the working directory of the test process, and python3 must be
    // on the path. An exit status other than zero fails the test.
    std::string const command =
        "python3 ../kernel/mbx_decode.py '" + path + "' --expect core/fixtures/global_configuration.mbx.txt";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;

    MXmlItem again;
    plugin.LoadGlobalConfiguration(again, 0);
    EXPECT_EQ(Text(again.GetName()), "Configuration");
    EXPECT_FALSE(again.HasSubItem("BandPluginDefaultSettings"));
    ASSERT_TRUE(again.HasAttribute(MStringT<24>("GUI")));
    EXPECT_EQ(again.GetAttribute().GetInt32(), 3);
}

TEST_F(ConfigurationTest, PerPluginPathAndMissingFile)
{
    TestModule module("Driftchamber");
    MPluginCreateParams params(&module, "Ledger", "Reverb");
    CorePlugin plugin(params);
    // Index 1 takes the folder from the plug-in's own name, Ledger, although the module is called
    // Driftchamber.
    EXPECT_EQ(Text(plugin.GetGlobalConfigurationPath(1)), UserRoot() + "/Ledger/GlobalConfiguration.xml");
    // Starts with a foreign name and attribute to prove that loading clears the item even when
    // there is no file to read.
    MXmlItem item("Stale");
    item.SetAttribute(MStringT<24>("GUI"), MVariant(9));
    plugin.LoadGlobalConfiguration(item, 1);
    EXPECT_EQ(Text(item.GetName()), "Configuration");
    EXPECT_EQ(item.GetAttributeCount(), 0) << "a missing file gives an empty element";
}

namespace
{
struct ModuleNames
{
    // Static and outside the test because a local struct can neither have static data members nor
    // use the test's local variables. The list therefore has to be cleared before use.
    static inline std::vector<std::pair<MModule*, std::string>> calls;
    static void Set(MModule& module, MStringT<60> const& name) { calls.push_back({&module, Text(name)}); }
};
} // namespace

TEST_F(ConfigurationTest, TopLevelPluginsNameTheirModuleObject)
{
    struct : MModuleNaming
    {
        void SetModuleName(MModule& module, MStringT<60> const& name) override { ModuleNames::Set(module, name); }
    } naming;
    MModuleNaming* const previous = MModuleNaming::Installed.Install(&naming);
    ModuleNames::calls.clear();
    TestModule module("Driftchamber");
    MPluginCreateParams params(&module, "Driftchamber", "Reverb");
    CorePlugin top(params);
    top.InitializePluginFeatures();
    CorePlugin sub(params);
    // Must be set before InitializePluginFeatures, which decides by it whether the module gets
    // named.
    sub.SetPluginFlag(MPlugin::FlagSubPlugin, true);
    sub.InitializePluginFeatures();
    // Restored before the checks, because a failing ASSERT_EQ returns at once and would leave a
    // pointer to the local naming object installed.
    MModuleNaming::Installed.Install(previous);
    ASSERT_EQ(ModuleNames::calls.size(), 1u);
    EXPECT_EQ(ModuleNames::calls[0].first, &module);
    EXPECT_EQ(ModuleNames::calls[0].second, "Driftchamber");
}
