// MPresetManager::Merge: one preset tree merged into a folder of a database,
// the step that adds an imported folder export to the database.
#include "presets/MPresetManager.h"
#include "presets/MPresetElements.h"

#include "runtime/MException.h"
#include "text/MStringFormatter.h"

#include <map>
#include <string>

namespace
{
namespace PresetMerge
{

constexpr MStringKey MergeFolderNameKey("Name");
constexpr MStringKey PackedKey("compressed");
constexpr MStringKey ExchangeKey("ExchangeIndex");

MStringT<60> const& PresetElementName()
{
    static MStringT<60> const text("preset");
    return text;
}

// A key of the merge's maps: the text with "A" to "Z" folded, so that keys
// that differ only in the case of those letters match.
std::u16string Folded(MStringT<60> const& text)
{
    std::u16string key;
    key.reserve(static_cast<size_t>(text.GetLength()));
    for (int i = 0; i < text.GetLength(); ++i)
    {
        char16_t unit = text[i];
        if (unit >= u'A' && unit <= u'Z')
            unit = static_cast<char16_t>(unit - u'A' + u'a');
        key.push_back(unit);
    }
    return key;
}

MStringT<60> PresetKey(MXmlItem const& preset, char byIdentifier)
{
    return byIdentifier != 0 ? MPresetManager::GetPresetIDFromAttributes(preset)
                             : MPresetManager::GetPresetName(preset);
}

// The category folders that imported folders are sorted into, tried in this
// order; the first keyword found anywhere in the name gives the new name.
struct Category
{
    char const* keyword;
    char const* name;
};
constexpr Category Categories[] = {
    {"drum", "Drums"},      {"arp", "Arp"},     {"bass", "Bass"},      {"fx", "FX"},       {"effect", "FX"},
    {"pad", "Pad"},         {"lead", "Lead"},   {"key", "Keyboards"},  {"organ", "Organ"}, {"bell", "Bells"},
    {"perc", "Percussive"}, {"pluck", "Pluck"}, {"syn", "Synth"},      {"brass", "Brass"}, {"gato", "Gator"},
    {"seq", "Sequences"},   {"dron", "Drones"}, {"string", "Strings"},
};

// The category name for a folder name, or null when it holds no keyword.
char const* CategoryOf(MStringT<60> const& name)
{
    for (Category const& category : Categories)
        if (name.SearchT(MStringT<60>(category.keyword), 0) >= 0)
            return category.name;
    return nullptr;
}

void Stamp(MXmlItem& preset, int exchangeIndex)
{
    if (exchangeIndex >= 0)
        preset.SetAttribute(ExchangeKey, MVariant(exchangeIndex));
}

} // namespace PresetMerge
} // namespace

int MPresetManager::Merge(MXmlItem& target, MXmlItem& source, int exchangeIndex, int duplicateMode, char categorize,
                          char byIdentifier)
{
    using namespace PresetMerge;
    MStringT<60> const& presetName = PresetElementName();
    MStringT<60> const& folderName = MPresetElements::DirectoryName();
    int count = 0;

    std::map<std::u16string, MXmlItem*> presets;
    for (MXmlItem* child = target.GetFirstSubItem(); child != nullptr; child = child->GetNext())
        if (child->GetName() == presetName)
            presets.emplace(Folded(PresetKey(*child, byIdentifier)), child);

    for (MXmlItem* child = source.GetFirstSubItem(); child != nullptr; child = child->GetNext())
    {
        if (child->GetName() != presetName)
            continue;
        std::u16string const key = Folded(PresetKey(*child, byIdentifier));
        auto const found = presets.find(key);
        if (duplicateMode == 2 || found == presets.end())
        {
            // Added presets stay out of the map: equal source presets are
            // all added.
            MXmlItem* const copy = target.AddSubItem(presetName);
            *copy = *child;
            Stamp(*copy, exchangeIndex);
            ++count;
        }
        else if (duplicateMode == 1)
        {
            MXmlItem& stored = *found->second;
            if (child->HasAttribute(PackedKey))
            {
                stored.DeleteAllSubItems();
                stored.SetAttribute(PackedKey, MVariant(MStringT<60>("1")));
                stored.SetValue(child->GetValue());
            }
            else
                stored = *child;
            Stamp(stored, exchangeIndex);
            ++count;
        }
    }

    std::map<std::u16string, MXmlItem*> folders;
    for (MXmlItem* child = target.GetFirstSubItem(); child != nullptr; child = child->GetNext())
        if (child->GetName() == folderName)
            folders.emplace(Folded(child->GetExistingAttribute(MergeFolderNameKey).GetString()), child);

    for (MXmlItem* child = source.GetFirstSubItem(); child != nullptr; child = child->GetNext())
    {
        if (child->GetName() != folderName)
            continue;
        MStringT<60> name = child->GetExistingAttribute(MergeFolderNameKey).GetString();
        if (categorize != 0)
            if (char const* category = CategoryOf(name))
            {
                name = MStringT<60>(category);
                child->SetAttribute(MergeFolderNameKey, MVariant(name));
            }
        auto const found = folders.find(Folded(name));
        if (found != folders.end())
        {
            count += Merge(*found->second, *child, exchangeIndex, duplicateMode, categorize, 0);
            continue;
        }
        MXmlItem* const copy = target.AddSubItem(folderName);
        *copy = *child;
        if (exchangeIndex >= 0)
        {
            count += SetExchangeIndex(*copy, 1, MStringFormatter("{0}").arg(exchangeIndex).GetString());
        }
        else
            count += copy->GetSubItemCountRecursive(presetName);
    }
    return count;
}
