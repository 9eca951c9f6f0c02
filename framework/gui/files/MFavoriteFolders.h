#pragma once

#include "text/MString.h"

class MStringList;

// The user's favourite folders: the file "FavouritePaths.xml" at the top
// of the per-user data folder, shared by every folder tree and every
// plug-in instance of the user. A text XML document (UTF-8, with the
// declaration) whose top element ("FavouritePaths" when created; any name
// is read) holds one "Path" element per favourite, its text the folder's
// full path, in the order they were added; other children are kept.
// Nothing is cached: each call reads the file, and each change reads,
// changes and writes it whole while holding the file's lock, so that two
// instances changing it at once do not lose each other's change. Main
// thread; never holds the lock across a window.
class MFavoriteFolders
{
public:
    // The file's path.
    static MStringT<60> GetFilePath();
    // The favourites in the file's order; none when the file is missing or
    // unreadable (never throws).
    static void Read(MStringList& paths);
    // Appends path (a file that cannot be read is started afresh); throws
    // MException when the file cannot be written.
    static void Add(MStringT<60> const& path);
    // Removes the first favourite equal to path and answers whether there
    // was one (the file is written only then); throws MException when the
    // file cannot be read or written.
    static bool Remove(MStringT<60> const& path);
};
