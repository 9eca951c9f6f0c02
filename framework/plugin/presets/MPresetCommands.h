#pragma once

#include "text/MString.h"

class MPresetCommandUI;
class MPresetManager;
class MXmlItem;

// The preset window's commands that move presets between the database and
// files, headless: each runs against the window's MPresetCommandUI, on the
// manager's database, and goes on from the answers of its windows when
// they close (a command may end before its windows have): those callbacks
// keep manager and ui by reference, as the window holding both outlives
// every answer it delivers. The folder a command works on is the tree's
// selected folder, else the root. Changes of the database go through its
// change protocol: the questions first, then the lock and the stamp test;
// a database another instance changed since it was shown is read again and
// the command refused (StaleMessage), nothing applied. Main thread.
class MPresetCommands
{
public:
    // Shown when the database changed on disk since the window showed it.
    static char const* const StaleMessage;

    // Every preset database file of the user data folder into one backup
    // container ("presetbackup"), and a backup written back into it.
    static void Backup(MPresetManager& manager, MPresetCommandUI& ui);
    static void BackupRestore(MPresetManager& manager, MPresetCommandUI& ui);
    // The folder's element into a folder export file ("mpresets").
    static void ExportDirectory(MPresetManager& manager, MPresetCommandUI& ui);
    // A folder export file into the folder: replacing its contents or added
    // next to its presets (Merge), with an optional text put in front of
    // every imported preset's information.
    static void ImportDirectory(MPresetManager& manager, MPresetCommandUI& ui);
    // Every folder export file below a chosen folder added with categories.
    static void ImportDirectoryAll(MPresetManager& manager, MPresetCommandUI& ui);
    // The presets below the folder counted by the author of their
    // information, onto the clipboard and shown.
    static void AuthorReport(MPresetManager& manager, MPresetCommandUI& ui);
    // The online exchange's buttons: they exchange nothing and only rebuild
    // the tree (Submit only while a preset row is selected).
    static void OnlinePresetExchange(MPresetManager& manager, MPresetCommandUI& ui);
    static void OnlinePresetExchangeDownload(MPresetManager& manager, MPresetCommandUI& ui);

    // The author report's text for the presets below folder.
    static MStringT<60> GetAuthorReport(MXmlItem& folder);
};
