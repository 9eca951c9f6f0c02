#pragma once

#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <optional>
#include <type_traits>
#include <utility>

#include "containers/MList.h"
#include "containers/MTagObject.h"
#include "containers/MVector2D.h"
#include "threads/MLock.h"

class MControl;
class MThread;
class MSystemEventParams;
class MEventBase;
class MEventProcessor;

// ---------------------------------------------------------------------------
// Parameter records. Every record begins with the processor word: deferred
// execution sets it to the processor the record went through, immediate
// execution passes what the raiser put there (null wherever the system raises
// at once), so a handler can tell a deferred call from an immediate one.

struct MEventParams
{
    MEventProcessor* Processor = nullptr;

    MEventParams() = default;
    explicit MEventParams(MEventProcessor* processor) : Processor(processor) {}
};

// The usual record of controls, plug-ins and timers.
struct MOnNotifyParams : MEventParams
{
    MControl* Control = nullptr;
    long long Value = 0;

    MOnNotifyParams() = default;
    MOnNotifyParams(MEventProcessor* processor, MControl* control, long long value = 0)
        : MEventParams(processor), Control(control), Value(value)
    {
    }

    MControl* GetControl() const { return Control; }
};

// A notification about one item of a list, menu or tab set.
template <class T>
struct MOnItemParams : MOnNotifyParams
{
    T Item{};

    MOnItemParams() = default;
    MOnItemParams(MEventProcessor* processor, MControl* control, long long value, T const& item)
        : MOnNotifyParams(processor, control, value), Item(item)
    {
    }
};

// A control's click notification (left, right and middle click, press,
// double clicks): the control that raised it and the pointer position in
// window coordinates; the notify record's value is 0.
struct MOnClickParams : MOnNotifyParams
{
    MVector2DT<int> Pos;

    MOnClickParams() = default;
    MOnClickParams(MEventProcessor* processor, MControl* control, MVector2DT<int> pos)
        : MOnNotifyParams(processor, control, 0), Pos(pos)
    {
    }
};

// Raised by a control's input dispatch with the input event being handled.
struct MOnSystemEventParams : MOnNotifyParams
{
    MSystemEventParams* Event = nullptr;

    MOnSystemEventParams() = default;
    MOnSystemEventParams(MEventProcessor* processor, MControl* control, long long value, MSystemEventParams* event)
        : MOnNotifyParams(processor, control, value), Event(event)
    {
    }
};

// Raised by a thread as it starts and after it has finished.
struct MOnThreadNotifyParams : MEventParams
{
    MThread* thread = nullptr;

    MOnThreadNotifyParams() = default;
    MOnThreadNotifyParams(MEventProcessor* processor, MThread* theThread) : MEventParams(processor), thread(theThread)
    {
    }
};

// ---------------------------------------------------------------------------

// Base of every object that handles events. A target remembers the events
// that hold handlers of it; destroying it removes all those handlers, so an
// event never calls a destroyed target. A copy starts with no handlers.
//
// A target may hold handlers in thousands of events (a plug-in listening to
// each of its parameters): past a few events it keeps an index of them, so
// that adding, forgetting and clearing cost the same for every event
// whatever their number.
//
// A target is also a tag object (MTagObject, one table pointer for both), so
// that a control's tags can carry one (the parameter a control edits) without
// a word of its own.
class MEventTarget : public MTagObject
{
public:
    MEventTarget() = default;
    MEventTarget(MEventTarget const&) : MTagObject() {}
    MEventTarget& operator=(MEventTarget const&) { return *this; }
    ~MEventTarget() override;

    // Under the event lock: adds the event unless the target knows it already.
    // A target with room left in place (a registry's record, which every
    // registry's build connects to three or four events of each parameter)
    // scans and adds here, without a call.
    void RegisterEvent(MEventBase* event)
    {
        if (!events.TryAddInPlace(event))
            RegisterEventBeyondPlace(event);
    }
    // Under the event lock: forgets the event.
    void UnRegisterEvent(MEventBase* event);
    // Removes this target's handlers from every event that holds one. The
    // events are told to forget the target's handlers without telling the
    // target back, and the set goes at once; the next events are fetched
    // ahead, as each is most likely far from the cache (a registry's records
    // close one after another, each holding events of another parameter).
    void Clear();
    // Asks for the first bytes of every event that holds a handler of this
    // target, ahead of its Clear: a registry clears its records one after
    // another, and fetching the events of the next records while this one's
    // handlers go lets their cache misses overlap. Changes nothing.
    void PrefetchEvents() const noexcept
    {
        for (int i = 0; i < events.GetCount(); ++i)
            __builtin_prefetch(events[i]);
    }

    // The events the target knows (tests).
    int GetEventCount() const noexcept { return events.GetCount(); }

private:
    struct Index;

    // The events in no particular order, in three words: up to three in
    // place (the slots past the count null), past them on the heap together
    // with, past a few more, the index of their positions by address. A
    // registry's record holds three (a parameter's OnChangeEdited and
    // OnTouch, and OnStartAutomation in the registry of the parameter's own
    // plug-in or OnSendAutomation in the one with a host); only the host's
    // plug-in's records of its own parameters hold four (a parameter's own
    // events are no targets: MEvent's Target argument). On the heap, the
    // first word is the storage's address with its lowest bit set (an event's
    // address never has it), the second the index and the third the count
    // and the capacity; so the set keeps no word for its count.
    class Events
    {
    public:
        static constexpr int Local = 3;

        Events() noexcept : words{} {}
        Events(Events const&) = delete;
        Events& operator=(Events const&) = delete;
        ~Events() { Release(); }

        int GetCount() const noexcept
        {
            if (IsFar())
                return static_cast<int>(static_cast<std::uint32_t>(words[2]));
            int count = 0;
            while (count < Local && words[count] != 0)
                ++count;
            return count;
        }
        MEventBase* operator[](int i) const noexcept
        {
            return IsFar() ? Items()[i] : reinterpret_cast<MEventBase*>(words[i]);
        }
        void Set(int i, MEventBase* event) noexcept
        {
            if (IsFar())
                Items()[i] = event;
            else
                words[i] = reinterpret_cast<std::uintptr_t>(event);
        }
        // Appends; throws std::bad_alloc with nothing changed when the
        // storage cannot grow.
        void Add(MEventBase* event)
        {
            if (!IsFar() && words[Local - 1] == 0)
                words[GetCount()] = reinterpret_cast<std::uintptr_t>(event);
            else
                AddFar(event);
        }
        void RemoveLast() noexcept
        {
            if (IsFar())
                --words[2];
            else
                words[GetCount() - 1] = 0;
        }
        // While the events are held in place with room for one more: adds
        // the event unless it is there already, and is true. False (and
        // nothing changed) otherwise.
        bool TryAddInPlace(MEventBase* event) noexcept
        {
            if (IsFar() || words[Local - 1] != 0)
                return false;
            auto const address = reinterpret_cast<std::uintptr_t>(event);
            int i = 0;
            for (; i < Local && words[i] != 0; ++i)
                if (words[i] == address)
                    return true;
            words[i] = address;
            return true;
        }
        // Empty and in place again: the storage and the index go.
        void Release() noexcept
        {
            if (IsFar())
                ReleaseFar();
            for (std::uintptr_t& word : words)
                word = 0;
        }

        Index* GetIndex() const noexcept { return IsFar() ? reinterpret_cast<Index*>(words[1]) : nullptr; }
        // Only past the events held in place.
        void SetIndex(Index* index) noexcept { words[1] = reinterpret_cast<std::uintptr_t>(index); }

    private:
        static constexpr std::uintptr_t FarMark = 1;

        bool IsFar() const noexcept { return (words[0] & FarMark) != 0; }
        MEventBase** Items() const noexcept { return reinterpret_cast<MEventBase**>(words[0] & ~FarMark); }
        std::uint32_t Capacity() const noexcept { return static_cast<std::uint32_t>(words[2] >> 32); }
        // Add and Release past the events held in place.
        void AddFar(MEventBase* event);
        void ReleaseFar() noexcept;

        static_assert(sizeof(std::uintptr_t) == 8, "the count and the capacity share the third word");
        std::uintptr_t words[Local];
    };

    // RegisterEvent past the room in place.
    void RegisterEventBeyondPlace(MEventBase* event);
    // The position of event in events, or -1.
    int Find(MEventBase* event) const noexcept;
    // Takes events[position] out, the last event moving into its place.
    void RemoveAt(int position);

    Events events;
};

// The type-free part of every event: the bookkeeping that keeps a running
// handler loop safe while handlers or the event itself go away. Not itself a
// handler target: an event that can be one (another event's handler
// forwarding to it, MEvent::OnEvent) is an MEventTarget besides. The
// processor an event was last queued on is kept with its pending records.
class MEventBase
{
public:
    MEventBase() = default;
    MEventBase(MEventBase const&) = delete;
    MEventBase& operator=(MEventBase const&) = delete;
    virtual ~MEventBase();

    // Runs the oldest pending record; called by the processor.
    virtual void ExecutePendingEvent() = 0;
    // Takes every pending record of this event out of its processor's queue.
    virtual void RemovePendingEvents() = 0;
    // Removes every handler of the target.
    virtual void Delete(MEventTarget* target) = 0;
    // Under the event lock: removes every handler of the target without
    // telling the target, which is forgetting all its events itself
    // (MEventTarget::Clear).
    virtual void Forget(MEventTarget* target) = 0;

    // One run of the handlers on the calling thread: the next handler to call
    // and the end of the handlers counted when the run began. Removals made on
    // this thread while the run is active move both, so the run neither calls
    // a removed handler nor skips or repeats one; destroying the event ends it.
    struct Run
    {
        MEventBase* Event;
        int next;
        int end;
        Run* outer;
    };

protected:
    void BeginRun(Run& run, int count);
    static void EndRun(Run& run);
    // Tells the runs on this thread that handler index has been removed.
    void HandlerRemoved(int index);

    // Settles an exception that left a handler: MException is dropped,
    // anything else is reported with the place name. Call inside a catch.
    static void HandlerFailed(char const* place);

    // Under the event lock: queues this event on processor once more.
    void Queue(MEventProcessor* processor);
    // Under the event lock: takes every occurrence of this event out of the
    // queue of processor (null: none).
    void Detach(MEventProcessor* processor);
};

// Handler additionals of events whose handlers are plain (object, member
// function) pairs. Additionals types with a filter (the keyboard shortcut)
// provide the same members with real work.
struct MHandlerNoAdditionals
{
    static constexpr bool Filters = false;
    template <class P>
    static void Normalize(P&)
    {
    }
    template <class P>
    bool Matches(P const&) const
    {
        return true;
    }
    template <class P>
    void Prepare(P&) const
    {
    }
};

// What a handler calls besides its target: the stub that turns the target and
// the member function back into their real types and calls, and the member
// function in a type-free form (the platform's two-word pointer to member,
// kept as its bytes). The process keeps one record for each distinct pair
// and never frees it (a handler anywhere may point to it until the process
// ends or the module goes): an instance holds tens of thousands of handlers
// and a few hundred pairs, and a handler holding a pointer to the record is
// half the size of one holding both.
struct MHandlerCall
{
    using Stub = void (*)();

    Stub Caller;
    alignas(void*) unsigned char member[2 * sizeof(void*)];

    // The record of the pair, made on its first use. Any thread (takes the
    // event lock); allocates only for a pair not seen before, and past the
    // first thousand pairs.
    static MHandlerCall const* Find(Stub caller, void const* member);
};

// One handler of an event: the additionals, the target, and the record of
// its call (the member function and the stub that calls it). A plain value.
template <class P, class T, class A>
struct MHandler
{
    using CallerType = void (*)(T* target, MHandlerCall const& call, P& record);

    // Takes no room when empty (nearly every event's handlers): a parameter
    // carries six events with room for two or three handlers each.
    [[no_unique_address]] A Additionals{};
    T* target = nullptr;
    MHandlerCall const* call = nullptr;

    // Calls a member function of Owner taking P2& (P or a base of P).
    template <class Owner, class P2, class R = void>
    struct StubOwner
    {
        using Pointer = R (Owner::*)(P2&);
        static_assert(sizeof(Pointer) == sizeof(MHandlerCall::member), "a pointer to member function is two words");

        static void Caller(T* target, MHandlerCall const& call, P& record)
        {
            Pointer member;
            std::memcpy(&member, call.member, sizeof member);
            (static_cast<Owner*>(target)->*member)(record);
        }
    };

    MHandler() = default;
    template <class Owner, class P2, class R>
    MHandler(Owner* owner, R (Owner::*theMember)(P2&), A additionals = A())
        : Additionals(std::move(additionals)), target(owner),
          call(MHandlerCall::Find(reinterpret_cast<MHandlerCall::Stub>(&StubOwner<Owner, P2, R>::Caller), &theMember))
    {
        static_assert(std::is_base_of_v<P2, P>, "the handler's record type must be the event's or a base of it");
        static_assert(sizeof theMember == sizeof MHandlerCall::member, "a pointer to member function is two words");
    }

    // Calls the member function of call on target with the record.
    static void Invoke(T* target, MHandlerCall const* call, P& record)
    {
        reinterpret_cast<CallerType>(call->Caller)(target, *call, record);
    }
};

// The handlers of one event in the order they were added: room for N in
// place, past it one heap block of a power of two, back in place as soon as
// they fit again. The count and the capacity share one word ahead of the
// room (a framework list keeps a pointer besides). Handlers are plain
// values, moved bytewise; one thread at a time, under the event lock.
struct MEventHandlerStorage
{
    // A block of capacity slots of size bytes holding a copy of the count
    // slots at from; throws std::bad_alloc.
    static void* Grow(void const* from, unsigned count, unsigned capacity, std::size_t size);
    static void Free(void* block) noexcept;

    // The head of the block of a list without room: the count and the
    // capacity, the slots right after it (at Counted::Slots).
    struct Counted
    {
        static constexpr std::size_t Slots = 2 * sizeof(std::uint32_t);

        std::uint32_t count;
        std::uint32_t capacity;
    };
    // A counted block of capacity slots of size bytes holding a copy of the
    // slots of from (null: none), its count the same; throws std::bad_alloc.
    static Counted* GrowCounted(Counted const* from, unsigned capacity, std::size_t size);
};

template <class H, int N>
class MEventHandlerList
{
    static_assert(std::is_trivially_copyable_v<H>, "handlers are plain values");
    static_assert(N > 0, "a list without room is MEventHandlerList<H, 0>");

public:
    MEventHandlerList() noexcept {}
    MEventHandlerList(MEventHandlerList const&) = delete;
    MEventHandlerList& operator=(MEventHandlerList const&) = delete;
    ~MEventHandlerList()
    {
        if (capacity > 0)
            MEventHandlerStorage::Free(room.far);
    }

    int GetCount() const noexcept { return static_cast<int>(count); }
    H& operator[](int i) noexcept { return Data()[i]; }
    H const& operator[](int i) const noexcept { return Data()[i]; }

    // Appends; throws std::bad_alloc with nothing changed when the storage
    // cannot grow.
    void Add(H const& handler)
    {
        if (capacity == 0 && count < static_cast<unsigned>(N))
        {
            ::new (static_cast<void*>(Local() + count)) H(handler);
            ++count;
            return;
        }
        if (capacity == 0 || count == capacity)
        {
            unsigned const grown = std::bit_ceil(count + 1);
            void* const block = MEventHandlerStorage::Grow(Data(), count, grown, sizeof(H));
            if (capacity > 0)
                MEventHandlerStorage::Free(room.far);
            room.far = block;
            capacity = grown;
        }
        ::new (static_cast<void*>(Far() + count)) H(handler);
        ++count;
    }

    // Takes handler index out, the later ones moving down; allocates nothing.
    void Delete(int index) noexcept
    {
        H* const data = Data();
        std::memmove(static_cast<void*>(data + index), data + index + 1,
                     (count - static_cast<unsigned>(index) - 1) * sizeof(H));
        --count;
        if (capacity > 0 && count <= static_cast<unsigned>(N))
        {
            void* const block = room.far;
            std::memcpy(room.local, block, count * sizeof(H));
            MEventHandlerStorage::Free(block);
            capacity = 0;
        }
    }

private:
    union Room
    {
        alignas(H) unsigned char local[static_cast<std::size_t>(N) * sizeof(H)];
        void* far;
    };

    H* Local() noexcept { return std::launder(reinterpret_cast<H*>(room.local)); }
    H* Far() const noexcept { return static_cast<H*>(room.far); }
    H* Data() const noexcept
    {
        if (capacity == 0)
            return std::launder(reinterpret_cast<H*>(const_cast<unsigned char*>(room.local)));
        return Far();
    }

    std::uint32_t count = 0;
    // 0 while the handlers are held in place.
    std::uint32_t capacity = 0;
    Room room;
};

// The handlers of an event with room whose handlers are their target and
// their call alone (no additionals): as MEventHandlerList, without a word for
// the count. In place the handlers past the count have a null target (no
// handler has one); past the room the first handler's two words hold the
// heap block's address with its lowest bit set (a target's address never
// has it) and the count and the capacity. A parameter carries four of these.
template <class H, int N>
class MEventPlacedHandlerList
{
    static_assert(std::is_trivially_copyable_v<H>, "handlers are plain values");
    static_assert(N > 0, "a list without room is MEventHandlerList<H, 0>");
    static_assert(sizeof(H) == 2 * sizeof(std::uintptr_t) && offsetof(H, target) == 0,
                  "a handler is its target and its call");

public:
    MEventPlacedHandlerList() noexcept : bytes{} {}
    MEventPlacedHandlerList(MEventPlacedHandlerList const&) = delete;
    MEventPlacedHandlerList& operator=(MEventPlacedHandlerList const&) = delete;
    ~MEventPlacedHandlerList()
    {
        if (IsFar())
            MEventHandlerStorage::Free(Far());
    }

    int GetCount() const noexcept
    {
        if (IsFar())
            return static_cast<int>(static_cast<std::uint32_t>(Word(1)));
        int count = 0;
        while (count < N && Word(2 * count) != 0)
            ++count;
        return count;
    }
    H& operator[](int i) noexcept { return Data()[i]; }
    H const& operator[](int i) const noexcept { return Data()[i]; }

    // Appends; throws std::bad_alloc with nothing changed when the storage
    // cannot grow.
    void Add(H const& handler)
    {
        auto const count = static_cast<unsigned>(GetCount());
        bool const far = IsFar();
        if (!far && count < static_cast<unsigned>(N))
        {
            ::new (static_cast<void*>(bytes + count * sizeof(H))) H(handler);
            return;
        }
        if (!far || count == Capacity())
        {
            unsigned const grown = std::bit_ceil(count + 1);
            void* const block = MEventHandlerStorage::Grow(Data(), count, grown, sizeof(H));
            if (far)
                MEventHandlerStorage::Free(Far());
            SetWord(0, reinterpret_cast<std::uintptr_t>(block) | FarMark);
            SetWord(1, static_cast<std::uintptr_t>(grown) << 32 | count);
        }
        ::new (static_cast<void*>(Far() + count)) H(handler);
        SetWord(1, Word(1) + 1);
    }

    // Takes handler index out, the later ones moving down; allocates nothing.
    void Delete(int index) noexcept
    {
        H* const data = Data();
        auto const count = static_cast<unsigned>(GetCount()) - 1;
        std::memmove(static_cast<void*>(data + index), data + index + 1,
                     (count - static_cast<unsigned>(index)) * sizeof(H));
        if (!IsFar())
        {
            std::memset(bytes + count * sizeof(H), 0, sizeof(H));
            return;
        }
        SetWord(1, Word(1) - 1);
        if (count <= static_cast<unsigned>(N))
        {
            void* const block = Far();
            std::memset(bytes, 0, sizeof bytes);
            std::memcpy(bytes, block, count * sizeof(H));
            MEventHandlerStorage::Free(block);
        }
    }

private:
    static constexpr std::uintptr_t FarMark = 1;

    // Word i of the room, read and written as bytes: the room holds handlers.
    std::uintptr_t Word(int i) const noexcept
    {
        std::uintptr_t word;
        std::memcpy(&word, bytes + static_cast<std::size_t>(i) * sizeof word, sizeof word);
        return word;
    }
    void SetWord(int i, std::uintptr_t word) noexcept
    {
        std::memcpy(bytes + static_cast<std::size_t>(i) * sizeof word, &word, sizeof word);
    }
    bool IsFar() const noexcept { return (Word(0) & FarMark) != 0; }
    std::uint32_t Capacity() const noexcept { return static_cast<std::uint32_t>(Word(1) >> 32); }
    H* Far() const noexcept { return reinterpret_cast<H*>(Word(0) & ~FarMark); }
    H* Data() const noexcept
    {
        if (IsFar())
            return Far();
        return std::launder(reinterpret_cast<H*>(const_cast<unsigned char*>(bytes)));
    }

    alignas(H) unsigned char bytes[static_cast<std::size_t>(N) * sizeof(H)];
};

// The handlers of an event without room (nearly every parameter's OnChange
// and OnChangeProcessing, which hardly any handler listens to): one pointer,
// null without handlers, to a block that keeps the count and the capacity
// ahead of the handlers, so that such an event keeps no word of its own for
// them. The block grows in powers of two and goes with the last handler.
template <class H>
class MEventHandlerList<H, 0>
{
    static_assert(std::is_trivially_copyable_v<H>, "handlers are plain values");
    static_assert(alignof(H) <= MEventHandlerStorage::Counted::Slots, "the slots follow the count and capacity");

    using Counted = MEventHandlerStorage::Counted;

public:
    MEventHandlerList() noexcept {}
    MEventHandlerList(MEventHandlerList const&) = delete;
    MEventHandlerList& operator=(MEventHandlerList const&) = delete;
    ~MEventHandlerList()
    {
        if (block != nullptr)
            MEventHandlerStorage::Free(block);
    }

    int GetCount() const noexcept { return block != nullptr ? static_cast<int>(block->count) : 0; }
    H& operator[](int i) noexcept { return Data()[i]; }
    H const& operator[](int i) const noexcept { return Data()[i]; }

    // Appends; throws std::bad_alloc with nothing changed when the storage
    // cannot grow.
    void Add(H const& handler)
    {
        unsigned const count = block != nullptr ? block->count : 0;
        if (block == nullptr || count == block->capacity)
        {
            Counted* const grown = MEventHandlerStorage::GrowCounted(block, std::bit_ceil(count + 1), sizeof(H));
            if (block != nullptr)
                MEventHandlerStorage::Free(block);
            block = grown;
        }
        ::new (static_cast<void*>(Data() + count)) H(handler);
        ++block->count;
    }

    // Takes handler index out, the later ones moving down; allocates nothing.
    void Delete(int index) noexcept
    {
        H* const data = Data();
        std::memmove(static_cast<void*>(data + index), data + index + 1,
                     (block->count - static_cast<unsigned>(index) - 1) * sizeof(H));
        if (--block->count == 0)
        {
            MEventHandlerStorage::Free(block);
            block = nullptr;
        }
    }

private:
    H* Data() const noexcept
    {
        return std::launder(reinterpret_cast<H*>(reinterpret_cast<unsigned char*>(block) + Counted::Slots));
    }

    Counted* block = nullptr;
};

// The records of one event waiting for the processor, oldest first, and the
// processor the event was last queued on (null until the first deferred
// execution, never reset afterwards). Kept as objects: a record may hold
// texts or other counted data that a bitwise copy would not keep alive.
// With room for N records they sit beside the handlers. Every member takes
// the event it belongs to and, unless said otherwise, runs under the event
// lock.
template <class P, int N>
class MEventPendingList
{
public:
    // Any thread, without the lock.
    bool MayHold() const noexcept { return processor != nullptr; }
    MEventProcessor* GetProcessor(MEventBase const*) const noexcept { return processor; }
    void SetProcessor(MEventBase const*, MEventProcessor* theProcessor) noexcept { processor = theProcessor; }
    // Any thread, without the lock.
    int GetCount(MEventBase const*) const noexcept { return records.GetCount(); }
    P const& At(MEventBase const*, int i) const noexcept { return records[i]; }
    void Add(MEventBase const*, P const& record) { records.Add(record); }
    // The storage stays.
    void RemoveFirst(MEventBase const*) { records.Delete(0, 0, 0); }
    void Clear(MEventBase const*) noexcept { records.Clear(0, 0); }
    // From the event's destructor.
    void Release(MEventBase const*) noexcept {}

private:
    MEventProcessor* processor = nullptr;
    MStaticListC<P, N> records;
};

// The records and processors of the events without record room (nearly all
// of a parameter's, which are raised at once), by the event: an event keeps
// no word for them, and one queued for the first time gets its side here,
// kept until it goes (as a list keeps its storage). Under the event lock,
// except Any.
struct MEventRecordSides
{
    // Whether any event has a side; an event destroyed or asked for its
    // records while none has looks no further. Any thread, without the lock:
    // an event's own side was made before anything that may destroy it.
    static bool Any() noexcept { return count.load(std::memory_order_relaxed) != 0; }
    static void* Find(MEventBase const* event) noexcept;
    // Throws std::bad_alloc with nothing changed.
    static void Insert(MEventBase const* event, void* side);
    // Takes the event's side out (null: none).
    static void* Take(MEventBase const* event) noexcept;

private:
    static inline std::atomic<unsigned> count{0};
};

template <class P>
class MEventPendingList<P, 0>
{
public:
    // Any thread, without the lock.
    bool MayHold() const noexcept { return MEventRecordSides::Any(); }
    // Any thread; takes the lock.
    MEventProcessor* GetProcessor(MEventBase const* event) const noexcept
    {
        if (!MEventRecordSides::Any())
            return nullptr;
        MEventSynchronizer lock;
        Side const* const side = Find(event);
        return side != nullptr ? side->processor : nullptr;
    }
    void SetProcessor(MEventBase const* event, MEventProcessor* theProcessor)
    {
        Side* side = Find(event);
        if (side == nullptr)
        {
            side = new Side;
            try
            {
                MEventRecordSides::Insert(event, side);
            }
            catch (...)
            {
                delete side;
                throw;
            }
        }
        side->processor = theProcessor;
    }
    // Any thread; takes the lock.
    int GetCount(MEventBase const* event) const noexcept
    {
        if (!MEventRecordSides::Any())
            return 0;
        MEventSynchronizer lock;
        Side const* const side = Find(event);
        return side != nullptr ? side->records.GetCount() : 0;
    }
    // With a record there.
    P const& At(MEventBase const* event, int i) const noexcept { return Find(event)->records[i]; }
    // After SetProcessor.
    void Add(MEventBase const* event, P const& record) { Find(event)->records.Add(record); }
    // With a record there; the storage stays.
    void RemoveFirst(MEventBase const* event) { Find(event)->records.Delete(0, 0, 0); }
    void Clear(MEventBase const* event) noexcept
    {
        if (Side* const side = Find(event))
            side->records.Clear(0, 0);
    }
    // From the event's destructor.
    void Release(MEventBase const* event) noexcept
    {
        if (MEventRecordSides::Any())
            delete static_cast<Side*>(MEventRecordSides::Take(event));
    }

private:
    struct Side
    {
        MEventProcessor* processor = nullptr;
        MStaticListC<P, 0> records;
    };
    static Side* Find(MEventBase const* event) noexcept
    {
        return MEventRecordSides::Any() ? static_cast<Side*>(MEventRecordSides::Find(event)) : nullptr;
    }
};

// The process's event processor: a queue of deferred events, drained by the
// GUI timer's tick on the main thread. Events are queued on any thread.
class MEventProcessor
{
public:
    static MEventProcessor Global;

    MEventProcessor() = default;
    MEventProcessor(MEventProcessor const&) = delete;
    MEventProcessor& operator=(MEventProcessor const&) = delete;
    virtual ~MEventProcessor();

    // Under the event lock: appends the event to the queue.
    void ExecuteEvent(MEventBase* event);
    // Under the event lock: removes every occurrence of the event.
    void UnRegisterEvent(MEventBase* event);
    // Runs the events queued before this call, first in first out. Events
    // queued meanwhile (also by the handlers) wait for the next call.
    void ExecuteEvents();

    int GetQueuedCount() const;

private:
    MPointerList<MEventBase, 32> queue;
};

// A typed event: handlers of (object, member function) pairs taking records
// of type P, with additionals A per handler. Raise it at once on the calling
// thread (ExecuteImmediately) or deferred through a processor (Execute),
// which stores a copy of the record until the processor runs it. A member of
// the object that raises it; the handler and pending lists change only under
// the event lock, which is never held while a handler runs.
//
// HandlerRoom and PendingRoom are the handlers and pending records held
// without an allocation: an object with many events sizes them to its use
// (a parameter's immediate events never queue, and the registries of a
// nested plug-in put three handlers on the same event). Past the room the
// lists grow on the heap; what an event does is the same at any room. An
// event without pending room keeps no word for its records and its
// processor: they are kept for it by the process once it is first queued
// (MEventRecordSides).
//
// Target is whether the event can itself be a handler's target (another
// event forwarding to it through OnEvent): an event that never is one (a
// parameter's, thousands per instance) leaves out a target's bookkeeping,
// the set of the events it holds handlers in and its table pointer.
struct MEventNoTarget
{
};

template <class P, class A = MHandlerNoAdditionals, int HandlerRoom = 2, int PendingRoom = 1, bool Target = true>
class MEvent : public MEventBase, public std::conditional_t<Target, MEventTarget, MEventNoTarget>
{
public:
    using Handler = MHandler<P, MEventTarget, A>;

    MEvent() = default;
    ~MEvent() override
    {
        if (pending.MayHold() || handlers.GetCount() > 0)
        {
            MEventSynchronizer lock;
            Detach(pending.GetProcessor(this));
            for (int i = 0; i < handlers.GetCount(); ++i)
                handlers[i].target->UnRegisterEvent(this);
            pending.Release(this);
        }
    }

    // Appends a handler; adding the same one twice makes it run twice.
    template <class O, class Owner, class P2, class R>
    void Add(O* owner, R (Owner::*member)(P2&), A additionals = A())
    {
        AddHandler(Handler(static_cast<Owner*>(owner), member, std::move(additionals)));
    }

    // Add unless a handler with the same target and member function is
    // there already (its additionals are not compared): an editor binds a
    // repaint this way however many times it binds the same control.
    template <class O, class Owner, class P2, class R>
    void AddAvoidDuplicates(O* owner, R (Owner::*member)(P2&), A additionals = A())
    {
        Handler handler(static_cast<Owner*>(owner), member, std::move(additionals));
        MEventSynchronizer lock;
        for (int i = 0; i < handlers.GetCount(); ++i)
            if (handlers[i].target == handler.target && handlers[i].call == handler.call)
                return;
        MEventTarget* const target = handler.target;
        handlers.Add(handler);
        target->RegisterEvent(this);
    }

    // Add for a caller inside the event lock already (an MEventSynchronizer
    // of its own alive on this thread): the same handler and registration
    // without entering the lock again. Connecting a registry adds a few
    // handlers to each of thousands of parameters under one entry each.
    template <class O, class Owner, class P2, class R>
    void AddLocked(O* owner, R (Owner::*member)(P2&), A additionals = A())
    {
        Handler handler(static_cast<Owner*>(owner), member, std::move(additionals));
        MEventTarget* const target = handler.target;
        handlers.Add(handler);
        target->RegisterEvent(this);
    }

    // AddLocked of a prepared handler: its call is found once for many
    // targets (a registry connects thousands of records to the same member
    // functions), not once per handler made.
    void AddHandlerLocked(Handler const& handler)
    {
        handlers.Add(handler);
        handler.target->RegisterEvent(this);
    }

    // Appends a copy of a prepared handler (or takes it over, with additionals
    // that own what they hold).
    void AddHandler(Handler const& handler)
    {
        MEventSynchronizer lock;
        handlers.Add(handler);
        handler.target->RegisterEvent(this);
    }
    void AddHandler(Handler&& handler)
    {
        MEventSynchronizer lock;
        MEventTarget* const target = handler.target;
        handlers.Add(handler);
        target->RegisterEvent(this);
    }

    // Calls the handlers now, on this thread, without the lock. True when at
    // least one handler returned normally.
    bool ExecuteImmediately(P& record) { return RunHandlers(record, "MEvent::ExecuteImmediately"); }

    // Queues a copy of the record on processor. False, with nothing queued,
    // when the event has no handler (or no handler accepts the record).
    bool Execute(MEventProcessor* theProcessor, P const& record)
    {
        MEventSynchronizer lock;
        if (handlers.GetCount() == 0)
            return false;
        pending.SetProcessor(this, theProcessor);
        P copy(record);
        copy.Processor = theProcessor;
        if constexpr (A::Filters)
        {
            A::Normalize(copy);
            if (!AnyMatch(copy))
                return false;
        }
        pending.Add(this, copy);
        Queue(theProcessor);
        return true;
    }

    // As Execute, but a record already pending is not joined by another.
    bool ExecuteOnceNoCheck(MEventProcessor* theProcessor, P const& record)
    {
        MEventSynchronizer lock;
        if (handlers.GetCount() == 0)
            return false;
        if (pending.GetCount(this) > 0)
            return true;
        return Execute(theProcessor, record);
    }

    // Lets this event handle another event's record: deferred records are
    // queued on their processor again, immediate ones run now.
    void OnEvent(P& record)
    {
        if (record.Processor != nullptr)
            Execute(record.Processor, record);
        else
            ExecuteImmediately(record);
    }

    void ExecutePendingEvent() override
    {
        std::optional<P> record;
        {
            MEventSynchronizer lock;
            if (pending.GetCount(this) == 0)
                return;
            record.emplace(pending.At(this, 0));
            pending.RemoveFirst(this);
        }
        RunHandlers(*record, "MEvent::ExecutePendingEvent");
    }

    void RemovePendingEvents() override
    {
        MEventSynchronizer lock;
        if (pending.GetCount(this) == 0)
            return;
        Detach(pending.GetProcessor(this));
        pending.Clear(this);
    }

    void Delete(MEventTarget* target) override
    {
        MEventSynchronizer lock;
        bool removed = false;
        for (int i = handlers.GetCount() - 1; i >= 0; --i)
            if (handlers[i].target == target)
            {
                handlers.Delete(i);
                HandlerRemoved(i);
                removed = true;
            }
        if (removed)
            target->UnRegisterEvent(this);
    }

    void Forget(MEventTarget* target) override
    {
        for (int i = handlers.GetCount() - 1; i >= 0; --i)
            if (handlers[i].target == target)
            {
                handlers.Delete(i);
                HandlerRemoved(i);
            }
    }

    // Under the event lock: whether a handler accepts the record as it
    // stands (no normalisation), without queueing or calling anything.
    bool HasMatchingHandler(P const& record) const
    {
        MEventSynchronizer lock;
        return AnyMatch(record);
    }

    int GetHandlerCount() const { return handlers.GetCount(); }
    int GetPendingCount() const { return pending.GetCount(this); }
    // The processor this event was last queued on (null before the first
    // deferred execution).
    MEventProcessor* GetProcessor() const { return pending.GetProcessor(this); }

private:
    bool AnyMatch(P const& record) const
    {
        for (int i = 0; i < handlers.GetCount(); ++i)
            if (handlers[i].Additionals.Matches(record))
                return true;
        return false;
    }

    bool RunHandlers(P& record, char const* place)
    {
        bool any = false;
        Run run;
        BeginRun(run, handlers.GetCount());
        while (run.Event != nullptr && run.next < run.end)
        {
            // Read from the current storage: a handler may have grown or shrunk
            // the list since the last call.
            Handler const& h = handlers[run.next++];
            if (!h.Additionals.Matches(record))
                continue;
            h.Additionals.Prepare(record);
            MEventTarget* const target = h.target;
            MHandlerCall const* const call = h.call;
            try
            {
                Handler::Invoke(target, call, record);
                any = true;
            }
            catch (...)
            {
                HandlerFailed(place);
            }
        }
        EndRun(run);
        return any;
    }

    std::conditional_t<(HandlerRoom > 0 && std::is_empty_v<A>), MEventPlacedHandlerList<Handler, HandlerRoom>,
                       MEventHandlerList<Handler, HandlerRoom>>
        handlers;
    [[no_unique_address]] MEventPendingList<P, PendingRoom> pending;
};
