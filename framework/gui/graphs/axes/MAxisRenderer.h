#pragma once

#include <cstdint>

#include "containers/MList.h"
#include "content/MContent.h"
#include "drawer/MStyleEnums.h"
#include "geometry/MOrientation.h"
#include "geometry/MRect.h"
#include "text/MString.h"
#include "threads/MLock.h"

class MDrawer;

// The labelled values of one axis of a graph field and their layout for one
// paint: which labels fit along the axis at the current zoom, where each
// label and tick goes in pixels, which values get only a tick. Renderers
// know nothing of the editor that paints them; effect modules, meters and
// the analyzer build them for their own fields. No virtual destructor:
// renderers are destroyed through their own class.
class MAxisRenderer
{
public:
    // One labelled value.
    struct Item
    {
        // The label; shares its data with whoever built it.
        MContent content;
        // The place on the whole axis, 0 at its start and 1 at its end.
        double value = 0;
        // Per paint: the place in the visible window, the pixel on the axis,
        // the label's length along the axis and the rectangle it takes.
        double window = 0;
        double pixel = 0;
        int size = 0;
        MRectT<int> extent{0, 0, -1, -1};
        // 0 the most important: laid out at every zoom; deeper levels join
        // as the window narrows.
        std::int8_t level = 0;
    };
    // What the caller asks for.
    struct Params
    {
        // The smallest gap in pixels between neighbouring labels.
        int spacing = 4;
        // 0: labels are not measured and count as zero size.
        char showLabels = 1;
    };
    // A value that gets a tick (or grid line) and no label.
    struct Tick
    {
        double pixel;
        double value;
    };
    // What Process lays out (the caller passes an empty one): copies of the
    // items to label (their contents shared), sorted by pixel, and ticks.
    struct Result
    {
        MList<Item, 0> labels;
        MStaticList<Tick, 0> ticks;
    };

    // Lays the axis out in rect (the drawer's pixels): orientation 1 along
    // x, any other value along y with the start at the bottom; start and end
    // the visible window as fractions of the whole axis; font the labels'
    // standard font or -1 for each content's own. False when the axis is
    // not worth labelling this way (the caller labels it otherwise).
    virtual bool Process(MDrawer& drawer, MRectT<int> const& rect, MOrientation::Enum orientation, Result& result,
                         Params& params, double start, double end, MStdFont::Enum font) = 0;

protected:
    MAxisRenderer() = default;
    ~MAxisRenderer() = default;
};

// A renderer over an explicit list of labelled values, in ascending value
// order: the first item stands for the axis start and the last for its end.
// Process, Clear, Add and the value builder's Initialize hold the lock for
// their whole run, so a rebuild and a layout of one renderer never
// interleave.
class MAxisRendererList : public MAxisRenderer
{
public:
    using ListItem = Item*;

    MAxisRendererList() = default;
    // Virtual: owners such as the level axis delete the builders through
    // this class.
    virtual ~MAxisRendererList() { Clear(); }
    MAxisRendererList(MAxisRendererList const&) = delete;
    MAxisRendererList& operator=(MAxisRendererList const&) = delete;

    bool Process(MDrawer& drawer, MRectT<int> const& rect, MOrientation::Enum orientation, Result& result,
                 Params& params, double start, double end, MStdFont::Enum font) override;
    // Deletes every item.
    void Clear();
    // Appends an item of level 0 sharing content.
    void Add(double value, MContent const& content);

    // The contents' text flags.
    static MSet<char> LabelFlags() { return MSet<char>(24); }

    // Appends a label of the builders' text flags without the lock (the
    // builders of this family).
    void Append(double value, MStringT<60> const& text, int level);

    MLock lock;
    MList<Item, 0> items;
};

// The three successively finer steps of a major step, each dividing the one
// before: fixed answers for the usual steps, otherwise the first of 5, 10,
// 6, 8, 4, 9, 3, 2 that divides; a step below 10 gives (1, 1, 1).
void GetNiceSubsteps(int step, int& sub1, int& sub2, int& sub3);
// Level 0 for multiples of step, 1 of sub1, 2 of sub2, else 3.
int MAxisRendererLevel(long long n, int step, int sub1, int sub2);

// Whole numbers min..max followed by "%".
class MAxisRendererPercents : public MAxisRendererList
{
public:
    void Initialize(int min, int max, int step);
};

// Whole numbers min..max.
class MAxisRendererIntegers : public MAxisRendererList
{
public:
    void Initialize(int min, int max, int step);
};

// Whole numbers from min to below max, then an empty label at the end.
class MAxisRendererIntegersLastOneEmpty : public MAxisRendererList
{
public:
    void Initialize(int min, int max, int step);
};

// "silence", then every dB from -120 to maxDb on a square-root amplitude
// scale.
class MAxisRendererVolumedB : public MAxisRendererList
{
public:
    explicit MAxisRendererVolumedB(int maxDb);
};

// "silence", then every dB from -90 to maxDb on a linear amplitude scale.
class MAxisRendererVolumedBLinear : public MAxisRendererList
{
public:
    explicit MAxisRendererVolumedBLinear(int maxDb);
};

// Whole numbers min..max with a unit ("-48 dB", "0 LU"); 0 falls on a label.
class MAxisRendererVolumedBValues : public MAxisRendererList
{
public:
    MAxisRendererVolumedBValues() = default;
    void Initialize(double min, double max, int step, MStringT<60> const& unit);
};

// The rows of the frequency table within minHz..maxHz on a logarithmic
// scale.
class MAxisRendererFrequencyLn : public MAxisRendererList
{
public:
    struct Row
    {
        double frequency;
        int level;
        char const* label;
    };
    static constexpr int RowCount = 77;
    static Row const Frequencies[RowCount];

    MAxisRendererFrequencyLn(int minHz, int maxHz);
};

// Times in seconds labelled as milliseconds or seconds.
class MAxisRendererTimeMS : public MAxisRendererList
{
public:
    // The most items one build makes: over a long time the finest sub-steps
    // are left out as far as needed to stay within it.
    static constexpr long long MaximumItems = 100000;
    void Initialize(double min, double max, double step, double end);
};

// Four bars with their beats, then an empty end label.
class MAxisRendererMusical : public MAxisRendererList
{
public:
    MAxisRendererMusical();
};
