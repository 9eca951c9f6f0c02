#pragma once

// Processor queries of the framework: the number of hardware threads, which
// sizes the shared thread pool, and the instruction-set level, which decides
// once which build of the vector kernels runs. Both may be called from any
// thread.

// The CPUID and XGETBV values the instruction-set level is built from. Kept
// as plain data so that the level rules can be checked against processors
// and operating systems other than the one running the tests.
struct MCpuidSnapshot
{
    unsigned maxLeaf = 0;  // CPUID leaf 0, EAX: highest basic leaf
    unsigned leaf1Ecx = 0; // CPUID leaf 1
    unsigned leaf1Edx = 0;
    unsigned leaf7Ebx = 0;       // CPUID leaf 7 subleaf 0 (0 when MaxLeaf < 7)
    unsigned leaf13Eax = 0;      // CPUID leaf 13 subleaf 0 (0 when MaxLeaf < 13)
    unsigned long long xcr0 = 0; // XGETBV register 0 (0 without OSXSAVE)

    // Reads the running processor.
    static MCpuidSnapshot Read();
};

class MSystemInformationBase
{
public:
    // Instruction-set levels.
    enum
    {
        LevelNone = 0,
        LevelSSE = 1,
        LevelSSE2 = 2,
        LevelSSE3 = 3,
        LevelSSSE3 = 4,
        LevelSSE41 = 5,
        LevelSSE42 = 6, // with POPCNT
        LevelAVX = 7,   // with the XMM and YMM states enabled by the system
        LevelAVX2 = 8,  // with FMA
        LevelAVX512 = 9 // with the opmask and ZMM states enabled by the system
    };

    // The processor's level 0 to 9, computed on first use and cached for the
    // process. Concurrent first calls compute the same value; no caller ever
    // sees a level that has not been fully checked.
    static int GetInstructionSet();

    // The level that the given CPUID/XGETBV values allow.
    static int InstructionSetFrom(MCpuidSnapshot const& cpu);
};

class MSystemInformation : public MSystemInformationBase
{
public:
    // The number of logical processors the system reports, 0 when unknown.
    static int GetCPUCount();
};
