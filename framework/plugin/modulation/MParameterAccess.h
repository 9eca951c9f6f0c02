#pragma once

#include "core/MAudioPlugin.h"
#include "envelopes/MEnvelope.h"
#include "envelopes/MEnvelopeComputer.h"
#include "memory/MVirtualMemory.h"
#include "parameters/MParameterDouble.h"
#include "parameters/MParameterTextProxy.h"
#include "values/MValuePercents.h"

#include <cstdint>
#include <memory>
#include <vector>

class MXmlStore;

// One link of a multiparameter, an LFO or the parameter lock to a target
// parameter of the plug-in, named by its identifier: the range the owner
// applies to it ("Value" and "MaxValue", which show the target's units, and
// "Range"), an invert flag and a shape envelope. The owning access set
// guards the links with its lock.
// A link's construction writes its kilobytes through (its parameters): the
// pages come at once. The shape (an envelope and its evaluator, about 5.6 KB)
// is made only when it is first asked for or a shape is loaded, on the main
// thread: most links keep the identity shape, disabled, all their life. Its
// change counter is drawn from the shared generator when the link is made,
// as the envelope's own construction would draw it, so the draws that follow
// a link (other modules' start values) are the same either way.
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

    // Whether MapValue and the owners' bank values go through the shape.
    bool IsShapeEnabled() const noexcept { return shapeEnabled != 0; }
    // Switches the shape on or off; switching it on makes the shape first
    // (the identity, when none was made yet). Main thread.
    void EnableShape(bool enable);
    // The shape envelope, made (the identity from 0 to 1) at the first call.
    // Main thread; an owner that edits it initialises GetShapeComputer on it.
    MEnvelope& GetShape();
    // Evaluates the shape, made as GetShape makes it; rebuilt whenever the
    // shape is loaded. Its search cursor makes MapValue a
    // one-thread-at-a-time call. Main thread.
    MEnvelopeComputer& GetShapeComputer();
    // u through the shape while it is enabled, else u itself. Any thread that
    // may call MapValue; allocates nothing (an enabled shape is always made).
    double ApplyShape(double u) { return shapeEnabled != 0 ? shape->computer.Get(u) : u; }

    // The target's value before an LFO took it over; -1: none.
    double valueBackup = -1.0;

private:
    // The shape's envelope and its evaluator, compiled on the identity
    // from 0 to 1 when made.
    struct Shape
    {
        explicit Shape(std::int32_t changeCounter);
        MEnvelope envelope;
        MEnvelopeComputer computer;
    };
    Shape& MakeShape();

    char shapeEnabled = 0;
    // The change counter the shape's envelope starts from: drawn while the
    // link is made, after its parameters, as an envelope member would draw it.
    std::int32_t shapeCounter = MEnvelope::DrawChangeCounter();
    std::unique_ptr<Shape> shape;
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
