/*
 * Takes a parameter's display texts from another source, a target parameter or a second value
 * object, and falls back to the parameter's own value when there is none. The proxy's text methods
 * lock first and then ask Target, which filters what the virtual GetProxy returns; the plug-in
 * variant changes only that lookup. The by-value template follows the same pattern with a borrowed
 * value object and a lock of its own.
 */
#include "parameters/MParameterTextProxy.h"

#include "core/MAudioPluginBase.h"
#include "threads/MSynchronizer.h"

// ---------------------------------------------------------------------------
// MParameterTextProxy

MParameterTextProxy::MParameterTextProxy() = default;

MParameterTextProxy::~MParameterTextProxy() = default;

MParameter* MParameterTextProxy::GetProxy() const
{
    return nullptr;
}

MSynchronizer* MParameterTextProxy::GetCurrentProxyLock() const
{
    return proxyLock;
}

MParameter* MParameterTextProxy::Target() const
{
    // GetProxy is asked once, as its answer can change between two calls. A target equal to this
    // would make the text methods call themselves without end.
    MParameter* const target = GetProxy();
    return target == this ? nullptr : target;
}

MStringT<60> MParameterTextProxy::GetParameterValueText()
{
    // Locked before Target, so that finding the target and using it happen under one hold.
    MLockerT<1> locker(GetCurrentProxyLock());
    if (MParameter* const target = Target())
        return target->GetParameterValueTextFrom01(GetParameterEdited());
    return value.GetText_();
}

MStringT<60> MParameterTextProxy::GetParameterValueTextFrom01(double ratio)
{
    MLockerT<1> locker(GetCurrentProxyLock());
    if (MParameter* const target = Target())
        return target->GetParameterValueTextFrom01(ratio);
    return value.GetRatioText(ratio);
}

double MParameterTextProxy::ParseParameterValueText(MStringT<60> const& text)
{
    MLockerT<1> locker(GetCurrentProxyLock());
    if (MParameter* const target = Target())
        return target->ParseParameterValueText(text);
    return value.ParseRatioText(text);
}

// ---------------------------------------------------------------------------
// MParameterTextProxy_FromAudioPlugin

MParameterTextProxy_FromAudioPlugin::~MParameterTextProxy_FromAudioPlugin() = default;

MParameter* MParameterTextProxy_FromAudioPlugin::GetProxy() const
{
    if (plugin == nullptr || targetIndex == nullptr)
        return nullptr;
    // Copied once, so the index checked is the index used even if the owner moves the position.
    int const index = *targetIndex;
    if (index < 0 || index >= plugin->GetAutomationCount())
        return nullptr;
    return plugin->GetAutomaton(index).parameter;
}

// ---------------------------------------------------------------------------
// MParameterTextByValueT

template <class V>
MParameterTextByValueT<V>::MParameterTextByValueT()
{
    this->value.SetProxyLock(&lock);
}

template <class V>
MParameterTextByValueT<V>::~MParameterTextByValueT() = default;

template <class V>
void MParameterTextByValueT<V>::SetTextValue(MValue* next)
{
    MLockerT<1> locker(lock);
    // The text methods use the pointer only under this lock, so once this returns none of them
    // still works on the previous object.
    textValue = next;
}

template <class V>
MStringT<60> MParameterTextByValueT<V>::GetParameterValueText()
{
    MLockerT<1> locker(lock);
    if (textValue == nullptr)
        return this->value.GetText_();
    // The stored number is a logarithm, not a ratio: the text value gets
    // the ratio that number has in its own range.
    return textValue->GetRatioText(textValue->ValueToRatio(static_cast<double>(this->GetEditedValue())));
}

template <class V>
MStringT<60> MParameterTextByValueT<V>::GetParameterValueTextFrom01(double ratio)
{
    // The argument is already a ratio and needs no ValueToRatio, unlike the stored number (3 for
    // 1000 Hz).
    MLockerT<1> locker(lock);
    return textValue != nullptr ? textValue->GetRatioText(ratio) : this->value.GetRatioText(ratio);
}

template <class V>
double MParameterTextByValueT<V>::ParseParameterValueText(MStringT<60> const& text)
{
    MLockerT<1> locker(lock);
    return textValue != nullptr ? textValue->ParseRatioText(text) : this->value.ParseRatioText(text);
}

// The bodies exist only in this file, so another V needs its own line here to link.
template class MParameterTextByValueT<MValueFrequencyLog>;
