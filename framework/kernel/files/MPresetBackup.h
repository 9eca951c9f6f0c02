#pragma once

#include "streams/MStream.h"
#include "text/MString.h"

class MStringList;

// The preset backup: every preset database file directly inside a data
// folder packed into one large resource library (extension "presetbackup",
// definition root "PresetBackup", one "file" element per database with its
// plain file name as "path", entries and definition compressed with zlib on
// the shared thread pool), and the restore that writes such a container back
// into a folder. Restoring writes only preset databases at the top of the
// target folder: entries whose path is not a bare name ending in ".presets"
// or "presets.xml" (a path with a separator, an absolute one, ".", "..",
// any other file of the folder) are skipped, and so are entries whose name
// is a symbolic link already in the folder (nothing is written through a
// link). Each file is
// replaced whole, only once its entry has been read completely, under the
// file's lock (MFileLock), which the preset managers' changes take as well.
//
// Stateless; any thread may call, but one backup or restore of a folder at a
// time.
class MPresetBackup
{
public:
    static char const* const FileExt;  // "presetbackup"
    static char const* const RootName; // "PresetBackup"
    static constexpr int CompileFlags = 3;

    // The names of the files directly inside folder whose names end in
    // ".presets" (the databases) or "presets.xml" (their former names), case
    // and diacritics ignored, in the order found.
    static void FindPresetFiles(MStringT<60> const& folder, MStringList& names);

    // Writes the backup of folder's preset files to output (from its current
    // position); returns the number of files packed.
    static int Create(MStringT<60> const& folder, MStream& output);
    // The same into the file at path, which is replaced only when complete.
    static int Create(MStringT<60> const& folder, MStringT<60> const& path);

    // Writes every "file" entry of the backup at path into folder; returns
    // the number written. Entries with unsafe paths are skipped. A backup
    // with an entry larger than MXmlItem::MaxDocumentBytes is refused with
    // "The document is too large to load." before anything is written. A
    // file whose lock another program holds too long ends the restore with
    // MFileLock's message; the files written before it stay.
    static int Restore(MStringT<60> const& path, MStringT<60> const& folder);

    // Whether a restore writes an entry of that path: a safe path that is a
    // bare name (no separator, not "." or "..") ending in ".presets" or
    // "presets.xml" (case and diacritics ignored), as FindPresetFiles keeps.
    static bool IsDatabaseEntryName(MStringT<60> const& path);
    // Whether an entry's path stays inside the folder it is restored to: not
    // empty, not absolute (nor "~"), no ".." component.
    static bool IsSafeEntryPath(MStringT<60> const& path);
};
