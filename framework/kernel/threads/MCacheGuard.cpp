#include "threads/MCacheGuard.h"

#include <linux/membarrier.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "threads/MLock.h"
#include "threads/MSpinLock.h"

namespace MPrivate
{
constinit std::atomic<bool> MCacheGuardLightOwner{false};

namespace
{
long Membarrier(int command) noexcept
{
    return ::syscall(__NR_membarrier, command, 0, 0);
}

// The barrier this process can use: the expedited one for its own threads
// (registered once), else the slow one for all processes, else none.
int ChooseBarrier() noexcept
{
    long const supported = Membarrier(MEMBARRIER_CMD_QUERY);
    if (supported > 0 && (supported & MEMBARRIER_CMD_PRIVATE_EXPEDITED) != 0 &&
        Membarrier(MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED) == 0)
        return MEMBARRIER_CMD_PRIVATE_EXPEDITED;
    if (supported > 0 && (supported & MEMBARRIER_CMD_GLOBAL) != 0)
        return MEMBARRIER_CMD_GLOBAL;
    return 0;
}

// The command chosen, once.
int Barrier() noexcept
{
    static int const command = []
    {
        int const chosen = ChooseBarrier();
        // Owners that still fence are safe either way; from now on they may
        // stop.
        if (chosen != 0)
            MCacheGuardLightOwner.store(true, std::memory_order_seq_cst);
        return chosen;
    }();
    return command;
}
} // namespace

void MCacheGuardPrepare() noexcept
{
    Barrier();
}

void MCacheGuardHeavyBarrier() noexcept
{
    int const command = Barrier();
    if (command == 0 || Membarrier(command) == 0)
        return;
    // Cannot happen once a command is chosen (the system refuses only
    // unregistered or unknown commands); the slow barrier is the last way.
    if (command == MEMBARRIER_CMD_PRIVATE_EXPEDITED)
        Membarrier(MEMBARRIER_CMD_GLOBAL);
}

void MCacheGuard::Lock() noexcept
{
    request.store(true, std::memory_order_seq_cst);
    MCacheGuardHeavyBarrier();
    for (int tries = 0; busy.load(std::memory_order_seq_cst); ++tries)
    {
        if (tries < 64)
            MPause();
        else
            MYieldProcessor();
    }
}
} // namespace MPrivate
