/*
 * Exchanges data with other programs through the X clipboard selection, both as owner and as
 * requestor. Set claims the selection and keeps the bytes; later requests reach HandleEvent, which
 * passes them to Serve and Answer. Get reads from another owner through Convert. One window and
 * one property carry the object's own requests, so these must run one after the other. WaitFor
 * turns the asynchronous replies into blocking calls while still serving other programs. Data too
 * large for one property travels in chunks, tracked in transfers when sending and gathered in
 * Convert when receiving.
 */
#include "MX11Selection.h"

#include <poll.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "MPlatformClock.h"
#include "MX11Connection.h"
#include "text/MEncoding.h"

namespace MX11SelectionText
{
// UTF-16 units (machine order, up to the first 0 unit) as UTF-8.
std::vector<std::uint8_t> Utf16ToUtf8(std::vector<std::uint8_t> const& data)
{
    // An odd last byte is dropped: 5 bytes give 2 units.
    std::size_t units = data.size() / 2;
    std::vector<char16_t> text(units);
    if (units > 0)
        std::memcpy(text.data(), data.data(), units * 2);
    std::size_t length = 0;
    while (length < units && text[length] != 0)
        ++length;
    // Three bytes per unit covers the worst case, since a surrogate pair needs four bytes for its
    // two units.
    std::vector<std::uint8_t> bytes(length * 3);
    std::int64_t const n = MEncoding::EncodeUTF8(text.data(), std::int64_t(length), bytes.data());
    bytes.resize(std::size_t(n));
    return bytes;
}

// UTF-16 units as ISO Latin-1; characters without a form become '?'.
std::vector<std::uint8_t> Utf16ToLatin1(std::vector<std::uint8_t> const& data)
{
    std::vector<std::uint8_t> bytes;
    bytes.reserve(data.size() / 2);
    for (std::size_t i = 0; i + 1 < data.size(); i += 2)
    {
        char16_t unit = 0;
        std::memcpy(&unit, data.data() + i, 2);
        if (unit == 0)
            break;
        if (unit >= 0xDC00 && unit < 0xE000)
            continue; // the second half of a pair: its first half gave the '?'
        // Latin-1 codes equal the first 256 code points, so U+00E9 becomes byte E9, while U+20AC
        // has no place and becomes '?'.
        bytes.push_back(unit < 0x100 ? std::uint8_t(unit) : std::uint8_t('?'));
    }
    return bytes;
}

// Copies the first count units and leaves a zero unit behind them: 2 units give 6 bytes, the last
// two zero. The count may be smaller than the vector, which lets a caller pass an oversized decode
// buffer.
std::vector<std::uint8_t> Units(std::vector<char16_t> const& units, std::size_t count)
{
    std::vector<std::uint8_t> out((count + 1) * 2, 0);
    if (count > 0)
        std::memcpy(out.data(), units.data(), count * 2);
    return out;
}

// UTF-8 (up to a first 0 byte) as UTF-16 with a 0 unit.
std::vector<std::uint8_t> Utf8ToUtf16(std::vector<std::uint8_t> const& bytes)
{
    // UTF-8 never needs more UTF-16 units than it has bytes: one byte gives one unit, four bytes
    // give two. The extra unit keeps the buffer non-empty for empty input.
    std::vector<char16_t> units(bytes.size() + 1);
    std::int64_t const n = MEncoding::DecodeUTF8(bytes.data(), std::int64_t(bytes.size()), units.data());
    return Units(units, std::size_t(n));
}

// Each byte is already its code point, so widening it is the whole conversion. Like the other
// conversions to UTF-16, it stops at a zero and ends with a zero unit.
std::vector<std::uint8_t> Latin1ToUtf16(std::vector<std::uint8_t> const& bytes)
{
    std::vector<char16_t> units;
    units.reserve(bytes.size());
    for (std::uint8_t b : bytes)
    {
        if (b == 0)
            break;
        units.push_back(char16_t(b));
    }
    return Units(units, units.size());
}
} // namespace MX11SelectionText

// Looks up the fixed atoms once, each with a round trip, so that event handling can compare
// numbers without asking the server. The window is left to EnsureWindow.
MX11Selection::MX11Selection(MX11Connection& connection) : connection(connection), c(connection.GetConnection())
{
    clipboard = Intern("CLIPBOARD");
    targetsAtom = Intern("TARGETS");
    timestampAtom = Intern("TIMESTAMP");
    multipleAtom = Intern("MULTIPLE");
    incrAtom = Intern("INCR");
    atomPair = Intern("ATOM_PAIR");
    utf8String = Intern("UTF8_STRING");
    textPlainUtf8 = Intern("text/plain;charset=utf-8");
    propertyAtom = Intern("DRIFT_SELECTION");
    managerAtom = Intern("CLIPBOARD_MANAGER");
    saveTargetsAtom = Intern("SAVE_TARGETS");
}

MX11Selection::~MX11Selection()
{
    // The connection is used here, so it must outlive this object. After a connection error there
    // is no server left to tell.
    if (window != 0 && !connection.HasError())
    {
        xcb_destroy_window(c, window);
        connection.Flush();
    }
}

// The zero argument makes the server create a name it does not know yet. The result is 0 only when
// the request fails, and Set and Get check for that.
xcb_atom_t MX11Selection::Intern(std::string const& name) const
{
    xcb_intern_atom_reply_t* const reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::uint16_t(name.size()), name.data()), nullptr);
    xcb_atom_t atom = 0;
    if (reply != nullptr)
    {
        atom = reply->atom;
        std::free(reply);
    }
    return atom;
}

// Creates the window on first use. A refusal is remembered in windowFailed, so later calls fail at
// once instead of asking the server again.
bool MX11Selection::EnsureWindow()
{
    if (window != 0)
        return true;
    if (windowFailed || connection.HasError())
        return false;
    xcb_window_t const id = xcb_generate_id(c);
    // Property notices on this window are what GetServerTime and the chunked read in Convert wait
    // for.
    std::uint32_t const mask[] = {XCB_EVENT_MASK_PROPERTY_CHANGE};
    // The window is never mapped; it serves as an address for selection ownership, properties and
    // events. An input-only window needs no visual or depth of its own, so both come from the
    // parent.
    xcb_void_cookie_t const cookie = xcb_create_window_checked(
        c, XCB_COPY_FROM_PARENT, id, windowParent != 0 ? windowParent : connection.GetRoot(), -10, -10, 1, 1, 0,
        XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, mask);
    if (xcb_generic_error_t* const error = xcb_request_check(c, cookie))
    {
        std::free(error);
        windowFailed = true;
        return false;
    }
    window = id;
    return true;
}

// Returns 0 both when nobody owns the selection and when the request fails, so callers treat a
// lost connection as having no owner.
xcb_window_t MX11Selection::GetOwner(xcb_atom_t selection) const
{
    xcb_get_selection_owner_reply_t* const reply =
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr);
    xcb_window_t owner = 0;
    if (reply != nullptr)
    {
        owner = reply->owner;
        std::free(reply);
    }
    return owner;
}

// Asks the server because another program may have taken the selection while its clear notice is
// still queued here. Holding data is therefore no proof of ownership.
bool MX11Selection::IsOwner() const
{
    return window != 0 && ownData != nullptr && GetOwner(clipboard) == window;
}

// Returns the first event that match accepts, which the caller must free, or null on timeout or
// connection error. Other events go to HandleEvent first, so requests from other programs are
// answered during the wait and two programs waiting for each other do not block. Since match sees
// each event before HandleEvent does, it can also take note of events it declines, as HandOver
// does.
xcb_generic_event_t* MX11Selection::WaitFor(std::function<bool(xcb_generic_event_t const&)> const& match)
{
    std::int64_t const deadline = MPlatformMilliseconds() + timeout;
    bool deferred = false;
    xcb_generic_event_t* found = nullptr;
    // The awaited reply cannot come while the request still sits in the output buffer.
    connection.Flush();
    while (found == nullptr && !connection.HasError())
    {
        xcb_generic_event_t* const event = xcb_poll_for_event(c);
        if (event != nullptr)
        {
            if (match(*event))
                found = event;
            else if (HandleEvent(*event))
                std::free(event);
            else
            {
                // The event now belongs to the connection, so it is not freed here.
                connection.DeferEvent(event);
                deferred = true;
            }
            continue;
        }
        std::int64_t const left = deadline - MPlatformMilliseconds();
        // The deadline is checked only once the queue is empty, so an answer that has already
        // arrived is found even when time has run out.
        if (left <= 0)
            break;
        // Sleeps at most a second at a time: with 2500 ms left, up to 1000, 1000 and 500. The poll
        // result is not needed, because the loop looks at queue, connection and clock again.
        pollfd fd{connection.GetFd(), POLLIN, 0};
        ::poll(&fd, 1, int(std::min<std::int64_t>(left, 1000)));
    }
    // Deferred events have already left the socket, so polling it would not reveal them. The
    // callback runs once per wait, however many were put aside.
    if (deferred && OnDeferred)
        OnDeferred();
    return found;
}

// Needs the window to exist. When no notice arrives in time, the result is XCB_CURRENT_TIME.
xcb_timestamp_t MX11Selection::GetServerTime()
{
    // A zero-length append changes nothing but brings a PropertyNotify with
    // the server's time.
    xcb_change_property(c, XCB_PROP_MODE_APPEND, window, propertyAtom, XCB_ATOM_INTEGER, 32, 0, nullptr);
    xcb_window_t const self = window;
    xcb_atom_t const atom = propertyAtom;
    xcb_generic_event_t* const event = WaitFor(
        [self, atom](xcb_generic_event_t const& e)
        {
            if ((e.response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
                return false;
            auto const& p = reinterpret_cast<xcb_property_notify_event_t const&>(e);
            return p.window == self && p.atom == atom;
        });
    xcb_timestamp_t time = XCB_CURRENT_TIME;
    if (event != nullptr)
    {
        time = reinterpret_cast<xcb_property_notify_event_t const*>(event)->time;
        std::free(event);
    }
    return time;
}

// The stored fields change only after the server confirms ownership, so a failed call leaves the
// earlier data and type in place.
MX11Selection::Status MX11Selection::Set(std::string const& type, std::vector<std::uint8_t> data)
{
    if (!EnsureWindow())
        return Status::NoWindow;
    xcb_atom_t const atom = Intern(type);
    if (atom == 0)
        return Status::NotOwned;
    // A real server time lets the server order competing claims, and Serve later compares request
    // times with it.
    xcb_timestamp_t const time = GetServerTime();
    xcb_set_selection_owner(c, window, clipboard, time);
    // Claiming a selection has no reply, and the server silently ignores a claim older than the
    // current one, so asking for the owner is the way to learn the outcome.
    if (GetOwner(clipboard) != window)
        return Status::NotOwned;
    ownType = type;
    ownAtom = atom;
    ownText = type == TextType;
    // Chunked transfers share this buffer. Replacing the pointer leaves a running one with the
    // bytes it started with.
    ownData = std::make_shared<std::vector<std::uint8_t> const>(std::move(data));
    ownTime = time;
    return Status::Ok;
}

// Reads and deletes the property in one request; the deletion also tells a chunking owner to go
// on. A property that does not exist gives empty bytes and type None, and still returns true.
bool MX11Selection::ReadProperty(std::vector<std::uint8_t>& bytes, xcb_atom_t& type)
{
    bytes.clear();
    // The length is counted in units of four bytes, hence MaxBytes / 4.
    xcb_get_property_reply_t* const reply = xcb_get_property_reply(
        c, xcb_get_property(c, 1, window, propertyAtom, XCB_GET_PROPERTY_TYPE_ANY, 0, std::uint32_t(MaxBytes / 4)),
        nullptr);
    if (reply == nullptr)
        return false;
    // Bytes left over mean that the value exceeds MaxBytes. The server deletes on read only when
    // nothing is left, so that case needs the separate deletion below.
    bool ok = reply->bytes_after == 0;
    type = reply->type;
    if (ok)
    {
        int const length = xcb_get_property_value_length(reply);
        auto const* const value = static_cast<std::uint8_t const*>(xcb_get_property_value(reply));
        if (length > 0)
            bytes.assign(value, value + length);
    }
    else
        xcb_delete_property(c, window, propertyAtom);
    std::free(reply);
    return ok;
}

// Asks the clipboard's owner for one target and waits for the value. False covers a timeout, a
// refusal, and a value that is too large or cannot be read. The window must already exist.
bool MX11Selection::Convert(xcb_atom_t target, std::vector<std::uint8_t>& bytes, xcb_atom_t& type)
{
    // Removes any remains of an earlier exchange, so that an old value cannot pass for the new
    // answer.
    xcb_delete_property(c, window, propertyAtom);
    xcb_convert_selection(c, window, clipboard, target, propertyAtom, XCB_CURRENT_TIME);
    xcb_window_t const self = window;
    xcb_atom_t const selection = clipboard;
    xcb_generic_event_t* const event = WaitFor(
        [self, selection](xcb_generic_event_t const& e)
        {
            if ((e.response_type & 0x7f) != XCB_SELECTION_NOTIFY)
                return false;
            auto const& n = reinterpret_cast<xcb_selection_notify_event_t const&>(e);
            return n.requestor == self && n.selection == selection;
        });
    if (event == nullptr)
        return false;
    xcb_atom_t const property = reinterpret_cast<xcb_selection_notify_event_t const*>(event)->property;
    std::free(event);
    // An owner that cannot supply the target answers with no property.
    if (property == XCB_NONE)
        return false;
    if (!ReadProperty(bytes, type))
        return false;
    if (type != incrAtom)
        return true;

    // INCR: deleting the property (done by reading it) asks for the first
    // chunk; each new value is one more, the empty one the end.
    std::vector<std::uint8_t> whole;
    xcb_atom_t const atom = propertyAtom;
    for (;;)
    {
        // Each chunk gets a full timeout, which limits the pause between chunks and not the whole
        // transfer.
        xcb_generic_event_t* const step = WaitFor(
            [self, atom](xcb_generic_event_t const& e)
            {
                if ((e.response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
                    return false;
                auto const& p = reinterpret_cast<xcb_property_notify_event_t const&>(e);
                // Reading a chunk deletes the property and raises a notice of its own. The state
                // test skips those, and HandleEvent then consumes them.
                return p.window == self && p.atom == atom && p.state == XCB_PROPERTY_NEW_VALUE;
            });
        if (step == nullptr)
            return false;
        std::free(step);
        std::vector<std::uint8_t> chunk;
        if (!ReadProperty(chunk, type))
            return false;
        if (chunk.empty())
            break;
        // ReadProperty limits a single chunk; this limits their sum.
        if (whole.size() + chunk.size() > MaxBytes)
            return false;
        whole.insert(whole.end(), chunk.begin(), chunk.end());
    }
    bytes = std::move(whole);
    return true;
}

// The caller's data is written only when the result is Ok.
MX11Selection::Status MX11Selection::Get(std::string const& type, std::vector<std::uint8_t>& data)
{
    if (!EnsureWindow())
        return Status::NoWindow;
    bool const text = type == TextType;
    // Data owned by this object is copied directly, without a trip through the server. Only the
    // exact type given to Set is available this way, with no text conversion.
    if (IsOwner())
    {
        if (type != ownType || ownData->empty())
            return Status::NoTarget;
        data = *ownData;
        return Status::Ok;
    }
    if (GetOwner(clipboard) == 0)
        return Status::NoOwner;
    std::vector<std::uint8_t> bytes;
    xcb_atom_t kind = 0;
    if (!Convert(targetsAtom, bytes, kind))
        return Status::ConversionFailed;
    // Each atom takes four bytes, so 22 bytes give 5 atoms and the rest is dropped.
    std::vector<xcb_atom_t> offered(bytes.size() / 4);
    if (!offered.empty())
        std::memcpy(offered.data(), bytes.data(), offered.size() * 4);
    if (offered.empty())
        return Status::NoOwner;

    xcb_atom_t const own = Intern(type);
    std::vector<xcb_atom_t> wanted{own};
    // The order is the preference: the exact type first, then the UTF-8 forms, and Latin-1 last
    // because it holds the fewest characters. An owner offering STRING and UTF8_STRING but not the
    // exact type is asked for UTF8_STRING.
    if (text)
        wanted.insert(wanted.end(), {utf8String, textPlainUtf8, XCB_ATOM_STRING});
    xcb_atom_t chosen = 0;
    for (xcb_atom_t w : wanted)
        if (w != 0 && std::find(offered.begin(), offered.end(), w) != offered.end())
        {
            chosen = w;
            break;
        }
    if (chosen == 0)
        return Status::NoTarget;
    if (!Convert(chosen, bytes, kind))
        return Status::ConversionFailed;
    if (bytes.empty())
        return Status::NoTarget;
    // The exact type is passed on unchanged; the other forms become UTF-16 with a closing zero
    // unit.
    if (chosen == own)
        data = std::move(bytes);
    else if (chosen == XCB_ATOM_STRING)
        data = MX11SelectionText::Latin1ToUtf16(bytes);
    else
        data = MX11SelectionText::Utf8ToUtf16(bytes);
    return Status::Ok;
}

// Used for the reply to TARGETS and by HandOver, which strips the three protocol targets. A form
// listed here needs a matching branch in Answer.
std::vector<xcb_atom_t> MX11Selection::Targets() const
{
    std::vector<xcb_atom_t> targets{targetsAtom, timestampAtom, multipleAtom, ownAtom};
    if (ownText)
        targets.insert(targets.end(), {utf8String, textPlainUtf8, XCB_ATOM_STRING});
    return targets;
}

// Writes the next piece and moves the offset, which cannot pass the end. With nothing left it
// writes an empty value, the sign that the transfer is over. Flushing is left to the caller.
void MX11Selection::SendChunk(Transfer& t)
{
    std::size_t const n = std::min<std::size_t>(ChunkBytes, t.data->size() - t.offset);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, t.requestor, t.property, t.type, 8, std::uint32_t(n),
                        t.data->data() + t.offset);
    t.offset += n;
    t.lastActivity = MPlatformMilliseconds();
}

// Writes one target into the requestor's property and returns false for a target that is not on
// offer. The caller makes sure that ownData is set, then sends the notice and flushes. Text is
// converted anew for each request, since only the UTF-16 form is stored.
bool MX11Selection::Answer(xcb_window_t requestor, xcb_atom_t target, xcb_atom_t property)
{
    if (target == targetsAtom)
    {
        std::vector<xcb_atom_t> const targets = Targets();
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, requestor, property, XCB_ATOM_ATOM, 32,
                            std::uint32_t(targets.size()), targets.data());
        return true;
    }
    if (target == timestampAtom)
    {
        std::uint32_t const time = ownTime;
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, requestor, property, XCB_ATOM_INTEGER, 32, 1, &time);
        return true;
    }
    std::shared_ptr<std::vector<std::uint8_t> const> bytes;
    xcb_atom_t type = target;
    if (target == ownAtom)
        bytes = ownData;
    else if (ownText && (target == utf8String || target == textPlainUtf8))
        bytes = std::make_shared<std::vector<std::uint8_t> const>(MX11SelectionText::Utf16ToUtf8(*ownData));
    else if (ownText && target == XCB_ATOM_STRING)
        bytes = std::make_shared<std::vector<std::uint8_t> const>(MX11SelectionText::Utf16ToLatin1(*ownData));
    else
        return false;
    // Up to ChunkBytes the value fits in a single property and no transfer record is needed.
    if (bytes->size() <= ChunkBytes)
    {
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, requestor, property, type, 8, std::uint32_t(bytes->size()),
                            bytes->data());
        return true;
    }
    // INCR: the size first; each deletion of the property by the requestor
    // asks for the next chunk.
    std::uint32_t const mask[] = {XCB_EVENT_MASK_PROPERTY_CHANGE};
    // Asks for property notices on the other program's window, which show when it deletes a chunk.
    // This precedes writing the property so that no deletion is missed. Event masks are kept per
    // client, so the requestor's own selection is unaffected.
    xcb_change_window_attributes(c, requestor, XCB_CW_EVENT_MASK, mask);
    std::uint32_t const size = std::uint32_t(std::min<std::size_t>(bytes->size(), 0xffffffffu));
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, requestor, property, incrAtom, 32, 1, &size);
    Transfer t;
    t.requestor = requestor;
    t.property = property;
    t.type = type;
    t.data = std::move(bytes);
    t.lastActivity = MPlatformMilliseconds();
    // No data has gone out yet; the first chunk follows from HandleEvent once the requestor
    // deletes the size. The record shares the bytes, so losing the clipboard does not cut the
    // transfer short.
    transfers.push_back(std::move(t));
    return true;
}

// Every request gets a SelectionNotify, refused ones too, because the requestor is waiting for it.
void MX11Selection::Serve(xcb_selection_request_event_t const& request)
{
    // Older clients may leave the property empty; by convention the target's name then serves as
    // the property.
    xcb_atom_t property = request.property == XCB_NONE ? request.target : request.property;
    // Requests from before this ownership began are refused: with ownTime at 500, a request
    // stamped 400 fails and one stamped 500 passes. XCB_CURRENT_TIME is accepted regardless.
    bool const ours = request.selection == clipboard && request.owner == window && ownData != nullptr &&
                      (request.time == XCB_CURRENT_TIME || request.time >= ownTime);
    bool ok = false;
    if (ours && request.target == multipleAtom && request.property != XCB_NONE)
    {
        // Pairs of (target, property) in the requestor's property; a target
        // we cannot give gets None for its property.
        xcb_get_property_reply_t* const reply = xcb_get_property_reply(
            c, xcb_get_property(c, 0, request.requestor, request.property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024),
            nullptr);
        if (reply != nullptr && reply->format == 32)
        {
            int const count = xcb_get_property_value_length(reply) / 4;
            // Rounds down to whole pairs: 5 atoms give 2 pairs, so 4 atoms are kept.
            std::vector<xcb_atom_t> pairs(std::size_t(count / 2) * 2);
            if (!pairs.empty())
                std::memcpy(pairs.data(), xcb_get_property_value(reply), pairs.size() * 4);
            // A MULTIPLE inside a MULTIPLE is refused like an unknown target. One failed pair does
            // not stop the rest.
            for (std::size_t i = 0; i + 1 < pairs.size(); i += 2)
                if (pairs[i] == multipleAtom || pairs[i + 1] == XCB_NONE ||
                    !Answer(request.requestor, pairs[i], pairs[i + 1]))
                    pairs[i + 1] = XCB_NONE;
            // The list goes back with the failures marked, so the requestor can tell which
            // properties were filled. The request as a whole counts as answered even if some pairs
            // failed.
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, request.requestor, request.property, reply->type, 32,
                                std::uint32_t(pairs.size()), pairs.data());
            ok = true;
        }
        std::free(reply);
    }
    else if (ours && request.target != multipleAtom)
        ok = Answer(request.requestor, request.target, property);

    xcb_selection_notify_event_t notify{};
    notify.response_type = XCB_SELECTION_NOTIFY;
    notify.time = request.time;
    notify.requestor = request.requestor;
    notify.selection = request.selection;
    notify.target = request.target;
    notify.property = ok ? property : XCB_NONE;
    xcb_send_event(c, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<char const*>(&notify));
    connection.Flush();
}

// A requestor that stops deleting its property would otherwise keep its record and bytes alive.
void MX11Selection::DropStaleTransfers()
{
    std::int64_t const now = MPlatformMilliseconds();
    // At least ten seconds, or five timeouts if that is longer: a timeout of 1000 gives 10000, one
    // of 3000 gives 15000.
    std::int64_t const limit = std::max<std::int64_t>(10000, timeout * 5);
    transfers.erase(std::remove_if(transfers.begin(), transfers.end(),
                                   [now, limit](Transfer const& t) { return now - t.lastActivity > limit; }),
                    transfers.end());
}

// True means that the event was dealt with and needs no one else; false leaves it to the caller,
// and WaitFor then defers it. Before the window exists, no event can concern this object.
bool MX11Selection::HandleEvent(xcb_generic_event_t const& event)
{
    if (window == 0)
        return false;
    switch (event.response_type & 0x7f)
    {
    case 0:
    {
        // A requestor that went away ends its transfer; the error itself is
        // the window system's to log.
        auto const& error = reinterpret_cast<xcb_generic_error_t const&>(event);
        transfers.erase(std::remove_if(transfers.begin(), transfers.end(),
                                       [&error](Transfer const& t) { return t.requestor == error.resource_id; }),
                        transfers.end());
        return false;
    }
    case XCB_SELECTION_REQUEST:
    {
        auto const& request = reinterpret_cast<xcb_selection_request_event_t const&>(event);
        if (request.owner != window)
            return false;
        DropStaleTransfers();
        Serve(request);
        return true;
    }
    case XCB_SELECTION_CLEAR:
    {
        auto const& clear = reinterpret_cast<xcb_selection_clear_event_t const&>(event);
        if (clear.owner != window)
            return false;
        // Dropping ownData makes IsOwner and Serve refuse from here on. Transfers under way hold
        // their own reference to the bytes and can finish.
        if (clear.selection == clipboard)
        {
            ownData.reset();
            ownType.clear();
            ownAtom = 0;
            ownText = false;
        }
        return true;
    }
    case XCB_SELECTION_NOTIFY:
        // A late answer to a wait that ended.
        return reinterpret_cast<xcb_selection_notify_event_t const&>(event).requestor == window;
    case XCB_PROPERTY_NOTIFY:
    {
        auto const& p = reinterpret_cast<xcb_property_notify_event_t const&>(event);
        // Notices about the object's own property matter only to a wait, whose match has already
        // seen them, so here they are just consumed.
        if (p.window == window)
            return true;
        for (std::size_t i = 0; i < transfers.size(); ++i)
        {
            Transfer& t = transfers[i];
            if (t.requestor != p.window || t.property != p.atom)
                continue;
            if (p.state == XCB_PROPERTY_DELETE)
            {
                // Has to be read before SendChunk moves the offset. Data of two and a half chunks
                // takes four deletions: full, full, half, then an empty value, after which the
                // record goes.
                bool const last = t.offset >= t.data->size();
                SendChunk(t); // the empty chunk after the last ends it
                if (last)
                    transfers.erase(transfers.begin() + std::ptrdiff_t(i));
                connection.Flush();
            }
            return true;
        }
        return false;
    }
    default:
        return false;
    }
}

// Asks a clipboard manager to take a copy of the data, so that it can outlive this program. True
// only when the manager confirms; without ownership or a manager nothing is sent.
bool MX11Selection::HandOver()
{
    if (!IsOwner() || GetOwner(managerAtom) == 0)
        return false;
    std::vector<xcb_atom_t> targets = Targets();
    // The manager is to save data forms, so the targets that only serve the protocol are left out.
    targets.erase(std::remove_if(targets.begin(), targets.end(),
                                 [this](xcb_atom_t a)
                                 { return a == targetsAtom || a == timestampAtom || a == multipleAtom; }),
                  targets.end());
    // The list is placed in the property named in the request, which is where SAVE_TARGETS expects
    // the targets to save.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, propertyAtom, XCB_ATOM_ATOM, 32,
                        std::uint32_t(targets.size()), targets.data());
    xcb_convert_selection(c, window, managerAtom, saveTargetsAtom, propertyAtom, XCB_CURRENT_TIME);
    xcb_window_t const self = window;
    xcb_atom_t const manager = managerAtom;
    // The manager asks for our targets meanwhile: the wait serves them. Each
    // request restarts the wait; a manager that stops answering ends it.
    xcb_generic_event_t* event = nullptr;
    bool done = false;
    while (!done)
    {
        bool served = false;
        event = WaitFor(
            [self, manager, &served](xcb_generic_event_t const& e)
            {
                int const type = e.response_type & 0x7f;
                if (type == XCB_SELECTION_REQUEST)
                    served = true;
                if (type != XCB_SELECTION_NOTIFY)
                    return false;
                auto const& n = reinterpret_cast<xcb_selection_notify_event_t const&>(e);
                return n.requestor == self && n.selection == manager;
            });
        // Ends on the manager's answer, or after a wait in which no request came in. A slow
        // manager that keeps asking therefore gets a new timeout each round.
        done = event != nullptr || !served;
    }
    bool const confirmed =
        event != nullptr && reinterpret_cast<xcb_selection_notify_event_t const*>(event)->property != XCB_NONE;
    std::free(event);
    return confirmed;
}
