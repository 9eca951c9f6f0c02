/*
 * Checks a sliding-window maximum against a brute-force scan of the same signal, then checks its
 * sizing and restart rules. The first test feeds one signal through the object in uneven blocks,
 * so its history must carry over from call to call. The second reads the object's fields directly
 * and processes in place, with input and output sharing an array.
 */
#include "delays/MRunningMaximum.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace
{
// The maximum of the last n values pushed since the window restarted.
std::vector<float> BruteForce(const std::vector<float>& x, int n)
{
    std::vector<float> out(x.size());
    for (size_t i = 0; i < x.size(); ++i)
    {
        // Until n values have arrived the window starts at index 0: with n = 4, i = 2 scans 0 to 2
        // and i = 5 scans 2 to 5.
        const size_t first = i + 1 >= static_cast<size_t>(n) ? i + 1 - static_cast<size_t>(n) : 0;
        out[i] = *std::max_element(x.begin() + static_cast<long>(first), x.begin() + static_cast<long>(i) + 1);
    }
    return out;
}
} // namespace

TEST(RunningMaximum, IsTheMaximumOfTheLastWindowValues)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    std::vector<float> x(3000);
    for (float& v : x)
        v = value(random);
    // Runs of equal values, a rising and a falling ramp.
    std::fill(x.begin() + 500, x.begin() + 560, 0.25f);
    // On the rising ramp each new value is the maximum at once; on the falling one each value
    // becomes the maximum only when its predecessor leaves the window.
    for (int i = 0; i < 200; ++i)
    {
        x[1000 + static_cast<size_t>(i)] = static_cast<float>(i);
        x[1500 + static_cast<size_t>(i)] = static_cast<float>(-i);
    }
    for (int n : {1, 2, 3, 4, 5, 8, 17, 64, 100})
    {
        SCOPED_TRACE(n);
        MRunningMaximumT<float> maximum;
        maximum.SetWindowSize(n, 0);
        std::vector<float> y(x.size());
        // Blocks of 1 to 97 values.
        size_t at = 0;
        for (int block = 1; at < x.size(); block = block % 97 + 13)
        {
            const int count = static_cast<int>(std::min(x.size() - at, static_cast<size_t>(block)));
            maximum.ProcessSamples(x.data() + at, y.data() + at, count);
            at += static_cast<size_t>(count);
        }
        // Exact comparison works because a maximum is one of the inputs, with no rounding.
        EXPECT_EQ(BruteForce(x, n), y);
    }
}

TEST(RunningMaximum, WindowSizeSetsCapacitiesAndRestarts)
{
    struct Case
    {
        int request;
        int window;
        int capacity;
    };
    // Requests below 1 become 1, and capacities round up to a power of two, so 5 gives 8.
    const Case cases[] = {{-3, 1, 1}, {0, 1, 1}, {1, 1, 1}, {2, 2, 2}, {3, 3, 4}, {5, 5, 8}, {8, 8, 8}, {9, 9, 16}};
    for (const Case& c : cases)
    {
        MRunningMaximumT<float> maximum;
        maximum.SetWindowSize(c.request, 0);
        EXPECT_EQ(c.window, maximum.GetWindowSize()) << c.request;
        EXPECT_EQ(c.window, maximum.queueModulus) << c.request;
        EXPECT_EQ(c.capacity, maximum.ring.GetCapacity()) << c.request;
        EXPECT_EQ(c.capacity, maximum.queue.GetCapacity()) << c.request;
    }

    // The same size keeps the history unless forced; a restart forgets it,
    // so even a negative first value is the maximum.
    MRunningMaximumT<float> maximum;
    maximum.SetWindowSize(4, 0);
    float v[3] = {5.0f, 1.0f, 2.0f};
    maximum.ProcessSamples(v, v, 3);
    maximum.SetWindowSize(4, 0);
    // The window now holds 5, 1, 2, 0; lost history would give 0.
    float next = 0.0f;
    maximum.ProcessSamples(&next, &next, 1);
    EXPECT_EQ(5.0f, next);
    maximum.SetWindowSize(4, 1);
    EXPECT_EQ(0, maximum.writePosition);
    EXPECT_EQ(1, maximum.queueLength);
    EXPECT_EQ(-3.4e38f, maximum.lastValue);
    next = -2.0f;
    maximum.ProcessSamples(&next, &next, 1);
    EXPECT_EQ(-2.0f, next);

    maximum.Reset();
    // The second result stays -7 because that value is still inside the window of 4.
    float after[2] = {-7.0f, -8.0f};
    maximum.ProcessSamples(after, after, 2);
    EXPECT_EQ(-7.0f, after[0]);
    EXPECT_EQ(-7.0f, after[1]);
}
