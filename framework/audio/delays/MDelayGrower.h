#pragma once

#include <atomic>
#include <memory>

#include "containers/MList.h"
#include "delays/MDelay.h"
#include "delays/MDelayMod.h"
#include "threads/MBoundedQueue.h"
#include "threads/MThreadPool.h"

// Longer storage for delay lines that the audio thread runs, made by a
// worker of the shared pool instead of the audio thread: a line that must
// grow beyond what its storage holds asks for the length (Ask) and plays on
// with the length it holds; the worker allocates zeroed storage of the
// next power of two; the audio thread takes it over between blocks
// (Adopt: the ring moves into it, nothing is allocated) and hands the old
// storage back, which the worker frees. While synchronous (offline
// rendering), Ask waits for the worker (spinning, no lock or system call)
// and takes the storage over at once, so that an offline render never
// depends on the worker's timing.
//
// The lines are plain delays (MDelay<float>, MDelayGrower) or gliding ones
// (MDelayMod<float>, MDelayModGrower); a line type gives the storage a
// length needs (StorageFor), whether it holds a length (CanHold,
// GetHoldableLength), whether storage is worth taking (CanTake) and the
// take-over itself (ExchangeStorage).
//
// Threads: Bind and the destructor on the set-up thread while no block
// runs; Ask, Adopt and IsAsking on the audio thread; the worker on the
// pool. One audio thread per grower.
template <class Line>
class MDelayGrowerT : public MThreadPool::Task
{
public:
    MDelayGrowerT();
    ~MDelayGrowerT() override;
    MDelayGrowerT(MDelayGrowerT const&) = delete;
    MDelayGrowerT& operator=(MDelayGrowerT const&) = delete;

    // Waits for the worker, frees what it holds and sizes the slots: line
    // slot i is lines[i] (a null line never grows), whose address stays put
    // until the next Bind.
    // Set-up only (allocates).
    void Bind(Line* const* lines, int count, bool synchronous);
    int GetSlotCount() const noexcept { return slotCount; }

    // The line of slot must reach length: true when it holds it already.
    // Otherwise the worker is asked for storage (once per length asked) and
    // false comes back, unless synchronous, where the storage is taken over
    // before the answer (true; false only when the pool refused the work).
    // Audio thread; never allocates, never waits while not synchronous.
    bool Ask(int slot, int length) noexcept;
    // Takes over every storage the worker has finished. Audio thread,
    // between blocks; never allocates.
    void Adopt() noexcept;
    // A slot waits for storage.
    bool IsAsking() const noexcept { return asking > 0; }
    // Returns when the worker has nothing left to do (tests, teardown).
    void WaitForWorker();

    void ProcessTask() override;

private:
    struct Slot
    {
        Line* line = nullptr;
        std::atomic<int> wanted{0};                         // audio thread to worker
        std::atomic<MStaticList<float, 0>*> ready{nullptr}; // worker to audio thread
        int asked = 0;                                      // audio thread: the length asked and not taken
    };

    void Post() noexcept;
    void Drain() noexcept;
    bool TakeReady(Slot& slot) noexcept;

    std::unique_ptr<Slot[]> slots;
    int slotCount = 0;
    int asking = 0;
    bool synchronous = false;
    bool poolReady = false;
    std::atomic<bool> postAgain{false};
    // Storage the audio thread let go of, for the worker to free.
    MBoundedQueueT<MStaticList<float, 0>*> returned;
};

extern template class MDelayGrowerT<MDelay<float>>;
extern template class MDelayGrowerT<MDelayMod<float>>;
using MDelayGrower = MDelayGrowerT<MDelay<float>>;
using MDelayModGrower = MDelayGrowerT<MDelayMod<float>>;
