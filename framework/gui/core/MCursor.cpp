/*
 * Empties a cursor: attached objects go first, then the picture.
 */
#include "core/MCursor.h"

#include "bitmap/MBitmap.h"

MCursor::~MCursor()
{
    Clear();
}

void MCursor::Clear()
{
    Tags.Clear();
    MBitmap* const image = Image;
    Image = nullptr;
    delete image;
}
