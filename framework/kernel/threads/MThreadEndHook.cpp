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
    lock.Lock();
    if (!created && !stopped)
    {
        pthread_key_t theKey;
        if (::pthread_key_create(&theKey, function) == 0)
        {
            key = static_cast<std::uint32_t>(theKey);
            created = true;
        }
    }
    bool const armed = created && !stopped && ::pthread_setspecific(static_cast<pthread_key_t>(key), data) == 0;
    lock.Unlock();
    return armed;
}

void MThreadEndHook::Stop() noexcept
{
    lock.Lock();
    if (created && !stopped)
        ::pthread_key_delete(static_cast<pthread_key_t>(key));
    stopped = true;
    lock.Unlock();
}
