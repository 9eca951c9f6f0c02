#pragma once

#include "text/MString.h"

// The product's editor bitmaps, MIMG images registered by name in the
// process-wide bitmap repository before the first editor is built. The
// names are what the product definition's GUI elements ask for.
struct MCustomPluginBitmap
{
    char const* name;
    int width;
    int height;
    // The embedded MIMG image; null (size 0) until the image sources are in
    // the tree, and such an entry is skipped.
    unsigned char const* data;
    int size;
};

constexpr int MCustomPluginBitmapCount = 29;
extern MCustomPluginBitmap const MCustomPluginBitmaps[MCustomPluginBitmapCount];

// The repository's MIMG registration (MBitmapRepository::LoadBitmapMIMG of
// the globals' repository), set by the graphics layer; a corrupt image
// throws. Null registers nothing.
extern void (*MCustomPluginBitmapLoader)(MStringT<60> const& name, void const* data, int size);

// Registers every bitmap of the table in table order, once per life of the
// globals: a load that threw is tried again by the next editor, and globals
// rebuilt after the last module went get the bitmaps again. Passes the
// repository's exception on. Main thread (where editors are made); no lock.
void LoadCustomPluginBitmaps();
// The same over any table (the product's is MCustomPluginBitmaps); the
// once-per-globals mark is shared.
void LoadCustomPluginBitmaps(MCustomPluginBitmap const* table, int count);
