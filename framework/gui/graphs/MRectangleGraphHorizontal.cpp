/*
 * Paints the interval between *start and *end as a band over the height of the field and lets a
 * drag set it. A press brings both edges together, moves of the same contact carry *end, and a
 * release ends the capture without a notification. Painting goes from value to coordinate to pixel
 * and the mouse goes the opposite way, so overrides of the two mapping methods must stay inverse
 * to each other.
 */
#include "graphs/MRectangleGraphHorizontal.h"

#include "drawer/MDrawer.h"
#include "events/MSystemEventParams.h"
#include "graphs/MGraphEditor.h"

#include <algorithm>
#include <cmath>

MRectangleGraphHorizontal::~MRectangleGraphHorizontal() = default;

double MRectangleGraphHorizontal::PutValueInto01(double v)
{
    return v;
}

double MRectangleGraphHorizontal::GetValueFrom01(double coordinate)
{
    return coordinate;
}

void MRectangleGraphHorizontal::Paint(MGraphEditor& editor, MDrawer& drawer)
{
    MRectT<int> const& field = editor.field;
    MRectT<int> const saved = drawer.GetClipRect();
    // Cuts the current clip down to the field; the early return comes before the clip is changed,
    // so only the painting path has to restore it.
    MRectT<int> const clip(std::max(saved.x1, field.x1), std::max(saved.y1, field.y1), std::min(saved.x2, field.x2),
                           std::min(saved.y2, field.y2));
    if (clip.IsEmpty())
        return;
    drawer.SetClipRect(clip);
    double const a = PutValueInto01(*start), b = PutValueInto01(*end);
    auto pixel = [this](double c)
    {
        return int(std::lround((c + offsetX) * scaleX + originX));
    };
    int const p = pixel(std::min(a, b)), q = pixel(std::max(a, b));
    // A mirrored axis (negative scale) still gives the band between the two.
    drawer.FillRectangle(MRectT<int>(std::min(p, q), field.y1, std::max(p, q), field.y2), GetColorValue(editor, drawer),
                         MColorOp::AlphaBlend);
    drawer.SetClipRect(saved);
}

int MRectangleGraphHorizontal::Event(MGraphEditor& editor, MSystemEventParams const& event)
{
    using E = MSystemEventParams;
    if (!(selectFlags & 0x01))
        return 0;
    bool const down = event.type == E::LeftPress;
    if (event.type == E::LeftRelease)
    {
        if (capturedContact < 0 || event.contact != capturedContact)
            return 0;
        capturedContact = -1;
        return 1;
    }
    if (!down && (event.type != E::MouseMove || capturedContact < 0 || event.contact != capturedContact))
        return 0;
    // Inverts the pixel formula in Paint. The clamp stops a drag at the ends of the range and
    // needs rangeMinX not above rangeMaxX.
    double const coordinate = std::clamp((event.pos.x - originX) * invScaleX - offsetX, rangeMinX, rangeMaxX);
    *end = GetValueFrom01(coordinate);
    changed = 1;
    if (down)
    {
        startValue = endValue;
        // Bound to a client's double, both edges follow that one value.
        start = end == &endValue ? &startValue : end;
    }
    lastPos = event.pos;
    capturedContact = event.contact;
    editor.Invalidate();
    MOnNotifyParams params(nullptr, &editor, 0);
    OnChange.ExecuteImmediately(params);
    return 1;
}
