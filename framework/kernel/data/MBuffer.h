#pragma once

#include <cstddef>

// A run of bytes that either owns its storage (malloc/realloc/free) or borrows
// storage that somebody else owns and must keep alive (Attach). Texts hand out
// their 8-bit and UTF-16 forms as buffers, codecs decode from them, memory
// streams hand their contents over as one and the binary XML reader walks a
// whole document held in one.
//
// Buffer objects created with new come from one process-wide pool; any thread
// may create and destroy them. A single buffer is used by one thread at a time.
class MBuffer
{
public:
    MBuffer() = default;
    MBuffer(MBuffer const& other);     // always an owned copy
    MBuffer(MBuffer&& other) noexcept; // takes the storage; other becomes empty and owned
    MBuffer& operator=(MBuffer const& other);
    MBuffer& operator=(MBuffer&& other) noexcept;
    ~MBuffer();

    static void* operator new(std::size_t size);
    static void operator delete(void* item, std::size_t size) noexcept;

    unsigned char* GetData() const { return Data; }
    long long GetSize() const { return Size; }
    bool IsAttached() const { return attached; }

    // Owned: frees the storage; borrowed: forgets it. Empty and owned afterwards.
    void Clear();
    // Releases the current storage as Clear does, then borrows p (n bytes).
    void Attach(void* p, long long n);
    // Resizes owned storage to n bytes, keeping the bytes up to the smaller size.
    // Borrowed storage is never reallocated: its first bytes are copied into new
    // owned storage instead.
    void Allocate(long long n);
    // Takes over storage obtained with malloc/realloc (n bytes), freeing the old.
    void Adopt(void* p, long long n);

    // Raises "Data range not available." unless bytes pos .. pos + count - 1
    // lie inside the buffer. Never overflows, whatever the arguments.
    void EnsureAvailable(long long pos, long long count) const;
    // Length of the zero-terminated 8-bit text at pos; the terminator must lie
    // inside the buffer.
    long long GetStringLength(long long pos) const;

private:
    unsigned char* Data = nullptr;
    long long Size = 0;
    bool attached = false;
};
