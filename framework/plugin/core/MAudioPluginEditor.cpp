// The plug-in side of the editor: making the editor window object, its
// system window inside the host's view, hiding it, re-initialising it after
// a set-up change and tearing down what the editor built outside its own
// control tree. The control steps go through MPluginHooks, which the GUI
// library sets; unset, no window is made. Main thread, except the meter
// report hooks, which run on the audio thread.
#include "core/MAudioPlugin.h"

#include "MPluginHooks.h"
#include "core/MCustomPluginData.h"
#include "modulation/MMultiParameter.h"
#include "runtime/MException.h"
#include "threads/MLock.h"

namespace MAudioPluginEditorDetail
{

// Deletes a control the plug-in owns through the GUI library.
void DeleteOwnedControl(MControl*& member)
{
    MControl* const control = member;
    member = nullptr;
    if (control != nullptr && MPluginHooks::DeleteControl != nullptr)
        MPluginHooks::DeleteControl(control);
}

// Puts a window's initialised mark back on every exit of a scope.
class InitializedMarkRestorer
{
public:
    explicit InitializedMarkRestorer(MControl* editor) : editor(editor)
    {
        if (editor == nullptr || MPluginHooks::IsWindowInitialized == nullptr ||
            MPluginHooks::SetWindowInitialized == nullptr)
        {
            this->editor = nullptr;
            return;
        }
        mark = MPluginHooks::IsWindowInitialized(*editor);
        MPluginHooks::SetWindowInitialized(*editor, false);
    }
    ~InitializedMarkRestorer()
    {
        if (editor != nullptr)
            MPluginHooks::SetWindowInitialized(*editor, mark);
    }
    InitializedMarkRestorer(InitializedMarkRestorer const&) = delete;
    InitializedMarkRestorer& operator=(InitializedMarkRestorer const&) = delete;

private:
    MControl* editor;
    bool mark = false;
};

} // namespace MAudioPluginEditorDetail

bool MAudioPlugin::CreatePluginWindow()
{
    if (pluginWindow != nullptr)
        return true;
    bool ready = false;
    try
    {
        if (!InitializeMWindows())
            return false;
        MControl* const root = MPluginHooks::GetModuleRootControl != nullptr && GetModule() != nullptr
                                   ? MPluginHooks::GetModuleRootControl(*GetModule())
                                   : nullptr;
        if (root == nullptr)
            return false;
        MStringT<60> const caption(name2);
        MControl* const window = CreatePluginWindowObject(*root, caption);
        if (window == nullptr)
            return false;
        MAudioPluginEditorDetail::DeleteOwnedControl(pluginWindow);
        pluginWindow = window;
        InitializePluginWindow();
        ActualisePluginWindowSize(true);
        ready = true;
    }
    MCATCHALL("MAudioPlugin::CreateEditor")
    // A window whose set-up failed is not an editor: left in place, the next
    // call would report it ready.
    if (!ready && pluginWindow != nullptr)
        DestroyPluginWindow();
    return ready;
}

void MAudioPlugin::InitializePluginWindow()
{
    if (pluginWindow == nullptr)
        return;
    MLockerT<1> lock(guiSynchronizer);
    MControl& window = *pluginWindow;
    if (MPluginHooks::PrepareEditorWindow != nullptr)
        MPluginHooks::PrepareEditorWindow(window);
    if (MPluginHooks::SetControlFocus != nullptr)
        MPluginHooks::SetControlFocus(window);
    if (!IsInsideAnotherPlugin() && MPluginHooks::AdaptEditorWindowStyle != nullptr)
        MPluginHooks::AdaptEditorWindowStyle(window, AllowStyleChangeToFit != 0);
    if (MPluginHooks::ActualiseControlChain != nullptr)
        MPluginHooks::ActualiseControlChain(window);
    if (MPluginHooks::InitializeControl != nullptr)
        MPluginHooks::InitializeControl(window);
}

bool MAudioPlugin::CreatePluginSystemWindow(char standalone)
{
    if (pluginWindow == nullptr || MPluginHooks::RestoreSystemWindow == nullptr)
        return false;
    return MPluginHooks::RestoreSystemWindow(*pluginWindow, standalone != 0, standalone == 0);
}

void MAudioPlugin::SetPluginWindowDisplayed(char displayed)
{
    GetShared().windowDisplayed = displayed != 0;
    if (displayed != 0 || pluginWindow == nullptr || MPluginHooks::HasSystemWindow == nullptr ||
        !MPluginHooks::HasSystemWindow(*pluginWindow))
        return;
    CloseEditorPopups();
    MControl& window = *pluginWindow;
    if (MPluginHooks::HideWindow != nullptr)
        MPluginHooks::HideWindow(window);
    if (MPluginHooks::SetSystemParent != nullptr)
        MPluginHooks::SetSystemParent(window, nullptr, nullptr);
    if (MPluginHooks::DestroySystemWindow != nullptr)
        MPluginHooks::DestroySystemWindow(window);
}

void MAudioPlugin::SetupGUI()
{
    MControl* const editor = pluginWindow != nullptr ? pluginWindow : systemWindow;
    {
        MAudioPluginEditorDetail::InitializedMarkRestorer const mark(editor);
        MAudioPluginBase::SetupGUI();
    }
    if (editor != nullptr && MPluginHooks::InitializeControl != nullptr)
        MPluginHooks::InitializeControl(*editor);
}

void MAudioPlugin::DestroyEditorContents()
{
    try
    {
        MLockerT<1> lock(guiSynchronizer);
        CloseEditorPopups();
        if (customPluginData != nullptr)
        {
            MCustomPluginData& data = *customPluginData;
            MLockerT<1> analyzerLock(data.analyzerLock);
            data.analyzersActive.store(0, std::memory_order_release);
            // Each holder is emptied before its object goes, so the audio
            // side never sees an object being destroyed.
            for (int i = 0; i < MCustomPluginData::AnalyzerCount; ++i)
            {
                data.analyzers[i].Clear();
                data.tunerViews[i].Clear();
            }
        }
        systemWindow = nullptr;
        MAudioPluginEditorDetail::DeleteOwnedControl(customPresetWindow);
        for (int i = 0; i < multiParameters.GetCount(); ++i)
            multiParameters[i]->DestroyActiveControls();
    }
    MCATCHALL("MAudioPlugin::DestroyEditorContents")
}

// Without meter reporting built in, modules call these every block for
// nothing: they return at once, whatever arrays they are given.
void MAudioPlugin::ProcessGainReport(MAudioPlugin&, float**, int, int)
{
    if constexpr (!MAudioPlugin_Meters)
        return;
}

void MAudioPlugin::ProcessLevelDetectorReport(MAudioPlugin&, float**, int, int)
{
    if constexpr (!MAudioPlugin_Meters)
        return;
}
