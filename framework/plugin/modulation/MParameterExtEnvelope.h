#pragma once

#include "containers/MList.h"
#include "modulation/MParameterExt.h"
#include "parameters/MParameterMulti.h"

class MEnvelope;
class MEnvelopeItem;

// The points of an envelope as host parameters: four MParameterMulti per
// point slot (X, Y, curvature, smoothness; index = 4 x point + coordinate)
// for the 32 points the envelope keeps for processing. The parameters
// change the processing copy of the points under the envelope's lock.
class MParameterExtEnvelope : public MParameterExt, public MParameterMultiHost
{
public:
    static constexpr int Coordinates = 4;

    explicit MParameterExtEnvelope(MEnvelope& envelope);
    ~MParameterExtEnvelope() override;

    // Creates the point parameters (when none exist yet) or deletes them.
    void UpdateParameterSet(bool wanted);
    void AddParametersToPlugin(MAudioPluginBase& plugin) override;

    // One coordinate of a point from a ratio 0..1 in the envelope's ranges
    // (curvature -1..1, smoothness 0..1).
    void SetParameter(MEnvelopeItem& item, int coordinate, double ratio) const;
    double GetCoordinate(MEnvelopeItem const& item, int coordinate) const;

    // Under the envelope's lock: the coordinate of a processing point, for
    // points below min(point count, 32) only; then the change counter.
    void SetParameterProcessing(int index, double ratio) override;
    bool SetParameterEdited(int index, double ratio) override;
    double GetParameterProcessing(int index) override;
    double GetParameterEdited(int index) override;
    // Copies min(point count, 32) edited points into the processing points.
    void InitializeByEdited(int index) override;
    MStringT<60> GetParameterName(int index) override;
    MStringT<60> GetParameterValueText(int index) override;
    MStringT<60> GetParameterValueTextFrom01(int index, double ratio) override;
    double ParseParameterValueText(int index, MStringT<60> const& text) override;

    int GetParameterCount() const { return points.GetCount(); }
    MParameterMulti& GetPointParameter(int index) { return *points[index]; }
    MEnvelope& GetEnvelope() const { return *envelope; }

private:
    // The points bound to processing: min(point count, 32).
    int BoundCount() const;

    MEnvelope* envelope;
    MList<MParameterMulti, 0> points;
};
