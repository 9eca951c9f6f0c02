// The style settings of GUI modules: where "StyleSettingsV13.cfg" is read
// and written, the default style at start-up (the test base style over the
// test style file, made through the default-style factory) taking the saved
// settings, modules with equal settings sharing one style, a style that
// fails while it is configured, and a module that has a style already.
#include "core/MWindowsModule.h"

#include "core/MWindows.h"
#include "gui/styles/MBaseStyleTestSupport.h"
#include "runtime/MGlobals.h"
#include "support/gui/MRecordingWindowSystem.h"
#include "support/gui/MTestDataHome.h"
#include "support/gui/MTestStyle.h"
#include "xml/MXmlItem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace MWindowsStyleSettingsTest
{
using MBaseStyleTestSupport::ErrorOf;
using MBaseStyleTestSupport::M;
using MBaseStyleTestSupport::Text;

// A GUI module with a name of its own, so that its own settings file and
// the shared one differ.
class NamedModule : public MWindowsModule
{
public:
    explicit NamedModule(char const* name) { moduleName = MStringT<60>(name); }
};

// The program's embedded library holds the given style file as "mstyle"
// (none for an empty path) for the life of the object.
class EmbeddedStyle
{
public:
    explicit EmbeddedStyle(std::string const& path)
    {
        MResourceLibrary& library = MGlobalsInstance.GetResourceLibrary();
        library.ClearLibrary();
        if (path.empty())
            return;
        std::vector<unsigned char> const bytes = MBaseStyleTestSupport::Bytes(path);
        library.AddResource(M("mstyle"), bytes.data(), static_cast<long long>(bytes.size()));
    }
    ~EmbeddedStyle() { MGlobalsInstance.GetResourceLibrary().ClearLibrary(); }
};

// The factories: a bare test base style (the start-up path gives it the
// built-in library), one with the test style file loaded, and one that
// fails in Initialize and counts its deletions.
MStyle* BareStyle()
{
    return new MTestBaseStyle;
}

MStyle* LoadedStyle()
{
    auto* style = new MTestBaseStyle;
    MBaseStyleTestSupport::LoadStyleFile(*style, MBaseStyleTestSupport::TestStylePath());
    return style;
}

int FailingDeleted = 0;
class FailingStyle : public MTestStyle
{
public:
    ~FailingStyle() override { ++FailingDeleted; }
    void Initialize(MWindowsModule&) override { throw MException(MStringT<60>("no fonts")); }
};

MStyle* Failing()
{
    return new FailingStyle;
}

// Makes the styles of one of the functions above.
struct StyleMaker final : MDefaultStyleMaker
{
    explicit StyleMaker(MStyle* (*make)()) : make(make) {}
    MStyle* Create() override { return make(); }
    MStyle* (*make)();
};
StyleMaker BareStyleMaker(&BareStyle);
StyleMaker LoadedStyleMaker(&LoadedStyle);
StyleMaker FailingMaker(&Failing);

double ResizeOf(MStyle* style)
{
    auto* base = dynamic_cast<MBaseStyle*>(style);
    return base != nullptr ? base->Resize : -1.0;
}

// Writes a settings record with "Resize" at path.
void WriteSettings(MStringT<60> const& path, char const* resize)
{
    std::ofstream(Text(path), std::ios::binary)
        << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<StyleConfiguration Resize=\"" << resize << "\"/>\n";
}

std::string ResizeIn(MStringT<60> const& path)
{
    MXmlItem item;
    item.Load(path);
    return Text(item.GetAttribute(MStringAndHashT<24>(MStringT<60>("Resize")), MStringT<60>("absent")));
}

// A data home without system fonts; the default-style factory unset again
// at the end.
class Fixture : public ::testing::Test
{
protected:
    using NamedModule = MWindowsStyleSettingsTest::NamedModule;
    void SetUp() override
    {
        if (MBaseStyleTestSupport::TestStylePath().empty() ||
            !std::filesystem::exists(MBaseStyleTestSupport::TestStylePath()))
            GTEST_SKIP() << "the test style was not built (fonts-dejavu-core missing)";
        home = std::make_unique<MStyleTestHome>(MStyleTestHome::Options{});
    }
    void TearDown() override { MDefaultStyleMaker::Installed.Install(nullptr); }

    static void WriteSettings(MStringT<60> const& path, char const* resize)
    {
        MWindowsStyleSettingsTest::WriteSettings(path, resize);
    }

    std::unique_ptr<MStyleTestHome> home;
};
} // namespace MWindowsStyleSettingsTest

using WindowsStyleSettings = MWindowsStyleSettingsTest::Fixture;

// The module's own file with the per-module flag set (the shared one when
// it has none: answer true), the shared file otherwise.
TEST(WindowsStyleSettingsFiles, LoadStyleConfigurationReadsTheOwnOrTheSharedFile)
{
    struct Row
    {
        char const* name;
        bool perModule;
        bool own;
        bool shared;
        char const* read; // null: throws
        bool answer;
    } const rows[] = {
        {"own file", true, true, true, "1.2", false},
        {"no own file: the shared one", true, false, true, "1.6", true},
        {"neither", true, false, false, nullptr, false},
        {"shared settings", false, true, true, "1.6", false},
        {"shared settings without the shared file", false, true, false, nullptr, false},
    };
    for (auto const& row : rows)
    {
        SCOPED_TRACE(row.name);
        MTestDataHome home;
        MWindowsStyleSettingsTest::NamedModule module("Alpha");
        module.SetPerModuleStyleSettings(row.perModule);
        if (row.own)
            MWindowsStyleSettingsTest::WriteSettings(module.GetStyleSettingsPath(true), "1.2");
        if (row.shared)
            MWindowsStyleSettingsTest::WriteSettings(module.GetStyleSettingsPath(false), "1.6");
        MXmlItem settings;
        if (row.read == nullptr)
        {
            EXPECT_THROW(module.LoadStyleConfiguration(settings), MException);
            continue;
        }
        EXPECT_EQ(module.LoadStyleConfiguration(settings), row.answer);
        EXPECT_EQ(MBaseStyleTestSupport::Text(settings.GetName()), "StyleConfiguration");
        EXPECT_EQ(MBaseStyleTestSupport::Text(
                      settings.GetAttribute(MStringAndHashT<24>(MStringT<60>("Resize")), MStringT<60>())),
                  row.read);
    }
}

// -1 follows the module's flag; otherwise the low byte chooses the module's
// own file (not 0) or the shared one.
TEST(WindowsStyleSettingsFiles, SaveStyleSettingsWritesTheChosenFile)
{
    struct Row
    {
        int where;
        bool perModule;
        bool own;
    } const rows[] = {{-1, false, false}, {-1, true, true}, {1, false, true}, {0, true, false}, {0x100, true, false}};
    for (auto const& row : rows)
    {
        SCOPED_TRACE(row.where);
        MTestDataHome home;
        MWindowsStyleSettingsTest::NamedModule module("Alpha");
        auto* style = new MTestStyle;
        style->ResizeFactor = 1.4;
        module.InitMWindows(nullptr, style, new MRecordingWindowSystem);
        module.SetPerModuleStyleSettings(row.perModule);
        module.SaveStyleSettings(row.where);
        MStringT<60> const written = module.GetStyleSettingsPath(row.own);
        MStringT<60> const other = module.GetStyleSettingsPath(!row.own);
        ASSERT_TRUE(std::filesystem::exists(MBaseStyleTestSupport::Text(written)));
        EXPECT_FALSE(std::filesystem::exists(MBaseStyleTestSupport::Text(other)));
        EXPECT_EQ(MWindowsStyleSettingsTest::ResizeIn(written), "1.4");
        MXmlItem item;
        item.Load(written);
        EXPECT_EQ(MBaseStyleTestSupport::Text(item.GetName()), "StyleConfiguration");
    }
}

// The start-up style is the built-in one, made through the factory, with
// the product's defaults in its definition; the settings saved by one run
// are taken by the next before the style is built.
TEST_F(WindowsStyleSettings, TheStartUpStyleTakesTheSavedSettingsAfterARestart)
{
    MWindowsStyleSettingsTest::EmbeddedStyle embedded(MBaseStyleTestSupport::TestStylePath());
    MDefaultStyleMaker::Installed.Install(&MWindowsStyleSettingsTest::BareStyleMaker);
    MXmlItem defaults(MStringT<60>("Defaults"));
    defaults.SetAttribute(MStringAndHashT<24>(MStringT<60>("ProductMark")), MVariant("7"));
    {
        NamedModule first("Alpha");
        first.InitMWindows(&defaults, nullptr, new MRecordingWindowSystem);
        auto* style = dynamic_cast<MTestBaseStyle*>(first.DefaultStyle);
        ASSERT_NE(style, nullptr);
        EXPECT_EQ(style->GetReferenceCount(), 1);
        EXPECT_EQ(style->GetModule(), &first);
        EXPECT_DOUBLE_EQ(style->Resize, 1.0) << "no settings yet";
        EXPECT_TRUE(style->GetResources().HasAttribute(MStringAndHashT<24>(MStringT<60>("ProductMark"))));
        MXmlItem changed;
        changed.SetAttribute(MStringAndHashT<24>(MStringT<60>("Resize")), MVariant(1.5));
        style->LoadConfiguration(changed);
        style->Initialize(first);
        first.SaveStyleSettings(-1);
    }
    NamedModule second("Alpha");
    second.InitMWindows(&defaults, nullptr, new MRecordingWindowSystem);
    EXPECT_DOUBLE_EQ(MWindowsStyleSettingsTest::ResizeOf(second.DefaultStyle), 1.5);
    EXPECT_EQ(second.DefaultStyle->GetResizeFactor(), 1.5);
}

// A size in the settings file that is no finite number from 0.1 to 10 (as
// another program or a damaged disk may leave it) starts the style at the
// default size: 400 nines read as infinity, which once passed the lower
// bound and made every converted length NaN cast to int.
TEST_F(WindowsStyleSettings, ASettingsFileSizeThatIsNoFiniteTenthToTenStartsAtTheDefault)
{
    MWindowsStyleSettingsTest::EmbeddedStyle embedded(MBaseStyleTestSupport::TestStylePath());
    MDefaultStyleMaker::Installed.Install(&MWindowsStyleSettingsTest::BareStyleMaker);
    std::string const nines(400, '9');
    struct Row
    {
        std::string resize;
        double settled;
    } const rows[] = {
        {nines, 1.0},    {"inf", 1.0},   {"-inf", 1.0}, {"nan", 1.0}, {"-0", 1.0},
        {"1e-300", 1.0}, {"1e300", 1.0}, {"10.5", 1.0}, {"10", 10.0}, {"0.1", 0.1},
    };
    for (Row const& row : rows)
    {
        SCOPED_TRACE(row.resize);
        NamedModule module("Alpha");
        WriteSettings(module.GetStyleSettingsPath(true), row.resize.c_str());
        module.InitMWindows(nullptr, nullptr, new MRecordingWindowSystem);
        ASSERT_NE(module.DefaultStyle, nullptr);
        EXPECT_DOUBLE_EQ(MWindowsStyleSettingsTest::ResizeOf(module.DefaultStyle), row.settled);
        auto* style = dynamic_cast<MBaseStyle*>(module.DefaultStyle);
        ASSERT_NE(style, nullptr);
        EXPECT_EQ(style->ConvertStandardX(0), 0);
        EXPECT_TRUE(std::isfinite(style->GetResizeFactor()));
        EXPECT_EQ(style->ConvertStandardY(13), std::lrint(13.0 * style->GetResizeFactor()));
    }
}

// Without a built-in style the settings pick the style: modules with equal
// settings share one (two references), other settings make another.
TEST_F(WindowsStyleSettings, ModulesWithEqualSettingsShareOneStyle)
{
    MWindowsStyleSettingsTest::EmbeddedStyle none("");
    MDefaultStyleMaker::Installed.Install(&MWindowsStyleSettingsTest::LoadedStyleMaker);
    auto first = std::make_unique<NamedModule>("Alpha");
    first->SetPerModuleStyleSettings(false);
    WriteSettings(first->GetStyleSettingsPath(false), "1.5");
    first->InitMWindows(nullptr, nullptr, new MRecordingWindowSystem);
    NamedModule second("Beta");
    second.SetPerModuleStyleSettings(false);
    second.InitMWindows(nullptr, nullptr, nullptr);
    ASSERT_NE(first->DefaultStyle, nullptr);
    EXPECT_EQ(first->DefaultStyle, second.DefaultStyle);
    EXPECT_EQ(second.DefaultStyle->GetReferenceCount(), 2);
    EXPECT_DOUBLE_EQ(MWindowsStyleSettingsTest::ResizeOf(second.DefaultStyle), 1.5);

    NamedModule third("Gamma");
    WriteSettings(third.GetStyleSettingsPath(true), "1.2");
    third.InitMWindows(nullptr, nullptr, nullptr);
    EXPECT_NE(third.DefaultStyle, second.DefaultStyle);
    EXPECT_DOUBLE_EQ(MWindowsStyleSettingsTest::ResizeOf(third.DefaultStyle), 1.2);
    first.reset();
    EXPECT_EQ(second.DefaultStyle->GetReferenceCount(), 1);
    EXPECT_EQ(MWindows::Instance->Styles.GetCount(), 2);
}

// A style that fails while it is configured is released before the failure
// passes; when no style can be had the module's start fails with the fixed
// message.
TEST_F(WindowsStyleSettings, AStyleThatFailsIsReleasedAndTheStartFailsWithTheMessage)
{
    MWindowsStyleSettingsTest::EmbeddedStyle none("");
    MDefaultStyleMaker::Installed.Install(&MWindowsStyleSettingsTest::FailingMaker);
    MWindowsStyleSettingsTest::FailingDeleted = 0;
    NamedModule module("Alpha");
    WriteSettings(module.GetStyleSettingsPath(true), "1.5");
    MXmlItem settings;
    settings.SetAttribute(MStringAndHashT<24>(MStringT<60>("Resize")), MVariant(1.5));
    EXPECT_EQ(MBaseStyleTestSupport::ErrorOf([&] { MWindows::Instance->GetStyleBySettings(module, settings); }),
              "no fonts");
    EXPECT_EQ(MWindowsStyleSettingsTest::FailingDeleted, 1);
    EXPECT_EQ(MWindows::Instance->Styles.GetCount(), 0);
    std::string const message = "No style couldn't be created. Ensure you have any fonts installed in your operating "
                                "system. Consider reinstalling the software and/or operating system.";
    EXPECT_EQ(
        MBaseStyleTestSupport::ErrorOf([&] { module.InitMWindows(nullptr, nullptr, new MRecordingWindowSystem); }),
        message)
        << "shown as the fatal start-up error and passed on";
    EXPECT_EQ(module.DefaultStyle, nullptr);
    EXPECT_EQ(module.RootControl, nullptr);
    EXPECT_EQ(MWindowsStyleSettingsTest::FailingDeleted, 3)
        << "the start tried the settings, then its fall-back record";
    MDefaultStyleMaker::Installed.Install(nullptr);
    EXPECT_EQ(MBaseStyleTestSupport::ErrorOf([&] { module.LoadAndInitializeStyleConfiguration(nullptr); }), message)
        << "no style class at all";
}

// A module that has a default style is configured in place: from its
// settings (with the product's defaults when they came from the shared
// file), else from the product's defaults.
TEST(WindowsStyleSettingsFiles, AModuleWithAStyleIsConfiguredFromItsSettingsOrTheDefaults)
{
    struct Row
    {
        char const* name;
        bool own;
        bool shared;
        bool defaults;
        char const* loaded;
    } const rows[] = {
        {"own settings", true, true, true, "1.20  "},
        {"the shared file with the defaults", false, true, true, "1.60 Neon "},
        {"the shared file without defaults", false, true, false, "1.60  "},
        {"no file: the defaults", false, false, true, "1.00 Neon "},
        {"no file and no defaults: an empty record", false, false, false, "1.00  "},
    };
    for (auto const& row : rows)
    {
        SCOPED_TRACE(row.name);
        MTestDataHome home;
        MWindowsStyleSettingsTest::NamedModule module("Alpha");
        auto* style = new MTestStyle;
        module.InitMWindows(nullptr, style, new MRecordingWindowSystem);
        if (row.own)
            MWindowsStyleSettingsTest::WriteSettings(module.GetStyleSettingsPath(true), "1.2");
        if (row.shared)
            MWindowsStyleSettingsTest::WriteSettings(module.GetStyleSettingsPath(false), "1.6");
        MXmlItem defaults(MStringT<60>("Defaults"));
        defaults.SetAttribute(MStringAndHashT<24>(MStringT<60>("Style")), MVariant("Neon"));
        module.LoadAndInitializeStyleConfiguration(row.defaults ? &defaults : nullptr);
        EXPECT_EQ(module.DefaultStyle, style);
        ASSERT_FALSE(style->Loaded.empty());
        EXPECT_EQ(style->Loaded.back(), row.loaded);
    }
}
