#pragma once

#include "core/MAudioPlugin.h"
#include "envelopes/MEnvelope.h"
#include "envelopes/MEnvelopeComputer.h"
#include "memory/MVirtualMemory.h"
#include "parameters/MParameterDouble.h"
#include "parameters/MParameterTextProxy.h"
#include "values/MValuePercents.h"

#include <vector>

class MXmlStore;

// One link of a multiparameter, an LFO or the parameter lock to a target
// parameter of the plug-in, named by its identifier: the range the owner
// applies to it ("Value" and "MaxValue", which show the target's units, and
// "Range"), an invert flag and a shape envelope. The owning access set
// guards the links with its lock.
// A link's construction writes its kilobytes through (its parameters, its
// shape): the pages come at once.
class MAudioPlugin::MParameterAccess : public MEventTarget, public MPrefaultedAllocation
{
public:
    explicit MParameterAccess(MAudioPlugin* plugin);
    MParameterAccess(MParameterAccess const&) = delete;
    MParameterAccess& operator=(MParameterAccess const&) = delete;
    ~MParameterAccess() override;

    // The target position from the identifier; false (link disabled,
    // position 0) without one. An identifier found through a former or
    // legacy form is rewritten to the current one; one that matches nothing
    // leaves a negative position (no target, the identifier kept).
    bool UpdateParameterAssociation();
    // Whether the position lies inside the plug-in's automation list.
    bool HasTarget() const;
    // The target parameter; none without one.
    MParameter* GetTarget() const;
    // The controller's unipolar output u (0..1) mapped onto the target's
    // ratio: through the shape when enabled, to x = 2u - 1, inverted by this
    // link's own switch, then by rangeSource's range mode, value, range and
    // upper end (rangeSource is this link, or the set's first link when
    // this one follows it), clamped to 0..1.
    double MapValue(double input, MParameterAccess const& rangeSource);
    // The range modes on a bipolar position x (-1..1, after inversion) with
    // the ratios of Value, Range and MaxValue, clamped to 0..1; shared with
    // the MIDI controller links.
    static double MapRange(int mode, double x, double value, double range, double maxValue);
    // Writes a ratio to the target: edited, then processing when the edited
    // value changed. Nothing without a target.
    void ApplyToTarget(double ratio);
    // The link's stored form on the archive's element (the second argument
    // is not read).
    void Store(MXmlStore& store, void* unused);
    void SetPlugin(MAudioPlugin* owner);

    MAudioPlugin* plugin;
    int targetIndex = 0;
    MStringT<60> targetID;
    MStringT<60> name;
    MParameterTextProxy_FromAudioPlugin value;
    MParameterTextProxy_FromAudioPlugin maxValue;
    MParameterDoubleT<MValuePercents, double> range;
    // Range modes of fullRange: around the value narrowed to fit, around a
    // centre moved inward, upward, downward, value to upper end; any other
    // mode keeps the value.
    int fullRange = 4;
    char invert = 0;
    char useFirstRange = 0;
    char parameterEnabled = 1;
    char shapeEnabled = 0;
    MEnvelope shape;
    // Evaluates shape; rebuilt whenever the shape is loaded. Its search
    // cursor makes MapValue a one-thread-at-a-time call.
    MEnvelopeComputer shapeComputer;
    // The target's value before an LFO took it over; -1: none.
    double valueBackup = -1.0;
};

// A link of the parameter lock.
class MAudioPlugin::MParamLockParameter : public MAudioPlugin::MParameterAccess
{
public:
    using MParameterAccess::MParameterAccess;
};

// A link of an LFO: stores its backup value too.
class MAudioPlugin::MLFOParameter : public MAudioPlugin::MParameterAccess
{
public:
    using MParameterAccess::MParameterAccess;
    // The link's Store, then "ValueBackup" (written unless -1; missing: -1).
    void Store(MXmlStore& store, MAudioPlugin::MParameterAccessSetT<MLFOParameter>* set);
};

// A link of a multiparameter: a table of 129 values and an interpolation
// flag, stored for multiparameters of kind 3 and up.
class MAudioPlugin::MMultiParameterItem : public MAudioPlugin::MParameterAccess
{
public:
    static constexpr int TableSize = 129;

    explicit MMultiParameterItem(MAudioPlugin* plugin);
    // The link's Store, then for kinds 3 and up "Interpolate", "ExtRes" and
    // the table as the element's value. A stored table is read only when
    // its byte length holds exactly the expected count of entries (at most
    // 129); otherwise the table keeps its values.
    void Store(MXmlStore& store, MAudioPlugin::MParameterAccessSetT<MMultiParameterItem>* set);

    double table[TableSize];
    char interpolate = 1;
};
