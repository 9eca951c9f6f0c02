#pragma once

#include <memory>

#include "bitmap/MBitmap.h"
#include "bitmap/MColorizationSettings.h"
#include "containers/MHashMap.h"
#include "containers/MList.h"
#include "text/MString.h"

// A bitmap whose size is known once it is registered and whose pixels are
// decoded when it is first asked for. The pixel source is, in this order, a
// copy of another on-demand bitmap (colourised with this one's settings), an
// MIMG record in memory (borrowed: it must outlive the object), or a file.
// GUI thread only.
class MBitmapOnDemand
{
public:
    // From a file name: names with an extension other than "mimg" load at
    // once by extension; otherwise the MIMG file (".mimg" appended when there
    // is no extension) is only measured, or, when it does not exist, the PNG
    // of that name loads at once.
    void Preload(MStringT<60> const& name, MColorizationSettings const& settings, char fixZeroAlpha);
    // From an MIMG record in memory: only its header is read.
    void Preload(void const* data, int size, MColorizationSettings const& settings, char fixZeroAlpha);
    // The bitmap, decoded on the first call; a failed decode is not retried
    // (the first call throws, later ones return what there is).
    MBitmap* GetBitmap();
    // The bitmap at half its size (of even sizes), made at the first call
    // and kept with this object: every control that shows the image small,
    // in every editor opened again, paints from the same copy.
    MBitmapOnDemand& GetHalfSized();

    char loaded = 0;
    MBitmapOnDemand* copySource = nullptr;
    MStringT<60> path;
    void const* data = nullptr;
    int dataSize = 0;
    MColorizationSettings colorization;
    char fixZeroAlpha = 0;
    MBitmap bitmap;

private:
    // A copy of the object starts without the half-size copy.
    struct Kept
    {
        Kept() = default;
        Kept(Kept const&) {}
        Kept& operator=(Kept const&)
        {
            item.reset();
            return *this;
        }
        std::unique_ptr<MBitmapOnDemand> item;
    };
    Kept halfSized;
};

// Image names (without regard to case) to on-demand bitmaps, which the
// repository owns.
class MBitmapRepository
{
public:
    MBitmapRepository() = default;
    MBitmapRepository(MBitmapRepository const&) = delete;
    MBitmapRepository& operator=(MBitmapRepository const&) = delete;

    MBitmapOnDemand* Get(MStringT<60> const& name) { return map.Get(name); }
    // The repository takes the object.
    void Add(MStringT<60> const& name, MBitmapOnDemand* item) { map.Add(name, item); }
    int GetCount() const { return map.GetCount(); }
    // Calls visit(name, item) for every entry.
    template <typename Visit>
    void ForEach(Visit&& visit)
    {
        for (int b = 0; b < map.GetBucketCount(); ++b)
            for (int i = 0; i < map.GetBucket(b).GetCount(); ++i)
                visit(map.GetBucket(b)[i].GetKey(), *map.GetBucket(b)[i].GetValue());
    }

    // Registers an MIMG record in memory under the name (header read only).
    void LoadBitmapMIMG(MStringT<60> const& name, void const* data, int size);

    // Knob filmstrips of frames frameRows high: every byte from row
    // frameRows on is a delta against the decoded byte frameRows rows above.
    static void DecompressKnobImage1(MBitmap& bitmap, int frameRows);
    // The alpha bytes come from the stream; frames after the first are
    // deltas against the first frame.
    static void DecompressKnobImage2(MBitmap& bitmap, int frameRows, MStream& alphaStream);

private:
    MHashMapStringT<MBitmapOnDemand, MItemType::Owned> map;
};

// The process-wide repository of the embedded skin images.
MBitmapRepository& MGlobalBitmapRepository();

// The size variants of one skin image: the plain name and numbered names
// N2, N3 ... up to 63, held in reverse load order; the half-size copies
// GetBitmap adds belong to the variants they were made from.
class MBitmapSet
{
public:
    MBitmapSet() = default;
    MBitmapSet(MBitmapSet const&) = delete;
    MBitmapSet& operator=(MBitmapSet const&) = delete;
    ~MBitmapSet();

    void LoadGlobal(MStringT<60> name, MBitmapRepository* repository, MColorizationSettings const& settings,
                    MStringT<60> const& folder);
    bool LoadGlobalOne(MStringT<60> name, MBitmapRepository* repository, MColorizationSettings const& settings,
                       MStringT<60> const& folder);
    void Insert(int index, MBitmapOnDemand& item, char owned);
    // The variant that suits a control of the given width; null for an
    // empty set.
    MBitmap* GetBitmap(int size, char allowHalf);
    void Clear();

    int GetCount() const { return variants.GetCount(); }
    MBitmapOnDemand* GetVariant(int index) const { return variants[index]; }

private:
    MPointerList<MBitmapOnDemand, 4> variants;
    MList<MBitmapOnDemand, 4> ownedCopies;
};
