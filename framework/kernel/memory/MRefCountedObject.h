#pragma once

#include <atomic>
#include <utility>

// A handle on a shared, reference-counted block that holds one T: copying a
// handle shares the block (one atomic increment), destroying or reassigning
// it drops its share, and the last share destroys the T with its block. A
// handle changes the T only through MakePrivate, which first gives it a
// block of its own (copy on write), so other holders never see the change.
// The count is atomic: handles on one block may be copied and destroyed on
// different threads; changing a T is its one owner's business. A handle
// without a block holds nothing (Get gives null).
template <class T>
class MRefCountedObject
{
public:
    struct Block
    {
        template <class... Args>
        explicit Block(Args&&... args) : Data(std::forward<Args>(args)...)
        {
        }
        std::atomic<int> Count{1};
        T Data;
    };

    MRefCountedObject() noexcept = default;
    MRefCountedObject(MRefCountedObject const& other) noexcept : block(other.block) { Share(block); }
    MRefCountedObject(MRefCountedObject&& other) noexcept : block(std::exchange(other.block, nullptr)) {}
    MRefCountedObject& operator=(MRefCountedObject const& other) noexcept
    {
        Block* const shared = other.block;
        Share(shared);
        Release();
        block = shared;
        return *this;
    }
    MRefCountedObject& operator=(MRefCountedObject&& other) noexcept
    {
        if (this != &other)
        {
            Release();
            block = std::exchange(other.block, nullptr);
        }
        return *this;
    }
    virtual ~MRefCountedObject() { Release(); }

    // The shared T, or null without a block.
    T const* Get() const noexcept { return block != nullptr ? &block->Data : nullptr; }
    // The number of handles sharing the block; 0 without one.
    int GetReferenceCount() const noexcept
    {
        return block != nullptr ? block->Count.load(std::memory_order_acquire) : 0;
    }
    bool SharesBlockWith(MRefCountedObject const& other) const noexcept { return block == other.block; }

    // The T to change: a handle without a block gets a new default T, a
    // shared block is replaced by a copy of its T (count 1) and the old
    // block loses this share; a block of count 1 is changed in place.
    T& MakePrivate()
    {
        if (block == nullptr)
            block = new Block();
        else if (block->Count.load(std::memory_order_acquire) > 1)
        {
            Block* const copy = new Block(static_cast<T const&>(block->Data));
            Release();
            block = copy;
        }
        return block->Data;
    }

    // Drops this handle's share; the last share destroys the block.
    void Release() noexcept
    {
        if (block != nullptr && block->Count.fetch_sub(1, std::memory_order_acq_rel) <= 1)
            delete block;
        block = nullptr;
    }

protected:
    // Replaces the block by a new one of count 1 holding T(args...).
    template <class... Args>
    T& Create(Args&&... args)
    {
        Block* const fresh = new Block(std::forward<Args>(args)...);
        Release();
        block = fresh;
        return block->Data;
    }

private:
    static void Share(Block* b) noexcept
    {
        if (b != nullptr)
            b->Count.fetch_add(1, std::memory_order_relaxed);
    }

    Block* block = nullptr;
};
