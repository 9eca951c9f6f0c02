/*
 * Pins down the binary MBX form of an MXmlItem tree to the byte, and checks the general Load,
 * which also accepts text XML, compressed data and a base64 line. BuildSmall, kSmall and the dump
 * R[a=1]{C[s=hi](300) E} describe one tree in three ways, so a change to one needs the others
 * changed too. Other tests feed hand-written bytes to the loaders to fix order, duplicates, limits
 * and error messages. DisableMBX is state shared by the whole process, so the test that sets it
 * must put it back.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "streams/MCompressionStream.h"
#include "xml/MXmlItem.h"
#include "xml/XmlTestSupport.h"
#include "text/MStringAndHash.h"
#include "streams/MMemoryStream.h"

using namespace XmlTest;

namespace
{

using Bytes_ = std::vector<unsigned char>;

// With the default argument the bytes come out uncompressed and can be compared literally; 1 asks
// for the zlib form.
Bytes_ SaveMBX(const MXmlItem& item, char compress = 0)
{
    MMemoryStream stream;
    item.SaveMBX(stream, compress);
    return Contents(stream);
}

// R[a=1]{C[s=hi](300) E}
void BuildSmall(MXmlItem& root)
{
    root.SetName("R");
    root.SetAttribute(Key("a"), MVariant(1));
    MXmlItem* c = root.AddSubItem("C");
    c->SetAttribute(Key("s"), MVariant(MStringT<60>("hi")));
    // Deliberately wider than 300 needs: the writer is expected to pick int16, and the reader to
    // return that kind.
    c->SetValue(MVariant((long long)300));
    root.AddSubItem("E");
}

// X opens an element, A adds an attribute, V sets the value and / closes the element; the root is
// closed by ~ instead. Names end with a zero byte. Numbers are stored low byte first: 0x2C 0x01 is
// 44 + 1 * 256 = 300.
const Bytes_ kSmall = {0x00, 0x4D, 0x42, 0x58,                  // magic
                       'X',  'R',  0x00,                        // <R
                       'A',  'a',  0x00, '1',  0x01,            // a = int8 1
                       'X',  'C',  0x00,                        // <C
                       'A',  's',  0x00, 's',  'h',  'i', 0x00, // s = "hi"
                       'V',  '2',  0x2C, 0x01,                  // value int16 300
                       '/',                                     // </C>
                       'X',  'E',  0x00, '/',                   // <E/>
                       '~'};

} // namespace

TEST(Mbx, EmptyDocumentIsSevenBytes)
{
    // Four bytes of magic, X with an empty name, which is just its zero byte, and the closing ~.
    EXPECT_EQ(SaveMBX(MXmlItem()), (Bytes_{0x00, 0x4D, 0x42, 0x58, 0x58, 0x00, 0x7E}));
    // Starts with a name so that the empty dump proves loading replaced it.
    MXmlItem back("old");
    MMemoryStream stream;
    Fill(stream, Bytes_{0x00, 0x4D, 0x42, 0x58, 0x58, 0x00, 0x7E});
    back.Load(stream);
    EXPECT_EQ(Dump(back), "");
}

TEST(Mbx, WritesTheGoldenBytesAndReadsThemBack)
{
    MXmlItem root;
    BuildSmall(root);
    EXPECT_EQ(SaveMBX(root), kSmall);

    MMemoryStream stream;
    Fill(stream, kSmall);
    MXmlItem back;
    back.LoadMBX(stream);
    EXPECT_EQ(Dump(back), "R[a=1]{C[s=hi](300) E}");
    // The integer comes back in the narrowest kind that holds it.
    EXPECT_EQ(back.GetFirstSubItem()->GetValue().GetType(), MVariant::Int16);
}

// An empty string or an empty block writes no V command at all, but the number 0 does, so zero
// isn't lost as if it were no value.
TEST(Mbx, ValuesEmptyOrZero)
{
    MXmlItem item("v");
    item.SetValue(MVariant(MStringT<60>("")));
    EXPECT_EQ(SaveMBX(item), (Bytes_{0, 'M', 'B', 'X', 'X', 'v', 0, '~'}));
    item.SetValue("", 0, 0);
    EXPECT_EQ(SaveMBX(item), (Bytes_{0, 'M', 'B', 'X', 'X', 'v', 0, '~'}));
    item.SetValue(MVariant(0));
    EXPECT_EQ(SaveMBX(item), (Bytes_{0, 'M', 'B', 'X', 'X', 'v', 0, 'V', '1', 0, '~'}));
}

TEST(Mbx, AttributeOrderAndDuplicatesSurvive)
{
    MMemoryStream stream;
    // The names b, a, B are neither sorted nor unique when case is ignored; saving must give back
    // exactly these bytes.
    Fill(stream,
         Bytes_{0, 'M', 'B', 'X', 'X', 'e', 0, 'A', 'b', 0, '1', 2, 'A', 'a', 0, '1', 1, 'A', 'B', 0, '1', 3, '~'});
    MXmlItem item;
    item.LoadMBX(stream);
    EXPECT_EQ(Dump(item), "e[b=2,a=1,B=3]");
    EXPECT_EQ(SaveMBX(item), Contents(stream));
}

// Stored documents may name an attribute twice: both readers keep every
// attribute in order (lookups find the first), both writers write them
// back, and a tree equals itself, its copy and its reload in either form,
// also past the number of attributes from which the reader of the text in
// memory would index names.
TEST(DocumentLoad, RepeatedAttributeNamesSurviveTextAndBinaryForm)
{
    for (int count : {3, 7, 8, 9, 40})
    {
        std::string text = "<e";
        Bytes_ mbx = {0, 'M', 'B', 'X', 'X', 'e', 0};
        std::string dump = "e[";
        for (int i = 0; i < count; ++i)
        {
            // Names repeat with period count / 2 + 1, and each third one is upper case. For count
            // 3 the period is 2, giving n0, n1, N0: the last repeats the first in another case.
            const std::string name = (i % 3 == 2 ? "N" : "n") + std::to_string(i % (count / 2 + 1));
            text += " " + name + "=\"" + std::to_string(i) + "\"";
            mbx.push_back('A');
            mbx.insert(mbx.end(), name.begin(), name.end());
            mbx.push_back(0);
            mbx.push_back('1');
            // One byte is enough for the int8 kind, because the largest value is 39.
            mbx.push_back((unsigned char)i);
            dump += (i ? "," : "") + name + "=" + std::to_string(i);
        }
        // A child between two runs of attributes of its parent.
        text += "><c x=\"1\" x=\"2\"/></e>";
        // The / closes the child c and the ~ closes the root e, matching the two end marks in the
        // text.
        mbx.insert(mbx.end(), {'X', 'c', 0, 'A', 'x', 0, '1', 1, 'A', 'x', 0, '1', 2, '/', '~'});
        dump += "]{c[x=1,x=2]}";

        MXmlItem fromText, fromMbx;
        MMemoryStream textStream;
        Fill(textStream, text);
        fromText.Load(textStream);
        MMemoryStream mbxStream;
        Fill(mbxStream, mbx);
        fromMbx.Load(mbxStream);
        EXPECT_EQ(Dump(fromText), dump) << count;
        EXPECT_EQ(Dump(fromMbx), dump) << count;
        // Lookups find the first of a name.
        ASSERT_TRUE(fromText.HasAttribute(Key("N0")));
        // GetAttribute without a name returns what HasAttribute just found. Asking for N0 yields
        // the value 0 of n0, so the lookup ignores case and stops at the first match.
        EXPECT_EQ(Text(fromText.GetAttribute().GetString()), "0") << count;

        for (MXmlItem* tree : {&fromText, &fromMbx})
        {
            EXPECT_EQ(tree->CompareTheEntireXML(*tree), 0) << count;
            EXPECT_EQ(MXmlItem(*tree).CompareTheEntireXML(*tree), 0) << count;
            // Values that came from text must compare equal to the int8 values that came from MBX.
            EXPECT_EQ(fromText.CompareTheEntireXML(*tree), 0) << count;
            for (char binary : {0, 1})
            {
                MMemoryStream saved;
                if (binary)
                    tree->SaveMBX(saved, 0);
                else
                    tree->SaveXML(saved, 0, 0);
                // Load reads from the current position, which saving has moved.
                saved.Seek(0, MStream::FromStart);
                MXmlItem again;
                again.Load(saved);
                EXPECT_EQ(Dump(again), dump) << count << " " << int(binary);
                EXPECT_EQ(again.CompareTheEntireXML(*tree), 0) << count << " " << int(binary);
                // Compared in both directions, because one direction alone wouldn't show a
                // comparison that depends on which tree is asked.
                EXPECT_EQ(tree->CompareTheEntireXML(again), 0) << count << " " << int(binary);
            }
        }
    }
}

TEST(Mbx, AttributesAndValueAfterChildrenAreAccepted)
{
    MMemoryStream stream;
    // The attribute k and two values follow the closed child c. The second value replaces the
    // first, so 2 remains, and the bytes after ~ are not looked at.
    Fill(stream, Bytes_{0,   'M', 'B', 'X', 'X', 'e', 0,   'X', 'c', 0,   '/', 'A', 'k', 0,
                        '1', 5,   'V', '1', 1,   'V', '1', 2,   '~', 'j', 'u', 'n', 'k'});
    MXmlItem item;
    item.LoadMBX(stream);
    EXPECT_EQ(Dump(item), "e[k=5](2){c}");
}

TEST(Mbx, SubtreeSaveEndsWithTildeAndLoadReplacesTheTarget)
{
    MXmlItem root;
    BuildSmall(root);
    // A subtree is saved as a document of its own, so C ends with ~ here although it ends with /
    // inside its parent.
    const Bytes_ sub = SaveMBX(*root.GetFirstSubItem());
    EXPECT_EQ(sub.back(), '~');

    MXmlItem host("host");
    MXmlItem* target = host.AddSubItem("T");
    // The old attribute and child must vanish on loading, while the item itself keeps its place
    // under host.
    target->SetAttribute(Key("old"), MVariant(1));
    target->AddSubItem("oldchild");
    MMemoryStream stream;
    Fill(stream, sub);
    target->LoadMBX(stream);
    EXPECT_EQ(Dump(host), "host{C[s=hi](300)}");
    EXPECT_EQ(target->GetParent(), &host);
}

TEST(Mbx, DamagedCommandStreamsFailWithoutReadingPastTheData)
{
    // The rows cover a wrong or short magic, an end mark at the wrong depth, unknown commands and
    // types, and data that stops early. In the row with type b, the length bytes 9, 0, 0, 0
    // announce nine bytes but only one follows, so the length has to be checked against the data
    // before it is used.
    const struct
    {
        Bytes_ bytes;
        const char* error;
    } cases[] = {
        {{0, 'M', 'B', 'Y', 'X', 0, '~'}, "Not an MBX file."},
        {{0, 'M', 'B'}, "Not an MBX file."},
        {{0, 'M', 'B', 'X', 'X', 'a', 0, 'X', 'b', 0, '~'}, "Unexpected MBX end."},
        {{0, 'M', 'B', 'X', 'X', 'a', 0, '/'}, "Incorrect MBX ending."},
        {{0, 'M', 'B', 'X', 'X', 'a', 0, 'Q'}, "Incorrect MBX command identifier."},
        {{0, 'M', 'B', 'X', 'X', 'a'}, "Not a terminated string for GetStringLength."},
        {{0, 'M', 'B', 'X', 'X', 'a', 0, 'V', 'q'}, "Unknown variant type."},
        {{0, 'M', 'B', 'X', 'X', 'a', 0, 'V', 'b', 9, 0, 0, 0, 1}, "Data range not available."},
        {{0, 'M', 'B', 'X', 'X', 'a', 0}, "Unexpected MBX end."},
        {{0, 'M', 'B', 'X', 'X', 'a', 0, 'X', 'b', 0}, "Unexpected MBX end."},
        {{0, 'M', 'B', 'X'}, "Unexpected MBX end."},
        {{0, 'M', 'B', 'X', 'A', 'k', 0, '1', 1, '~'}, "Incorrect MBX command identifier."},
    };
    for (const auto& c : cases)
    {
        MMemoryStream stream;
        Fill(stream, c.bytes);
        MXmlItem item;
        EXPECT_EQ(ErrorOf([&] { item.LoadMBX(stream); }), c.error);
        // The general loader reports the MBX error for data that has the magic.
        if (c.bytes.size() >= 4 && c.bytes[3] == 'X')
        {
            EXPECT_EQ(LoadError(c.bytes), c.error);
        }
    }
}

TEST(Mbx, NestingDepthIsBoundedOnLoadAndSave)
{
    // No element is ever closed, yet the depth error is expected and not the one for a missing
    // end, so the limit must act on the way down.
    Bytes_ deep = {0, 'M', 'B', 'X'};
    for (int i = 0; i < 100000; ++i)
        deep.insert(deep.end(), {'X', 'n', 0});
    EXPECT_EQ(LoadError(deep), "The document is nested too deeply.");

    MXmlItem root("n");
    MXmlItem* item = &root;
    for (int i = 1; i < MXmlItem::MaxDepth; ++i)
        item = item->AddSubItem("n");
    // Four bytes of magic, three for each opening (X, n, zero) and one closing byte per level,
    // where the last of these is ~ instead of /. The loop starts at 1 because the root is the
    // first level.
    EXPECT_EQ(SaveMBX(root).size(), 4u + 3u * MXmlItem::MaxDepth + MXmlItem::MaxDepth);
    // One level more than allowed: saving must refuse a tree that loading would reject.
    item->AddSubItem("n");
    EXPECT_EQ(ErrorOf([&] { SaveMBX(root); }), "The document is nested too deeply.");
}

TEST(Mbx, NonAsciiElementNamesRoundTrip)
{
    MXmlItem item;
    MStringT<60> name("Caf");
    // One character in memory becomes the two UTF-8 bytes C3 A9 in the file.
    name << MChar(u'\u00E9');
    item.SetName(name);
    MMemoryStream stream;
    Fill(stream, SaveMBX(item));
    EXPECT_EQ(Contents(stream), (Bytes_{0, 'M', 'B', 'X', 'X', 'C', 'a', 'f', 0xC3, 0xA9, 0, '~'}));
    MXmlItem back;
    back.LoadMBX(stream);
    EXPECT_EQ(Text(back.GetName()), "Caf\xC3\xA9");
}

TEST(Mbx, CompressedFormStartsWithTheZlibHeader)
{
    MXmlItem root;
    BuildSmall(root);
    Bytes_ packed = SaveMBX(root, 1);
    // Guards the two index accesses below.
    ASSERT_GT(packed.size(), 2u);
    EXPECT_EQ(packed[0], 0x78);
    EXPECT_EQ(packed[1], 0xDA);
    MMemoryStream stream;
    Fill(stream, packed);
    MZLibStream zlib;
    zlib.Reset(&stream, 0, 100);
    Bytes_ inflated(256);
    // Cut to the number of bytes read; the unused rest of the 256 would otherwise spoil the
    // comparison with the 32 bytes of kSmall.
    inflated.resize((size_t)zlib.Read(inflated.data(), 256));
    EXPECT_EQ(inflated, kSmall);
}

TEST(DocumentLoad, AcceptsEveryStoredFormFromTheSamePosition)
{
    MXmlItem root;
    BuildSmall(root);
    std::vector<std::pair<const char*, Bytes_>> forms;
    forms.push_back({"MBX", SaveMBX(root)});
    forms.push_back({"compressed MBX", SaveMBX(root, 1)});
    MMemoryStream text, packedText;
    root.SaveXML(text, 0, 0);
    root.SaveXML(packedText, 1, 0);
    forms.push_back({"text XML", Contents(text)});
    forms.push_back({"compressed text XML", Contents(packedText)});
    std::string base64 = Text(root.SaveBASE64());
    EXPECT_EQ(base64[0], '$');
    forms.push_back({"base64 line", BytesFrom(base64 + "\n")});

    for (const auto& form : forms)
    {
        // The leading bytes make position 0 wrong: a loader that examines the first bytes must
        // return to where it began, not to the start of the stream.
        Bytes_ bytes = {'j', 'u', 'n', 'k'};
        bytes.insert(bytes.end(), form.second.begin(), form.second.end());
        MMemoryStream stream;
        Fill(stream, bytes);
        stream.Seek(4, MStream::FromStart);
        MXmlItem back;
        back.Load(stream);
        EXPECT_EQ(Dump(back), "R[a=1]{C[s=hi](300) E}") << form.first;

        // Here the loader can't go back at all, so the bytes it examined to recognise the form
        // must still reach the reader.
        ForwardOnlyStream forward(form.second);
        MXmlItem again;
        again.Load(forward);
        EXPECT_EQ(Dump(again), "R[a=1]{C[s=hi](300) E}") << form.first << " without seeking";
    }
}

TEST(DocumentLoad, Base64LineStopsAtPaddingOrForeignCharacters)
{
    MXmlItem root;
    BuildSmall(root);
    std::string line = Text(root.SaveBASE64());
    // The line may end with the data, a line end, a foreign character or padding; whatever
    // follows, even valid base64 such as AAAA, is ignored.
    for (const std::string& variant : {line, line + "\r\nmore lines\n", line + "!trailing", line + "=" + "AAAA"})
    {
        MMemoryStream stream;
        Fill(stream, variant);
        MXmlItem back;
        back.Load(stream);
        EXPECT_EQ(Dump(back), "R[a=1]{C[s=hi](300) E}") << variant;
    }
}

TEST(DocumentLoad, DataInNoKnownFormIsReportedAsAFailure)
{
    EXPECT_EQ(LoadError({}), "Could not read the required data from stream.");
    // A lone $ is enough to be taken for a base64 line, hence a message different from that for
    // empty data.
    EXPECT_EQ(LoadError(BytesFrom("$")), "Could not load a line from stream.");
    // Random bytes, plain text and a truncated document are not documents.
    EXPECT_NE(LoadError({0x13, 0x88, 0xFE, 0x01, 0x77, 0x00, 0x42}), "<no exception>");
    EXPECT_NE(LoadError(BytesFrom("just words")), "<no exception>");
    EXPECT_EQ(LoadError(BytesFrom("<a><b>")), "Invalid file contents. Missing closing element 'b'.");

    MMemoryStream stream;
    Fill(stream, BytesFrom("<a><b>"));
    MXmlItem item("keep");
    EXPECT_NE(ErrorOf([&] { item.Load(stream); }), "<no exception>");
    // The child b was already open when the data ended, so a count of 0 shows that no partial tree
    // is left in the target.
    EXPECT_EQ(item.GetSubItemCount(), 0);
}

TEST(DocumentLoad, DisabledMBXWritesTextXML)
{
    MXmlItem root;
    BuildSmall(root);
    MXmlItem::DisableMBX = 1;
    Bytes_ bytes = SaveMBX(root);
    const MStringT<60> path("mbx_disabled.xml");
    root.SaveMBX(path, 0);
    // Put back before the checks, since a failing ASSERT returns from the test and would leave the
    // switch on for later ones.
    MXmlItem::DisableMBX = 0;
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 5), "<?xml");

    MXmlItem back;
    back.Load(path);
    EXPECT_EQ(Dump(back), "R[a=1]{C[s=hi](300) E}");
    // Load accepts either form, so only the file's own first bytes show that text was written.
    std::FILE* file = std::fopen("mbx_disabled.xml", "rb");
    ASSERT_NE(file, nullptr);
    char head[5] = {};
    EXPECT_EQ(std::fread(head, 1, 5, file), 5u);
    std::fclose(file);
    EXPECT_EQ(std::string(head, 5), "<?xml");
    std::remove("mbx_disabled.xml");
}

// Writes a document with every kind of value for the independent decoder
// (tests/kernel/mbx_decode.py), which CTest runs on the files afterwards.
TEST(MbxSample, WriteForDecoder)
{
    const char* prefix = std::getenv("DRIFT_MBX_SAMPLE");
    if (!prefix)
        GTEST_SKIP() << "run through CTest's MbxSample tests";
    MXmlItem root("Sample");
    // Each integer is too large for the kind before it: -300 for int8, 70000 for int16 and 1 << 40
    // for int32. The cast comes before the shift because an int can't be shifted by 40.
    root.SetAttribute(Key("i8"), MVariant(-5));
    root.SetAttribute(Key("i16"), MVariant(-300));
    root.SetAttribute(Key("i32"), MVariant(70000));
    root.SetAttribute(Key("i64"), MVariant((long long)1 << 40));
    // 0.5 and -2.25 have exact binary forms, so no rounding enters the comparison.
    root.SetAttribute(Key("f"), MVariant(0.5f));
    root.SetAttribute(Key("d"), MVariant(-2.25));
    MStringT<60> wide("Gr");
    // The third character doesn't fit in eight bits, which the plain string below never requires.
    wide << MChar(u'\u00FC') << MChar(u'\u00DF') << MChar(u'\u4E2D');
    root.SetAttribute(Key("u"), MVariant(wide));
    root.SetAttribute(Key("s"), MVariant(MStringT<60>("plain")));
    MXmlItem* blob = root.AddSubItem("Blob");
    blob->SetValue("\x01\x02\x03", 3, 0);
    MXmlItem* packed = root.AddSubItem("Packed");
    packed->SetValue("aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", 40, 1);
    MXmlItem* text = root.AddSubItem("Text");
    text->SetValue(MVariant(MStringT<60>("hello")));
    text->AddSubItem("Empty");
    root.SaveMBX(MStringT<60>(prefix) << ".mbx", 0);
    root.SaveMBX(MStringT<60>(prefix) << ".zmbx", 1);
}

// An overlong encoding of U+0000 in a name or a value is invalid UTF-8 and
// reads as the replacement of broken bytes, so a document that loads saves
// and loads again.
TEST(DocumentLoad, OverlongZeroLoadsSavesAndLoadsAgain)
{
    // The two bytes C0 80 together become the single character 0x01 in the dump. In the binary
    // row, type u is followed by the length 4, 0, 0, 0, which counts bytes and not characters: t,
    // C0, 80, u.
    const struct
    {
        Bytes_ document;
        std::string dump;
        bool textToo; // whether the tree also survives the text form
    } cases[] = {
        {BytesFrom("<a v=\"x\xC0\x80y\"/>"), "a[v=x\x01y]", true},
        {Bytes_{0, 'M', 'B', 'X', 'X', 'a', 0xC0, 0x80, 'z', 0, 'V', 'u', 4, 0, 0, 0, 't', 0xC0, 0x80, 'u', '~'},
         "a\x01z(t\x01u)", false},
    };
    for (const auto& c : cases)
    {
        MMemoryStream stream;
        Fill(stream, c.document);
        MXmlItem first;
        // The remaining checks mean nothing without a loaded tree, so a failure here ends the
        // test.
        ASSERT_EQ(ErrorOf([&] { first.Load(stream); }), "<no exception>");
        EXPECT_EQ(Dump(first), c.dump);
        for (char binary : {0, 1})
        {
            if (!binary && !c.textToo)
                continue;
            MMemoryStream saved;
            if (binary)
                first.SaveMBX(saved, 0);
            else
                first.SaveXML(saved, 0, 0);
            saved.Seek(0, MStream::FromStart);
            MXmlItem again;
            ASSERT_EQ(ErrorOf([&] { again.Load(saved); }), "<no exception>") << (int)binary;
            // The replacement must be stable: once it is in the tree, saving and loading must not
            // change it again.
            EXPECT_EQ(again.CompareTheEntireXML(first), 0) << (int)binary;
            EXPECT_EQ(Dump(again), c.dump) << (int)binary;
        }
    }
}
