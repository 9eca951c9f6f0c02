// Fuzz target: the PNG reader (libpng behind one jump scope), over bytes as they come from skin folders and
// presets. Reading must stay inside the bytes, allocate no more than the
// bitmap bound and raise only MException.
#include "FuzzImageCheck.h"
#include "FuzzInput.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput::Input input(data, size);
    FuzzImageCheck::Run([&](MBitmap& bitmap) { bitmap.LoadPNG(input.stream); });
    return 0;
}
