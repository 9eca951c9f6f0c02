#include "parameters/MParameterProxy.h"

#include "threads/MLock.h"
#include "threads/MSynchronizer.h"

namespace
{
// The proxy operations running on this thread, as a chain of the entries on
// its stack, innermost first: the guard against a target that calls back
// into its proxy. Nothing is allocated, and the thread-local part is one
// pointer (the module's thread-local storage is static and shared with every
// other module in the host); a chain deeper than MaxActive counts as a
// re-entry.
constexpr int MaxActive = 32;

// Marks (proxy, kind) active on this thread for the scope; Entered() is false
// when it already was.
class ThreadEntry
{
public:
    explicit ThreadEntry(void const* key) : key(key)
    {
        int depth = 0;
        for (ThreadEntry const* e = innermost; e != nullptr; e = e->outer, ++depth)
            if (e->key == key)
                return;
        if (depth >= MaxActive)
            return;
        outer = innermost;
        innermost = this;
        entered = true;
    }
    ~ThreadEntry()
    {
        if (entered)
            innermost = outer;
    }
    ThreadEntry(ThreadEntry const&) = delete;
    ThreadEntry& operator=(ThreadEntry const&) = delete;

    bool Entered() const { return entered; }

private:
    void const* key;
    ThreadEntry* outer = nullptr;
    bool entered = false;
    // Initial-exec: read without a call, also in a loaded module.
    [[gnu::tls_model("initial-exec")]] static constinit thread_local ThreadEntry* innermost;
};
[[gnu::tls_model("initial-exec")]] constinit thread_local ThreadEntry* ThreadEntry::innermost = nullptr;

// Counts one running operation for the scope, never below 0.
class Count
{
public:
    explicit Count(std::atomic<int>& counter) : counter(counter) { counter.fetch_add(1, std::memory_order_relaxed); }
    ~Count()
    {
        int now = counter.load(std::memory_order_relaxed);
        while (!counter.compare_exchange_weak(now, now > 0 ? now - 1 : 0, std::memory_order_relaxed))
        {
        }
    }
    Count(Count const&) = delete;
    Count& operator=(Count const&) = delete;

private:
    std::atomic<int>& counter;
};

// Holds a synchronizer for the scope when it could be entered.
class Hold
{
public:
    Hold(MSynchronizer* lock, bool wait) : lock(lock)
    {
        if (lock != nullptr)
            held = lock->Enter(wait, 1, false);
    }
    ~Hold()
    {
        if (lock != nullptr && held)
            lock->Exit(1);
    }
    Hold(Hold const&) = delete;
    Hold& operator=(Hold const&) = delete;

    bool Failed() const { return lock != nullptr && !held; }

private:
    MSynchronizer* lock;
    bool held = false;
};
} // namespace

MParameterProxy::MParameterProxy() = default;

MParameterProxy::~MParameterProxy() = default;

MParameter* MParameterProxy::GetProxy() const
{
    return nullptr;
}

MSynchronizer* MParameterProxy::GetCurrentProxyLock() const
{
    return proxyLock;
}

bool MParameterProxy::AllowLockFail() const
{
    return false;
}

template <class Body>
MParameterProxy::Outcome MParameterProxy::Forward(bool text, Body&& body)
{
    // One key per proxy and kind: the value and the text operations guard
    // separately.
    ThreadEntry const entry(reinterpret_cast<char const*>(this) + (text ? 1 : 0));
    if (!entry.Entered())
        return Outcome::Reentered;
    Count const running(text ? textReentryCount : valueReentryCount);
    Hold const hold(GetCurrentProxyLock(), !AllowLockFail());
    if (hold.Failed())
        return Outcome::LockFailed;
    MParameter* const target = GetProxy();
    if (target == nullptr)
        return Outcome::NoTarget;
    body(*target);
    return Outcome::Forwarded;
}

bool MParameterProxy::SetParameterProcessing(double ratio)
{
    Outcome const outcome = Forward(false, [&](MParameter& target) { target.SetParameterProcessing(ratio); });
    // The proxy's own processing step, with or without a target, unless
    // the call returned early.
    if (outcome == Outcome::Forwarded || outcome == Outcome::NoTarget)
        MParameter::SetParameterProcessing(ratio);
    return true;
}

bool MParameterProxy::SetParameterEdited(double ratio)
{
    bool changed = false;
    Forward(false, [&](MParameter& target) { changed = target.SetParameterEdited(ratio); });
    if (changed)
        MParameter::SetParameterEdited(ratio);
    return changed;
}

double MParameterProxy::GetParameterProcessing()
{
    double result = 0.0;
    Forward(false, [&](MParameter& target) { result = target.GetParameterProcessing(); });
    return result;
}

double MParameterProxy::GetParameterEdited()
{
    double result = 0.0;
    Forward(false, [&](MParameter& target) { result = target.GetParameterEdited(); });
    return result;
}

void MParameterProxy::InitializeByEdited()
{
    Forward(false, [&](MParameter& target) { target.InitializeByEdited(); });
}

void MParameterProxy::CopyValueToPrevious()
{
    Forward(false, [&](MParameter& target) { target.CopyValueToPrevious(); });
}

double MParameterProxy::GetParameterDefaultValue()
{
    double result = 0.5;
    if (Forward(false, [&](MParameter& target) { result = target.GetParameterDefaultValue(); }) == Outcome::Reentered)
        return 0.0;
    return result;
}

void MParameterProxy::EnsureRange()
{
    Forward(false, [&](MParameter& target) { target.EnsureRange(); });
}

void MParameterProxy::GenerateRandomSettingsSmart()
{
    Forward(false, [&](MParameter& target) { target.GenerateRandomSettingsSmart(); });
}

bool MParameterProxy::SetGain(double factor)
{
    bool result = false;
    Forward(false, [&](MParameter& target) { result = target.SetGain(factor); });
    return result;
}

MStringT<60> MParameterProxy::GetParameterName(char)
{
    return name;
}

MStringT<60> MParameterProxy::GetParameterValueText()
{
    MStringT<60> result;
    Forward(true, [&](MParameter& target) { result = target.GetParameterValueText(); });
    return result;
}

MStringT<60> MParameterProxy::GetParameterValueTextFrom01(double ratio)
{
    MStringT<60> result;
    Forward(true, [&](MParameter& target) { result = target.GetParameterValueTextFrom01(ratio); });
    return result;
}

double MParameterProxy::ParseParameterValueText(MStringT<60> const& text)
{
    double result = 0.0;
    Forward(true, [&](MParameter& target) { result = target.ParseParameterValueText(text); });
    return result;
}

MStringT<60> MParameterProxy::GetParameterUnitsName()
{
    MStringT<60> result;
    Forward(true, [&](MParameter& target) { result = target.GetParameterUnitsName(); });
    return result;
}
