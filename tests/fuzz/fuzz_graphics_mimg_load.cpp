// Fuzz target: the MIMG reader (header, zlib pixels, JPEG windows and the alpha plane) and the header-only size read, over bytes as they come from skin folders and
// presets. Reading must stay inside the bytes, allocate no more than the
// bitmap bound and raise only MException.
#include "FuzzImageCheck.h"
#include "FuzzInput.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput::Input input(data, size);
    FuzzImageCheck::Run([&](MBitmap& bitmap) { bitmap.LoadMIMG(input.stream); });
    FuzzInput::Input again(data, size);
    MBitmap measured;
    try
    {
        measured.LoadMIMGSize(again.stream);
        if (measured.Pixels != nullptr || measured.Width < 0 || measured.Height < 0)
            std::abort();
    }
    catch (MException const&)
    {
    }
    return 0;
}
