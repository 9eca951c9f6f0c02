/*
 * Tests parameters that pass their calls on to a target parameter, a text value or an indexed
 * host. The recording target logs what reaches it and can call back into the proxy or throw while
 * the proxy is still inside its call, which is how re-entry, locking and clean-up after exceptions
 * are reached. The thread tests use atomic flags to fix who holds the lock before the next step
 * starts. "Processing" is recorded at once, "Change" only after ServiceEvents.
 */
#include "parameters/MParameterProxy.h"

#include "ParameterTestSupport.h"
#include "kernel/text/MStringTestSupport.h"
#include "parameters/MParameterMulti.h"
#include "parameters/MParameterTextProxy.h"
#include "threads/MLock.h"
#include "values/MValueFrequency.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>

// This file's helpers, apart from its neighbours' in a unity build.
namespace MParameterProxyTestFile
{

namespace
{

// A target that records the calls it gets and can call back into the proxy.
class RecordingTarget : public MParameter
{
public:
    // The ratio is logged as whole tenths, so 0.2 becomes "P2 " and an edit to 0.5 becomes "E5 ".
    bool SetParameterProcessing(double ratio) override
    {
        log += "P" + std::to_string(int(ratio * 10)) + " ";
        return true;
    }
    bool SetParameterEdited(double ratio) override
    {
        log += "E" + std::to_string(int(ratio * 10)) + " ";
        // Runs while the proxy is still waiting for this call to return, so a call back into the
        // proxy from here is a re-entry.
        if (inner)
            inner();
        if (throws)
            throw std::runtime_error("broken target");
        return changes;
    }
    // The numbers 0.7, 0.6 and 0.3 differ from one another and from the proxy's fallbacks 0.0 and
    // 0.5, so a result shows who answered.
    double GetParameterEdited() override { return 0.7; }
    double GetParameterProcessing() override { return 0.6; }
    double GetParameterDefaultValue() override { return 0.3; }
    MStringT<60> GetParameterValueText() override { return MStringT<60>("target text"); }
    MStringT<60> GetParameterName(char) override { return MStringT<60>("Target"); }

    std::string log;
    // Returned from an edit. The proxy queues "Change" only when this is true.
    bool changes = true;
    bool throws = false;
    std::function<void()> inner;
};

class TestProxy : public MParameterProxy
{
public:
    // May return null, in which case the proxy answers with its fallbacks.
    MParameter* GetProxy() const override { return target; }
    bool AllowLockFail() const override { return allowFail; }

    MParameter* target = nullptr;
    // When false, the proxy waits for a busy lock. When true, it gives up and returns the
    // fallback.
    bool allowFail = false;
};

class ProxyTest : public ParameterTest
{
};

TEST_F(ProxyTest, WithoutATargetTheFallbacks)
{
    TestProxy proxy;
    proxy.SetName("Parameter 1 Value");
    EventRecorder recorder(proxy);
    EXPECT_EQ(proxy.GetParameterEdited(), 0.0);
    // The default value falls back to 0.5 without a target, while the current value falls back to
    // 0.
    EXPECT_EQ(proxy.GetParameterDefaultValue(), 0.5);
    EXPECT_FALSE(proxy.SetParameterEdited(0.4));
    EXPECT_EQ(Text(proxy.GetParameterValueText()), "");
    EXPECT_EQ(proxy.ParseParameterValueText("3"), 0.0);
    EXPECT_FALSE(proxy.SetGain(2.0));
    proxy.SetParameterProcessing(0.4);
    EXPECT_EQ(recorder.Take(), "Processing") << "the proxy's own processing step still runs";
    ServiceEvents();
    // The refused edit queued no "Change", so servicing the events brings nothing.
    EXPECT_EQ(recorder.Take(), "");
}

TEST_F(ProxyTest, ForwardsToTheTarget)
{
    RecordingTarget target;
    MLock lock;
    TestProxy proxy;
    proxy.target = &target;
    proxy.SetProxyLock(&lock);
    proxy.SetName("Parameter 2 Range");
    EventRecorder recorder(proxy);
    EXPECT_TRUE(proxy.SetParameterEdited(0.5));
    proxy.SetParameterProcessing(0.2);
    EXPECT_EQ(target.log, "E5 P2 ");
    EXPECT_EQ(proxy.GetParameterEdited(), 0.7);
    EXPECT_EQ(proxy.GetParameterProcessing(), 0.6);
    EXPECT_EQ(proxy.GetParameterDefaultValue(), 0.3);
    EXPECT_EQ(Text(proxy.GetParameterValueText()), "target text");
    // The name is the proxy's own. The target's name, "Target", is not used.
    EXPECT_EQ(Text(proxy.GetParameterName(1)), "Parameter 2 Range");
    EXPECT_EQ(recorder.Take(), "Processing");
    ServiceEvents();
    EXPECT_EQ(recorder.Take(), "Change") << "the target changed";
    target.changes = false;
    EXPECT_FALSE(proxy.SetParameterEdited(0.5));
    ServiceEvents();
    EXPECT_EQ(recorder.Take(), "") << "no change, nothing queued";
    // The proxy has let go of the lock by the time its calls return.
    EXPECT_FALSE(lock.IsOwnedByCurrentThread());
}

TEST_F(ProxyTest, ReentryOnOneThreadGetsTheFallbackAndTextsStaySeparate)
{
    RecordingTarget target;
    TestProxy proxy;
    proxy.target = &target;
    // The proxy does not return -1 here, so a leftover -1 would show that the callback had not
    // run.
    double inner = -1.0, innerDefault = -1.0;
    std::string innerText;
    // The outer call is a value operation, so the two value calls in here are stopped and give 0
    // instead of 0.7 and 0.3. Text calls are counted separately and still get through.
    target.inner = [&]
    {
        inner = proxy.GetParameterEdited();
        innerDefault = proxy.GetParameterDefaultValue();
        innerText = Text(proxy.GetParameterValueText());
    };
    EXPECT_TRUE(proxy.SetParameterEdited(0.5));
    EXPECT_EQ(inner, 0.0);
    EXPECT_EQ(innerDefault, 0.0) << "0 on re-entry";
    EXPECT_EQ(innerText, "target text") << "a text operation inside a value operation is forwarded";
    // Both counters must be back at 0, or the next ordinary call would be taken for a re-entry.
    EXPECT_EQ(proxy.GetValueReentryCount(), 0);
    EXPECT_EQ(proxy.GetTextReentryCount(), 0);
}

TEST_F(ProxyTest, ACallFromAnotherThreadIsNotTakenForReentry)
{
    RecordingTarget target;
    MLock lock;
    TestProxy proxy;
    proxy.target = &target;
    proxy.SetProxyLock(&lock);
    std::atomic<bool> inside{false};
    std::atomic<bool> release{false};
    double seen = -1.0;
    // Holds the first thread inside the target, and so inside the proxy's lock, until release is
    // set.
    target.inner = [&]
    {
        inside = true;
        while (!release)
            std::this_thread::yield();
    };
    std::thread host([&] { proxy.SetParameterEdited(0.5); });
    // The second thread starts only once the first is known to be inside the target.
    while (!inside)
        std::this_thread::yield();
    std::thread other([&] { seen = proxy.GetParameterEdited(); });
    // The reader may arrive before or after the first thread leaves. In both cases it must get
    // 0.7, not the re-entry fallback.
    release = true;
    host.join();
    // Joining comes before seen is read, as seen is an ordinary double written by that thread.
    other.join();
    EXPECT_EQ(seen, 0.7) << "waited for the lock and was forwarded";
}

TEST_F(ProxyTest, ABusyLockGivesTheFallbackWhenFailureIsAllowed)
{
    RecordingTarget target;
    MLock lock;
    TestProxy proxy;
    proxy.target = &target;
    proxy.allowFail = true;
    proxy.SetProxyLock(&lock);
    EventRecorder recorder(proxy);
    std::atomic<bool> held{false}, release{false};
    // A second thread takes the lock and keeps it until release is set, so the calls from the
    // test's thread find it busy.
    std::thread holder(
        [&]
        {
            lock.Enter();
            held = true;
            while (!release)
                std::this_thread::yield();
            lock.Exit();
        });
    while (!held)
        std::this_thread::yield();
    EXPECT_EQ(proxy.GetParameterEdited(), 0.0);
    EXPECT_EQ(proxy.GetParameterDefaultValue(), 0.5);
    EXPECT_FALSE(proxy.SetParameterEdited(0.5));
    proxy.SetParameterProcessing(0.5);
    EXPECT_EQ(Text(proxy.GetParameterValueText()), "");
    release = true;
    holder.join();
    // Not one of the calls got through to the target.
    EXPECT_EQ(target.log, "");
    EXPECT_EQ(recorder.Take(), "") << "no processing step after a failed lock";
    // A call that failed to get the lock must not leave the counter raised.
    EXPECT_EQ(proxy.GetValueReentryCount(), 0);
}

TEST_F(ProxyTest, AThrowingTargetLeavesTheLockFree)
{
    RecordingTarget target;
    target.throws = true;
    MLock lock;
    TestProxy proxy;
    proxy.target = &target;
    proxy.SetProxyLock(&lock);
    EXPECT_THROW(proxy.SetParameterEdited(0.5), std::runtime_error);
    EXPECT_FALSE(lock.IsOwnedByCurrentThread());
    EXPECT_EQ(proxy.GetValueReentryCount(), 0);
    // Entering from a second thread proves that the throwing thread really gave the lock up.
    std::thread other(
        [&]
        {
            EXPECT_TRUE(lock.Enter(false));
            lock.Exit();
        });
    other.join();
    target.throws = false;
    EXPECT_EQ(proxy.GetParameterEdited(), 0.7) << "and the proxy works again";
}

// ---------------------------------------------------------------------------
// text proxies

class PercentTarget : public MParameter
{
public:
    MStringT<60> GetParameterValueTextFrom01(double ratio) override
    {
        // The cast cuts off the fraction, so 0.5 gives "50 Hz" and 0.2 gives "20 Hz".
        return MStringT<60>(static_cast<long long>(ratio * 100.0)) << " Hz";
    }
    double ParseParameterValueText(MStringT<60> const&) override { return 0.25; }
};

class FixedTextProxy : public MParameterTextProxy
{
public:
    MParameter* GetProxy() const override { return target; }
    MParameter* target = nullptr;
};

TEST_F(ProxyTest, ATextProxyShowsItsTargetsTexts)
{
    PercentTarget target;
    FixedTextProxy p;
    p.SetD(nullptr, "Value", "", "");
    p.SetParameterEdited(0.5);
    p.SetParameterProcessing(0.5);
    // Taken before a target is set, to compare with the text when the proxy is its own target.
    std::string const own = Text(p.GetParameterValueText());
    p.target = &target;
    EXPECT_EQ(Text(p.GetParameterValueText()), "50 Hz");
    EXPECT_EQ(Text(p.GetParameterValueTextFrom01(0.2)), "20 Hz");
    EXPECT_EQ(p.ParseParameterValueText("x"), 0.25);
    // Forwarding to itself would never end, so the proxy shows its own text instead.
    p.target = &p;
    EXPECT_EQ(Text(p.GetParameterValueText()), own) << "itself counts as no target";
}

TEST_F(ProxyTest, ATextByValueParameterMapsItsNumberToTheTextValuesRatio)
{
    MParameterTextByValueT<MValueFrequencyLog> band;
    band.SetD(nullptr, "Band limit", "", "");
    band.SetParameterEdited(0.5);
    std::string const own = Text(band.GetParameterValueText());
    MValueFrequencyLog texts(MValueFrequencyLog::Storage(0.0), 1.3, 4.3);
    band.SetTextValue(&texts);
    double const edited = band.GetEditedValue();
    // The number is carried over, not the ratio: the edited value is turned into a ratio on the
    // text value's scale, and that ratio gives the text. A ratio passed in directly, as in the
    // next check, is used unchanged.
    EXPECT_EQ(Text(band.GetParameterValueText()), Text(texts.GetRatioText(texts.ValueToRatio(edited))));
    EXPECT_EQ(Text(band.GetParameterValueTextFrom01(0.25)), Text(texts.GetRatioText(0.25)));
    band.SetTextValue(nullptr);
    EXPECT_EQ(Text(band.GetParameterValueText()), own);
}

// ---------------------------------------------------------------------------
// multi parameters

class RecordingHost : public MParameterMultiHost
{
public:
    void SetParameterProcessing(int index, double) override { log += "P" + std::to_string(index) + " "; }
    bool SetParameterEdited(int index, double) override
    {
        log += "E" + std::to_string(index) + " ";
        // Always false, so the test can show that the multi parameter queues "Change" whatever the
        // host answers.
        return false;
    }
    // The different divisors tell the two getters apart: index 7 gives 0.7 here and 0.07 for the
    // edited value.
    double GetParameterProcessing(int index) override { return index / 10.0; }
    double GetParameterEdited(int index) override { return index / 100.0; }
    void InitializeByEdited(int index) override { log += "I" + std::to_string(index) + " "; }
    MStringT<60> GetParameterName(int index) override { return MStringT<60>("Point ") << MStringT<60>(index); }
    MStringT<60> GetParameterValueText(int) override { return MStringT<60>("text"); }
    MStringT<60> GetParameterValueTextFrom01(int, double) override { return MStringT<60>("ratio text"); }
    double ParseParameterValueText(int, MStringT<60> const&) override { return 0.125; }

    std::string log;
};

TEST_F(ProxyTest, AMultiParameterForwardsWithItsIndex)
{
    RecordingHost host;
    MParameterMulti p(&host, 7);
    EventRecorder recorder(p);
    EXPECT_EQ(p.GetParameterType(), 1);
    EXPECT_FALSE(p.SetParameterEdited(0.5));
    p.SetParameterProcessing(0.5);
    p.InitializeByEdited();
    p.CopyValueToPrevious();
    // CopyValueToPrevious leaves no entry, so it does not reach the host through a logged call.
    EXPECT_EQ(host.log, "E7 P7 I7 ");
    EXPECT_DOUBLE_EQ(p.GetParameterEdited(), 0.07);
    EXPECT_DOUBLE_EQ(p.GetParameterProcessing(), 0.7);
    EXPECT_EQ(Text(p.GetParameterName(1)), "Point 7");
    EXPECT_EQ(p.ParseParameterValueText("x"), 0.125);
    EXPECT_EQ(recorder.Take(), "Processing");
    ServiceEvents();
    EXPECT_EQ(recorder.Take(), "Change") << "queued even though the host reported no change";
}

} // namespace

} // namespace MParameterProxyTestFile
