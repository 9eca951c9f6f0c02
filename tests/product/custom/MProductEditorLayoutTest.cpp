// The product's own editor as the module ships it: built from the embedded
// definition on the embedded images without a message, its control tree
// equal to what the layout script works out from the definition file and
// the image list alone, and every published multiparameter with a control.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/MCustomPluginData.h"
#include "custom/MCustomKnob.h"
#include "custom/MCustomMenu.h"
#include "custom/MCustomPlugin.h"
#include "custom/MCustomSlider.h"
#include "custom/MCustomSwitch.h"
#include "custom/MCustomUnitDisplay.h"
#include "custom/MCustomXYPad.h"
#include "plugin/MCustomPresetName.h"
#include "kernel/text/MStringTestSupport.h"
#include "modulation/MMultiParameter.h"
#include "plugin/MCustomEditor.h"
#include "plugin/core/CoreTestSupport.h"
#include "runtime/MException.h"
#include "support/gui/MGoldenPicture.h"
#include "support/gui/MControlTestRig.h"
#include "support/gui/MTestGui.h"
#include "DriftBuildPaths.h"
#include "product/custom/MProductEditorRender.h"

namespace MProductEditorLayoutTest
{
class Fixture : public CoreTest
{
};

std::string Kind(MControl* control)
{
    if (dynamic_cast<MAudioPlugin::MCustomPresetName*>(control) != nullptr)
        return "presetname";
    if (dynamic_cast<MCustomSwitch*>(control) != nullptr)
        return "switch";
    if (dynamic_cast<MCustomKnob*>(control) != nullptr)
        return "knob";
    if (dynamic_cast<MCustomUnitDisplay*>(control) != nullptr)
        return "units";
    if (dynamic_cast<MCustomSlider*>(control) != nullptr)
        return "slider";
    if (dynamic_cast<MCustomMenu*>(control) != nullptr)
        return "menu";
    if (dynamic_cast<MCustomXYPad*>(control) != nullptr)
        return "xypad";
    return "other";
}

// The script's standard output, or "failed: ..." when it ends with an error.
std::string Expected()
{
    std::string const command = std::string("python3 custom/editor_layout.py '") + DRIFT_DEFINITION_SOURCE + "' '" +
                                DRIFT_IMAGE_LIST + "' 2>/dev/null";
    FILE* const pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return "failed: no pipe";
    std::string out;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
        out += buffer;
    int const status = ::pclose(pipe);
    return status == 0 ? out : "failed: " + command;
}
} // namespace MProductEditorLayoutTest

using ProductEditorLayout = MProductEditorLayoutTest::Fixture;

TEST_F(ProductEditorLayout, TheShippedEditorGivesTheTreeTheDefinitionAndImageListDescribe)
{
    MTestGui gui;
    MCustomPlugin plugin{CoreParams()};
    plugin.InitializePlugin();
    testing::internal::CaptureStderr();
    std::string message;
    MAudioPlugin::MCustomEditor* editor = nullptr;
    try
    {
        editor = dynamic_cast<MAudioPlugin::MCustomEditor*>(
            plugin.CreatePluginWindowObject(gui.root, MStringT<60>("Editor")));
    }
    catch (MException const& failure)
    {
        message = Text(failure.GetMessage());
    }
    std::string const log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(message, "");
    // Only the messages of building: this program installs no GUI hooks of
    // the multiparameters, which says so once.
    EXPECT_EQ(log.find("error"), std::string::npos) << log;
    EXPECT_EQ(log.find("Incorrect image size"), std::string::npos) << log;
    ASSERT_NE(editor, nullptr);
    editor->InitializeControl();
    ASSERT_EQ(editor->Size.x, 1024);

    std::string dump;
    for (int i = 0; i < editor->items.GetCount(); ++i)
    {
        MAudioPlugin::MCustomEditor::Item const& item = editor->items[i];
        MControl& c = *item.control;
        std::string scale = "-";
        if (item.scale != nullptr)
        {
            char text[16];
            std::snprintf(text, sizeof text, "%.2f", item.scale[0]);
            scale = item.scale[0] == item.scale[1] ? text : "unequal";
        }
        dump += MProductEditorLayoutTest::Kind(&c) + " " + Text(c.ID) + " " + std::to_string(c.Position.x) + "," +
                std::to_string(c.Position.y) + " " + std::to_string(c.Size.x) + "x" + std::to_string(c.Size.y) + " " +
                scale + "\n";
    }
    EXPECT_EQ(dump, MProductEditorLayoutTest::Expected());

    MAudioPlugin::MCustomPluginData const& data = *plugin.customPluginData;
    for (int m = 0; m < data.GetPublicMulti(); ++m)
    {
        EXPECT_GT(plugin.multiParameters[m]->activeControls.GetCount(), 0) << "multiparameter " << m + 1;
    }
    delete editor;
    plugin.DestroyPlugin();
}

// The editor at 1024 x 384 at the defaults as a host shows it (the
// product's style, a top-level plug-in window), painted headless by the
// software drawer, against the reviewed picture under golden/ (written
// again only by update_goldens.sh beside this file when the skin or the
// layout changes on purpose).
TEST_F(ProductEditorLayout, TheEditorAtTheDefaultsPaintsAsReviewed)
{
    MProductEditorRender render;
    ASSERT_NE(render.Editor(), nullptr);
    ASSERT_EQ(render.Editor()->Size, MVector2DT<int>(1024, 384));
    render.Paint();
    std::string const golden = std::string(DRIFT_PRODUCT_GOLDENS) + "/ProductEditor.png";
    EXPECT_TRUE(MMatchesGoldenPicture(render.Bitmap, golden));
}
