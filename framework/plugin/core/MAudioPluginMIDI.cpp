// The plug-in's MIDI handlers: controller links and note controllers (MIDI
// learn), and the routing of notes and the sustain pedal through the
// arpeggiator. Audio thread, inside the block; nothing here allocates (the
// scheduled release and automation steps go into the core's queues).

#include "core/MAudioPlugin.h"

#include "modulation/MController.h"
#include "modulators/MArp.h"
#include "runtime/MException.h"

namespace
{

// Sets a ratio on a target: edited, then processing when the edit changed it.
void SetTarget(MParameter& target, double v)
{
    if (target.SetParameterEdited(v))
        target.SetParameterProcessing(v);
}

// Runs body and lets no exception out to the caller. An MException ends the body silently, and
// anything else is reported under place. A throw in the middle of a handler's loop therefore skips
// the links or note controllers still to come, while the base class call made before Guarded has
// already taken effect.
template <class Body>
void Guarded(char const* place, Body&& body)
{
    try
    {
        body();
    }
    catch (MException const&)
    {
    }
    catch (...)
    {
        MReportUnexpectedException(place);
    }
}

// A missing arpeggiator counts as off, so callers may dereference the pointer once this returns
// true.
bool ArpeggiatorOn(MAudioPlugin::MArp const* arp)
{
    return arp != nullptr && arp->enabled.IsOn();
}

} // namespace

bool MAudioPlugin::ProcessMIDIController(int offset, double position, char channel, char controller, double value)
{
    MMIDIProcessorBase::ProcessMIDIController(offset, position, channel, controller, value);
    // The result is true whether or not the links are enabled. The base class has had the message
    // by now in both cases.
    if (!controllersEnabled)
        return true;
    Guarded("MAudioPlugin::ProcessMIDIController",
            [&]
            {
                for (int i = 0; i < controllers.GetCount(); ++i)
                {
                    MController& link = *controllers[i];
                    if (!link.enabled.IsOn())
                        continue;
                    int const source = link.GetSource();
                    // None is tested at full width before the narrowing. Both sides are then cut
                    // to signed char, so the comparison gives the same result whether plain char
                    // is signed or unsigned.
                    if (source == MMIDIControllerID::None ||
                        static_cast<signed char>(source) != static_cast<signed char>(controller))
                        continue;
                    if (!link.AcceptsChannel(channel, controllersSingleChannel != 0))
                        continue;
                    // The cast through unsigned char keeps a controller byte with its top bit set
                    // from turning into a negative int.
                    ProcessMIDIController(link, value, channel, static_cast<unsigned char>(controller));
                }
            });
    return true;
}

// Applies one incoming value to one link; the MIDI, aftertouch, pitch bend and note handlers all
// end here. Toggle is tested first, then trigger, and a link with neither follows the value
// through GetValue. The target may be null: the toggle state is still tracked and a trigger's
// release is still scheduled, only the write is left out.
void MAudioPlugin::ProcessMIDIController(MController& link, double value, int channel, int controller)
{
    MParameter* const target = link.GetTarget();
    if (link.toggle)
    {
        // Without trigger only a rise through 0.5 flips the target. The values 0.2, 0.9, 0.7, 0.1,
        // 0.8 flip it at 0.9 and at 0.8; 0.7 finds toggleState already set. With trigger this edge
        // test is skipped and each message flips.
        if (!link.trigger)
        {
            char const was = link.toggleState;
            link.toggleState = value >= 0.5 ? 1 : 0;
            if (!(value >= 0.5 && !was))
                return;
        }
        // The flip goes by the target's present edited value, not by toggleState, so a change made
        // elsewhere is respected: 0.3 goes to 1, 0.5 goes to 0.
        if (target != nullptr)
            SetTarget(*target, target->GetParameterEdited() < 0.5 ? 1.0 : 0.0);
        return;
    }
    if (link.trigger)
    {
        double v = 0.0;
        if (value >= 0.5)
        {
            // A press sends the link's value for full scale, however hard it was: 0.6 and 1.0 give
            // the same result.
            v = link.GetValue(1.0);
            // The button lets go by itself: the same controller at 0 later.
            char release[4] = {static_cast<char>(0xB0 | (channel & 0x0F)), static_cast<char>(controller & 0xFF), 0, 1};
            ScheduleMIDIEvent(1024, release);
        }
        else
            v = link.GetValue(0.0);
        if (target != nullptr)
            SetTarget(*target, v);
        return;
    }
    double const v = link.GetValue(value);
    if (target == nullptr)
        return;
    if (link.interpolated)
    {
        // Only the edited value is written directly here. The processing value is left to the
        // scheduled event, where SetTarget would set it at once.
        ScheduleAutomationEventEdited(link.targetIndex, v);
        target->SetParameterEdited(v);
    }
    else
        SetTarget(*target, v);
}

// The pressure arrives in params.velocity and is passed on as the link's value.
void MAudioPlugin::ProcessAftertouch(MMIDINoteParams& params)
{
    MMIDIProcessorBase::ProcessAftertouch(params);
    if (!controllersEnabled)
        return;
    Guarded("MAudioPlugin::ProcessAftertouch",
            [&]
            {
                for (int i = 0; i < controllers.GetCount(); ++i)
                {
                    MController& link = *controllers[i];
                    if (link.enabled.IsOn() && link.GetSource() == MMIDIControllerID::Aftertouch &&
                        link.AcceptsChannel(params.channel, controllersSingleChannel != 0))
                        ProcessMIDIController(link, params.velocity, params.channel, MMIDIControllerID::Aftertouch);
                }
            });
}

void MAudioPlugin::ProcessPitchBend(int offset, double position, char channel, double value)
{
    MMIDIProcessorBase::ProcessPitchBend(offset, position, channel, value);
    Guarded("MAudioPlugin::ProcessPitchBend",
            [&]
            {
                if (controllersEnabled)
                    for (int i = 0; i < controllers.GetCount(); ++i)
                    {
                        MController& link = *controllers[i];
                        // Links take values from 0 to 1, so a bend of -1 to 1 is rescaled: -1
                        // gives 0, the centre 0 gives 0.5, and 1 gives 1. The note controllers
                        // below get the bend unscaled.
                        if (link.enabled.IsOn() && link.GetSource() == MMIDIControllerID::PitchBend &&
                            link.AcceptsChannel(channel, controllersSingleChannel != 0))
                            ProcessMIDIController(link, value / 2.0 + 0.5, channel, MMIDIControllerID::PitchBend);
                    }
                // A bend re-evaluates the last note, so it has no effect on note controllers while
                // no note is counted as held. The return leaves only the lambda.
                if (!noteControllersEnabled || heldNoteCount <= 0)
                    return;
                for (int i = 0; i < noteControllers.GetCount(); ++i)
                {
                    MNoteController& nc = *noteControllers[i];
                    if (!nc.enabled.IsOn() || !nc.AcceptsChannel(channel))
                        continue;
                    // These modes react to notes alone. The test depends on the order of the
                    // enumerators, as does the one in ProcessNote's default case.
                    if (nc.mode >= MNoteControllerMode::OnOff && nc.mode <= MNoteControllerMode::SwitchAllOctaves)
                        continue;
                    double ratio = 0.0;
                    if (nc.GetValue(lastNote, value, ratio))
                        ApplyInterpolated(nc.targetIndex, ratio);
                }
            });
}

// Does for note controllers what the interpolated branch does for links. An index outside the
// registry, negative ones included, is ignored, so callers need not check targetIndex.
void MAudioPlugin::ApplyInterpolated(int index, double v)
{
    if (index < 0 || index >= GetAutomationCount())
        return;
    ScheduleAutomationEventEdited(index, v);
    GetAutomaton(index).parameter->SetParameterEdited(v);
}

void MAudioPlugin::ProcessNotePerform(MMIDINoteParams& params, char perform)
{
    if (perform && ArpeggiatorOn(arpeggiator))
    {
        // With an arpeggiator channel above 0 the note is performed directly as well as handed to
        // the arpeggiator; otherwise the arpeggiator alone receives it.
        if (arpeggiator->channel.GetInt() > 0)
            MMIDIProcessorBase::ProcessNotePerform(params, perform);
        arpeggiator->ProcessNotePerformCore(params, perform);
        return;
    }
    MMIDIProcessorBase::ProcessNotePerform(params, perform);
}

void MAudioPlugin::ProcessSustain(int offset, double position, char channel, char down, double value)
{
    if (!ArpeggiatorOn(arpeggiator))
    {
        MMIDIProcessorBase::ProcessSustain(offset, position, channel, down, value);
        return;
    }
    if (arpeggiator->channel.GetInt() > 0)
    {
        MMIDIProcessorBase::ProcessSustain(offset, position, channel, down, value);
        arpeggiator->ProcessSustainCore(offset, position, channel, down, value);
        return;
    }
    // The forwarded pedal is reported as up whatever its real state, while the arpeggiator and
    // this plug-in's own core both get the real one.
    ProcessSustainForward(offset, position, channel, 0, value);
    arpeggiator->ProcessSustainCore(offset, position, channel, down, value);
    ProcessSustainCore(offset, position, channel, down, value);
}

void MAudioPlugin::ProcessNote(MMIDINoteParams& params)
{
    MMIDIProcessorBase::ProcessNote(params);
    bool const on = params.kind == MMIDINoteParams::NoteOn;
    // From here on, whatever is not a note on is treated as a note off.
    if (params.kind == MMIDINoteParams::Pressure)
        return;
    if (on)
        lastNoteOnChannel = params.channel;
    Guarded("MAudioPlugin::ProcessNote",
            [&]
            {
                // The mask keeps key within 0 to 127, so key / 127.0 stays within 0 to 1 and key %
                // 12 is never negative.
                int const key = params.note & 127;
                if (controllersEnabled)
                    for (int i = 0; i < controllers.GetCount(); ++i)
                    {
                        MController& link = *controllers[i];
                        // A link's channel counts from 1 with 0 meaning any, while params.channel
                        // counts from 0: link channel 1 matches params.channel 0.
                        if (!link.enabled.IsOn() || (link.channel != 0 && link.channel != params.channel + 1))
                            continue;
                        int const source = link.GetSource();
                        double v = 0.0;
                        switch (source)
                        {
                        case MMIDIControllerID::Velocity:
                            v = params.velocity;
                            break;
                        case MMIDIControllerID::VelocityOn:
                            // This continue belongs to the for loop, not the switch: a note off
                            // leaves the link's target as it is.
                            if (!on)
                                continue;
                            v = params.velocity;
                            break;
                        case MMIDIControllerID::NoteOnOff:
                            v = on ? 1.0 : 0.0;
                            break;
                        case MMIDIControllerID::NoteIndex:
                            v = key / 127.0;
                            break;
                        case MMIDIControllerID::NoteIndexOn:
                            if (!on)
                                continue;
                            v = key / 127.0;
                            break;
                        // The remaining sources, such as PitchBend and Aftertouch, are served by
                        // their own handlers.
                        default:
                            continue;
                        }
                        ProcessMIDIController(link, v, params.channel, source);
                    }
                if (!noteControllersEnabled)
                    return;
                heldNoteCount += on ? 1 : -1;
                for (int i = 0; i < noteControllers.GetCount(); ++i)
                {
                    MNoteController& nc = *noteControllers[i];
                    if (!nc.enabled.IsOn() || !nc.AcceptsChannel(params.channel))
                        continue;
                    switch (nc.mode)
                    {
                    case MNoteControllerMode::OnOff:
                    case MNoteControllerMode::OnOffAllOctaves:
                    {
                        // Adding 12 before the second remainder brings a negative nc.note into 0
                        // to 11: -1 becomes 11. In the all-octaves mode a note of 60 gives 0 and
                        // so matches keys 48, 60 and 72 alike.
                        bool const match = nc.mode == MNoteControllerMode::OnOff
                                               ? key == nc.note
                                               : key % 12 == ((nc.note % 12) + 12) % 12;
                        if (match)
                            ApplyInterpolated(nc.targetIndex,
                                              on ? nc.maxValue.GetParameterEdited() : nc.value.GetParameterEdited());
                        break;
                    }
                    case MNoteControllerMode::Switch:
                    case MNoteControllerMode::SwitchAllOctaves:
                    {
                        bool const match = nc.mode == MNoteControllerMode::Switch
                                               ? key == nc.note
                                               : key % 12 == ((nc.note % 12) + 12) % 12;
                        MParameter* const target = nc.GetTarget();
                        // Note offs are ignored, so the target keeps its state until the next
                        // matching key.
                        if (on && match && target != nullptr)
                            ApplyInterpolated(nc.targetIndex, target->GetParameterEdited() >= 0.5
                                                                  ? nc.value.GetParameterEdited()
                                                                  : nc.maxValue.GetParameterEdited());
                        break;
                    }
                    case MNoteControllerMode::Velocity:
                    case MNoteControllerMode::VelocityOn:
                    case MNoteControllerMode::VelocityOff:
                    {
                        // Velocity fits both kinds of event, VelocityOn only a note on, and
                        // VelocityOff only a note off.
                        bool const fits = nc.mode == MNoteControllerMode::Velocity ||
                                          (nc.mode == MNoteControllerMode::VelocityOn) == on;
                        if (fits && key >= nc.noteMin && key <= nc.noteMax)
                        {
                            double const v = nc.value.GetParameterEdited();
                            double const m = nc.maxValue.GetParameterEdited();
                            // Velocity blends from value to maxValue: 0.2 and 0.8 at velocity 0.5
                            // give 0.5. A maxValue below value turns the response around.
                            ApplyInterpolated(nc.targetIndex, v + (m - v) * params.velocity);
                        }
                        break;
                    }
                    default:
                        if (nc.mode < MNoteControllerMode::OnOff && on)
                        {
                            double ratio = 0.0;
                            if (nc.GetValue(static_cast<signed char>(key), pitchBend, ratio))
                                ApplyInterpolated(nc.targetIndex, ratio);
                            // Stored even when GetValue declines, since ProcessPitchBend later
                            // evaluates this key with the new bend.
                            lastNote = static_cast<std::int8_t>(key);
                        }
                        break;
                    }
                }
            });
}
