#pragma once

#include "values/MValueFrequency.h"
#include "values/MValueNumber.h"

class MParameter;
class MSynchronizer;

// A continuous value whose texts come from a parameter chosen at run time
// (GetProxy, under the lock GetCurrentProxyLock names, waited for): the
// parameter's text of a ratio and its ratio of a text. Without a proxy the
// value shows itself as a percentage ("50" parses as 0.5). A conversion that
// re-enters itself on the same thread (two proxies supplying each other's
// texts) gives an empty text or the ratio 0 instead of recursing; calls on
// other threads are not affected. Texts are for the main thread; the owner
// exchanges the proxy under the same lock.
class MValueTextByParameter : public MValueNumber<double, double, 0, 0>
{
public:
    MValueTextByParameter(Storage const& storage, double minimum, double maximum);

    MStringT<60> GetText_() const override;
    bool SetText_(MStringT<60> const& text) override;
    MStringT<60> GetRatioText(double ratio) const override;
    double ParseRatioText(MStringT<60> const& text) const override;

    // The parameter that supplies the texts; none here.
    virtual MParameter* GetProxy() const;
    // The lock to hold while the proxy is asked; none here.
    virtual MSynchronizer* GetCurrentProxyLock() const;
};

// A value kind V whose texts come from another value object chosen at run
// time (GetProxy, under the proxy lock, waited for): its text of a ratio and
// its ratio of a text. Without a proxy value the texts are V's own (for the
// logarithmic frequency, the frequency text of 10^v). Texts are for the main
// thread; the owner exchanges the proxy under the proxy lock.
template <class V>
class MValueTextByValueT : public V
{
public:
    MValueTextByValueT(typename V::Storage const& storage, double minimum, double maximum);

    MStringT<60> GetText_() const override;
    bool SetText_(MStringT<60> const& text) override;
    MStringT<60> GetRatioText(double ratio) const override;
    double ParseRatioText(MStringT<60> const& text) const override;

    // The value that supplies the texts; none here.
    virtual MValue* GetProxy() const;
    virtual MSynchronizer* GetCurrentProxyLock() const;

    void SetProxyLock(MSynchronizer* lock) { proxyLock = lock; }

protected:
    MSynchronizer* proxyLock = nullptr;
};

extern template class MValueTextByValueT<MValueFrequencyLog>;
