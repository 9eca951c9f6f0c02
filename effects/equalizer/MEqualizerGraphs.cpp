/*
 * Draws an equalizer's response curves, its frequency areas and its audition, for a static or a
 * dynamic equalizer chosen by Bind. For a curve, TakeSnapshot copies filter coefficients under the
 * equalizer's synchronizer, and GetValue later evaluates that copy without a lock. The areas are
 * painted straight from the shared list, so their lock is held for the whole paint. The audition
 * runs the other way: mouse events write the listening settings into the equalizer and have it
 * rebuilt. Bind must come first, since every part does nothing while its owner is null.
 */
#include "equalizer/MEqualizerGraphs.h"

#include <algorithm>
#include <cmath>
#include <complex>

#include "drawer/MDrawer.h"
#include "equalizer/MDynamicEqProcessor.h"
#include "equalizer/MEqualizerCore.h"
#include "equalizer/MEqualizerProcessor.h"
#include "events/MSystemEventParams.h"
#include "fonts/MFont.h"
#include "graphs/MGraphEditor.h"
#include "runtime/MException.h"
#include "text/MLocale.h"
#include "threads/MLock.h"

namespace MEqualizerGraphsDetail
{
using Complex = std::complex<double>;
using Section = MEqualizerGraphs::EqShapeGraph::Section;

// The switches come from the caller because their source differs: the filter itself in the static
// equalizer, the band's enable in the dynamic one, and a constant 1 for the cuts.
Section Copy(MFilter const& filter, char left, char right)
{
    Section s;
    s.b0 = filter.b0;
    s.f1 = filter.f1;
    s.b1 = filter.b1;
    s.f2 = filter.f2;
    s.b2 = filter.b2;
    s.left = left;
    s.right = right;
    return s;
}

Complex Response(Section const& s, Complex z1, Complex z2)
{
    // f1 and f2 are added in the recursion, so they stand with a minus in the denominator. z1 and
    // z2 are the delays z^-1 and z^-2 on the unit circle.
    return (s.b0 + s.b1 * z1 + s.b2 * z2) / (1.0 - s.f1 * z1 - s.f2 * z2);
}

// The complex product of a cascade's sections.
Complex Cascade(Section const* sections, int count, Complex z1, Complex z2)
{
    // Starting at unity makes an empty cascade leave the curve unchanged.
    Complex p(1.0, 0.0);
    for (int j = 0; j < count; ++j)
        p *= Response(sections[j], z1, z2);
    return p;
}

int Truncated(double v)
{
    // Converting a double outside the int range is undefined, and a deep zoom can push an edge
    // that far out, so the value is limited first.
    return int(std::clamp(v, -1e9, 1e9));
}

int Rounded(double v)
{
    // Areas in neighbouring rows round the same product for their common edge, so no gap or
    // overlap appears between them.
    return int(std::nearbyint(std::clamp(v, -1e9, 1e9)));
}

// Restores the drawer's clip however the painting ends.
struct Clip
{
    // The old clip is read in the initializer list, before the body replaces it. The drawer is
    // held by reference and must outlive this object.
    Clip(MDrawer& theDrawer, MRectT<int> const& area) : drawer(theDrawer), saved(theDrawer.GetClipRect())
    {
        drawer.SetClipRect(area);
    }
    ~Clip() { drawer.SetClipRect(saved); }
    Clip(Clip const&) = delete;
    Clip& operator=(Clip const&) = delete;
    MDrawer& drawer;
    MRectT<int> saved;
};
} // namespace MEqualizerGraphsDetail

// ---- response curves --------------------------------------------------------

MEqualizerGraphs::EqShapeGraph::EqShapeGraph()
{
    // Gives the ranges usable values from the start; gainRange is still null here, so Y spans -24
    // to 24.
    UpdateRanges();
}

void MEqualizerGraphs::EqShapeGraph::UpdateRanges()
{
    // Read anew on each call because gainRange points at a value held elsewhere that can change
    // between paints.
    double const r = GainRange();
    minX = MEqualizerCore::MINEQFREQUENCYLOG;
    maxX = MEqualizerCore::MAXEQFREQUENCYLOG;
    minY = -r;
    maxY = r;
}

void MEqualizerGraphs::EqShapeGraph::GetRange(double& x0, double& x1, double& y0, double& y1)
{
    UpdateRanges();
    x0 = minX;
    x1 = maxX;
    y0 = minY;
    y1 = maxY;
}

void MEqualizerGraphs::EqShapeGraph::Paint(MGraphEditor&, MDrawer&)
{
    TakeSnapshot();
}

void MEqualizerGraphs::EqShapeGraph::TakeSnapshot()
{
    using namespace MEqualizerGraphsDetail;
    MEqualizerCore* const core =
        owner != nullptr ? static_cast<MEqualizerCore*>(owner) : static_cast<MEqualizerCore*>(dynamicOwner);
    if (core == nullptr)
        return;
    sampleRate = core->GetSampleRate();
    // Written as a negation so that NaN is refused too. The rate is already stored, so GetValue,
    // which makes the same test, returns -200 while the copied sections stay untouched.
    if (!(sampleRate >= 1.0))
        return;
    try
    {
        MLockerT<1> locker(core->GetSynchronizer());
        // In the static equalizer the rebuild publishes the set that GetFilter and GetCutFilters
        // read, so it has to come before the copying.
        if (core->IsChanged())
            core->Initialize();
        nyquistLog = std::log10(sampleRate * 0.5);
        MEqualizerCore::CutFilters const* cuts = nullptr;
        if (owner != nullptr)
        {
            int const n = owner->GetFilterCount();
            if (int(sections.size()) < n)
                sections.resize(std::size_t(n));
            for (int k = 0; k < n; ++k)
            {
                MEqualizerProcessorFilter::Filter const& f = owner->GetFilter(k);
                sections[std::size_t(k)] = Copy(f, f.left, f.right);
            }
            // Set only after the copies: if the resize throws, the old count still fits the
            // vector.
            sectionCount = n;
            // mode keeps its old value when parallelAllowed is 0; GetValue tests parallelAllowed
            // first.
            parallelAllowed = owner->parallelAllowed;
            if (parallelAllowed)
                mode = owner->parallelMode;
            cuts = &owner->GetCutFilters();
        }
        else
        {
            int used = 0;
            parallelAllowed = 0;
            mode = 0;
            int const c = channel & 1;
            // Without a list the count becomes 0 and cuts stays null, so the curve is a flat 0 dB
            // below the Nyquist limit.
            if (MDynamicEqProcessor::FilterList const* list = dynamicOwner->GetLatestList())
            {
                for (int j = 0; j < list->GetCount(); ++j)
                {
                    MDynamicEqProcessorFilters::Filter const& f = list->GetFilter(j);
                    if (f.banks.GetCount() == 0)
                        continue;
                    MFilterBank const& bank = f.perChannelBanks && f.banks.GetCount() > c ? f.banks[c] : f.banks[0];
                    // One enable serves both switches: this graph shows a single channel, and
                    // GetValue reads whichever switch matches its parity.
                    char const on = f.channelEnables[c] ? 1 : 0;
                    for (int k = 0; k < bank.GetCount(); ++k)
                    {
                        if (int(sections.size()) <= used)
                            sections.resize(std::size_t(used) + 1);
                        sections[std::size_t(used++)] = Copy(bank.filters[k], on, on);
                    }
                }
                cuts = &list->cuts;
            }
            sectionCount = used;
        }
        highPassOn = cuts != nullptr ? cuts->highPassOn : 0;
        if (highPassOn)
        {
            // The limit is the size of the fixed arrays highPassFilters and lowPassFilters.
            highPassCount = std::clamp(cuts->highPass.count, 0, 10);
            for (int j = 0; j < highPassCount; ++j)
                highPassFilters[j] = Copy(cuts->highPass.sections[j], 1, 1);
        }
        lowPassOn = cuts != nullptr ? cuts->lowPassOn : 0;
        if (lowPassOn)
        {
            lowPassCount = std::clamp(cuts->lowPass.count, 0, 10);
            for (int j = 0; j < lowPassCount; ++j)
                lowPassFilters[j] = Copy(cuts->lowPass.sections[j], 1, 1);
        }
        // Keeps GetValue from returning 0 dB early when there is a cut but no band section.
        cascadesOn = char(highPassOn || lowPassOn);
    }
    MCATCHALL("EqShapeGraph::Paint")
}

double MEqualizerGraphs::EqShapeGraph::GetValue(double x) const
{
    using namespace MEqualizerGraphsDetail;
    // Before the first snapshot the limit is 0, below every frequency shown.
    if (x >= nyquistLog || !(sampleRate >= 1.0))
        return -200.0;
    // 10^x by way of ln 10: x = 3 gives 1000 Hz.
    double const f = std::exp(x * 2.302585092994046);
    if (sectionCount <= 0 && !cascadesOn)
        return 0.0;
    // The angle per sample: 1000 Hz at a rate of 48000 gives about 0.131 radians.
    double const w = 2.0 * 3.141592653589793 * f / sampleRate;
    double const c = std::cos(w), s = std::sin(w);
    Complex const z1 = 1.0 / Complex(c, s);
    // The double-angle formulas give the cosine and sine of 2w without further trigonometric
    // calls.
    Complex const z2 = 1.0 / Complex(c * c - s * s, 2.0 * s * c);
    bool const odd = (channel & 1) != 0;
    bool const parallel = parallelAllowed && mode != 0 && sectionCount > 0;
    Complex sum(0.0, 0.0);
    double a = 1.0;
    for (int k = 0; k < sectionCount; ++k)
    {
        Section const& section = sections[std::size_t(k)];
        bool const applies = odd ? section.right != 0 : section.left != 0;
        // A section switched off for this channel passes the signal unchanged. In parallel mode it
        // therefore still adds 1 to the sum and counts in the divisor.
        Complex const h = applies ? Response(section, z1, z2) : Complex(1.0, 0.0);
        if (parallel)
            sum += h;
        else
            a *= std::abs(h);
    }
    // Mode 2 keeps the plain sum, other non-zero modes average it. Two unity sections give 2
    // (about 6 dB) in mode 2, and 1 (0 dB) otherwise. The cuts follow in series in both cases.
    if (parallel)
        a = std::abs(sum) / (mode == 2 ? 1.0 : double(sectionCount));
    if (highPassOn)
        a *= std::abs(Cascade(highPassFilters, highPassCount, z1, z2));
    if (lowPassOn)
        a *= std::abs(Cascade(lowPassFilters, lowPassCount, z1, z2));
    // The factor is 20 / ln 10, so a = 2 gives about 6.02 dB.
    return std::log(a) * 8.685889638065037;
}

// ---- frequency areas ---------------------------------------------------------

void MEqualizerGraphs::MAreasGraph::Paint(MGraphEditor& editor, MDrawer& drawer)
{
    using namespace MEqualizerGraphsDetail;
    if (owner == nullptr)
        return;
    MAreasGraphT<MValueFrequencyLog>& graph = owner->areas;
    // Held until Paint returns, because the items are used by reference throughout.
    MLockerT<1> locker(graph.lock);
    auto& items = graph.areas;
    if (items.GetCount() == 0)
        return;
    MRectT<int> const clip = drawer.GetClipRect();
    MRectT<int> const field = editor.field;
    MRectT<int> const area{std::max(clip.x1, field.x1), std::max(clip.y1, field.y1), std::min(clip.x2, field.x2),
                           std::min(clip.y2, field.y2)};
    // An inverted intersection means that clip and field do not meet.
    if (area.x2 < area.x1 || area.y2 < area.y1)
        return;
    Clip clipped(drawer, area);

    MFont& font = drawer.GetFont(MStdFont::Enum(3));
    MColor const reference = drawer.GetColor(MStdColor::Shape);
    int const as = reference.A;
    int const af = int(std::floor(graph.alpha * 255.0)) & 255;
    int const ab = int(std::floor(graph.borderAlpha * 255.0)) & 255;
    int const hr = drawer.ConvertStandardY(graph.rowHeight);
    int const g = drawer.ConvertStandardY(0);

    // The rows that enabled items occupy.
    int low = 0, high = 0;
    bool any = false;
    for (int i = 0; i < items.GetCount(); ++i)
    {
        auto const& item = *items[i];
        if (!item.enabled)
            continue;
        // The first enabled item sets both bounds, so the initial zeros never widen the range.
        low = any ? std::min(low, item.row) : item.row;
        high = any ? std::max(high, item.row + item.height) : item.row + item.height;
        any = true;
    }
    bool const rearranged = graph.invertRows || graph.maximizeRows;
    if (rearranged && !any)
        return;
    double p = hr;
    // Rows that occupy no height (an area of height 0 or less) keep the
    // plain pitch instead of dividing by nothing.
    if (graph.maximizeRows && high - low > 0)
        p = double(field.y2 - field.y1 - (high - low - 1) * g) / double(high - low);
    auto paintRow = [&](auto const& item)
    {
        int row = item.row;
        // Mirrors within the occupied rows, so it must precede the shift by low. With low 2 and
        // high 5, an item at row 2 of height 1 moves to 4, and maximizing then makes it 2.
        if (graph.invertRows)
            row = low + high - item.height - item.row;
        if (graph.maximizeRows)
            row -= low;
        return row;
    };
    int const base = graph.fromTop ? field.y1 : field.y2;
    // Boxes are placed at base minus row times pitch, so a negative pitch makes the rows run
    // downwards from the top edge.
    if (graph.fromTop)
        p = -p;
    p += g;

    double const z0 = editor.viewMinX, z1 = editor.viewMaxX;
    // An empty view would make column divide by zero.
    if (!(z1 != z0))
        return;
    auto column = [&](MValueFrequencyLog const& value)
    {
        double const lowest = value.GetMinimum(), highest = value.GetMaximum();
        double const ratio = highest != lowest ? value.ValueToRatio(value.GetValue()) : 0.0;
        // Maps the value's ratio through the zoom: ratio 0.5 in a view of 0.25 to 0.75 over a
        // field from 100 to 500 lands on 300.
        return Truncated(field.x1 + (ratio - z0) * (field.x2 - field.x1) / (z1 - z0));
    };
    for (int i = 0; i < items.GetCount(); ++i)
    {
        auto const& item = *items[i];
        if (!item.enabled)
            continue;
        int const a = column(item.lower), b = column(item.upper);
        int const x0 = std::min(a, b), x1 = std::max(a, b);
        int const row = paintRow(item);
        int const ya = Rounded((row + item.height) * p), yb = Rounded(row * p);
        // Ordering the edges makes this work for either sign of the pitch. Base 400, pitch 20, row
        // 1 and height 2 give a box from 340 to 380.
        MRectT<int> const box{x0, base - std::max(ya, yb), x1, base - std::min(ya, yb)};
        MColor fill = item.color;
        // Adding 1 before dividing by 256 lets an item alpha of 255 keep af exactly, and the
        // result stays within a byte.
        fill.A = std::uint8_t(((item.color.A + 1) * af) / 256);
        drawer.FillRectangle(box, fill, MColorOp::AlphaBlend);
        MColor border;
        int t;
        if (fill.A >= 128)
        {
            // Luma weights of 0.299, 0.587 and 0.114 in 16-bit fixed point. Pure green gives 149
            // and gets a black border, pure blue gives 29 and gets a white one.
            int const luminance = (19595 * item.color.R + 38469 * item.color.G + 7471 * item.color.B) / 65536;
            border = luminance < 128 ? MColor(255, 255, 255, 255) : MColor(0, 0, 0, 255);
            t = af;
        }
        else
        {
            border = reference;
            t = as;
        }
        MColor outline = border;
        outline.A = std::uint8_t(((t + 1) * ab) / 256);
        drawer.Rectangle(box, outline, MColorOp::AlphaBlend);
        MColor text = border;
        text.A = std::uint8_t(t);
        MStringT<60> const& name = item.name;
        int const space = name.SearchT(MStringT<60>(" "), 0);
        // Only the first word is measured. A name without a space takes the other branch as well,
        // whose rectangle reaches 999 pixels past each side of the area.
        bool const whole = space >= 0 && font.GetTextWidth(name, 0, space) <= x1 - (x0 + 1);
        if (whole)
            drawer.AlignedTextOut(font, MRectT<int>(x0 + 1, box.y1 + 1, x1 - 1, box.y2 - 1), name, MSet<char>(9), text,
                                  MColorOp::AlphaBlend);
        else
        {
            // Works on a copy, since the name belongs to the shared item and ReplaceAll edits in
            // place.
            MStringT<60> stacked = name;
            stacked.ReplaceAll(MChar(' '), MChar('\n'));
            drawer.AlignedTextOut(font, MRectT<int>(x0 - 999, box.y1 + 1, x1 + 999, box.y2 - 1), stacked, MSet<char>(9),
                                  text, MColorOp::AlphaBlend);
        }
    }
}

// ---- audition -----------------------------------------------------------------

void MEqualizerGraphs::MAutoListenGraph::Paint(MGraphEditor& editor, MDrawer& drawer)
{
    if (owner == nullptr)
        return;
    if (bandGraphFlags != nullptr)
    {
        // Refreshed on each paint, so a changed auto-listen setting reaches the band editor with
        // the next one.
        if (owner->autoListenEnabled)
            *bandGraphFlags = std::uint16_t(*bandGraphFlags & ~0x4000u);
        else
            *bandGraphFlags = std::uint16_t(*bandGraphFlags | 0x4000u);
    }
    if (!owner->listening)
        return;
    MStringT<60> text = MFREQUENCYTOSTRING(owner->listenFrequency);
    text << "\n" << MFREQUENCYTOSTRINGASNOTEWITHCENTS(owner->listenFrequency);
    editor.PaintCursorText(drawer, text, MColor(0, 0, 0, 0));
}

int MEqualizerGraphs::MAutoListenGraph::Event(MGraphEditor& editor, MSystemEventParams const& event)
{
    using E = MSystemEventParams;
    if (owner == nullptr)
        return 0;
    switch (event.type)
    {
    case E::LeftPress:
        if (!editor.InField(event.pos))
            return 0;
        if (!owner->autoListenEnabled && (event.flags & E::FlagShift) == 0)
            return 0;
        Update(editor, event.pos);
        return 1;
    case E::MouseMove:
        if (!owner->listening)
            return 0;
        // No field test here: Update clamps the position, so a drag beyond the field holds the end
        // value.
        Update(editor, event.pos);
        return 1;
    case E::LeftRelease:
        if (!owner->listening)
            return 0;
        // Under the synchronizer, as every setting the rebuilds read.
        MCatchAll("MAutoListenGraph::Event",
                  [&]
                  {
                      MLockerT<1> locker(owner->GetSynchronizer());
                      // Cleared before Initialize because the rebuild reads it to choose between
                      // audition and bands. The locker's scope closes before Initialize starts,
                      // and a failure caught here does not skip the rebuild or the repaint.
                      owner->listening = 0;
                  });
        // The band filters return at once.
        MCatchAll("MAutoListenGraph::Event", [&] { owner->Initialize(); });
        editor.Invalidate();
        return 1;
    default:
        return 0;
    }
}

void MEqualizerGraphs::MAutoListenGraph::Update(MGraphEditor& editor, MVector2DT<int> position)
{
    MRectT<int> const f = editor.field;
    double const z0 = editor.viewMinX, z1 = editor.viewMaxX;
    double const w0 = editor.viewMinY, w1 = editor.viewMaxY;
    double const spanX = f.x2 - f.x1, spanY = f.y2 - f.y1;
    // A field without width counts as its left end. With a view of 0.5 to 1, the middle of the
    // field gives 0.75.
    double const rx = std::clamp(z0 + (z1 - z0) * (spanX > 0 ? (position.x - f.x1) / spanX : 0.0), 0.0, 1.0);
    // Pixels grow downwards, so the height is measured up from the bottom edge.
    double const ry = std::clamp(w0 + (w1 - w0) * (spanY > 0 ? (f.y2 - position.y) / spanY : 0.0), 0.0, 1.0);
    MCatchAll("MAutoListenGraph::Event",
              [&]
              {
                  MLockerT<1> locker(owner->GetSynchronizer());
                  owner->listening = 1;
                  // The constants are ln 1000 and ln 20: rx = 0 gives 20 Hz, 0.5 about 632 Hz and
                  // 1 gives 20 kHz.
                  owner->listenFrequency = std::exp(rx * 6.907755278982137 + 2.995732273553991);
                  // In the static equalizer 0 becomes a Q of 20 and 1 a Q of 0.05.
                  owner->listenWidth = ry;
              });
    // Requested once the lambda has released the lock and the new settings are in place.
    owner->RequestInitialize();
    editor.Invalidate();
}

// ---- the set -------------------------------------------------------------------

MEqualizerGraphs::MEqualizerGraphs()
{
    for (int c = 0; c < 2; ++c)
    {
        // The index is also the parity that selects the left (0) or right (1) switches.
        shapeGraphs[c].channel = c;
        shapeGraphs[c].fillAlpha = 0.4f;
    }
}

void MEqualizerGraphs::Bind(Equalizer& equalizer, std::uint16_t* bandGraphFlags)
{
    for (ShapeGraph& graph : shapeGraphs)
    {
        // Nothing here is owned: the equalizer and the flags must outlive this set or be replaced
        // by another Bind.
        graph.owner = &equalizer;
        graph.dynamicOwner = nullptr;
    }
    areasGraph.owner = &equalizer;
    autoListenGraph.owner = &equalizer;
    autoListenGraph.bandGraphFlags = bandGraphFlags;
}

void MEqualizerGraphs::Bind(MDynamicEqProcessor& equalizer, std::uint16_t* bandGraphFlags)
{
    for (ShapeGraph& graph : shapeGraphs)
    {
        // Must be cleared, because TakeSnapshot prefers owner and would go on showing a static
        // equalizer bound earlier.
        graph.owner = nullptr;
        graph.dynamicOwner = &equalizer;
    }
    areasGraph.owner = &equalizer;
    autoListenGraph.owner = &equalizer;
    autoListenGraph.bandGraphFlags = bandGraphFlags;
}
