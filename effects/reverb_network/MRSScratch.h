#pragma once

namespace MRS
{
// Block-length scratch memory for the nodes of one network while it
// processes, so that deep trees need no deep stack: a node takes its
// buffers with a Scratch, which frees them again when it goes out of scope
// (nodes nested inside one another take and free in stack order). The
// network's host reserves the arena off the audio thread, sized for the
// tree's height; on the audio thread Scratch only moves a mark.
//
// What a node may take: at most FloatsPerChannelAndLevel floats for every
// channel of the call (8 blocks of 1024 samples, or 4 of doubles), since the
// host hands no node more than 1024 samples at once.
class ScratchArena
{
public:
    static constexpr int FloatsPerChannelAndLevel = 8 * 1024;

    ScratchArena() = default;
    ~ScratchArena();
    ScratchArena(ScratchArena const&) = delete;
    ScratchArena& operator=(ScratchArena const&) = delete;

    // Makes room for floats floats (never shrinks); not while in use.
    void Reserve(long long floats);
    long long GetCapacity() const noexcept { return capacity; }
    // The most floats in use at once, and how many requests found the
    // arena too small (and were served from the heap instead).
    long long GetPeak() const noexcept { return peak; }
    int GetOverflows() const noexcept { return overflows; }

    // Makes arena the one Scratch takes from on the calling thread, until
    // the Use goes out of scope.
    class Use
    {
    public:
        explicit Use(ScratchArena& arena) noexcept;
        ~Use();
        Use(Use const&) = delete;
        Use& operator=(Use const&) = delete;

    private:
        ScratchArena* previous;
    };

private:
    friend class Scratch;

    float* data = nullptr;
    long long capacity = 0;
    long long used = 0;
    long long peak = 0;
    int overflows = 0;
};

// One node's scratch for one processing call: floats floats aligned to 32
// bytes, taken from the calling thread's current arena. Without an arena, or
// when it is full, the block comes from the heap: that only happens when a
// node takes more than its share, and the arena counts it.
class Scratch
{
public:
    explicit Scratch(int floats);
    ~Scratch();
    Scratch(Scratch const&) = delete;
    Scratch& operator=(Scratch const&) = delete;

    float* Get() const noexcept { return block; }
    double* GetDoubles() const noexcept { return reinterpret_cast<double*>(block); }

private:
    ScratchArena* arena = nullptr;
    float* block = nullptr;
    long long taken = 0; // floats taken from the arena; 0 for a heap block
};
} // namespace MRS
