/*
 * Builds lists of labelled axis values and lays them out for one paint. The builders give each
 * item a place from 0 to 1 and a level of importance, in ascending order; Process maps the places
 * through the visible window to pixels, measures the labels and keeps those that do not collide.
 * The first and last items go to the axis ends whatever their value, so a builder has to finish
 * with the item meant for the end. Items that find no room, and those one level too deep for the
 * zoom, become ticks if they are in view.
 */
#include "graphs/axes/MAxisRenderer.h"

#include "drawer/MDrawer.h"
#include "text/MLocale.h"
#include "text/MStringFormatter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace MAxisRendererLayout
{
constexpr double Tolerance = 1e-10;

// Where an entry of that pixel goes in a list sorted by pixel: before the
// first entry not below it (within the tolerance); beyond seven entries by
// binary search, a tie with the last entry going after it.
template <class List>
int SortedPlace(List const& list, double pixel)
{
    // The list must already be sorted. Among pixels 10, 50 and 90 a new 50 gets index 1, before
    // its equal, and 95 gets index 3.
    int const n = list.GetCount();
    if (n <= 7)
    {
        for (int i = 0; i < n; ++i)
            if (list[i]->pixel >= pixel - Tolerance)
                return i;
        return n;
    }
    if (std::fabs(list[n - 1]->pixel - pixel) <= Tolerance)
        return n;
    int low = 0, high = n;
    while (low < high)
    {
        int const middle = (low + high) / 2;
        if (list[middle]->pixel >= pixel - Tolerance)
            high = middle;
        else
            low = middle + 1;
    }
    return low;
}

// The index of the last placed label whose pixel lies below pixel; the
// first when none does, the second-to-last when all do.
int Previous(MPointerList<MAxisRenderer::Item, 0> const& placed, double pixel)
{
    // Needs at least two placed labels, so that the result and the index after it are both valid.
    // With pixels 0, 200 and 400, 250 gives index 1, and so does 500, since the last label must
    // remain as the right-hand neighbour.
    int low = 0, high = placed.GetCount();
    while (low < high)
    {
        int const middle = (low + high) / 2;
        if (placed[middle]->pixel < pixel)
            low = middle + 1;
        else
            high = middle;
    }
    int const below = low - 1;
    if (below < 0)
        return 0;
    return std::min(below, placed.GetCount() - 2);
}
} // namespace MAxisRendererLayout

bool MAxisRendererList::Process(MDrawer& drawer, MRectT<int> const& rect, MOrientation::Enum orientation,
                                Result& result, Params& params, double start, double end, MStdFont::Enum font)
{
    namespace L = MAxisRendererLayout;
    MLockerT<1> held(lock);
    int const n = items.GetCount();
    if (n == 0)
        return false;
    bool const zoomed = std::fabs(start) >= L::Tolerance || std::fabs(end - 1) >= L::Tolerance;
    double offset = 0, scale = 1;
    int deepest = 0;
    if (zoomed)
    {
        // The window must not be empty. For 0.2..0.6 the offset is -0.2 and the scale 2.5, so a
        // value of 0.5 lands at 0.75 of the window; the width of 0.4 makes level 1 the deepest one
        // labelled.
        double const width = end - start;
        offset = -start;
        scale = 1 / width;
        deepest = width > 0.5 ? 0 : width > 0.25 ? 1 : width > 0.1 ? 2 : 3;
    }
    bool const horizontal = orientation == MOrientation::Horizontal;
    for (Item* item : items)
    {
        if (item->level > deepest)
            continue;
        if (!params.showLabels)
        {
            item->size = 0;
            continue;
        }
        if (font != MStdFont::ControlFont && item->content.GetData() != nullptr &&
            item->content.GetData()->Font != font)
            item->content.Edit().Font = font;
        int w = 0, h = 0;
        if (MContentData const* data = item->content.GetData())
            data->GetSize(item->content, drawer, w, h);
        item->size = horizontal ? w : h;
    }
    // Along y the layout runs upwards from 0 to the height and is turned into drawer coordinates
    // only at the end.
    double const lo = horizontal ? rect.x1 : 0;
    double const hi = horizontal ? rect.x2 : rect.y2 - rect.y1;
    // Along the axis, the extents' x1 and x2 hold a label's first and last
    // pixel until the output coordinates are written.
    auto place = [&](Item& item, double w)
    {
        item.window = w;
        item.pixel = w * (hi - lo) + lo;
        return (long long)item.pixel;
    };
    MPointerList<Item, 0> placed;
    auto accept = [&](Item& item)
    {
        placed.Insert(L::SortedPlace(placed, item.pixel), &item);
        // The copy is taken here, so pixel, size and extent must be set before accept is called.
        // The originals in placed keep their axis coordinates for the collision test.
        Item* const copy = new Item(item);
        result.labels.Insert(L::SortedPlace(result.labels, copy->pixel), copy);
    };
    auto meets = [&](Item const& item)
    {
        return item.extent.x1 <= hi && item.extent.x2 >= lo;
    };
    MStaticList<double, 0> tickValues;
    int visible = 0;
    {
        // The end labels are accepted without a collision test, even outside the window. They
        // extend inwards: with size 20, the first at pixel 0 takes 0..19 and the last at 400 takes
        // 381..400.
        Item& first = *items[0];
        long long const p = place(first, offset * scale);
        first.extent.x1 = int(p);
        first.extent.x2 = int(p + first.size - 1);
        accept(first);
        visible += meets(first);
    }
    if (n >= 2)
    {
        Item& last = *items[n - 1];
        long long const p = place(last, (1 + offset) * scale);
        last.extent.x1 = int(p - last.size + 1);
        last.extent.x2 = int(p);
        accept(last);
        visible += meets(last);
    }
    // Going level by level lets important labels claim their space before deeper ones. The round
    // at deepest + 1 adds only ticks.
    for (int level = 0; n >= 3 && level <= deepest + 1; ++level)
        for (int i = 1; i < n - 1; ++i)
        {
            Item& item = *items[i];
            if (item.level != level)
                continue;
            double const w = (item.value + offset) * scale;
            bool const inWindow = !zoomed || (w >= 0 && w < 1);
            if (level > deepest)
            {
                if (inWindow)
                    tickValues.Add(item.value);
                continue;
            }
            long long const p = place(item, w);
            // Centres the label on its pixel: pixel 200 and size 21 give 190..210. A label wholly
            // outside the axis gets no tick either.
            long long const from = p - item.size / 2;
            long long const to = from + item.size - 1;
            if (from > hi || from + item.size <= lo)
                continue;
            ++visible;
            // As placed is sorted, only the label on each side is compared. With a spacing of 4
            // and a neighbour ending at 19, this one may start at 23.
            int const previous = L::Previous(placed, item.pixel);
            Item const& before = *placed[previous];
            Item const& after = *placed[previous + 1];
            item.extent.x1 = int(from);
            item.extent.x2 = int(to);
            if (from >= (long long)before.extent.x2 + params.spacing &&
                to <= (long long)after.extent.x1 - params.spacing)
                accept(item);
            else if (inWindow)
                tickValues.Add(item.value);
        }
    for (Item* label : result.labels)
    {
        if (horizontal)
        {
            label->extent.y1 = rect.y1;
            label->extent.y2 = rect.y2;
        }
        else
        {
            // Flipping the axis swaps the ends: with rect.y2 at 300, a label over 90..110 takes
            // 190..210. Both ends are read first because the assignment overwrites them.
            int const from = label->extent.x1, to = label->extent.x2;
            label->extent = MRectT<int>(rect.x1, rect.y2 - to, rect.x2, rect.y2 - from);
            label->pixel = rect.y2 - label->pixel;
        }
    }
    result.ticks.Clear(false, false);
    for (double v : tickValues)
    {
        double const along = (v + offset) * scale * (hi - lo);
        result.ticks.Add(Tick{horizontal ? along + lo : rect.y2 - along, v});
    }
    // A window narrower than a fifth of the axis needs at least four values in view, counted
    // whether or not their labels fitted. The result is filled in either case.
    return end - start >= 0.2 || visible > 3;
}

void MAxisRendererList::Clear()
{
    MLockerT<1> held(lock);
    items.Clear(false, true);
}

void MAxisRendererList::Add(double value, MContent const& content)
{
    MLockerT<1> held(lock);
    Item* const item = new Item;
    item->value = value;
    item->content = content;
    items.Add(item);
}

void MAxisRendererList::Append(double value, MStringT<60> const& text, int level)
{
    Item* const item = new Item;
    item->value = value;
    item->content = MContent(text, LabelFlags());
    item->level = std::int8_t(level);
    items.Add(item);
}

// --- steps and levels --------------------------------------------------------

void GetNiceSubsteps(int step, int& sub1, int& sub2, int& sub3)
{
    sub1 = sub2 = sub3 = 1;
    if (step < 10)
        return;
    struct Fixed
    {
        int step, a, b, c;
    };
    static Fixed const fixed[] = {{10, 2, 1, 1},  {12, 2, 1, 1},  {20, 5, 1, 1},   {25, 5, 1, 1},
                                  {50, 10, 2, 1}, {60, 20, 5, 1}, {100, 20, 5, 1}, {180, 60, 10, 2}};
    for (Fixed const& f : fixed)
        if (f.step == step)
        {
            sub1 = f.a;
            sub2 = f.b;
            sub3 = f.c;
            return;
        }
    // The order is the order of preference. A step of 1000 is divided by 5 each time and gives
    // 200, 40 and 8; a step of 11 gives 11 three times.
    static int const optimalsubdivs[] = {5, 10, 6, 8, 4, 9, 3, 2};
    auto finer = [](int coarse)
    {
        for (int d : optimalsubdivs)
            if (coarse % d == 0)
                return coarse / d;
        return coarse;
    };
    // A step that nothing divides is kept by every finer one.
    sub1 = finer(step);
    sub2 = finer(sub1);
    sub3 = finer(sub2);
}

int MAxisRendererLevel(long long n, int step, int sub1, int sub2)
{
    // The coarsest match wins: with steps 50, 10 and 2, the value 100 is level 0, 20 is level 1, 4
    // is level 2 and 3 is level 3. The zero tests prevent a division by zero.
    if (step != 0 && n % step == 0)
        return 0;
    if (sub1 != 0 && n % sub1 == 0)
        return 1;
    if (sub2 != 0 && n % sub2 == 0)
        return 2;
    return 3;
}

// --- builders ------------------------------------------------------------------

namespace MAxisRendererBuilders
{
MStringT<60> Number(long long n)
{
    return MStringFormatter(MStringT<60>("{0}")).arg(n).GetString();
}

// The integer values min..max (below max with lastEmpty) by the finest
// sub-step, each with its level.
void Integers(MAxisRendererList& list, int min, int max, int step, char const* suffix, bool lastEmpty)
{
    int s1, s2, s3;
    GetNiceSubsteps(step, s1, s2, s3);
    s3 = std::max(s3, 1);
    // Subtracting as doubles avoids int overflow, and v is a long long because the step past max
    // may not fit an int. When min equals max, the single item is placed at 0.
    double const span = double(max) - double(min);
    for (long long v = min; lastEmpty ? v < max : v <= max; v += s3)
    {
        MStringT<60> text = Number(v);
        text << MStringT<60>(suffix);
        list.Append(span != 0 ? (double(v) - min) / span : 0, text, MAxisRendererLevel(v, step, s1, s2));
    }
}
} // namespace MAxisRendererBuilders

void MAxisRendererPercents::Initialize(int min, int max, int step)
{
    Clear();
    if (max >= min)
        MAxisRendererBuilders::Integers(*this, min, max, step, "%", false);
}

void MAxisRendererIntegers::Initialize(int min, int max, int step)
{
    Clear();
    if (max >= min)
        MAxisRendererBuilders::Integers(*this, min, max, step, "", false);
}

void MAxisRendererIntegersLastOneEmpty::Initialize(int min, int max, int step)
{
    Clear();
    if (max > min)
        MAxisRendererBuilders::Integers(*this, min, max, step, "", true);
    // Appended even when min is not below max. It takes the end of the axis, which would otherwise
    // go to the last number.
    Append(1, MStringT<60>(), 0);
}

MAxisRendererVolumedB::MAxisRendererVolumedB(int maxDb)
{
    Append(0, MStringT<60>("silence"), 0);
    // Indexed by the decibels modulo 6: multiples of 6 are level 0, the threes between them level
    // 1, the rest level 2. With maxDb 0, -12 dB is placed at about 0.5.
    static int const zooms[] = {0, 2, 2, 1, 2, 2};
    double const top = std::pow(10.0, maxDb / 20.0);
    for (int d = -120; d <= maxDb; ++d)
        Append(std::sqrt(std::pow(10.0, d / 20.0) / top), MStringFormatter(MStringT<60>("{0} dB")).arg(d).GetString(),
               zooms[std::abs(d) % 6]);
}

MAxisRendererVolumedBLinear::MAxisRendererVolumedBLinear(int maxDb)
{
    Append(0, MStringT<60>("silence"), 0);
    double const top = std::pow(10.0, maxDb / 20.0);
    // Every 24 dB below maxDb is one level deeper: with maxDb 0, -23 is level 0, -24 is level 1
    // and -90 is level 3.
    for (int d = -90; d <= maxDb; ++d)
        Append(std::pow(10.0, d / 20.0) / top, MStringFormatter(MStringT<60>("{0} dB")).arg(d).GetString(),
               std::min(std::abs(d - maxDb) / 24, 100));
}

void MAxisRendererVolumedBValues::Initialize(double min, double max, int step, MStringT<60> const& unit)
{
    MLockerT<1> held(lock);
    items.Clear(false, true);
    if (!(min < max - 1e-10) || step <= 0)
        return;
    long long first = std::llround(min);
    long long const last = std::llround(max);
    // Moves a negative start up to a multiple of step, which s3 divides, so the walk meets 0. With
    // -181 and step 180 it goes by twos from -180; from -181 it would jump from -1 to 1.
    if (first < 0 && last >= 0)
        first -= first % step;
    int s1, s2, s3;
    GetNiceSubsteps(step, s1, s2, s3);
    s3 = std::max(s3, 1);
    for (long long v = first; v <= last; v += s3)
    {
        MStringT<60> text = MAxisRendererBuilders::Number(v);
        if (!unit.IsEmpty())
            text << MStringT<60>(" ") << unit;
        Append((double(v) - min) / (max - min), text, MAxisRendererLevel(v, step, s1, s2));
    }
}

// Rows must stay in ascending order, as the constructor stops at the first one beyond maxHz.
MAxisRendererFrequencyLn::Row const MAxisRendererFrequencyLn::Frequencies[RowCount] = {
    {1, 0, "1"},       {1.5, 2, "1.5"},   {2, 0, "2"},       {2.5, 2, "2.5"},   {3, 1, "3"},      {3.5, 2, "3.5"},
    {4, 1, "4"},       {4.5, 2, "4.5"},   {5, 0, "5"},       {5.5, 2, "5.5"},   {6, 1, "6"},      {6.5, 2, "6.5"},
    {7, 1, "7"},       {7.5, 2, "7.5"},   {8, 1, "8"},       {8.5, 2, "8.5"},   {9, 1, "9"},      {9.5, 2, "9.5"},
    {10, 0, "10"},     {15, 2, "15"},     {20, 0, "20"},     {25, 2, "25"},     {30, 1, "30"},    {35, 2, "35"},
    {40, 1, "40"},     {45, 2, "45"},     {50, 0, "50"},     {55, 2, "55"},     {60, 1, "60"},    {65, 2, "65"},
    {70, 1, "70"},     {75, 2, "75"},     {80, 1, "80"},     {85, 2, "85"},     {90, 1, "90"},    {95, 2, "95"},
    {100, 0, "100"},   {150, 2, "150"},   {200, 0, "200"},   {250, 2, "250"},   {300, 1, "300"},  {350, 2, "350"},
    {400, 1, "400"},   {450, 2, "450"},   {500, 0, "500"},   {550, 2, "550"},   {600, 1, "600"},  {650, 2, "650"},
    {700, 1, "700"},   {750, 2, "750"},   {800, 1, "800"},   {850, 2, "850"},   {900, 1, "900"},  {950, 2, "950"},
    {1000, 0, "1k"},   {1500, 2, "1.5k"}, {2000, 0, "2k"},   {2500, 2, "2.5k"}, {3000, 1, "3k"},  {3500, 2, "3.5k"},
    {4000, 1, "4k"},   {4500, 2, "4.5k"}, {5000, 0, "5k"},   {5500, 2, "5.5k"}, {6000, 1, "6k"},  {6500, 2, "6.5k"},
    {7000, 1, "7k"},   {7500, 2, "7.5k"}, {8000, 1, "8k"},   {8500, 2, "8.5k"}, {9000, 1, "9k"},  {9500, 2, "9.5k"},
    {10000, 0, "10k"}, {12000, 2, "12k"}, {15000, 2, "15k"}, {18000, 2, "18k"}, {20000, 0, "20k"}};

MAxisRendererFrequencyLn::MAxisRendererFrequencyLn(int minHz, int maxHz)
{
    // Equal ratios take equal lengths: over 10..1000 Hz, 100 Hz is placed at 0.5. The logarithm
    // needs minHz above 0.
    double const low = std::log(double(minHz)), span = std::log(double(maxHz)) - low;
    int i = 0;
    while (i < RowCount && std::llround(Frequencies[i].frequency) < minHz)
        ++i;
    for (; i < RowCount && std::llround(Frequencies[i].frequency) <= maxHz; ++i)
        Append(span != 0 ? (std::log(Frequencies[i].frequency) - low) / span : 0, MStringT<60>(Frequencies[i].label),
               Frequencies[i].level);
}

void MAxisRendererTimeMS::Initialize(double min, double max, double step, double end)
{
    Clear();
    if (!(min < max))
        return;
    auto whole = [](double seconds)
    {
        return std::fabs(seconds * 1000 - std::round(seconds * 1000)) < 1e-10;
    };
    if (whole(max) && whole(min) && whole(step))
    {
        // This value means that no end was given. With any other end the places are fractions of
        // min..end, not of min..max.
        if (end == 1.7e308)
            end = max;
        long long const stepMs = std::llround(step * 1000);
        int s1, s2, s3;
        GetNiceSubsteps(int(std::clamp(stepMs, 0LL, 2147483647LL)), s1, s2, s3);
        char const flag = char(max * 1000 <= 10000);
        long long const minMs = std::llround(min * 1000), endMs = std::llround(end * 1000);
        if (minMs > endMs)
            return;
        double const span = end * 1000 - double(minMs);
        // Over a long time one item per finest step would be millions: the
        // finest steps are left out as far as needed to stay within the
        // bound, the levels of what remains unchanged.
        long long by = std::max<long long>(s3, 1);
        // For 0..3600 s with a step of 1 s the sub-steps are 200, 40 and 8 ms. Going by 8 would
        // make 450001 items and by 40 makes 90001, so 40 is used.
        for (long long coarser : {(long long)s2, (long long)s1, std::max<long long>(stepMs, 1)})
            if ((endMs - minMs) / by + 1 > MaximumItems && coarser > by)
                by = coarser;
        for (long long ms = minMs; ms <= endMs; ms += by)
            Append(span != 0 ? (double(ms) - double(minMs)) / span : 0,
                   Locale.TimeToStringMSInt(int(std::clamp(ms, -2147483647LL, 2147483647LL)), flag),
                   MAxisRendererLevel(ms, int(stepMs), s1, s2));
        return;
    }
    if (!(step > 0))
        return;
    for (long long i = 0;; ++i)
    {
        // Multiplying instead of summing keeps rounding errors from building up. Items on this
        // path are all level 0, and their labels are rounded to whole milliseconds.
        double const v = min + double(i) * step;
        if (v > max || i >= MaximumItems)
            break;
        Append((v - min) / (max - min), Locale.TimeToStringMSInt(int(std::llround(v * 1000)), 1), 0);
    }
}

MAxisRendererMusical::MAxisRendererMusical()
{
    // Counts beats across the bars, sixteen in all: beat 3 of bar 2 is number 6, placed at 0.375
    // and labelled 2.3.
    int k = 0;
    for (int bar = 1; bar <= 4; ++bar)
    {
        Append(k++ / 16.0, MAxisRendererBuilders::Number(bar), 0);
        for (int beat = 2; beat <= 4; ++beat)
        {
            MStringT<60> text = MAxisRendererBuilders::Number(bar);
            text << MStringT<60>(".") << MAxisRendererBuilders::Number(beat);
            Append(k++ / 16.0, text, 1);
        }
    }
    // Without this item 4.4 would be the last one, and Process would move it from 0.9375 to the
    // axis end.
    Append(1, MStringT<60>(), 0);
}
