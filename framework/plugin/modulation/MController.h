#pragma once

#include "core/MAudioPlugin.h"

// A learned MIDI controller and a learned MIDI note, as far as the plug-in
// core creates and registers them: owner and number. Learning, targets and
// storage come with MIDI learn. Main thread.
class MAudioPlugin::MController
{
public:
    MController(MAudioPlugin& plugin, int number);
    virtual ~MController();

    virtual void AddAutomation();
    // The learned target, completed with MIDI learn: re-resolves it from its
    // stored identifier (empty: none) after the parameter set changed, and
    // whether it is the parameter. Here: no target.
    virtual void UpdateParameterAssociation();
    virtual bool IsAttachedTo(MParameter& parameter) const;

    MAudioPlugin* owner;
    int number;
};

class MAudioPlugin::MNoteController
{
public:
    MNoteController(MAudioPlugin& plugin, int number);
    virtual ~MNoteController();

    virtual void AddAutomation();
    // The learned target, completed with MIDI learn: re-resolves it from its
    // stored identifier (empty: none) after the parameter set changed, and
    // whether it is the parameter. Here: no target.
    virtual void UpdateParameterAssociation();
    virtual bool IsAttachedTo(MParameter& parameter) const;

    MAudioPlugin* owner;
    int number;
};
