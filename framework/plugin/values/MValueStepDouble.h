#pragma once

#include "values/MValueNumber.h"

// A double that EnsureRange snaps to a grid of a step (0.01 unless a
// definition's "step" says otherwise): floor(v / step + 0.5) * step, then
// limited to the range, whose bounds need not lie on the grid. A step that
// is not above 0 (or whose grid cannot be computed) snaps nothing: the
// value is kept and only limited to the range. One thread at a time.
class MValueStepDouble : public MValueNumber<double, double, 0, 0>
{
public:
    MValueStepDouble(Storage const& storage, double minimum, double maximum);
    // The start state of a value made from a GUI definition: 0 on 0..1.
    MValueStepDouble() : MValueStepDouble(Storage(0.0), 0.0, 1.0) {}

    // The numeric loading, then the optional "step"; the value is not
    // snapped again after the step is read.
    void LoadDefinition(MXmlItem& element) override;
    // Snaps (always setting the change mark), then limits to the range.
    void EnsureRange() override;

    double GetStep() const { return step; }
    double GetInverseStep() const { return inverseStep; }
    void SetStep(double value);

protected:
    double step = 0.01;
    double inverseStep = 100.0;
};
