#pragma once

#include "core/MPlugin.h"
#include "text/MString.h"
#include "text/MStringList.h"

// The least of the audio plug-in base that parameter registration needs,
// until the plug-in core's own class takes its place: the host automation
// list and the pool of host names. Filled on the thread that builds the
// plug-in.
class MAudioPluginBase : public MPlugin
{
public:
    // One entry of the host automation list: the parameter (borrowed), its
    // plug-in, its pooled host name, the last value sent to the host, its
    // index in the list (-1 until the list is connected) and whether the
    // start-automation subscription is left out.
    class MAutomaton : public MEventTarget
    {
    public:
        MAutomaton(MParameter& parameter, MAudioPluginBase& plugin, char const* hostName)
            : parameter(&parameter), plugin(&plugin), hostName(hostName)
        {
        }

        MParameter* parameter;
        MAudioPluginBase* plugin;
        char const* hostName;
        double lastSentValue = 0.0;
        int automationIndex = -1;
        bool suppressStartAutomation = false;
    };

    MAudioPluginBase() = default;
    ~MAudioPluginBase() override;

    // Appends an entry for the parameter to the host automation list under
    // the section's name; the parameter's owner becomes this plug-in when it
    // has none. Returns the entry, which the list owns.
    MAutomaton* AddParameter(MParameter& parameter, MStringT<60> section);

    int GetAutomationCount() const { return automation.GetCount(); }
    MAutomaton& GetAutomaton(int index) const { return *automation[index]; }

private:
    MList<MAutomaton, 0> automation;
    MStringSet hostNames;
};
