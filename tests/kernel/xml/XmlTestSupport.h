#pragma once

// Helpers shared by the XML tests: plain strings for comparisons, memory
// streams over byte fixtures, and the message of a thrown MException.

#include <functional>
#include <string>
#include <vector>

#include "runtime/MException.h"
#include "streams/MMemoryStream.h"
#include "streams/MStream.h"
#include "kernel/text/MStringTestSupport.h"
#include "text/MString.h"
#include "text/MStringAndHash.h"
#include "xml/MXmlItem.h"

namespace XmlTest
{

// The shared helpers for text (UTF-8) and bytes, also under this
// namespace's name.
using ::Text;

using ::BytesFrom;

inline std::vector<unsigned char> Contents(MMemoryStream& stream)
{
    return std::vector<unsigned char>(stream.GetData(), stream.GetData() + stream.GetSize());
}

inline std::string ContentsText(MMemoryStream& stream)
{
    return std::string(reinterpret_cast<const char*>(stream.GetData()), (size_t)stream.GetSize());
}

// A memory stream holding a copy of the bytes, positioned at the start.
inline void Fill(MMemoryStream& stream, const std::vector<unsigned char>& bytes)
{
    stream.Clear();
    if (!bytes.empty())
        stream.Write(bytes.data(), (long long)bytes.size());
    stream.Seek(0, MStream::FromStart);
}

inline void Fill(MMemoryStream& stream, const std::string& bytes)
{
    Fill(stream, BytesFrom(bytes));
}

// The message of the MException that f throws; "<no exception>" otherwise.
inline std::string ErrorOf(const std::function<void()>& f)
{
    try
    {
        f();
    }
    catch (const MException& e)
    {
        return Text(e.GetMessage());
    }
    return "<no exception>";
}

// The key of an element or attribute name.
inline MStringAndHashT<24> Key(const char* name)
{
    return MStringAndHashT<24>(MStringT<60>(name));
}

// The message that loading the bytes (either stored form) throws.
inline std::string LoadError(const std::vector<unsigned char>& bytes)
{
    MMemoryStream stream;
    Fill(stream, bytes);
    MXmlItem item;
    return ErrorOf([&] { item.Load(stream); });
}

// A stream that only reads forward: no position, no backward seek.
class ForwardOnlyStream : public MStream
{
public:
    explicit ForwardOnlyStream(std::vector<unsigned char> theBytes) : bytes(std::move(theBytes)) {}
    long long Read(void* p, long long n) override
    {
        long long left = (long long)bytes.size() - at;
        long long count = n < left ? n : left;
        for (long long i = 0; i < count; ++i)
            static_cast<unsigned char*>(p)[i] = bytes[(size_t)(at + i)];
        at += count;
        return count;
    }

private:
    std::vector<unsigned char> bytes;
    long long at = 0;
};

// The element's tree in a compact text form for comparisons:
// name[attr=value,...](value){children}
inline std::string Dump(const MXmlItem& item)
{
    std::string out = Text(item.GetName());
    if (item.GetAttributeCount())
    {
        out += "[";
        for (const MAttribute* a = item.GetAttributes().GetFirst(); a; a = a->GetNext())
        {
            out += Text(a->GetName().GetString()) + "=" + Text(a->GetValue().GetString());
            if (a->GetNext())
                out += ",";
        }
        out += "]";
    }
    if (!item.GetValue().IsEmpty())
    {
        // Appended piece by piece: GCC 12 warns falsely on "literal" + string.
        out += "(";
        out += Text(item.GetValue().GetString());
        out += ")";
    }
    if (item.GetSubItemCount())
    {
        out += "{";
        for (const MXmlItem* c = item.GetFirstSubItem(); c; c = c->GetNext())
        {
            out += Dump(*c);
            if (c->GetNext())
                out += " ";
        }
        out += "}";
    }
    return out;
}

} // namespace XmlTest
