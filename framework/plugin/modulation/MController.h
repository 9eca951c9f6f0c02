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
    // Forgets what was learned.
    virtual void SetUndefined();

    MAudioPlugin* owner;
    int number;
    bool defined = false;
};

class MAudioPlugin::MNoteController
{
public:
    MNoteController(MAudioPlugin& plugin, int number);
    virtual ~MNoteController();

    virtual void AddAutomation();
    // Forgets what was learned.
    virtual void SetUndefined();

    MAudioPlugin* owner;
    int number;
    bool defined = false;
};
