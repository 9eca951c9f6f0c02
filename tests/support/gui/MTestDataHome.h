#pragma once

#include <string>
#include <vector>

// A data home of its own for the life of the object: HOME and the XDG
// data, config and cache folders point into a fresh temporary folder and
// the well-known-folder table is composed again from them, so that what a
// test's windows write (window state, GPU and style settings) stays out of
// the user's folders and out of the next test. Everything is put back and
// removed at the end. One at a time: it changes the process's environment.
class MTestDataHome
{
public:
    // The temporary folder's name begins with prefix ("drift-gui").
    explicit MTestDataHome(char const* prefix = "drift-gui");
    ~MTestDataHome();
    MTestDataHome(MTestDataHome const&) = delete;
    MTestDataHome& operator=(MTestDataHome const&) = delete;

    std::string const& Root() const { return root; }
    // The user's data folder of the program, and a file in it.
    std::string Data() const { return root + "/data/Tarvolin"; }
    std::string Data(std::string const& name) const { return Data() + "/" + name; }

private:
    struct Saved
    {
        char const* name;
        bool set;
        std::string value;
    };
    std::vector<Saved> saved;
    std::string root;
};
