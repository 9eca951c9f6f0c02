/*
 * Manages the life of a unit object that is built inside its own plug-in block. Allocate supplies
 * zeroed memory, AP_Open runs the construct function on mInstanceStorage and records the unit, and
 * AP_Close tears it down and frees the block. Exceptions caught on the way become status codes.
 */
#include "ComponentBase.h"

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>

AudioComponentPlugInInstance* AudioComponentPlugInInstance::Allocate(std::size_t storageSize) noexcept
{
    std::size_t const head = offsetof(AudioComponentPlugInInstance, mInstanceStorage);
    std::size_t const total = head + (storageSize > sizeof mInstanceStorage ? storageSize : sizeof mInstanceStorage);
    // aligned_alloc wants a size that is a multiple of the alignment, so a total of 100 is rounded
    // up to 112.
    void* memory = std::aligned_alloc(16, (total + 15) / 16 * 16);
    if (memory == nullptr)
        return nullptr;
    std::memset(memory, 0, total);
    return static_cast<AudioComponentPlugInInstance*>(memory);
}

ComponentBase::ComponentBase(AudioComponentInstance instance)
    : componentInstance(instance), instanceType(NewInstanceType())
{
}

ComponentBase::~ComponentBase() = default;

std::recursive_mutex& ComponentBase::OpenLock() noexcept
{
    // Recursive, so a construct function may open another unit on the same thread without
    // deadlock.
    static std::recursive_mutex lock;
    return lock;
}

ComponentBase::EInstanceType& ComponentBase::NewInstanceType() noexcept
{
    static EInstanceType kind = kAudioComponentInstance;
    return kind;
}

OSStatus ComponentBase::StatusOfCurrentException() noexcept
{
    try
    {
        // Rethrows the exception being handled, so this may be called only from within a catch
        // block; elsewhere it would terminate the process.
        throw;
    }
    catch (OSStatus status)
    {
        return status;
    }
    catch (SInt16 status)
    {
        return status;
    }
    catch (std::bad_alloc const&)
    {
        return memFullErr;
    }
    catch (...)
    {
        return -1;
    }
}

OSStatus ComponentBase::AP_Open(void* self, AudioComponentInstance instance)
{
    auto* block = static_cast<AudioComponentPlugInInstance*>(self);
    if (block == nullptr || block->mConstruct == nullptr || block->Unit() != nullptr)
        return kAudio_ParamError;
    std::lock_guard<std::recursive_mutex> hold(OpenLock());
    // The ComponentBase constructor reads this shared value, so it is set under the lock and
    // restored afterwards for an enclosing open.
    EInstanceType const previous = NewInstanceType();
    NewInstanceType() = kAudioComponentInstance;
    OSStatus status = noErr;
    try
    {
        ComponentBase* unit = block->mConstruct(block->mInstanceStorage, instance);
        if (unit == nullptr)
            status = kAudioUnitErr_FailedInitialization;
        block->mPad[0] = unit;
    }
    catch (...)
    {
        status = StatusOfCurrentException();
    }
    NewInstanceType() = previous;
    return status;
}

OSStatus ComponentBase::AP_Close(void* self)
{
    auto* block = static_cast<AudioComponentPlugInInstance*>(self);
    if (block == nullptr)
        return kAudio_ParamError;
    OSStatus status = noErr;
    if (ComponentBase* unit = block->Unit())
    {
        try
        {
            unit->PreDestructor();
            if (block->mDestruct != nullptr)
                block->mDestruct(block->mInstanceStorage);
        }
        catch (...)
        {
            status = StatusOfCurrentException();
        }
    }
    // Reached even when teardown throws.
    std::free(block);
    return status;
}

void ComponentBase::SetInstanceStorage(AudioComponentInstance instance, void* storage) noexcept
{
    using Proc = void (*)(AudioComponentInstance, void*);
    // Looked up once; where the symbol is absent, the function does nothing.
    static Proc const proc = reinterpret_cast<Proc>(dlsym(RTLD_DEFAULT, "SetComponentInstanceStorage"));
    if (proc != nullptr && instance != nullptr)
        proc(instance, storage);
}
