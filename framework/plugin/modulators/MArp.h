#pragma once

#include "core/MAudioPlugin.h"

// The arpeggiator, as far as the plug-in core creates and registers it.
// Its patterns, parameters and processing come with the modulators. Main
// thread.
class MAudioPlugin::MArp
{
public:
    explicit MArp(MAudioPlugin& plugin);
    virtual ~MArp();

    // Registers the arpeggiator's parameters with the given integer tag.
    virtual void AddAutomation(int tag);
    // The processing half, completed with the modulators: set-up and the
    // per sub-block step (audio thread). Here: nothing.
    virtual void Initialize();
    virtual void Process(int n);

    MAudioPlugin* owner;
};
