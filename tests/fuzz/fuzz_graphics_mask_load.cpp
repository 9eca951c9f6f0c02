// Fuzz target: the "MASK" reader over bytes as they come from style
// resources, through both forms of MAlphaMask::Load (raw only, and zlib
// then raw). Loading must stay inside the bytes and raise only MException;
// a failed load leaves the mask as it was, and a loaded mask holds exactly
// Width x Height bytes with its clip over the whole of it.
#include "FuzzInput.h"
#include "FuzzStore.h"
#include "mask/MAlphaMask.h"
#include "runtime/MException.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace FuzzGraphicsMaskLoad
{
std::vector<unsigned char> Snapshot(MAlphaMask const& mask)
{
    std::vector<unsigned char> bytes(std::size_t(mask.Width) * std::size_t(mask.Height));
    if (!bytes.empty())
        std::memcpy(bytes.data(), mask.Coverage, bytes.size());
    return bytes;
}

void Check(MAlphaMask& mask)
{
    bool const empty = mask.Coverage == nullptr;
    if (empty != (mask.Width == 0 || mask.Height == 0) || mask.Width < 0 || mask.Height < 0)
        std::abort();
    if (static_cast<long long>(mask.Width) * mask.Height > MBaseBitmap::MaximumPixels)
        std::abort();
    if (mask.ClipRect != MRectT<int>(0, 0, mask.Width - 1, mask.Height - 1))
        std::abort();
    // The store is as long as the size says; small masks also go through
    // the coloured bitmap and a resize.
    std::size_t const count = std::size_t(mask.Width) * std::size_t(mask.Height);
    FuzzStore::CheckReadable(mask.Coverage, count);
    if (count <= 4096)
    {
        std::uint32_t sum = 0;
        for (std::size_t i = 0; i < count; ++i)
            sum += mask.Coverage[i];
        MBitmap& bitmap = mask.GetBitmap(MColor(1, 2, 3, std::uint8_t(sum)));
        if (bitmap.Width != mask.Width || bitmap.Height != mask.Height)
            std::abort();
        MAlphaMask sized;
        sized.CreateSized(mask, MVector2DT<int>(mask.Width + 3, (mask.Height + 1) / 2), int(sum % 3));
    }
}
} // namespace FuzzGraphicsMaskLoad

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace FuzzGraphicsMaskLoad;
    // An exact-size copy, so that any read past the input is caught.
    FuzzInput::Input exact(data, size);
    int const length = size > 0x7FFFFFFF ? 0x7FFFFFFF : int(size);
    for (char compressed : {char(0), char(1)})
    {
        MAlphaMask mask;
        mask.Create(MVector2DT<int>(3, 2));
        mask.Fill(7);
        std::vector<unsigned char> const before = Snapshot(mask);
        try
        {
            mask.Load(exact.bytes, length, compressed);
        }
        catch (MException const&)
        {
            if (mask.Width != 3 || mask.Height != 2 || Snapshot(mask) != before)
                std::abort();
            continue;
        }
        Check(mask);
    }
    return 0;
}
