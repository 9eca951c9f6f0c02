#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "runtime/MException.h"
#include "streams/MHashStream.h"
#include "streams/MMD5Stream.h"
#include "streams/MStream.h"
#include "kernel/text/MStringTestSupport.h"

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
