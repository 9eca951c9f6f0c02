#include "MIpp.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <thread>

namespace
{
// Arithmetic through volatile operands, so the compiler cannot fold it and the
// processor's current modes decide the result.
float Multiply(float a, float b)
{
    volatile float x = a;
    volatile float y = b;
    return x * y;
}

struct DenormalResults
{
    float DenormalInput;  // a denormal operand times one
    float DenormalResult; // two normal operands whose product is denormal
};

DenormalResults Measure()
{
    return {Multiply(FLT_MIN / 8.0f, 1.0f), Multiply(FLT_MIN, 0.125f)};
}
} // namespace

// The modes are per thread: the test switches them on a thread of its own
// and checks that the main thread, which never called, is unaffected.
TEST(IppStandInThread, DenormalModesHoldOnTheCallingThreadOnly)
{
    DenormalResults before{}, after{}, off{};
    unsigned int mask = 7;
    int status[4] = {1, 1, 1, 1};
    std::thread worker(
        [&]
        {
            before = Measure();
            status[0] = ippInit();
            status[1] = ippSetDenormAreZeros(1);
            status[2] = ippSetFlushToZero(1, &mask);
            after = Measure();
            ippSetDenormAreZeros(0);
            status[3] = ippSetFlushToZero(0, nullptr);
            off = Measure();
        });
    worker.join();

    for (int s : status)
        EXPECT_EQ(0, s);
    EXPECT_TRUE(mask == 0 || mask == 1);
    EXPECT_GT(before.DenormalInput, 0.0f);
    EXPECT_GT(before.DenormalResult, 0.0f);
    EXPECT_EQ(0.0f, after.DenormalInput);
    EXPECT_EQ(0.0f, after.DenormalResult);
    EXPECT_GT(off.DenormalInput, 0.0f);
    EXPECT_GT(off.DenormalResult, 0.0f);

    DenormalResults here = Measure();
    EXPECT_GT(here.DenormalInput, 0.0f);
    EXPECT_GT(here.DenormalResult, 0.0f);
}
