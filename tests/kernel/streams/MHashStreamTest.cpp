#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "runtime/MException.h"
#include "streams/MHashStream.h"
#include "streams/MStream.h"

namespace
{

std::string Text(const MStringT<60>& s)
{
    std::string out;
    for (int i = 0; i < s.GetLength(); ++i)
        out += (char)s[i];
    return out;
}

std::string Md5Of(const std::string& message, size_t piece)
{
    MMD5Stream md5;
    for (size_t at = 0; at < message.size(); at += piece)
        md5.Write(message.data() + at, (long long)std::min(piece, message.size() - at));
    md5.Finalize();
    return Text(md5.GetHash());
}

} // namespace

TEST(MD5Stream, ReproducesTheRfc1321TestSuiteInUpperCaseHex)
{
    const struct
    {
        const char* message;
        const char* digest;
    } cases[] = {
        {"", "D41D8CD98F00B204E9800998ECF8427E"},
        {"a", "0CC175B9C0F1B6A831C399E269772661"},
        {"abc", "900150983CD24FB0D6963F7D28E17F72"},
        {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
        {"abcdefghijklmnopqrstuvwxyz", "C3FCD3D76192E4007DFB496CCA67E13B"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "D174AB98D277D9F5A5611C2C9F419D9F"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57EDF4A22BE3C955AC49DA2E2107B67A"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Md5Of(c.message, 1000), c.digest) << c.message;
}

TEST(MD5Stream, PiecesOfAnySizeGiveTheSameDigest)
{
    std::string message;
    for (int i = 0; i < 1000; ++i)
        message += (char)('a' + i % 26);
    const std::string whole = Md5Of(message, message.size());
    for (size_t piece : {1, 63, 64, 65})
        EXPECT_EQ(Md5Of(message, piece), whole) << piece;
}

TEST(MD5Stream, PaddingSpillsIntoASecondBlockFrom56Bytes)
{
    // Reference digests of 55 and 56 'a' characters.
    EXPECT_EQ(Md5Of(std::string(55, 'a'), 55), "EF1772B6DFF9A122358552954AD0DF65");
    EXPECT_EQ(Md5Of(std::string(56, 'a'), 56), "3B0C8AC703F828B04C6C197006D17218");
}

TEST(MD5Stream, WritesExactlySixteenDigestBytesAndResetsForANewMessage)
{
    MMD5Stream md5;
    EXPECT_EQ(md5.GetHashSize(), 16);
    md5.Write("abc", 3);
    md5.Finalize();
    MMemoryStream out;
    md5.WriteHash(out);
    ASSERT_EQ(out.GetSize(), 16);
    EXPECT_EQ(out.GetData()[0], 0x90);
    EXPECT_EQ(out.GetData()[15], 0x72);

    md5.Reset();
    md5.Finalize();
    EXPECT_EQ(Text(md5.GetHash()), "D41D8CD98F00B204E9800998ECF8427E");
}

namespace
{

// A block hash that records the blocks it receives.
class RecordingHash : public MHashStream
{
public:
    RecordingHash() { SetBlockSize(4); }
    void HashBuffer(void* theBlock) override { blocks += std::string(static_cast<char*>(theBlock), 4) + "|"; }
    void WriteHash(MStream&) const override {}
    int GetHashSize() const override { return 0; }
    std::string blocks;
};

class UninitializedHash : public MHashStream
{
public:
    void WriteHash(MStream&) const override {}
    int GetHashSize() const override { return 0; }
};

} // namespace

TEST(HashStream, HandsFullBlocksAndAZeroFilledLastBlockToTheBlockFunction)
{
    RecordingHash hash;
    hash.Write("ab", 2);
    hash.Write("cdefghij", 8);
    hash.Write("k", 1);
    EXPECT_EQ(hash.blocks, "abcd|efgh|");
    hash.Finalize();
    EXPECT_EQ(hash.blocks, std::string("abcd|efgh|ijk\0|", 15));
    hash.Finalize(); // nothing waiting: no further block
    EXPECT_EQ(hash.blocks.size(), 15u);
}

TEST(HashStream, RefusesWritesWithoutABlockSizeAndKeepsTheBaseServices)
{
    UninitializedHash hash;
    try
    {
        hash.Write("x", 1);
        FAIL();
    }
    catch (const MException& e)
    {
        EXPECT_EQ(Text(e.GetMessage()), "Cryptographic hash stream has not been initialized.");
    }
    MMD5Stream md5;
    try
    {
        md5.GetPosition();
        FAIL();
    }
    catch (const MException& e)
    {
        EXPECT_EQ(Text(e.GetMessage()), "Service \"get stream position\" is not implemented.");
    }
}
