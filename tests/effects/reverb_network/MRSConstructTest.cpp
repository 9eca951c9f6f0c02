#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <random>
#include <string>

#include "NetworkTestSupport.h"
#include "reverb_network/MRSConstruct.h"
#include "reverb_network/MRSNodeKinds.h"
#include "reverb_network/MRSProcessor.h"
#include "runtime/MException.h"

// This file's helpers, apart from its neighbours' in a unity build.
namespace MRSConstructTestFile
{

namespace
{
using NetworkTest::Print;
using NetworkTest::RecordingMaker;
using NetworkTest::Text;

struct Built
{
    std::unique_ptr<MRS::Processor> root;
    std::string error; // the MException's message; empty when it built
};

Built Build(std::string const& text, int count)
{
    RecordingMaker maker;
    Built built;
    try
    {
        built.root.reset(MRS::Construct(MStringT<60>(text.c_str()), count, maker, nullptr));
    }
    catch (MException const& e)
    {
        built.error = Text(e.GetMessage());
    }
    return built;
}

// The printed tree, or "!" and the message.
std::string Outcome(std::string const& text, int count)
{
    Built const built = Build(text, count);
    return built.error.empty() ? Print(built.root.get()) : "!" + built.error;
}

struct Case
{
    char const* text;
    int count;
    char const* expected;
};

TEST(Construct, BuildsTheTreeTheTextDescribes)
{
    Case const cases[] = {
        // A single item is its own root; anything more gets a serial root.
        {"d(10)", 4, "d(10)"},
        {"d(10);d(20)", 4, "s[d(10);d(20)]"},
        {"2d(10)", 4, "s[d(10);d(10)]"},
        {"[d(10);d(20)]", 4, "[d(10);d(20)]"},
        {"[d(10)];d(20)", 4, "s[[d(10)];d(20)]"},
        // Letter case, long forms and whitespace anywhere do not matter.
        {"p[c(0.7;30);c(0.7;40)]", 4, "p[c(0.7;30);c(0.7;40)]"},
        {" P [ C(0.7;30); C(0.7;40) ] ", 4, "p[c(0.7;30);c(0.7;40)]"},
        {"Parallel[\tComb(0.7; 30);\r\nCOMB(0.7;40)]\n", 4, "p[c(0.7;30);c(0.7;40)]"},
        {"Serial[AllPass;XCombA;DELAY(3)]", 4, "s[a;x;d(3)]"},
        // Counts: every copy has the same parameters and its own children.
        {"s[4c(0.7;30)]", 4, "s[c(0.7;30);c(0.7;30);c(0.7;30);c(0.7;30)]"},
        {"s[3s[d(5);d(7)]]", 4, "s[s[d(5);d(7)];s[d(5);d(7)];s[d(5);d(7)]]"},
        {"#a", 6, "s[a;a;a;a;a;a]"},
        {"#a", 0, "s"},
        {"#a", -3, "s"},
        {"0003a", 4, "s[a;a;a]"},
        {"2a", 4, "s[a;a]"},
        {"d(1)d(2)", 4, "s[d(1);d(2)]"},
        {"a;;;d", 4, "s[a;d]"},
        // A count of 0 reads its item and builds nothing; a following "["
        // is an unnamed group of its own.
        {"0q(1)[d]", 4, "s[[d]]"},
        // A stray "]" at the top ends the text; an open group ends with it.
        {"d;]d(5)", 4, "s[d]"},
        {"s[d;a", 4, "s[d;a]"},
        {"ca[#[an[an[a;fh]]]", 2, "ca[[an[an[a;fh]]];[an[an[a;fh]]]]"},
        // Parameters keep nested parentheses; an open one takes the rest.
        {"f(a(b);c)", 4, "f(a(b);c)"},
        {"d(10", 4, "d(10)"},
        {"f(1;(2)", 4, "f(1;(2))"},
        {"x(0.5)[]", 4, "x(0.5)"},
        {"d()", 4, "d"},
        {"cross(12;8000)[cc[#[fh;fl;a];#fa];[a(0.5;10);a(0.6;23);a(1;8)]];", 2,
         "s[cross(12;8000)[cc[[fh;fl;a];[fh;fl;a];fa;fa];[a(0.5;10);a(0.6;23);a(1;8)]]]"},
        // Faults, with the messages the user sees.
        {"101a", 4, "!Count above 100 cannot be accepted."},
        {"99999999999999999999999a", 4, "!Count above 100 cannot be accepted."},
        {"#a", 101, "!Count above 100 cannot be accepted."},
        {";2a", 4, "!Incorrect algorithm - multiply without parent processor."},
        {"7", 4, "!Unexpected end of the algorithm."},
        {"a;#", 4, "!Unexpected end of the algorithm."},
        {"d(10)[c]", 4, "!Could not add 'c', parent doesn't accept subprocessors."},
        {"2d[a]", 4, "!Could not add 'a', parent doesn't accept subprocessors."},
        {"d[[a]]", 4, "!Could not add '', parent doesn't accept subprocessors."},
        {"a2", 4, "!Unknown processor 'a2'."},
        {"q(1)", 4, "!Unknown processor 'q'."},
        {"s[d;2zz]", 4, "!Unknown processor 'zz'."},
        {"(1)", 4, "!Incorrect algorithm definition at '(1)'."},
        {"2(1)", 4, "!Incorrect algorithm definition at '(1)'."},
        {"d;)x", 4, "!Incorrect algorithm definition at ')x'."},
        {"a;_b;c", 4, "!Incorrect algorithm definition at '_b;c'."},
        // The rest of the text is inserted as it is, placeholders and all.
        {"a;{1}{0}", 4, "!Incorrect algorithm definition at '{1}{0}'."},
    };
    for (Case const& c : cases)
        EXPECT_EQ(Outcome(c.text, c.count), c.expected) << c.text;
}

TEST(Construct, EmptyTextsGiveNoNetwork)
{
    for (char const* text : {"", "   ", "\t\r\n", ";", ";;;", "]"})
    {
        Built const built = Build(text, 4);
        EXPECT_EQ(built.root, nullptr) << text;
        EXPECT_EQ(built.error, "") << text;
    }
}

TEST(Construct, CountOfOneHundredIsAccepted)
{
    Built const built = Build("100a", 4);
    ASSERT_NE(built.root, nullptr) << built.error;
    auto const* root = dynamic_cast<NetworkTest::RecordingNode const*>(built.root.get());
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->processors.GetCount(), 100);
}

TEST(Construct, CopiesGetSeparateChildrenAndTheSameParameters)
{
    Built const built = Build("s[3p(c)[d(5);2a(0.5;1)]]", 4);
    ASSERT_EQ(built.error, "");
    std::set<MRS::Processor const*> nodes;
    std::string const printed = Print(built.root.get(), &nodes);
    EXPECT_EQ(printed, "s[p(c)[d(5);a(0.5;1);a(0.5;1)];p(c)[d(5);a(0.5;1);a(0.5;1)];p(c)[d(5);a(0.5;1);a(0.5;1)]]");
    // Root, three parallels and three children each: no node is shared.
    EXPECT_EQ(nodes.size(), 1u + 3u + 9u);
}

TEST(Construct, ConsumesOneItemListFromTheFrontOfTheText)
{
    // Items go into the parent up to and including the "]" that closes the
    // list; the rest of the text stays for the caller.
    std::unique_ptr<MRS::Processor> parent(MRS::NodeKinds::Create(MRS::NodeKinds::Serial));
    MStringT<60> text("d(1);2a]c(5)");
    EXPECT_EQ(MRS::Construct_(text, 4, parent.get(), 0), nullptr);
    EXPECT_EQ(Text(text), "c(5)");
    auto* serial = dynamic_cast<MRS::MultiProcessor<MRS::Processor>*>(parent.get());
    ASSERT_NE(serial, nullptr);
    EXPECT_EQ(serial->processors.GetCount(), 3);

    // Without a parent one item is built and returned.
    MStringT<60> single("a(3);d");
    std::unique_ptr<MRS::Processor> item(MRS::Construct_(single, 4, nullptr, 0));
    EXPECT_NE(item, nullptr);
    EXPECT_EQ(Text(single), ";d");
}

TEST(Construct, RefusesHostileTextsWithoutExhaustingAnything)
{
    std::string const deepest = std::string(32, '[') + "a" + std::string(32, ']');
    Built const accepted = Build(deepest, 4);
    EXPECT_EQ(accepted.error, "");
    EXPECT_EQ(NetworkTest::CountNodes(accepted.root.get()), 33);

    struct Hostile
    {
        std::string text;
        char const* message;
    };
    Hostile const cases[] = {
        {std::string(33, '[') + "a", "The algorithm nests groups deeper than 32 levels."},
        {std::string(100000, '['), "The algorithm nests groups deeper than 32 levels."},
        {"100[100[a]]", "The algorithm builds more than 10000 processors."},
        {"s[100[100[100[100[100[a]]]]]]", "The algorithm builds more than 10000 processors."},
        {[]
         {
             std::string t;
             for (int i = 0; i < 20000; ++i)
                 t += "d;";
             return t;
         }(),
         "The algorithm builds more than 10000 processors."},
        // Every copy reads its children again, and every node gets the
        // parameter text: work, not nodes, is what runs out here.
        {"100[0a(" + std::string(200000, '7') + ")]", "The algorithm is too large to build."},
        {"s[90a(" + std::string(200000, '1') + ")]", "The algorithm is too large to build."},
    };
    for (Hostile const& c : cases)
    {
        Built const built = Build(c.text, 100);
        EXPECT_EQ(built.root, nullptr);
        EXPECT_EQ(built.error, c.message) << c.text.substr(0, 60);
    }
}

TEST(Construct, RandomTextsEitherBuildOrFailCleanly)
{
    // Texts from the language's own characters, which reach every branch of
    // the reader; each must give a tree, no network or an MException.
    std::mt19937 random(20240611);
    char const alphabet[] = "[[]]((;;))##0123456789acdsxpfz ";
    int built = 0, failed = 0;
    for (int trial = 0; trial < 3000; ++trial)
    {
        std::string text;
        int const length = static_cast<int>(random() % 40);
        for (int i = 0; i < length; ++i)
            text += alphabet[random() % (sizeof alphabet - 1)];
        Built const result = Build(text, static_cast<int>(random() % 8));
        if (result.error.empty())
            built += result.root != nullptr;
        else
            ++failed;
    }
    EXPECT_GT(built, 0);
    EXPECT_GT(failed, 0);
}

TEST(NodeKinds, FindsEveryKeywordInEitherFormIgnoringCaseAndDiacritics)
{
    int forms = 0;
    for (int kind = 0; kind < MRS::NodeKinds::Count; ++kind)
    {
        MRS::NodeKind const& row = MRS::NodeKinds::Table[kind];
        for (char const* form : {row.shortName, row.longName})
        {
            if (form == nullptr)
                continue;
            ++forms;
            std::string upper = form;
            for (char& c : upper)
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            EXPECT_EQ(MRS::NodeKinds::Find(MStringT<60>(form)), kind) << form;
            EXPECT_EQ(MRS::NodeKinds::Find(MStringT<60>(upper.c_str())), kind) << upper;
        }
    }
    EXPECT_EQ(forms, 58 + 38); // 20 keywords have one form only
    MStringT<60> accented;
    accented << MChar(u'D') << MChar(u'\u00e9') << "lay";
    EXPECT_EQ(MRS::NodeKinds::Find(accented), MRS::NodeKinds::Find(MStringT<60>("delay")));
    for (char const* unknown : {"", "q", "a2", "serialx", "fdn5", "del"})
        EXPECT_EQ(MRS::NodeKinds::Find(MStringT<60>(unknown)), -1) << unknown;
}

TEST(NodeKinds, EveryKindTakesChildrenExactlyWhenItsKeywordDoes)
{
    // The nodes made for the language itself, whether built yet or standing
    // in for a later node kind.
    char const* const containers[] = {"s",   "p",  "pw",  "b",   "st",   "stw",   "stfb",    "cn",
                                      "cnb", "xn", "xnb", "cni", "xni",  "an",    "cc",      "xc",
                                      "ca",  "rp", "rpd", "fdn", "xfdn", "cross", "crosslp", "mul"};
    std::set<std::string> const takesChildren(std::begin(containers), std::end(containers));
    for (int kind = 0; kind < MRS::NodeKinds::Count; ++kind)
    {
        std::string const name = MRS::NodeKinds::Table[kind].shortName;
        std::unique_ptr<MRS::Processor> node(MRS::NodeKinds::Create(kind));
        ASSERT_NE(node, nullptr) << name;
        auto* child = MRS::NodeKinds::Create(MRS::NodeKinds::Find(MStringT<60>("d")));
        bool const taken = node->Add(*child);
        if (!taken)
            delete child;
        EXPECT_EQ(taken, takesChildren.count(name) == 1) << name;
        EXPECT_EQ(MRS::NodeKinds::Table[kind].acceptsChildren, taken) << name;
    }
    std::unique_ptr<MRS::Processor> serial(MRS::NodeKinds::Create(MRS::NodeKinds::Serial));
    EXPECT_NE(dynamic_cast<MRS::MultiProcessor<MRS::Processor>*>(serial.get()), nullptr);
}

TEST(Construct, StandardKeywordsBuildWithTheLanguagesOwnNodes)
{
    std::unique_ptr<MRS::Processor> root(
        MRS::Construct(MStringT<60>("cross(12;8000)[cc[#[fh;fl;a];#fa];[a(0.5;10);a(0.6;23);a(1;8)]];"), 2));
    ASSERT_NE(root, nullptr);
    auto* serial = dynamic_cast<MRS::MultiProcessor<MRS::Processor>*>(root.get());
    ASSERT_NE(serial, nullptr);
    EXPECT_EQ(serial->processors.GetCount(), 1);

    try
    {
        std::unique_ptr<MRS::Processor> refused(MRS::Construct(MStringT<60>("p[d(10)[c]]"), 4));
        FAIL() << "built a delay with children";
    }
    catch (MException const& e)
    {
        EXPECT_EQ(Text(e.GetMessage()), "Could not add 'c', parent doesn't accept subprocessors.");
    }
}
} // namespace

} // namespace MRSConstructTestFile
