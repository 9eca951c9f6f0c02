#include "convolution/MConvolution.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <latch>
#include <memory>
#include <vector>

#include "AudioTestSupport.h"
#include "runtime/MGlobals.h"

namespace
{
using Engine6 = MConvolution<float, 6>;
using Engine3 = MConvolution<float, 3>;

// Runs input through a fresh state in calls of the given sizes (repeated).
template <class E>
std::vector<float> Convolve(E& engine, const std::vector<float>& input, std::vector<int> calls, bool inPlace = false)
{
    typename E::State state;
    engine.InitializeState(state);
    std::vector<float> out = input;
    size_t pos = 0;
    for (size_t c = 0; pos < input.size(); ++c)
    {
        const int n = std::min(calls[c % calls.size()], int(input.size() - pos));
        if (inPlace)
            engine.ProcessSamples(state, out.data() + pos, out.data() + pos, n);
        else
            engine.ProcessSamples(state, input.data() + pos, out.data() + pos, n);
        pos += size_t(n);
    }
    return out;
}

// The largest error against direct convolution, relative to the largest
// reference value.
double RelativeError(const std::vector<float>& out, const std::vector<double>& reference)
{
    double peak = 0, error = 0;
    for (size_t i = 0; i < out.size(); ++i)
    {
        peak = std::max(peak, std::fabs(reference[i]));
        error = std::max(error, std::fabs(out[i] - reference[i]));
    }
    return error / peak;
}

struct Layout
{
    int length;
    int head;
    std::vector<int> blocks;
    std::vector<int> delays;
    std::vector<int> starts;
};

const std::vector<Layout> Layouts = {
    {1, 16, {}, {}, {}},
    {100, 112, {}, {}, {}},
    {256, 256, {}, {}, {}},
    {257, 256, {1}, {}, {256}},
    {1535, 256, {10}, {}, {256}},
    {1536, 256, {6, 1}, {0}, {256, 1024}},
    {1700, 256, {8, 1}, {2}, {256, 1280}},
    {2000, 256, {6, 2}, {0}, {256, 1024}},
    {6143, 256, {6, 10}, {0}, {256, 1024}},
    {6144, 256, {6, 6, 1}, {0, 0}, {256, 1024, 4096}},
    {6200, 256, {7, 6, 1}, {1, 0}, {256, 1152, 4224}},
    {30000, 256, {9, 8, 8, 1}, {3, 2, 2}, {256, 1408, 5504, 21888}},
    {98304, 256, {6, 6, 6, 6, 1}, {0, 0, 0, 0}, {256, 1024, 4096, 16384, 65536}},
};

template <class E>
void ExpectLayout(E& engine, const Layout& row)
{
    SCOPED_TRACE(row.length);
    EXPECT_EQ(row.head, engine.GetHeadLength());
    ASSERT_EQ(int(row.blocks.size()), engine.GetStageCount());
    int start = 256;
    for (int k = 0; k < engine.GetStageCount(); ++k)
    {
        EXPECT_EQ(128 << (2 * k), engine.GetBlockSize(k));
        EXPECT_EQ(row.blocks[size_t(k)], engine.GetStageBlockCount(k)) << k;
        if (k >= 1)
        {
            EXPECT_EQ(row.delays[size_t(k) - 1], engine.GetStageDelay(k)) << k;
        }
        EXPECT_EQ(row.starts[size_t(k)], start) << k;
        start += engine.GetBlockSize(k) * engine.GetStageBlockCount(k);
    }
    // The stages end at the response rounded up to whole first blocks.
    if (engine.GetStageCount() > 0)
    {
        EXPECT_EQ((row.length + 127) / 128 * 128, start);
    }
}
} // namespace

TEST(Convolution, LayoutOfTheStages)
{
    for (const Layout& row : Layouts)
    {
        const std::vector<float> response(size_t(row.length), 0.5f);
        Engine6 engine;
        engine.Initialize(response.data(), row.length, 1);
        ExpectLayout(engine, row);
    }
    struct Row3
    {
        int length;
        std::vector<int> blocks;
        std::vector<int> delays;
    } rows3[] = {{24576, {6, 6, 10}, {0, 0}}, {441000, {8, 7, 213}, {2, 1}}, {1000000, {7, 7, 486}, {1, 1}}};
    for (const Row3& row : rows3)
    {
        const std::vector<float> response(size_t(row.length), 0.5f);
        Engine3 engine;
        engine.Initialize(response.data(), row.length, 1);
        ASSERT_EQ(3, engine.GetStageCount()) << row.length;
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(row.blocks[size_t(k)], engine.GetStageBlockCount(k)) << row.length << " " << k;
        EXPECT_EQ(row.delays[0], engine.GetStageDelay(1));
        EXPECT_EQ(row.delays[1], engine.GetStageDelay(2));
    }
}

// A unit impulse at response position P delays the input by exactly P, for
// positions around every stage start and end of every layout: the layout and
// the stage timing agree.
TEST(ConvolutionThreadPool, ImpulseAtEveryStageEdgeDelaysExactly)
{
    for (const Layout& row : Layouts)
    {
        std::vector<int> positions = {0, 1, row.length - 1};
        for (size_t k = 0; k < row.starts.size(); ++k)
            for (int d : {-1, 0, 1, 127})
                positions.push_back(row.starts[k] + d);
        const std::vector<float> input = AudioTest::Noise(size_t(row.length) + 700, 7);
        for (int p : positions)
        {
            if (p < 0 || p >= row.length)
                continue;
            std::vector<float> response(size_t(row.length), 0.0f);
            response[size_t(p)] = 1;
            Engine6 engine;
            engine.Initialize(response.data(), row.length, 1);
            const std::vector<float> out = Convolve(engine, input, {128, 77, 300});
            // One pass over the whole output first; the sample-by-sample
            // assertions, which name the first sample off, only on a miss.
            auto expected = [&](size_t i)
            {
                return i < size_t(p) ? 0.0f : input[i - size_t(p)];
            };
            bool delayed = true;
            for (size_t i = 0; i < input.size(); ++i)
                delayed = delayed && std::fabs(double(expected(i)) - double(out[i])) <= 2e-6;
            if (delayed)
                continue;
            for (size_t i = 0; i < input.size(); ++i)
                ASSERT_NEAR(expected(i), out[i], 2e-6) << "length " << row.length << " at " << p << " sample " << i;
        }
    }
}

// A noise response against direct convolution, for lengths over every kind of
// layout and any call sizes, in place too; the engine without the pool and
// the three-stage engine give the same output.
TEST(ConvolutionThreadPool, EqualsDirectConvolutionForAnyCallSizes)
{
    for (int length : {1, 100, 256, 1700, 6200, 30000})
    {
        SCOPED_TRACE(length);
        const std::vector<float> response = AudioTest::Noise(size_t(length), 11);
        const std::vector<float> input = AudioTest::Noise(size_t(length) + 3000, 12);
        const std::vector<double> reference = AudioTest::DirectConvolution(input, response);
        Engine6 engine;
        engine.Initialize(response.data(), length, 1);
        const std::vector<float> whole = Convolve(engine, input, {int(input.size())});
        EXPECT_LT(RelativeError(whole, reference), 2e-5);
        EXPECT_EQ(whole, Convolve(engine, input, {1}));
        EXPECT_EQ(whole, Convolve(engine, input, {127, 129}));
        EXPECT_EQ(whole, Convolve(engine, input, {128}, true));

        Engine6 inline6;
        inline6.threaded = 0;
        inline6.Initialize(response.data(), length, 1);
        EXPECT_EQ(whole, Convolve(inline6, input, {500}));
        if (length < 24576)
        {
            Engine3 engine3;
            engine3.Initialize(response.data(), length, 1);
            EXPECT_EQ(whole, Convolve(engine3, input, {64}));
        }
    }
}

// Without a response (no length, after Clear) the input passes unchanged; a
// short response is the exact FIR with zero-padded head.
TEST(Convolution, EmptyEnginePassesInputAndShortResponseIsFir)
{
    const std::vector<float> input = AudioTest::Noise(1000, 5);
    Engine6 engine;
    EXPECT_EQ(input, Convolve(engine, input, {100}));
    const float one = 1;
    engine.Initialize(&one, 0, 1);
    EXPECT_EQ(input, Convolve(engine, input, {100}));

    const std::vector<float> response = AudioTest::Noise(100, 6);
    engine.Initialize(response.data(), 100, 1);
    EXPECT_EQ(112, engine.GetHeadLength());
    EXPECT_LT(RelativeError(Convolve(engine, input, {33}), AudioTest::DirectConvolution(input, response)), 1e-6);

    const std::vector<float> longer = AudioTest::Noise(5000, 6);
    engine.Initialize(longer.data(), 5000, 1);
    engine.Clear();
    EXPECT_EQ(0, engine.GetStageCount());
    EXPECT_EQ(input, Convolve(engine, input, {100}));
}

// Every worker of the shared pool is held by unrelated work at the highest
// priority: the stage blocks cannot start on the pool, and the audio thread
// must neither wait for that work nor give a wrong result.
TEST(ConvolutionThreadPool, BusyPoolDoesNotHoldUpTheAudioThread)
{
    MThreadPool& pool = MGlobalsInstance.GetThreadPool();
    pool.Initialize(-1);
    const int workers = pool.GetThreadCount();
    std::latch started(workers);
    std::latch release(1);
    struct Blocker : MThreadPool::Task
    {
        std::latch* started = nullptr;
        std::latch* release = nullptr;
        void ProcessTask() override
        {
            started->count_down();
            release->wait();
        }
    };
    std::vector<std::unique_ptr<Blocker>> blockers;
    for (int i = 0; i < workers; ++i)
    {
        blockers.push_back(std::make_unique<Blocker>());
        blockers.back()->started = &started;
        blockers.back()->release = &release;
        pool.AddTask(*blockers.back(), 4, 0);
    }
    started.wait();

    const std::vector<float> response = AudioTest::Noise(30000, 21);
    const std::vector<float> input = AudioTest::Noise(40000, 22);
    Engine6 engine;
    engine.Initialize(response.data(), 30000, 1);
    std::vector<float> out;
    {
        Engine6::State state;
        engine.InitializeState(state);
        out.resize(input.size());
        for (size_t pos = 0; pos < input.size(); pos += 128)
            engine.ProcessSamples(state, input.data() + pos, out.data() + pos,
                                  int(std::min<size_t>(128, input.size() - pos)));
    }
    release.count_down();
    for (auto& b : blockers)
        b->TaskWait(false);
    // The same blocks computed on the calling thread alone (which equals
    // direct convolution, as tested above).
    Engine6 inlineEngine;
    inlineEngine.threaded = 0;
    inlineEngine.Initialize(response.data(), 30000, 1);
    EXPECT_EQ(Convolve(inlineEngine, input, {128}), out);
}
