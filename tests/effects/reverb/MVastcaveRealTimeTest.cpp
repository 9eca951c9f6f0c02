// The block processing allocates nothing: every allocation of the process
// goes through malloc, which this test binary counts while a block runs on
// the counting thread.
#include "VastcaveTestSupport.h"
#include "support/SanitizedBuild.h"

#include <atomic>
#include <cmath>
#include <cstddef>

// The sanitizers own the allocator entry points (ThreadSanitizer calls
// malloc before this program's thread-locals exist).
#define DRIFT_COUNTS_ALLOCATIONS (!DRIFT_SANITIZED_BUILD)

namespace
{
// Thread-local, so only allocations made on the thread that raises the flag are counted; another
// thread may allocate during a block without failing the test.
thread_local bool counting = false;
std::atomic<long> allocations{0};
} // namespace

#if DRIFT_COUNTS_ALLOCATIONS
// These glibc entry points do the real work of the replacements below. Calling malloc itself from
// inside its replacement would recurse without end. free is not replaced, since the blocks still
// come from glibc's own allocator.
extern "C" void* __libc_malloc(std::size_t);
extern "C" void* __libc_calloc(std::size_t, std::size_t);
extern "C" void* __libc_realloc(void*, std::size_t);

extern "C" void* malloc(std::size_t size) noexcept
{
    if (counting)
        ++allocations;
    return __libc_malloc(size);
}

extern "C" void* calloc(std::size_t count, std::size_t size) noexcept
{
    if (counting)
        ++allocations;
    return __libc_calloc(count, size);
}

extern "C" void* realloc(void* block, std::size_t size) noexcept
{
    // A call counts as one allocation whether the block grows, shrinks or stays where it is.
    if (counting)
        ++allocations;
    return __libc_realloc(block, size);
}
#endif

namespace
{

class PassNetwork : public MRS::Processor
{
public:
    void ProcessChannel(int, float* in, float* out, int samples) override
    {
        for (int i = 0; i < samples; ++i)
            out[i] = in[i] * 0.5f;
    }
    void ProcessMultiChannel(float** in, float** out, int samples, int channels) override
    {
        for (int c = 0; c < channels; ++c)
            ProcessChannel(c, in[c], out[c], samples);
    }
};

// Shares its name with the two-argument CopyTaps that the last test calls; the argument list, or
// the type of tapRenderer when the address is taken, selects the overload.
void CopyTaps(MVastcaveEarlyGenerator&, int, float const* in, float* out, float*, int count, double& normalisation)
{
    std::copy_n(in, count, out);
    normalisation = 0.8;
}

void CopyDynamics(float**, float** source, float**, float** destination, int count, int channels)
{
    for (int c = 0; c < channels; ++c)
        std::copy_n(source[c], count, destination[c]);
}

void ScaleEQ(int, float** channels, float**, int count, int channelCount)
{
    for (int c = 0; c < channelCount; ++c)
        for (int i = 0; i < count; ++i)
            channels[c][i] *= 0.9f;
}

} // namespace

TEST(VastcaveRealTime, ThousandBlocksWithEveryStageAllocateNothing)
{
#if !DRIFT_COUNTS_ALLOCATIONS
    // Without the replacements the counter would stay at 0 and the test would pass without having
    // measured anything, so it is skipped instead.
    GTEST_SKIP() << "the sanitizer owns malloc";
#endif
    constexpr int MaxBlock = 512;
    VastcaveModule module(48000, 2, MaxBlock);
    MVastcavePlugin& p = module.plugin;
    for (auto& g : p.early)
    {
        g.tapRenderer = &CopyTaps;
        SetSwitch(g.group, true);
        SetSwitch(g.modulation, true);
        SetSwitch(g.highPass, true);
        SetSwitch(g.lowPass, true);
        SetValue(g.input, 1.0);
        SetValue(g.cross, 0.5);
    }
    for (auto& g : p.late)
    {
        // The network is allocated here, while counting is still false, so its construction does
        // not show up in the result.
        g.network = std::make_unique<PassNetwork>();
        g.active = 1;
        SetSwitch(g.group, true);
        SetSwitch(g.modulation, true);
        SetSwitch(g.highPass, true);
        SetSwitch(g.lowPass, true);
        SetValue(g.input, 1.5);
    }
    p.dynamics.standIn = &CopyDynamics;
    p.dynamics.enabled = true;
    SetSwitch(p.dynamics.pre, true);
    for (auto& eq : p.eq)
        eq.standIn = &ScaleEQ;
    p.eq[0].location.SetIndex(MVastcaveEQLocation::Input);
    p.eq[1].location.SetIndex(MVastcaveEQLocation::ReverbAfterDynamics);
    SetSwitch(p.swapLR, true);
    SetSwitch(p.invert, true);

    Channels in(4, MaxBlock);
    Channels out(2, MaxBlock);
    for (int i = 0; i < MaxBlock; ++i)
        in[0][i] = in[1][i] = static_cast<float>(std::sin(0.05 * i));

    allocations = 0;
    for (int block = 0; block < 1000; ++block)
    {
        // Block lengths run from 1 to MaxBlock: block 0 gives 1, block 1 gives 38, and block 14
        // wraps to 7 (518 % 512 + 1). Because 37 is odd and 512 a power of two, the first 512
        // blocks take every length once.
        int const n = 1 + (block * 37) % MaxBlock;
        double const t = block / 1000.0;
        // Everything that ramps or glides moves every block.
        MoveValue(p.predelay, 0.5 * t);
        // The sign picks the delayed channel, so the sine also forces changes of side: block 31 is
        // still positive (sin 3.1), block 32 negative (sin 3.2).
        MoveValue(p.rightDelay, 0.1 * std::sin(block * 0.1));
        MoveValue(p.dryWet, 0.5 + 0.5 * std::sin(block * 0.2));
        MoveValue(p.panorama, std::sin(block * 0.3));
        MoveValue(p.widening, std::sin(block * 0.3));
        MoveValue(p.gain, 6.0 * std::sin(block * 0.3));
        MoveValue(p.volume, 1.0 + 0.5 * std::sin(block * 0.3));
        for (auto& g : p.early)
        {
            MoveValue(g.predelay, t);
            MoveValue(g.highPassFrequency, 2.0 + t);
            MoveValue(g.lowPassQ, 0.5 + t);
            MoveValue(g.output, 2.0 * t);
            // Holds each mode for 100 blocks and then steps on, coming back to mode 0 at block 700
            // and ending in mode 2.
            g.mode.SetIndex(block / 100 % 7);
        }
        for (auto& g : p.late)
        {
            MoveValue(g.predelay, 1.0 - t);
            MoveValue(g.lowPassFrequency, 4.0 - t);
            MoveValue(g.modulationDepth, t);
        }
        // Only the processing call is enclosed. The parameter changes above stay outside the
        // count, so they may allocate.
        counting = true;
        p.ProcessBasicPlugin(in.Get(), out.Get(), n);
        counting = false;
    }
    EXPECT_EQ(allocations.load(), 0);
    // The last block writes just 100 samples (999 * 37 % 512 + 1); the rest of the buffer still
    // holds the output of earlier, longer blocks, which this checks as well.
    for (int i = 0; i < MaxBlock; ++i)
        ASSERT_TRUE(std::isfinite(out[0][i]) && std::isfinite(out[1][i]));
}

// Blocks longer than the scratch run in pieces and give the same output as
// the same samples in two blocks.
TEST(VastcaveRealTime, LongerBlocksRunInPieces)
{
    VastcaveModule pieces(48000, 2, 64);
    VastcaveModule halves(48000, 2, 64);
    // The outputs are compared exactly, so both modules have to start from the same taps.
    CopyTaps(pieces.plugin, halves.plugin);
    for (VastcaveModule* m : {&pieces, &halves})
    {
        SetValue(m->plugin.predelay, 0.001);
        SetValue(m->plugin.dryWet, 0.7);
        // The predelay's storage comes with the set-up, not from the worker
        // at a time of its own.
        m->Setup(48000, 2, 64);
    }
    Channels in(4, 128);
    for (int i = 0; i < 128; ++i)
        in[0][i] = in[1][i] = static_cast<float>(std::sin(0.05 * i));
    Channels a(2, 128);
    Channels b(2, 128);
    pieces.plugin.ProcessBasicPlugin(in.Get(), a.Get(), 128);
    halves.plugin.ProcessBasicPlugin(in.Get(), b.Get(), 64);
    // All four input pointers move on by the 64 samples already processed, and the same module
    // continues, so state left by the first half carries into the second.
    std::vector<float*> in2 = {in[0].data() + 64, in[1].data() + 64, in[2].data() + 64, in[3].data() + 64};
    std::vector<float*> out2 = {b[0].data() + 64, b[1].data() + 64};
    halves.plugin.ProcessBasicPlugin(in2.data(), out2.data(), 64);
    EXPECT_EQ(a.data, b.data);
}
