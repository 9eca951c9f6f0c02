#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "streams/MMD5Stream.h"
#include "streams/MMemoryStream.h"
#include "kernel/text/MStringTestSupport.h"

namespace
{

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
