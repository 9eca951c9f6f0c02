/*
 * Turns X keycodes into the framework's key codes and typed UTF-16 units. Server events reach the
 * xkb state through HandleEvent; Decode reads keysyms from that state and passes them to the
 * stateless MX11KeyDecoder, and DecodePress adds compose sequences and text beyond one unit. Load
 * replaces keymap and state as a pair, and without a state both decoding methods return an invalid
 * key. Feed each press to DecodePress once, because it advances the compose state; Decode changes
 * nothing and suits releases.
 */
#include "MX11Keyboard.h"

#include <cstdlib>

#include "text/MEncoding.h"

// xcb's XKB header names a member "explicit", a C++ keyword.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit
#include <xkbcommon/xkbcommon-compose.h>
#include <xkbcommon/xkbcommon-keysyms.h>
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

namespace MX11KeyboardDetail
{
// What a named key sends: its code, and whether a press also types a
// character (fixed, or the one the key types).
struct NamedKey
{
    std::uint32_t keysym;
    std::int32_t code;
    // Fixed sends the entry's own character whatever the modifiers; Typed sends what the modifiers
    // make, and its character field is not read.
    enum Send : std::uint8_t
    {
        None,
        Fixed,
        Typed
    } send;
    std::uint16_t character;
};

// Several keysyms may share a code: Home and KP_Home both give 1. Keypad digits have codes of
// their own, 256 to 265, apart from the main row's character codes. Each keysym stands here once,
// so the order of entries does not matter.
constexpr NamedKey NamedKeys[] = {
    {XKB_KEY_Home, 1, NamedKey::None, 0},          {XKB_KEY_KP_Home, 1, NamedKey::None, 0},
    {XKB_KEY_Begin, 1, NamedKey::None, 0},         {XKB_KEY_End, 4, NamedKey::None, 0},
    {XKB_KEY_KP_End, 4, NamedKey::None, 0},        {XKB_KEY_Insert, 5, NamedKey::None, 0},
    {XKB_KEY_KP_Insert, 5, NamedKey::None, 0},     {XKB_KEY_BackSpace, 8, NamedKey::None, 0},
    {XKB_KEY_Tab, 9, NamedKey::Fixed, 9},          {XKB_KEY_ISO_Left_Tab, 9, NamedKey::Fixed, 9},
    {XKB_KEY_Prior, 11, NamedKey::None, 0},        {XKB_KEY_KP_Prior, 11, NamedKey::None, 0},
    {XKB_KEY_Next, 12, NamedKey::None, 0},         {XKB_KEY_KP_Next, 12, NamedKey::None, 0},
    {XKB_KEY_Return, 13, NamedKey::Fixed, 13},     {XKB_KEY_KP_Enter, 13, NamedKey::Typed, 0},
    {XKB_KEY_Escape, 27, NamedKey::None, 0},       {XKB_KEY_Left, 28, NamedKey::None, 0},
    {XKB_KEY_KP_Left, 28, NamedKey::None, 0},      {XKB_KEY_Right, 29, NamedKey::None, 0},
    {XKB_KEY_KP_Right, 29, NamedKey::None, 0},     {XKB_KEY_Up, 30, NamedKey::None, 0},
    {XKB_KEY_KP_Up, 30, NamedKey::None, 0},        {XKB_KEY_Down, 31, NamedKey::None, 0},
    {XKB_KEY_KP_Down, 31, NamedKey::None, 0},      {XKB_KEY_space, 32, NamedKey::Fixed, 32},
    {XKB_KEY_Help, 114, NamedKey::None, 0},        {XKB_KEY_Delete, 127, NamedKey::None, 0},
    {XKB_KEY_KP_Delete, 127, NamedKey::None, 0},   {XKB_KEY_KP_0, 256, NamedKey::Typed, 0},
    {XKB_KEY_KP_1, 257, NamedKey::Typed, 0},       {XKB_KEY_KP_2, 258, NamedKey::Typed, 0},
    {XKB_KEY_KP_3, 259, NamedKey::Typed, 0},       {XKB_KEY_KP_4, 260, NamedKey::Typed, 0},
    {XKB_KEY_KP_5, 261, NamedKey::Typed, 0},       {XKB_KEY_KP_6, 262, NamedKey::Typed, 0},
    {XKB_KEY_KP_7, 263, NamedKey::Typed, 0},       {XKB_KEY_KP_8, 264, NamedKey::Typed, 0},
    {XKB_KEY_KP_9, 265, NamedKey::Typed, 0},       {XKB_KEY_KP_Multiply, 266, NamedKey::Typed, 0},
    {XKB_KEY_KP_Add, 267, NamedKey::Typed, 0},     {XKB_KEY_KP_Subtract, 268, NamedKey::Typed, 0},
    {XKB_KEY_KP_Decimal, 269, NamedKey::Typed, 0}, {XKB_KEY_KP_Divide, 270, NamedKey::Typed, 0},
    {XKB_KEY_F1, 300, NamedKey::None, 0},          {XKB_KEY_F2, 301, NamedKey::None, 0},
    {XKB_KEY_F3, 302, NamedKey::None, 0},          {XKB_KEY_F4, 303, NamedKey::None, 0},
    {XKB_KEY_F5, 304, NamedKey::None, 0},          {XKB_KEY_F6, 305, NamedKey::None, 0},
    {XKB_KEY_F7, 306, NamedKey::None, 0},          {XKB_KEY_F8, 307, NamedKey::None, 0},
    {XKB_KEY_F9, 308, NamedKey::None, 0},          {XKB_KEY_F10, 309, NamedKey::None, 0},
    {XKB_KEY_F11, 310, NamedKey::None, 0},         {XKB_KEY_F12, 311, NamedKey::None, 0},
    {XKB_KEY_Print, 321, NamedKey::None, 0},
};

NamedKey const* FindNamed(std::uint32_t keysym)
{
    for (NamedKey const& entry : NamedKeys)
        if (entry.keysym == keysym)
            return &entry;
    return nullptr;
}

// 0 stands for "no character". U+00E9 passes unchanged, while U+1F600 and lone surrogates give 0.
std::uint16_t OneUnit(std::uint32_t c)
{
    return c > 0 && c <= 0xffff && !(c >= 0xd800 && c < 0xe000) ? std::uint16_t(c) : 0;
}

// The locale whose compose table applies, as the C library would choose it.
char const* ComposeLocale()
{
    // An empty variable counts as unset: with LC_ALL empty, LC_CTYPE unset and LANG set to
    // de_DE.UTF-8, the last one is returned. The pointer refers to the environment itself and must
    // not be freed.
    for (char const* name : {"LC_ALL", "LC_CTYPE", "LANG"})
        if (char const* value = std::getenv(name); value != nullptr && value[0] != 0)
            return value;
    return "C";
}
} // namespace MX11KeyboardDetail

MX11Key MX11KeyDecoder::Decode(std::uint32_t live, std::uint32_t plain, std::uint32_t typed)
{
    namespace D = MX11KeyboardDetail;
    MX11Key key;
    // The live keysym goes first so that NumLock counts: KP_7 over a plain KP_Home gives code 263,
    // and KP_Home itself gives 1. The plain keysym still finds a named key whose modified keysym
    // is not in the table.
    D::NamedKey const* named = D::FindNamed(live);
    if (named == nullptr)
        named = D::FindNamed(plain);
    if (named != nullptr)
    {
        key.Valid = true;
        key.Code = named->code;
        if (named->send == D::NamedKey::Fixed)
            key.Character = named->character;
        else if (named->send == D::NamedKey::Typed)
            key.Character = D::OneUnit(typed);
        if (key.Character != 0)
        {
            key.Units[0] = key.Character;
            key.UnitCount = 1;
        }
        // Named keys leave here without MainRowDigit, so keypad digits do not carry it.
        return key;
    }
    // The code comes from the plain keysym, so held modifiers do not change it between press and
    // release. A keysym without a single UTF-16 unit, such as a dead key, leaves the key invalid.
    std::uint16_t const c = D::OneUnit(xkb_keysym_to_utf32(plain));
    if (c == 0)
        return key;
    key.Valid = true;
    // 'a' (97) becomes 65; a letter outside a to z, such as U+00E9, keeps its value.
    key.Code = c >= 'a' && c <= 'z' ? c - 32 : c;
    // May be 0 while the key stays valid, for instance when the modifiers make a character beyond
    // the basic plane; DecodePress fills in the units then.
    key.Character = D::OneUnit(typed);
    // Judged by the first level: where a layout has '&' there and the digit under Shift, the flag
    // stays false.
    key.MainRowDigit = c >= '0' && c <= '9';
    if (key.Character != 0)
    {
        key.Units[0] = key.Character;
        key.UnitCount = 1;
    }
    return key;
}

void MX11KeyDecoder::SetTyped(MX11Key& key, char const* utf8, int bytes)
{
    MStringT<60> const text = MEncoding::UTF8Codec::DecodeText(utf8, bytes);
    // 8 is the size of Units; text beyond it is dropped.
    int const count = text.GetLength() < 8 ? text.GetLength() : 8;
    key.UnitCount = 0;
    for (int i = 0; i < count; ++i)
        key.Units[key.UnitCount++] = std::uint16_t(text[i]);
    // A pair cut at the end of the room goes as a whole or not at all.
    if (key.UnitCount > 0 && key.Units[key.UnitCount - 1] >= 0xd800 && key.Units[key.UnitCount - 1] < 0xdc00)
        --key.UnitCount;
    // U+00E9 gives one unit and the same Character. U+1F600 gives the units D83D and DE00 and
    // Character 0, so callers must go by UnitCount to see whether text was typed.
    key.Character = key.UnitCount == 1 ? key.Units[0] : 0;
}

// Each early return leaves state null, so IsValid is false, and the null members tell the
// destructor what there is to free.
MX11Keyboard::MX11Keyboard(xcb_connection_t* connection) : connection(connection)
{
    namespace D = MX11KeyboardDetail;
    std::uint8_t eventBase = 0;
    if (xkb_x11_setup_xkb_extension(connection, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                    XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, &eventBase, nullptr) == 0)
        return;
    firstEvent = eventBase;
    context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    if (context == nullptr)
        return;
    // A missing compose table is no failure: compose stays null and presses are decoded without
    // sequences.
    composeTable = xkb_compose_table_new_from_locale(context, D::ComposeLocale(), XKB_COMPOSE_COMPILE_NO_FLAGS);
    if (composeTable != nullptr)
        compose = xkb_compose_state_new(composeTable, XKB_COMPOSE_STATE_NO_FLAGS);
    // Must come before Load, which reads the keymap and the state of this device.
    device = xkb_x11_get_core_keyboard_device_id(connection);
    if (device < 0 || !Load())
        return;
    std::uint16_t const events =
        XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY | XCB_XKB_EVENT_TYPE_MAP_NOTIFY | XCB_XKB_EVENT_TYPE_STATE_NOTIFY;
    std::uint16_t const mapParts = XCB_XKB_MAP_PART_KEY_TYPES | XCB_XKB_MAP_PART_KEY_SYMS |
                                   XCB_XKB_MAP_PART_MODIFIER_MAP | XCB_XKB_MAP_PART_EXPLICIT_COMPONENTS |
                                   XCB_XKB_MAP_PART_KEY_ACTIONS | XCB_XKB_MAP_PART_VIRTUAL_MODS |
                                   XCB_XKB_MAP_PART_VIRTUAL_MOD_MAP;
    // events is passed both as the kinds affected and as those selected in full, so no detail
    // structure is needed. mapParts names the keymap parts whose change is reported.
    xcb_xkb_select_events(connection, xcb_xkb_id_t(device), events, 0, events, mapParts, mapParts, nullptr);
}

MX11Keyboard::~MX11Keyboard()
{
    Release();
    if (compose != nullptr)
        xkb_compose_state_unref(compose);
    if (composeTable != nullptr)
        xkb_compose_table_unref(composeTable);
    if (context != nullptr)
        xkb_context_unref(context);
}

// Nulls both pointers, so a second call does nothing and IsValid turns false.
void MX11Keyboard::Release()
{
    if (state != nullptr)
        xkb_state_unref(state);
    if (keymap != nullptr)
        xkb_keymap_unref(keymap);
    state = nullptr;
    keymap = nullptr;
}

// The new pair is complete before the old one is released, so a failed reload keeps the previous
// keymap working. The new state is read from the server, so modifiers held during a mapping change
// still count. A compose sequence under way is not touched.
bool MX11Keyboard::Load()
{
    xkb_keymap* const newKeymap =
        xkb_x11_keymap_new_from_device(context, connection, device, XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (newKeymap == nullptr)
        return false;
    xkb_state* const newState = xkb_x11_state_new_from_device(newKeymap, connection, device);
    if (newState == nullptr)
    {
        xkb_keymap_unref(newKeymap);
        return false;
    }
    Release();
    keymap = newKeymap;
    state = newState;
    return true;
}

bool MX11Keyboard::HandleEvent(xcb_generic_event_t const& event)
{
    // The top bit marks an event sent by another client with SendEvent; masking it leaves the
    // event number.
    std::uint8_t const type = event.response_type & 0x7f;
    if (context == nullptr)
        return false;
    // Counts as handled even if the reload fails, since the old keymap then stays in use.
    if (type == XCB_MAPPING_NOTIFY)
    {
        Load();
        return true;
    }
    // All XKB events share this one number; xkbType below tells them apart.
    if (firstEvent == 0 || type != firstEvent)
        return false;
    // Every XKB event has its kind and its device where a state event has.
    auto const& any = reinterpret_cast<xcb_xkb_state_notify_event_t const&>(event);
    std::uint8_t const kind = any.xkbType;
    // An event of another device is consumed without effect.
    if (any.deviceID != device)
        return true;
    if (kind == XCB_XKB_NEW_KEYBOARD_NOTIFY || kind == XCB_XKB_MAP_NOTIFY)
        Load();
    else if (kind == XCB_XKB_STATE_NOTIFY && state != nullptr)
        xkb_state_update_mask(state, any.baseMods, any.latchedMods, any.lockedMods, xkb_layout_index_t(any.baseGroup),
                              xkb_layout_index_t(any.latchedGroup), xkb_layout_index_t(any.lockedGroup));
    return true;
}

MX11Key MX11Keyboard::Decode(xcb_keycode_t keycode) const
{
    if (state == nullptr)
        return {};
    // Gives XKB_KEY_NoSymbol when the key has no keysym or more than one.
    xkb_keysym_t const live = xkb_state_key_get_one_sym(state, keycode);
    // The key's keysym without modifiers: the first level of its layout.
    xkb_keysym_t plain = XKB_KEY_NoSymbol;
    xkb_keysym_t const* syms = nullptr;
    // The layout in effect for this key, so switching layouts changes the plain keysym and with it
    // the key code. syms points into the keymap and is not freed; a level with other than one
    // keysym leaves plain at NoSymbol.
    xkb_layout_index_t const layout = xkb_state_key_get_layout(state, keycode);
    if (layout != XKB_LAYOUT_INVALID && xkb_keymap_key_get_syms_by_level(keymap, keycode, layout, 0, &syms) == 1)
        plain = syms[0];
    return MX11KeyDecoder::Decode(live, plain, xkb_state_key_get_utf32(state, keycode));
}

MX11Key MX11Keyboard::DecodePress(xcb_keycode_t keycode)
{
    if (state == nullptr)
        return {};
    // Decoded before feeding, so a press that finishes a sequence keeps its own code: a dead acute
    // followed by e gives code 69 ('E') and types U+00E9.
    MX11Key key = Decode(keycode);
    // Modifier keysyms are ignored by the feed, so pressing Shift within a sequence neither ends
    // it nor enters this branch.
    if (compose != nullptr &&
        xkb_compose_state_feed(compose, xkb_state_key_get_one_sym(state, keycode)) == XKB_COMPOSE_FEED_ACCEPTED)
    {
        switch (xkb_compose_state_get_status(compose))
        {
        // Valid stays false here; Composing alone tells the caller that the press was swallowed.
        case XKB_COMPOSE_COMPOSING:
            key = {};
            key.Composing = true;
            return key;
        case XKB_COMPOSE_COMPOSED:
        {
            char text[64];
            int const bytes = xkb_compose_state_get_utf8(compose, text, sizeof text);
            // Without the reset the finished sequence would stay in the compose state. The text
            // has already been copied out.
            xkb_compose_state_reset(compose);
            // The returned length is that of the full text, even if it was cut; at 64 or more it
            // is treated as no text, and the press is then swallowed.
            MX11KeyDecoder::SetTyped(key, text, bytes > 0 && bytes < int(sizeof text) ? bytes : 0);
            if (key.UnitCount == 0)
            {
                key = {};
                key.Composing = true;
            }
            // The result is typed even when the last key has no code.
            key.Valid = key.Valid || key.UnitCount > 0;
            return key;
        }
        // The key that breaks a sequence is swallowed with it and does not type its own character.
        case XKB_COMPOSE_CANCELLED:
            xkb_compose_state_reset(compose);
            key = {};
            key.Composing = true;
            return key;
        case XKB_COMPOSE_NOTHING:
            break;
        }
    }
    // Outside composing: the key's own text, which may lie beyond the basic
    // plane.
    if (key.Valid && key.UnitCount > 0)
    {
        char text[64];
        // Replaces the single unit from Decode with the key's full text; if that is empty or too
        // long, Decode's unit stays.
        int const bytes = xkb_state_key_get_utf8(state, keycode, text, sizeof text);
        if (bytes > 0 && bytes < int(sizeof text))
            MX11KeyDecoder::SetTyped(key, text, bytes);
    }
    else if (key.Valid && key.UnitCount == 0 && key.Code >= 32 && key.Code != 127 && key.Code < 256)
    {
        // Reached by keys with a character code but no unit from Decode. A first byte of 0xf0 or
        // more starts a four-byte UTF-8 sequence, a character beyond the basic plane, which
        // becomes two units; other text is left out and the key types nothing.
        char text[64];
        int const bytes = xkb_state_key_get_utf8(state, keycode, text, sizeof text);
        if (bytes > 0 && bytes < int(sizeof text) && static_cast<unsigned char>(text[0]) >= 0xf0)
            MX11KeyDecoder::SetTyped(key, text, bytes);
    }
    return key;
}
