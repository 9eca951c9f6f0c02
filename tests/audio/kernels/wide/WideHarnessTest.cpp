// The differential harness of the wide builds: every family of the registry
// with a wide build, over counts 0..67, 255, 256, 257, 600 and 1025, start
// offsets 0..7 elements, in place and with separate arrays, on random,
// special and worked inputs. Its _AVX2 build must follow its portable build
// within the family's tolerance and its _AVX512 build must equal its _AVX2
// build bit for bit; no build may write outside its outputs or change an
// input (and under AddressSanitizer read past one).

#include "kernels/wide/WideRegistry.h"
#include "kernels/wide/WideTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace
{
std::vector<int> Counts()
{
    std::vector<int> counts;
    for (int c = 0; c <= 67; ++c)
        counts.push_back(c);
    for (const int c : {255, 256, 257, 600, 1025})
        counts.push_back(c);
    return counts;
}

std::vector<const WideFamily*> WideOnes()
{
    std::vector<const WideFamily*> families;
    for (const WideFamily& family : WideFamilies())
        if ((family.builds[1] || family.builds[2]) && (family.rule == nullptr || family.rule->suite.empty()))
            families.push_back(&family);
    return families;
}

class WideHarness : public testing::TestWithParam<const WideFamily*>
{
};
} // namespace

// Every family of the kernel lists and the test families is in the
// registry once; a family with a wide build has both (one source), a rule
// with one entry per parameter, and arguments the invoker can make.
TEST(WideRegistry, EveryWideFamilyHasBothBuildsAndARule)
{
    std::set<std::string> names;
    for (const WideFamily& family : WideFamilies())
    {
        EXPECT_TRUE(names.insert(family.name).second) << family.name;
        EXPECT_TRUE(family.builds[0]) << family.name;
        EXPECT_EQ(family.builds[1], family.builds[2]) << family.name << ": one wide build without the other";
        if (!family.builds[1])
            continue;
        ASSERT_NE(family.rule, nullptr) << family.name << " has a wide build but no rule in WideRules.cpp";
        if (!family.rule->suite.empty())
        {
            EXPECT_TRUE(family.rule->params.empty()) << family.name << ": compared by " << family.rule->suite;
            continue;
        }
        EXPECT_EQ(family.rule->params.size(), family.kinds.size()) << family.name;
        EXPECT_TRUE(family.invocable) << family.name << ": give it a runner";
    }
    EXPECT_EQ(names.size(), 180u + 12u) << "the kernel families and the test families";
    for (const WideRule& rule : WideRules())
        EXPECT_EQ(names.count(rule.family), 1u) << rule.family << " is not a family";
    for (const WideRule& rule : WideFilterRunnerRules())
        EXPECT_EQ(names.count(rule.family), 1u) << rule.family << " is not a family";
}

// A copy of a call's arguments runs as a fresh draw of them does, bit for
// bit and without damage, on every kind of data, in place and not: the
// harness's wide builds run on such copies.
TEST(WideRegistry, ACopyOfACallRunsAsAFreshDraw)
{
    for (const WideFamily* family : WideOnes())
    {
        const WideRule& rule = *family->rule;
        unsigned seed = 0;
        for (const WideData data : {WideData::Random, WideData::Special, WideData::Worked})
            for (const int count : {0, 5, 67})
                for (const bool inPlace : {false, true})
                {
                    if (count > rule.maxCount)
                        continue;
                    ++seed;
                    const int offset = (count + static_cast<int>(seed)) % 8;
                    WideCall fresh(rule, family->kinds, count, offset, inPlace, data, seed);
                    WideCall drawn(rule, family->kinds, count, offset, inPlace, data, seed);
                    const std::unique_ptr<WideCall> copy = drawn.Copy();
                    ASSERT_EQ(fresh.Bytes(), copy->Bytes()) << family->name;
                    std::string why;
                    ASSERT_TRUE(family->run(WideBuild::Portable, fresh, why)) << why;
                    ASSERT_TRUE(family->run(WideBuild::Portable, *copy, why)) << why;
                    EXPECT_EQ(copy->Damage(), "") << family->name;
                    EXPECT_EQ(WideDisagreement(copy->Results(), fresh.Results(), {}, true), "")
                        << family->name << " count " << count << (inPlace ? " in place" : "");
                    EXPECT_EQ(drawn.Damage(), "") << family->name << ": the copy changed its source";
                }
    }
}

TEST_P(WideHarness, WideBuildsFollowThePortableBuild)
{
    DRIFT_WIDE_REQUIRE_AVX2();
    const WideFamily& family = *GetParam();
    ASSERT_NE(family.rule, nullptr);
    const WideRule& rule = *family.rule;
    const bool exact = rule.tolerance.absolute == 0.0 && rule.tolerance.relative == 0.0 && rule.tolerance.ulps == 0 &&
                       rule.tolerance.terms == 0.0;
    bool canInPlace = false;
    for (const WideParam& p : rule.params)
        canInPlace = canInPlace || (p.role == WideParam::Role::Output && p.sameAs >= 0);
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // Sanitized runs are slow: two offsets per count, still all eight in turn.
    const bool sanitized = true;
#else
    const bool sanitized = false;
#endif
    unsigned seed = 0;
    int failures = 0;
    for (const WideData data : {WideData::Random, WideData::Special, WideData::Worked})
        for (const int count : Counts())
            for (int offset = 0; offset < 8; ++offset)
            {
                if (count > rule.maxCount)
                    continue;
                if (sanitized && offset != count % 8 && offset != 7 - count % 8)
                    continue;
                for (const bool inPlace : {false, true})
                {
                    if (inPlace && !canInPlace)
                        continue;
                    ++seed;
                    std::vector<WideCall::Result> results[3];
                    // The arguments are drawn once; each build runs on its own copy of them.
                    std::unique_ptr<WideCall> calls[3];
                    calls[0] = std::make_unique<WideCall>(rule, family.kinds, count, offset, inPlace, data, seed);
                    calls[1] = calls[0]->Copy();
                    calls[2] = calls[0]->Copy();
                    for (const WideBuild build : {WideBuild::Portable, WideBuild::AVX2, WideBuild::AVX512})
                    {
                        auto& call = calls[static_cast<int>(build)];
                        std::string why;
                        ASSERT_TRUE(family.run(build, *call, why)) << why;
                        const std::string damage = call->Damage();
                        if (!damage.empty())
                        {
                            ADD_FAILURE() << WideBuildName(build) << " count " << count << " offset " << offset
                                          << (inPlace ? " in place: " : ": ") << damage;
                            ++failures;
                        }
                        results[static_cast<int>(build)] = call->Results();
                    }
                    const std::string wide =
                        WideDisagreement(results[1], results[0], rule.tolerance, exact, &rule.terms, calls[0].get());
                    const std::string identity = WideDisagreement(results[2], results[1], {}, true);
                    if (!wide.empty())
                    {
                        ADD_FAILURE() << "_AVX2 against _Default, count " << count << " offset " << offset
                                      << (inPlace ? " in place" : "") << " seed " << seed << ": " << wide;
                        ++failures;
                    }
                    if (!identity.empty())
                    {
                        ADD_FAILURE() << "_AVX512 against _AVX2, count " << count << " offset " << offset
                                      << (inPlace ? " in place" : "") << " seed " << seed << ": " << identity;
                        ++failures;
                    }
                    ASSERT_LT(failures, 10) << "stopping after 10 failures";
                }
            }
}

INSTANTIATE_TEST_SUITE_P(Wide, WideHarness, testing::ValuesIn(WideOnes()),
                         [](const testing::TestParamInfo<const WideFamily*>& info) { return info.param->name; });
