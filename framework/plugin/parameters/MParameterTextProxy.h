#pragma once

#include "parameters/MParameterDouble.h"
#include "threads/MLock.h"
#include "values/MValueFrequency.h"
#include "values/MValueTextByParameter.h"

class MAudioPluginBase;
class MSynchronizer;

// A continuous parameter (0..1 as a rule) whose texts are a target
// parameter's texts for the same ratio: the range ends of a parameter link
// show the linked parameter's units. The target is asked under the lock
// GetCurrentProxyLock names (waited for); a target equal to the parameter
// itself counts as none, and then the parameter shows its own value's
// texts. Values and storage are the continuous parameter's.
class MParameterTextProxy : public MParameterDoubleT<MValueTextByParameter, double>
{
public:
    MParameterTextProxy();
    ~MParameterTextProxy() override;

    virtual MParameter* GetProxy() const;
    virtual MSynchronizer* GetCurrentProxyLock() const;

    MStringT<60> GetParameterValueText() override;
    MStringT<60> GetParameterValueTextFrom01(double ratio) override;
    double ParseParameterValueText(MStringT<60> const& text) override;

    void SetProxyLock(MSynchronizer* lock) { proxyLock = lock; }

protected:
    // The target, or none when it is this parameter.
    MParameter* Target() const;

    MSynchronizer* proxyLock = nullptr;
};

// A text proxy whose target is the parameter at a position of a plug-in's
// host list; the position lives with the owner (a link's target position).
class MParameterTextProxy_FromAudioPlugin : public MParameterTextProxy
{
public:
    MParameterTextProxy_FromAudioPlugin() = default;
    ~MParameterTextProxy_FromAudioPlugin() override;

    // None without a plug-in or position, or for a position outside the list.
    MParameter* GetProxy() const override;

    MAudioPluginBase* plugin = nullptr;
    int const* targetIndex = nullptr;
};

// A logarithmic frequency parameter (its edited value is log10 of Hz) whose
// texts can come from a second value object that its owner sets and
// exchanges at run time under lock (the band limits of a crossover show the
// crossover's own texts).
template <class V>
class MParameterTextByValueT : public MParameterDoubleT<MValueTextByValueT<V>, double>
{
public:
    MParameterTextByValueT();
    ~MParameterTextByValueT() override;

    // The text of the stored number mapped to the text value's ratio.
    MStringT<60> GetParameterValueText() override;
    MStringT<60> GetParameterValueTextFrom01(double ratio) override;
    double ParseParameterValueText(MStringT<60> const& text) override;

    // Exchanges the text value (borrowed; none for the own texts).
    void SetTextValue(MValue* value);
    MValue* GetTextValue() const { return textValue; }
    MLock& GetLock() { return lock; }

private:
    MValue* textValue = nullptr;
    MLock lock;
};

extern template class MParameterTextByValueT<MValueFrequencyLog>;
