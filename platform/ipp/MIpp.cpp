/*
 * Switches how the calling thread treats denormals by rewriting one bit of the processor's
 * floating-point control register. The exported setters choose the bit and hand it to a helper
 * that reads the register, changes that bit and writes it back, so rounding mode and exception
 * masks survive. On other processors the setters report a negative status and change nothing.
 */
#include "MIpp.h"

#if defined(__x86_64__) || defined(__i386__)
#include <xmmintrin.h>
#endif

namespace
{
constexpr int StatusOk = 0;
[[maybe_unused]] constexpr int StatusUnsupported = -1;

#if defined(__x86_64__) || defined(__i386__)
constexpr unsigned DenormalsAreZero = 1u << 6; // MXCSR.DAZ
constexpr unsigned UnderflowMask = 1u << 11;   // MXCSR.UM
constexpr unsigned FlushToZero = 1u << 15;     // MXCSR.FTZ

int SetControlBit(unsigned bit, int value)
{
    unsigned csr = _mm_getcsr();
    csr = value != 0 ? (csr | bit) : (csr & ~bit);
    _mm_setcsr(csr);
    return StatusOk;
}
#elif defined(__aarch64__)
// One bit (FPCR.FZ) covers inputs and results alike.
constexpr unsigned long FlushToZeroBit = 1ul << 24;

int SetFlushBit(int value)
{
    unsigned long fpcr;
    asm volatile("mrs %0, fpcr" : "=r"(fpcr));
    fpcr = value != 0 ? (fpcr | FlushToZeroBit) : (fpcr & ~FlushToZeroBit);
    asm volatile("msr fpcr, %0" : : "r"(fpcr));
    return StatusOk;
}
#endif
} // namespace

extern "C" int ippInit(void)
{
    return StatusOk;
}

extern "C" int ippSetDenormAreZeros(int value)
{
#if defined(__x86_64__) || defined(__i386__)
    return SetControlBit(DenormalsAreZero, value);
#elif defined(__aarch64__)
    // ippSetFlushToZero writes this same bit, so on this processor the later of the two calls
    // decides for both.
    return SetFlushBit(value);
#else
    (void)value;
    return StatusUnsupported;
#endif
}

extern "C" int ippSetFlushToZero(int value, unsigned int* underflowMask)
{
#if defined(__x86_64__) || defined(__i386__)
    // Sampled before the write below, so the caller learns the earlier state.
    if (underflowMask != nullptr)
        *underflowMask = (_mm_getcsr() & UnderflowMask) != 0 ? 1u : 0u;
    return SetControlBit(FlushToZero, value);
#elif defined(__aarch64__)
    if (underflowMask != nullptr)
        *underflowMask = 1u; // floating-point traps are off by default
    return SetFlushBit(value);
#else
    (void)value;
    if (underflowMask != nullptr)
        *underflowMask = 1u;
    return StatusUnsupported;
#endif
}
