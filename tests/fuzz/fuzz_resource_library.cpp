// Fuzz target: the resource library on arbitrary bytes, loaded in place
// and copied, with every item read to its end. Loading and reading raise
// only MException; nothing is read outside the input.
#include "FuzzInput.h"
#include "resources/MResourceLibrary.h"
#include "runtime/MException.h"

namespace
{
void ReadItems(MResourceLibrary& library)
{
    unsigned char block[4096];
    for (int i = 0; i < library.GetItemCount(); ++i)
    {
        try
        {
            MStream& item = library.GetItem(i).GetStream();
            while (item.Read(block, sizeof block) > 0)
            {
            }
        }
        catch (MException const&)
        {
        }
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput::Input input(data, size);
    {
        MResourceLibrary borrowed;
        try
        {
            borrowed.Load(input.stream);
            ReadItems(borrowed);
        }
        catch (MException const&)
        {
        }
    }
    input.stream.Seek(0, MStream::FromStart);
    MResourceLibrary owned;
    try
    {
        owned.Load(static_cast<MStream&>(input.stream));
        ReadItems(owned);
    }
    catch (MException const&)
    {
    }
    return 0;
}
