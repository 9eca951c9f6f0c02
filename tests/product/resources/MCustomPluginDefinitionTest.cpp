/*
 * Tests the plugin definition embedded in the program from three sides: what it says once loaded,
 * whether its bytes match the source document, and whether the compiler turns down malformed
 * input. The first test reads the parsed tree and the feature flags derived from it. The other two
 * write temporary files and run external tools through the shell, judging them by exit status and
 * by the files they leave.
 */
#include "resources/MCustomPluginDefinition.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

#include "core/MCustomPluginData.h"
#include "core/MPluginShared.h"
#include "kernel/text/MStringTestSupport.h"
#include "xml/MXmlItem.h"
#include "text/MStringAndHash.h"
#include "DriftBuildPaths.h"

namespace
{

std::string TempPath(char const* name)
{
    // The process id keeps test processes running side by side off each other's files:
    // "definition_run1_" in process 4321 ends in "definition_run1_4321".
    return (std::filesystem::temp_directory_path() / (std::string(name) + std::to_string(::getpid()))).string();
}

std::string ReadFile(std::string const& path)
{
    // A file that cannot be opened reads as an empty string, so a missing output compares unequal
    // to the embedded bytes.
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string Embedded()
{
    // The length is passed explicitly because compressed data may contain zero bytes, which would
    // end a C string early.
    return std::string(reinterpret_cast<char const*>(CustomPluginDefinition),
                       static_cast<std::size_t>(CustomPluginDefinitionSize));
}

std::string Attribute(MXmlItem const& item, char const* name)
{
    // The fallback text tells a missing attribute from one that is present but empty.
    return Text(item.GetAttribute(MStringAndHashT<24>(MStringT<24>(name)), MStringT<60>("<absent>")));
}

} // namespace

TEST(CustomPluginDefinition, TheShippedDefinitionHoldsTheProductsIdentityAndLimits)
{
    MAudioPlugin::MCustomPluginData data;
    MCustomPluginDefinition::Load(data);
    EXPECT_EQ(Text(data.GetName()), "plugin");
    struct Case
    {
        char const* name;
        char const* value;
    } const cases[] = {{"name", "Driftchamber"},
                       {"company", "Tarvolin"},
                       {"multi", "28"},
                       {"publicmulti", "26"},
                       {"mod", "0"},
                       {"midi", "0"},
                       {"sidechain", "0"},
                       {"maxoversampling", "2"},
                       {"smartinterpolation", "256"},
                       {"presetfolders", "1"},
                       {"color0", "666666FF"},
                       {"color1", "CCCCCCFF"},
                       {"color2", "333333FF"},
                       {"color3", "999999FF"},
                       {"VastcaveAutomateTaps", "1"},
                       {"Background", "plugin"},
                       {"GUICount", "<absent>"},
                       {"presetfoldersshow", "<absent>"},
                       {"resizable", "<absent>"},
                       {"latencyreporting", "<absent>"},
                       {"resetonpreset", "<absent>"}};
    for (Case const& c : cases)
        EXPECT_EQ(Attribute(data, c.name), c.value) << c.name;
    // Only the presence of these three is checked, not their values.
    for (char const* address : {"www", "wwwhelp", "email"})
        EXPECT_NE(Attribute(data, address), "<absent>") << address;
    // The 16 present attributes in the table plus the three addresses make 19, so an attribute
    // added to the definition fails here until it is listed.
    EXPECT_EQ(data.GetAttributeCount(), 19);
    // Stops the test before the first child is dereferenced, and ensures that at least one item
    // follows the menu.
    ASSERT_GT(data.GetSubItemCount(), 1);
    EXPECT_EQ(Text(data.GetFirstSubItem()->GetName()), "menu");
    EXPECT_EQ(Attribute(*data.GetFirstSubItem(), "target"), "oversampling");
    // Everything after the menu is a control of the editor; no alternative
    // GUI, analyzer, tuner, note or lock.
    int controls = 0;
    for (MXmlItem* child = data.GetFirstSubItem()->GetNext(); child != nullptr; child = child->GetNext())
    {
        EXPECT_EQ(Text(child->GetName()), "control");
        std::string const type = Attribute(*child, "type");
        for (char const* refused : {"analyzer", "tuner", "generatenote", "lock"})
            EXPECT_NE(type, refused);
        ++controls;
    }
    EXPECT_EQ(controls, 55);

    EXPECT_EQ(data.GetPublicMulti(), 26);
    EXPECT_EQ(data.IsEnablePresetFolders(), 1);
    EXPECT_EQ(data.IsShowPresetFolders(), 0);
    MPluginShared shared;
    shared.moduleFeatures.Load(data);
    MPluginShared::ModuleFeatures const& f = shared.moduleFeatures;
    EXPECT_EQ(f.VastcaveAutomateTaps, 1);
    // No attribute of this name is among the 19 counted above, yet the flag must be 1, unlike the
    // other unlisted flags, which must be 0.
    EXPECT_EQ(f.ModularExMods, 1);
    EXPECT_EQ(f.ModularExMPs, 0);
    EXPECT_EQ(f.VastcaveModulators, 0);
    EXPECT_EQ(f.VastcaveAutomateMPRanges, 0);
    // One sum covers nine flags; a failure shows the total but not which flag was set.
    EXPECT_EQ(f.OscAutomateStepSequencer + f.OscAutomateCustomShape + f.OscAutomateTransform +
                  f.OscAutomateShapeHarmonics + f.OscAutomateHarmonics + f.ModulatorAutomateShape +
                  f.DynamicsAutomateCustomShape + f.DynamicsAutomateEq + f.TransientAutomateShapes,
              0);
}

// The embedded bytes are compressed MBX that the independent decoder reads
// as the source document, and the compiler gives them again on every run.
TEST(CustomPluginDefinition, EmbeddedBytesAreTheSourceDocumentCompiledReproducibly)
{
    ASSERT_GT(CustomPluginDefinitionSize, 2);
    EXPECT_EQ(CustomPluginDefinition[0], 0x78) << "a zlib stream";
    std::string const embedded = TempPath("definition_embedded_");
    {
        // The inner block closes the stream, so the bytes are on disk before the script opens the
        // file.
        std::ofstream out(embedded, std::ios::binary);
        out << Embedded();
    }
    // The script path is relative, so the test must run from the directory that holds resources.
    // The single quotes keep paths with spaces whole in the shell.
    std::string const check =
        "python3 resources/check_definition.py '" + embedded + "' '" + DRIFT_DEFINITION_SOURCE + "'";
    EXPECT_EQ(std::system(check.c_str()), 0) << check;

    // Both runs are compared with the embedded bytes, so output that varied with the time or the
    // output path would show up.
    for (char const* run : {"definition_run1_", "definition_run2_"})
    {
        std::string const output = TempPath(run);
        std::string const compile =
            std::string("'") + DRIFT_MBX_TOOL + "' '" + DRIFT_DEFINITION_SOURCE + "' '" + output + "'";
        ASSERT_EQ(std::system(compile.c_str()), 0) << compile;
        // Comparing inside EXPECT_TRUE makes a mismatch print the run's name instead of two binary
        // strings.
        EXPECT_TRUE(ReadFile(output) == Embedded()) << run;
        std::remove(output.c_str());
    }
    std::remove(embedded.c_str());
}

// An empty file, an unclosed tag and plain text must each give a non-zero exit status and leave no
// output file behind.
TEST(CustomPluginDefinition, TheCompilerRefusesWhatIsNotADocument)
{
    std::string const input = TempPath("definition_bad_");
    std::string const output = TempPath("definition_bad_out_");
    for (char const* content : {"", "<plugin name=\"x\"", "not xml at all"})
    {
        {
            // The same input path serves all three contents, so each round truncates what the last
            // one wrote.
            std::ofstream out(input, std::ios::binary | std::ios::trunc);
            out << content;
        }
        // The tool's error messages are expected here and are kept out of the test log.
        std::string const compile =
            std::string("'") + DRIFT_MBX_TOOL + "' '" + input + "' '" + output + "' 2>/dev/null";
        EXPECT_NE(std::system(compile.c_str()), 0) << '"' << content << '"';
        EXPECT_FALSE(std::filesystem::exists(output)) << '"' << content << '"';
    }
    std::remove(input.c_str());
}
