#include "values/MValueTextByParameter.h"

#include "kernel/text/MStringTestSupport.h"
#include "parameters/MParameter.h"
#include "text/MStringFormatter.h"
#include "threads/MLock.h"
#include "threads/MSynchronizer.h"
#include "values/MValuePercents.h"
#include "values/MValueTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <thread>

// This file's helpers, apart from its neighbours' in a unity build.
namespace MValueTextByParameterTestFile
{

namespace
{

// A text value whose proxy and lock the test chooses, as an owning
// parameter would.
class ProxiedValue : public MValueTextByParameter
{
public:
    using MValueTextByParameter::MValueTextByParameter;
    MParameter* GetProxy() const override { return proxy; }
    MSynchronizer* GetCurrentProxyLock() const override { return lock; }

    MParameter* proxy = nullptr;
    MSynchronizer* lock = nullptr;
};

// A target parameter with texts of its own; it records whether the value's
// lock was held while it was asked.
class FrequencyTarget : public MParameter
{
public:
    MStringT<60> GetParameterValueTextFrom01(double ratio) override
    {
        heldLock = lock != nullptr && lock->IsOwnedByCurrentThread();
        return MStringFormatter("{0.1} Hz").arg(ratio * 1000).GetString();
    }
    double ParseParameterValueText(MStringT<60> const& text) override
    {
        heldLock = lock != nullptr && lock->IsOwnedByCurrentThread();
        return text.GetDouble() / 1000;
    }

    MLock* lock = nullptr;
    bool heldLock = false;
};

// A parameter that owns a text value and answers with its texts, so that two
// of them can point at each other.
class ProxyParameter : public MParameter
{
public:
    MStringT<60> GetParameterValueTextFrom01(double ratio) override { return value.GetRatioText(ratio); }
    double ParseParameterValueText(MStringT<60> const& text) override { return value.ParseRatioText(text); }

    ProxiedValue value{0.0, 0, 1};
};

} // namespace

TEST(TextByParameter, WithoutAProxyShowsAPercentage)
{
    InEveryLocale(
        []
        {
            MValueTextByParameter value(0.5, 0, 2);
            EXPECT_EQ(Text(value.GetText_()), "50.0%");
            EXPECT_EQ(Text(value.GetRatioText(0.5)), "100.0%");
            EXPECT_TRUE(value.SetText_("25"));
            EXPECT_EQ(value.GetValue(), 0.25);
            EXPECT_EQ(value.ParseRatioText("50"), 0.25);
            EXPECT_EQ(Text(value.GetString()), "0.25") << "stored as the number, not through the texts";
            MValueTextByParameter empty(3.0, 3, 3);
            EXPECT_EQ(Text(empty.GetText_()), "300.0%") << "the ratio of an empty range is 0";
        });
}

TEST(TextByParameter, AsksTheProxyUnderItsLock)
{
    MLock lock;
    FrequencyTarget target;
    target.lock = &lock;
    ProxiedValue value(0.25, 0, 1);
    value.proxy = &target;
    value.lock = &lock;
    EXPECT_EQ(Text(value.GetText_()), "250.0 Hz");
    EXPECT_TRUE(target.heldLock);
    EXPECT_EQ(Text(value.GetRatioText(0.5)), "500.0 Hz");
    target.heldLock = false;
    EXPECT_EQ(value.ParseRatioText("750"), 0.75);
    EXPECT_TRUE(target.heldLock);
    EXPECT_TRUE(value.SetText_("100 Hz"));
    EXPECT_DOUBLE_EQ(value.GetValue(), 0.1);
    EXPECT_FALSE(lock.IsOwnedByCurrentThread()) << "released after every conversion";
    EXPECT_EQ(lock.GetCount(), 0);
}

TEST(TextByParameter, ProxiesPointingAtEachOtherGiveAnEmptyTextInsteadOfRecursing)
{
    ProxyParameter a;
    ProxyParameter b;
    a.value.proxy = &b;
    b.value.proxy = &a;
    EXPECT_TRUE(a.value.GetRatioText(0.5).IsEmpty());
    EXPECT_TRUE(a.value.GetText_().IsEmpty());
    EXPECT_EQ(a.value.ParseRatioText("50"), 0.0);
    // Afterwards the guard is free again: a proxy chain that ends somewhere
    // answers normally.
    FrequencyTarget target;
    b.value.proxy = &target;
    EXPECT_EQ(Text(a.value.GetRatioText(0.5)), "500.0 Hz");
}

TEST(TextByParameter, AConversionOnAnotherThreadIsNotTakenForARecursion)
{
    // The target holds the first caller inside its text until the second
    // thread has had its answer; without a lock both are inside at once.
    struct SlowTarget : MParameter
    {
        MStringT<60> GetParameterValueTextFrom01(double ratio) override
        {
            if (!entered.exchange(true))
            {
                inside.count_down();
                done.wait();
            }
            return MStringFormatter("{0.2}").arg(ratio).GetString();
        }
        std::atomic<bool> entered{false};
        std::latch inside{1};
        std::latch done{1};
    } target;
    ProxiedValue value(0.0, 0, 1);
    value.proxy = &target;

    MStringT<60> first;
    std::thread holder([&] { first = value.GetRatioText(0.25); });
    target.inside.wait();
    MStringT<60> const second = value.GetRatioText(0.75);
    target.done.count_down();
    holder.join();
    EXPECT_EQ(Text(first), "0.25");
    EXPECT_EQ(Text(second), "0.75");
}

namespace
{

// A frequency text value whose proxy value the test chooses.
class ProxiedFrequency : public MValueTextByValueT<MValueFrequencyLog>
{
public:
    using MValueTextByValueT::MValueTextByValueT;
    MValue* GetProxy() const override { return proxy; }

    MValue* proxy = nullptr;
};

// A percentage that records whether a lock was held while it was asked.
class RecordingPercents : public MValuePercents
{
public:
    using MValuePercents::MValuePercents;
    MStringT<60> GetRatioText(double ratio) const override
    {
        heldLock = lock != nullptr && lock->IsOwnedByCurrentThread();
        return MValuePercents::GetRatioText(ratio);
    }

    MLock* lock = nullptr;
    mutable bool heldLock = false;
};

} // namespace

TEST(TextByValue, WithoutAProxyShowsTheFrequencyOfTheLogarithm)
{
    InEveryLocale(
        []
        {
            ProxiedFrequency value(3.0, MValueFrequencyLog::DefaultMinimum, MValueFrequencyLog::DefaultMaximum);
            EXPECT_EQ(Text(value.GetText_()), "1000 Hz");
            EXPECT_EQ(Text(value.GetRatioText(1)), "20.0 kHz");
            EXPECT_EQ(value.ParseRatioText("0"), 0.0);
            EXPECT_EQ(value.ParseRatioText("-3 kHz"), 0.0);
            EXPECT_NEAR(value.ParseRatioText("2 kHz"), 2.0 / 3, 1e-15);
            EXPECT_TRUE(value.SetText_("200 Hz"));
            EXPECT_NEAR(value.GetValue(), 2.3010299956639813, 1e-15);
        });
}

TEST(TextByValue, AsksTheProxyValueUnderTheProxyLock)
{
    MLock lock;
    RecordingPercents percents(0.0, 0, 1);
    percents.lock = &lock;
    ProxiedFrequency value(3.0, 1, 5);
    value.SetProxyLock(&lock);
    value.proxy = &percents;
    EXPECT_EQ(Text(value.GetText_()), "50.0%");
    EXPECT_TRUE(percents.heldLock);
    EXPECT_EQ(value.ParseRatioText("25"), 0.25);
    EXPECT_TRUE(value.SetText_("75"));
    EXPECT_EQ(value.GetValue(), 4);
    EXPECT_EQ(lock.GetCount(), 0);
}

} // namespace MValueTextByParameterTestFile
