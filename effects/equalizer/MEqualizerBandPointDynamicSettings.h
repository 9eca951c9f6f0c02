#pragma once

#include "containers/MList.h"
#include "envelopes/MEnvelope.h"
#include "text/MString.h"

class MXmlStore;
struct MStringKey;

// Stores a double with its missing value; one that is not finite loads as
// missing (the band point's and the dynamics settings' numbers).
void MEqualizerStoreNumber(MXmlStore& store, MStringKey key, double& value, double absent);

// What a dynamic band's detector listens to.
struct MDynamicBandEqMode
{
    enum Enum : int
    {
        FilteredCompensated = 0,
        Filtered = 1,
        EntireSpectrum = 2
    };
    static constexpr int Count = 3;
    static constexpr const char* Names[Count] = {"Filtered compensated", "Filtered", "Entire spectrum"};
    // The mode whose name the text is (case ignored), or -1.
    static int ParseString(MStringT<60> const& text);
};

// The domain in which a dynamic band compares the detected level.
struct MDynamicBandEqShape
{
    enum Enum : int
    {
        Linear = 0,
        Squared = 1,
        Logarithmic = 2
    };
    static constexpr int Count = 3;
    static constexpr const char* Names[Count] = {"Linear", "Squared", "Logarithmic"};
    // The shape whose name the text is (case ignored), or -1.
    static int ParseString(MStringT<60> const& text);
};

// A table of rows (inline room for N) of plain values (inline room for M
// each), the per-channel link weights of a dynamic band. Cells added by
// SetCount hold 1 (full link). Reshaping allocates beyond the inline room:
// set-up only.
template <class T, int N, int M>
class MStaticList2 : public MStaticListC<MStaticList<T, M>, N>
{
public:
    using Row = MStaticList<T, M>;

    // rows rows of columns cells each: surplus rows and cells go, new ones
    // hold 1. Negative counts count as 0.
    void SetCount(int rows, int columns)
    {
        rows = rows < 0 ? 0 : rows;
        columns = columns < 0 ? 0 : columns;
        if (this->GetCount() > rows)
            this->DeleteAllFrom(rows);
        else if (this->GetCount() < rows)
            this->AddMultiple(rows - this->GetCount(), Row());
        for (int i = 0; i < rows; ++i)
        {
            Row& row = (*this)[i];
            const int old = row.GetCount();
            row.SetCountZeroIfChanged(columns);
            for (int j = old; j < columns; ++j)
                row[j] = T(1);
        }
    }
};

// The level-dependent settings of one band of the dynamic equalizer: how far
// the band's gain moves with the level (depth), how the level is detected
// (times, threshold, mode and shape, side-chain band-pass, channel links,
// transient emphasis, delay) and the curve that reshapes the resulting gain.
// Widths are ratios 0..1 of Q = 20 - 19.95 * ratio^(1/4); frequencies are
// log10 Hz. The band point owns the record, and the record owns its curve
// and its link grid. Edited and stored on the main thread; the band
// filters take copies of the grid and the curve when they are set up. The
// depth, the times, threshold, level gain, link, delay and transient may
// be written atomically by band parameters on any thread; a copy reads
// them atomically.
class MEqualizerBandPointDynamicSettings
{
public:
    // log10 20 and log10 20000, the ends of the detector band-pass.
    static constexpr double MinFrequencyLog = 1.3010299956639813;
    static constexpr double MaxFrequencyLog = 4.301029995663981;
    // From this many channels on a link cell's name separates row and
    // column ("LinkGrid1_11"); the joined names ("LinkGrid111") of smaller
    // grids are unique.
    static constexpr int SeparatedLinkNamesFrom = 12;

    // Cleared with the width of Q 1/sqrt(2).
    MEqualizerBandPointDynamicSettings();
    MEqualizerBandPointDynamicSettings(const MEqualizerBandPointDynamicSettings& other);
    MEqualizerBandPointDynamicSettings& operator=(const MEqualizerBandPointDynamicSettings& other);

    // Every field to its cleared value: dynamics on, no depth, automatic
    // times, 2 ms RMS length and peak hold, full channel link, shape
    // "Squared", the detector band-pass over the whole range (off) with
    // both edges at widthRatio, the gain shape the straight line 0..1 (off,
    // no shift, scale 1), the link grid 2 x 2 of 1.
    void Clear(double widthRatio);

    // Saves or loads the record on the store's current element (the band's
    // own). A missing attribute loads the value that is not written, which
    // differs from the cleared value for the shape: a record without
    // "Dynamics.Shape" is "Linear", while an empty or unknown name is
    // "Squared". widthRatio is the missing value of both band-pass widths.
    // The link cells are stored only while the grid is enabled, into the
    // grid as it is sized. Numbers that are not finite load as missing.
    void Store(MXmlStore& store, double widthRatio);

    // The attribute name of link cell (row, column) in a grid of channels
    // channels.
    static MStringT<60> LinkCellName(int row, int column, int channels);

    bool enabled = true;
    double depth = 0.0;   // dB of dynamic gain range
    double attack = 0.0;  // s, 0 automatic
    double release = 0.0; // s, 0 automatic
    double rmsLength = 0.002;
    double peakHold = 0.002;
    double threshold = 0.0; // linear level
    double levelGain = 0.0; // dB on the detected level
    double linkChannels = 1.0;
    double detectorDelay = 0.0; // s
    double transient = 0.0;
    MStaticList2<float, 2, 2> linkGrid; // row and column: channels
    bool linkGridEnabled = false;
    int mode = MDynamicBandEqMode::FilteredCompensated;
    int shape = MDynamicBandEqShape::Squared;
    bool inputMeasurement = false;
    bool sideChain = false;
    double highPass = MinFrequencyLog;
    double highPassQ = 0.0;
    double lowPass = MaxFrequencyLog;
    double lowPassQ = 0.0;
    bool bandPassEnabled = false;
    MEnvelope gainShape;
    bool gainShapeEnabled = false;
    double gainShapeShift = 0.0;
    double gainShapeScale = 1.0;
    bool harmonicsByFundamental = false;

private:
    void StoreLinkGrid(MXmlStore& store);
};
