#pragma once

// Counts the heap allocations the calling thread makes while a trap scope
// is open: malloc, calloc, realloc, the aligned forms (aligned_alloc,
// posix_memalign, memalign) and every form of operator new (the
// framework's lists use the C allocator). Linking the drift_allocation_trap
// library replaces the test executable's allocator entry points for this;
// under AddressSanitizer or ThreadSanitizer, which own them themselves,
// Available() is false and nothing is counted.
class MAllocationTrap
{
public:
    MAllocationTrap() noexcept;
    ~MAllocationTrap();
    MAllocationTrap(MAllocationTrap const&) = delete;
    MAllocationTrap& operator=(MAllocationTrap const&) = delete;

    // Allocations on this thread since the scope opened.
    long GetCount() const noexcept;
    static bool Available() noexcept;

    // Called on the allocating thread for every allocation counted, with
    // the entry's name ("malloc", "calloc", "realloc", "aligned"), while
    // counting on that thread is held. Null for none.
    using Observer = void (*)(char const* what) noexcept;
    static void SetObserver(Observer observer) noexcept;

    // Counts nothing on this thread for its scope (a probe's own work).
    class Hold
    {
    public:
        Hold() noexcept;
        ~Hold();
        Hold(Hold const&) = delete;
        Hold& operator=(Hold const&) = delete;
    };

private:
    long start;
};
