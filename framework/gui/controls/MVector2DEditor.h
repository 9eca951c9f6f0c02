#pragma once

#include "core/MControl.h"
#include "containers/MVector2D.h"
#include "values/MTypeStorage.h"

class MDrawer;
class MSystemEventParams;
class MXmlItem;

// Sets a direction: a circle with a line from its centre towards the rim,
// pointed at the pointer while the left button drags. The vector (x to the
// right, y downwards) is held, or bound to the owner's variable, and kept
// at length 1 whenever the definition, the saved state or the mouse sets
// it; a zero vector stays zero (a press on the centre gives one). A storage
// that holds nothing starts at (0, 0). Control type "display", a tab stop,
// no stretching. Main thread.
class MVector2DEditor : public MControl
{
public:
    MVector2DEditor(MControl& parent, MStringT<60> const& id,
                    MTypeStorage<MVector2DT<double>, MVector2DT<double> const&> vector);
    ~MVector2DEditor() override;

    // MControl's, then "value" as "x,y" or "x;y".
    void LoadDefinition(MXmlItem& item) override;
    // 64 x 64 standard units.
    void GetMinimalClientAreaSize(int& width, int& height) override;
    void Paint(MDrawer& drawer) override;
    void GetHelpInfo(MXmlItem& item) override;
    bool HasHelpInfo() const override { return true; }
    // Left presses and moves repaint; while the left button is held the
    // vector points from the centre at the pointer and the change event
    // fires for every one. Both count as handled.
    int Event(MSystemEventParams const& event) override;
    // MControl's state, then "x" and "y".
    char SaveState(MXmlItem& item) override;
    // MControl's state, then "x" and "y" (each the current component when
    // missing); no change event.
    void LoadState(MXmlItem& item) override;

    MVector2DT<double> GetVector() const { return *VectorVariable; }
    // Stores (x, y) normalised, and repaints, when a component differs from
    // the current one by 1e-10 or more; true then.
    bool SetVectorIfChanged(double x, double y);
    // v scaled to length 1; a zero vector stays zero.
    static MVector2DT<double> Normalised(MVector2DT<double> v);

    MVector2DT<double> OwnVector = MVector2DT<double>(0.0, 0.0);
    MVector2DT<double>* VectorVariable = &OwnVector;
    // Marked when the mouse set the vector.
    bool VectorSet = false;

private:
    // The centre and the radius of the circle in the client rectangle.
    MVector2DT<int> Centre() const;
};
