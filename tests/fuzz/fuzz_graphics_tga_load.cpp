// Fuzz target: the TGA reader, colour maps kept as palettes and expanded, over bytes as they come from skin folders and
// presets. Reading must stay inside the bytes, allocate no more than the
// bitmap bound and raise only MException.
#include "FuzzImageCheck.h"
#include "FuzzInput.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput::Input input(data, size);
    FuzzImageCheck::Run([&](MBitmap& bitmap) { bitmap.LoadTGA(input.stream, 0); });
    FuzzInput::Input again(data, size);
    FuzzImageCheck::Run([&](MBitmap& bitmap) { bitmap.LoadTGA(again.stream, 1); });
    return 0;
}
