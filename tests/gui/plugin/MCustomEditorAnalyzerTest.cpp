// The editor's "analyzer" element: the source's range (0, 16 and 17, and a
// missing one), the settings text as "$" Base64, as hex and absent, a
// malformed text failing with the reader's message, and a second element
// on the same source replacing the first analyzer together with its view.
#include "plugin/MCustomEditor.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "analyzer/MSpectralAnalyzerDisplay.h"
#include "bitmap/MBitmapRepository.h"
#include "core/MCustomPluginData.h"
#include "plugin/MPluginGuiInstaller.h"
#include "plugin/core/CoreTestSupport.h"
#include "runtime/MException.h"
#include "spectrum/MSpectralAnalyzerAdvanced.h"
#include "streams/MMemoryStream.h"
#include "support/gui/MTestGui.h"
#include "support/gui/MTestTexturedStyle.h"
#include "xml/MXmlItem.h"

namespace MCustomEditorAnalyzerTest
{
using Analyzer = MSpectralAnalyzerAdvancedT<float, 1024>;

// Narrows each character with a plain cast, which is faithful for the ASCII messages and names
// compared here; a wider character would lose its upper bits.
std::string Text(MStringT<60> const& text)
{
    std::string out;
    for (int i = 0; i < text.GetLength(); ++i)
        out += static_cast<char>(text[i]);
    return out;
}

// RFC 4648 Base64, written here independently of the stream's decoder.
std::string Base64(std::string const& bytes)
{
    static char const digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::size_t i = 0;
    // Full groups of three become four digits. Testing i + 2 < size rather than subtracting from
    // the unsigned size keeps inputs shorter than three bytes from wrapping round. The 14 bytes of
    // "not an archive" run through i = 0, 3, 6, 9 and leave i at 12 with two bytes over.
    for (; i + 2 < bytes.size(); i += 3)
    {
        // The cast to std::uint8_t comes first because char may be signed: a byte from 0x80 up
        // would otherwise be sign-extended, and v >> 18 could index past the 64 digits.
        unsigned const v = unsigned(std::uint8_t(bytes[i])) << 16 | unsigned(std::uint8_t(bytes[i + 1])) << 8 |
                           unsigned(std::uint8_t(bytes[i + 2]));
        out += digits[v >> 18];
        out += digits[(v >> 12) & 63];
        out += digits[(v >> 6) & 63];
        out += digits[v & 63];
    }
    // One byte left over gives two digits and two '='; two bytes give three digits and one '='.
    // With nothing left, neither branch runs and no padding is added.
    if (i + 1 == bytes.size())
    {
        unsigned const v = unsigned(std::uint8_t(bytes[i])) << 16;
        out += std::string{digits[v >> 18], digits[(v >> 12) & 63], '=', '='};
    }
    else if (i + 2 == bytes.size())
    {
        unsigned const v = unsigned(std::uint8_t(bytes[i])) << 16 | unsigned(std::uint8_t(bytes[i + 1])) << 8;
        out += std::string{digits[v >> 18], digits[(v >> 12) & 63], digits[(v >> 6) & 63], '='};
    }
    return out;
}

// Writes the high half of each byte first, so '<' (0x3C) becomes "3C".
std::string Hex(std::string const& bytes)
{
    static char const digits[] = "0123456789ABCDEF";
    std::string out;
    for (char c : bytes)
    {
        out += digits[std::uint8_t(c) >> 4];
        out += digits[std::uint8_t(c) & 15];
    }
    return out;
}

// SetUp calls this for each test, while the repository is reached through a global accessor, so a
// name that is already there is left alone instead of being added again.
void Register(char const* name, int width, int height)
{
    MBitmapRepository& repository = MGlobalBitmapRepository();
    if (repository.Get(MStringT<60>(name)) != nullptr)
        return;
    auto* item = new MBitmapOnDemand;
    item->bitmap.Create({width, height});
    item->loaded = 1;
    repository.Add(MStringT<60>(name), item);
}

class AnalyzerElement : public CoreTest
{
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        MPluginGuiInstaller::Install();
        Register("AnalyzerTestBackground", 1024, 768);
    }
    void TearDown() override
    {
        // The editor was built on gui.root and plugin, so it has to go before the fixture's
        // members are destroyed. Deleting null is fine for a test that loaded nothing.
        delete editor;
        editor = nullptr;
        CoreTest::TearDown();
    }
    // Loads a definition of the given control elements; the error text or
    // "".
    std::string Load(std::string const& controls)
    {
        // The trees stay here until the fixture is destroyed, so the raw pointer passed to Load
        // below remains valid for as long as the editor lives.
        parsed.push_back(
            MTestTexturedStyle::ParseXml("<plugin Background='AnalyzerTestBackground'>" + controls + "</plugin>"));
        // Each call gets a new editor but keeps the same plugin, so analyzer slots filled by an
        // earlier call in the same test are still there when the next definition loads.
        delete editor;
        editor = new MAudioPlugin::MCustomEditor(gui.root, MStringT<60>("Editor"), plugin);
        try
        {
            editor->Load(parsed.back().get());
        }
        catch (MException const& failure)
        {
            return Text(failure.GetMessage());
        }
        return std::string();
    }
    // Sources count from 1 and slots from 0: source 16 reads analyzers[15]. The number is not
    // checked, so callers pass 1 to 16.
    Analyzer* Slot(int source) { return plugin.customPluginData->analyzers[source - 1].Get(); }

    MTestGui gui;
    CorePlugin plugin;
    std::vector<std::unique_ptr<MXmlItem>> parsed;
    MAudioPlugin::MCustomEditor* editor = nullptr;
};

std::string Failure(char const* message)
{
    // The two spaces surround the place of the control's number, which is blank because these
    // elements have no "target".
    return std::string("Error loading control  of type analyzer.\n\nError: ") + message;
}

TEST_F(AnalyzerElement, TheSourceMustLieBetween1And16)
{
    EXPECT_EQ(Load("<control type='analyzer' size='200,100'/>"),
              Failure("Could not find required attribute (source)."));
    EXPECT_EQ(Load("<control type='analyzer' source='0' size='200,100'/>"), Failure("Analyzer has invalid source."));
    EXPECT_EQ(Load("<control type='analyzer' source='17' size='200,100'/>"), Failure("Analyzer has invalid source."));
    // None of the three rejected elements may have been counted as an active analyzer.
    EXPECT_EQ(plugin.customPluginData->analyzersActive, 0);

    ASSERT_EQ(Load("<control type='analyzer' source='16' pos='10,20' size='200,100'/>"), "");
    Analyzer* const analyzer = Slot(16);
    ASSERT_NE(analyzer, nullptr);
    EXPECT_EQ(plugin.customPluginData->analyzersActive, 1);
    // Prepared for the editor.
    EXPECT_EQ(analyzer->source.load(), 2);
    EXPECT_FLOAT_EQ(analyzer->alpha, 0.75f);
    EXPECT_FLOAT_EQ(analyzer->defaultAlpha, 0.75f);
    // Of the bits 2, 4, 16, 32 and 64 exactly 4 and 32 must be set. Bits outside the mask are
    // ignored here, and bit 8 is checked on the next line.
    EXPECT_EQ(analyzer->options & (2 | 4 | 16 | 32 | 64), 4 | 32);
    EXPECT_EQ(analyzer->options & 8, 8);
    // One item without a scale pair: the plain, mouse-transparent display.
    ASSERT_EQ(editor->items.GetCount(), 1);
    MAudioPlugin::MCustomEditor::Item const& item = editor->items[0];
    EXPECT_EQ(item.scale, nullptr);
    EXPECT_EQ(item.topLeft, (MVector2DT<int>{10, 20}));
    // The corner is inclusive: 10 + 200 - 1 = 209 and 20 + 100 - 1 = 119.
    EXPECT_EQ(item.bottomRight, (MVector2DT<int>{209, 119}));
    auto* view = dynamic_cast<MSpectralAnalyzerGraphEditor*>(item.control);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(Text(view->ID), "Graph");
    EXPECT_TRUE(view->Has(MControl::ControlFlag::MouseTransparent));
    EXPECT_EQ(view->GetDisplay().GetAnalyzer(), analyzer);
    EXPECT_EQ(analyzer->GetDisplayCount(), 1);
    EXPECT_FALSE(view->HasFlag(MGraphEditor::ZoomerXOn));
}

TEST_F(AnalyzerElement, TheSettingsTextIsBase64OrHex)
{
    std::string const settings = "<Analyzer Source=\"4\" ViewType=\"2\" ResolutiondB=\"-90\"/>";
    struct Case
    {
        std::string text;
        int source, viewType, floor;
    };
    // "Source" in the settings is a different number from the element's source: the element picks
    // slot 3, the settings set the analyzer's own source, 4 in the first two cases. The empty text
    // follows a case that left 4, 2 and -90 in the same slot, so it also shows that nothing
    // carries over.
    Case const cases[] = {{"$" + Base64(settings), 4, 2, -90},
                          {Hex(settings), 4, 2, -90},
                          {"", 2, 0, -60},
                          // A missing "Source" takes the archive's default.
                          {"$" + Base64("<Analyzer ViewType=\"1\"/>"), 3, 1, -60}};
    for (Case const& c : cases)
    {
        ASSERT_EQ(Load("<control type='analyzer' source='3' size='200,100'>" + c.text + "</control>"), "") << c.text;
        Analyzer* const analyzer = Slot(3);
        ASSERT_NE(analyzer, nullptr);
        EXPECT_EQ(analyzer->source.load(), c.source) << c.text;
        EXPECT_EQ(analyzer->viewType, c.viewType) << c.text;
        EXPECT_EQ(analyzer->resolutiondB, c.floor) << c.text;
        // None of the texts sets the alpha, so it must be 0.75 whichever way the settings arrive.
        EXPECT_FLOAT_EQ(analyzer->alpha, 0.75f) << c.text;
    }
}

TEST_F(AnalyzerElement, AMalformedSettingsTextFailsWithTheReadersMessage)
{
    std::string const garbage = "not an archive";
    std::string reader;
    // The same text goes straight through the stream and the XML reader to learn the message, so
    // the test does not depend on the reader's wording.
    try
    {
        MMemoryStream stream;
        stream.WriteBinarizedBASE64String(MStringT<60>(("$" + Base64(garbage)).c_str()), 1);
        // Writing leaves the position behind the data; reading has to start from the beginning.
        stream.Seek(0, MStream::FromStart);
        MXmlItem tree;
        tree.Load(stream);
    }
    catch (MException const& failure)
    {
        reader = Text(failure.GetMessage());
    }
    // If the reader had accepted the text, the comparison below would have no message to look for.
    ASSERT_FALSE(reader.empty());
    EXPECT_EQ(Load("<control type='analyzer' source='5' size='200,100'>$" + Base64(garbage) + "</control>"),
              Failure(reader.c_str()));
    // A failed load must not leave a half-configured analyzer in its slot.
    EXPECT_EQ(Slot(5), nullptr);
}

TEST_F(AnalyzerElement, ASecondElementOnOneSourceReplacesTheFirstWithItsView)
{
    ASSERT_EQ(Load("<control type='analyzer' source='2' size='200,100'/>"
                   "<control type='analyzer' source='2' pos='0,200' size='300,100'/>"),
              "");
    ASSERT_EQ(editor->items.GetCount(), 1);
    auto* view = dynamic_cast<MSpectralAnalyzerGraphEditor*>(editor->items[0].control);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetDisplay().GetAnalyzer(), Slot(2));
    EXPECT_EQ(editor->items[0].topLeft, (MVector2DT<int>{0, 200}));
    // The children are counted as well as the items, because a replaced view could have left the
    // item list and still hang in the editor.
    int views = 0;
    for (int i = 0; i < editor->SubControls.GetCount(); ++i)
        if (dynamic_cast<MSpectralAnalyzerGraphEditor*>(editor->SubControls[i]) != nullptr)
            ++views;
    EXPECT_EQ(views, 1);
    // The editor lays out and paints what is left.
    editor->InitializeControl();
}
} // namespace MCustomEditorAnalyzerTest
