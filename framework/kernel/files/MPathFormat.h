#pragma once

#include "text/MString.h"

#include <string>
#include <string_view>

// Path texts taken apart and put together: file name, folder, extension,
// joining with "../" resolution, relative paths, and the absolute corrected
// form that every file-system call receives. Works on text alone; only
// GetCorrectPath looks at the environment ("HOME") and the working folder.
// Never constructed; every member is static, keeps no state and may run on
// any thread. The separator is "/"; the splitting operations also accept a
// backslash. Only MPathFormat<0> exists.
template <int N>
class MPathFormat
{
public:
    MPathFormat() = delete;

    // Absolute form: "" gives "/", backslashes become "/", one trailing "/"
    // goes, "~" is replaced by $HOME, a relative path is put below the
    // working folder. Nothing else is normalised.
    static MStringT<60> GetCorrectPath(MStringT<60> path);

    static MStringT<60> ExtractFileName(MStringT<60> const& path);
    static MStringT<60> ExtractFileNameNoExt(MStringT<60> const& path);
    static MStringT<60> ExtractExtension(MStringT<60> const& path);
    // The folder part without its final separator; "/" when there is none.
    static MStringT<60> ExtractPath(MStringT<60> const& path);
    static MStringT<60> ExtractFilePathNoExt(MStringT<60> const& path);

    static MStringT<60> ChangeExtension(MStringT<60> path, MStringT<60> const& extension);
    static MStringT<60> AppendExtension(MStringT<60> path, MStringT<60> const& extension);
    // Joins name to the folder path; leading "../" steps of the name climb
    // out of the path (up to the root, or not at all past a "../" of the path).
    static MStringT<60> AppendPath(MStringT<60> path, MStringT<60> name);
    // path as seen from the folder base ("../b/c"); "" when both are equal.
    static MStringT<60> GetRelativePath(MStringT<60> const& path, MStringT<60> const& base);
};

extern template class MPathFormat<0>;

// The bytes that name a path to the operating system and back. Paths travel
// as UTF-8; a literal text goes as its own bytes. File names on Linux may be
// any bytes, so a byte that is not part of valid UTF-8 is carried as the unit
// U+DC00 + byte and written back as that byte: every name read from a folder
// can be passed back unchanged.
namespace MPathText
{
std::string Encode(MStringBase const& path);
MStringT<60> Decode(std::string_view bytes);
// Units of a text (literal bytes widened as the text type does).
std::u16string Units(MStringBase const& text);
MStringT<60> FromUnits(std::u16string_view units);
} // namespace MPathText
