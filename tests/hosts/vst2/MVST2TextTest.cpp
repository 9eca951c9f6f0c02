/*
 * Fixes how text leaves the plugin: eight-bit writing with a length limit, raw byte copies,
 * program names cut from preset paths, and the answers to capability questions. The writers take a
 * limit that does not count the terminator, so a buffer needs one byte more than the limit passed.
 */
#include "vst2/MVST2Text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

// This file's helpers, apart from its neighbours' in a unity build.
namespace MVST2TextTestFile
{

using namespace Vst2;

TEST(Vst2Text, WritesBoundedEightBitWithoutDiacritics)
{
    MStringT<60> text;
    text << "Caf" << MChar(u'\u00E9') << " " << MChar(u'\u00FC') << "ber";
    char buffer[16];
    std::memset(buffer, 0x7F, sizeof(buffer));
    EXPECT_EQ(9, MVST2WriteText(text, buffer, 15));
    EXPECT_STREQ("Cafe uber", buffer);
    std::memset(buffer, 0x7F, sizeof(buffer));
    // Four characters fill indices 0 to 3 and the terminator takes index 4, so index 5 must still
    // hold the 0x7F fill.
    EXPECT_EQ(4, MVST2WriteText(text, buffer, 4));
    EXPECT_STREQ("Cafe", buffer);
    EXPECT_EQ(0x7F, buffer[5]);
    EXPECT_EQ(0, MVST2WriteText(text, buffer, 0));
    // A limit of 0 still writes the terminator, whereas a null buffer is answered with 0.
    EXPECT_EQ(0, buffer[0]);
    EXPECT_EQ(0, MVST2WriteText(text, nullptr, 4));
}

TEST(Vst2Text, BytesAreCopiedUnchangedAndBounded)
{
    char buffer[8];
    // The byte 0xE9 must survive here, unlike in MVST2WriteText, which turns the accented letter
    // into a plain one.
    EXPECT_EQ(3, MVST2WriteBytes("T\xE9x", buffer, 7));
    EXPECT_STREQ("T\xE9x", buffer);
    EXPECT_EQ(7, MVST2WriteBytes("Tarvolin Audio", buffer, 7));
    EXPECT_STREQ("Tarvoli", buffer);
}

TEST(Vst2Text, ProgramNameIsTheLastPartCutAt23)
{
    struct Case
    {
        char const* preset;
        char const* program;
    } cases[] = {
        {"", ""},
        {"Hall", "Hall"},
        {"Factory~Rooms~Small Room", "Small Room"},
        {"Factory~", ""},
        {"A very long preset name without parts", "A very long preset name"},
        {"x~A very long preset name without parts", "A very long preset name"},
    };
    for (Case const& c : cases)
    {
        char buffer[64];
        // The limit of 63 is far above 23, so the cut seen in the long cases comes from
        // MVST2ProgramName and not from the writer.
        MVST2WriteText(MVST2ProgramName(MStringT<60>(c.preset)), buffer, 63);
        EXPECT_STREQ(c.program, buffer) << c.preset;
    }
}

TEST(Vst2Text, CanDoAnswersExactly)
{
    struct Case
    {
        char const* text;
        int plain;    // no MIDI either way
        int withMIDI; // receives and sends
    } cases[] = {
        {"receiveVstEvents", -1, 1},    {"receiveVstEvent", -1, 1},  {"receiveVstMidiEvents", -1, 1},
        {"receiveVstMidiEvent", -1, 1}, {"sendVstEvents", -1, 1},    {"sendVstEvent", -1, 1},
        {"sendVstMidiEvents", -1, 1},   {"sendVstMidiEvent", -1, 1}, {"midiProgramNames", 1, 1},
        {"plugAsChannelInsert", 1, 1},  {"canMono", 1, 1},           {"plugAsSend", 1, 1},
        {"receiveVstTimeInfo", 1, 1},   {"bypass", -1, -1},          {"Bypass", 0, 0},
        {"ReceiveVstEvents", 0, 0},     {"offline", 0, 0},           {"", 0, 0},
    };
    // Three answers are told apart: 1 for yes, -1 for a known text that is refused, and 0 for an
    // unknown one. Matching is case-sensitive, so "bypass" gives -1 but "Bypass" gives 0.
    for (Case const& c : cases)
    {
        EXPECT_EQ(c.plain, MVST2CanDo(c.text, false, false)) << c.text;
        EXPECT_EQ(c.withMIDI, MVST2CanDo(c.text, true, true)) << c.text;
    }
    // The first flag governs the receive texts and the second the send texts.
    EXPECT_EQ(1, MVST2CanDo("receiveVstEvents", true, false));
    EXPECT_EQ(-1, MVST2CanDo("sendVstEvents", true, false));
    EXPECT_EQ(0, MVST2CanDo(nullptr, true, true));
}

} // namespace MVST2TextTestFile
