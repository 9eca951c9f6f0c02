/*
 * Splits a raw channel message into status, channel and data bytes, scales the data and passes it
 * to the inherited handlers, which do the forwarding and counting. Between calls it remembers the
 * last coarse controller, so that a fine half arriving later can be joined to it. The MIDI lock is
 * held for the whole decode and taken again inside the handlers, so one thread must be able to
 * take it repeatedly.
 */
#include "midi/MMIDIProcessor.h"

#include "runtime/MException.h"
#include "threads/MLock.h"

MMIDIProcessor::MMIDIProcessor()
{
    midiState.tempo = 120.0;
    midiState.position = 0.0;
    midiState.sampleRate = 48000.0;
}

int MMIDIProcessor::ProcessMIDIEvent(int sampleOffset, char* message)
{
    int result = 0;
    const bool completed = MCatchAll(
        "MMIDIProcessor::ProcessMIDIEvent",
        [&]
        {
            MLockerT<1> lock(midiLock);
            // Where char is signed, 0x90 would read as negative without this cast and be dropped
            // as a data byte.
            const int status = static_cast<unsigned char>(message[0]);
            if (status < 0x80 || status > 0xEF)
                return;
            const char channel = static_cast<char>(status & 0x0F);
            // Tempo over samples per minute is beats per sample: at tempo 120 and rate 48000, an
            // offset of 24000 adds 1.0 to the block's start position.
            const double position = sampleOffset * midiState.tempo / (midiState.sampleRate * 60.0) + midiState.position;
            auto data = [&](int i)
            {
                return static_cast<unsigned char>(message[i]) & 0x7F;
            };
            // 7-bit values: 0 and 1 give 0, 127 gives 1.
            auto seven = [](int v)
            {
                return v > 0 ? (v - 1) / 126.0 : 0.0;
            };

            MMIDINoteParams params;
            params.sampleOffset = sampleOffset;
            params.position = position;
            params.channel = channel;
            switch (status & 0xF0)
            {
            case 0x80:
            case 0x90:
                params.note = static_cast<std::uint8_t>(data(1));
                params.velocity = data(2) / 127.0;
                // A note on with velocity 0 is a note off, as MIDI defines it.
                params.kind =
                    (status & 0xF0) == 0x90 && data(2) != 0 ? MMIDINoteParams::NoteOn : MMIDINoteParams::NoteOff;
                ProcessNotePerform(params, 1);
                result = 1;
                break;
            case 0xA0:
                params.note = static_cast<std::uint8_t>(data(1));
                params.kind = MMIDINoteParams::Pressure;
                params.velocity = seven(data(2));
                ProcessAftertouch(params);
                result = 1;
                break;
            case 0xB0:
            {
                const int number = data(1);
                const int v = data(2);
                int reported;
                int raw;
                double value;
                // Controllers 32 to 63 can carry the fine half of 0 to 31, joined only when its
                // coarse half was the last one seen. Controller 1 with 64, then 33 with 0, gives w
                // = 8192 and 8191 / 16382 = 0.5, reported as controller 1.
                if (number >= 32 && number <= 63 && number - 32 == lastController)
                {
                    const int w = lastControllerValue * 128 + v;
                    value = w > 0 ? (w - 1) / 16382.0 : 0.0;
                    reported = number - 32;
                    raw = w;
                    // The pair is used up, so another fine value without a new coarse one goes out
                    // under its own number.
                    lastController = 255;
                }
                else
                {
                    value = seven(v);
                    reported = number;
                    raw = v;
                    if (number <= 31)
                    {
                        lastController = static_cast<std::uint8_t>(number);
                        lastControllerValue = static_cast<std::uint8_t>(v);
                    }
                }
                if (reported == 0)
                    bank[static_cast<int>(channel)] = raw;
                result =
                    ProcessMIDIController(sampleOffset, position, channel, static_cast<char>(reported), value) ? 1 : 0;
                break;
            }
            case 0xC0:
                ProcessProgramChange(sampleOffset, position, channel, static_cast<char>(data(1)));
                break;
            case 0xD0:
                // 255 lies outside the 128 notes and marks pressure that belongs to the whole
                // channel.
                params.note = 255;
                params.kind = MMIDINoteParams::Pressure;
                params.velocity = seven(data(1));
                ProcessAftertouch(params);
                result = 1;
                break;
            case 0xE0:
            {
                // The low seven bits come first. The centre 8192 gives 0, the lowest value 0 gives
                // -1.0 and the highest, 16383, gives 8191 / 8192, just short of 1.
                const int bend = (data(2) << 7 | data(1)) - 8192;
                ProcessPitchBend(sampleOffset, position, channel, bend / 8192.0);
                result = 1;
                break;
            }
            default:
                break;
            }
        });
    return completed ? result : 0;
}
