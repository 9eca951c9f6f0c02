#pragma once

#include <string>

// The operating system's well-known folders, as absolute UTF-8 paths without a
// trailing "/". On Linux these follow the XDG base-directory and user-dirs
// conventions; every answer is read from the environment at the moment of the
// call (nothing is cached), so callers that want one answer per process keep
// it themselves. An answer may name a folder that does not exist yet; nothing
// here creates folders. Stateless: any thread may call.
struct MPlatformFolders
{
    // $HOME, else the home folder of the user's account, else "".
    static std::string Home();

    // Per-user application data: $XDG_DATA_HOME, else ~/.local/share.
    static std::string UserData();

    // Machine-wide application data: the first absolute entry of
    // $XDG_DATA_DIRS, else /usr/local/share. Usually read-only for the user.
    static std::string GlobalData();

    // Per-user state (logs and the like): $XDG_STATE_HOME, else ~/.local/state.
    static std::string State();

    // The user's folders: $XDG_<KEY>_DIR from the environment, else from the
    // user-dirs.dirs file of $XDG_CONFIG_HOME (or ~/.config), else the home
    // folder followed by the conventional name.
    static std::string Documents();
    static std::string Desktop();
    static std::string Downloads();
    static std::string Music();
    static std::string Videos();
    static std::string Pictures();

    // Documents shared by every user: the machine-wide data folder.
    static std::string SharedDocuments();

    // System folders.
    static std::string Applications();  // /usr/share/applications
    static std::string SystemLibrary(); // /usr/lib
    static std::string Fonts();         // /usr/share/fonts
    static std::string Users();         // /home
    static std::string Volumes();       // where removable volumes are mounted
};
