#include "streams/MStreamWriter.h"

#include "streams/MMemoryStream.h"
#include "streams/MStreamTestSupport.h"

namespace
{

// Records the size of every Write it receives.
class RecordingStream : public MMemoryStream
{
public:
    void Write(void const* p, long long n) override
    {
        writes.push_back(n);
        MMemoryStream::Write(p, n);
    }
    std::vector<long long> writes;
};

} // namespace

TEST(StreamWriter, NumbersAreLittleEndian)
{
    MMemoryStream stream;
    MStreamWriter writer(stream);
    writer.WriteByte(0x11);
    writer.WriteUnit(0x2233);
    writer.WriteInt32(300);
    writer.WriteInt64(1099511627776LL);
    writer.WriteFloat(1.0f);
    writer.WriteDouble(-2.0);
    writer.Flush();
    EXPECT_EQ(Content(stream),
              (ByteVector{0x11, 0x33, 0x22, 0x2C, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00,
                          0x00, 0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xC0}));
}

TEST(StreamWriter, BufferIsHandedOverBeforeItCannotTakeTheNextValue)
{
    RecordingStream stream;
    MStreamWriter writer(stream, 16);
    for (int i = 0; i < 4; ++i)
        writer.WriteInt32(i); // the fourth would reach the capacity: 12 bytes go first
    EXPECT_EQ(stream.writes, std::vector<long long>{12});
    writer.Flush();
    EXPECT_EQ(stream.writes, (std::vector<long long>{12, 4}));
    writer.Flush(); // nothing left
    EXPECT_EQ(stream.writes.size(), 2u);
    EXPECT_EQ(Content(stream), (ByteVector{0, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0}));
}

TEST(StreamWriter, BlockThatDoesNotFitGoesToTheStreamDirectly)
{
    RecordingStream stream;
    MStreamWriter writer(stream, 16);
    writer.WriteBlock("abc", 3);
    writer.WriteBlock("0123456789ABCDEF", 16);
    writer.WriteBlock("x", 1);
    writer.Flush();
    EXPECT_EQ(stream.writes, (std::vector<long long>{3, 16, 1}));
    EXPECT_EQ(Content(stream), BytesFrom("abc0123456789ABCDEFx"));
}

TEST(StreamWriter, ManyValuesReachTheStreamInOrder)
{
    MMemoryStream stream;
    MStreamWriter writer(stream, 64);
    for (int i = 0; i < 1000; ++i)
    {
        writer.WriteByte(static_cast<unsigned char>(i));
        if (i % 10 == 0)
            writer.WriteBlock("--", 2);
    }
    writer.Flush();
    ByteVector expected;
    for (int i = 0; i < 1000; ++i)
    {
        expected.push_back(static_cast<unsigned char>(i));
        if (i % 10 == 0)
            expected.insert(expected.end(), {'-', '-'});
    }
    EXPECT_EQ(Content(stream), expected);
}
