/*
 * Images are set up cheaply first and decoded on first use: for MIMG sources, Preload reads just
 * the size and remembers the source, and GetBitmap does the decoding and coloring later.
 * Repositories hold these items by name, and a colored version is stored as a further item that
 * points back to its uncolored source. A set collects pointers to items of different widths and
 * picks one for a requested size, which works before decoding because the widths are known by
 * then. Separate helpers rebuild knob strips whose frames are stored as differences.
 */
#include "bitmap/MBitmapRepository.h"

#include "files/MFile.h"
#include "files/MPathFormat.h"
#include "runtime/MException.h"
#include "streams/MMemoryStream.h"
#include "streams/MStream.h"
#include "text/MStringCompare.h"
#include "text/MStringFormatter.h"

#include <algorithm>
#include <cstring>

// ---------------------------------------------------------------------------
// MBitmapOnDemand

void MBitmapOnDemand::Preload(MStringT<60> const& name, MColorizationSettings const& settings, char fixZero)
{
    MStringT<60> const extension = MPathFormat<0>::ExtractExtension(name);
    // Formats other than MIMG are decoded and colored at once, so loaded is set and GetBitmap
    // never consults path or colorization for them.
    if (extension.GetLength() > 0 && !(extension == "mimg"))
    {
        halfSized.item.reset();
        bitmap.Load(name);
        bitmap.Colorize(settings);
        loaded = 1;
        return;
    }
    halfSized.item.reset();
    loaded = 0;
    colorization = settings;
    fixZeroAlpha = fixZero;
    path = name;
    if (extension.GetLength() == 0)
        path = MPathFormat<0>::AppendExtension(name, MStringT<60>("mimg"));
    // A name without extension tries MIMG first: "knob" becomes "knob.mimg", and if that doesn't
    // exist, "knob.png" is loaded in full right here.
    if (MFile::Exists(path))
    {
        bitmap.LoadMIMGSize(path);
        return;
    }
    path = MPathFormat<0>::ChangeExtension(path, MStringT<60>("png"));
    bitmap.Load(path);
    bitmap.Colorize(settings);
    loaded = 1;
}

// Keeps the pointer to the record, not a copy, so the memory must stay valid and unchanged until
// GetBitmap has decoded it.
void MBitmapOnDemand::Preload(void const* record, int size, MColorizationSettings const& settings, char fixZero)
{
    halfSized.item.reset();
    loaded = 0;
    data = record;
    dataSize = size;
    colorization = settings;
    fixZeroAlpha = fixZero;
    MMemoryStream stream;
    stream.Attach(const_cast<void*>(record), size); // read only
    bitmap.LoadMIMGSize(stream);
}

MBitmap* MBitmapOnDemand::GetBitmap()
{
    if (loaded)
        return &bitmap;
    loaded = 1; // before decoding: a failed decode is not retried
    bitmap.Clear();
    try
    {
        // The sources have a fixed priority: another item, then a memory record, then the file
        // path. Asking the other item for its bitmap may trigger its own decoding, and a failure
        // there is reported as a copy error.
        if (copySource != nullptr)
            bitmap.Duplicate(*copySource->GetBitmap());
        else if (data != nullptr)
        {
            MMemoryStream stream;
            stream.Attach(const_cast<void*>(data), dataSize); // read only
            bitmap.LoadMIMG(stream);
        }
        else
            bitmap.LoadMIMG(path);
    }
    catch (MException const&)
    {
        if (copySource != nullptr)
            throw MException(MStringT<60>("Error loading image from a copy."));
        if (data != nullptr)
            throw MException(MStringT<60>("Error loading image from a data storage."));
        throw MException(MStringFormatter(MStringT<60>("Error loading image {0}.")).arg(path));
    }
    if (fixZeroAlpha)
        bitmap.FixZeroAlpha();
    bitmap.Colorize(colorization);
    return &bitmap;
}

MBitmapOnDemand& MBitmapOnDemand::GetHalfSized()
{
    if (halfSized.item == nullptr)
    {
        // The half is made from the decoded and colored bitmap, so it is marked loaded and needs
        // no source. It is stored only once complete, so an exception leaves the cache empty and
        // the next call tries again.
        auto half = std::make_unique<MBitmapOnDemand>();
        half->loaded = 1;
        half->bitmap.CreateHalfSized(*GetBitmap());
        halfSized.item = std::move(half);
    }
    return *halfSized.item;
}

// ---------------------------------------------------------------------------
// MBitmapRepository

void MBitmapRepository::LoadBitmapMIMG(MStringT<60> const& name, void const* data, int size)
{
    auto* item = new MBitmapOnDemand;
    try
    {
        // Reading the size can throw on a bad record; the item is then deleted and the name is
        // never added.
        item->Preload(data, size, MColorizationSettings(), 0);
    }
    catch (...)
    {
        delete item;
        throw;
    }
    Add(name, item);
}

// Frames are stacked vertically, and after the first, each byte holds the difference from the
// frame before, offset by 128. Going upward matters, since the earlier frame must already be
// restored when it is used. With 200 above and 130 stored, the result is 200 + 130 - 128 = 202;
// sums outside 0 to 255 wrap around.
void MBitmapRepository::DecompressKnobImage1(MBitmap& bitmap, int frameRows)
{
    bitmap.MakeNonpalletized();
    if (bitmap.Pixels == nullptr || frameRows <= 0)
        return;
    long long const n = static_cast<long long>(bitmap.Width) * bitmap.Height;
    long long const step = static_cast<long long>(frameRows) * bitmap.Width;
    unsigned char* const p = bitmap.Pixels;
    for (long long i = 0; i + step < n; ++i)
        for (int b = 0; b < 4; ++b)
            p[(i + step) * 4 + b] = static_cast<unsigned char>(p[(i + step) * 4 + b] + p[i * 4 + b] - 128);
    bitmap.SetModified();
}

// Replaces the alpha channel with one byte per pixel from the stream and leaves the colors alone.
void MBitmapRepository::DecompressKnobImage2(MBitmap& bitmap, int frameRows, MStream& alphaStream)
{
    bitmap.MakeNonpalletized();
    if (bitmap.Pixels == nullptr)
        return;
    long long const n = static_cast<long long>(bitmap.Width) * bitmap.Height;
    unsigned char* const p = bitmap.Pixels;
    unsigned char chunk[4096];
    for (long long done = 0; done < n;)
    {
        long long const want = std::min<long long>(sizeof chunk, n - done);
        long long got = 0;
        // A stream may return fewer bytes than asked for, so reading repeats until the chunk is
        // full; an early end counts as an error.
        while (got < want)
        {
            long long const r = alphaStream.Read(chunk + got, want - got);
            if (r <= 0)
                MStream::ThrowOperatorError();
            got += r;
        }
        for (long long k = 0; k < want; ++k)
            p[(done + k) * 4 + 3] = chunk[k];
        done += want;
    }
    // Later frames store alpha relative to the first frame, not the previous one: 255 in the first
    // and 100 stored give 227. The inner bound copes with an incomplete last frame.
    if (frameRows > 0 && bitmap.Height > frameRows)
    {
        long long const frame = static_cast<long long>(frameRows) * bitmap.Width;
        for (long long start = frame; start < n; start += frame)
            for (long long j = 0; j < frame && start + j < n; ++j)
                p[(start + j) * 4 + 3] = static_cast<unsigned char>(p[(start + j) * 4 + 3] + p[j * 4 + 3] - 128);
    }
    bitmap.SetModified();
}

MBitmapRepository& MGlobalBitmapRepository()
{
    // Created on the first call and shared by all callers afterwards.
    static MBitmapRepository repository;
    return repository;
}

// ---------------------------------------------------------------------------
// MBitmapSet

namespace
{
// A skin definition names images inside its own folder: a separator or a
// parent step would reach outside it.
bool IsPlainName(MStringT<60> const& name)
{
    int const n = name.GetLength();
    for (int i = 0; i < n; ++i)
    {
        MChar const c = name[i];
        if (c == u'/' || c == u'\\' || c == 0)
            return false;
        // Two dots in a row are refused anywhere, so "a..b" fails as well.
        if (c == u'.' && i + 1 < n && name[i + 1] == u'.')
            return false;
    }
    return n > 0;
}
} // namespace

MBitmapSet::~MBitmapSet()
{
    Clear();
}

// Returns false when the name can't be found or loaded, which LoadGlobal takes as the end of a
// series. The given repository is searched before the global one.
bool MBitmapSet::LoadGlobalOne(MStringT<60> name, MBitmapRepository* repository, MColorizationSettings const& settings,
                               MStringT<60> const& folder)
{
    MBitmapRepository& global = MGlobalBitmapRepository();
    MBitmapOnDemand* found = repository != nullptr ? repository->Get(name) : nullptr;
    if (found == nullptr)
        found = global.Get(name);
    if (found == nullptr)
    {
        if (repository == nullptr || folder.GetLength() == 0 || !IsPlainName(name))
            return false;
        auto* item = new MBitmapOnDemand;
        try
        {
            // Stored without coloring, so that differently colored copies can share this one
            // source.
            item->Preload(MPathFormat<0>::AppendPath(folder, name), MColorizationSettings(), 0);
        }
        catch (MException const&)
        {
            delete item;
            return false;
        }
        repository->Add(name, item);
        found = item;
    }
    if (repository != nullptr && settings.HasEffect())
    {
        // The settings ID in the key gives each coloring its own entry, reused on later requests.
        MStringT<60> key = name;
        key << "#";
        key << settings.GetID();
        MBitmapOnDemand* copy = repository->Get(key);
        if (copy == nullptr)
            copy = global.Get(key);
        if (copy == nullptr)
        {
            copy = new MBitmapOnDemand;
            copy->copySource = found;
            copy->colorization = settings;
            // The size is copied now because GetBitmap of the set compares widths before the copy
            // is decoded.
            copy->bitmap.Width = found->bitmap.Width;
            copy->bitmap.Height = found->bitmap.Height;
            repository->Add(key, copy);
        }
        found = copy;
    }
    // Each new find goes to the front, so the last image of a series is examined first.
    variants.Insert(0, found);
    return true;
}

void MBitmapSet::LoadGlobal(MStringT<60> name, MBitmapRepository* repository, MColorizationSettings const& settings,
                            MStringT<60> const& folder)
{
    if (name.GetLength() == 0)
        return;
    if (!LoadGlobalOne(name, repository, settings, folder))
        return;
    // A name ending in digits N continues with N + 1, any other with 2.
    int end = name.GetLength();
    while (end > 0 && name[end - 1] >= u'0' && name[end - 1] <= u'9')
        --end;
    int next = 2;
    if (end < name.GetLength())
    {
        long long n = 0;
        for (int i = end; i < name.GetLength(); ++i)
            n = std::min<long long>(n * 10 + (name[i] - u'0'), 1000);
        if (n > 62)
            return;
        next = int(n) + 1;
    }
    // "knob" continues with "knob2" and "knob7" with "knob8", until the first number that fails.
    // Leading zeros are dropped, so "knob01" is followed by "knob2".
    MStringT<60> const base = name.GetSubString(0, end);
    for (; next <= 63; ++next)
    {
        MStringT<60> numbered = base;
        numbered << MStringT<24>(static_cast<long long>(next));
        if (!LoadGlobalOne(numbered, repository, settings, folder))
            return;
    }
}

void MBitmapSet::Insert(int index, MBitmapOnDemand& item, char owned)
{
    // An out-of-range index is moved to the nearest end. An owned item is also entered in
    // ownedCopies.
    variants.Insert(std::clamp(index, 0, variants.GetCount()), &item);
    if (owned)
        ownedCopies.Add(&item);
}

MBitmap* MBitmapSet::GetBitmap(int size, char allowHalf)
{
    int const count = variants.GetCount();
    if (count == 0)
        return nullptr;
    for (int i = 0; i < count; ++i)
    {
        MBitmapOnDemand* v = variants[i];
        int const w = v->bitmap.Width, h = v->bitmap.Height;
        // An image may be up to 2 pixels too narrow: width 30 serves size 32. The last variant is
        // accepted however small it is.
        if (w + 2 < size && i != count - 1)
            continue;
        if (w < 8)
            continue;
        // For size 34, a front image 64 wide qualifies, as 32 + 2 reaches 34. The half is put in
        // front for later calls, which may halve it again, and is not marked as owned because its
        // parent item holds it.
        if (allowHalf && i == 0 && w % 2 == 0 && h % 2 == 0 && w / 2 + 2 >= size)
        {
            MBitmapOnDemand& half = v->GetHalfSized();
            Insert(0, half, 0);
            return &half.bitmap;
        }
        return v->GetBitmap();
    }
    // Reached when the last variant is narrower than 8 pixels; it is still returned, so a set with
    // variants always yields one.
    return variants[count - 1]->GetBitmap();
}

void MBitmapSet::Clear()
{
    ownedCopies.Clear(false, true);
    variants.Clear(false, true);
}
