#pragma once

#include <memory>
#include <vector>

#include "color/MColor.h"
#include "core/MControl.h"
#include "events/MEvent.h"
#include "values/MTypeStorage.h"

class MButton;
struct MOnClickParams;

// Value ranges drawn as a bar of segments, horizontal or vertical, over a
// faint background that shows every segment. The ranges are borrowed and
// painted in list order, each from two storages that their owner may bind
// to its own numbers; all are snapshot before the first is drawn.
// Optionally a text button sits beside or below the bar. Painting
// allocates nothing. Main thread.
class MBarMeter : public MControl
{
public:
    // A range from Start to Value in colours split at fixed thresholds.
    class RangeBase
    {
    public:
        virtual ~RangeBase() = default;
        virtual void PaintMeter(MBarMeter& meter, MDrawer& drawer) = 0;
        // Takes the storages' current numbers (an own storage keeps the
        // number it was made with).
        virtual void PreparePaint();

        char Enabled = 1;
        double Start = 0.0;
        double Value = 0.0;
        // Own numbers (0) until bound to an owner's variables.
        MTypeStorage<double, double> StartStorage{0.0};
        MTypeStorage<double, double> ValueStorage{0.0};

    protected:
        // Colour k of a range: the style's bar-meter colour for "shape",
        // the drawer's colour otherwise; a visible override replaces its
        // channels and scales its alpha.
        static MColor RangeColor(MBarMeter& meter, MDrawer& drawer, int index, MColor override);
    };

    // Colour 1 up to the threshold, colour 2 above it.
    class Range2Colors : public RangeBase
    {
    public:
        Range2Colors();
        void PaintMeter(MBarMeter& meter, MDrawer& drawer) override;

        int ColorIndex1;
        int ColorIndex2;
        MColor OverrideColor1;
        MColor OverrideColor2;
        double Threshold;
    };

    // Three colours split at two thresholds. No defaults of its own: the
    // creator writes them.
    class Range3Colors : public RangeBase
    {
    public:
        void PaintMeter(MBarMeter& meter, MDrawer& drawer) override;

        int ColorIndex[3];
        MColor OverrideColor[3];
        double Threshold1;
        double Threshold2;
    };

    // With withText a child button "text" beside (textBeside, textWidth
    // wide) or below (textHeight high) the bar.
    MBarMeter(MControl& parent, MStringT<60> const& name, char withText = 0, char textBeside = 0,
              MStdFont::Enum textFont = MStdFont::Normal, int textWidth = 0, int textHeight = 0);
    ~MBarMeter() override;

    // 10 x 10.
    void GetMinimalClientAreaSize(int& width, int& height) override;
    // Both directions.
    int DetectResizability() override;
    // The background, then every enabled range prepared, then painted.
    void Paint(MDrawer& drawer) override;
    // The segments between two values in one colour (its alpha adjusted).
    void PaintLines(MDrawer& drawer, double from, double to, MColor colour);
    // A colour darkened by 32 at its brightest channel from 128 up,
    // brightened by 32 below; (32, 32, 32) for black. Alpha stays.
    static MColor Shade(MColor colour);

    MButton* Text = nullptr;
    MEvent<MOnNotifyParams, MHandlerNoAdditionals> OnTextClick;
    std::vector<RangeBase*> Ranges;
    // Ranges the meter owns (made for it by its creator); also listed in
    // Ranges.
    std::vector<std::unique_ptr<RangeBase>> OwnedRanges;
    double Minimum = 0.0;
    double Maximum = 1.0;
    int LineSize = 0;
    // 0 by the client's shape (vertical when square), 1 horizontal, else
    // vertical.
    int Orientation = 0;

private:
    void OnTextButtonClick(MOnClickParams& params);
};
