// Fuzz target: the large resource library on arbitrary bytes: the tail,
// the (compressed) definition, and every "file" entry read to its end.
// Raises only MException; an entry yields no more than its stated size.
#include "FuzzInput.h"
#include "resources/MLargeResourceLibrary.h"
#include "runtime/MException.h"

#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput::Input input(data, size);
    MLargeResourceLibrary library;
    try
    {
        library.Load(input.stream);
    }
    catch (MException const&)
    {
        return 0;
    }
    unsigned char block[4096];
    MXmlItem::IteratorRecursive walk;
    walk.Reset(library);
    int entries = 0;
    while (++walk && entries < 64)
    {
        if (walk->GetName() != MStringT<60>(MLargeResourceLibrary::FileItemName))
            continue;
        ++entries;
        try
        {
            std::unique_ptr<MLargeResourceLibrary::MLoader> loader(library.GetFile(*walk));
            long long total = 0;
            // Entries may state any size: read at most the bound.
            for (long long got; total <= FuzzInput::Bound && (got = loader->GetStream().Read(block, sizeof block)) > 0;)
                total += got;
            if (total > loader->GetSize())
                __builtin_trap();
        }
        catch (MException const&)
        {
        }
    }
    return 0;
}
