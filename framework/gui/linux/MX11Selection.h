#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <xcb/xcb.h>

class MX11Connection;

// The CLIPBOARD selection of one X connection: owning it with the bytes of
// one type (served to other clients from the connection's events) and
// reading what another client owns. A type is an atom of its own name; the
// text type ("public.utf16-plain-text": UTF-16 units in the machine's byte
// order and a 0 unit) is also offered and read as UTF8_STRING,
// "text/plain;charset=utf-8" and STRING. Large data goes by INCR both
// ways. The hidden window that owns the selection is made at the first
// Set or Get.
//
// Waiting for another client is bounded (GetTimeout); events of other
// windows read meanwhile are handed back to the connection (DeferEvent) and
// OnDeferred is called, so that the window system reads them next. Main
// thread only: the thread that reads the connection's events.
class MX11Selection
{
public:
    enum class Status
    {
        Ok,
        // The hidden window could not be made.
        NoWindow,
        // The server did not give us the ownership.
        NotOwned,
        // No client owns the selection, or the owner offers no targets.
        NoOwner,
        // The owner refused a conversion or did not answer in time (or sent
        // more than MaxBytes).
        ConversionFailed,
        // No target of the owner stands for the type asked for, or the data
        // was empty.
        NoTarget
    };

    static constexpr char const* TextType = "public.utf16-plain-text";
    // The most bytes read from another client, before any decoding.
    static constexpr std::size_t MaxBytes = std::size_t(64) << 20;
    static constexpr int DefaultTimeout = 2000;

    explicit MX11Selection(MX11Connection& connection);
    // Destroys the hidden window (the selection goes with it).
    ~MX11Selection();
    MX11Selection(MX11Selection const&) = delete;
    MX11Selection& operator=(MX11Selection const&) = delete;

    // Takes the selection with data under type (for TextType, UTF-16 with
    // its 0 unit).
    Status Set(std::string const& type, std::vector<std::uint8_t> data);
    // The bytes of type: our own while we own the selection, else those of
    // the first of the owner's targets that stands for the type (the type's
    // own atom, then the text targets for TextType), converted to the type's
    // form.
    Status Get(std::string const& type, std::vector<std::uint8_t>& data);
    // The server names our window as the owner.
    bool IsOwner() const;

    // Handles an event that belongs to the selection (requests for our
    // data, the loss of the ownership, INCR steps); true when it did.
    bool HandleEvent(xcb_generic_event_t const& event);

    // While we own the selection and a clipboard manager runs
    // (CLIPBOARD_MANAGER owned), lets it take our data (SAVE_TARGETS) and
    // waits, bounded, until it has; true when it confirmed.
    bool HandOver();

    // Milliseconds any one wait for another client lasts.
    int GetTimeout() const { return timeout; }
    void SetTimeout(int milliseconds) { timeout = milliseconds > 0 ? milliseconds : 1; }
    // Called when events of other windows were handed back to the
    // connection during a wait.
    std::function<void()> OnDeferred;
    // The window the hidden window is made in (the root until set); only
    // before the first Set or Get.
    void SetWindowParent(xcb_window_t parent) { windowParent = parent; }
    // The hidden window; 0 before it is made.
    xcb_window_t GetWindow() const { return window; }

private:
    struct Transfer
    {
        xcb_window_t requestor = 0;
        xcb_atom_t property = 0;
        xcb_atom_t type = 0;
        std::shared_ptr<std::vector<std::uint8_t> const> data;
        std::size_t offset = 0;
        std::int64_t lastActivity = 0;
    };

    bool EnsureWindow();
    xcb_atom_t Intern(std::string const& name) const;
    xcb_timestamp_t GetServerTime();
    xcb_window_t GetOwner(xcb_atom_t selection) const;
    // The next event that satisfies match within the timeout; every other
    // event is handled (HandleEvent) or handed back. Null at the timeout.
    xcb_generic_event_t* WaitFor(std::function<bool(xcb_generic_event_t const&)> const& match);
    // Asks the owner for target into our property; the bytes (and their
    // type) on success.
    bool Convert(xcb_atom_t target, std::vector<std::uint8_t>& bytes, xcb_atom_t& type);
    // Reads and deletes our property whole; false when it is larger than
    // MaxBytes (or gone).
    bool ReadProperty(std::vector<std::uint8_t>& bytes, xcb_atom_t& type);
    void Serve(xcb_selection_request_event_t const& request);
    // Writes our data as target into the requestor's property; false when
    // we have no such target.
    bool Answer(xcb_window_t requestor, xcb_atom_t target, xcb_atom_t property);
    void SendChunk(Transfer& transfer);
    std::vector<xcb_atom_t> Targets() const;
    void DropStaleTransfers();

    MX11Connection& connection;
    xcb_connection_t* c = nullptr;
    xcb_window_t window = 0;
    xcb_window_t windowParent = 0;
    bool windowFailed = false;
    int timeout = DefaultTimeout;
    // The largest property written at once; larger answers go by INCR.
    static constexpr std::size_t ChunkBytes = std::size_t(256) << 10;

    xcb_atom_t clipboard = 0;
    xcb_atom_t targetsAtom = 0;
    xcb_atom_t timestampAtom = 0;
    xcb_atom_t multipleAtom = 0;
    xcb_atom_t incrAtom = 0;
    xcb_atom_t atomPair = 0;
    xcb_atom_t utf8String = 0;
    xcb_atom_t textPlainUtf8 = 0;
    xcb_atom_t propertyAtom = 0;
    xcb_atom_t managerAtom = 0;
    xcb_atom_t saveTargetsAtom = 0;

    // What we own: empty type while nothing.
    std::string ownType;
    xcb_atom_t ownAtom = 0;
    bool ownText = false;
    std::shared_ptr<std::vector<std::uint8_t> const> ownData;
    xcb_timestamp_t ownTime = 0;

    std::vector<Transfer> transfers;
};
