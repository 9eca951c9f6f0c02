#pragma once

// The plug-in whose set-up is passing over its parameter list on this
// thread (the pass of MAudioPluginBase::Setup_Locked that brings every
// processing value to its edited one), or null outside such a pass. A
// grid's list holds its modules' parameters too, and the grid sets each
// module up after its own pass: a parameter whose reaction to the pass is
// work its own plug-in's set-up does anyway (a rebuild of what it feeds)
// may tell the passes apart and leave that out of another plug-in's pass
// where the pass changed nothing.

class MPlugin;

class MSetupPass
{
public:
    explicit MSetupPass(MPlugin const& plugin) noexcept : previous(current) { current = &plugin; }
    ~MSetupPass() { current = previous; }
    MSetupPass(MSetupPass const&) = delete;
    MSetupPass& operator=(MSetupPass const&) = delete;

    static MPlugin const* Current() noexcept { return current; }

private:
    MPlugin const* previous;
    static inline thread_local MPlugin const* current = nullptr;
};
