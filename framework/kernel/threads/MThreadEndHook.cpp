#include "threads/MThreadEndHook.h"

#include <pthread.h>

#include <type_traits>

static_assert(std::is_integral_v<pthread_key_t> && sizeof(pthread_key_t) <= sizeof(std::uint32_t),
              "the thread key is kept in 32 bits");

bool MThreadEndHook::Arm(void* data) noexcept
{
    if (data == nullptr)
        return false;
    // Setting the key under the lock keeps Stop from deleting it in between
    // (a deleted key may already belong to someone else).
    fLock.Lock();
    if (!fCreated && !fStopped)
    {
        pthread_key_t key;
        if (::pthread_key_create(&key, fFunction) == 0)
        {
            fKey = static_cast<std::uint32_t>(key);
            fCreated = true;
        }
    }
    bool const armed = fCreated && !fStopped && ::pthread_setspecific(static_cast<pthread_key_t>(fKey), data) == 0;
    fLock.Unlock();
    return armed;
}

void MThreadEndHook::Stop() noexcept
{
    fLock.Lock();
    if (fCreated && !fStopped)
        ::pthread_key_delete(static_cast<pthread_key_t>(fKey));
    fStopped = true;
    fLock.Unlock();
}
