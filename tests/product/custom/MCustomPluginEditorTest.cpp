// The product's editor object: built on the images embedded in the module
// from the embedded definition, and again after every instance was
// released and the globals rebuilt.
#include <gtest/gtest.h>

#include <string>

#include "core/MCustomPluginData.h"
#include "custom/MCustomPlugin.h"
#include "plugin/MCustomEditor.h"
#include "plugin/core/CoreTestSupport.h"
#include "runtime/MException.h"
#include "runtime/MGlobals.h"
#include "support/gui/MTestGui.h"

namespace MCustomPluginEditorTest
{
class Fixture : public CoreTest
{
};

// The editor of a new instance, or the message its creation failed with.
std::string OpenEditor(bool& made)
{
    made = false;
    MTestGui gui;
    MCustomPlugin plugin{CoreParams()};
    plugin.InitializePlugin();
    std::string message;
    try
    {
        MControl* const editor = plugin.CreatePluginWindowObject(gui.root, MStringT<60>("Editor"));
        auto* const custom = dynamic_cast<MAudioPlugin::MCustomEditor*>(editor);
        made = custom != nullptr;
        if (custom != nullptr)
        {
            EXPECT_EQ(custom->Size, MVector2DT<int>(1024, 384));
            EXPECT_EQ(custom->MinimalSize, MVector2DT<int>(512, 192));
            EXPECT_EQ(custom->GetDesignSize(), MVector2DT<int>(2048, 768));
            EXPECT_EQ(plugin.customEditorLoading, 0);
        }
        delete editor;
    }
    catch (MException const& failure)
    {
        for (int i = 0; i < failure.GetMessage().GetLength(); ++i)
            message += static_cast<char>(failure.GetMessage()[i]);
    }
    plugin.DestroyPlugin();
    return message;
}
} // namespace MCustomPluginEditorTest

using CustomPluginEditor = MCustomPluginEditorTest::Fixture;

TEST_F(CustomPluginEditor, OpensOnTheEmbeddedBackgroundAgainAfterTheGlobalsWereRebuilt)
{
    bool made = false;
    EXPECT_EQ(MCustomPluginEditorTest::OpenEditor(made), "");
    EXPECT_TRUE(made);

    MGlobalsInstance.Destroy();
    MGlobalsInstance.Initialize();
    EXPECT_EQ(MCustomPluginEditorTest::OpenEditor(made), "");
    EXPECT_TRUE(made);
}
