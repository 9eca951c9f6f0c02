#pragma once

#include <cstdint>

#include "containers/MList.h"
#include "events/MEvent.h"
#include "modulation/MParameterExt.h"
#include "parameters/MParameterMulti.h"

class MEnvelope;
struct MEnvelopeItem;

// The points of an editable envelope as host parameters: four light
// MParameterMulti per point (X, Y, curvature, smoothness; index = 4 x point
// + coordinate) for the first maxPoints points. Edits change the live
// points; host automation changes the envelope's processing copy of the
// first 32 points, which its evaluator reads. The parameters exist only
// while the envelope is assignable or the automation compatibility mode is
// on. The extension stores nothing: the points are stored with the
// envelope.
//
// Main thread, except SetParameterProcessing and GetParameterProcessing
// (host automation, audio thread): the setter only tries the envelope's
// lock and, when it is busy, keeps the value for the next call or the next
// InitializeByEdited; neither allocates.
class MParameterExtEnvelope : public MParameterExt, public MParameterMultiHost
{
public:
    static constexpr int Coordinates = 4;
    static constexpr int MaxParameterCount = 32 * Coordinates;
    // The envelope's flag that keeps edits out of the processing copy.
    static constexpr unsigned char EditsStayApart = 0x08;

    MParameterExtEnvelope();
    explicit MParameterExtEnvelope(MEnvelope& envelope);
    ~MParameterExtEnvelope() override;

    // Binds the extension to envelope (the owner sets version, hostVisible,
    // maxPoints and visiblePoints first), follows the envelope's point
    // changes, optionally appends the extension to the plug-in's list and
    // creates the parameters as UpdateParameterSet says.
    void Create(MAudioPluginBase& plugin, MEnvelope& envelope, MStringT<60> const& sectionName,
                char registerWithPlugin);
    // Deletes the parameters when the envelope is not assignable and the
    // compatibility mode is off (true if there were any); otherwise creates
    // them unless they exist (true).
    bool UpdateParameterSet();
    // Creates the parameters (when none exist yet) or deletes them.
    void UpdateParameterSet(bool wanted);
    // Sets the envelope's parameter mark and registers every parameter in
    // index order under sectionName.
    void AddParametersToPlugin(MAudioPluginBase& plugin) override;

    // One coordinate of point (number pointIndex) from a value 0..1, unless
    // the point's flags fix or lock it; X stays 1e-10 inside its live
    // neighbours.
    void SetParameter(MEnvelopeItem& point, int pointIndex, int parameterIndex, double value);
    // The 0..1 value of one coordinate of point.
    double GetCoordinate(MEnvelopeItem const& point, int parameterIndex) const;

    void SetParameterProcessing(int index, double ratio) override;
    bool SetParameterEdited(int index, double ratio) override;
    double GetParameterProcessing(int index) override;
    double GetParameterEdited(int index) override;
    // The first min(point count, 32) live points into the processing copy
    // (no lock, the counter stays), then any automation kept while the lock
    // was busy.
    void InitializeByEdited(int index) override;
    MStringT<60> GetParameterName(int index) override;
    MStringT<60> GetParameterValueText(int index) override;
    MStringT<60> GetParameterValueTextFrom01(int index, double ratio) override;
    double ParseParameterValueText(int index, MStringT<60> const& text) override;

    // The envelope's item change (a point index, or -1 for all points).
    void OnEnvelopeChange(MOnItemParams<int>& params);

    int GetParameterCount() const { return points.GetCount(); }
    MParameterMulti& GetPointParameter(int index) { return *points[index]; }
    MEnvelope& GetEnvelope() const { return *envelope; }
    // Whether automation waits for the envelope's lock.
    bool HasPending() const { return pendingCount > 0; }

    std::int32_t version = 0;
    char hostVisible = 0;
    MAudioPluginBase* plugin = nullptr;
    MEnvelope* envelope = nullptr;
    MList<MParameterMulti, 0> points;
    MStringT<60> sectionName;
    std::int32_t maxPoints = 32;
    std::int32_t visiblePoints = 5;

private:
    // Points that get a processing value: min(point count, 32).
    int BoundCount() const;
    // Writes a processing value; the caller holds the lock.
    void WriteProcessing(int index, double ratio);
    // Writes the kept values; the caller holds the lock.
    void ApplyPending();
    void RefreshProcessingCopy();

    double pending[MaxParameterCount] = {};
    bool pendingSet[MaxParameterCount] = {};
    int pendingCount = 0;
};
