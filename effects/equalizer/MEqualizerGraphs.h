#pragma once

#include <cstdint>
#include <vector>

#include "graphs/MFunctionGraph.h"
#include "graphs/MGraph.h"
#include "graphs/MGraphWithRanges.h"

class MDrawer;
class MDynamicEqProcessor;
class MEqualizerCore;
class MGraphEditor;
class MSystemEventParams;
template <char Variant>
class MEqualizerProcessor;

// An equalizer's graphs besides its band editor (the static or the dynamic
// instance), shown together in
// one graph editor (X log10 Hz from MINEQFREQUENCYLOG to MAXEQFREQUENCYLOG,
// Y the gain in dB): one response curve per channel (shapeGraphs), the
// named frequency areas behind them (areasGraph) and the audition
// (autoListenGraph), which turns a press on the field into a listening
// frequency and shows it at the cursor. Bind ties them to an equalizer;
// the owner adds them to its editor, the band editor before the audition
// so that a press on a band never starts one. Main thread.
class MEqualizerGraphs
{
public:
    using Equalizer = MEqualizerProcessor<0>;

    // The response of one channel, from a private copy of the equalizer's
    // sections that Paint takes under the equalizer's synchronizer (so the
    // curve never reads sections a rebuild is writing); GetValue reads only
    // the copy. The dynamic instance's band filters are copied as the
    // sections of the bank that filters this channel (bank c of a
    // per-channel band, else bank 0), each switched by the band's enable for
    // the channel; its bands always combine in series. Drawn by
    // MFunctionGraphT.
    class EqShapeGraph : public MGraphWithRangesBase
    {
    public:
        // One section's coefficients (the recursion's signs: y = b0 x +
        // b1 x1 + b2 x2 + f1 y1 + f2 y2) and its channel switches.
        struct Section
        {
            double b0 = 1, f1 = 0, b1 = 0, f2 = 0, b2 = 0;
            char left = 1, right = 1;
        };

        EqShapeGraph();

        // Takes the snapshot; draws nothing. Below a sample rate of 1 the
        // previous snapshot stays (and the changed flag stays raised); a
        // pending change is rebuilt first. A lock that cannot be taken, or
        // any failure, ends the step and the last copy is drawn.
        void Paint(MGraphEditor& editor, MDrawer& drawer) override;
        void TakeSnapshot();
        void GetRange(double& minX, double& maxX, double& minY, double& maxY) override;
        // X over the equalizer's frequencies, Y over -R .. R.
        void UpdateRanges();
        // R: what gainRange points at, else 24 dB.
        double GainRange() const { return gainRange != nullptr ? *gainRange : 24.0; }
        // The response in dB at 10^x Hz for this graph's channel: -200 at
        // and above the Nyquist limit of the last snapshot (and before the
        // first one), 0 for no section and no cut.
        double GetValue(double x) const;

        // One of the two is set.
        Equalizer* owner = nullptr;
        MDynamicEqProcessor* dynamicOwner = nullptr;
        int channel = 0;
        double const* gainRange = nullptr;
        double sampleRate = 0.0;
        // log10 of half the rate; 0 until the first snapshot, so that the
        // curve lies flat at -R until the equalizer has a rate.
        double nyquistLog = 0.0;
        // Grows, never shrinks; sectionCount in use.
        std::vector<Section> sections;
        int sectionCount = 0;
        char parallelAllowed = 0;
        int mode = 0;
        char highPassOn = 0, lowPassOn = 0, cascadesOn = 0;
        Section highPassFilters[10];
        Section lowPassFilters[10];
        int highPassCount = 0, lowPassCount = 0;
    };
    using ShapeGraph = MFunctionGraphT<EqShapeGraph>;

    // The equalizer's named frequency areas (its areas, under their lock),
    // in rows: counted from the bottom or the top, inverted, or stretched
    // so that the occupied rows fill the field.
    class MAreasGraph : public MGraph
    {
    public:
        void Paint(MGraphEditor& editor, MDrawer& drawer) override;

        MEqualizerCore* owner = nullptr;
    };

    // A press on the field while auto-listen is on, or with Shift, starts
    // an audition: the equalizer plays one band-pass at the frequency under
    // the mouse (20 Hz at the left end, 20 kHz at the right, within the
    // zoom) whose width follows the height (narrowest at the bottom); moves
    // follow it and the release ends it, wherever it happens. While it runs
    // the frequency and its note are shown at the cursor.
    class MAutoListenGraph : public MGraph
    {
    public:
        void Paint(MGraphEditor& editor, MDrawer& drawer) override;
        int Event(MGraphEditor& editor, MSystemEventParams const& event) override;

        MEqualizerCore* owner = nullptr;
        // The band editor's point options: its rubber band (0x4000) is on
        // only while auto-listen is off, so that a press on empty space
        // has one meaning. Null: none.
        std::uint16_t* bandGraphFlags = nullptr;

    private:
        void Update(MGraphEditor& editor, MVector2DT<int> position);
    };

    MEqualizerGraphs();

    // Shows equalizer; the band editor's options for the audition (may be
    // null).
    void Bind(Equalizer& equalizer, std::uint16_t* bandGraphFlags);
    void Bind(MDynamicEqProcessor& equalizer, std::uint16_t* bandGraphFlags);

    ShapeGraph shapeGraphs[2];
    MAreasGraph areasGraph;
    MAutoListenGraph autoListenGraph;
};
