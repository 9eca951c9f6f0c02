#pragma once

#include <cstdint>

#include <xcb/xcb.h>

struct xkb_compose_state;
struct xkb_compose_table;
struct xkb_context;
struct xkb_keymap;
struct xkb_state;

// A key as the framework sees it: the key code of key down and key up (the
// key table's codes, or the key's character without modifiers with a to z
// folded to A to Z), and the character a press types, if any.
struct MX11Key
{
    // False: the key has no code of ours (no single UTF-16 unit), and goes
    // to the host.
    bool Valid = false;
    std::int32_t Code = 0;
    // Sent as a character event before the key down; 0: none.
    std::uint16_t Character = 0;
    // Every UTF-16 unit the press types, sent as character events in order:
    // the character, a surrogate pair for one beyond the basic plane, or
    // what a finished compose sequence makes.
    std::uint16_t Units[8] = {};
    std::uint8_t UnitCount = 0;
    // The press went into a compose sequence (a dead key, the compose key,
    // or a key that ended the sequence without result): it types nothing
    // and is no key of its own.
    bool Composing = false;
    // A digit of the main keyboard: answered as handled even when nobody
    // took it, so that the host does not act on it as well.
    bool MainRowDigit = false;
};

// Turns keysyms into keys: the named keys through the key table, every
// other key through its character. live is the keysym of the held
// modifiers (Shift+Tab gives ISO_Left_Tab, NumLock turns KP_Home into KP_7),
// plain the key's keysym without modifiers, typed the character the held
// modifiers make (0: none). Also decodes the keys a host forwards, which
// come as a keysym alone (pass it as live and plain).
class MX11KeyDecoder
{
public:
    static MX11Key Decode(std::uint32_t live, std::uint32_t plain, std::uint32_t typed);
    // The key's units become those of UTF-8 text (the typed character or a
    // composed result); Character the first when it is one unit alone.
    static void SetTyped(MX11Key& key, char const* utf8, int bytes);
};

// The keyboard of an X connection through xkbcommon-x11: the core
// keyboard's keymap and modifier state, read from the server and kept up to
// date from its XKB events (the state on every state change, the whole
// keymap after a mapping change). Presses go through the compose table of
// the user's locale (LC_ALL, LC_CTYPE, LANG; xkbcommon's own files, no
// input method), so dead keys and the compose key make their characters
// for every control. Without the XKB extension it stays invalid and every
// key goes to the host. Main thread.
class MX11Keyboard
{
public:
    explicit MX11Keyboard(xcb_connection_t* connection);
    ~MX11Keyboard();
    MX11Keyboard(MX11Keyboard const&) = delete;
    MX11Keyboard& operator=(MX11Keyboard const&) = delete;

    bool IsValid() const { return state != nullptr; }
    // The first event number of the XKB extension (0 without it).
    std::uint8_t GetFirstEvent() const { return firstEvent; }
    // An event of the XKB extension or a core MappingNotify: the state or
    // the keymap is read again. False when the event is not the keyboard's.
    bool HandleEvent(xcb_generic_event_t const& event);
    // The key of a key release (its key code), or of a press outside
    // composing.
    MX11Key Decode(xcb_keycode_t keycode) const;
    // The key of a key press: fed to the compose state first; a press that
    // finishes a sequence types its result.
    MX11Key DecodePress(xcb_keycode_t keycode);
    bool HasCompose() const { return compose != nullptr; }

private:
    bool Load();
    void Release();

    xcb_connection_t* connection;
    xkb_context* context = nullptr;
    xkb_keymap* keymap = nullptr;
    xkb_state* state = nullptr;
    xkb_compose_table* composeTable = nullptr;
    xkb_compose_state* compose = nullptr;
    std::int32_t device = -1;
    std::uint8_t firstEvent = 0;
};
