#pragma once

#include "core/MAudioPlugin.h"
#include "midi/MMIDIProcessorBase.h"

// One plug-in-wide LFO, as far as the plug-in core creates and registers
// it: owner, index, tag value and its MIDI processor part (a listener of the
// plug-in, so that notes retrigger it). Its shapes, modes, parameters and
// processing come with the modulators. Main thread; MIDI on the audio
// thread.
class MAudioPlugin::MLFO : public MMIDIProcessorBase
{
public:
    explicit MLFO(MAudioPlugin& plugin);
    ~MLFO() override;

    virtual void InitializeSubSystem();
    // Registers the LFO's automatable parameters in the plug-in's registry.
    virtual void AddAutomation();
    // Rebuilds the LFO's parameter links after a parameter-set change; true
    // when something changed.
    virtual char UpdateParameterSet();
    // The processing half, completed with the modulators: set-up, the per
    // sub-block step (audio thread; may call MAudioPlugin::SynchronizePhase),
    // the editor refresh (main thread) and whether it runs at all (its on
    // switch set, both skip flags clear). Here: nothing, and never runs.
    virtual void Initialize();
    virtual void Process(float** in, int n, int channels);
    virtual void ProcessUpdate();
    virtual bool QualifiesForProcessing() const;
    // Parameter links, completed with the owner's link sets: re-resolves
    // every target from its stored identifier after the parameter set
    // changed (main thread), and whether a parameter is a target. Here:
    // no links.
    virtual void UpdateParameterAssociation();
    virtual bool IsAttachedTo(MParameter& parameter) const;

    // ---- stored state, as far as the plug-in's state needs it -----------
    // Whether one of the LFO's parameter links is enabled: only then is the
    // LFO saved.
    virtual bool HasEnabledParameterLink() const;
    virtual void SetUndefined();
    virtual void StoreSettings(MXmlStore& store);
    virtual void StoreParameters(MXmlStore& store);
    // Empties the list of parameter links.
    virtual void ClearParameters();

    // Returns the running phase to its start phase, as a note reset does.
    // The arpeggiator calls it at its pattern start for LFOs with arpReset
    // on. Here: nothing.
    virtual void MIDIReset();

    MAudioPlugin* owner;
    int index = 0;
    int tag = 0;
    // Stored as "ArpReset": the arpeggiator's pattern start resets the phase.
    bool arpReset = false;
};
