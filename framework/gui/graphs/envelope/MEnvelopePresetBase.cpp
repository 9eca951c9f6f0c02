/*
 * Stores an envelope as a preset, loads it back and draws the small picture shown for it in a
 * list. The template methods are the preset owner's entry points and hand over to
 * MEnvelopePresetBase_Imp, which reaches the envelope and its lock through virtual calls to the
 * graph. For a picture the preset is read into a temporary envelope, so the graph's own curve
 * stays as it is, and GetGraphImage then draws that copy into a bitmap.
 */
#include "graphs/envelope/MEnvelopePresetBase.h"

#include "bitmap/MBitmap.h"
#include "color/MColor.h"
#include "content/MContent.h"
#include "core/MControl.h"
#include "drawer/MDrawer.h"
#include "drawer/MDrawerToMBitmap.h"
#include "envelopes/MEnvelope.h"
#include "envelopes/MEnvelopeComputer.h"
#include "geometry/MLineParams.h"
#include "geometry/MRect.h"
#include "graphs/envelope/MEnvelopeGraph.h"
#include "core/MDrawerUsingStyle.h"
#include "core/MStyle.h"
#include "core/MStyleEnums.h"
#include "threads/MLock.h"
#include "xml/MXmlItem.h"
#include "xml/MXmlStore.h"

#include <cmath>
#include <memory>
#include <vector>

namespace MEnvelopePresetBaseImpl
{
// The side of a preset picture in standard units.
constexpr int PictureSize = 48;

MStringAndHashT<24> Key(char const* name)
{
    return MStringAndHashT<24>(MStringT<24>(name));
}
} // namespace MEnvelopePresetBaseImpl

void MEnvelopePresetBase_Imp::GetGraphImage(MEnvelope& envelope, MDrawer& drawer, MColorOp::Enum op)
{
    int const width = drawer.GetWidth();
    int const pixelsHigh = drawer.GetHeight();
    // Guarantees at least one column and one row below, so neither count nor rows can be zero.
    if (width < 3 || pixelsHigh < 3)
        return;
    // A Y range without height maps no value onto a row (and would divide
    // by zero); a range that is not a number maps nothing either.
    double const span = envelope.maxY - envelope.minY;
    if (span == 0 || !std::isfinite(span) || !std::isfinite(envelope.maxX - envelope.minX))
        return;
    MLineParams params;
    params.Color = drawer.GetColor(MStdColor::Shape);
    params.Width = 1;
    params.Op = op;

    // A fresh evaluator compiles unless the envelope's lock is held
    // elsewhere; it then has no curve to draw.
    MEnvelopeComputer computer;
    if (!computer.Initialize(envelope, 1, 1))
        return;
    // One sample for each column from 1 to width - 2: a width of 48 gives 46 samples, each step
    // covering 1/46 of the X range.
    int const count = width - 2;
    double const step = (envelope.maxX - envelope.minX) / count;
    std::vector<double> values(static_cast<std::size_t>(count));
    computer.GetIncreasing(values.data(), envelope.minX, step, count);

    double const rows = pixelsHigh - 2;
    double const scale = rows / span;
    for (int k = 0; k < count; ++k)
    {
        // Rows grow downwards, so Y is flipped. With a height of 48, rows is 46: in a range of 0
        // .. 1 the value 0 falls on row 46, 0.5 on row 23 and 1 on row 0.
        double const y = rows + (envelope.minY - values[static_cast<std::size_t>(k)]) * scale;
        drawer.LineToF(MVector2DT<double>(k + 1, y), params);
    }
    drawer.LineFinish();
}

bool MEnvelopePresetBase_Imp::Envelope_GetPresetContent(MXmlItem& item, MContent& content, MControl& control)
{
    namespace P = MEnvelopePresetBaseImpl;
    MEnvelope* const presetEnvelope = GetPresetEnvelope();
    // Held until the function returns, so the ranges are copied under the lock.
    MLockerT<0> const locker(GetPresetEnvelopeLock(), true, 0);

    // The points mapped into the preset envelope's ranges, as loading does.
    MEnvelope shown;
    // Without a preset envelope the temporary one keeps its default ranges, and the picture is
    // still made.
    if (presetEnvelope != nullptr)
    {
        shown.minX = presetEnvelope->minX;
        shown.maxX = presetEnvelope->maxX;
        shown.minY = presetEnvelope->minY;
        shown.maxY = presetEnvelope->maxY;
    }
    item.GetRoot()->SetPresetMark(true);
    MXmlStore store(item, false);
    // Must follow the range assignments above, since the points are mapped into those ranges as
    // they are read.
    shown.Store(store, 1);

    MStyle* const style = control.GetWindowStyle();
    // Without a style there is no scale to apply, and the standard size is taken as pixels.
    int const width = style != nullptr ? style->ConvertStandardX(P::PictureSize) : P::PictureSize;
    int const height = style != nullptr ? style->ConvertStandardY(P::PictureSize) : P::PictureSize;
    auto bitmap = std::make_unique<MBitmap>(MVector2DT<int>(width, height));

    MColor const blue = control.GetColor(MStdColor::Blue);
    // The right and bottom edges are inclusive, hence the - 1: a 48 pixel side runs from 0 to 47.
    MRectT<int> const whole(0, 0, width - 1, height - 1);
    {
        // The block ends this drawer before another one is opened on the same bitmap.
        MDrawerToMBitmap plain(bitmap.get());
        // Copy writes the zero alpha into the bitmap; blending a fully transparent colour would
        // leave the pixels as they were.
        plain.FillRectangle(whole, MColor(blue.R, blue.G, blue.B, 0), MColorOp::Copy);
        // About an eighth of the colour's own opacity: an alpha of 255 gives 256 / 8 = 32.
        plain.Rectangle(whole, MColor(blue.R, blue.G, blue.B, static_cast<std::uint8_t>((blue.A + 1) / 8)),
                        MColorOp::Copy);
    }
    if (style != nullptr)
    {
        // Style and Control are set before drawing because GetGraphImage asks the drawer for the
        // curve's colour.
        MDrawerUsingStyle<MDrawerToMBitmap> drawer(bitmap.get());
        drawer.Style = style;
        drawer.Control = &control;
        GetGraphImage(shown, drawer, MColorOp::Overlay);
    }
    else
    {
        MDrawerToMBitmap drawer(bitmap.get());
        GetGraphImage(shown, drawer, MColorOp::Overlay);
    }

    content = MContent();
    // The content takes over the bitmap; the local pointer is empty afterwards.
    content.Edit().SetOwnedBitmap(std::move(bitmap));
    return true;
}

bool MEnvelopePresetBase_Imp::Envelope_SavePreset(MXmlItem& item)
{
    namespace P = MEnvelopePresetBaseImpl;
    MEnvelope* const envelope = GetPresetEnvelope();
    // No envelope counts as success: the item is left as it was and true is returned.
    if (envelope == nullptr)
        return true;
    MLockerT<0> const locker(GetPresetEnvelopeLock(), true, 0);
    // Store works in both directions: a store opened with true and mode 0 writes the item, while
    // false and mode 1, as in loading, reads it.
    MXmlStore store(item, true);
    envelope->Store(store, 0);
    item.SetAttribute(P::Key("minx"), MVariant(envelope->minX));
    item.SetAttribute(P::Key("maxx"), MVariant(envelope->maxX));
    item.SetAttribute(P::Key("miny"), MVariant(envelope->minY));
    item.SetAttribute(P::Key("maxy"), MVariant(envelope->maxY));
    return true;
}

bool MEnvelopePresetBase_Imp::Envelope_LoadPreset(MXmlItem& item, MControl*)
{
    MEnvelope* const envelope = GetPresetEnvelope();
    if (envelope == nullptr)
        return true;
    {
        // The lock ends with this block, so PresetEnvelopeLoaded may lock the envelope again.
        MLockerT<1> const locker(GetPresetEnvelopeLock(), true, 1);
        MXmlStore store(item, false);
        envelope->Store(store, 1);
    }
    PresetEnvelopeLoaded();
    return true;
}

template <class B>
bool MEnvelopePresetBaseT<B>::IsPresetContentNeedData()
{
    // The picture is drawn from the points in the preset item, so the item's data has to be there.
    return true;
}

template <class B>
bool MEnvelopePresetBaseT<B>::GetPresetContent(MXmlItem& preset, MContent& content, MControl& control)
{
    Envelope_GetPresetContent(preset, content, control);
    return true;
}

template <class B>
bool MEnvelopePresetBaseT<B>::SavePreset(MXmlItem& preset, int number, MControl& control, char silent,
                                         MStringT<60> const& name)
{
    // Named as every preset is (a cancelled naming window adds nothing).
    if (!MPresetBase::SavePreset(preset, number, control, silent, name))
        return false;
    Envelope_SavePreset(preset);
    return true;
}

template <class B>
bool MEnvelopePresetBaseT<B>::LoadPreset(MXmlItem& preset, MControl* control)
{
    Envelope_LoadPreset(preset, control);
    return true;
}

// The member bodies are visible only in this source file and the header declares this instance
// extern, so a graph over another base needs its own instantiation here.
template class MEnvelopePresetBaseT<MGraphWithRanges<MEnvelopeGraphBase>>;

void MEnvelopeGraphPresetManager::Initialize(MEnvelopeGraph& graph, MControl* control)
{
    // The fixed name makes all graphs initialised this way use the same set of presets.
    MPresetManager::Initialize(graph, MStringT<60>("menvelope"), control, MStringT<60>());
}
