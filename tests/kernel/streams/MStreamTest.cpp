#include "streams/MFileStream.h"
#include "streams/MMemoryStream.h"
#include "streams/MStream.h"

#include "streams/MStreamTestSupport.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// A stream that can only be read forward, to reach the base class's bodies.
class ForwardStream : public MStream
{
public:
    explicit ForwardStream(ByteVector bytes) : Data(std::move(bytes)) {}
    long long Read(void* p, long long n) override
    {
        long long count = std::min<long long>(n, static_cast<long long>(Data.size()) - Position);
        std::memcpy(p, Data.data() + Position, static_cast<size_t>(count));
        Position += count;
        ++reads;
        return count;
    }
    long long GetPosition() const override { return Position; }
    long long GetSize() const override { return static_cast<long long>(Data.size()); }

    ByteVector Data;
    long long Position = 0;
    int reads = 0;
};

// count bytes of a pattern that takes every value.
ByteVector PatternBytes(size_t count)
{
    ByteVector bytes(count);
    for (size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<unsigned char>(i * 37 + 11);
    return bytes;
}

// 'café' held as 16-bit units.
MStringT<60> Units16ForConsole()
{
    MStringT<60> text("caf");
    text << MChar(u'\u00E9');
    return text;
}

} // namespace

TEST(Stream, BaseBodiesRaiseServiceNotImplemented)
{
    MStream stream;
    char byte = 0;
    ExpectRaises([&] { stream.GetStream(); }, "Service \"return substream\" is not implemented.", 1);
    ExpectRaises([&] { stream.Write(&byte, 1); }, "Service \"write to stream\" is not implemented.", 1);
    ExpectRaises([&] { stream.Read(&byte, 1); }, "Service \"read from stream\" is not implemented.", 1);
    ExpectRaises([&] { stream.GetPosition(); }, "Service \"get stream position\" is not implemented.", 1);
    ExpectRaises([&] { stream.Flush(); }, "Service \"flush stream\" is not implemented.", 1);
    ExpectRaises([&] { stream.Eof(); }, "Service \"end of stream test\" is not implemented.", 1);
    ExpectRaises([&] { stream.Truncate(); }, "Service \"truncate stream\" is not implemented.", 1);
    ExpectRaises([&] { stream.GetSize(); }, "Service \"stream size detection\" is not implemented.", 1);
    EXPECT_TRUE(stream.IsOpen());
    ExpectRaises([] { MStream::ThrowOperatorError(); }, "Could not read the required data from stream.", 256);
}

TEST(Stream, DefaultSeekSkipsForwardOnlyByReading)
{
    ForwardStream stream(ByteVector(3000, 7));
    stream.Seek(2500, MStream::FromStart);
    EXPECT_EQ(stream.Position, 2500);
    EXPECT_EQ(stream.reads, 3); // pieces of at most 1024
    stream.Seek(10, MStream::FromCurrent);
    EXPECT_EQ(stream.Position, 2510);
    stream.Seek(-10, MStream::FromEnd);
    EXPECT_EQ(stream.Position, 2990);
    stream.Seek(100, MStream::FromEnd); // past the end: stops at the end
    EXPECT_EQ(stream.Position, 3000);
    ExpectRaises([&] { stream.Seek(0, MStream::FromStart); },
                 "Service \"backward seek in a stream\" is not implemented.", 1);
    ExpectRaises([&] { stream.Seek(0, static_cast<MStream::SeekOrigin>(3)); }, "Invalid seek origin.", 2);
}

TEST(Stream, BaseLineReaderSkipsCarriageReturnsAndReportsFullBuffer)
{
    ForwardStream stream(BytesFrom(std::string("ab\r\ncdefg\0h", 11)));
    char buffer[4];
    EXPECT_EQ(stream.ReadLineToBuffer(buffer, 4), MStream::LineEnded);
    EXPECT_STREQ(buffer, "ab");
    EXPECT_EQ(stream.ReadLineToBuffer(buffer, 4), MStream::LineContinues);
    EXPECT_STREQ(buffer, "cde");
    EXPECT_EQ(stream.ReadLineToBuffer(buffer, 4), MStream::LineEnded); // the zero byte ends it
    EXPECT_STREQ(buffer, "fg");
    EXPECT_EQ(stream.ReadLineToBuffer(buffer, 4), MStream::LineEnded); // data ends after part of a line
    EXPECT_STREQ(buffer, "h");
    EXPECT_EQ(stream.ReadLineToBuffer(buffer, 4), MStream::NoMoreLines);
    EXPECT_STREQ(buffer, "");
}

TEST(Stream, WriteLineEndsWithCarriageReturnAndLineFeed)
{
    MMemoryStream stream;
    stream.WriteLine("x");
    EXPECT_EQ(Content(stream), (ByteVector{0x78, 0x0D, 0x0A}));
}

TEST(Stream, WriteTextWritesLiteralBytesAndOtherTextsAsUTF8)
{
    MMemoryStream stream;
    MStringT<60> text("caf");
    text << MChar(u'\u00E9') << MChar(u'\u20AC');
    stream.WriteText(text);
    stream.WriteText("!");
    EXPECT_EQ(Content(stream), (ByteVector{'c', 'a', 'f', 0xC3, 0xA9, 0xE2, 0x82, 0xAC, '!'}));
}

TEST(ConsoleStream, LinesEndWithALineFeedOnly)
{
    MConsoleStream console;
    testing::internal::CaptureStdout();
    console.WriteLine("x");
    console.WriteText(Units16ForConsole());
    console.Write("!", 1);
    std::fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "x\ncafe!");
}

TEST(Stream, WriteSpaceWritesZerosInPieces)
{
    MMemoryStream stream;
    stream.WriteSpace(2500);
    stream.WriteSpace(-3);
    EXPECT_EQ(Content(stream), ByteVector(2500, 0));
}

TEST(Base64, StreamTextHasDollarPrefixAndDecodesBack)
{
    MMemoryStream stream;
    FillStream(stream, {0xFB, 0xFF});
    stream.Seek(2, MStream::FromStart);
    EXPECT_EQ(Text(stream.GetBASE64String(1, 1)), "$+-8=");
    EXPECT_EQ(Text(stream.GetBASE64String(1, 0)), "+-8=");

    MMemoryStream back;
    EXPECT_EQ(back.WriteBinarizedBASE64String("$+-8=", 1), 2);
    EXPECT_EQ(Content(back), (ByteVector{0xFB, 0xFF}));
    MMemoryStream none;
    EXPECT_EQ(none.WriteBinarizedBASE64String("$+-8=", 0), 0);
    EXPECT_EQ(none.GetSize(), 0);
}

TEST(Base64, DecodingStopsAtTheFirstInvalidUnit)
{
    struct
    {
        const char* text;
        char acceptHex;
        ByteVector bytes;
    } const cases[] = {
        {"YWJj", 0, BytesFrom("abc")},
        {"YW Jj", 0, {}},                       // the blank ends it, the open group is dropped
        {"YWJj\nZA==", 0, BytesFrom("abcd")},   // line feeds are skipped
        {"YWJjZA==YWJj", 0, BytesFrom("abcd")}, // "=" ends it
        {"YWJjZA", 0, BytesFrom("abcd")},       // two pending units give one byte
        {"YWJjZGU", 0, BytesFrom("abcde")},     // three give two
        {"YWJj/w==", 0, BytesFrom("abc")},      // "/" is not in the alphabet
        {"", 1, {}},
        {"4A6", 1, {0x4A}}, // an odd last digit is ignored
        {"00ab", 1, {0x00, 0xAB}},
    };
    for (auto const& c : cases)
    {
        MMemoryStream stream;
        int n = stream.WriteBinarizedBASE64String(c.text, c.acceptHex);
        EXPECT_EQ(Content(stream), c.bytes) << c.text;
        EXPECT_EQ(n, static_cast<int>(c.bytes.size())) << c.text;
    }
}

TEST(Base64, UnitsAboveAByteAreInvalid)
{
    MStringT<60> text("YWJj");
    text << MChar(u'\u0141') << "ZA==";
    MMemoryStream stream;
    EXPECT_EQ(stream.WriteBinarizedBASE64String(text, 0), 3);
}

TEST(Base64, BadHexadecimalDigitRaisesAfterTheBytesBeforeIt)
{
    MMemoryStream stream;
    ExpectRaises([&] { stream.WriteBinarizedBASE64String("4AZZ", 1); },
                 "Invalid character to be converted to a number.", 0);
    EXPECT_EQ(Content(stream), (ByteVector{0x4A}));
}

TEST(Base64, BadLowHexadecimalDigitRaisesAfterTheBytesBeforeIt)
{
    MMemoryStream stream;
    ExpectRaises([&] { stream.WriteBinarizedBASE64String("0aBz", 1); },
                 "Invalid character to be converted to a number.", 0);
    EXPECT_EQ(Content(stream), (ByteVector{0x0A}));
}

TEST(Base64, LongHexadecimalTextRoundTripsInEitherCase)
{
    ByteVector const bytes = PatternBytes(401);
    MMemoryStream stream;
    FillStream(stream, bytes);
    std::string upper = Text(stream.GetHexaString(1));
    std::string lower = upper;
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (std::string const& text : {upper, lower})
    {
        MMemoryStream back;
        EXPECT_EQ(back.WriteBinarizedBASE64String(MStringT<60>(text.c_str()), 1), 401);
        EXPECT_EQ(Content(back), bytes);
    }
}

// Every unit as the second digit of a pair, in an 8-bit text and in a text
// of units: the sixteen digits in either case give their value, any other
// unit raises after the bytes before it, also a unit above 255 whose low
// byte is a digit and an 8-bit byte above 127.
TEST(Base64, EveryUnitDecodesAsAHexadecimalDigitOrRaises)
{
    std::string const digits = "0123456789abcdefABCDEF";
    for (unsigned unit = 0; unit < 0x200; ++unit)
    {
        std::size_t const at = unit < 128 ? digits.find(static_cast<char>(unit)) : std::string::npos;
        bool const digit = at != std::string::npos;
        int const value = digit ? (at < 16 ? static_cast<int>(at) : static_cast<int>(at) - 6) : -1;
        MStringT<60> wide;
        wide << MChar(u'4') << MChar(u'2') << MChar(u'7') << MChar(static_cast<char16_t>(unit));
        // Kept while the texts live: an 8-bit text may borrow its bytes.
        char const literal[] = {'4', '2', '7', static_cast<char>(unit), '\0'};
        std::vector<MStringT<60>> texts = {wide};
        if (unit < 256 && unit != 0)
            texts.push_back(MStringT<60>(literal));
        for (MStringT<60> const& text : texts)
        {
            MMemoryStream stream;
            if (digit)
            {
                EXPECT_EQ(stream.WriteBinarizedBASE64String(text, 1), 2) << unit;
                EXPECT_EQ(Content(stream), (ByteVector{0x42, static_cast<unsigned char>(0x70 | value)})) << unit;
            }
            else
            {
                ExpectRaises([&] { stream.WriteBinarizedBASE64String(text, 1); },
                             "Invalid character to be converted to a number.", 0);
                EXPECT_EQ(Content(stream), (ByteVector{0x42})) << unit;
            }
        }
    }
}

TEST(Base64, LongStreamPadsOnlyAtTheEnd)
{
    ByteVector const bytes = PatternBytes(401);
    MMemoryStream stream;
    FillStream(stream, bytes);
    std::string text = Text(stream.GetBASE64String(1, 1));
    EXPECT_EQ(text.size(), 1 + (401 + 2) / 3 * 4);
    EXPECT_EQ(text.find('='), text.size() - 1);
    MMemoryStream back;
    back.WriteBinarizedBASE64String(MStringT<60>(text.c_str()), 1);
    EXPECT_EQ(Content(back), bytes);
}

TEST(Stream, HexaStringIsUpperCaseHighDigitFirst)
{
    MMemoryStream stream;
    FillStream(stream, {0x00, 0xAB});
    EXPECT_EQ(Text(stream.GetHexaString(1)), "00AB");
    MMemoryStream big;
    FillStream(big, ByteVector(300, 0x5C)); // more than one 128-byte block
    std::string expected;
    for (int i = 0; i < 300; ++i)
        expected += "5C";
    EXPECT_EQ(Text(big.GetHexaString(0)), expected);
}

TEST(Stream, GetStringTurnsZerosIntoLineFeedsAndDropsControls)
{
    MMemoryStream stream;
    FillStream(stream, {'a', 0, 'b', '\r', '\n', 'c', '\t', 0x01, 0x1F});
    EXPECT_EQ(Units(stream.GetString(1)), u"a\nb\nc\t");
}

TEST(Stream, GetStringWidensHighBytesAsEightBitText)
{
    MMemoryStream stream;
    FillStream(stream, {0xE9});
    EXPECT_EQ(Units(stream.GetString(1)), u"\uFFE9");
}

TEST(Stream, CopyToCopiesInPiecesUpToTheLimit)
{
    ByteVector bytes(150000);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<unsigned char>(i);
    MMemoryStream source;
    FillStream(source, bytes);
    MMemoryStream target;
    EXPECT_EQ(source.CopyTo(target, 100000), 100000);
    EXPECT_EQ(source.CopyTo(target, 0x7fffffffffffffff), 50000);
    EXPECT_EQ(Content(target), bytes);
    EXPECT_EQ(source.CopyTo(target, -1), 0);
}

// ---------------------------------------------------------------------------
// Files

namespace
{

class FileStreams : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/drift-streams-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    void TearDown() override
    {
        for (std::string const& name : Names())
            std::remove((folder + "/" + name).c_str());
        rmdir(folder.c_str());
    }
    std::string PathOf(std::string const& name) const { return folder + "/" + name; }
    // A copied (not literal) text of the path.
    MStringT<60> Path(std::string const& name) const
    {
        MStringT<60> path;
        path << PathOf(name).c_str();
        return path;
    }
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        if (DIR* dir = opendir(folder.c_str()))
        {
            while (dirent* entry = readdir(dir))
                if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                    names.push_back(entry->d_name);
            closedir(dir);
        }
        return names;
    }
    void Put(std::string const& name, std::string const& content)
    {
        std::ofstream(PathOf(name), std::ios::binary) << content;
    }
    std::string Get(std::string const& name)
    {
        std::ifstream in(PathOf(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::string folder;
};

constexpr unsigned char ReadMode = MOpenModes(MStream::OpenRead);
constexpr unsigned char CreateMode = MOpenModes(MStream::OpenWrite, MStream::OpenCreate);

} // namespace

TEST_F(FileStreams, FileStreamWritesSeeksReadsAndTruncates)
{
    MFileStream file(Path("a.bin"), MOpenModes(MStream::OpenRead, MStream::OpenWrite, MStream::OpenCreate));
    EXPECT_TRUE(file.IsOpen());
    file.Write("hello world", 11);
    EXPECT_EQ(file.GetPosition(), 11);
    EXPECT_EQ(file.GetSize(), 11);
    file.Seek(-5, MStream::FromEnd);
    char out[16] = {};
    EXPECT_EQ(file.Read(out, 16), 5);
    EXPECT_STREQ(out, "world");
    file.Seek(5, MStream::FromStart);
    file.Truncate();
    file.Flush();
    EXPECT_EQ(file.GetSize(), 5);
    file.Close();
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(Get("a.bin"), "hello");
}

TEST_F(FileStreams, FileStreamOpensHomeAndRelativePathsLikeTheFileOperations)
{
    char const* oldHome = std::getenv("HOME");
    std::string const savedHome = oldHome ? oldHome : "";
    char oldFolder[4096];
    ASSERT_NE(getcwd(oldFolder, sizeof oldFolder), nullptr);
    setenv("HOME", folder.c_str(), 1);
    {
        MFileStream home(MStringT<60>("~/home.txt"), CreateMode);
        home.Write("h", 1);
    }
    ASSERT_EQ(chdir(folder.c_str()), 0);
    {
        MFileStream relative(MStringT<60>("relative.txt"), CreateMode);
        relative.Write("r", 1);
    }
    ASSERT_EQ(chdir(oldFolder), 0);
    if (oldHome)
        setenv("HOME", savedHome.c_str(), 1);
    else
        unsetenv("HOME");
    EXPECT_EQ(Get("home.txt"), "h");
    EXPECT_EQ(Get("relative.txt"), "r");
}

TEST_F(FileStreams, FileStreamEofIsTheSizeAtOpen)
{
    Put("b.txt", "abc");
    MFileStream file(Path("b.txt"), MOpenModes(MStream::OpenRead, MStream::OpenWrite));
    EXPECT_FALSE(file.Eof());
    file.Seek(0, MStream::FromEnd);
    EXPECT_TRUE(file.Eof());
    file.Write("de", 2); // growing does not move the bound
    EXPECT_EQ(file.GetSize(), 5);
    file.Seek(3, MStream::FromStart);
    EXPECT_TRUE(file.Eof());
    file.Close();
    EXPECT_EQ(Get("b.txt"), "abcde"); // opened without create: the content stays
}

TEST_F(FileStreams, FileStreamOpenFailuresNameThePath)
{
    MFileStream file;
    MStringT<60> missing = Path("missing.txt");
    ExpectRaises([&] { file.Open(missing, ReadMode); },
                 "File \"" + PathOf("missing.txt") + "\" could not be opened. Make sure that it exists.", 257);
    EXPECT_FALSE(file.IsOpen());
    ExpectRaises([&] { file.Open(Path("no/such/folder.txt"), CreateMode); },
                 "File \"" + PathOf("no/such/folder.txt") +
                     "\" could not be created. Make sure there is no write-protected file already existing.",
                 257);
    ExpectRaises([&] { file.Open(Path("."), ReadMode); },
                 "File \"" + PathOf(".") + "\" could not be opened. Make sure that it exists.", 257);
    char byte;
    ExpectRaises([&] { file.Read(&byte, 1); }, "File stream is not initialized.", 258);
    ExpectRaises([&] { file.Write(&byte, 1); }, "File stream is not initialized.", 258);
    ExpectRaises([&] { file.GetSize(); }, "File stream is not initialized.", 258);
    file.Close(); // closing a closed stream does nothing
}

TEST_F(FileStreams, FileStreamCreateStartsANewFile)
{
    Put("c.txt", "old content");
    {
        MFileStream file(Path("c.txt"), CreateMode);
        EXPECT_EQ(file.GetSize(), 0);
        file.Write("new", 3);
        char byte;
        ExpectRaises([&] { file.Read(&byte, 1); }, "Error reading from file \"" + PathOf("c.txt") + "\".", 256);
    }
    EXPECT_EQ(Get("c.txt"), "new");
}

TEST_F(FileStreams, EmptyPathReopensTheStoredOne)
{
    Put("d.txt", "xyz");
    MFileStream file(Path("d.txt"), ReadMode);
    file.Seek(2, MStream::FromStart);
    file.Open(MStringT<60>(), ReadMode);
    EXPECT_EQ(file.GetPosition(), 0);
    EXPECT_EQ(Text(file.GetPath()), PathOf("d.txt"));
}

TEST_F(FileStreams, AtomicSaveKeepsTheOldFileUntilCommit)
{
    Put("settings.xml", "old");
    chmod(PathOf("settings.xml").c_str(), 0640);
    {
        MAtomicFileStream save(Path("settings.xml"));
        save.Write("new content", 11);
        EXPECT_EQ(Get("settings.xml"), "old");
        EXPECT_EQ(Names().size(), 2u);
        save.Commit();
        EXPECT_FALSE(save.IsOpen());
    }
    EXPECT_EQ(Get("settings.xml"), "new content");
    EXPECT_EQ(Names(), std::vector<std::string>{"settings.xml"});
    struct stat info;
    ASSERT_EQ(stat(PathOf("settings.xml").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
}

TEST_F(FileStreams, AtomicSaveAbandonedLeavesTheOldFileAlone)
{
    Put("preset.preset", "precious");
    {
        MAtomicFileStream save(Path("preset.preset"));
        save.Write("half", 4);
        // destroyed without Commit, as when an exception ends the save
    }
    EXPECT_EQ(Get("preset.preset"), "precious");
    EXPECT_EQ(Names(), std::vector<std::string>{"preset.preset"});

    MAtomicFileStream save(Path("preset.preset"));
    save.Close();
    EXPECT_EQ(Names(), std::vector<std::string>{"preset.preset"});
    ExpectRaises([&] { save.Commit(); }, "File stream is not initialized.", 258);
}

TEST_F(FileStreams, AtomicSaveCreatesAMissingFile)
{
    MAtomicFileStream save(Path("fresh.xml"));
    save.Write("x", 1);
    save.Commit();
    EXPECT_EQ(Get("fresh.xml"), "x");
    ExpectRaises([&] { MAtomicFileStream(Path("none/fresh.xml")); },
                 "File \"" + PathOf("none/fresh.xml") +
                     "\" could not be created. Make sure there is no write-protected file already existing.",
                 257);
}

TEST_F(FileStreams, StdFileStreamReadsWritesAndTruncatesToReadOnly)
{
    MStdFileStream file(Path("e.txt"), CreateMode);
    file.Write("line one\n", 9);
    file.Seek(4, MStream::FromStart);
    file.Truncate();
    EXPECT_TRUE(file.IsOpen());
    EXPECT_EQ(file.GetPosition(), 4);
    EXPECT_EQ(file.GetSize(), 4);
    file.Seek(0, MStream::FromStart);
    char out[8] = {};
    EXPECT_EQ(file.Read(out, 8), 4);
    EXPECT_STREQ(out, "line");
    EXPECT_TRUE(file.Eof());
    file.Close();
    EXPECT_EQ(Get("e.txt"), "line");
}

TEST_F(FileStreams, StdFileStreamErrorsCarryTheLibraryText)
{
    MStdFileStream file;
    ExpectRaises([&] { file.Open(MStringT<60>(), ReadMode); },
                 "Empty filename cannot be created. This is an internal error.", 0);
    ExpectRaises([&] { file.Open(Path("gone.txt"), ReadMode); },
                 "File \"" + PathOf("gone.txt") + "\" could not be opened. Make sure that it exists.\nError: \"" +
                     std::strerror(ENOENT) + "\".",
                 257);
    char byte;
    ExpectRaises([&] { file.Read(&byte, 1); }, "File stream is not initialized.", 258);
}

TEST_F(FileStreams, FileMappingReadsTheWholeFile)
{
    Put("f.bin", "mapped bytes");
    MFileMapping mapping;
    mapping.Open(Path("f.bin"));
    EXPECT_TRUE(mapping.IsOpen());
    EXPECT_EQ(mapping.GetSize(), 12);
    char out[7] = {};
    EXPECT_EQ(mapping.Read(out, 6), 6);
    EXPECT_STREQ(out, "mapped");
    mapping.Seek(-5, MStream::FromEnd);
    EXPECT_EQ(Text(mapping.GetString(0)), "bytes");
    EXPECT_TRUE(mapping.Eof());
    mapping.Seek(-100, MStream::FromCurrent);
    EXPECT_EQ(mapping.GetPosition(), 0);
    ExpectRaises([&] { mapping.Read(out, -1); }, "Trying to read a block of negative size.", 0);
    ExpectRaises([&] { mapping.Write(out, 1); }, "Service \"write to stream\" is not implemented.", 1);
    mapping.Clear();
    EXPECT_FALSE(mapping.IsOpen());
    EXPECT_EQ(mapping.GetData(), nullptr);
}

TEST_F(FileStreams, FileMappingFailuresNameThePath)
{
    Put("empty.bin", "");
    MFileMapping mapping;
    ExpectRaises([&] { mapping.Open(Path("absent.bin")); },
                 "Could not open file " + PathOf("absent.bin") + " for mapping.", 0);
    ExpectRaises([&] { mapping.Open(Path("empty.bin")); }, "Could not map file " + PathOf("empty.bin") + " to memory.",
                 0);
    EXPECT_FALSE(mapping.IsOpen());
}
