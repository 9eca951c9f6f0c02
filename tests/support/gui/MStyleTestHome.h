#pragma once

#include <string>
#include <vector>

#include "support/gui/MTestDataHome.h"

// A data home of its own for style tests and benchmarks: HOME and the XDG
// data, config and cache folders point into a fresh temporary folder, the
// well-known-folder table is composed again from them, and the font system
// runs on it. The global "Fonts" folder holds copies of Fonts (the system
// font list when not empty); with OwnFontConfig, fontconfig reads a
// configuration of its own whose only folder holds copies of
// FontConfigFonts (empty: fontconfig knows no font); otherwise the
// machine's fontconfig stays. Everything is put back and removed at the
// end. One at a time: it changes the process's environment.
class MStyleTestHome
{
public:
    struct Options
    {
        std::vector<std::string> Fonts;
        std::vector<std::string> FontConfigFonts;
        bool OwnFontConfig = true;
    };

    explicit MStyleTestHome(Options const& options);
    ~MStyleTestHome();
    MStyleTestHome(MStyleTestHome const&) = delete;
    MStyleTestHome& operator=(MStyleTestHome const&) = delete;

    std::string const& Root() const { return home.Root(); }
    std::string const& FontsFolder() const { return fonts; }

private:
    // HOME and the XDG folders; the font settings below go over them and
    // are put back first.
    MTestDataHome home{"drift-styles"};
    struct Saved
    {
        char const* name;
        bool set;
        std::string value;
    };
    std::vector<Saved> saved;
    std::string fonts;
};
