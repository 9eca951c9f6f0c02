#include "streams/MMemoryStream.h"
#include "streams/MSizeStream.h"

#include "streams/MStreamTestSupport.h"

#include <string>

TEST(SizeStream, WritesStopAtTheWindowsEnd)
{
    MMemoryStream inner;
    MSizeStream window;
    window.Open(&inner, 4, 1, 0);
    ExpectRaises([&] { window.Write("abcdef", 6); }, "The stream cannot be written, because its size is out of range.",
                 256);
    EXPECT_EQ(Content(inner), BytesFrom("abcd"));
    EXPECT_TRUE(window.Eof());
}

TEST(SizeStream, SeekableWindowReadsWithinItself)
{
    MMemoryStream inner;
    FillStream(inner, BytesFrom("0123456789"));
    inner.Seek(3, MStream::FromStart);
    MSizeStream window;
    window.Open(&inner, 4, 1, 0);
    char out[10] = {};
    EXPECT_EQ(window.Read(out, 10), 4);
    EXPECT_EQ(std::string(out, 4), "3456");
    window.Seek(1, MStream::FromStart);
    EXPECT_EQ(inner.GetPosition(), 4);
    EXPECT_EQ(window.Read(out, 10), 3);
    window.Seek(-1, MStream::FromEnd);
    EXPECT_EQ(window.GetPosition(), 3);
    window.Seek(50, MStream::FromCurrent);
    EXPECT_EQ(window.GetPosition(), 4);
    EXPECT_EQ(window.GetSize(), 4);
    EXPECT_EQ(window.GetStream(), &inner);
}

TEST(SizeStream, ForwardWindowMayOnlyStayWhereItIs)
{
    MMemoryStream inner;
    FillStream(inner, BytesFrom("abcdef"));
    MSizeStream window;
    window.Open(&inner, 6, 0, 0);
    char out[2];
    window.Read(out, 2);
    window.Seek(2, MStream::FromEnd); // equals the position: nothing happens
    EXPECT_EQ(window.GetPosition(), 2);
    ExpectRaises([&] { window.Seek(0, MStream::FromStart); }, "Seeking operation is forbidden for the size-stream.",
                 256);
}

TEST(SizeStream, OwnedInnerStreamIsDeletedOnClose)
{
    struct Watched : MMemoryStream
    {
        explicit Watched(bool& flag) : deleted(flag) {}
        ~Watched() override { deleted = true; }
        bool& deleted;
    };
    bool deleted = false;
    MSizeStream window;
    window.Open(new Watched(deleted), 3, 1, 1);
    EXPECT_TRUE(window.IsOpen());
    window.Close();
    EXPECT_TRUE(deleted);
    EXPECT_FALSE(window.IsOpen());
    char out[1];
    EXPECT_EQ(window.Read(out, 1), 0);
}
