// MClipboard's layers over an in-process clipboard: the text form (UTF-16
// with its 0 unit), trees in both forms, what is thrown, and outside data
// that is no tree.
#include "clipboard/MClipboard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/MException.h"
#include "support/gui/MFakeClipboard.h"
#include "support/gui/MTestGui.h"
#include "text/MEncoding.h"
#include "xml/MXmlItem.h"

namespace MClipboardTest
{
// Decodes the raw units, the terminating 0 included, so the size is (units + 1) * 2 bytes: "ab"
// and U+1F600 make 4 units and 10 bytes. Reading one unit past size() is allowed because c_str()
// ends in a 0.
MStringT<60> Units(std::u16string const& text)
{
    MBuffer bytes;
    bytes.Allocate((long long)(text.size() + 1) * 2);
    std::memcpy(bytes.GetData(), text.c_str(), (text.size() + 1) * 2);
    return MEncoding::UTF16Codec::Instance.Decode(bytes);
}

// Copies one char16_t per element without joining surrogates, so a character beyond the basic
// plane compares as two units.
std::u16string Of(MStringT<60> const& text)
{
    std::u16string out;
    for (int i = 0; i < text.GetLength(); ++i)
        out += char16_t(text[i]);
    return out;
}

// Turns the message of an MException into a comparable string. Any other exception type passes
// through and fails the test.
std::string Thrown(std::function<void()> const& call)
{
    try
    {
        call();
    }
    catch (MException const& e)
    {
        return MFakeClipboard::Name(e.GetMessage());
    }
    return "<nothing>";
}

// Puts the values that are easy to damage into one tree: a surrogate pair, a negative number, a
// nested item and characters that XML must escape.
MXmlItem Sample()
{
    MXmlItem tree(MStringT<60>("Preset"));
    tree.SetAttribute(MStringAndHashT<24>(MStringT<24>("name")), MVariant(Units(u"Hall \u00e9 \U0001F600")));
    MXmlItem* child = tree.AddSubItem(MStringT<60>("Band"));
    child->SetAttribute(MStringAndHashT<24>(MStringT<24>("gain")), MVariant(-3));
    child->SetValue(MVariant(MStringT<60>("text <&>")));
    return tree;
}

// GoogleTest makes a new fixture for each test, so no test sees clipboard data left by another.
class Fixture : public ::testing::Test
{
protected:
    MTestGui gui;
    MFakeClipboard clipboard;
};
} // namespace MClipboardTest

using Clipboard = MClipboardTest::Fixture;

TEST_F(Clipboard, TextIsUtf16WithAZeroUnitUnderTheTextType)
{
    MClipboard::Set(MClipboardTest::Units(u"ab\U0001F600"));
    EXPECT_EQ(clipboard.type, "public.utf16-plain-text");
    // U+1F600 less 0x10000 is 0xF600. Its top ten bits give 0xD83D and its low ten 0xDE00, each
    // stored low byte first.
    std::vector<std::uint8_t> const expected{'a', 0, 'b', 0, 0x3d, 0xd8, 0x00, 0xde, 0, 0};
    EXPECT_EQ(clipboard.bytes, expected);
    EXPECT_EQ(MClipboardTest::Of(MClipboard::Get()), u"ab\U0001F600");

    // 8-bit text is widened unit by unit.
    MClipboard::Set(MStringT<60>("xy"));
    EXPECT_EQ(clipboard.bytes, (std::vector<std::uint8_t>{'x', 0, 'y', 0, 0, 0}));
}

TEST_F(Clipboard, AnEmptyTextPutsTwoZeroBytesAndClearsATree)
{
    MClipboard::Set(MStringT<60>(""));
    EXPECT_EQ(clipboard.bytes, (std::vector<std::uint8_t>{0, 0}));
    EXPECT_EQ(MClipboard::Get().GetLength(), 0);
    // The tree starts filled, so the zero counts below show that Get emptied it.
    MXmlItem tree = MClipboardTest::Sample();
    MClipboard::Get(tree);
    EXPECT_EQ(tree.GetAttributeCount(), 0);
    EXPECT_EQ(tree.GetSubItemCount(), 0);
}

TEST_F(Clipboard, TextWithoutAZeroUnitEndsAtItsLastWholeUnit)
{
    clipboard.type = MClipboard::TextType;
    // Written straight into the fake, since Set would add the 0 unit. Five bytes hold two whole
    // units, and the odd 'x' is dropped.
    clipboard.bytes = {'o', 0, 'k', 0, 'x'};
    clipboard.filled = true;
    EXPECT_EQ(MClipboardTest::Of(MClipboard::Get()), u"ok");
}

TEST_F(Clipboard, TreesComeBackEqualInBothForms)
{
    MXmlItem const original = MClipboardTest::Sample();
    for (char asBase64 : {char(0), char(1)})
    {
        MXmlItem tree = MClipboardTest::Sample();
        MClipboard::Set(tree, asBase64);
        MStringT<60> const text = MClipboard::Get();
        ASSERT_GT(text.GetLength(), 0);
        EXPECT_EQ(char16_t(text[0]) == u'$', asBase64 != 0);
        MXmlItem back;
        MClipboard::Get(back);
        EXPECT_EQ(back.CompareTheEntireXML(original), 0) << int(asBase64);
        // Checked against the literal too, as the comparison above only shows that both trees
        // agree.
        EXPECT_EQ(MClipboardTest::Of(back.GetAttribute(MStringAndHashT<24>(MStringT<24>("name")), MStringT<60>())),
                  u"Hall \u00e9 \U0001F600");
    }
}

TEST_F(Clipboard, FailuresOfTheSystemPassAndEmptyDataIsAnEmptyClipboard)
{
    EXPECT_EQ(MClipboardTest::Thrown([] { MClipboard::Get(); }), "System clipboard is empty.");
    // The unguarded Set of the empty buffer below has to succeed, so this failure must be used up
    // by the one copy.
    clipboard.failure = MClipboard::ErrorCopying;
    EXPECT_EQ(MClipboardTest::Thrown([] { MClipboard::Set(MStringT<60>("x")); }),
              "Error copying data to system clipboard.");
    MBuffer none;
    // This leaves a type with no bytes, which is reported differently from a clipboard that was
    // never filled.
    MClipboard::Set(MStringT<60>("image/png"), none);
    EXPECT_EQ(MClipboardTest::Thrown([] { MClipboard::Get(); }), "Clipboard is empty.");
    MBuffer data;
    EXPECT_EQ(MClipboardTest::Thrown([&data] { MClipboard::Get(MStringT<60>("image/png"), data); }),
              "Clipboard is empty.");
}

TEST_F(Clipboard, TextThatIsNoTreeFailsInTheLoader)
{
    // Broken text XML, a "$" line that is no base64 of a tree, base64 of
    // bytes that inflate to nothing loadable.
    for (char const* text : {"<a b=", "$!!!!", "$eJzLSM3JyVcozy/KSQEAGgQEXQ==", "plain words"})
    {
        MClipboard::Set(MStringT<60>(text));
        MXmlItem tree;
        // Storing the text succeeds; the error comes only from reading it as a tree. The message
        // is left open, and any MException passes.
        EXPECT_NE(MClipboardTest::Thrown([&tree] { MClipboard::Get(tree); }), "<nothing>") << text;
    }
}

TEST_F(Clipboard, WithoutAnX11WindowSystemTheClipboardCannotBeReached)
{
    MClipboard::SetSystem(nullptr);
    EXPECT_EQ(MClipboardTest::Thrown([] { MClipboard::Set(MStringT<60>("x")); }), "Error accessing system clipboard.");
    EXPECT_EQ(MClipboardTest::Thrown([] { MClipboard::Get(); }), "Error accessing system clipboard.");
    // The system is static state, so it is restored before teardown. The checks above are EXPECTs,
    // which still reach this line after a failure, where an ASSERT would return early.
    MClipboard::SetSystem(&clipboard);
}
