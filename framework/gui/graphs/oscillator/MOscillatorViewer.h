#pragma once

#include "core/MControl.h"
#include "geometry/MPolygon.h"
#include "containers/MVector2D.h"
#include "oscillators/MOscillatorInterpolator.h"
#include "text/MString.h"

class MDrawer;
class MOscillator;
struct MSystemEventParams;

// The waveform preview of the signal generator editor: one period of the
// edited shape as a filled curve over a midline, the playing position as a
// faint column, and the depth of a loaded custom sample as a red note. With
// a phase to edit, a horizontal drag shifts the phase by one period per
// client width (the pointer is put back to the drag's origin where the
// window system allows, so the drag is not limited by the screen), the wheel
// steps it by 0.01 and a double click resets it; every change fires the
// change event. The phase stays in -1..1. The oscillator and the phase are
// borrowed. Main thread.
class MOscillatorViewer : public MControl
{
public:
    // Id "Viewer", no tab stop, no background, minimal client height 170;
    // repaints on the oscillator's highlight event. oscillator must outlive
    // the viewer; phase may be null (no editing).
    MOscillatorViewer(MControl& parent, MOscillator& oscillator, double* phase);
    ~MOscillatorViewer() override;

    // Width 1, height 92 standard units of the window's style.
    void GetMinimalClientAreaSize(int& width, int& height) override;
    int DetectResizability() override { return 3; }
    void Paint(MDrawer& drawer) override;
    int Event(MSystemEventParams const& event) override;
    // "hollow" while dragging, "arrowlr" with a phase to edit.
    int GetCursor(MVector2DT<int> position, MCursor** cursor) override;

    // "Custom sample depth: " and the depth in percent.
    static MStringT<60> GetDepthText(double depth);

    // One guard entry, the rendered table, two guard entries.
    static constexpr int SampleCount = MOscillatorInterpolator::TableSize + 3;

    MOscillatorInterpolator interpolator;
    MOscillator* oscillator;
    MVector2DT<int> dragOrigin;
    char dragging = 0;
    // The curve of the last paint, left to right.
    MPolygonT<MVector2DT<double>> points;
    double* phase;
    int transformation = 0;
    double transformationAmount = 0.0;
    float samples[SampleCount];

private:
    void ChangePhase(double delta);
};
