// The plug-in's editor window operations, driven in the orders the host
// adapters call them, on the recording window system: one window object
// across closing and reopening, hiding, set-up re-initialisation, tear-down
// of the editor's contents and failing set-ups.
#include "MPluginCreateParams.h"
#include "MPluginServices.h"
#include "core/MAudioPlugin.h"
#include "core/MCustomPluginData.h"
#include "modulation/MMultiParameter.h"
#include "kernel/text/MStringTestSupport.h"
#include "plugin/MEditorWindowInstall.h"
#include "runtime/MException.h"
#include "support/gui/MTestGui.h"
#include "tuner/MPolyTunerViewWithProcessors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace MAudioPluginEditorTest
{

// Null while no fixture is alive. Fixtures point it at their own vector, so one test's entries
// never reach the next.
std::vector<std::string>* Journal = nullptr;

void Note(std::string const& text)
{
    // Windows and tuners can be destroyed after the fixture has let go of its journal, and their
    // text is then dropped.
    if (Journal != nullptr)
        Journal->push_back(text);
}

// The test plug-in's own window object. Marked initialised from the start
// with throwing set, so that the set-up's initialisation reaches
// InitializeControl, which then throws.
class EditorWindow : public MControl
{
public:
    // Framework raises an MException and Other a std::runtime_error. FailingSetUpLeavesNoWindow
    // expects only the second to reach the fatal log.
    enum class Throw
    {
        None,
        Framework,
        Other
    };

    // The control is named "Editor" whatever the caption, and the tests search the recorded system
    // calls by that name, as in "CreateWindowControl Editor EditorPlugin".
    EditorWindow(MControl& parent, MStringT<60> const& caption, Throw throwing)
        : MControl(parent, MStringT<60>("Editor")), throwing(throwing)
    {
        Caption = caption;
        if (throwing != Throw::None)
            Set(ControlFlag::Initialized, true);
        Note("window made");
    }
    ~EditorWindow() override { Note("window deleted"); }

    void InitializeControl() override
    {
        // Counted before the throw, so a failing initialisation counts as well.
        ++initialized;
        if (throwing == Throw::Framework)
            throw MException("no editor today");
        if (throwing == Throw::Other)
            throw std::runtime_error("broken");
        MControl::InitializeControl();
    }

    Throw throwing;
    int initialized = 0;
};

// A tuner view that records, as it is deleted, whether both locks were held
// (another thread cannot take either) and what its slot held by then.
class ProbeTuner : public MPolyTunerViewWithProcessors
{
public:
    ProbeTuner(MControl& parent, MAudioPlugin& plugin, int slot)
        : MPolyTunerViewWithProcessors(parent, MStringT<60>("")), plugin(plugin), slot(slot)
    {
    }
    // Runs inside DestroyEditorContents, so the text it notes is a snapshot of the plug-in's state
    // at the moment the view is deleted.
    ~ProbeTuner() override
    {
        MAudioPlugin::MCustomPluginData& data = *plugin.customPluginData;
        bool editorFree = false;
        bool analyzerFree = false;
        // The attempt has to come from a second thread, because the thread running this destructor
        // is the one expected to hold the locks. The join ends that thread before the two flags
        // are read, so they need no synchronisation of their own.
        std::thread(
            [&]
            {
                // Enter has to return without waiting for the lock: the destructor's thread is
                // blocked in join and could not release it. A lock that was free is given back at
                // once, so the probe leaves it as it was.
                if ((editorFree = plugin.GetGUISynchronizer().Enter(false, 1, false)))
                    plugin.GetGUISynchronizer().Exit(1);
                if ((analyzerFree = data.analyzerLock.Enter(false, 1, false)))
                    data.analyzerLock.Exit(1);
            })
            .join();
        Note("tuner " + std::to_string(slot) + (editorFree ? " editor lock free" : " editor lock held") +
             (analyzerFree ? ", analyzer lock free" : ", analyzer lock held") +
             (data.tunerViews[slot].Get() == nullptr ? ", slot empty" : ", slot holds it") +
             (data.analyzers[slot].Get() == nullptr ? ", analyzer gone" : ", analyzer there") +
             (data.analyzersActive ? ", active" : ", inactive"));
    }

private:
    MAudioPlugin& plugin;
    int slot;
};

// Replaces the plug-in's overridable editor steps with counters, journal entries and failures that
// can be switched on, so a test sees which steps the base class ran and in what order.
class EditorPlugin : public MAudioPlugin
{
public:
    explicit EditorPlugin(MPluginCreateParams& params) : MAudioPlugin(params) {}

    bool InitializeMWindows() override
    {
        ++windowsInitialized;
        return true;
    }
    // Reads throwing at each call, so a test can change the kind of failure between two creations.
    // The window is handed over with new. When its set-up fails the plug-in deletes it, which the
    // journal shows.
    MControl* CreatePluginWindowObject(MControl& parent, MStringT<60> const& caption) override
    {
        ++windowsMade;
        return new EditorWindow(parent, caption, throwing);
    }
    void CloseEditorPopups() override { Note("popups closed"); }
    // Notes the window's mark before the throw, so the mark is known for a failing set-up too.
    // Without a window markDuringBase keeps its old value.
    void PrepareGUI() override
    {
        if (pluginWindow != nullptr)
            markDuringBase = pluginWindow->Has(MControl::ControlFlag::Initialized);
        if (throwInBase)
            throw MException("set-up failed");
    }

    // The cast holds because CreatePluginWindowObject makes nothing but EditorWindow objects. A
    // null pluginWindow stays null.
    EditorWindow* Window() const { return static_cast<EditorWindow*>(pluginWindow); }

    EditorWindow::Throw throwing = EditorWindow::Throw::None;
    bool throwInBase = false;
    // Starts true, so that a later false can only come from PrepareGUI having seen a window with
    // its mark cleared.
    bool markDuringBase = true;
    int windowsInitialized = 0;
    int windowsMade = 0;
};

// The four calling orders of the host adapters.
struct FakeAdapter
{
    EditorPlugin& plugin;
    // Only its address is used, as the handle of the host's view.
    int hostView = 0;

    // VST2 and VST3 (with vst3) opening in the host's view.
    bool Open(bool vst3)
    {
        if (!plugin.CreatePluginWindow())
            return false;
        // Taken after the check, because pluginWindow is null when the creation failed.
        MControl& window = *plugin.pluginWindow;
        plugin.CreatePluginSystemWindow(false);
        window.SetSystemParent(&hostView, nullptr);
        plugin.SetPluginWindowDisplayed(true);
        // The step in which the two formats differ: VST3 settles the window's size before it is
        // shown, VST2 does not.
        if (vst3)
            plugin.ActualisePluginWindowSize(true);
        window.Show();
        return true;
    }
    // Unlike Open, this order sets no system parent and initialises the window explicitly before
    // it is marked as displayed. The test therefore counts no attach for it.
    bool OpenAudioUnit()
    {
        if (!plugin.CreatePluginWindow())
            return false;
        MControl& window = *plugin.pluginWindow;
        plugin.CreatePluginSystemWindow(false);
        plugin.ActualisePluginWindowSize(true);
        window.FirstInitialize();
        plugin.SetPluginWindowDisplayed(true);
        window.Show();
        return true;
    }
    void Close()
    {
        // Does nothing when no window was ever made or its set-up failed. Otherwise hiding removes
        // the system window and keeps the window object.
        if (plugin.pluginWindow != nullptr)
            plugin.SetPluginWindowDisplayed(false);
    }
    // Makes the window object and stops there, as a host does that asks for the size before it
    // opens the editor.
    bool QuerySize() { return plugin.CreatePluginWindow(); }
};

class PluginEditor : public ::testing::Test
{
protected:
    PluginEditor()
    {
        Journal = &journal;
        // Has to come before the first CreatePluginWindow. The plug-in itself is already
        // constructed here, being a member.
        InstallEditorWindowServices();
        // The configuration as a fresh process without its file leaves it.
        if (MAudioPlugin::AllowStyleChangeToFit == -1)
            MAudioPlugin::AllowStyleChangeToFit = 1;
    }
    ~PluginEditor() override
    {
        plugin.DestroyPlugin();
        // Members are destroyed in reverse order, so the journal goes before the plug-in and the
        // GUI. A window deleted by those would otherwise write into a dead vector.
        Journal = nullptr;
    }

    int Count(std::string const& prefix) const { return int(gui.system.Calls(prefix).size()); }

    // The order of these members matters: params points into gui, plugin is built from params, and
    // adapter refers to plugin.
    MTestGui gui;
    MPluginCreateParams params{&gui.module, "EditorPlugin", "Tests"};
    EditorPlugin plugin{params};
    FakeAdapter adapter{plugin};
    std::vector<std::string> journal;
};

TEST_F(PluginEditor, OneWindowObjectAcrossClosingAndReopening)
{
    ASSERT_TRUE(adapter.QuerySize());
    // Kept for the whole test, so that each round can compare the plug-in's window with this first
    // object.
    EditorWindow* const window = plugin.Window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(Count("CreateWindowControl"), 0) << "a size query makes no system window";
    EXPECT_EQ(Text(window->Caption), "EditorPlugin");
    EXPECT_EQ(window->Module, &gui.module) << "made under the module's root control";
    // The editor window's own flags.
    EXPECT_FALSE(window->Has(MControl::WindowFlag::MoveToScreenCenter));
    EXPECT_FALSE(window->Has(MControl::WindowFlag::AutoSaveState));
    EXPECT_FALSE(window->Has(MControl::ControlFlag::CloseOnEscape));
    EXPECT_EQ(window->CaptionButtons, 0x08);
    EXPECT_TRUE(gui.module.IsPerModuleStyleSettingsInUse()) << "a top-level plug-in's window uses them";

    struct Step
    {
        char const* name;
        bool (*open)(FakeAdapter&);
    };
    Step const steps[] = {
        {"VST2",
         [](FakeAdapter& a)
         {
             return a.Open(false);
         }},
        {"VST3",
         [](FakeAdapter& a)
         {
             return a.Open(true);
         }},
        {"Audio Unit",
         [](FakeAdapter& a)
         {
             return a.OpenAudioUnit();
         }},
    };
    // The recorded calls are not cleared between rounds, so the expected counts add up: 1, 2, 3
    // for windows created and destroyed, and 1, 2, 2 for attaches, as the Audio Unit order
    // attaches nothing.
    int round = 0;
    int attached = 0;
    for (Step const& step : steps)
    {
        SCOPED_TRACE(step.name);
        ++round;
        attached += &step == &steps[2] ? 0 : 1;
        // Cleared before opening, so the single "popups closed" expected after closing also proves
        // that no window object was made or deleted in the round.
        journal.clear();
        ASSERT_TRUE(step.open(adapter));
        EXPECT_EQ(plugin.Window(), window);
        EXPECT_TRUE(plugin.GetShared().windowDisplayed);
        EXPECT_TRUE(window->Has(MControl::ControlFlag::HasSystemWindow));
        EXPECT_EQ(Count("CreateWindowControl Editor EditorPlugin"), round);
        EXPECT_FALSE(plugin.CreatePluginSystemWindow(false)) << "the system window exists";
        EXPECT_EQ(Count("SetSystemParent Editor attach"), attached);

        adapter.Close();
        EXPECT_FALSE(plugin.GetShared().windowDisplayed);
        EXPECT_FALSE(window->Has(MControl::ControlFlag::HasSystemWindow));
        EXPECT_EQ(Count("DestroyWindowControl Editor"), round);
        EXPECT_EQ(plugin.Window(), window) << "the object stays";
        EXPECT_EQ(journal, std::vector<std::string>{"popups closed"});
    }
    // CreatePluginWindow ran four times by now, once for the size query and once for each of the
    // three openings.
    EXPECT_EQ(plugin.windowsMade, 1);
    EXPECT_EQ(plugin.windowsInitialized, 1) << "a second creation asks nothing of the GUI";

    // Hiding again without a system window only clears the flag.
    journal.clear();
    // Set by hand, so the hide call finds the flag on while the system window is already gone.
    plugin.GetShared().windowDisplayed = true;
    int const calls = int(gui.system.calls.size());
    plugin.SetPluginWindowDisplayed(false);
    EXPECT_FALSE(plugin.GetShared().windowDisplayed);
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(int(gui.system.calls.size()), calls);
}

TEST_F(PluginEditor, FailingSetUpLeavesNoWindow)
{
    struct Case
    {
        // The fatal texts are those one attempt should log, and the loop below repeats each of
        // them for both attempts.
        EditorWindow::Throw throwing;
        std::vector<std::string> fatal;
    };
    Case const cases[] = {
        {EditorWindow::Throw::Framework, {}},
        {EditorWindow::Throw::Other, {"SYSTEM EXCEPTION! MAudioPlugin::CreateEditor"}},
    };
    for (Case const& c : cases)
    {
        // Made anew for each case, because its texts are compared as a whole.
        MFatalExceptionLog fatal;
        plugin.throwing = c.throwing;
        plugin.windowsMade = 0;
        plugin.windowsInitialized = 0;
        journal.clear();
        // The second attempt shows that the first left nothing behind that would pass for a
        // finished window.
        for (int attempt = 0; attempt < 2; ++attempt)
        {
            EXPECT_FALSE(plugin.CreatePluginWindow());
            EXPECT_EQ(plugin.pluginWindow, nullptr);
        }
        EXPECT_EQ(plugin.windowsMade, 2) << "each attempt makes its own window";
        // After a success the GUI is not asked again, but after a failure each new attempt starts
        // from the beginning.
        EXPECT_EQ(plugin.windowsInitialized, 2);
        EXPECT_EQ(std::count(journal.begin(), journal.end(), "window deleted"), 2);
        std::vector<std::string> expected;
        for (std::string const& text : c.fatal)
            for (int attempt = 0; attempt < 2; ++attempt)
                expected.push_back(text);
        EXPECT_EQ(fatal.Texts(), expected);
        EXPECT_FALSE(plugin.CreatePluginSystemWindow(false)) << "no window, no system window";
    }
}

TEST_F(PluginEditor, SetupInitialisesTheEditorOnceWithTheMarkRestored)
{
    // Without an editor only the base step runs.
    plugin.SetupGUI();
    EXPECT_TRUE(plugin.markDuringBase);

    ASSERT_TRUE(adapter.Open(false));
    EditorWindow& window = *plugin.Window();
    ASSERT_TRUE(window.Has(MControl::ControlFlag::Initialized));
    // Opening may already have initialised the window, so only the increase is checked.
    int const before = window.initialized;
    plugin.SetupGUI();
    EXPECT_FALSE(plugin.markDuringBase) << "the base step runs with the mark cleared";
    EXPECT_TRUE(window.Has(MControl::ControlFlag::Initialized));
    EXPECT_EQ(window.initialized, before + 1);

    plugin.throwInBase = true;
    EXPECT_THROW(plugin.SetupGUI(), MException);
    EXPECT_TRUE(window.Has(MControl::ControlFlag::Initialized)) << "restored after the throw";
    // The base step threw before the editor's own initialisation was reached, so the count stays
    // while the mark comes back.
    EXPECT_EQ(window.initialized, before + 1);
    plugin.throwInBase = false;
}

TEST_F(PluginEditor, DestroyingContentsEmptiesSlotsUnderBothLocks)
{
    // Without custom data: popups closed and the embedded editor forgotten.
    MControl embedded(gui.root, MStringT<60>("Embedded"));
    // This control lives on the stack, so the plug-in may only drop the pointer and must not
    // delete it.
    plugin.systemWindow = &embedded;
    plugin.DestroyEditorContents();
    EXPECT_EQ(plugin.systemWindow, nullptr);
    EXPECT_EQ(journal, std::vector<std::string>{"popups closed"});

    plugin.customPluginData = new MAudioPlugin::MCustomPluginData();
    MAudioPlugin::MCustomPluginData& data = *plugin.customPluginData;
    for (int slot : {3, 15})
    {
        // Each slot gets an analyzer beside its view, so that the view's destructor can tell
        // whether the analyzer went first.
        data.analyzers[slot].Set(new MSpectralAnalyzerAdvancedT<float, 1024>());
        data.tunerViews[slot].Set(new ProbeTuner(gui.root, plugin, slot));
    }
    data.analyzersActive = 1;
    // An EditorWindow is used here because its destructor writes to the journal, which places the
    // preset window in the order of the tear-down.
    plugin.customPresetWindow = new EditorWindow(gui.root, MStringT<60>("Presets"), EditorWindow::Throw::None);
    plugin.CreateMultiParameters(2);
    for (int i = 0; i < 2; ++i)
        plugin.multiParameters[i]->activeControls.Add(&embedded);
    journal.clear();
    plugin.DestroyEditorContents();
    // Popups go first, then the views in slot order, then the preset window. By the time a view is
    // deleted its slot is empty, its analyzer is gone and the analyzers are switched off, with
    // both locks held.
    std::vector<std::string> const expected = {
        "popups closed",
        "tuner 3 editor lock held, analyzer lock held, slot empty, analyzer gone, inactive",
        "tuner 15 editor lock held, analyzer lock held, slot empty, analyzer gone, inactive",
        "window deleted",
    };
    EXPECT_EQ(journal, expected);
    for (int slot = 0; slot < MAudioPlugin::MCustomPluginData::AnalyzerCount; ++slot)
    {
        EXPECT_EQ(data.analyzers[slot].Get(), nullptr);
        EXPECT_EQ(data.tunerViews[slot].Get(), nullptr);
    }
    EXPECT_EQ(plugin.customPresetWindow, nullptr);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(plugin.multiParameters[i]->activeControls.GetCount(), 0) << "the multiparameters forget them";
    // Both locks are free again.
    EXPECT_TRUE(plugin.GetGUISynchronizer().Enter(false, 1, false));
    // Gives back the lock taken by the check above, so the plug-in's destruction in the fixture
    // does not find it held.
    plugin.GetGUISynchronizer().Exit(1);
}

TEST_F(PluginEditor, ReportHooksDoNothing)
{
    float samples[4] = {1.0f, -1.0f, 0.5f, 0.25f};
    // The second channel is null and later the whole array is, so a hook that touched its buffers
    // would crash here or change the samples.
    float* arrays[2] = {samples, nullptr};
    plugin.ProcessGainReport(plugin, arrays, 4, 2);
    plugin.ProcessLevelDetectorReport(plugin, arrays, 4, 2);
    plugin.ProcessGainReport(plugin, nullptr, 4, 2);
    plugin.ProcessLevelDetectorReport(plugin, nullptr, 4, 2);
    EXPECT_EQ(samples[0], 1.0f);
    EXPECT_EQ(samples[3], 0.25f);
    // Checked at compile time, so the file does not build once the meters are turned on.
    static_assert(!MAudioPlugin_Meters);
}

} // namespace MAudioPluginEditorTest
