/*
 * Turns ratios into texts and texts into ratios by asking a proxy chosen at run time, with the
 * value's own format as the fallback. GetText_ and SetText_ only convert between value and ratio
 * and leave the rest to GetRatioText and ParseRatioText, so overriding GetProxy and
 * GetCurrentProxyLock changes both directions. The proxy lock is taken before the proxy is fetched
 * and held until it has answered.
 */
#include "values/MValueTextByParameter.h"

#include "parameters/MParameter.h"
#include "text/MLocale.h"
#include "threads/MLock.h"
#include "threads/MSynchronizer.h"

namespace
{

// The text conversions running on this thread, innermost first. A guard
// finds its value among them when the value's own conversion led back to
// it. Kept per thread so that a conversion running on another thread is not
// taken for a recursion.
struct ActiveConversion
{
    void const* value;
    ActiveConversion* outer;
};

thread_local ActiveConversion* activeConversions = nullptr;

// Links one conversion into the thread's chain for the length of a scope. Guards end in reverse
// order of construction, so restoring the outer frame is enough to unlink.
class ReentryGuard
{
public:
    explicit ReentryGuard(void const* value) : frame{value, activeConversions}
    {
        // The whole chain is searched, not just its head, so a loop through another value (A asks
        // B, B asks A) is found too.
        for (ActiveConversion const* f = activeConversions; f != nullptr; f = f->outer)
            if (f->value == value)
            {
                reentered = true;
                return;
            }
        activeConversions = &frame;
    }
    ~ReentryGuard()
    {
        if (!reentered)
            activeConversions = frame.outer;
    }
    // The chain stores the address of frame, so a guard has to stay where it was constructed.
    ReentryGuard(ReentryGuard const&) = delete;
    ReentryGuard& operator=(ReentryGuard const&) = delete;

    bool Reentered() const { return reentered; }

private:
    ActiveConversion frame;
    bool reentered = false;
};

} // namespace

MValueTextByParameter::MValueTextByParameter(Storage const& storage, double minimum, double maximum)
    : MValueNumber(storage, minimum, maximum)
{
}

MStringT<60> MValueTextByParameter::GetText_() const
{
    return GetRatioText(GetRatio());
}

bool MValueTextByParameter::SetText_(MStringT<60> const& text)
{
    return Assign(RatioToValue(ParseRatioText(text)));
}

MStringT<60> MValueTextByParameter::GetRatioText(double ratio) const
{
    // The guard precedes the lock, so a re-entered call returns without asking for the proxy lock
    // again.
    ReentryGuard guard(this);
    if (guard.Reentered())
        return MStringT<60>();
    MLockerT<1> locker(GetCurrentProxyLock());
    if (MParameter* proxy = GetProxy())
        return proxy->GetParameterValueTextFrom01(ratio);
    return Locale.PercentsToString(RatioToValue(ratio));
}

double MValueTextByParameter::ParseRatioText(MStringT<60> const& text) const
{
    ReentryGuard guard(this);
    if (guard.Reentered())
        return 0.0;
    MLockerT<1> locker(GetCurrentProxyLock());
    if (MParameter* proxy = GetProxy())
        return proxy->ParseParameterValueText(text);
    // The percentage is of the value, not of the ratio: "50" becomes the value 0.5, which is then
    // placed in the range.
    return ValueToRatio(0.01 * text.GetDouble());
}

MParameter* MValueTextByParameter::GetProxy() const
{
    return nullptr;
}

MSynchronizer* MValueTextByParameter::GetCurrentProxyLock() const
{
    return nullptr;
}

template <class V>
MValueTextByValueT<V>::MValueTextByValueT(typename V::Storage const& storage, double minimum, double maximum)
    : V(storage, minimum, maximum)
{
}

template <class V>
MStringT<60> MValueTextByValueT<V>::GetText_() const
{
    return GetRatioText(this->GetRatio());
}

template <class V>
bool MValueTextByValueT<V>::SetText_(MStringT<60> const& text)
{
    return this->Assign(this->RatioToValue(ParseRatioText(text)));
}

template <class V>
MStringT<60> MValueTextByValueT<V>::GetRatioText(double ratio) const
{
    MLockerT<1> locker(GetCurrentProxyLock());
    if (MValue* proxy = GetProxy())
        return proxy->GetRatioText(ratio);
    // The qualified call skips virtual dispatch, which would lead straight back here.
    return V::GetRatioText(ratio);
}

template <class V>
double MValueTextByValueT<V>::ParseRatioText(MStringT<60> const& text) const
{
    MLockerT<1> locker(GetCurrentProxyLock());
    if (MValue* proxy = GetProxy())
        return proxy->ParseRatioText(text);
    return V::ParseRatioText(text);
}

template <class V>
MValue* MValueTextByValueT<V>::GetProxy() const
{
    return nullptr;
}

template <class V>
MSynchronizer* MValueTextByValueT<V>::GetCurrentProxyLock() const
{
    // Null until SetProxyLock is called.
    return proxyLock;
}

// The member bodies are visible only here, so another V needs its own instantiation in this place
// to link.
template class MValueTextByValueT<MValueFrequencyLog>;
