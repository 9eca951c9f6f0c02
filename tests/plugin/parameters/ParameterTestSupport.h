#pragma once

#include "core/MAudioPluginBase.h"
#include "events/MDeferredNotification.h"
#include "events/MEvent.h"
#include "plugin/events/PluginEventTestSupport.h"
#include "kernel/events/MEventTestSupport.h"
#include "kernel/text/MStringTestSupport.h"
#include "parameters/MParameter.h"

#include <string>
#include <vector>

// The creation parameters of the test plug-ins (no module).
inline MPluginCreateParams& TestCreateParams()
{
    static MPluginCreateParams params(nullptr, "Test", "Tests");
    return params;
}

// A plug-in with nothing but the parameter lists.
class TestPlugin : public MAudioPluginBase
{
public:
    TestPlugin() : MAudioPluginBase(TestCreateParams()) {}
    void LoadUpdate() override {}
    void LoadUpdateGUI() override {}
};

// Stands in for the plug-in core's handlers and the editor: subscribes to
// every event of a parameter and records, in order, which ran.
class EventRecorder : public MEventTarget
{
public:
    explicit EventRecorder(MParameter& parameter) : parameter(parameter)
    {
        parameter.OnChange.Add(this, &EventRecorder::OnChange);
        parameter.OnChangeProcessing.Add(this, &EventRecorder::OnProcessing);
        parameter.OnChangeEdited.Add(this, &EventRecorder::OnEdited);
        parameter.OnStartAutomation.Add(this, &EventRecorder::OnStartAutomation);
    }

    void OnChange(MOnNotifyParams& params) { Note("Change", params); }
    void OnProcessing(MOnNotifyParams& params) { Note("Processing", params); }
    void OnEdited(MOnNotifyParams& params) { Note("Edited", params); }
    void OnStartAutomation(MOnNotifyParams& params) { Note("StartAutomation", params); }

    std::string Take()
    {
        std::string all;
        for (std::string const& e : events)
            all += (all.empty() ? "" : " ") + e;
        events.clear();
        return all;
    }

    std::vector<std::string> events;
    // Every record named this recorder's parameter as its sender.
    bool sendersRight = true;

private:
    void Note(char const* what, MOnNotifyParams& params)
    {
        sendersRight = sendersRight && MParameter::SenderOf(params) == &parameter;
        events.push_back(what);
    }

    MParameter& parameter;
};

// The events tests need the event lock attached, as in the running system.
class ParameterTest : public EventLockTest
{
protected:
    void TearDown() override
    {
        ServiceEvents();
        EventLockTest::TearDown();
    }
};
