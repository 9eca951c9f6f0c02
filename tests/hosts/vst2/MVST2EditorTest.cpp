// The VST 2 editor without a display (the recording window system): each
// editor reports its own rectangle, open and close keep the window object,
// size requests go to the host only while the editor is displayed and
// never from inside another request, and a plug-in without an editor
// announces none.
#include "vst2/MAudioPluginVSTAdapter.h"

#include <gtest/gtest.h>

#include <vector>

#include "MPluginCreateParams.h"
#include "core/MAudioPlugin.h"
#include "core/MControl.h"
#include "plugin/MEditorWindowHooks.h"
#include "support/gui/MTestGui.h"
#include "vst2/MVST2Entry.h"

namespace MVST2EditorTest
{
using namespace Vst2;

class EditorPlugin : public MAudioPlugin
{
public:
    EditorPlugin(MPluginCreateParams& params, MVector2DT<int> size_, bool editor_)
        : MAudioPlugin(params), size(size_), editor(editor_)
    {
    }
    bool InitializeMWindows() override { return editor; }
    bool HasEditorSupport() const override { return editor; }
    MControl* CreatePluginWindowObject(MControl& parent, MStringT<60> const&) override
    {
        auto* const window = new MControl(parent, MStringT<60>("Editor"));
        window->Size = size;
        return window;
    }

    MVector2DT<int> size;
    bool editor;
};

// The host: size requests recorded; inside each, the plug-in asks again.
MAudioPluginVSTAdapter* Asking = nullptr;
std::vector<MVector2DT<int>> Requests;
std::vector<bool> NestedAnswers;

std::intptr_t RecordingHost(AEffect*, std::int32_t opcode, std::int32_t index, std::intptr_t value, void*, float)
{
    if (opcode == Vst2::Host::Version)
        return 2400;
    if (opcode == Vst2::Host::SizeWindow)
    {
        Requests.push_back({index, static_cast<int>(value)});
        if (Asking != nullptr)
            NestedAnswers.push_back(Asking->ChangeEditorSize({300, 300}));
        return 1;
    }
    return 0;
}

class VST2Editor : public ::testing::Test
{
protected:
    VST2Editor()
    {
        InstallEditorWindowHooks();
        if (MAudioPlugin::AllowStyleChangeToFit == -1)
            MAudioPlugin::AllowStyleChangeToFit = 1;
        Requests.clear();
        NestedAnswers.clear();
    }
    ~VST2Editor() override
    {
        Asking = nullptr;
        for (MAudioPluginVSTAdapter* a : adapters)
            delete a;
    }
    MAudioPluginVSTAdapter& Make(MVector2DT<int> size, bool editor = true)
    {
        auto* const plugin = new EditorPlugin(params, size, editor);
        adapters.push_back(new MAudioPluginVSTAdapter(&RecordingHost, *plugin, MVST2ProductCode));
        return *adapters.back();
    }
    static AEffEditor& Editor(MAudioPluginVSTAdapter& a) { return *a.getEditor(); }

    MTestGui gui;
    MPluginCreateParams params{&gui.module, "EditorPlugin", "Tests"};
    std::vector<MAudioPluginVSTAdapter*> adapters;
    int hostWindow = 0;
};

// Two editors asked one after the other keep their own rectangles: sizes at
// factor 1, a side of 4 or less reported as 0.
TEST_F(VST2Editor, EachEditorReportsItsOwnRectangle)
{
    MAudioPluginVSTAdapter& first = Make({1000, 600});
    MAudioPluginVSTAdapter& second = Make({3, 600});
    EXPECT_EQ(first.getAeffect()->flags & Vst2::EffectFlag::HasEditor, Vst2::EffectFlag::HasEditor);
    ERect* a = nullptr;
    ERect* b = nullptr;
    // The first ask makes each window; the sizes are then set.
    ASSERT_TRUE(Editor(first).getRect(&a));
    ASSERT_TRUE(Editor(second).getRect(&b));
    first.GetPlugin()->pluginWindow->Size = {1000, 600};
    second.GetPlugin()->pluginWindow->Size = {3, 600};
    ASSERT_TRUE(Editor(first).getRect(&a));
    ASSERT_TRUE(Editor(second).getRect(&b));
    ASSERT_NE(a, b);
    EXPECT_EQ(a->top, 0);
    EXPECT_EQ(a->left, 0);
    EXPECT_EQ(a->right, 1000);
    EXPECT_EQ(a->bottom, 600);
    EXPECT_EQ(b->right, 0);
    EXPECT_EQ(b->bottom, 600);

    // Without editor support: no flag, no rectangle, nothing opens.
    MAudioPluginVSTAdapter& none = Make({1000, 600}, false);
    EXPECT_EQ(none.getAeffect()->flags & Vst2::EffectFlag::HasEditor, 0);
    ERect* c = nullptr;
    EXPECT_FALSE(Editor(none).getRect(&c));
    EXPECT_EQ(c, nullptr);
    EXPECT_FALSE(Editor(none).open(&hostWindow));
}

// Requests: none while closed, one while open (nested ones refused), none
// while opening; close keeps the host's view and the window object.
TEST_F(VST2Editor, SizeRequestsReachTheHostOnlyWhileDisplayed)
{
    MAudioPluginVSTAdapter& adapter = Make({1000, 600});
    Asking = &adapter;
    EXPECT_FALSE(adapter.ChangeEditorSize({800, 500}));
    ERect* rect = nullptr;
    ASSERT_TRUE(Editor(adapter).getRect(&rect));
    EXPECT_FALSE(adapter.ChangeEditorSize({800, 500})) << "a window, but closed";
    ASSERT_TRUE(Editor(adapter).open(&hostWindow));
    EXPECT_EQ(adapter.editorResizeGuard, 0);
    EXPECT_TRUE(Requests.empty());

    EXPECT_TRUE(adapter.ChangeEditorSize({800, 500}));
    ASSERT_EQ(Requests.size(), 1u);
    EXPECT_EQ(Requests[0], MVector2DT<int>(800, 500));
    EXPECT_EQ(NestedAnswers, std::vector<bool>{false});

    adapter.editorResizeGuard = 1; // as while the editor opens
    EXPECT_FALSE(adapter.ChangeEditorSize({700, 500}));
    adapter.editorResizeGuard = 0;

    Editor(adapter).close();
    EXPECT_EQ(Editor(adapter).getSystemWindow(), &hostWindow);
    EXPECT_FALSE(adapter.ChangeEditorSize({800, 500}));
    EXPECT_EQ(Requests.size(), 1u);
    for (int round = 0; round < 10; ++round)
    {
        ASSERT_TRUE(Editor(adapter).open(&hostWindow));
        Editor(adapter).idle();
        Editor(adapter).close();
    }
    EXPECT_NE(adapter.GetPlugin()->pluginWindow, nullptr);
}

} // namespace MVST2EditorTest
