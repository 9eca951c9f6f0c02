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
    // Two-way store of the arpeggiator in its element; withPatterns adds
    // the step patterns.
    virtual void Store(MXmlStore& store, char withPatterns);
    // Back to the start of its pattern, with no note held (set-up).
    virtual void Initialize();
    // The per sub-block step, completed with the modulators (audio thread).
    // Here: nothing.
    virtual void Process(int n);

    MAudioPlugin* owner;
};
