#pragma once

#include "runtime/MException.h"
#include "streams/MMemoryStream.h"
#include "streams/MStream.h"
#include "kernel/text/MStringTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using ByteVector = std::vector<unsigned char>;

// The content of a memory stream, from its start.
inline ByteVector Content(MMemoryStream const& stream)
{
    unsigned char const* data = stream.GetData();
    return data == nullptr ? ByteVector() : ByteVector(data, data + stream.GetSize());
}

// The stream holding the bytes, positioned at its start.
inline MMemoryStream& FillStream(MMemoryStream& stream, ByteVector const& bytes)
{
    stream.Write(bytes.data(), static_cast<long long>(bytes.size()));
    stream.Seek(0, MStream::FromStart);
    return stream;
}

// Runs body and checks that it raises MException with that message and code.
template <typename Body>
void ExpectRaises(Body&& body, std::string const& message, unsigned short code)
{
    try
    {
        body();
        ADD_FAILURE() << "no exception, expected \"" << message << "\"";
    }
    catch (MException const& e)
    {
        EXPECT_EQ(Text(e.GetMessage()), message);
        EXPECT_EQ(e.GetCode(), code) << message;
    }
}
