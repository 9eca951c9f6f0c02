#pragma once

// The product's skin images, compiled into the program as MIMG records
// (artwork/MEmbeddedImageList.h names them), and their registration in the
// global bitmap repository, where skinned controls and the editor find
// them by name and decode each on its first paint.

// One embedded MIMG record.
struct MEmbeddedBitmapRecord
{
    char const* name;
    unsigned char const* data;
    int size;
};

// The records in the order of the list.
extern MEmbeddedBitmapRecord const* const MEmbeddedBitmapRecords;
extern int const MEmbeddedBitmapRecordCount;

// Registers every record in MGlobalBitmapRepository under its name, header
// only, once per process (later calls do nothing). GUI thread.
void MRegisterEmbeddedBitmaps();
