#include "runtime/MSystemInformation.h"

#include <atomic>
#include <thread>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#define MSYSTEMINFORMATION_X86 1
#endif

namespace
{
#if MSYSTEMINFORMATION_X86
void Cpuid(unsigned leaf, unsigned subleaf, unsigned regs[4])
{
    __cpuid_count(leaf, subleaf, regs[0], regs[1], regs[2], regs[3]);
}

// XGETBV is encoded by hand so that this file needs no -mxsave.
unsigned long long XGetBV(unsigned index)
{
    unsigned eax, edx;
    __asm__ volatile(".byte 0x0f, 0x01, 0xd0" : "=a"(eax), "=d"(edx) : "c"(index));
    return (static_cast<unsigned long long>(edx) << 32) | eax;
}
#endif

bool AllBits(unsigned value, unsigned mask)
{
    return (value & mask) == mask;
}

std::atomic<int> CachedInstructionSet{-1};
} // namespace

MCpuidSnapshot MCpuidSnapshot::Read()
{
    MCpuidSnapshot cpu;
#if MSYSTEMINFORMATION_X86
    unsigned r[4];
    Cpuid(0, 0, r);
    cpu.maxLeaf = r[0];
    if (cpu.maxLeaf >= 1)
    {
        Cpuid(1, 0, r);
        cpu.leaf1Ecx = r[2];
        cpu.leaf1Edx = r[3];
        // XGETBV faults unless the system has enabled it (OSXSAVE).
        if (cpu.leaf1Ecx & (1u << 27))
            cpu.xcr0 = XGetBV(0);
    }
    if (cpu.maxLeaf >= 7)
    {
        Cpuid(7, 0, r);
        cpu.leaf7Ebx = r[1];
    }
    if (cpu.maxLeaf >= 13)
    {
        Cpuid(13, 0, r);
        cpu.leaf13Eax = r[0];
    }
#endif
    return cpu;
}

int MSystemInformationBase::InstructionSetFrom(MCpuidSnapshot const& cpu)
{
    if (cpu.maxLeaf < 1)
        return LevelNone;
    unsigned const edx = cpu.leaf1Edx, ecx = cpu.leaf1Ecx;
    // FPU, CMOV, MMX, FXSR, SSE.
    if (!AllBits(edx, (1u << 0) | (1u << 15) | (1u << 23) | (1u << 24) | (1u << 25)))
        return LevelNone;
    if (!AllBits(edx, 1u << 26))
        return LevelSSE;
    if (!AllBits(ecx, 1u << 0))
        return LevelSSE2;
    if (!AllBits(ecx, 1u << 9))
        return LevelSSE3;
    if (!AllBits(ecx, 1u << 19))
        return LevelSSSE3;
    if (!AllBits(ecx, (1u << 20) | (1u << 23)))
        return LevelSSE41;
    // AVX needs OSXSAVE, AVX, and the XMM and YMM states enabled by the system.
    if (!AllBits(ecx, (1u << 27) | (1u << 28)) || (cpu.xcr0 & 0x6) != 0x6)
        return LevelSSE42;
    // The AVX2 build is compiled with FMA as well, so a processor (or a virtual
    // machine) that offers AVX2 without FMA must stay on the AVX build.
    if (cpu.maxLeaf < 7 || !AllBits(cpu.leaf7Ebx, 1u << 5) || !AllBits(ecx, 1u << 12))
        return LevelAVX;
    // The processor must have the opmask and upper-ZMM state components, and
    // the system must have enabled opmask, ZMM_Hi256 and Hi16_ZMM; otherwise
    // the first wide instruction would fault.
    if (cpu.maxLeaf < 13 || !AllBits(cpu.leaf13Eax, (1u << 5) | (1u << 6)) || (cpu.xcr0 & 0xE0) != 0xE0)
        return LevelAVX2;
    return LevelAVX512;
}

int MSystemInformationBase::GetInstructionSet()
{
    int level = CachedInstructionSet.load(std::memory_order_acquire);
    if (level >= 0)
        return level;
    // Computing twice in a race gives the same value, so no lock is needed;
    // the cache is written once with the finished level.
    level = InstructionSetFrom(MCpuidSnapshot::Read());
    CachedInstructionSet.store(level, std::memory_order_release);
    return level;
}

int MSystemInformation::GetCPUCount()
{
    return static_cast<int>(std::thread::hardware_concurrency());
}
