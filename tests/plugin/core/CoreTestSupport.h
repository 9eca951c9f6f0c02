#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MPluginCreateParams.h"
#include "MPluginServices.h"
#include "core/MAudioPlugin.h"
#include "core/MAudioPluginInterface.h"
#include "events/MDeferredNotification.h"
#include "events/MEvent.h"
#include "plugin/events/PluginEventTestSupport.h"
#include "kernel/events/MEventTestSupport.h"
#include "parameters/MParameter.h"
#include "parameters/MParameterGroup.h"

// Creation parameters without a module.
inline MPluginCreateParams& CoreParams()
{
    static MPluginCreateParams params(nullptr, "TestPlugin", "Tests");
    return params;
}

// A continuous parameter with plain edited and processing ratios that counts
// the calls the plug-in core makes on it.
class TestParameter : public MParameterWithGUI
{
public:
    TestParameter() = default;
    TestParameter(MPlugin* plugin, char const* name_, double edited_ = 0.0) : edited(edited_)
    {
        Initialize(plugin, name_, "", "");
    }

    double GetParameterEdited() override { return edited; }
    double GetParameterProcessing() override { return processing; }
    bool SetParameterEdited(double ratio) override
    {
        bool const changed = ratio != edited;
        edited = ratio;
        return changed;
    }
    bool SetParameterProcessing(double ratio) override
    {
        processing = ratio;
        ++processingSets;
        return MParameterWithGUI::SetParameterProcessing(ratio);
    }
    void InitializeByEdited() override
    {
        processing = edited;
        ++initializedByEdited;
    }
    void CopyValueToPrevious() override { ++copiedToPrevious; }
    void SetupGUI() override { ++setupGUI; }
    bool HasParameterIDForHost() override { return !hostID.empty(); }
    MStringT<60> GetParameterIDForHost(char full) override
    {
        MStringT<60> text(full ? "full:" : "");
        text << hostID.c_str();
        return text;
    }

    void SetHostVisible(bool on) { SetFlag(FlagShownToHost, on); }
    bool IsHostVisible() const { return HasFlag(FlagShownToHost); }

    double edited = 0.0;
    double processing = 0.0;
    int processingSets = 0;
    int initializedByEdited = 0;
    int copiedToPrevious = 0;
    int setupGUI = 0;
    std::string hostID;
};

// A group parameter of the test lists.
class TestGroup : public MParameterGroup
{
public:
    TestGroup(MPlugin* plugin, char const* name_, bool sectionStart, bool unnamed = false)
    {
        Initialize(plugin, name_, "", "");
        SetEditorFlag(EditorEndsGroup, sectionStart);
        if (unnamed)
            groupFlags |= GroupUnnamedSection;
    }
};

// A host interface that records what the plug-in reports.
class RecordingInterface : public MAudioPluginInterface
{
public:
    void SendAutomation(int index, double ratio) override { sent.push_back({index, ratio}); }
    void UpdateParameterNames() override { ++nameUpdates; }
    void StartAutomation(int) override {}
    void PerformAutomation(int, double) override {}
    void FinishAutomation(int) override {}
    void GenerateMIDIEvent(int, char*) override {}

    struct Sent
    {
        int index;
        double ratio;
    };
    std::vector<Sent> sent;
    int nameUpdates = 0;
};

// The smallest plug-in that can be created, recording the calls of the
// default chain that tests look at.
class CorePlugin : public MAudioPlugin
{
public:
    explicit CorePlugin(MPluginCreateParams& params = CoreParams()) : MAudioPlugin(params) {}

    void ProgramChange(int program, int channel) override { programs.push_back({program, channel}); }
    void Setup() override { ++setups; }
    void AnyChangeNotify() override { ++anyChanges; }
    void DestroyVoices() override { ++voicesDestroyed; }
    void InitializePluginFeatures() override
    {
        calls.push_back("InitializePluginFeatures");
        MAudioPlugin::InitializePluginFeatures();
    }
    void FinalizePluginFeatures() override
    {
        calls.push_back("FinalizePluginFeatures");
        MAudioPlugin::FinalizePluginFeatures();
    }
    void AfterInitializePlugin() override { calls.push_back("AfterInitializePlugin"); }
    void UpdatePluginParameterAssociations() override { calls.push_back("UpdatePluginParameterAssociations"); }

    struct Program
    {
        int program;
        int channel;
    };
    std::vector<Program> programs;
    std::vector<std::string> calls;
    int setups = 0;
    int anyChanges = 0;
    int voicesDestroyed = 0;
};

// Tests of the plug-in core run with the event lock attached and the
// configuration read (from a data home of their own, see the configuration
// tests); the global queue is emptied after each test.
class CoreTest : public EventLockTest
{
protected:
    void SetUp() override
    {
        EventLockTest::SetUp();
        // The configuration statics as a fresh process without the file
        // leaves them, so that no test reads the user's data folder.
        if (MAudioPluginBase::AutomationCompatibilityMode == -1)
        {
            MAudioPluginBase::AutomationCompatibilityMode = 0;
            MAudioPlugin::SurroundActivated = 0;
            MAudioPlugin::AmbisonicsActivated = 0;
            MAudioPlugin::ConfirmationEnabled = 1;
            MAudioPlugin::DefaultColorsByType = 1;
            MAudioPlugin::AllowStyleChangeToFit = 1;
        }
    }
    void TearDown() override
    {
        ServiceEvents();
        EventLockTest::TearDown();
    }
};
