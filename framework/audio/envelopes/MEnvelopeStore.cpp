// The stored form of envelopes and their points: the attributes an envelope
// writes into its owner's element, the compact form of a plain two-point
// envelope, one "Point" child per point, and the older point attributes
// that loading still accepts. Documents come from host state and presets:
// every value is checked where it is read.

#include <algorithm>
#include <cmath>

#include "envelopes/MEnvelope.h"
#include "threads/MLock.h"
#include "xml/MXmlStore.h"
#include "text/MStringAndHash.h"

namespace
{
using MEnvelopeTolerance::Epsilon;

constexpr MStringKey AssignableKey("Assignable");
constexpr MStringKey CompactKey("ENVPRESET");
constexpr MStringKey DrawingModeKey("DrawingMode");
constexpr MStringKey SnapToGridXKey("SnapToGridX");
constexpr MStringKey SnapToGridYKey("SnapToGridY");
constexpr MStringKey OverrideUnitsXKey("OverrideUnitsX");
constexpr MStringKey OverrideUnitsYKey("OverrideUnitsY");
constexpr MStringKey MinXKey("MinX");
constexpr MStringKey MinYKey("MinY");
constexpr MStringKey MaxXKey("MaxX");
constexpr MStringKey MaxYKey("MaxY");
constexpr MStringKey XKey("x");
constexpr MStringKey YKey("y");
constexpr MStringKey CurvatureKey("c");
constexpr MStringKey CurvatureXKey("cx");
constexpr MStringKey TypeKey("Type");
constexpr MStringKey FlagsKey("FlagsB");
constexpr MStringKey OlderFlagsKey("Flags");
constexpr MStringKey FixedKey("fixed");
constexpr MStringKey SmoothingTypeKey("SmoothingType");
constexpr MStringKey SmoothX1Key("SmoothX1");
constexpr MStringKey SmoothX2Key("SmoothX2");

// --- writing

void WriteInt8(MXmlItem& item, MStringKey key, unsigned char value)
{
    item.SetAttribute(MStringAndHashT<24>(key), MVariant(static_cast<signed char>(value)));
}

void WriteInt32(MXmlItem& item, MStringKey key, int value)
{
    item.SetAttribute(MStringAndHashT<24>(key), MVariant(value));
}

// Written only when at least 1e-10 away from the value loading assumes.
void WriteDouble(MXmlItem& item, MStringKey key, double value, double absent)
{
    if (std::fabs(value - absent) >= Epsilon)
        item.SetAttribute(MStringAndHashT<24>(key), MVariant(value));
}

// --- reading: a missing attribute gives the absent value

const MVariant* Find(const MXmlItem& item, MStringKey key)
{
    if (!item.HasAttribute(MStringAndHashT<24>(key)))
        return nullptr;
    return &item.GetAttribute();
}

// Numbers of every kind and decimal text. A position, width or range value
// that is not a finite number (a damaged document) reads as the absent
// value, so no loaded envelope holds an infinite or undefined position.
double ReadDouble(const MXmlItem& item, MStringKey key, double absent)
{
    const MVariant* value = Find(item, key);
    if (value == nullptr)
        return absent;
    const double v = value->GetDouble();
    return std::isfinite(v) ? v : absent;
}

unsigned char ReadInt8(const MXmlItem& item, MStringKey key, unsigned char absent)
{
    const MVariant* value = Find(item, key);
    return value == nullptr ? absent : static_cast<unsigned char>(value->GetInt8());
}

int ReadInt32(const MXmlItem& item, MStringKey key, int absent)
{
    const MVariant* value = Find(item, key);
    return value == nullptr ? absent : value->GetInt32();
}

// Curvatures are clamped into -1 .. 1; one that is not a number reads as 0.
double ReadCurvature(const MXmlItem& item, MStringKey key)
{
    const MVariant* value = Find(item, key);
    if (value == nullptr)
        return 0.0;
    const double v = value->GetDouble();
    return std::isnan(v) ? 0.0 : std::max(-1.0, std::min(v, 1.0));
}

// The segment kind a point assumes when "Type" is absent.
MEnvelopeItemType::Enum DefaultType(double curvature)
{
    return std::fabs(curvature) >= Epsilon ? MEnvelopeItemType::Mode3 : MEnvelopeItemType::Mode2;
}

bool Near(double a, double b, double tolerance)
{
    return std::fabs(a - b) <= tolerance;
}

// The code of a compact-form Y value: 0 at the bottom of the range, `top`
// at the top, `middle` in the middle; -1 anywhere else.
int YCode(const MEnvelope& e, double y, int middle, int top)
{
    if (Near(y, e.minY, 1e-8))
        return 0;
    if (Near(y, e.maxY, 1e-8))
        return top;
    if (Near(y, (e.minY + e.maxY) / 2.0, 1e-8))
        return middle;
    return -1;
}

// The compact form's value, or -1 when the envelope needs the full form.
int CompactCode(const MEnvelope& e)
{
    if (e.HasFlag(MEnvelope::CustomRange) || e.items.GetCount() != 2)
        return -1;
    if (e.drawingMode != 0 || e.snapToGridX != 0 || e.snapToGridY != 0 || e.overrideUnitsX != 0 ||
        e.overrideUnitsY != 0)
        return -1;
    const MEnvelopeItem& first = e.items.Point(0);
    const MEnvelopeItem& second = e.items.Point(1);
    if (!Near(first.x, e.minX, 1e-8) || !Near(second.x, e.maxX, 1e-8))
        return -1;
    constexpr unsigned char required = MEnvelopeItem::SymmetricWidthLimits | MEnvelopeItem::WholeRepetitions;
    if (!Near(first.curvatureX, 0.0, Epsilon) || !Near(first.curvature, 0.0, Epsilon) ||
        !Near(first.smoothX1, 0.0, Epsilon) || !Near(first.smoothX2, 0.0, Epsilon) ||
        first.type != MEnvelopeItemType::Mode2 || first.smoothingType != MEnvelopeSmoothingType::Mode1 ||
        (first.flags & required) != required)
        return -1;
    const int a = YCode(e, first.y, 1, 2);
    const int b = YCode(e, second.y, 4, 8);
    return a < 0 || b < 0 ? -1 : a + b;
}

// A compact-form Y value from its two-bit code.
double CompactY(const MEnvelope& e, unsigned code)
{
    switch (code & 3u)
    {
    case 0:
        return e.minY;
    case 2:
        return e.maxY;
    default:
        return (e.minY + e.maxY) / 2.0;
    }
}

// Maps v from the stored range onto the envelope's range; a stored range
// without width (or not finite) leaves the axis as it is.
double Rescale(double v, double storedMin, double storedMax, double min, double max)
{
    const double width = storedMax - storedMin;
    if (!(std::fabs(width) >= Epsilon) || !std::isfinite(width))
        return v;
    return (v - storedMin) * (max - min) / width + min;
}
} // namespace

// --- a point

void MEnvelopeItem::Store(MXmlStore& store)
{
    MXmlItem& item = store.GetItem();
    if (store.IsSaving())
    {
        WriteDouble(item, XKey, x, 0.0);
        WriteDouble(item, YKey, y, 0.0);
        WriteDouble(item, CurvatureKey, curvature, 0.0);
        WriteDouble(item, CurvatureXKey, curvatureX, 0.0);
        if (type != DefaultType(curvature))
        {
            // A kind outside the table is written as the kind that loading
            // gives an unknown text.
            const bool known = type >= 0 && type < MEnvelopeItemType::Count;
            item.SetAttribute(MStringAndHashT<24>(TypeKey),
                              MVariant(MEnvelopeItemType::Names[known ? type : MEnvelopeItemType::Mode2]));
        }
        WriteInt8(item, FlagsKey, flags);
        if (smoothingType > 0 && smoothingType < MEnvelopeSmoothingType::Count)
            item.SetAttribute(MStringAndHashT<24>(SmoothingTypeKey),
                              MVariant(MEnvelopeSmoothingType::Names[smoothingType]));
        WriteDouble(item, SmoothX1Key, smoothX1, 0.0);
        if (!HasFlag(SymmetricSmoothing))
            WriteDouble(item, SmoothX2Key, smoothX2, 0.0);
        return;
    }

    x = ReadDouble(item, XKey, 0.0);
    y = ReadDouble(item, YKey, 0.0);
    curvature = ReadCurvature(item, CurvatureKey);
    curvatureX = ReadCurvature(item, CurvatureXKey);
    if (const MVariant* value = Find(item, TypeKey))
        type = MEnvelopeItemType::ParseString(value->GetString());
    else
        type = DefaultType(curvature);
    if (const MVariant* value = Find(item, FlagsKey))
        flags = static_cast<unsigned char>(value->GetInt32() & 0xFF);
    else if (const MVariant* older = Find(item, OlderFlagsKey))
        flags = static_cast<unsigned char>((older->GetInt32() & 0xFF) | WholeRepetitions);
    else if (const MVariant* fixed = Find(item, FixedKey))
        flags = static_cast<unsigned char>((fixed->GetInt16() & 0xFF) | SymmetricSmoothing | SymmetricWidthLimits);
    else
        flags = SymmetricSmoothing | SymmetricWidthLimits;
    if (const MVariant* value = Find(item, SmoothingTypeKey))
        smoothingType = MEnvelopeSmoothingType::ParseString(value->GetString());
    else
        smoothingType = MEnvelopeSmoothingType::Mode1;
    smoothX1 = ReadDouble(item, SmoothX1Key, 0.0);
    smoothX2 = HasFlag(SymmetricSmoothing) ? smoothX1 : ReadDouble(item, SmoothX2Key, 0.0);
}

// --- the envelope

void MEnvelope::Store(MXmlStore& store, char repair)
{
    if (store.IsSaving())
        Save(store);
    else
        Load(store, repair);
}

void MEnvelope::Save(MXmlStore& store)
{
    MLockerT<0> lock(synchronizer, true, 0);
    MXmlItem& item = store.GetItem();
    if (assignable == 0)
        WriteInt8(item, AssignableKey, 0);
    const int compact = CompactCode(*this);
    if (compact >= 0)
    {
        WriteInt32(item, CompactKey, compact);
        return;
    }
    if (drawingMode != 0)
        WriteInt8(item, DrawingModeKey, drawingMode);
    if (snapToGridX != 0)
        WriteInt8(item, SnapToGridXKey, snapToGridX);
    if (snapToGridY != 0)
        WriteInt8(item, SnapToGridYKey, snapToGridY);
    if (overrideUnitsX != 0)
        WriteInt32(item, OverrideUnitsXKey, overrideUnitsX);
    if (overrideUnitsY != 0)
        WriteInt32(item, OverrideUnitsYKey, overrideUnitsY);
    if (HasFlag(CustomRange))
    {
        WriteDouble(item, MinXKey, minX, 0.0);
        WriteDouble(item, MinYKey, minY, 0.0);
        WriteDouble(item, MaxXKey, maxX, 1.0);
        WriteDouble(item, MaxYKey, maxY, 1.0);
    }
    for (int i = 0; i < items.GetCount(); ++i)
    {
        MEnvelopeItem& point = items.Point(i);
        if (point.HasFlag(MEnvelopeItem::SymmetricSmoothing))
            point.smoothX2 = point.smoothX1;
    }
    store.StoreList(items, "Point", 1);
}

void MEnvelope::Load(MXmlStore& store, char repair)
{
    MLockerT<1> lock(synchronizer, true, 1);
    MXmlItem& item = store.GetItem();
    assignable = ReadInt8(item, AssignableKey, 1);
    if (const MVariant* compact = Find(item, CompactKey))
    {
        const auto code = static_cast<unsigned>(compact->GetInt32());
        items.Clear();
        AdvanceChangeCounter();
        AddEnvelopePoints(CompactY(*this, code), CompactY(*this, code >> 2));
        overrideUnitsX = 0;
        overrideUnitsY = 0;
        snapToGridX = 0;
        snapToGridY = 0;
        drawingMode = 0;
    }
    else
    {
        drawingMode = ReadInt8(item, DrawingModeKey, 0);
        snapToGridX = ReadInt8(item, SnapToGridXKey, 0);
        snapToGridY = ReadInt8(item, SnapToGridYKey, 0);
        overrideUnitsX = ReadInt32(item, OverrideUnitsXKey, 0);
        overrideUnitsY = ReadInt32(item, OverrideUnitsYKey, 0);
        if (HasFlag(CustomRange))
        {
            minX = ReadDouble(item, MinXKey, 0.0);
            minY = ReadDouble(item, MinYKey, 0.0);
            maxX = ReadDouble(item, MaxXKey, 1.0);
            maxY = ReadDouble(item, MaxYKey, 1.0);
        }
        store.StoreList(items, "Point", 1);
        if (!HasFlag(CustomRange) && store.IsPreset())
        {
            // The range the points were stored in, mapped onto this one.
            const double storedMinX = ReadDouble(item, MinXKey, minX);
            const double storedMaxX = ReadDouble(item, MaxXKey, maxX);
            const double storedMinY = ReadDouble(item, MinYKey, minY);
            const double storedMaxY = ReadDouble(item, MaxYKey, maxY);
            for (int i = 0; i < items.GetCount(); ++i)
            {
                MEnvelopeItem& point = items.Point(i);
                point.x = Rescale(point.x, storedMinX, storedMaxX, minX, maxX);
                point.y = Rescale(point.y, storedMinY, storedMaxY, minY, maxY);
            }
        }
    }

    if (repair != 0)
    {
        Repair();
        RefreshBoundPoints();
        AdvanceChangeCounter();
    }
    if (!HasFlag(ParameterBound))
    {
        constexpr unsigned char fixed = MEnvelopeItem::FixedX | MEnvelopeItem::FixedY;
        for (int i = 0; i + 1 < items.GetCount(); ++i)
            while (i + 1 < items.GetCount())
            {
                const MEnvelopeItem& p = items.Point(i);
                const MEnvelopeItem& q = items.Point(i + 1);
                if (!(std::fabs(q.x - p.x) < Epsilon && std::fabs(q.y - p.y) < Epsilon &&
                      (p.flags & fixed) == (q.flags & fixed)))
                    break;
                items.Delete(i + 1, false, true);
            }
    }
    AdvanceChangeCounter();
}
