// The preset randomizer: new settings for the owner blended out of its
// presets. The randomizer folders of the database ("Randomizer" and
// "Randomizer Multi" under the root) and their attributes steer which
// presets are blended and how many, so the rules travel with the file.
#include "presets/MPresetManager.h"
#include "presets/MPresetElements.h"

#include "common/MRand.h"
#include "core/MPresetBase.h"
#include "runtime/MException.h"
#include "text/MStringCompare.h"

#include <climits>
#include <vector>

namespace
{
namespace PresetRandomizer
{

constexpr MStringKey WeightKey("Probability");
constexpr MStringKey PostProcessingKey("AllowPostProcessing");
constexpr MStringKey MergeKey("Merge");
constexpr MStringKey IterationsKey("Iterations");
constexpr MStringKey EditKey("Edit");

// What a weight, "Merge" and "AllowPostProcessing" are when missing.
constexpr int DefaultWeight = 100;

MStringT<60> const& FolderNameAttribute()
{
    static MStringT<60> const text("Name");
    return text;
}

unsigned int Draw()
{
    return MRandT<MRandBase, unsigned int>::Global.Get();
}

// A number of the rules: the attribute read as a 32-bit integer, or the
// default when it is missing.
int Number(MXmlItem const& element, MStringKey const& key, int missing)
{
    MStringAndHashT<24> const name(key);
    return element.HasAttribute(name) ? element.GetAttribute().GetInt32() : missing;
}

// The index of one entry chosen by weight: one draw r = output modulo the
// total, and the first entry whose running sum exceeds r. So each entry
// takes exactly its weight's share of the draws, and a weight of 0 (or
// below, which counts as 0) is never chosen. Summed in 64 bits: many large
// weights pass 32. A total of 0 draws nothing and keeps the first entry.
int WeightedChoice(std::vector<long long> const& weights)
{
    unsigned long long total = 0;
    for (long long weight : weights)
        total += weight > 0 ? static_cast<unsigned long long>(weight) : 0;
    if (total == 0)
        return 0;
    unsigned long long const r = Draw() % total;
    unsigned long long sum = 0;
    for (std::size_t i = 0; i < weights.size(); ++i)
    {
        sum += weights[i] > 0 ? static_cast<unsigned long long>(weights[i]) : 0;
        if (sum > r)
            return static_cast<int>(i);
    }
    return static_cast<int>(weights.size()) - 1;
}

// How many presets are blended into the base when the pool does not say,
// from the presets left in the pool after the base was taken: in multi mode
// max(min(left / 2, 8), min(left, 3)); in single mode the integer part of
// left^0.4 within 1 to 7, worked out with integers (k^5 <= left^2), so that
// an exact power such as 32 gives 4 whatever a maths library rounds.
int BlendCount(int left, bool multi)
{
    if (multi)
    {
        int const half = left / 2 < 8 ? left / 2 : 8;
        int const few = left < 3 ? left : 3;
        return half > few ? half : few;
    }
    long long const square = static_cast<long long>(left) * left;
    long long k = 1;
    while (k < 7 && (k + 1) * (k + 1) * (k + 1) * (k + 1) * (k + 1) <= square)
        ++k;
    return static_cast<int>(k);
}

// Both marks on the blend's top element while the owner reads it: the blend
// is a preset, and a blend; the randomizer mark goes however the reading
// ends.
class BlendMarkScope
{
public:
    explicit BlendMarkScope(MXmlItem& top) : top(top)
    {
        top.SetPresetMark(true);
        top.SetRandomizerMark(true);
    }
    ~BlendMarkScope() { top.SetRandomizerMark(false); }
    BlendMarkScope(BlendMarkScope const&) = delete;
    BlendMarkScope& operator=(BlendMarkScope const&) = delete;

private:
    MXmlItem& top;
};

} // namespace PresetRandomizer
} // namespace

int MPresetManager::Randomize()
{
    using namespace PresetRandomizer;
    LoadXML();

    // The randomizer folder and the mode: with both folders each is used
    // half of the time; no coin without "Randomizer".
    MXmlItem* folder =
        document.GetExistingSubItem(MPresetElements::DirectoryName(), FolderNameAttribute(), MVariant("Randomizer"));
    bool multi = false;
    if (folder == nullptr || (Draw() & 1) != 0)
    {
        if (MXmlItem* multiFolder = document.GetExistingSubItem(MPresetElements::DirectoryName(), FolderNameAttribute(),
                                                                MVariant("Randomizer Multi")))
        {
            folder = multiFolder;
            multi = true;
        }
    }

    // The pool: a sub-folder of the randomizer folder chosen by weight, the
    // randomizer folder itself when it has none, or the whole database.
    MXmlItem* pool = &document;
    bool postProcessing = true;
    if (folder != nullptr)
    {
        pool = folder;
        std::vector<MXmlItem*> folders;
        std::vector<long long> weights;
        for (MXmlItem* child = folder->GetFirstSubItem(); child != nullptr; child = child->GetNext())
            if (MPresetElements::IsDirectory(*child))
            {
                folders.push_back(child);
                weights.push_back(Number(*child, WeightKey, DefaultWeight));
            }
        if (!folders.empty())
        {
            pool = folders[static_cast<std::size_t>(WeightedChoice(weights))];
            postProcessing = static_cast<signed char>(Number(*pool, PostProcessingKey, 1)) != 0;
        }
    }

    MPointerList<MXmlItem, 0> list;
    GetPresetList(*pool, list, 0);
    int const count = list.GetCount();
    // Fewer than two presets leave nothing to blend: nothing is loaded, and
    // that counts as taken.
    bool taken = true;
    if (count >= 2)
    {
        // The base: by the presets' weights when the first one carries one.
        int base = 0;
        if (list[0]->HasAttribute(MStringAndHashT<24>(WeightKey)))
        {
            std::vector<long long> weights;
            weights.reserve(static_cast<std::size_t>(count));
            for (int i = 0; i < count; ++i)
                weights.push_back(Number(*list[i], WeightKey, DefaultWeight));
            base = WeightedChoice(weights);
        }
        else
            base = static_cast<int>(Draw() % static_cast<unsigned>(count));
        // Copies and unpacked contents only: the database stays as it is.
        MXmlItem blend;
        LoadPresetXML(*list[base], blend);
        list.Delete(base);

        if (Number(*pool, MergeKey, 1) != 0)
        {
            MStringAndHashT<24> const iterations(IterationsKey);
            int const blends =
                pool->HasAttribute(iterations) ? pool->GetAttribute().GetInt32() : BlendCount(count - 1, multi);
            // A preset is blended in once at most.
            for (int round = 0; round < blends && list.GetCount() > 0; ++round)
            {
                int const index = static_cast<int>(Draw() % static_cast<unsigned>(list.GetCount()));
                MXmlItem temporary;
                LoadPresetXML(*list[index], temporary);
                list.Delete(index);
                blend.RandomMerge(temporary, 1);
                CopySharedAttributes(temporary, blend);
            }
        }
        CopySharedAttributes(*pool, blend);
        blend.GetSubItem(MStringT<60>("ActivePreset"))->SetAttribute(MStringAndHashT<24>(EditKey), MVariant("1"));

        // Handed over as a preset is. A refusal or an MException of the
        // owner is a blend not taken: nothing reports the owner's settings
        // as loaded.
        taken = false;
        if (owner != nullptr)
        {
            BlendMarkScope const marks(blend);
            try
            {
                taken = owner->LoadPreset(blend, ownerControl);
            }
            catch (MException const&)
            {
                taken = false;
            }
        }
    }

    // Whatever the owner has now is no stored preset.
    currentPreset->currentPresetID = MStringT<60>();
    currentPreset->currentPresetName = MStringT<60>();
    UpdatePresetName();
    if (postProcessing && owner != nullptr)
        owner->RandomizeUsingPresets();
    // The notifying control of the manager's own events is none: the
    // manager is no control.
    MOnNotifyParams notice(nullptr, nullptr, 0);
    onRandomized.ExecuteImmediately(notice);
    if (!taken)
        return 0;
    NotifyPresetLoaded();
    long long const result = multi ? static_cast<long long>(count) * count : count;
    return result > INT_MAX ? INT_MAX : static_cast<int>(result);
}
