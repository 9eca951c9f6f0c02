#include "memory/MMemoryPool.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "threads/MCacheGuard.h"
#include "memory/MThreadCacheTable.h"

namespace
{
// The pool's lock for a scope, called without the virtual interface.
struct PoolLockScope
{
    MLock& Lock;
    explicit PoolLockScope(MLock& lock) noexcept : Lock(lock) { Lock.Enter(true, 1, false); }
    ~PoolLockScope() { Lock.Exit(1); }
};
} // namespace

#if defined(__SANITIZE_ADDRESS__)
#define MPOOL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MPOOL_ASAN 1
#endif
#endif

#if defined(MPOOL_ASAN)
#include <sanitizer/asan_interface.h>
// Items on the free list and the unused rest of a block are poisoned, so
// that a use after release is caught although the memory stays in the pool.
#define MPOOL_POISON(address, size) ASAN_POISON_MEMORY_REGION(address, size)
#define MPOOL_UNPOISON(address, size) ASAN_UNPOISON_MEMORY_REGION(address, size)
#else
#define MPOOL_POISON(address, size) ((void)(address), (void)(size))
#define MPOOL_UNPOISON(address, size) ((void)(address), (void)(size))
#endif

MMemoryPoolBase::MMemoryPoolBase(std::size_t theItemSize, std::size_t itemAlignment, std::size_t theBlockSize) noexcept
    : itemSize(theItemSize), firstItemOffset((sizeof(void*) + itemAlignment - 1) / itemAlignment * itemAlignment),
      blockSize(theBlockSize)
{
}

namespace MPrivate
{
namespace
{
// Released items a thread keeps per pool, how many move to or from the
// shared free list at once when the cache runs full or empty (half, so that
// a thread working around either edge does not take the lock every time),
// how many pools a thread caches, and how many threads have caches at once
// (further threads go the shared way).
constexpr int SlotDepth = 32;
constexpr int SlotMove = SlotDepth / 2;
constexpr int ThreadSlots = 8;
constexpr int CachedThreads = 64;

struct ThreadCaches;
} // namespace

// One thread's cache of one pool: a stack of released items, top last.
struct MPoolCacheSlot
{
    MMemoryPoolBase* pool = nullptr; // null: free slot
    int Count = 0;
    void* Items[SlotDepth] = {};
    ThreadCaches* owner = nullptr;
    // The pool's list of caches; under the registry's lock.
    MPoolCacheSlot* previous = nullptr;
    MPoolCacheSlot* next = nullptr;
};

namespace
{
// One thread's caches. They live in a fixed table (a thread holds only a
// pointer), so that a thread's first use allocates nothing, the threads'
// static storage stays small for modules loaded at run time, and nothing is
// left behind when the module file is unloaded. The owning thread works on
// them inside the guard, which it only tries; a pool's destruction and
// tear-down lock the guard from other threads. Registering, binding a slot
// and the thread's end run on the owning thread under the registry's lock,
// which keeps those two out. Each starts a cache line of its own, so that
// threads do not slow each other down through it.
struct alignas(64) ThreadCaches
{
    MCacheGuard guard;
    bool Active = false; // false once torn down
    bool inUse = false;  // under the registry's lock
    MPoolCacheSlot slots[ThreadSlots];
};

// The calling thread's caches, and whether it goes without (it ended,
// tear-down came first, or the table was full).
// Initial-exec: read without a call, also in a loaded module.
[[gnu::tls_model("initial-exec")]] constinit thread_local ThreadCaches* tCaches = nullptr;
[[gnu::tls_model("initial-exec")]] constinit thread_local bool tCacheless = false;

void OnThreadEnd(void* data);

// The table of caches and, through the pools' lists, which slot caches
// which pool. Lock order: the registry, then a thread's guard, then a
// pool's lock. Constant-initialised and trivially destructible.
using Registry = MPrivate::MThreadCacheTable<ThreadCaches, CachedThreads>;

constinit Registry gRegistry{&OnThreadEnd};

struct RegistryScope : Registry::Scope
{
    RegistryScope() noexcept : Registry::Scope(gRegistry) {}
};

enum class Result
{
    Served,
    Bypass, // the cache is busy, off or full of other pools: the shared way
};

enum class Slot
{
    Found,
    None,  // every slot caches another pool
    Bound, // a free slot was bound outside the guard: enter again
};
} // namespace

// The caches' side of the pool.
struct MPoolCaches
{
    // The calling thread's slot of the pool, inside the guard. Without one,
    // a free slot is bound to the pool: the guard is left for that and the
    // caller enters again.
    static Slot FindSlot(ThreadCaches& c, MMemoryPoolBase& pool, MPoolCacheSlot*& slot) noexcept
    {
        MPoolCacheSlot* free = nullptr;
        for (MPoolCacheSlot& s : c.slots)
        {
            if (s.pool == &pool)
            {
                slot = &s;
                return Slot::Found;
            }
            if (s.pool == nullptr && free == nullptr)
                free = &s;
        }
        if (free == nullptr)
            return Slot::None;
        c.guard.Leave();
        RegistryScope scope;
        // Only the owner binds its slots, so the free slot is still free;
        // tear-down may have switched the caches off meanwhile.
        if (c.Active)
        {
            free->pool = &pool;
            free->Count = 0;
            free->owner = &c;
            free->previous = nullptr;
            free->next = pool.caches;
            if (pool.caches)
                pool.caches->previous = free;
            pool.caches = free;
        }
        return Slot::Bound;
    }

    // The owner's side: inside the guard, with the pool's slot. Null when
    // the caches are busy or off or have no slot for the pool (then the
    // guard is not held).
    static MPoolCacheSlot* EnterOwn(MMemoryPoolBase& pool) noexcept
    {
        ThreadCaches* c = tCaches;
        if (c == nullptr && (tCacheless || (c = Register()) == nullptr))
            return nullptr;
        for (;;)
        {
            if (!c->guard.TryEnter())
                return nullptr;
            if (!c->Active)
                break;
            MPoolCacheSlot* slot = nullptr;
            switch (FindSlot(*c, pool, slot))
            {
            case Slot::Found:
                return slot;
            case Slot::None:
                c->guard.Leave();
                return nullptr;
            case Slot::Bound:
                continue;
            }
        }
        c->guard.Leave();
        return nullptr;
    }

    // Fills the empty slot s (inside its guard). False when the pool has
    // neither released items nor batches: then item is a never-used one
    // (or null when a new block is needed) and the guard has been left.
    // fetchItems asks for the first line of each item of a batch; a caller
    // that takes many at once and asks for them itself, as it uses them,
    // leaves it off, so that these requests do not hold up its own.
    static bool Refill(MMemoryPoolBase& pool, MPoolCacheSlot* s, void*& item, bool fetchItems) noexcept
    {
        // Refill under the pool's lock without walking items there (they
        // are cold, and each would be a cache miss with the lock held): a
        // whole batch, else up to SlotMove single released items, else
        // one never-used item.
        void** batch = nullptr;
        int n = 0;
        void* taken[SlotMove];
        {
            PoolLockScope lock(pool.lock);
            batch = PopBatchLocked(pool);
            if (batch == nullptr)
            {
                while (n < SlotMove && pool.freeList != nullptr)
                {
                    taken[n] = pool.freeList;
                    pool.freeList = *static_cast<void**>(pool.freeList);
                    ++n;
                }
                if (n == 0)
                {
                    // Never-used items one at a time: a cache holds no
                    // item that its thread has not used.
                    item = pool.TakeLocked();
                    s->owner->guard.Leave();
                    return false;
                }
            }
        }
        if (batch != nullptr)
        {
            // The head lists the other items; they are fetched together
            // (not one after the other as they are used). They are served
            // in the reverse order of their release, the head (released
            // first) last, as one-by-one releases would come back.
            LoadBatch(*s, batch);
            if (fetchItems)
                for (int i = 1; i < s->Count; ++i)
                    __builtin_prefetch(s->Items[i], 1);
            return true;
        }
        for (int i = 0; i < n; ++i)
            s->Items[n - 1 - i] = taken[i];
        s->Count = n;
        return true;
    }

    // An empty cache takes a whole batch: the head (released first) at the
    // bottom, the items it lists above it in the order of their release,
    // so that the cache serves them in reverse.
    static void LoadBatch(MPoolCacheSlot& s, void** batch) noexcept
    {
        const int others = static_cast<int>(reinterpret_cast<std::uintptr_t>(batch[1]));
        s.Items[0] = batch;
        for (int i = 0; i < others; ++i)
            s.Items[1 + i] = batch[2 + i];
        s.Count = others + 1;
    }

    static Result Take(MMemoryPoolBase& pool, void*& item) noexcept
    {
        MPoolCacheSlot* s = EnterOwn(pool);
        if (s == nullptr)
            return Result::Bypass;
        if (s->Count == 0 && !Refill(pool, s, item, true))
            return item != nullptr ? Result::Served : Result::Bypass;
        item = s->Items[--s->Count];
        s->owner->guard.Leave();
        return Result::Served;
    }

    // Up to count items off the top of the cache, refilled as often as it
    // runs empty while shared batches are there; got is how many. A whole
    // batch that the request has room for goes straight to out, in the
    // order the cache would serve it (its head last), without passing
    // through the cache.
    static Result TakeSome(MMemoryPoolBase& pool, void** out, int count, int& got) noexcept
    {
        MPoolCacheSlot* s = EnterOwn(pool);
        if (s == nullptr)
            return Result::Bypass;
        if (s->Count == 0 && !Refill(pool, s, out[0], false))
        {
            got = 1;
            return out[0] != nullptr ? Result::Served : Result::Bypass;
        }
        got = 0;
        for (;;)
        {
            const int n = count - got < s->Count ? count - got : s->Count;
            for (int i = 0; i < n; ++i)
                out[got + i] = s->Items[s->Count - 1 - i];
            s->Count -= n;
            got += n;
            if (got == count)
                break;
            void** batch = nullptr;
            {
                PoolLockScope lock(pool.lock);
                batch = PopBatchLocked(pool);
            }
            // Without a batch the rest is left to the next request, which
            // takes single released or never-used items.
            if (batch == nullptr)
                break;
            const int others = static_cast<int>(reinterpret_cast<std::uintptr_t>(batch[1]));
            if (others + 1 <= count - got)
            {
                for (int i = others - 1; i >= 0; --i)
                    out[got++] = batch[2 + i];
                out[got++] = batch;
                if (got == count)
                    break;
                continue;
            }
            LoadBatch(*s, batch);
        }
        s->owner->guard.Leave();
        return Result::Served;
    }

    // The pool's first shared batch, taken off its list (the pool's lock
    // held); null when there is none. The next refill reads the head after
    // it and the items that head lists: their lines are asked for now.
    static void** PopBatchLocked(MMemoryPoolBase& pool) noexcept
    {
        void** const batch = static_cast<void**>(pool.batches);
        if (batch != nullptr)
        {
            pool.batches = batch[0];
            if (pool.batches != nullptr)
                PrefetchBatchHead(pool);
        }
        return batch;
    }

    // Asks for the lines of the pool's first batch head that the next
    // refill reads (its link, its count and the items it lists).
    static void PrefetchBatchHead(const MMemoryPoolBase& pool) noexcept
    {
        for (std::size_t offset = 0; offset < std::min(pool.itemSize, sizeof(void*) * (2 + SlotMove)); offset += 64)
            __builtin_prefetch(static_cast<char*>(pool.batches) + offset);
    }

    static bool Give(MMemoryPoolBase& pool, void* item) noexcept
    {
        MPoolCacheSlot* s = EnterOwn(pool);
        if (s == nullptr)
            return false;
        if (s->Count == SlotDepth)
            SpillOldest(*s, SlotMove);
        s->Items[s->Count++] = item;
        s->owner->guard.Leave();
        return true;
    }

    static bool GiveSome(MMemoryPoolBase& pool, void* const* items, int count) noexcept
    {
        MPoolCacheSlot* s = EnterOwn(pool);
        if (s == nullptr)
            return false;
        // The items go in a run at a time up to the next spill, exactly as
        // they would one by one.
        while (count > 0)
        {
            if (s->Count == SlotDepth)
                SpillOldest(*s, SlotMove);
            const int n = count < SlotDepth - s->Count ? count : SlotDepth - s->Count;
            std::memcpy(&s->Items[s->Count], items, sizeof(void*) * static_cast<std::size_t>(n));
            s->Count += n;
            items += n;
            count -= n;
        }
        s->owner->guard.Leave();
        return true;
    }

    // Moves the n oldest items of a slot to its pool's shared batches. A
    // batch is a head item that lists the others in its own words (word 0
    // links to the next batch, word 1 counts the others), so that neither
    // giving back nor taking a batch walks cold items; only the heads are
    // written, outside the lock, and the lock only links the batches in.
    static void SpillOldest(MPoolCacheSlot& s, int n) noexcept
    {
        if (n == 0)
            return;
        MMemoryPoolBase& pool = *s.pool;
        const int room = BatchRoom(pool);
        // The batch of the newest items ends up first, so that the items
        // come back in the reverse order of their release.
        void** newest = nullptr;
        void** oldest = nullptr;
        for (int i = 0; i < n;)
        {
            void** head = static_cast<void**>(s.Items[i]);
            const int others = n - i - 1 < room ? n - i - 1 : room;
            MPOOL_UNPOISON(head, sizeof(void*) * static_cast<std::size_t>(2 + others));
            head[0] = newest;
            head[1] = reinterpret_cast<void*>(static_cast<std::uintptr_t>(others));
            std::memcpy(&head[2], &s.Items[i + 1], sizeof(void*) * static_cast<std::size_t>(others));
            if (oldest == nullptr)
                oldest = head;
            newest = head;
            i += 1 + others;
        }
        {
            PoolLockScope lock(pool.lock);
            oldest[0] = pool.batches;
            pool.batches = newest;
        }
        s.Count -= n;
        std::memmove(&s.Items[0], &s.Items[n], sizeof(void*) * static_cast<std::size_t>(s.Count));
    }

    // How many other items a batch head lists: what its words hold past
    // the link and the count, at most a full move.
    static int BatchRoom(const MMemoryPoolBase& pool) noexcept
    {
        const std::size_t words = pool.itemSize / sizeof(void*) - 2;
        return words < static_cast<std::size_t>(SlotMove - 1) ? static_cast<int>(words) : SlotMove - 1;
    }

    // Takes a slot off its pool's list and frees it. The registry's lock is
    // held, and the owner's guard unless the owner calls.
    static void Unbind(MPoolCacheSlot& s) noexcept
    {
        MMemoryPoolBase& pool = *s.pool;
        if (s.previous)
            s.previous->next = s.next;
        else
            pool.caches = s.next;
        if (s.next)
            s.next->previous = s.previous;
        s.previous = s.next = nullptr;
        s.pool = nullptr;
        s.Count = 0;
    }

    // Gives every cached item back to its pool and frees the slots. The
    // registry's lock is held, and the owner's guard unless the owner calls.
    static void GiveBack(ThreadCaches& c) noexcept
    {
        for (MPoolCacheSlot& s : c.slots)
            if (s.pool != nullptr)
            {
                SpillOldest(s, s.Count);
                Unbind(s);
            }
    }

    // The calling thread's first use of a pool: takes free caches of the
    // table and arms the hook that gives them back when the thread ends.
    // Null when the thread goes without.
    static ThreadCaches* Register() noexcept
    {
        ThreadCaches* c = gRegistry.Claim();
        if (c == nullptr)
        {
            tCacheless = true;
            return nullptr;
        }
        tCaches = c;
        return c;
    }

    // The end of a thread (on that thread): its cached items go back to
    // their pools, and its caches to the table.
    static void ThreadEnded(ThreadCaches& c) noexcept
    {
        RegistryScope scope;
        if (c.Active)
        {
            GiveBack(c);
            c.Active = false;
            c.inUse = false;
        }
        tCaches = nullptr;
        tCacheless = true;
    }

    // A pool's destruction: the threads' caches forget its items.
    static void Forget(MMemoryPoolBase& pool) noexcept
    {
        RegistryScope scope;
        while (MPoolCacheSlot* s = pool.caches)
        {
            s->owner->guard.Lock();
            Unbind(*s);
            s->owner->guard.Unlock();
        }
    }

    // Static destruction (process exit, or the module file unloading): no
    // thread end may call into this module any more, and the caches of
    // threads that live on go back to their pools and are switched off.
    static void TearDown() noexcept
    {
        gRegistry.endHook.Stop();
        RegistryScope scope;
        gRegistry.tornDown = true;
        for (ThreadCaches& c : gRegistry.entries)
            if (c.inUse)
            {
                c.guard.Lock();
                GiveBack(c);
                c.Active = false;
                c.guard.Unlock();
            }
    }
};

namespace
{
void OnThreadEnd(void* data)
{
    MPoolCaches::ThreadEnded(*static_cast<ThreadCaches*>(data));
}

struct TearDown
{
    TearDown() = default;
    TearDown(TearDown const&) = delete;
    TearDown& operator=(TearDown const&) = delete;
    ~TearDown() { MPoolCaches::TearDown(); }
};

TearDown gTearDown;
} // namespace
} // namespace MPrivate

MMemoryPoolBase::~MMemoryPoolBase()
{
    MPrivate::MPoolCaches::Forget(*this);
    void* block = blocks;
    while (block != nullptr)
    {
        void* previous = *static_cast<void**>(block);
        MPOOL_UNPOISON(block, blockSize);
        ::operator delete[](block);
        block = previous;
    }
    ::operator delete[](spare);
}

void* MMemoryPoolBase::TakeLocked() noexcept
{
    if (freeList != nullptr)
    {
        void* item = freeList;
        freeList = *static_cast<void**>(item);
        return item;
    }
    if (batches != nullptr)
    {
        // The first batch's last listed item (released last), and its
        // head (released first) once it lists no other.
        void** head = static_cast<void**>(batches);
        const std::size_t others = reinterpret_cast<std::uintptr_t>(head[1]);
        if (others > 0)
        {
            head[1] = reinterpret_cast<void*>(others - 1);
            return head[1 + others];
        }
        batches = head[0];
        return head;
    }
    if (next >= limit && spare != nullptr)
    {
        char* block = static_cast<char*>(spare);
        spare = nullptr;
        *reinterpret_cast<void**>(block) = blocks;
        blocks = block;
        next = block + firstItemOffset;
        // In large blocks items start on a cache line, so that each spans
        // as few lines as its size allows (the few bytes skipped do not
        // count there).
        constexpr std::size_t Line = 64;
        if (blockSize >= 64 * 1024)
            next += (Line - reinterpret_cast<std::uintptr_t>(next) % Line) % Line;
        limit = block + blockSize - itemSize + 1;
        MPOOL_POISON(next, blockSize - static_cast<std::size_t>(next - block));
    }
    if (next < limit)
    {
        void* item = next;
        next += itemSize;
        return item;
    }
    return nullptr;
}

void* MMemoryPoolBase::Alloc()
{
    void* item = nullptr;
    if (MPrivate::MPoolCaches::Take(*this, item) == MPrivate::Result::Served)
    {
        MPOOL_UNPOISON(item, itemSize);
        return item;
    }
    for (;;)
    {
        {
            PoolLockScope scope(lock);
            item = TakeLocked();
        }
        if (item != nullptr)
        {
            MPOOL_UNPOISON(item, itemSize);
            return item;
        }
        // Every item is in use: the next block comes from the system without
        // the lock (throwing std::bad_alloc before anything changed), and is
        // put in place under it. When another thread got there first, the
        // block waits as the spare, or goes back when there is one.
        void* block = ::operator new[](blockSize);
        {
            PoolLockScope scope(lock);
            if (spare == nullptr)
            {
                spare = block;
                block = nullptr;
            }
        }
        ::operator delete[](block);
    }
}

void MMemoryPoolBase::Release(void* item) noexcept
{
    if (item == nullptr)
        return;
    // The link stays readable; the rest of the item is out of bounds.
    MPOOL_POISON(static_cast<char*>(item) + sizeof(void*), itemSize - sizeof(void*));
    if (MPrivate::MPoolCaches::Give(*this, item))
        return;
    PoolLockScope scope(lock);
    *static_cast<void**>(item) = freeList;
    freeList = item;
}

int MMemoryPoolBase::AllocSome(void** out, int count)
{
    int got = 0;
    if (count > 1 && MPrivate::MPoolCaches::TakeSome(*this, out, count, got) == MPrivate::Result::Served)
    {
        for (int i = 0; i < got; ++i)
            MPOOL_UNPOISON(out[i], itemSize);
        return got;
    }
    out[0] = Alloc();
    return 1;
}

void MMemoryPoolBase::ReleaseSome(void* const* items, int count) noexcept
{
    for (int i = 0; i < count; ++i)
        MPOOL_POISON(static_cast<char*>(items[i]) + sizeof(void*), itemSize - sizeof(void*));
    if (count > 0 && MPrivate::MPoolCaches::GiveSome(*this, items, count))
        return;
    if (count <= 0)
        return;
    PoolLockScope scope(lock);
    for (int i = 0; i < count; ++i)
    {
        *static_cast<void**>(items[i]) = freeList;
        freeList = items[i];
    }
}

int MMemoryPoolBase::GetBlockCount() const noexcept
{
    PoolLockScope scope(const_cast<MLock&>(lock));
    int count = 0;
    for (void* block = blocks; block != nullptr; block = *static_cast<void**>(block))
        ++count;
    return count;
}
