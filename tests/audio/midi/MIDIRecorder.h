/*
 * Turns raw MIDI bytes into a list of handler calls that a test can compare. Send passes a message
 * to the inherited decoder, which calls the virtual handlers; each override appends a Call to the
 * shared list first and then runs the base handler, so a handler that triggers another appears
 * ahead of it. ProcessNote is the exception: it records the call and its position and stops there.
 * The list grows until a test clears it.
 */
#pragma once

#include "midi/MMIDIProcessor.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace MIDITest
{

// One handler call as a recorder saw it.
struct Call
{
    std::string what; // "note", "pressure", "controller", "program", "bend", "volume", "pan", ...
    // A handler without a value for a field leaves the default, so -1 reads as "not reported".
    int channel = -1;
    int number = -1; // note, controller or program
    int kind = -1;
    double value = 0.0;
    int noteCount = -1;
    int channelCount = -1;
    bool heldBack = false;
};

// A decoder that records the handlers it reaches and passes each call on
// to the base behaviour.
class Recorder : public MMIDIProcessor
{
public:
    std::vector<Call> calls;

    int Send(std::initializer_list<int> bytes, int offset = 0)
    {
        std::vector<char> message;
        for (int b : bytes)
            message.push_back(static_cast<char>(b));
        // Both pads and cuts to three bytes: {0xC0, 5} becomes C0 05 00, so the decoder can read
        // two data bytes whatever the test wrote.
        message.resize(3, 0);
        return ProcessMIDIEvent(offset, message.data());
    }

    // Returns copies, which stay valid after the test clears calls.
    std::vector<Call> Notes() const
    {
        std::vector<Call> notes;
        for (const Call& c : calls)
            if (c.what == "note")
                notes.push_back(c);
        return notes;
    }

    void ProcessNote(MMIDINoteParams& p) override
    {
        // Copies the counts as they stand in p at this moment; later events do not alter the
        // entry.
        calls.push_back({"note", p.channel, p.note, p.kind, p.velocity, p.noteCount, p.channelCount, p.heldBack});
        lastPosition = p.position;
    }
    void ProcessAftertouch(MMIDINoteParams& p) override
    {
        calls.push_back({"pressure", p.channel, p.note, p.kind, p.velocity});
        MMIDIProcessor::ProcessAftertouch(p);
    }
    bool ProcessMIDIController(int offset, double position, char channel, char controller, double value) override
    {
        // Without the detour through unsigned char, controller 200 would read as -56 where char is
        // signed.
        calls.push_back({"controller", channel, static_cast<unsigned char>(controller), -1, value});
        return MMIDIProcessor::ProcessMIDIController(offset, position, channel, controller, value);
    }
    void ProcessProgramChange(int offset, double position, char channel, char program) override
    {
        calls.push_back({"program", channel, program});
        MMIDIProcessor::ProcessProgramChange(offset, position, channel, program);
    }
    void ProcessPitchBend(int offset, double position, char channel, double value) override
    {
        calls.push_back({"bend", channel, -1, -1, value});
        MMIDIProcessor::ProcessPitchBend(offset, position, channel, value);
    }
    void ProcessVolume(int offset, double position, char channel, double value) override
    {
        calls.push_back({"volume", channel, -1, -1, value});
        MMIDIProcessor::ProcessVolume(offset, position, channel, value);
    }
    void ProcessPanorama(int offset, double position, char channel, double value) override
    {
        calls.push_back({"pan", channel, -1, -1, value});
        MMIDIProcessor::ProcessPanorama(offset, position, channel, value);
    }
    void ProcessSustain(int offset, double position, char channel, char down, double value) override
    {
        // For a pedal, kind holds the down state instead of a note kind.
        calls.push_back({"sustain", channel, -1, down, value});
        MMIDIProcessor::ProcessSustain(offset, position, channel, down, value);
    }
    void ProcessAllNotesOff(int offset, double position) override
    {
        calls.push_back({"allnotesoff"});
        MMIDIProcessor::ProcessAllNotesOff(offset, position);
    }
    void ProcessPanic() override
    {
        calls.push_back({"panic"});
        MMIDIProcessor::ProcessPanic();
    }
    void ClearMIDI() override
    {
        calls.push_back({"clear"});
        MMIDIProcessor::ClearMIDI();
    }

    // Position of the latest note; -1.0 until one arrives.
    double lastPosition = -1.0;
};

} // namespace MIDITest
