#include "reverb_network/MRSScratch.h"

#include <cstdlib>
#include <new>

namespace MRS
{
namespace
{
// Initial-exec: the pointer lives in the thread's static block, so reading it
// on an audio thread never allocates, also inside a module loaded at run time.
// That puts all of the module's thread-local variables into the static block,
// whose reserve for loaded modules is small and shared by the host's modules:
// keep them to a few pointers (the product's module test checks the size).
[[gnu::tls_model("initial-exec")]] thread_local ScratchArena* current = nullptr;

constexpr long long AlignFloats = 8; // 32 bytes

long long Rounded(long long floats) noexcept
{
    return (floats + AlignFloats - 1) / AlignFloats * AlignFloats;
}

float* AllocateFloats(long long floats)
{
    std::size_t const bytes = static_cast<std::size_t>(Rounded(floats < 1 ? 1 : floats)) * sizeof(float);
    void* memory = std::aligned_alloc(32, bytes);
    if (memory == nullptr)
        throw std::bad_alloc();
    return static_cast<float*>(memory);
}
} // namespace

ScratchArena::~ScratchArena()
{
    std::free(data);
}

void ScratchArena::Reserve(long long floats)
{
    floats = Rounded(floats);
    if (floats <= capacity)
        return;
    float* const fresh = AllocateFloats(floats);
    std::free(data);
    data = fresh;
    capacity = floats;
}

ScratchArena::Use::Use(ScratchArena& arena) noexcept : previous(current)
{
    current = &arena;
}

ScratchArena::Use::~Use()
{
    current = previous;
}

Scratch::Scratch(int floats)
{
    long long const wanted = Rounded(floats < 0 ? 0 : floats);
    ScratchArena* const from = current;
    if (from != nullptr && from->capacity - from->used >= wanted)
    {
        arena = from;
        block = from->data + from->used;
        taken = wanted;
        from->used += wanted;
        if (from->used > from->peak)
            from->peak = from->used;
        return;
    }
    if (from != nullptr)
        ++from->overflows;
    block = AllocateFloats(wanted);
}

Scratch::~Scratch()
{
    if (arena != nullptr)
        arena->used -= taken;
    else
        std::free(block);
}
} // namespace MRS
