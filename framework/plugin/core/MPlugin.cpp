/*
 * Implements the plug-in base: its names, its parameter list and the storing of parameters to and
 * from XML. Store goes through the whole list, StoreGroup through one group's stretch of it. While
 * loading, Store publishes a MStoredAttributeCursor in storedAttributeCursor for as long as its
 * loop runs. The cursor bets that attributes lie in the order the parameters ask for them:
 * TakeNext hands out the next one if its name fits, and Found moves the walk on when a value was
 * located some other way.
 */
#include "core/MPlugin.h"

#include "parameters/MParameter.h"
#include "parameters/MParameterGroup.h"
#include "xml/MXmlItem.h"
#include "xml/MXmlStore.h"

#include <optional>

MPlugin::MPlugin(MPluginCreateParams& params)
    : module(params.module), name(params.name), category(params.category), visualName(params.name), name2(params.name),
      name3(params.name), name4(params.name), pluginID(params.name), pluginCategory(params.category)
{
    shared = &ownShared;
    automationLock = std::make_unique<MLock>();
    processingLock = std::make_unique<MLock>();
    InitializePluginID(params.name, MStringT<60>());
    // InitializePluginID has just overwritten the category with its own argument, so the one from
    // params is put back.
    pluginCategory = params.category;
}

MPlugin::~MPlugin() = default;

// Gives the ID and the four display names the same text. The member name stays as constructed, and
// IsMKettle searches that one.
void MPlugin::InitializePluginID(MStringT<60> id, MStringT<60> category_)
{
    pluginID = id;
    name4 = pluginID;
    name3 = name4;
    name2 = name3;
    visualName = name2;
    pluginCategory = category_;
}

bool MPlugin::IsMKettle() const
{
    return name.SearchT("MKettle", 0) >= 0;
}

void MPlugin::InitializePlugin() {}

void MPlugin::DestroyPlugin()
{
    parameters.Clear(false, true);
}

void MPlugin::SetAnyChangeNotifyToAll(char on)
{
    for (int i = 0; i < parameters.GetCount(); ++i)
        parameters[i]->SetFlag(MParameter::FlagMarksUpdate, on != 0);
}

void MPlugin::AnyChangeNotify() {}

namespace
{
char16_t FoldedUnit(char16_t unit) noexcept
{
    return unit >= u'A' && unit <= u'Z' ? static_cast<char16_t>(unit + 0x20) : unit;
}

// A unit of a text stored either way (literal bytes widen as signed bytes).
char16_t UnitOf(char byte) noexcept
{
    return MChar(byte);
}
char16_t UnitOf(MChar unit) noexcept
{
    return unit;
}

template <class A, class B>
bool SameFoldedRun(A const* a, B const* b, int count) noexcept
{
    for (int i = 0; i < count; ++i)
    {
        char16_t const x = UnitOf(a[i]);
        char16_t const y = UnitOf(b[i]);
        if (x != y && FoldedUnit(x) != FoldedUnit(y))
            return false;
    }
    return true;
}

// Equal units with "A" to "Z" folded: the same hash, and equal under
// CompareStrings, so an element's lookup by name would match them too.
bool SameFolded(MStringBase const& name, char const* prefix, int prefixLength, MStringBase const& identifier) noexcept
{
    int const length = identifier.GetLength();
    // Keeps both runs below inside the name: prefix and identifier lengths must add up to it
    // exactly.
    if (name.GetLength() != prefixLength + length)
        return false;
    auto compare = [&](auto const* n, auto const* id)
    {
        return SameFoldedRun(n, prefix, prefixLength) && SameFoldedRun(n + prefixLength, id, length);
    };
    // Either text may be held as bytes or as wide units, so the comparison is instantiated for the
    // four pairings and converts neither text.
    char const* const nameBytes = name.GetLiteralText();
    char const* const idBytes = identifier.GetLiteralText();
    if (nameBytes != nullptr)
        return idBytes != nullptr ? compare(nameBytes, idBytes) : compare(nameBytes, identifier.GetUnits());
    return idBytes != nullptr ? compare(name.GetUnits(), idBytes) : compare(name.GetUnits(), identifier.GetUnits());
}

// How far past the walk a found attribute may lie for the walk to follow.
constexpr int FollowReach = 32;
} // namespace

MStoredAttributeCursor::MStoredAttributeCursor(MXmlItem const& item) : element(&item)
{
    MAttributeList const& list = item.GetAttributes();
    next = first = list.GetFirst();
    last = list.GetLast();
    count = list.GetCount();
    // Sizes the filter at 16 bits or more per attribute, up to 2^30 bits. For 100 attributes 1600
    // bits are wanted, so bits becomes 11: 2048 bits in 32 words, with a shift of 21. The minimum
    // of 6 fills one 64-bit word.
    int bits = 6;
    while (bits < 30 && (std::int64_t(1) << bits) < std::int64_t(count) * 16)
        ++bits;
    passed.assign(std::size_t(1) << (bits - 6), 0);
    mask = (std::uint32_t(1) << bits) - 1;
    shift = 32 - bits;
}

bool MStoredAttributeCursor::Unchanged() const
{
    MAttributeList const& list = element->GetAttributes();
    return list.GetCount() == count && list.GetFirst() == first && list.GetLast() == last;
}

// Tests the two bits Pass sets for a hash. A passed hash always answers true; another may do so by
// chance, which only makes TakeNext decline.
bool MStoredAttributeCursor::MayHavePassed(std::uint32_t hash) const
{
    std::uint32_t const a = hash & mask;
    std::uint32_t const b = (hash * 0x9E3779B9u) >> shift;
    return (passed[a >> 6] >> (a & 63) & 1) != 0 && (passed[b >> 6] >> (b & 63) & 1) != 0;
}

void MStoredAttributeCursor::Pass(MAttribute& attribute)
{
    std::uint32_t const hash = attribute.GetName().GetHash();
    std::uint32_t const a = hash & mask;
    std::uint32_t const b = (hash * 0x9E3779B9u) >> shift;
    passed[a >> 6] |= std::uint64_t(1) << (a & 63);
    passed[b >> 6] |= std::uint64_t(1) << (b & 63);
    next = attribute.GetNext();
}

// Null means only that the walk cannot answer, not that the attribute is absent. A mismatch leaves
// the walk where it is for the next call.
MAttribute* MStoredAttributeCursor::TakeNext(char const* prefix, int prefixLength, MStringBase const& identifier)
{
    if (next == nullptr)
        return nullptr;
    if (!Unchanged())
    {
        // Ends the walk for good, since next may point to an attribute that is no longer in the
        // list.
        next = nullptr;
        return nullptr;
    }
    MAttribute* const candidate = next;
    MStringAndHashT<24> const& name = candidate->GetName();
    // A name that may have been passed is declined too, so a second attribute of the same name is
    // not handed out as if it were the first.
    if (!SameFolded(name.GetString(), prefix, prefixLength, identifier) || MayHavePassed(name.GetHash()))
        return nullptr;
    Pass(*candidate);
    return candidate;
}

// Matches by address, so value must be the attribute's own object and not a copy. If next is the
// third attribute and value belongs to the fifth, the third to fifth are passed and the sixth is
// next. Beyond FollowReach the walk stays put.
void MStoredAttributeCursor::Found(MVariant const& value)
{
    if (next == nullptr)
        return;
    if (!Unchanged())
    {
        next = nullptr;
        return;
    }
    MAttribute* a = next;
    for (int i = 0; a != nullptr && i < FollowReach; ++i, a = a->GetNext())
        if (&a->GetValue() == &value)
        {
            while (next != a)
                Pass(*next);
            Pass(*a);
            return;
        }
}

void MPlugin::Store(MXmlStore& store)
{
    store.StoreNewParameterIDs();
    std::optional<MStoredAttributeCursor> cursor;
    if (store.IsLoading())
        cursor.emplace(store.GetItem());
    // Restored however the loop ends; a nested store of the same plug-in
    // keeps its own walk meanwhile.
    struct Scope
    {
        // A reference to the member and the value it had on entry, so the scope must be built
        // before the member is set below. Being declared after cursor, it is destroyed first, and
        // the member never points to a dead cursor.
        MStoredAttributeCursor*& slot;
        MStoredAttributeCursor* const outer;
        ~Scope() { slot = outer; }
    } const scope{storedAttributeCursor, storedAttributeCursor};
    if (cursor)
        storedAttributeCursor = &*cursor;
    for (int i = 0; i < parameters.GetCount(); ++i)
        if (parameters[i]->IsStored())
            parameters[i]->Store(store, 0);
}

void MPlugin::StoreCustomPluginBaseSettings(MXmlStore& store)
{
    Store(store);
}

void MPlugin::StorePluginSettings(MXmlStore& store)
{
    Store(store);
}

// Stores the group and the parameters after it until one ends the stretch. The group is found by
// address; if it is not in the list the result is false and no parameter is stored.
bool MPlugin::StoreGroup(MParameterWithGUI& group, MXmlStore& store)
{
    store.StoreNewParameterIDs();
    int const count = parameters.GetCount();
    int first = -1;
    for (int i = 0; i < count && first < 0; ++i)
        if (parameters[i] == &group)
            first = i;
    if (first < 0)
        return false;
    bool const groupMode = group.HasFlag(MParameter::FlagGroupStoring);
    for (int i = first; i < count; ++i)
    {
        MParameterWithGUI& parameter = *parameters[i];
        // The group itself is exempt, as its own flag could otherwise end the walk before anything
        // is stored.
        if (i > first && EndsGroupPreset(parameter))
            break;
        // The argument is 1 only if both the group and this parameter carry the flag; without it
        // on the group, each parameter gets 0.
        parameter.Store(store, groupMode && parameter.HasFlag(MParameter::FlagGroupStoring) ? 1 : 0);
    }
    return true;
}

// The editor flag alone is not enough: the parameter must also be a tab or a group that is not
// nested. One with the group type that is not a MParameterGroup counts as not nested.
bool MPlugin::EndsGroupPreset(MParameterWithGUI& parameter)
{
    if ((parameter.GetEditorFlags() & MParameterWithGUI::EditorEndsGroup) == 0)
        return false;
    int const type = parameter.GetParameterType();
    if (type == MParameter::TypeTab)
        return true;
    if (type != MParameter::TypeGroup)
        return false;
    auto* const nested = dynamic_cast<MParameterGroup*>(&parameter);
    return nested == nullptr || !nested->IsNested();
}

MStringT<60> MPlugin::GetCurrentPresetName() const
{
    return MStringT<60>();
}

MStringT<60> MPlugin::GetPluginNameVisual()
{
    return visualName;
}

void MPlugin::InvalidateEditor() {}

void MPlugin::InitializeEditor() {}

// The parameters are ignored, so every request has the same effect.
void MPlugin::OnRequestAnyChangeNotify(MOnNotifyParams&)
{
    SetUpdateNeeded();
}
