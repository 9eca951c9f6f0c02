// The product's start of its GUI: the definition's editor colours as the
// style defaults, and the message when the GUI cannot start.
#include "custom/MCustomPlugin.h"

#include "MPluginServices.h"
#include "core/MCustomPluginData.h"
#include "core/MWindowsModule.h"
#include "kernel/text/MStringTestSupport.h"
#include "plugin/core/CoreTestSupport.h"
#include "xml/MXmlItem.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace MCustomPluginWindowsTest
{

// Joins the attributes as name=value in the item's own list order, with one space between, so a
// comparison with the result checks order as well as content. An item without attributes gives an
// empty string.
std::string AttributeList(MXmlItem const& item)
{
    std::string text;
    for (MAttribute* a = item.GetAttributes().GetFirst(); a != nullptr; a = a->GetNext())
        text += (text.empty() ? "" : " ") + Text(a->GetName().GetString()) + "=" + Text(a->GetValue().GetString());
    return text;
}

TEST(CustomPluginWindows, StyleDefaultsCarryTheDefinitionColours)
{
    struct Case
    {
        std::vector<std::pair<char const*, char const*>> definition;
        char const* expected;
    };
    // The first case skips color1 and expects no MainColor1, so an absent colour adds no
    // attribute. In the second, color4 and the differently spelt colour1 are dropped and only
    // color3 comes through, as MainColor3. The third has no colour at all and expects an empty
    // list.
    Case const cases[] = {
        {{{"color0", "#102030"}, {"color2", "#A0B0C0"}}, "MainColor0=#102030 MainColor2=#A0B0C0"},
        {{{"color3", "#FFFFFF"}, {"color4", "#000000"}, {"colour1", "#123456"}}, "MainColor3=#FFFFFF"},
        {{{"multi", "28"}}, ""},
    };
    for (Case const& c : cases)
    {
        MXmlItem definition(MStringT<60>("Definition"));
        for (auto const& [name, value] : c.definition)
            definition.SetAttribute(MStringAndHashT<24>(MStringT<60>(name)), MVariant(MStringT<60>(value)));
        MXmlItem defaults;
        MCustomPlugin::MakeStyleDefaults(definition, defaults);
        EXPECT_EQ(Text(defaults.GetName()), "D");
        EXPECT_EQ(AttributeList(defaults), c.expected);
        EXPECT_EQ(defaults.GetFirstSubItem(), nullptr);
    }
}

class CustomPluginWindowsStart : public CoreTest
{
};

TEST_F(CustomPluginWindowsStart, WithoutADisplayTheEditorIsRefusedWithTheResourceMessage)
{
    // Copied into a string because the pointer from getenv may not outlive unsetenv. The optional
    // keeps an unset variable apart from an empty one.
    std::optional<std::string> display;
    if (char const* value = std::getenv("DISPLAY"))
        display = value;
    unsetenv("DISPLAY");
    MPluginMessages* const previousMessages = MPluginMessages::Installed.Install(nullptr);
    {
        // Declared in this order so that the plug-in goes first, then its parameters, then the
        // module they point to, all before the environment is put back.
        MWindowsModule module;
        MPluginCreateParams params(&module, "Driftchamber", "");
        MCustomPlugin plugin(params);
        plugin.InitializePlugin();
        // The capture starts after InitializePlugin, so only output from creating the window can
        // satisfy the search below.
        testing::internal::CaptureStderr();
        bool const created = plugin.CreatePluginWindow();
        std::string const errors = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(created);
        EXPECT_EQ(plugin.pluginWindow, nullptr);
        EXPECT_NE(errors.find("Could not load the required resources. The software hasn't been installed correctly. "
                              "Please reinstall the software and contact our support if that doesn't help."),
                  std::string::npos)
            << errors;
        plugin.DestroyPlugin();
    }
    // The checks above are EXPECTs, which do not leave the test, so a failed one still reaches
    // these restores.
    MPluginMessages::Installed.Install(previousMessages);
    if (display)
        setenv("DISPLAY", display->c_str(), 1);
}

} // namespace MCustomPluginWindowsTest
