#pragma once

#include "core/MAudioPlugin.h"
#include "parameters/MParameter.h"

// One multiparameter, as far as the plug-in core creates and registers it:
// owner, index and its own parameter, which a product may show to the host
// instead of every other parameter. Its links, modes and processing come
// with the multiparameters. Main thread.
class MAudioPlugin::MMultiParameter
{
public:
    explicit MMultiParameter(MAudioPlugin& plugin);
    virtual ~MMultiParameter();

    // Registers the multiparameter's parameter in the plug-in's registry.
    virtual void AddAutomation();
    virtual char UpdateParameterSet();
    // The processing half, completed with the multiparameters: set-up, the
    // per-block questions and the two per sub-block steps (audio thread).
    // Here: nothing, mode 0, no interpolated processing.
    virtual void Initialize();
    virtual bool RequiresInterpolatedProcessing() const;
    virtual int GetMode() const;
    virtual void ProcessMetersBeforeAudioProcessing(int n);
    virtual void ProcessBeforeAudioProcessing(int n);
    // Parameter links, completed with the owner's link sets: re-resolves
    // every target from its stored identifier after the parameter set
    // changed (main thread), and whether a parameter is a target. Here:
    // no links.
    virtual void UpdateParameterAssociation();
    virtual bool IsAttachedTo(MParameter& parameter) const;

    MParameterWithGUI& GetParameter() { return parameter; }

    MAudioPlugin* owner;
    int index = 0;
    MParameterWithGUI parameter;
};
