#pragma once

// How every kernel family is reached. A family is one routine with a fixed
// signature that exists in up to three builds: <family>_Default (portable,
// 128-bit vectors), <family>_AVX2 and <family>_AVX512. Callers only ever call
// through the family's kernel pointer <family>Ptr. Its static initial value
// is the family's dispatcher <family>_Dispatch, so no start-up code touches
// it; the first call enters the dispatcher, which asks the processor's
// instruction-set level, stores the chosen build into the pointer and
// forwards the call. Every later call reaches the build directly.
//
// No lock guards a pointer: it is one atomic, pointer-sized value. Threads
// that make a family's first call at the same moment all run the dispatcher,
// all pick the same build (the level is cached for the process) and all
// store the same address, so every interleaving ends in the same bound
// state. There is no re-binding.
//
// Families are declared from one list per header (an X-macro of name, result
// type, parameter list and argument list) so that declaration, pointer,
// dispatcher and build table cannot drift apart.

#include "runtime/MSystemInformation.h"

#include <atomic>

// The builds of one family. The portable build always exists; a wide build
// is null until it is written, and a table then only gains that entry.
template <typename Function>
struct MKernelBuilds
{
    Function portable;
    Function avx2 = nullptr;
    Function avx512 = nullptr;
};

// The build for an instruction-set level: the AVX-512 build above AVX2
// (level 9), the AVX2 build at level 8, the portable build below. A wide
// build that does not exist falls back to the next narrower one.
template <typename Function>
constexpr Function MKernelChooseBuild(const MKernelBuilds<Function>& builds, int level)
{
    if (level > MSystemInformationBase::LevelAVX2 && builds.avx512)
        return builds.avx512;
    if (level >= MSystemInformationBase::LevelAVX2 && builds.avx2)
        return builds.avx2;
    return builds.portable;
}

// A family's kernel pointer: called like the function it holds. Constant-
// initialised, any thread; a call costs one relaxed load and one indirect
// call (the code it points to never changes, so no ordering is needed).
template <typename Signature>
class MKernelPointer;

template <typename Result, typename... Arguments>
class MKernelPointer<Result(Arguments...)>
{
public:
    using Function = Result (*)(Arguments...);

    constexpr explicit MKernelPointer(Function dispatcher) noexcept : function(dispatcher) {}
    MKernelPointer(const MKernelPointer&) = delete;
    MKernelPointer& operator=(const MKernelPointer&) = delete;

    Result operator()(Arguments... arguments) const { return Get()(arguments...); }

    // The function the pointer holds now: the dispatcher until the first call.
    Function Get() const noexcept { return function.load(std::memory_order_relaxed); }
    void Store(Function build) noexcept { function.store(build, std::memory_order_relaxed); }

private:
    static_assert(std::atomic<Function>::is_always_lock_free);
    std::atomic<Function> function;
};

// The dispatcher's work: choose the build for this processor and bind it.
template <typename Result, typename... Arguments>
typename MKernelPointer<Result(Arguments...)>::Function
MKernelBind(MKernelPointer<Result(Arguments...)>& pointer, const MKernelBuilds<Result (*)(Arguments...)>& builds)
{
    const auto build = MKernelChooseBuild(builds, MSystemInformationBase::GetInstructionSet());
    pointer.Store(build);
    return build;
}

// Declares a family: its pointer, its dispatcher and its builds. Callers use
// the pointer only; the dispatcher and the builds are named here for the
// build table and the tests.
#define DRIFT_KERNEL_DECLARE(name, result, parameters, arguments)                                                      \
    extern MKernelPointer<result parameters> name##Ptr;                                                                \
    result name##_Dispatch parameters;                                                                                 \
    result name##_Default parameters;

// Defines a family's pointer and dispatcher over its build table (in the
// family group's dispatch source, once per family). A wide build adds its
// entry to the table.
#define DRIFT_KERNEL_DEFINE(name, result, parameters, arguments)                                                       \
    MKernelPointer<result parameters> name##Ptr{&name##_Dispatch};                                                     \
    result name##_Dispatch parameters                                                                                  \
    {                                                                                                                  \
        static constexpr MKernelBuilds<result(*) parameters> builds{&name##_Default};                                  \
        return MKernelBind(name##Ptr, builds) arguments;                                                               \
    }
