/*
 * Checks the MIDI byte decoder and the note encoder against each other and against hand-computed
 * values. On the input side, bytes go into a `Recorder`, whose `calls`, `bank` and `lastPosition`
 * show which handler ran and with what scaled value. On the output side, `GenerateNote` builds a
 * message and passes it to the virtual `GenerateMIDIEvent`, which the subclasses here capture or
 * feed back into a decoder. Controller and bank state lasts between messages on one recorder, so
 * the order of the sends matters within a test.
 */
#include "midi/MMIDIProcessor.h"

#include "midi/MIDIRecorder.h"

#include <gtest/gtest.h>

#include <vector>

using MIDITest::Call;
using MIDITest::Recorder;

// One message each into a fresh decoder: what it returns and the one handler
// call it makes (the first recorded call).
TEST(MIDIDecoder, ChannelMessagesReachTheirHandlers)
{
    struct
    {
        std::vector<int> bytes;
        int result;
        const char* what; // null: no call
        int channel;
        // Note, controller or program number, depending on the handler. Channel pressure has no
        // note and is expected as 255, pitch bend as -1.
        int number;
        int kind;
        // Velocity is v / 127, but pressure and plain controllers use (v - 1) / 126 with 0 held at
        // 0: 64 gives 63 / 126 = 0.5, and both 0 and 1 give 0. Bend is (second * 128 + first -
        // 8192) / 8192, so bytes 0, 64 are the centre and 127, 127 stop at 8191 / 8192, just short
        // of 1.
        double value;
    } cases[] = {
        {{0x90, 60, 0}, 1, "note", 0, 60, 0, 0.0},
        {{0x90, 60, 127}, 1, "note", 0, 60, 1, 1.0},
        {{0x80, 60, 64}, 1, "note", 0, 60, 0, 64 / 127.0},
        {{0x9F, 0x83, 0x90}, 1, "note", 15, 3, 1, 16 / 127.0}, // data bytes lose their top bit
        {{0xA2, 60, 127}, 1, "pressure", 2, 60, 2, 1.0},       // 127 reaches full pressure
        {{0xA2, 60, 64}, 1, "pressure", 2, 60, 2, 0.5},
        {{0xA2, 60, 1}, 1, "pressure", 2, 60, 2, 0.0},
        {{0xA2, 60, 0}, 1, "pressure", 2, 60, 2, 0.0},
        {{0xD5, 127}, 1, "pressure", 5, 255, 2, 1.0},
        {{0xE0, 0, 64}, 1, "bend", 0, -1, -1, 0.0},
        {{0xE0, 127, 127}, 1, "bend", 0, -1, -1, 8191 / 8192.0},
        {{0xE3, 0, 0}, 1, "bend", 3, -1, -1, -1.0},
        {{0xC4, 9}, 0, "program", 4, 9, -1, 0.0},
        {{0xB1, 33, 5}, 0, "controller", 1, 33, -1, 4 / 126.0}, // no MSB before: a plain controller
        {{0xB0, 20, 1}, 0, "controller", 0, 20, -1, 0.0},
        {{0xB0, 7, 127}, 1, "controller", 0, 7, -1, 1.0},
        {{0xF8}, 0, nullptr, 0, 0, 0, 0.0},
        {{0xF0, 0x7E, 0x7F}, 0, nullptr, 0, 0, 0, 0.0},
        {{0x40, 0x40}, 0, nullptr, 0, 0, 0, 0.0},
    };
    for (const auto& c : cases)
    {
        Recorder r;
        // Zero-filled so that two-byte messages such as program change still hand over a defined
        // third byte.
        char message[3] = {};
        for (size_t i = 0; i < c.bytes.size() && i < 3; ++i)
            message[i] = static_cast<char>(c.bytes[i]);
        SCOPED_TRACE(testing::Message() << "status " << std::hex << c.bytes[0]);
        r.calls.clear();
        EXPECT_EQ(r.ProcessMIDIEvent(0, message), c.result);
        if (c.what == nullptr)
        {
            EXPECT_TRUE(r.calls.empty());
            continue;
        }
        // Has to stop the test here, since `front()` on an empty vector is undefined.
        ASSERT_FALSE(r.calls.empty());
        const Call& call = r.calls.front();
        EXPECT_EQ(call.what, c.what);
        EXPECT_EQ(call.channel, c.channel);
        EXPECT_EQ(call.number, c.number);
        EXPECT_EQ(call.kind, c.kind);
        EXPECT_DOUBLE_EQ(call.value, c.value);
    }
}

TEST(MIDIDecoder, FourteenBitControllerPairs)
{
    Recorder r;
    EXPECT_EQ(r.Send({0xB1, 1, 64}), 0);
    r.Send({0xB1, 33, 0});
    ASSERT_EQ(r.calls.size(), 2u);
    EXPECT_EQ(r.calls[0].number, 1);
    EXPECT_DOUBLE_EQ(r.calls[0].value, 0.5);
    // Controller 33 is 1 + 32, the LSB partner of controller 1, so the completed pair is reported
    // under number 1.
    EXPECT_EQ(r.calls[1].number, 1);
    // The pair scales like a single byte, with 1 as zero: (64 * 128 + 0 - 1) / (16383 - 1) = 8191
    // / 16382 = 0.5, the same as the MSB alone gave.
    EXPECT_DOUBLE_EQ(r.calls[1].value, (64 * 128 - 1) / 16382.0);
    // The pair is used once: the next LSB is a controller of its own.
    r.Send({0xB1, 33, 127});
    EXPECT_EQ(r.calls[2].number, 33);
    EXPECT_DOUBLE_EQ(r.calls[2].value, 1.0);
    // The full 14-bit range reaches 1.
    r.Send({0xB1, 2, 127});
    r.Send({0xB1, 34, 127});
    // Index 3 is the MSB reported on its own; index 4 is the pair, (127 * 128 + 127 - 1) / 16382 =
    // 1.
    EXPECT_EQ(r.calls[4].number, 2);
    EXPECT_DOUBLE_EQ(r.calls[4].value, 1.0);
}

TEST(MIDIDecoder, BankSelectKeepsTheRawValuePerChannel)
{
    Recorder r;
    r.Send({0xB2, 0, 5});
    EXPECT_EQ(r.bank[2], 5);
    r.Send({0xB3, 0, 1});
    r.Send({0xB3, 32, 3});
    // 1 * 128 + 3 = 131, a plain integer without the scaling other controllers get.
    EXPECT_EQ(r.bank[3], 131);
    EXPECT_EQ(r.bank[2], 5);
}

TEST(MIDIDecoder, PositionInBeatsFromTheSampleOffset)
{
    Recorder r;
    r.midiState.tempo = 120.0;
    r.midiState.sampleRate = 44100.0;
    r.midiState.position = 16.0;
    r.Send({0x90, 60, 100}, 44100);
    // 44100 samples are one second, or two beats at 120 BPM: 16 + 2 = 18. The next message at
    // 11025 gives 16 + 0.5, counted from the block position again and not from the previous
    // message.
    EXPECT_DOUBLE_EQ(r.lastPosition, 18.0);
    r.Send({0x80, 60, 100}, 11025);
    EXPECT_DOUBLE_EQ(r.lastPosition, 16.5);
}

TEST(MIDIDecoder, DefaultTransport)
{
    MMIDIProcessor p;
    EXPECT_EQ(p.midiState.tempo, 120.0);
    EXPECT_EQ(p.midiState.position, 0.0);
    EXPECT_EQ(p.midiState.sampleRate, 48000.0);
    EXPECT_EQ(p.midiState.timeSignatureNumerator, 4);
    EXPECT_EQ(p.midiState.timeSignatureDenominator, 4);
    EXPECT_EQ(p.midiState.flags, 0);
}

namespace
{
struct Sent
{
    int offset;
    std::vector<int> bytes;
};

class Output : public MMIDIOutBase
{
public:
    std::vector<Sent> sent;
    // Reads four bytes, so the message must hold at least that many. The casts through `unsigned
    // char` keep a status such as 0x93 positive where `char` is signed; otherwise it would compare
    // as -109.
    void GenerateMIDIEvent(int offset, char* message) override
    {
        sent.push_back({offset,
                        {static_cast<unsigned char>(message[0]), static_cast<unsigned char>(message[1]),
                         static_cast<unsigned char>(message[2]), static_cast<unsigned char>(message[3])}});
    }
};
} // namespace

TEST(MIDIOutput, GenerateNoteBuildsTheMessage)
{
    Output out;
    out.GenerateNote(12, 3, 64, 1.0, 1);
    out.GenerateNote(13, 15, 0, 0.5, 0);
    out.GenerateNote(14, 0, 60, 1.2, 1); // held to 127, never a status byte
    ASSERT_EQ(out.sent.size(), 3u);
    EXPECT_EQ(out.sent[0].offset, 12);
    EXPECT_EQ(out.sent[0].bytes, (std::vector<int>{0x93, 64, 127, 1}));
    // The status is 0x80 plus channel 15, and 0.5 * 127 = 63.5 rounds up to 64.
    EXPECT_EQ(out.sent[1].bytes, (std::vector<int>{0x8F, 0, 64, 1}));
    EXPECT_EQ(out.sent[2].bytes, (std::vector<int>{0x90, 60, 127, 1}));
}

// What the encoder writes, the decoder reads back as the same note.
TEST(MIDIOutput, GeneratedNotesDecodeBack)
{
    struct Loop : public Output
    {
        Recorder decoder;
        void GenerateMIDIEvent(int offset, char* message) override { decoder.ProcessMIDIEvent(offset, message); }
    } loop;
    // 100 / 127 falls exactly on a 7-bit velocity step, so it survives the trip; a value between
    // two steps would come back rounded.
    loop.GenerateNote(0, 9, 72, 100 / 127.0, 1);
    loop.GenerateNote(0, 9, 72, 0.0, 0);
    const std::vector<Call> notes = loop.decoder.Notes();
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0].channel, 9);
    EXPECT_EQ(notes[0].number, 72);
    EXPECT_EQ(notes[0].kind, 1);
    EXPECT_DOUBLE_EQ(notes[0].value, 100 / 127.0);
    EXPECT_EQ(notes[1].kind, 0);
}
