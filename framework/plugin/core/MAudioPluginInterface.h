#pragma once

// The base of every host adapter and the plug-in's channel back to the
// host: the calls through which the plug-in core reports parameter values
// and name changes. The adapters override them; the bodies here report
// nothing. The binding, set-up, audio and state entries are added with the
// host-interface layer. Called on the thread that raised the report.
class MAudioPluginInterface
{
public:
    MAudioPluginInterface() = default;
    MAudioPluginInterface(MAudioPluginInterface const&) = delete;
    MAudioPluginInterface& operator=(MAudioPluginInterface const&) = delete;
    virtual ~MAudioPluginInterface();

    // Reports a parameter's edited value (a ratio 0..1) under its index.
    virtual void SendAutomation(int index, double ratio);
    // Tells the host that the parameters' names changed.
    virtual void UpdateParameterNames();
};
