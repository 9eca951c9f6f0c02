#include <gtest/gtest.h>

#include <bit>
#include <string>

#include "NodeTestSupport.h"
#include "runtime/MException.h"
#include "kernel/text/MStringTestSupport.h"

// This file's helpers, apart from its neighbours' in a unity build.
namespace MRSNetworkMemoryTestFile
{

namespace
{
using namespace NodeTest;

TEST(NetworkMemory, ANetworkOverTheBudgetIsRefusedBeforeItsLinesExist)
{
    MRS::NetworkDriver driver;
    ASSERT_TRUE(driver.Build(MStringT<60>("100d(60000)"), 4));
    MRS::GeneratorSettings const g = Generator(48000, 2);
    try
    {
        driver.Generate(g, true);
        FAIL() << "no exception";
    }
    catch (MException const& e)
    {
        EXPECT_EQ(Text(e.GetMessage()),
                  "The reverb network needs 3200 MB for its delay lines; at most 512 MB are allowed.");
    }
    EXPECT_EQ(driver.GetLineBytes(), 100ll * 2 * (1 << 22) * 4);
    EXPECT_FALSE(driver.GetStatus().IsEmpty());
    // No line was made, and the network stays silent.
    auto* first = driver.GetRoot();
    EXPECT_EQ(first->GetDelay(0), 0);
    float in[64] = {1}, out[64];
    float* ins[2] = {in, in};
    float* outs[2] = {out, out};
    out[3] = 5;
    EXPECT_TRUE(driver.Process(ins, outs, 64, 2));
    EXPECT_EQ(out[3], 0.0f);

    // A text within the budget, and the generated delays counted with the
    // fixed ones.
    ASSERT_TRUE(driver.Build(MStringT<60>("8d(60000);fdn(16)"), 4));
    driver.Generate(g, true);
    EXPECT_TRUE(driver.GetStatus().IsEmpty());
    long long generated = 0;
    for (int ch = 0; ch < 2; ++ch)
        for (int d : driver.GetSettings(ch).delays)
            generated += static_cast<long long>(std::bit_ceil(static_cast<unsigned>(d)));
    EXPECT_EQ(driver.GetLineBytes(), (2 * (8ll * (1 << 22) + 16 * 1024) + generated) * 4);
    EXPECT_EQ(driver.GetRoot()->GetDelay(0) > 8 * 2880000, true);
}
} // namespace

} // namespace MRSNetworkMemoryTestFile
