#pragma once

#include "parameters/MParameter.h"

#include <atomic>

class MSynchronizer;

// A host-visible parameter with no value of its own: every value and text
// operation is forwarded to the target that GetProxy names at the moment of
// the call, while the lock GetCurrentProxyLock names is held (waited for
// unless AllowLockFail). A call that re-enters the same proxy's value
// operations (or its text operations) on the same thread returns the
// operation's fallback at once; calls on other threads wait for the lock
// and are forwarded. Without a target, or when the lock cannot be taken,
// the fallback is the result. An exception from the target passes to the
// caller with the lock free and the counts as before. The value path
// allocates nothing: host automation reaches it on the audio thread.
class MParameterProxy : public MParameter
{
public:
    MParameterProxy();
    ~MParameterProxy() override;

    // The parameter to forward to; none here.
    virtual MParameter* GetProxy() const;
    virtual MSynchronizer* GetCurrentProxyLock() const;
    // Whether a busy lock gives the fallback instead of being waited for.
    virtual bool AllowLockFail() const;

    // The target's, then (unless the call returned early) the proxy's own
    // update mark and OnChangeProcessing, with or without a target.
    bool SetParameterProcessing(double ratio) override;
    // The target's; when it reports a change, the proxy's OnChange is queued.
    bool SetParameterEdited(double ratio) override;
    double GetParameterProcessing() override;
    double GetParameterEdited() override;
    void InitializeByEdited() override;
    void CopyValueToPrevious() override;
    // 0.5 without a target or lock, 0 on re-entry.
    double GetParameterDefaultValue() override;
    void EnsureRange() override;
    void GenerateRandomSettingsSmart() override;
    bool SetGain(double factor) override;
    // The proxy's own name, never the target's.
    MStringT<60> GetParameterName(char forHost) override;
    MStringT<60> GetParameterValueText() override;
    MStringT<60> GetParameterValueTextFrom01(double ratio) override;
    double ParseParameterValueText(MStringT<60> const& text) override;
    MStringT<60> GetParameterUnitsName() override;

    void SetName(MStringT<60> const& text) { name = text; }
    void SetProxyLock(MSynchronizer* lock) { proxyLock = lock; }
    // Value and text operations of this proxy running now, on all threads.
    int GetValueReentryCount() const { return valueReentryCount.load(std::memory_order_relaxed); }
    int GetTextReentryCount() const { return textReentryCount.load(std::memory_order_relaxed); }

private:
    enum class Outcome
    {
        Reentered,
        LockFailed,
        NoTarget,
        Forwarded
    };
    // The forwarding protocol around body(target).
    template <class Body>
    Outcome Forward(bool text, Body&& body);

    std::atomic<int> valueReentryCount{0};
    std::atomic<int> textReentryCount{0};
    MStringT<60> name;
    MSynchronizer* proxyLock = nullptr;
};
