#include "memory/MTemp.h"

#include <atomic>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <new>

#include "threads/MCacheGuard.h"
#include "memory/MThreadCacheTable.h"

constinit MTemp::Pipeline MTemp::Pipelines[MTemp::SizeClasses];
constinit MTemp::Pipeline MTemp::PipelineUnlimited;

namespace
{
using Block = MTemp::Block;
using Pipeline = MTemp::Pipeline;
constexpr int SizeClasses = MTemp::SizeClasses;

// Allocates; called only when no free block serves the request.
Block* MakeBlock(int capacity, int pipeline)
{
    Block* b = static_cast<Block*>(std::malloc(sizeof(Block)));
    void* data = std::malloc(static_cast<size_t>(capacity));
    if (b == nullptr || data == nullptr)
    {
        std::free(b);
        std::free(data);
        throw std::bad_alloc();
    }
    *b = Block{nullptr, nullptr, data, pipeline, capacity};
    return b;
}

// Frees a chain of blocks linked by Next.
void FreeChain(Block* b)
{
    while (b)
    {
        Block* next = b->next;
        std::free(b->Data);
        std::free(b);
        b = next;
    }
}

// List operations: the pipeline's lock is held.
void Unlink(Pipeline& p, Block* b)
{
    if (b->previous)
        b->previous->next = b->next;
    else
        p.head = b->next;
    if (b->next)
        b->next->previous = b->previous;
    else
        p.tail = b->previous;
    b->previous = b->next = nullptr;
    p.Count.AddShared(-1);
}

void PushFront(Pipeline& p, Block* b)
{
    b->previous = nullptr;
    b->next = p.head;
    if (p.head)
        p.head->previous = b;
    else
        p.tail = b;
    p.head = b;
    p.Count.AddShared(1);
}

// Free blocks a thread keeps per size class, and how many of them move to
// or from the shared list at once when the cache runs full or empty (half,
// so that a thread taking and returning around either edge does not go to
// the shared list every time).
constexpr int CacheDepth = 8;
constexpr int CacheMove = CacheDepth / 2;
// Threads that have a cache at once; further threads go the shared way.
constexpr int CachedThreads = 64;

// One thread's cache: a stack of free blocks per size class, top last. The
// caches live in a fixed table (a thread holds only a pointer), so that a
// thread's first use allocates nothing, the threads' static storage stays
// small for modules loaded at run time, and nothing is left behind when the
// module file is unloaded. The owning thread works on its cache inside the
// guard, which it only tries; Close and tear-down lock the guard from other
// threads. Registering and the thread's end run on the owning thread under
// the registry's lock, which keeps those two out. The counts are atomic so
// that counting may read them from other threads. Each starts a cache line
// of its own, so that threads do not slow each other down through it.
struct alignas(64) ThreadCache
{
    MPrivate::MCacheGuard guard;
    bool Active = false; // false once torn down
    bool inUse = false;  // under the registry's lock
    std::atomic<int> Count[SizeClasses] = {};
    Block* blocks[SizeClasses][CacheDepth] = {};
};

// The calling thread's cache, and whether it goes without one (it ended,
// tear-down came first, or the table was full).
// Initial-exec: read without a call, also in a loaded module.
[[gnu::tls_model("initial-exec")]] constinit thread_local ThreadCache* tCache = nullptr;
[[gnu::tls_model("initial-exec")]] constinit thread_local bool tCacheless = false;

int CountOf(ThreadCache const& c, int d)
{
    return c.Count[d].load(std::memory_order_relaxed);
}

void SetCount(ThreadCache& c, int d, int n)
{
    c.Count[d].store(n, std::memory_order_relaxed);
}

// Takes the cache's blocks away as one chain.
Block* DetachBlocks(ThreadCache& c, Block* chain)
{
    for (int d = 0; d < SizeClasses; ++d)
    {
        for (int i = 0; i < CountOf(c, d); ++i)
        {
            c.blocks[d][i]->next = chain;
            chain = c.blocks[d][i];
        }
        SetCount(c, d, 0);
    }
    return chain;
}

// Moves the n oldest blocks of a cache stack to the head of the shared
// list, keeping their order (the newest of them ends at the head).
void SpillOldest(ThreadCache& c, int d, int n)
{
    if (n == 0)
        return;
    Pipeline& p = MTemp::Pipelines[d];
    {
        MLockerT<1> lock(p.Lock);
        for (int i = 0; i < n; ++i)
            PushFront(p, c.blocks[d][i]);
    }
    int const left = CountOf(c, d) - n;
    std::memmove(&c.blocks[d][0], &c.blocks[d][n], sizeof(Block*) * static_cast<size_t>(left));
    SetCount(c, d, left);
}

// Fills an empty cache stack with up to CacheMove blocks from the head of
// the shared list, the head on top.
void Refill(ThreadCache& c, int d)
{
    Pipeline& p = MTemp::Pipelines[d];
    Block* taken[CacheMove];
    int n = 0;
    {
        MLockerT<1> lock(p.Lock);
        while (n < CacheMove && p.head)
        {
            taken[n] = p.head;
            Unlink(p, taken[n]);
            ++n;
        }
    }
    for (int i = 0; i < n; ++i)
        c.blocks[d][n - 1 - i] = taken[i];
    SetCount(c, d, n);
}

void OnThreadEnd(void* data);

// The table of caches, for registering, emptying, counting, the end of
// their threads and tear-down. Lock order: the registry, then a cache's
// guard, then a pipeline's lock. Constant-initialised and trivially
// destructible.
using Registry = MPrivate::MThreadCacheTable<ThreadCache, CachedThreads>;

constinit Registry gRegistry{&OnThreadEnd};

struct RegistryScope : Registry::Scope
{
    RegistryScope() noexcept : Registry::Scope(gRegistry) {}
};

// The calling thread's first use: takes a free cache of the table and arms
// the hook that gives it back when the thread ends. Null when the thread
// goes without.
ThreadCache* Register()
{
    ThreadCache* c = gRegistry.Claim();
    if (c == nullptr)
    {
        tCacheless = true;
        return nullptr;
    }
    tCache = c;
    return c;
}

// The end of a thread (on that thread): its cached blocks go back to the
// shared lists, and the cache to the table.
void OnThreadEnd(void* data)
{
    ThreadCache& c = *static_cast<ThreadCache*>(data);
    RegistryScope scope;
    if (c.Active)
    {
        for (int d = 0; d < SizeClasses; ++d)
            SpillOldest(c, d, CountOf(c, d));
        c.Active = false;
        c.inUse = false;
    }
    tCache = nullptr;
    tCacheless = true;
}

// At static destruction (process exit, or the module file unloading): no
// thread end may call into this module any more, and the caches of threads
// that live on are freed, as Close would, and switched off.
struct TearDown
{
    TearDown() = default;
    TearDown(TearDown const&) = delete;
    TearDown& operator=(TearDown const&) = delete;
    ~TearDown()
    {
        gRegistry.endHook.Stop();
        Block* chain = nullptr;
        {
            RegistryScope scope;
            gRegistry.tornDown = true;
            for (ThreadCache& c : gRegistry.entries)
                if (c.inUse)
                {
                    c.guard.Lock();
                    chain = DetachBlocks(c, chain);
                    c.Active = false;
                    c.guard.Unlock();
                }
        }
        FreeChain(chain);
    }
};

TearDown gTearDown;

// The owner's side: the calling thread's cache inside its guard, or null
// (busy, switched off, or none) to go the shared way.
ThreadCache* EnterOwnCache()
{
    ThreadCache* c = tCache;
    if (c == nullptr && (tCacheless || (c = Register()) == nullptr))
        return nullptr;
    if (!c->guard.TryEnter())
        return nullptr;
    if (c->Active)
        return c;
    c->guard.Leave();
    return nullptr;
}

enum class CacheResult
{
    Served,
    Empty,  // the cache and the shared list are empty: make a block
    Bypass, // the cache is busy or off: go to the shared list
};

// The owner's side of the cache: take a block of class d.
CacheResult TakeCached(int d, Block*& block)
{
    ThreadCache* c = EnterOwnCache();
    if (c == nullptr)
        return CacheResult::Bypass;
    int n = CountOf(*c, d);
    if (n == 0)
    {
        Refill(*c, d);
        n = CountOf(*c, d);
    }
    CacheResult result = CacheResult::Empty;
    if (n > 0)
    {
        block = c->blocks[d][n - 1];
        SetCount(*c, d, n - 1);
        result = CacheResult::Served;
    }
    c->guard.Leave();
    return result;
}

// The owner's side of the cache: give back a block of class d. False when
// it goes to the shared list instead.
bool ReturnCached(int d, Block* block)
{
    ThreadCache* c = EnterOwnCache();
    if (c == nullptr)
        return false;
    if (CountOf(*c, d) == CacheDepth)
        SpillOldest(*c, d, CacheMove);
    int const n = CountOf(*c, d);
    c->blocks[d][n] = block;
    SetCount(*c, d, n + 1);
    c->guard.Leave();
    return true;
}
} // namespace

MTemp::BlockCount::operator int() const noexcept
{
    Pipeline* owner = &PipelineUnlimited;
    int sizeClass = -1;
    for (int d = 0; d < SizeClasses; ++d)
        if (this == &Pipelines[d].Count)
        {
            owner = &Pipelines[d];
            sizeClass = d;
        }
    int n;
    {
        MLockerT<1> lock(owner->Lock);
        n = shared;
    }
    if (sizeClass >= 0)
    {
        RegistryScope scope;
        for (ThreadCache const& c : gRegistry.entries)
            if (c.inUse)
                n += CountOf(c, sizeClass);
    }
    return n;
}

int MTemp::SizeClassOf(int size)
{
    // log2 of the smallest power of two >= size (of size itself below 3).
    int const log2 = size > 0 ? std::bit_width(static_cast<unsigned>(size) - 1u) : 0;
    int const c = log2 - 7;
    return c < 0 ? 0 : c / 2;
}

MTemp::Block* MTemp::GetBuffer(int size)
{
    if (size <= LargestClassSize)
    {
        int const d = SizeClassOf(size);
        Block* b = nullptr;
        CacheResult const cached = TakeCached(d, b);
        if (cached == CacheResult::Served)
            return b;
        if (cached == CacheResult::Bypass)
        {
            Pipeline& p = Pipelines[d];
            MLockerT<1> lock(p.Lock);
            if ((b = p.head) != nullptr)
            {
                Unlink(p, b);
                return b;
            }
        }
        // No free block: this allocates (outside every lock, so other
        // threads are not held up by the allocator).
        return MakeBlock(256 << (2 * d), d);
    }

    Pipeline& p = PipelineUnlimited;
    Block* largest = nullptr;
    {
        MLockerT<1> lock(p.Lock);
        for (Block* b = p.head; b; b = b->next)
        {
            if (b->capacity >= size)
            {
                Unlink(p, b);
                return b;
            }
            if (largest == nullptr || b->capacity > largest->capacity)
                largest = b;
        }
        if (largest)
            Unlink(p, largest);
    }
    if (largest == nullptr)
        return MakeBlock(size, -1); // allocates
    // No free large block is big enough: the largest one grows, which
    // allocates.
    void* data = std::realloc(largest->Data, static_cast<size_t>(size));
    if (data == nullptr)
    {
        ReturnBuffer(largest);
        throw std::bad_alloc();
    }
    largest->Data = data;
    largest->capacity = size;
    return largest;
}

void MTemp::ReturnBuffer(Block* block)
{
    if (block == nullptr)
        return;
    if (block->pipeline >= 0 && ReturnCached(block->pipeline, block))
        return;
    Pipeline& p = block->pipeline < 0 ? PipelineUnlimited : Pipelines[block->pipeline];
    MLockerT<1> lock(p.Lock);
    PushFront(p, block);
}

void MTemp::Close()
{
    Block* chain = nullptr;
    {
        RegistryScope scope;
        for (ThreadCache& c : gRegistry.entries)
            if (c.inUse)
            {
                c.guard.Lock();
                chain = DetachBlocks(c, chain);
                c.guard.Unlock();
            }
    }
    FreeChain(chain);
    auto empty = [](Pipeline& p)
    {
        Block* b;
        {
            MLockerT<1> lock(p.Lock);
            b = p.head;
            p.head = p.tail = nullptr;
            p.Count.AddShared(-p.Count.GetShared());
        }
        FreeChain(b);
    };
    for (Pipeline& p : Pipelines)
        empty(p);
    empty(PipelineUnlimited);
}

MFFTTempType::~MFFTTempType()
{
    std::free(memory);
    memory = nullptr;
    current = nullptr;
}
