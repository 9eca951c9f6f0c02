#include "data/MBuffer.h"

#include "memory/MMemoryPool.h"
#include "runtime/MException.h"
#include "text/MString.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace
{
[[noreturn]] void Raise(const char* message)
{
    throw MException(MStringT<60>(), MStringT<60>(message), 0);
}

// realloc that reports exhaustion the way allocations in C++ do. A size of 0
// still yields a (minimal) block so that owned storage is never null by accident.
unsigned char* Reallocate(void* p, long long n)
{
    void* q = std::realloc(p, n > 0 ? static_cast<std::size_t>(n) : 1);
    if (q == nullptr)
        throw std::bad_alloc();
    return static_cast<unsigned char*>(q);
}
} // namespace

MBuffer::MBuffer(MBuffer const& other)
{
    Data = Reallocate(nullptr, other.Size);
    Size = other.Size;
    if (Size > 0)
        std::memcpy(Data, other.Data, static_cast<std::size_t>(Size));
}

MBuffer::MBuffer(MBuffer&& other) noexcept : Data(other.Data), Size(other.Size), attached(other.attached)
{
    other.Data = nullptr;
    other.Size = 0;
    other.attached = false;
}

MBuffer& MBuffer::operator=(MBuffer const& other)
{
    if (this != &other)
    {
        MBuffer copy(other);
        *this = static_cast<MBuffer&&>(copy);
    }
    return *this;
}

MBuffer& MBuffer::operator=(MBuffer&& other) noexcept
{
    if (this != &other)
    {
        Clear();
        Data = other.Data;
        Size = other.Size;
        attached = other.attached;
        other.Data = nullptr;
        other.Size = 0;
        other.attached = false;
    }
    return *this;
}

MBuffer::~MBuffer()
{
    if (!attached)
        std::free(Data);
}

void MBuffer::Clear()
{
    if (!attached)
        std::free(Data);
    Data = nullptr;
    Size = 0;
    attached = false;
}

void MBuffer::Attach(void* p, long long n)
{
    Clear();
    Data = static_cast<unsigned char*>(p);
    Size = n;
    attached = true;
}

void MBuffer::Allocate(long long n)
{
    if (n < 0)
        Raise("Data range not available.");
    if (attached)
    {
        // Never resize memory somebody else owns: move to an owned copy.
        unsigned char* owned = Reallocate(nullptr, n);
        long long keep = n < Size ? n : Size;
        if (keep > 0)
            std::memcpy(owned, Data, static_cast<std::size_t>(keep));
        Data = owned;
        attached = false;
    }
    else
        Data = Reallocate(Data, n);
    Size = n;
}

void MBuffer::Adopt(void* p, long long n)
{
    Clear();
    Data = static_cast<unsigned char*>(p);
    Size = n;
}

void MBuffer::EnsureAvailable(long long pos, long long count) const
{
    // Written so that no sum can overflow: pos <= Size, then count <= Size - pos.
    if (pos < 0 || count < 0 || pos > Size || count > Size - pos)
        Raise("Data range not available.");
}

long long MBuffer::GetStringLength(long long pos) const
{
    if (pos < 0 || pos >= Size)
        Raise("Invalid buffer GetStringLength call.");
    const void* zero = std::memchr(Data + pos, 0, static_cast<std::size_t>(Size - pos));
    if (zero == nullptr)
        Raise("Not a terminated string for GetStringLength.");
    return static_cast<const unsigned char*>(zero) - (Data + pos);
}

// ---------------------------------------------------------------------------
// Buffer objects come from one process-wide pool of 4096-byte blocks.

namespace
{
using MBufferPool = MMemoryPoolT<MBuffer, (char)1, 4096>;
}

void* MBuffer::operator new(std::size_t size)
{
    return MBufferPool::Global().New(size);
}

void MBuffer::operator delete(void* item, std::size_t size) noexcept
{
    MBufferPool::Global().Delete(item, size);
}
