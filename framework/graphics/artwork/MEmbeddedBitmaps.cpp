/*
 * Expands the one image list twice, into extern declarations and into a table of name, data and
 * size, then hands each table row to the global bitmap repository on the first registration call.
 */
#include "artwork/MEmbeddedBitmaps.h"

#include "artwork/MEmbeddedImageList.h"
#include "bitmap/MBitmapRepository.h"

// The generated records (tools/embed_bytes.py): MSkinImage_<name> and its
// size MSkinImage_<name>Size.
#define MEMBEDDED_DECLARE(name, width, height)                                                                         \
    extern unsigned char const MSkinImage_##name[];                                                                    \
    extern int const MSkinImage_##name##Size;
MSKIN_IMAGES(MEMBEDDED_DECLARE)
#undef MEMBEDDED_DECLARE

namespace
{
#define MEMBEDDED_RECORD(name, width, height) {#name, MSkinImage_##name, MSkinImage_##name##Size},
// The sizes are extern constants, so this table may be filled only during dynamic initialization;
// a static constructor elsewhere could read it too early.
MEmbeddedBitmapRecord const Records[] = {MSKIN_IMAGES(MEMBEDDED_RECORD)};
#undef MEMBEDDED_RECORD
} // namespace

MEmbeddedBitmapRecord const* const MEmbeddedBitmapRecords = Records;
int const MEmbeddedBitmapRecordCount = static_cast<int>(sizeof Records / sizeof Records[0]);

void MRegisterEmbeddedBitmaps()
{
    static bool registered = false;
    if (registered)
        return;
    // Set before the loop, so if a load throws, later calls do not resume with the remaining
    // records.
    registered = true;
    for (MEmbeddedBitmapRecord const& record : Records)
        MGlobalBitmapRepository().LoadBitmapMIMG(MStringT<60>(record.name), record.data, record.size);
}
