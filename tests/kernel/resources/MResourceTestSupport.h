#pragma once

// Byte fixtures of resource libraries, shared by the library and module tests.

#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "runtime/MException.h"
#include "streams/MCompressionStream.h"
#include "xml/MXmlLoadBounds.h"
#include "files/MPathFormat.h"
#include "streams/MStream.h"
#include "streams/MMemoryStream.h"
#include "text/MString.h"
#include "xml/MXmlItem.h"

namespace ResourceTest
{

using Bytes = std::vector<unsigned char>;

inline void PutWord(Bytes& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

inline Bytes StreamBytes(MMemoryStream& s)
{
    return Bytes(s.GetData(), s.GetData() + s.GetSize());
}

// One resource element of a definition.
struct Resource
{
    char const* id;
    int offset;
    int size;
    int compressed; // -1: no attribute
};

// A definition tree "Library" / "resources" / "resource"... as compressed MBX.
inline Bytes Definition(std::vector<Resource> const& resources, char const* listName = "resources")
{
    MXmlItem root(MStringT<60>("Library"));
    MXmlItem* list = root.AddSubItem(MStringT<60>(listName));
    for (Resource const& r : resources)
    {
        MXmlItem* e = list->AddSubItem(MStringT<60>("resource"));
        e->SetAttribute(MStringT<60>("id"), MVariant(MStringT<60>(r.id)));
        e->SetAttribute(MStringT<60>("offset"), MVariant(r.offset));
        e->SetAttribute(MStringT<60>("size"), MVariant(r.size));
        if (r.compressed >= 0)
            e->SetAttribute(MStringT<60>("compressed"), MVariant(r.compressed));
    }
    MMemoryStream out;
    root.SaveMBX(out, 1);
    return StreamBytes(out);
}

// Header (0, D, N), definition, data.
inline Bytes Library(Bytes const& definition, std::string const& data, std::uint32_t first = 0)
{
    Bytes out;
    PutWord(out, first);
    PutWord(out, static_cast<std::uint32_t>(definition.size()));
    PutWord(out, static_cast<std::uint32_t>(data.size()));
    out.insert(out.end(), definition.begin(), definition.end());
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

inline std::string Message(MException const& e)
{
    MStringT<60> const& m = e.GetMessage();
    std::string out;
    for (int i = 0; i < m.GetLength(); ++i)
        out += static_cast<char>(static_cast<char16_t>(m[i]) < 0x80 ? static_cast<char16_t>(m[i]) : '?');
    return out;
}

inline std::string Plain(MStringT<60> const& m)
{
    std::string out;
    for (int i = 0; i < m.GetLength(); ++i)
        out += static_cast<char>(static_cast<char16_t>(m[i]) < 0x80 ? static_cast<char16_t>(m[i]) : '?');
    return out;
}

// A folder of the test's own (tests run in parallel processes), removed at
// the end of the test.
class TempFolder
{
public:
    TempFolder()
    {
        auto const* info = ::testing::UnitTest::GetInstance()->current_test_info();
        Root = std::filesystem::temp_directory_path() /
               (std::string("drift-") + info->test_suite_name() + "-" + info->name() + "-" + std::to_string(getpid()));
        std::filesystem::remove_all(Root);
        std::filesystem::create_directories(Root);
    }
    ~TempFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(Root, ignored);
    }

    std::string Path(std::string const& relative) const { return (Root / relative).string(); }
    MStringT<60> Text(std::string const& relative = "") const
    {
        return MPathText::Decode(relative.empty() ? Root.string() : Path(relative));
    }

    void Write(std::string const& relative, Bytes const& bytes) const
    {
        std::filesystem::path target = Root / relative;
        std::filesystem::create_directories(target.parent_path());
        std::ofstream out(target, std::ios::binary);
        out.write(reinterpret_cast<char const*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    void Write(std::string const& relative, std::string const& text) const
    {
        Write(relative, Bytes(text.begin(), text.end()));
    }
    Bytes Read(std::string const& relative) const
    {
        std::ifstream in(Root / relative, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    std::filesystem::path Root;
};

// Lowers the document bound for one test, so that data past it stays small
// enough to build quickly; the behaviour past the bound is the same at any
// size.
class LoweredDocumentBound
{
public:
    explicit LoweredDocumentBound(long long bound)
        : saved(MLibraryInternals::MXmlLoadBounds::documentBytes.exchange(bound))
    {
    }
    ~LoweredDocumentBound() { MLibraryInternals::MXmlLoadBounds::documentBytes = saved; }

private:
    long long saved;
};

// n zero bytes compressed with zlib (scrambled when asked) or bzip2: a
// small block that inflates to much more.
inline Bytes Bomb(long long n, bool bzip, bool scramble = false)
{
    MMemoryStream out;
    std::vector<unsigned char> zeros(1 << 16, 0);
    auto feed = [&](MStream& compressor)
    {
        for (long long left = n; left > 0; left -= static_cast<long long>(zeros.size()))
            compressor.Write(zeros.data(), left < static_cast<long long>(zeros.size()) ? left : zeros.size());
    };
    if (bzip)
    {
        MBZIPStream b;
        b.Reset(&out, 1, 100);
        feed(b);
        b.Finalize();
        b.Close();
    }
    else
    {
        MZLibStream z;
        z.Reset(&out, 1, 100);
        z.SetScramble(scramble);
        feed(z);
        z.Finalize();
        z.Close();
    }
    return StreamBytes(out);
}

// The message of the MException that body throws; "" when none.
inline std::string ErrorText(auto&& body)
{
    try
    {
        body();
    }
    catch (MException const& e)
    {
        return Message(e);
    }
    return "";
}
} // namespace ResourceTest
