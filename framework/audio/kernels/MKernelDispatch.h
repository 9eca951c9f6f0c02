#pragma once

// How every kernel family is reached. A family is one routine with a fixed
// signature that exists in up to three builds: <family>_Default (portable,
// 128-bit vectors), <family>_AVX2 and <family>_AVX512 (the same wide source
// compiled for AVX2 with FMA, the second build the first's code under its
// own names; it is bound where the processor also has the AVX-512 state,
// and uses no 512-bit instruction). Callers only ever call
// through the family's kernel pointer <family>Ptr. Its static initial value
// is the family's dispatcher <family>_Dispatch, so no start-up code touches
// it; the first call enters the dispatcher, which asks the kernel level
// (MKernelLevel: the processor's, perhaps lowered for a test), stores the
// chosen build into the pointer and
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

// The builds of one family. The portable build always exists; a wide build
// is null until it is written (see DRIFT_KERNEL_WIDE_BUILD).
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

    // Always inlined, and atomic through the compiler's own operations rather
    // than std::atomic's inline members: the wide builds call other families
    // through their pointers too, and no out-of-line copy of this code
    // compiled for AVX2 may ever be shared with a portable caller.
    [[gnu::always_inline]] Result operator()(Arguments... arguments) const { return Get()(arguments...); }

    // The function the pointer holds now: the dispatcher until the first call.
    [[gnu::always_inline]] Function Get() const noexcept { return __atomic_load_n(&function, __ATOMIC_RELAXED); }
    [[gnu::always_inline]] void Store(Function build) noexcept { __atomic_store_n(&function, build, __ATOMIC_RELAXED); }

private:
    static_assert(__atomic_always_lock_free(sizeof(Function), 0));
    Function function;
};

// The level the dispatchers bind by: the processor's level
// (MSystemInformationBase::GetInstructionSet), lowered by the environment
// variable DRIFT_KERNEL_LEVEL when it is set. Computed once, on first use
// (the kernel library also asks for it while it loads, so that the variable
// is read and a complaint printed before any audio thread runs), and cached
// for the process; any thread.
int MKernelLevel();

// The cap that a DRIFT_KERNEL_LEVEL text sets on a processor at level
// `detected`: "portable" (the portable builds: at most level 7), "avx2" (8),
// "avx512" (9) or a number 0 to 9. The result is never above `detected`, so
// forcing never runs an instruction the processor lacks. A null text gives
// `detected`; so does a text of any other form, with *known set to false.
int MKernelLevelFrom(const char* text, int detected, bool* known = nullptr);

// The build the dispatchers bind at a level, as tests and benchmarks print
// it: "portable", "AVX2" or "AVX512 (256-bit)"; without an argument, at
// MKernelLevel(). A family without a wide build still binds its portable one.
const char* MKernelBuildName(int level);
const char* MKernelBuildName();

// The dispatcher's work: choose the build for this level and bind it.
template <typename Result, typename... Arguments>
typename MKernelPointer<Result(Arguments...)>::Function
MKernelBind(MKernelPointer<Result(Arguments...)>& pointer, const MKernelBuilds<Result (*)(Arguments...)>& builds)
{
    const auto build = MKernelChooseBuild(builds, MKernelLevel());
    pointer.Store(build);
    return build;
}

// The wide builds of a family are declared weak: a family whose wide routine
// is not written yet has no such symbol, its table entry is null and the
// family binds its portable build at every level. The routines are written
// in kernels/wide/ (one source, built once with each suffix); a family
// gains its wide builds by nothing more than their definition there. Hidden,
// so that a wide routine is never looked up in, or taken from, another
// module of the process.
#define DRIFT_KERNEL_WIDE_BUILD __attribute__((weak, visibility("hidden")))

// Declares a family: its pointer, its dispatcher and its three builds.
// Callers use the pointer only; the dispatcher and the builds are named here
// for the build table and the tests.
#define DRIFT_KERNEL_DECLARE(name, result, parameters, arguments)                                                      \
    extern MKernelPointer<result parameters> name##Ptr;                                                                \
    result name##_Dispatch parameters;                                                                                 \
    result name##_Default parameters;                                                                                  \
    DRIFT_KERNEL_WIDE_BUILD result name##_AVX2 parameters;                                                             \
    DRIFT_KERNEL_WIDE_BUILD result name##_AVX512 parameters;

// Defines a family's pointer and dispatcher over its build table (in the
// family group's dispatch source, once per family). The table names all
// three builds; a wide build that is not written yet is a null entry.
#define DRIFT_KERNEL_DEFINE(name, result, parameters, arguments)                                                       \
    MKernelPointer<result parameters> name##Ptr{&name##_Dispatch};                                                     \
    result name##_Dispatch parameters                                                                                  \
    {                                                                                                                  \
        static constexpr MKernelBuilds<result(*) parameters> builds{&name##_Default, &name##_AVX2, &name##_AVX512};    \
        return MKernelBind(name##Ptr, builds) arguments;                                                               \
    }
