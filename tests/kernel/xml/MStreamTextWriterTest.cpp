#include "xml/MStreamTextWriter.h"

#include "runtime/MException.h"
#include "streams/MMemoryStream.h"
#include "streams/MStream.h"
#include "text/MStringTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

std::vector<unsigned char> WrittenBytes(const MMemoryStream& stream)
{
    const unsigned char* data = stream.GetData();
    return std::vector<unsigned char>(data, data + stream.GetSize());
}

} // namespace

// Each codec's bytes, built by hand: the text, a line (its feed), and three
// tabs, in that order.
TEST(StreamTextWriter, EncodesTextLinesAndTabsWithTheNamedCodec)
{
    struct Case
    {
        const char* encoding;
        std::vector<unsigned char> expected;
    } cases[] = {
        {"utf-8", {'h', 0xC3, 0xA9, 'x', '\n', '\t', '\t', '\t'}},
        {"utf-16", {0xFF, 0xFE, 'h', 0, 0xE9, 0, 'x', 0, '\n', 0, '\t', 0, '\t', 0, '\t', 0}},
    };
    for (const Case& c : cases)
    {
        MMemoryStream stream;
        {
            MStreamTextWriter writer(stream, c.encoding);
            writer.WriteText(Wide(u"h\u00E9"));
            writer.WriteLine(MStringT<60>("x"));
            writer.WriteTabs(3);
            writer.Flush();
            EXPECT_EQ(WrittenBytes(stream), c.expected) << c.encoding;
        }
        // Destroying the writer after a flush adds nothing.
        EXPECT_EQ(WrittenBytes(stream), c.expected) << c.encoding;
    }
}

TEST(StreamTextWriter, DestructorHandsOverWhatIsStillBuffered)
{
    // Longer than the writer's buffer, so that part crosses it, and tab runs
    // longer than one piece of the tab literal.
    std::string text;
    for (int i = 0; i < 3000; ++i)
        text += char('a' + i % 26);
    MMemoryStream stream;
    {
        MStreamTextWriter writer(stream, "utf-8");
        writer.WriteText(MStringT<60>(text.c_str()));
        writer.WriteTabs(95);
    }
    const std::vector<unsigned char> bytes = WrittenBytes(stream);
    ASSERT_EQ(bytes.size(), text.size() + 95);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + text.size()), text);
    for (size_t i = text.size(); i < bytes.size(); ++i)
        ASSERT_EQ(bytes[i], '\t') << i;
}

TEST(StreamTextWriter, UnknownEncodingIsRefusedBeforeAnythingIsWritten)
{
    MMemoryStream stream;
    EXPECT_THROW(MStreamTextWriter(stream, "no-such-encoding"), MException);
    EXPECT_EQ(stream.GetSize(), 0);
}
