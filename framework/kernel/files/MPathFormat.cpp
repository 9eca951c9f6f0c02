/*
 * Turns path texts into the system's bytes and back, and takes paths apart, joins them and
 * compares them. The methods of MPathFormat mostly copy the text into a std::u16string, call one
 * of the free functions here and build a new text from the result. The work is on the text alone,
 * so no path has to exist; only Correct looks outside, at HOME and the working folder. Encode and
 * Decode belong together: a byte that Decode cannot read as UTF-8 becomes a unit that Encode turns
 * back into that byte.
 */
#include "files/MPathFormat.h"

#include <cerrno>
#include <algorithm>
#include <cstdlib>
#include <unistd.h>
#include <vector>

// The operations work on std::u16string copies of the units: paths are short,
// and one type-free body serves every caller.

namespace MPathText
{

std::string Encode(MStringBase const& path)
{
    // The bytes of a literal are taken as they stand, without going through UTF-16 units.
    if (char const* literal = path.GetLiteralText())
        return std::string(literal, size_t(path.GetLength()));
    MChar const* units = path.GetUnits();
    int const length = path.GetLength();
    std::string bytes;
    bytes.reserve(size_t(length) + 8);
    for (int i = 0; i < length; ++i)
    {
        unsigned u = char16_t(units[i]);
        if (u < 0x80)
        {
            bytes += char(u);
        }
        else if (u < 0x800)
        {
            // For example, U+00E9 gives 0xC3 (0xC0 | 3) and 0xA9 (0x80 | 0x29).
            bytes += char(0xC0 | (u >> 6));
            bytes += char(0x80 | (u & 0x3F));
        }
        else if (u >= 0xD800 && u <= 0xDBFF && i + 1 < length && char16_t(units[i + 1]) >= 0xDC00 &&
                 char16_t(units[i + 1]) <= 0xDFFF)
        {
            // Joins the two halves of a surrogate pair: 0xD83D 0xDE00 gives 0x10000 + 0xF400 +
            // 0x200 = 0x1F600, written as F0 9F 98 80. The low half is then skipped.
            unsigned c = 0x10000 + ((u - 0xD800) << 10) + (char16_t(units[i + 1]) - 0xDC00);
            ++i;
            bytes += char(0xF0 | (c >> 18));
            bytes += char(0x80 | ((c >> 12) & 0x3F));
            bytes += char(0x80 | ((c >> 6) & 0x3F));
            bytes += char(0x80 | (c & 0x3F));
        }
        else if (u >= 0xDC80 && u <= 0xDCFF)
        {
            bytes += char(u - 0xDC00); // a byte that was not UTF-8 when it was read
        }
        else
        {
            // A surrogate without its partner, outside the range above, also ends here as three
            // bytes. Decode refuses such a sequence and keeps its bytes one by one.
            bytes += char(0xE0 | (u >> 12));
            bytes += char(0x80 | ((u >> 6) & 0x3F));
            bytes += char(0x80 | (u & 0x3F));
        }
    }
    return bytes;
}

MStringT<60> Decode(std::string_view bytes)
{
    std::u16string units;
    units.reserve(bytes.size());
    size_t i = 0;
    while (i < bytes.size())
    {
        unsigned char const b = static_cast<unsigned char>(bytes[i]);
        if (b < 0x80)
        {
            units += char16_t(b);
            ++i;
            continue;
        }
        // The length, the smallest value and the payload of a sequence.
        int extra = b >= 0xF0 && b <= 0xF4 ? 3 : b >= 0xE0 && b <= 0xEF ? 2 : b >= 0xC2 && b <= 0xDF ? 1 : 0;
        // A byte that cannot start a sequence (0x80 to 0xC1, 0xF5 and above) has extra 0; its code
        // is then never used.
        unsigned code = extra == 3 ? b & 0x07u : extra == 2 ? b & 0x0Fu : b & 0x1Fu;
        // The last byte of the sequence must still lie in the text: E2 82 at the very end needs
        // index i + 2, so it is invalid.
        bool valid = extra > 0 && i + size_t(extra) < bytes.size();
        for (int k = 1; valid && k <= extra; ++k)
        {
            unsigned char const c = static_cast<unsigned char>(bytes[i + size_t(k)]);
            if ((c & 0xC0) != 0x80)
                valid = false;
            else
                code = code << 6 | (c & 0x3Fu);
        }
        if (valid)
        {
            // Refuses values written with more bytes than they need. E0 80 AF would give 0x2F, a
            // "/", and encoding that again would yield one byte instead of the three that were
            // read.
            unsigned const smallest = extra == 3 ? 0x10000 : extra == 2 ? 0x800 : 0x80;
            if (code < smallest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
                valid = false;
        }
        if (!valid)
        {
            // Byte 0xE9 becomes unit 0xDCE9, from which Encode gets 0xE9 back. Only one byte is
            // passed over, so the next one is tried as a start of its own.
            units += char16_t(0xDC00 + b);
            ++i;
            continue;
        }
        if (code >= 0x10000)
        {
            code -= 0x10000;
            units += char16_t(0xD800 + (code >> 10));
            units += char16_t(0xDC00 + (code & 0x3FF));
        }
        else
        {
            units += char16_t(code);
        }
        i += size_t(extra) + 1;
    }
    return FromUnits(units);
}

std::u16string Units(MStringBase const& text)
{
    int const length = text.GetLength();
    std::u16string units(size_t(length), u'\0');
    for (int i = 0; i < length; ++i)
        units[size_t(i)] = text[i];
    return units;
}

MStringT<60> FromUnits(std::u16string_view units)
{
    MStringT<60> text;
    if (units.empty())
        return text;
    int const length = int(units.size());
    text.PrepareToModifyAndResize(length);
    MChar* buffer = text.GetBuffer();
    for (int i = 0; i < length; ++i)
        buffer[i] = MChar(units[size_t(i)]);
    text.SetLength(length);
    return text;
}

} // namespace MPathText

namespace
{

using U16 = std::u16string;
using MPathText::FromUnits;
using MPathText::Units;

constexpr size_t None = U16::npos;

// The last separator: the last backslash if the text holds one anywhere,
// otherwise the last "/".
size_t LastSeparator(U16 const& path)
{
    size_t const backslash = path.rfind(u'\\');
    return backslash != None ? backslash : path.rfind(u'/');
}

// A path that ends in its separator has an empty file name.
U16 FileName(U16 const& path)
{
    size_t const separator = LastSeparator(path);
    return separator == None ? path : path.substr(separator + 1);
}

// The folders are cut off first, so "/a.b/c" has no extension. "a.tar.gz" gives "gz", and
// ".profile" gives "profile".
U16 Extension(U16 const& path)
{
    U16 const name = FileName(path);
    size_t const dot = name.rfind(u'.');
    return dot == None ? U16() : name.substr(dot + 1);
}

bool StartsWith(U16 const& text, std::u16string_view prefix)
{
    return text.size() >= prefix.size() && std::u16string_view(text).substr(0, prefix.size()) == prefix;
}

bool EndsWith(U16 const& text, std::u16string_view suffix)
{
    return text.size() >= suffix.size() && std::u16string_view(text).substr(text.size() - suffix.size()) == suffix;
}

// Puts name below path and resolves leading ".." pieces of name against path: "/a/b" and "../c"
// give "/a/c". A ".." further inside name stays as it is.
U16 Join(U16 path, U16 name)
{
    if (path == u"/" || path == u"\\")
    {
        if (name.empty())
            return path;
        if (name[0] == u'/')
            return name;
        return path + name;
    }
    if (path.empty())
        return name;
    if (name.empty() || name == u"/" || name == u"\\")
        return path;
    // The loop below relies on this final "/": its search for the parent starts just before it.
    if (path.back() != u'/')
        path += u'/';
    if (name[0] == u'/')
        name.erase(0, 1);
    // Stops at the root, so "/a" with "../../b" gives "/../b": the climb that is left over stays
    // in the text.
    while (path.size() > 1 && (StartsWith(name, u"../") || name == u".."))
    {
        // A path that is itself a climb keeps the further climbs.
        if (path == u"../" || EndsWith(path, u"/../"))
            break;
        name.erase(0, name.size() == 2 ? 2 : 3);
        size_t const parent = path.size() >= 2 ? path.rfind(u'/', path.size() - 2) : None;
        if (parent == None)
        {
            // The only folder of a relative path is used up: "a" with "../../b" gives "../b".
            path.clear();
            break;
        }
        path.erase(parent + 1);
    }
    return path + name;
}

// Pieces between "/" separators: a leading "/" gives an empty first piece,
// doubled separators an empty piece, a trailing "/" no piece.
std::vector<U16> Pieces(U16 const& text)
{
    std::vector<U16> pieces;
    size_t start = 0;
    while (start < text.size())
    {
        size_t const end = text.find(u'/', start);
        if (end == None)
        {
            pieces.push_back(text.substr(start));
            break;
        }
        pieces.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return pieces;
}

U16 WorkingFolder(bool& known)
{
    std::vector<char> buffer(256);
    for (;;)
    {
        if (getcwd(buffer.data(), buffer.size()) != nullptr)
        {
            known = true;
            return MPathText::Units(MPathText::Decode(buffer.data()));
        }
        // Only a buffer that is too small is worth another try, with doubled size up to 1 MiB; any
        // other failure leaves the folder unknown.
        if (errno != ERANGE || buffer.size() >= (1u << 20))
        {
            known = false;
            return U16();
        }
        buffer.resize(buffer.size() * 2);
    }
}

// Makes a path absolute with "/" separators. One trailing "/" is dropped; "." and ".." pieces and
// doubled separators inside the path are kept.
U16 Correct(U16 path)
{
    if (path.empty())
        return u"/";
    for (char16_t& u : path)
        if (u == u'\\')
            u = u'/';
    // The size test keeps the root "/" from becoming empty, which the path[0] below could not
    // bear.
    if (path.size() > 1 && path.back() == u'/')
        path.pop_back();
    if (path[0] == u'/')
        return path;
    if (path[0] == u'~')
    {
        path.erase(0, 1);
        char const* home = std::getenv("HOME");
        if (home == nullptr)
            return path;
        // With HOME as "/home/user", "~/a" becomes "/home/user/a".
        return MPathText::Units(MPathText::Decode(home)) + path;
    }
    bool known = false;
    U16 folder = WorkingFolder(known);
    // A working folder that is gone or unreadable leaves the path relative:
    // the system then resolves it as it would have, rather than against "/".
    if (!known || folder.empty())
        return path;
    folder = Correct(folder);
    // The root is the one corrected folder that still ends in "/"; without the test, "a" would
    // become "//a" there.
    if (folder.back() != u'/')
        folder += u'/';
    return folder + path;
}

// Text equality of the system: ASCII case and diacritics ignored.
bool Same(U16 const& a, U16 const& b)
{
    return MStringBase::CompareStrings(FromUnits(a), 0, FromUnits(b), 0, 0x7fffffff) == 0;
}

} // namespace

template <int N>
MStringT<60> MPathFormat<N>::GetCorrectPath(MStringT<60> path)
{
    return FromUnits(Correct(Units(path)));
}

template <int N>
MStringT<60> MPathFormat<N>::ExtractFileName(MStringT<60> const& path)
{
    return FromUnits(FileName(Units(path)));
}

template <int N>
MStringT<60> MPathFormat<N>::ExtractFileNameNoExt(MStringT<60> const& path)
{
    U16 name = FileName(Units(path));
    size_t const dot = name.rfind(u'.');
    if (dot != None)
        name.erase(dot);
    return FromUnits(name);
}

template <int N>
MStringT<60> MPathFormat<N>::ExtractExtension(MStringT<60> const& path)
{
    return FromUnits(Extension(Units(path)));
}

template <int N>
MStringT<60> MPathFormat<N>::ExtractPath(MStringT<60> const& path)
{
    U16 const units = Units(path);
    size_t const separator = LastSeparator(units);
    // A separator at index 0 would leave an empty text, so "/a" gives "/". A bare name without any
    // folder gives "/" too.
    if (separator == None || separator == 0)
        return MStringT<60>("/");
    return FromUnits(units.substr(0, separator));
}

template <int N>
MStringT<60> MPathFormat<N>::ExtractFilePathNoExt(MStringT<60> const& path)
{
    U16 units = Units(path);
    U16 const extension = Extension(units);
    // Past this test there is a dot before the extension, which the extra 1 below removes:
    // "/a/b.wav" is cut to 8 - 3 - 1 = 4 units, "/a/b". A name that ends in a dot comes back
    // unchanged.
    if (extension.empty())
        return path;
    units.erase(units.size() - extension.size() - 1);
    return FromUnits(units);
}

template <int N>
MStringT<60> MPathFormat<N>::ChangeExtension(MStringT<60> path, MStringT<60> const& extension)
{
    U16 units = Units(path);
    size_t separator = LastSeparator(units);
    if (separator == None)
        separator = 0;
    size_t const dot = units.rfind(u'.');
    // A dot before the separator belongs to a folder: "/a.b/c" with "wav" gives "/a.b/c.wav". The
    // dot is written here, so extension comes without one.
    if (dot == None || dot < separator)
        units += u'.';
    else
        units.erase(dot + 1);
    return FromUnits(units + Units(extension));
}

template <int N>
MStringT<60> MPathFormat<N>::AppendExtension(MStringT<60> path, MStringT<60> const& extension)
{
    // Adds to an extension that is already there: "a.wav" with "bak" gives "a.wav.bak".
    path << "." << extension;
    return path;
}

template <int N>
MStringT<60> MPathFormat<N>::AppendPath(MStringT<60> path, MStringT<60> name)
{
    return FromUnits(Join(Units(path), Units(name)));
}

// Gives the way from base to path: "/a/b/c" seen from "/a/d/e" shares the empty first piece and
// "a", climbs twice for "d" and "e", and becomes "../../b/c". Both are compared piece by piece as
// they stand, so callers correct them first, as GetFileList does.
template <int N>
MStringT<60> MPathFormat<N>::GetRelativePath(MStringT<60> const& path, MStringT<60> const& base)
{
    U16 const target = Units(path);
    U16 const from = Units(base);
    if (Same(target, from))
        return MStringT<60>();
    if (from.empty() || from == u"/")
        return path;
    std::vector<U16> const targetPieces = Pieces(target);
    std::vector<U16> const basePieces = Pieces(from);
    size_t const limit = std::min(targetPieces.size(), basePieces.size());
    size_t common = 0;
    while (common < limit && Same(targetPieces[common], basePieces[common]))
        ++common;
    // Two absolute paths share at least the empty first piece, so nothing in common means that at
    // least one path is relative; path is then returned whole.
    if (common == 0)
        return path;
    U16 result;
    // Join keeps a climb that follows a climb, so the pieces add up to "../.." instead of
    // cancelling out.
    for (size_t i = common; i < basePieces.size(); ++i)
        result = Join(result, u"..");
    for (size_t i = common; i < targetPieces.size(); ++i)
        result = Join(result, targetPieces[i]);
    return FromUnits(result);
}

// The members are defined in this source file, so this is the one instance other code can link to;
// Path in MFileInternals.h names it.
template class MPathFormat<0>;
