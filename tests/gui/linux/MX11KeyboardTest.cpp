// Keysyms to the framework's keys: every named key of the key table, the
// keypad with and without NumLock, letters, digits and symbols by their
// unshifted character, and keys that have no code of ours.
#include "linux/MX11Keyboard.h"

#include <gtest/gtest.h>

#include <xkbcommon/xkbcommon-keysyms.h>

#include <cstring>
#include <vector>

namespace MX11KeyboardTest
{
// One key as Decode receives it (live, plain, typed) and the four answers expected. Where valid is
// false the other expectations are zero or false, so an unknown key must leave no partial result.
struct Row
{
    char const* name;
    // The keysym with the modifiers in effect, while plain is the one without them. Keypad 7 under
    // NumLock has KP_7 here and KP_Home in plain, and its code 263 follows from this one; with
    // KP_Home in both the code is 1.
    std::uint32_t live;
    std::uint32_t plain;
    // The code point the key typed, 0 for none. A value such as 0x1F600 does not fit the 16 bits
    // of character, and its row expects an invalid key.
    std::uint32_t typed;
    bool valid;
    // Letters are expected under their capital and digits under the digit, whatever Shift does:
    // 'a' and 'A' both give 'A', and '!' typed on the 1 key gives '1'.
    std::int32_t code;
    // Not simply a copy of typed: BackSpace, Escape and Delete type 8, 27 and 127 but expect 0,
    // while Shift+Tab types nothing and expects 9. Ctrl+a keeps its control character 1.
    std::uint16_t character;
    // Stays set when Shift makes the key type a symbol; a keypad digit leaves it clear although it
    // types the same character.
    bool digit;
};

// The key table as the framework defines it, written out by hand.
Row const Rows[] = {
    {"Home", XKB_KEY_Home, XKB_KEY_Home, 0, true, 1, 0, false},
    {"keypad Home (NumLock off)", XKB_KEY_KP_Home, XKB_KEY_KP_Home, 0, true, 1, 0, false},
    {"End", XKB_KEY_End, XKB_KEY_End, 0, true, 4, 0, false},
    {"Insert", XKB_KEY_Insert, XKB_KEY_Insert, 0, true, 5, 0, false},
    {"BackSpace", XKB_KEY_BackSpace, XKB_KEY_BackSpace, 8, true, 8, 0, false},
    {"Tab", XKB_KEY_Tab, XKB_KEY_Tab, 9, true, 9, 9, false},
    {"Shift+Tab", XKB_KEY_ISO_Left_Tab, XKB_KEY_Tab, 0, true, 9, 9, false},
    {"Prior", XKB_KEY_Prior, XKB_KEY_Prior, 0, true, 11, 0, false},
    {"Next", XKB_KEY_Next, XKB_KEY_Next, 0, true, 12, 0, false},
    {"Return", XKB_KEY_Return, XKB_KEY_Return, 13, true, 13, 13, false},
    {"keypad Enter", XKB_KEY_KP_Enter, XKB_KEY_KP_Enter, 13, true, 13, 13, false},
    {"Escape", XKB_KEY_Escape, XKB_KEY_Escape, 27, true, 27, 0, false},
    {"Left", XKB_KEY_Left, XKB_KEY_Left, 0, true, 28, 0, false},
    {"Right", XKB_KEY_Right, XKB_KEY_Right, 0, true, 29, 0, false},
    {"Up", XKB_KEY_Up, XKB_KEY_Up, 0, true, 30, 0, false},
    {"Down", XKB_KEY_Down, XKB_KEY_Down, 0, true, 31, 0, false},
    {"space", XKB_KEY_space, XKB_KEY_space, 32, true, 32, 32, false},
    {"Help", XKB_KEY_Help, XKB_KEY_Help, 0, true, 114, 0, false},
    {"Delete", XKB_KEY_Delete, XKB_KEY_Delete, 127, true, 127, 0, false},
    {"keypad 0 (NumLock on)", XKB_KEY_KP_0, XKB_KEY_KP_Insert, '0', true, 256, '0', false},
    {"keypad 7 (NumLock on)", XKB_KEY_KP_7, XKB_KEY_KP_Home, '7', true, 263, '7', false},
    {"keypad 9 (NumLock on)", XKB_KEY_KP_9, XKB_KEY_KP_Prior, '9', true, 265, '9', false},
    {"keypad multiply", XKB_KEY_KP_Multiply, XKB_KEY_KP_Multiply, '*', true, 266, '*', false},
    {"keypad add", XKB_KEY_KP_Add, XKB_KEY_KP_Add, '+', true, 267, '+', false},
    {"keypad subtract", XKB_KEY_KP_Subtract, XKB_KEY_KP_Subtract, '-', true, 268, '-', false},
    {"keypad decimal", XKB_KEY_KP_Decimal, XKB_KEY_KP_Delete, '.', true, 269, '.', false},
    {"keypad divide", XKB_KEY_KP_Divide, XKB_KEY_KP_Divide, '/', true, 270, '/', false},
    {"F1", XKB_KEY_F1, XKB_KEY_F1, 0, true, 300, 0, false},
    {"F12", XKB_KEY_F12, XKB_KEY_F12, 0, true, 311, 0, false},
    {"Print", XKB_KEY_Print, XKB_KEY_Print, 0, true, 321, 0, false},
    {"a", XKB_KEY_a, XKB_KEY_a, 'a', true, 'A', 'a', false},
    {"Shift+a", XKB_KEY_A, XKB_KEY_a, 'A', true, 'A', 'A', false},
    {"Ctrl+a (a control character typed)", XKB_KEY_a, XKB_KEY_a, 1, true, 'A', 1, false},
    {"main-row 1", XKB_KEY_1, XKB_KEY_1, '1', true, '1', '1', true},
    {"Shift+1 is the 1 key typing !", XKB_KEY_exclam, XKB_KEY_1, '!', true, '1', '!', true},
    {"minus", XKB_KEY_minus, XKB_KEY_minus, '-', true, '-', '-', false},
    {"e acute", XKB_KEY_eacute, XKB_KEY_eacute, 0xe9, true, 0xe9, 0xe9, false},
    {"F13 has no entry and no character", XKB_KEY_F13, XKB_KEY_F13, 0, false, 0, 0, false},
    {"Shift alone", XKB_KEY_Shift_L, XKB_KEY_Shift_L, 0, false, 0, 0, false},
    {"a character beyond one UTF-16 unit", 0x1000000 + 0x1F600, 0x1000000 + 0x1F600, 0x1F600, false, 0, 0, false},
    {"no keysym", XKB_KEY_NoSymbol, XKB_KEY_NoSymbol, 0, false, 0, 0, false},
};
} // namespace MX11KeyboardTest

TEST(X11KeyDecoder, KeysymsGiveTheKeyTableAndCharacters)
{
    for (MX11KeyboardTest::Row const& row : MX11KeyboardTest::Rows)
    {
        // The checks below do not stop at a failure, so the row's name is attached to their
        // messages.
        SCOPED_TRACE(row.name);
        MX11Key const key = MX11KeyDecoder::Decode(row.live, row.plain, row.typed);
        EXPECT_EQ(key.Valid, row.valid);
        EXPECT_EQ(key.Code, row.code);
        EXPECT_EQ(key.Character, row.character);
        EXPECT_EQ(key.MainRowDigit, row.digit);
    }
}

// Typed text becomes UTF-16 units: a character beyond the basic plane as
// its surrogate pair, a composed text in order, never half a pair.
TEST(X11KeyDecoder, TypedTextBecomesUnitsWithSurrogatePairs)
{
    struct Case
    {
        char const* name;
        char const* utf8;
        std::vector<std::uint16_t> units;
        // The single unit when the text is exactly one unit long; 0 for no text, for two
        // characters and for a surrogate pair.
        std::uint16_t character;
    } const cases[] = {
        {"e acute", "\xc3\xa9", {0xe9}, 0xe9},
        {"G clef", "\xf0\x9d\x84\x9e", {0xd834, 0xdd1e}, 0},
        {"two characters", "a\xc3\x9f", {'a', 0xdf}, 0},
        {"nothing", "", {}, 0},
        {"seven then a pair: the pair does not fit", "abcdefg\xf0\x9d\x84\x9e", {'a', 'b', 'c', 'd', 'e', 'f', 'g'}, 0},
    };
    for (Case const& c : cases)
    {
        // The key starts with 'a' as its character, so the row without text also shows that
        // SetTyped drops the earlier result.
        MX11Key key = MX11KeyDecoder::Decode(XKB_KEY_a, XKB_KEY_a, 'a');
        // The length is in bytes, not characters: 2 for e acute, 4 for the G clef.
        MX11KeyDecoder::SetTyped(key, c.utf8, int(std::strlen(c.utf8)));
        // UnitCount bounds the comparison. In the last row the pair would need units eight and
        // nine, so both halves are dropped and the count stays 7.
        EXPECT_EQ(c.units, std::vector<std::uint16_t>(key.Units, key.Units + key.UnitCount)) << c.name;
        EXPECT_EQ(c.character, key.Character) << c.name;
    }
}
