#pragma once

#include <algorithm>
#include <vector>

#include "values/MValue.h"

// A value for control tests that records what the controls ask of it:
// every Increase amount, SetRatio, SetTime and SetDefault, with a scripted
// number of available values and integer-ness. Increase moves the ratio by
// amount / 1000 (clamped), so a change can be seen; every setter answers
// "changed" unless told otherwise.
class MStandInValue : public MValue
{
public:
    explicit MStandInValue(int count = 0, bool integer = false, double ratio = 0.5) : count(count), ratio(ratio)
    {
        discrete = integer;
    }

    bool SetDefault() override
    {
        ++defaults;
        ratio = 0.5;
        return changes;
    }
    void LoadDefinition(MXmlItem&) override {}
    MStringT<60> GetText_() const override { return MStringT<60>("v"); }
    bool SetText_(MStringT<60> const&) override { return false; }
    void EnsureRange() override {}
    bool UpDown(int delta, int) override
    {
        upDowns.push_back(delta);
        return changes;
    }
    bool Increase(int amount) override
    {
        if (record)
            increases.push_back(amount);
        ratio = std::min(1.0, std::max(0.0, ratio + amount * 0.001));
        return changes;
    }
    bool SetTime(double seconds) override
    {
        times.push_back(seconds);
        return changes;
    }
    double GetRatio() const override { return ratio; }
    bool SetRatio(double r) override
    {
        ratios.push_back(r);
        ratio = r;
        return changes;
    }
    MStringT<60> GetRatioText(double) const override { return MStringT<60>("v"); }
    double ParseRatioText(MStringT<60> const&) const override { return 0.0; }
    int GetAvailableValueCount() override { return count; }

    int count;
    double ratio;
    bool changes = true;
    // Off: Increase records nothing (allocation counts, benchmarks).
    bool record = true;
    int defaults = 0;
    std::vector<int> increases;
    std::vector<int> upDowns;
    std::vector<double> ratios;
    std::vector<double> times;
};
