#pragma once

// Counts the heap allocations the calling thread makes while a trap scope
// is open: malloc, calloc, realloc and every form of operator new (the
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

private:
    long start;
};
