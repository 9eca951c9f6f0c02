// The plug-in side of the editor: making the editor window object, its
// system window inside the host's view, hiding it, re-initialising it after
// a set-up change and tearing down what the editor built outside its own
// control tree. The control steps go through the plug-in services
// (MPluginServices.h), which the GUI library installs; without them no
// window is made. Main thread, except the meter
// report hooks, which run on the audio thread.
#include "core/MAudioPlugin.h"

#include "MPluginServices.h"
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
    if (MPluginControlServices* const controls = MPluginControlServices::Installed.Get();
        control != nullptr && controls != nullptr)
        controls->DeleteControl(control);
}

// Puts a window's initialised mark back on every exit of a scope.
class InitializedMarkRestorer
{
public:
    explicit InitializedMarkRestorer(MControl* editor) : editor(editor)
    {
        if (editor == nullptr || windows == nullptr)
        {
            this->editor = nullptr;
            return;
        }
        mark = windows->IsWindowInitialized(*editor);
        windows->SetWindowInitialized(*editor, false);
    }
    ~InitializedMarkRestorer()
    {
        if (editor != nullptr)
            windows->SetWindowInitialized(*editor, mark);
    }
    InitializedMarkRestorer(InitializedMarkRestorer const&) = delete;
    InitializedMarkRestorer& operator=(InitializedMarkRestorer const&) = delete;

private:
    MControl* editor;
    // The services that read the mark put it back.
    MEditorWindowServices* const windows = MEditorWindowServices::Installed.Get();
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
        MEditorWindowServices* const windows = MEditorWindowServices::Installed.Get();
        MControl* const root =
            windows != nullptr && GetModule() != nullptr ? windows->GetModuleRootControl(*GetModule()) : nullptr;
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
    if (MEditorWindowServices* const windows = MEditorWindowServices::Installed.Get())
    {
        windows->PrepareEditorWindow(window);
        windows->SetControlFocus(window);
        if (!IsInsideAnotherPlugin())
            windows->AdaptEditorWindowStyle(window, AllowStyleChangeToFit != 0);
        windows->ActualiseControlChain(window);
    }
    if (MPluginControlServices* const controls = MPluginControlServices::Installed.Get())
        controls->InitializeControl(window);
}

bool MAudioPlugin::CreatePluginSystemWindow(char standalone)
{
    MEditorWindowServices* const windows = MEditorWindowServices::Installed.Get();
    if (pluginWindow == nullptr || windows == nullptr)
        return false;
    return windows->RestoreSystemWindow(*pluginWindow, standalone != 0, standalone == 0);
}

void MAudioPlugin::SetPluginWindowDisplayed(char displayed)
{
    GetShared().windowDisplayed = displayed != 0;
    MEditorWindowServices* const windows = MEditorWindowServices::Installed.Get();
    if (displayed != 0 || pluginWindow == nullptr || windows == nullptr || !windows->HasSystemWindow(*pluginWindow))
        return;
    CloseEditorPopups();
    MControl& window = *pluginWindow;
    windows->HideWindow(window);
    windows->SetSystemParent(window, nullptr, nullptr);
    windows->DestroySystemWindow(window);
}

void MAudioPlugin::SetupGUI()
{
    MControl* const editor = pluginWindow != nullptr ? pluginWindow : systemWindow;
    {
        MAudioPluginEditorDetail::InitializedMarkRestorer const mark(editor);
        MAudioPluginBase::SetupGUI();
    }
    if (MPluginControlServices* const controls = MPluginControlServices::Installed.Get();
        editor != nullptr && controls != nullptr)
        controls->InitializeControl(*editor);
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
