#pragma once

#include "color/MColorOp.h"
#include "graphs/MGraphWithRanges.h"
#include "graphs/envelope/MEnvelopeGraphBase.h"
#include "presets/MPresetManager.h"
#include "text/MString.h"

class MContent;
class MControl;
class MDrawer;
class MEnvelope;
class MEnvelopeGraph;
class MSynchronizer;
class MXmlItem;

// What an envelope graph does as a preset owner: its presets are its
// envelope's points and ranges, and each listed preset shows a small
// picture of its curve. Mixed into a graph class beside its preset base;
// the graph names the envelope and its lock. Main thread.
class MEnvelopePresetBase_Imp
{
public:
    virtual ~MEnvelopePresetBase_Imp() = default;

    // The envelope that presets read and write.
    virtual MEnvelope* GetPresetEnvelope() = 0;
    // Its synchronizer, or null when it has none.
    virtual MSynchronizer* GetPresetEnvelopeLock() = 0;
    // After a preset was loaded into the envelope (outside its lock).
    virtual void PresetEnvelopeLoaded() = 0;

    // The picture of the curve stored in item, drawn in the look of
    // control's window: 48 x 48 standard units, transparent but for a faint
    // frame in the "blue" colour and the curve in "shape". The stored
    // points are mapped into the ranges of the preset envelope, so the
    // picture shows the preset as loading would make it. True.
    bool Envelope_GetPresetContent(MXmlItem& item, MContent& content, MControl& control);
    // The envelope into item, then its four ranges as "minx", "maxx",
    // "miny", "maxy" (so that a preset loads into any range). True.
    bool Envelope_SavePreset(MXmlItem& item);
    // The envelope from item, repaired, then PresetEnvelopeLoaded. True.
    bool Envelope_LoadPreset(MXmlItem& item, MControl* control);

    // The curve of envelope across the whole drawer: one point per column
    // from 1 to W - 2, MinY on row H - 2 and MaxY on row 0, one pixel wide in
    // the "shape" colour with op. Nothing below 3 x 3 pixels or for a Y
    // range without height.
    static void GetGraphImage(MEnvelope& envelope, MDrawer& drawer, MColorOp::Enum op);
};

// The preset layer of the envelope graphs over a graph base B (which
// carries the preset owner's operations): presets need the stored data for
// their pictures, and saving and loading go through the envelope.
template <class B>
class MEnvelopePresetBaseT : public B, public MEnvelopePresetBase_Imp
{
public:
    bool IsPresetContentNeedData() override;
    bool GetPresetContent(MXmlItem& preset, MContent& content, MControl& control) override;
    // Writes the envelope without asking for a name; the other arguments are
    // not used.
    bool SavePreset(MXmlItem& preset, int number, MControl& control, char silent, MStringT<60> const& name) override;
    bool LoadPreset(MXmlItem& preset, MControl* control) override;
};

extern template class MEnvelopePresetBaseT<MGraphWithRanges<MEnvelopeGraphBase>>;

// The preset database of envelope graphs: every envelope graph shares
// "menvelope" in the user's data folder unless its window renames it.
class MEnvelopeGraphPresetManager : public MPresetManager
{
public:
    // Binds the manager to graph as its preset owner and to control.
    void Initialize(MEnvelopeGraph& graph, MControl* control);
    using MPresetManager::Initialize;
};
