#pragma once

#include "core/MAudioPlugin.h"
#include "modulation/MMIDIControllerID.h"
#include "modulation/MNoteControllerMode.h"
#include "parameters/MParameterBool.h"
#include "parameters/MParameterDouble.h"
#include "parameters/MParameterEnum.h"
#include "parameters/MParameterInt.h"
#include "parameters/MParameterTextProxy.h"
#include "values/MValuePercents.h"

class MXmlStore;

// A MIDI controller link: a MIDI source (a controller number, aftertouch,
// pitch bend, a note-derived value or a main controller), a channel filter
// and a target parameter of the plug-in, named by its stored identifier,
// onto whose ratio the source's position 0..1 is mapped. The plug-in's MIDI
// handlers match and apply the links on the audio thread (no allocation);
// Store and SetUndefined run under the plug-in's store lock. Its parameters
// ("n Enabled" .. "n Controller", n = number + 1) belong to no plug-in and
// are stored by the link itself.
class MAudioPlugin::MController
{
public:
    MController(MAudioPlugin& plugin, int number);
    virtual ~MController();

    // Registers Enabled, Value, MaxValue, Range, Invert (version 73) and
    // Controller (121100) under "MIDI controllers", hidden from the host.
    virtual void AddAutomation();
    // No target, every setting back to its default; the toggle state stays.
    virtual void SetUndefined();
    // The target index from the identifier (-1 for none or no match).
    virtual void UpdateParameterAssociation();
    virtual bool IsAttachedTo(MParameter& parameter) const;
    bool IsDefined() const { return !targetID.IsEmpty(); }
    // The target ratio for a source position 0..1 (the range modes of the
    // parameter links).
    double GetValue(double position) const;
    // The source this link follows: the Controller value, a main controller
    // resolved through the plug-in's table; MMIDIControllerID::None for a
    // stored source outside the table.
    int GetSource() const;
    // Whether the link listens on a channel: its own channel, or any (with
    // singleChannel: the channel of the last note-on once there was one).
    bool AcceptsChannel(int channel, bool singleChannel) const;
    // The target parameter while the index lies inside the automation list.
    MParameter* GetTarget() const;
    // Two-way store on the link's own element.
    void Store(MXmlStore& store);

    MAudioPlugin* owner;
    int number;
    MParameterBool enabled;
    MParameterBool invert;
    MParameterTextProxy_FromAudioPlugin value;
    MParameterTextProxy_FromAudioPlugin maxValue;
    MParameterDoubleT<MValuePercents, double> range;
    int targetIndex = -1;
    MStringT<60> targetID;
    int fullRange = 4;
    char interpolated = 1;
    char trigger = 0;
    char toggle = 0;
    char toggleState = 0; // run-time only
    int channel = 0;
    MParameterEnumT<MMIDIControllerID> controller;
    // A stored "Controller" outside 0..150: kept for saving, matches nothing
    // while Controller keeps the default it was loaded as.
    bool hasStoredSource = false;
    int storedSource = 0;
};

// A MIDI note controller: played notes drive one target parameter by key
// position, pitch, on/off state, switch or velocity (MNoteControllerMode).
// Threads as for MController.
class MAudioPlugin::MNoteController
{
public:
    MNoteController(MAudioPlugin& plugin, int number);
    virtual ~MNoteController();

    // Registers Enabled, Value, MaxValue (version 73) and Shift (110000)
    // under "MIDI note controllers", hidden from the host.
    virtual void AddAutomation();
    virtual void SetUndefined();
    virtual void UpdateParameterAssociation();
    virtual bool IsAttachedTo(MParameter& parameter) const;
    bool IsDefined() const { return !targetID.IsEmpty(); }
    // The target ratio for a note (before Shift) and a bend in semitones;
    // false when the note lies outside NoteMin..NoteMax and FONR is off.
    bool GetValue(signed char note, double bend, double& ratio) const;
    bool AcceptsChannel(int channel) const { return this->channel == 0 || this->channel == channel + 1; }
    MParameter* GetTarget() const;
    void Store(MXmlStore& store);

    MAudioPlugin* owner;
    int number;
    MParameterBool enabled;
    MParameterTextProxy_FromAudioPlugin value;
    MParameterTextProxy_FromAudioPlugin maxValue;
    MParameterInt shift;
    int targetIndex = -1;
    MStringT<60> targetID;
    int mode = MNoteControllerMode::Logarithmic;
    int channel = 0;
    int note = 48;
    int noteMin = 0;
    int noteMax = 127;
    char fonr = 0;
};
