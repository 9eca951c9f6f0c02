/*
 * Turns a controller's output into a ratio for one target parameter and keeps the link's settings
 * in the XML state. The stored identifier is resolved to a position in the automation list, and
 * GetTarget looks the parameter up from that position at each call instead of keeping a pointer.
 * MapValue applies shape and inversion, then leaves the range to MapRange; ApplyToTarget writes a
 * ratio to the target. The shape must exist before shapeEnabled is set, because ApplyShape and
 * saving use it unchecked. LFO and multiparameter links add their own data after the common Store.
 */
#include "modulation/MParameterAccess.h"

#include "kernels/MArrayDoubleKernels.h"
#include "modulation/MParameterAccessSet.h"
#include "xml/MXmlStore.h"
#include "text/MStringAndHash.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace
{
MStringAndHashT<24> AccessKey(char const* name)
{
    return MStringAndHashT<24>(MStringT<60>(name));
}
} // namespace

// ---------------------------------------------------------------------------
// MParameterAccess

MAudioPlugin::MParameterAccess::MParameterAccess(MAudioPlugin* plugin_) : plugin(plugin_)
{
    // The range parameters belong to no plug-in: neither host parameters
    // nor stored by the plug-in's store; their key is their name.
    value.SetD(nullptr, "Value", "", "");
    // MaxValue and Range start at ratio 1, so a new link, whose mode is 4, sweeps from Value to
    // the top of the target.
    maxValue.value.SetDefaultValue(1.0);
    maxValue.value.SetValue(1.0);
    maxValue.SetD(nullptr, "MaxValue", "", "");
    range.value.SetDefaultValue(1.0);
    range.value.SetValue(1.0);
    range.SetD(nullptr, "Range", "", "");
    // Both proxies hold the address of this link's own position, so a later change of targetIndex
    // needs no second call here, and the link must stay at its address.
    value.targetIndex = &targetIndex;
    maxValue.targetIndex = &targetIndex;
    value.InitializeByEdited();
    maxValue.InitializeByEdited();
    range.InitializeByEdited();
    SetPlugin(plugin_);
}

MAudioPlugin::MParameterAccess::~MParameterAccess() = default;

// The evaluator is built on the envelope, so the envelope has to stay declared first in Shape:
// members are constructed in declaration order.
MAudioPlugin::MParameterAccess::Shape::Shape(std::int32_t changeCounter) : envelope(changeCounter), computer(envelope)
{
    envelope.AddEnvelopePoints(0.0, 1.0);
    computer.Initialize(envelope, 0, 1);
}

MAudioPlugin::MParameterAccess::Shape& MAudioPlugin::MParameterAccess::MakeShape()
{
    if (!shape)
        shape = std::make_unique<Shape>(shapeCounter);
    return *shape;
}

void MAudioPlugin::MParameterAccess::EnableShape(bool enable)
{
    // The shape is made before the flag is set, so a failed allocation leaves the flag as it was.
    // Switching off keeps the shape, and its points are there again when it is switched back on.
    if (enable)
        MakeShape();
    shapeEnabled = enable ? 1 : 0;
}

MEnvelope& MAudioPlugin::MParameterAccess::GetShape()
{
    return MakeShape().envelope;
}

MEnvelopeComputer& MAudioPlugin::MParameterAccess::GetShapeComputer()
{
    return MakeShape().computer;
}

void MAudioPlugin::MParameterAccess::SetPlugin(MAudioPlugin* owner)
{
    plugin = owner;
    value.plugin = owner;
    maxValue.plugin = owner;
}

bool MAudioPlugin::MParameterAccess::UpdateParameterAssociation()
{
    if (targetID.IsEmpty())
    {
        // The flag marks a link without an identifier; the position cannot, since 0 is also the
        // first place in the automation list.
        parameterEnabled = 0;
        targetIndex = 0;
        return false;
    }
    // A negative position (nothing matches) is kept: the link stays, is
    // stored with its identifier and writes nothing.
    targetIndex = plugin != nullptr ? plugin->GetParameterByID(targetID, &targetID) : -1;
    // True only says that there is an identifier. The position may still be -1, so callers that
    // need the parameter ask HasTarget or GetTarget.
    return true;
}

bool MAudioPlugin::MParameterAccess::HasTarget() const
{
    // The upper bound is tested at each call because the position is a remembered number and the
    // automation list may have another length by now.
    return plugin != nullptr && targetIndex >= 0 && targetIndex < plugin->GetAutomationCount();
}

MParameter* MAudioPlugin::MParameterAccess::GetTarget() const
{
    return HasTarget() ? plugin->GetAutomaton(targetIndex).parameter : nullptr;
}

double MAudioPlugin::MParameterAccess::MapValue(double input, MParameterAccess const& rangeSource)
{
    // Shape and inversion come from this link, the range from rangeSource. With u = 0.25 and
    // invert on, x goes from -0.5 to 0.5; mode 4 from 0.2 to 0.8 then gives 0.2 + 0.6 * 0.75 =
    // 0.65, against 0.35 without invert.
    double const u = ApplyShape(input);
    double x = 2.0 * u - 1.0;
    if (invert)
        x = -x;
    // The range parameters' edited values; reading them changes nothing.
    auto& source = const_cast<MParameterAccess&>(rangeSource);
    return MapRange(source.fullRange, x, source.value.GetParameterEdited(), source.range.GetParameterEdited(),
                    source.maxValue.GetParameterEdited());
}

double MAudioPlugin::MParameterAccess::MapRange(int mode, double x, double a, double w, double m)
{
    // p is x moved back to 0..1, for the modes that run in one direction from the value.
    double const p = x * 0.5 + 0.5;
    double result = a;
    switch (mode)
    {
    case 0:
        // The swing is cut to the nearer edge, so it stays symmetric around a: a = 0.7 and w = 1
        // give min(0.3, 0.7, 0.5) = 0.3, a sweep from 0.4 to 1.
        result = a + x * std::min({1.0 - a, a, w * 0.5});
        break;
    case 1:
        // Here the width is kept and the centre gives way: a = 0.9 and w = 0.4 move the centre to
        // 0.8, a sweep from 0.6 to 1.
        result = x * (w * 0.5) + std::max(std::min(1.0 - w * 0.5, a), w * 0.5);
        break;
    case 2:
        // The width is cut to the room above a, so p = 1 ends at the top at most: a = 0.7 and w =
        // 0.5 reach 1, not 1.2. Mode 3 mirrors this towards 0.
        result = a + std::min(w, 1.0 - a) * p;
        break;
    case 3:
        result = a - std::min(w, a) * p;
        break;
    case 4:
        // An upper end below the value is allowed and reverses the sweep: a = 0.8, m = 0.2 and p =
        // 0.25 give 0.65.
        result = a + (m - a) * p;
        break;
    default:
        break;
    }
    return std::clamp(result, 0.0, 1.0);
}

void MAudioPlugin::MParameterAccess::ApplyToTarget(double ratio)
{
    MParameter* const target = GetTarget();
    if (target == nullptr)
        return;
    if (target->SetParameterEdited(ratio))
        target->SetParameterProcessing(ratio);
}

void MAudioPlugin::MParameterAccess::Store(MXmlStore& store, void*)
{
    if (store.IsSaving())
    {
        // Flags are written only when they differ from what a missing attribute loads as, so each
        // default here must match its fallback in the load branch.
        if (!parameterEnabled)
            store->SetAttribute(AccessKey("ParameterEnabled"), MVariant(char(0)));
        store->SetAttribute(AccessKey("ParameterName"), MVariant(targetID));
        if (!name.IsEmpty())
            store->SetAttribute(AccessKey("Name"), MVariant(name));
    }
    else
    {
        // GetAttribute takes no key: it reads what the HasAttribute call just before it found, so
        // the two must stay together in this order.
        parameterEnabled =
            store->HasAttribute(AccessKey("ParameterEnabled")) ? (store->GetAttribute().GetInt32() != 0) : 1;
        targetID = store->HasAttribute(AccessKey("ParameterName")) ? store->GetAttribute().GetString() : MStringT<60>();
        if (targetID.IsEmpty())
        {
            // Without an identifier the load ends here, and the ranges, flags and shape stay as
            // they were before the call.
            parameterEnabled = 0;
            targetIndex = 0;
            return;
        }
        UpdateParameterAssociation();
        name = store->HasAttribute(AccessKey("Name")) ? store->GetAttribute().GetString() : MStringT<60>();
    }
    value.StoreValue(store, "Value", 0.5);
    maxValue.StoreValue(store, "MaxValue", 1.0);
    range.StoreValue(store, "Range", 1.0);
    if (store.IsSaving())
    {
        // The mode is written each time because a missing one loads as 0, while a new link starts
        // at 4.
        store->SetAttribute(AccessKey("FullRange"), MVariant(fullRange));
        if (invert)
            store->SetAttribute(AccessKey("Invert"), MVariant(char(1)));
        if (useFirstRange)
            store->SetAttribute(AccessKey("UseFirstRange"), MVariant(char(1)));
        if (shapeEnabled)
        {
            store->SetAttribute(AccessKey("ShapeEnabled"), MVariant(char(1)));
            MXmlStore inner(store, MStringT<60>("Shape"));
            shape->envelope.Store(inner, 1);
        }
        return;
    }
    fullRange = store->HasAttribute(AccessKey("FullRange")) ? store->GetAttribute().GetInt32() : 0;
    invert = store->HasAttribute(AccessKey("Invert")) && store->GetAttribute().GetInt32() != 0 ? 1 : 0;
    useFirstRange = store->HasAttribute(AccessKey("UseFirstRange")) && store->GetAttribute().GetInt32() != 0 ? 1 : 0;
    if (store.HasChild("Shape"))
    {
        // A "Shape" child without the enabling attribute is not read; it only switches the shape
        // off.
        bool const enable = store->HasAttribute(AccessKey("ShapeEnabled")) && store->GetAttribute().GetInt32() != 0;
        if (enable)
        {
            Shape& made = MakeShape();
            {
                MXmlStore inner(store, MStringT<60>("Shape"));
                made.envelope.Store(inner, 1);
            }
            // The evaluator is compiled from the envelope's points, so it is rebuilt after the
            // load and before the flag lets ApplyShape use it.
            made.computer.Initialize(made.envelope, 0, 1);
        }
        shapeEnabled = enable ? 1 : 0;
    }
}

// ---------------------------------------------------------------------------
// MLFOParameter

void MAudioPlugin::MLFOParameter::Store(MXmlStore& store, MAudioPlugin::MParameterAccessSetT<MLFOParameter>* set)
{
    MParameterAccess::Store(store, set);
    if (store.IsSaving())
    {
        // The two differences test for a distance of at least 1e-10 from -1 on either side: 0.5 is
        // written, while -1, meaning no backup, is left out and comes back through the load
        // default.
        if (valueBackup - -1.0 >= 1e-10 || -1.0 - valueBackup >= 1e-10)
            store->SetAttribute(AccessKey("ValueBackup"), MVariant(valueBackup));
        return;
    }
    valueBackup = store->HasAttribute(AccessKey("ValueBackup")) ? store->GetAttribute().GetDouble() : -1.0;
}

// ---------------------------------------------------------------------------
// MMultiParameterItem

MAudioPlugin::MMultiParameterItem::MMultiParameterItem(MAudioPlugin* plugin_) : MParameterAccess(plugin_)
{
    for (double& v : table)
        v = 0.5;
}

void MAudioPlugin::MMultiParameterItem::Store(MXmlStore& store,
                                              MAudioPlugin::MParameterAccessSetT<MMultiParameterItem>* set)
{
    // The set's kind and value count must be in place before its items are loaded, as they decide
    // whether the table is read and how far.
    MParameterAccess::Store(store, set);
    // Only the bank modes (3 and up) keep bank values.
    if (set == nullptr || set->multiParameterKind < 3)
        return;
    // The count is held to 0..129, so the byte buffer and the table cannot be overrun: -5 becomes
    // 0 and 200 becomes 129.
    int const count = set->tableValueCount < 0           ? 0
                      : set->tableValueCount > TableSize ? TableSize
                                                         : set->tableValueCount;
    unsigned char bytes[TableSize * sizeof(double)] = {};
    if (store.IsSaving())
    {
        if (!interpolate)
            store->SetAttribute(AccessKey("Interpolate"), MVariant(char(0)));
        store->SetAttribute(AccessKey("ExtRes"), MVariant(char(1)));
        // Little-endian doubles whatever the machine.
        for (int i = 0; i < count; ++i)
        {
            // Copying the bits into an integer and shifting them out fixes the byte order: 0.5 is
            // 0x3FE0000000000000 and is stored as six zero bytes, then E0 and 3F.
            std::uint64_t bits;
            std::memcpy(&bits, &table[i], sizeof bits);
            for (int b = 0; b < 8; ++b)
                bytes[8 * i + b] = static_cast<unsigned char>(bits >> (8 * b));
        }
        store.StoreBinary(bytes, count * 8, 0);
        return;
    }
    interpolate = store->HasAttribute(AccessKey("Interpolate")) ? (store->GetAttribute().GetInt32() != 0) : 1;
    bool const doubles = store->HasAttribute(AccessKey("ExtRes")) && store->GetAttribute().GetInt32() != 0;
    // "ExtRes" tells 8-byte doubles from 4-byte floats, so 129 values take 1032 or 516 bytes.
    int const width = doubles ? 8 : 4;
    // The bytes come from the host: at most the table is read, and what is
    // missing of it reads as zeros.
    store.StoreBinary(bytes, count * width, 0);
    for (int i = 0; i < count; ++i)
    {
        std::uint64_t bits = 0;
        for (int b = 0; b < width; ++b)
            bits |= static_cast<std::uint64_t>(bytes[width * i + b]) << (8 * b);
        double v;
        if (doubles)
            std::memcpy(&v, &bits, sizeof v);
        else
        {
            std::uint32_t const narrow = static_cast<std::uint32_t>(bits);
            float f;
            std::memcpy(&f, &narrow, sizeof f);
            v = f;
        }
        // A stored value that is not a number reads as 0.
        table[i] = std::isnan(v) ? 0.0 : v;
    }
    // Loaded values are brought into 0..1 after the replacement of NaN, which no comparison with a
    // limit would catch.
    MArray_Limit_DoublePtr(table, table, count, 0.0, 1.0);
}
