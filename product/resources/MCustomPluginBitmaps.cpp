/*
 * Registers the embedded images in the global bitmap repository, once per generation of the
 * globals, and leaves names already present alone.
 */
#include "resources/MCustomPluginBitmaps.h"

#include "artwork/MEmbeddedBitmaps.h"
#include "bitmap/MBitmapRepository.h"
#include "runtime/MGlobals.h"

namespace
{
// The globals' generation the images were registered under; 0: none yet.
int RegisteredGeneration = 0;
} // namespace

void LoadCustomPluginBitmaps()
{
    int const generation = MGlobalsInstance.GetGeneration();
    // A generation of 0 equals the initial marker, so it never counts as already registered and
    // the loop runs each time.
    if (RegisteredGeneration == generation && generation != 0)
        return;
    RegisteredGeneration = generation;
    MBitmapRepository& repository = MGlobalBitmapRepository();
    for (int i = 0; i < MEmbeddedBitmapRecordCount; ++i)
    {
        MEmbeddedBitmapRecord const& record = MEmbeddedBitmapRecords[i];
        MStringT<60> const name(record.name);
        if (repository.Get(name) == nullptr)
            repository.LoadBitmapMIMG(name, record.data, record.size);
    }
}
