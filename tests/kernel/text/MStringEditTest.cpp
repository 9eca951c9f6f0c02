// Editing, searching and trimming members of MStringT (MStringEdit.cpp).
#include "text/MString.h"

#include "text/MStringList.h"
#include "text/MCharFilter.h"
#include "text/MStringTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using S = MStringT<60>;
using Classes = S::CutOffClassificators;

// A 16-bit (inline or heap) copy of a literal text, so that both storage
// forms are exercised.
S Owned(const char* text)
{
    S s(text);
    s.PrepareToModify();
    return s;
}

std::vector<std::string> Pieces(MStringList const& list)
{
    std::vector<std::string> out;
    for (int i = 0; i < list.GetCount(); ++i)
        out.push_back(Text(list[i]));
    return out;
}

} // namespace

// A negative start is moved to 0 while the count is kept, so (-2, 3) gives "abc", not "a". A count
// that runs past the end is cut. A start at or after the end, or a count of 0 or less, gives an
// empty text.
TEST(StringEdit, GetSubStringClampsAndSharesWholeCopies)
{
    struct Case
    {
        int start, count;
        const char* expected;
    } cases[] = {
        {-2, 3, "abc"}, {4, 10, "ef"}, {6, 1, ""}, {0, 100, "abcdef"}, {2, 0, ""}, {7, 1, ""}, {1, -1, ""},
    };
    for (auto const& c : cases)
    {
        EXPECT_EQ(Text(S("abcdef").GetSubString(c.start, c.count)), c.expected) << c.start << "," << c.count;
        EXPECT_EQ(Text(Owned("abcdef").GetSubString(c.start, c.count)), c.expected) << c.start << "," << c.count;
    }
    // The std::string is a temporary that dies with this statement, so the text must hold its own
    // units by then. 100 characters do not fit 60 inline units.
    S heap = Owned(std::string(100, 'x').c_str());
    ASSERT_EQ(heap.GetState(), MStringBase::StateHeap);
    S whole = heap.GetSubString(0, 100);
    EXPECT_EQ(whole.GetUnits(), heap.GetUnits());
    EXPECT_EQ(heap.GetHeapReferenceCount(), 2);
    // Literal bytes widen as signed units.
    EXPECT_EQ(Units(S("a\xE9z").GetSubString(1, 1)), u"\uFFE9");
}

// Delete treats a negative start differently from GetSubString: nothing changes, and no copy of
// the literal is made. Too large a count is still cut, so (2, 100) on "abcdef" leaves "ab".
TEST(StringEdit, DeleteAndReplace)
{
    struct Case
    {
        int start, count;
        const char* expected;
    } deletes[] = {{2, 100, "ab"}, {-1, 2, "abcdef"}, {6, 1, "abcdef"}, {0, 0, "abcdef"}, {1, 2, "adef"}};
    for (auto const& c : deletes)
    {
        S s("abcdef");
        s.Delete(c.start, c.count);
        EXPECT_EQ(Text(s), c.expected) << c.start << "," << c.count;
    }
    S untouched("abcdef");
    untouched.Delete(-1, 2);
    EXPECT_EQ(untouched.GetState(), MStringBase::StateLiteral);

    struct R
    {
        const char* text;
        int start, count;
        const char* with;
        const char* expected;
    } replaces[] = {
        {"abc", 10, 0, "x", "abcx"}, {"abc", 1, 1, "XYZ", "aXYZc"}, {"abc", 0, 3, "", ""},
        {"abc", 1, 0, "-", "a-bc"},  {"abc", 2, 5, "!", "ab!"},
    };
    // A start past the end is moved to the end, so (10, 0, "x") appends. In ("abc", 2, 5, "!") the
    // count shrinks to the one character left.
    for (auto const& r : replaces)
    {
        S s(r.text);
        s.ReplaceT(r.start, r.count, r.with);
        EXPECT_EQ(Text(s), r.expected);
    }
    // Replacing with itself, and growing past the inline size.
    S self("ab");
    // Source and target are the same object, so the inserted units must not be read after the
    // target has been changed: "a" + "ab" + "b".
    self.ReplaceT(1, 0, self);
    EXPECT_EQ(Text(self), "aabb");
    std::string longText(58, 'a');
    // longText has to stay in scope, because grow refers to its bytes until the first change. 58 +
    // 10 = 68 units then exceed the 60 inline ones.
    S grow(longText.c_str());
    grow.ReplaceT(29, 0, "0123456789");
    EXPECT_EQ(Text(grow), std::string(29, 'a') + "0123456789" + std::string(29, 'a'));
}

TEST(StringEdit, ReplaceAllCounts)
{
    S dots("a.b.c");
    EXPECT_EQ(dots.ReplaceAll(MChar(u'.'), MChar(u',')), 2);
    EXPECT_EQ(Text(dots), "a,b,c");
    S empty;
    EXPECT_EQ(empty.ReplaceAll(MChar(u'a'), MChar(u'b')), 0);
    MStringT<24> small("x-y");
    EXPECT_EQ(small.ReplaceAll(MChar(u'-'), MChar(u'+')), 1);
    EXPECT_EQ(Text(small), "x+y");

    struct Case
    {
        const char* text;
        const char* find;
        const char* with;
        char caseSensitive;
        int count;
        const char* expected;
    } cases[] = {
        {"aXa", "x", "xx", 0, 1, "axxa"},
        {"aXa", "x", "xx", 1, 0, "aXa"},
        {"abcabc", "", "z", 0, 0, "abcabc"},
        {"a-b-c", "-", "", 0, 2, "abc"},
        {"aaa", "a", "aa", 0, 3, "aaaaaa"}, // replaced text is never searched again
        {"Hello hello", "HELLO", "bye", 0, 2, "bye bye"},
    };
    for (auto const& c : cases)
    {
        S s(c.text);
        EXPECT_EQ(s.ReplaceAllT(S(c.find), S(c.with), c.caseSensitive), c.count) << c.text;
        EXPECT_EQ(Text(s), c.expected) << c.text;
    }
    S letters("Banana");
    EXPECT_EQ(letters.ReplaceAllT(MChar(u'a'), S("_")), 3);
    EXPECT_EQ(Text(letters), "B_n_n_");
    S caps("AbA");
    EXPECT_EQ(caps.ReplaceAllT(MChar(u'a'), S("x")), 2);
    S chars("a/b\\c:d");
    EXPECT_EQ(chars.ReplaceAllCharacters(S("/\\:"), "_"), 3);
    EXPECT_EQ(Text(chars), "a_b_c_d");
    EXPECT_EQ(chars.ReplaceAllCharacters(S(), "_"), 0);
}

TEST(StringEdit, SearchesFromEitherEnd)
{
    struct Case
    {
        const char* text;
        const char* pattern;
        // `from` limits where a match may start. A forward search takes the first match at or
        // after it, a backward search the last one at or before it: "a" in "abca" from 2 gives 3
        // and 0. Beyond the text, forward finds nothing while backward begins at the end. An empty
        // pattern gives -1 both ways.
        int from;
        int t, cst, fromEndT, fromEndCST;
    } cases[] = {
        {"xxabc", "ABC", 0, 2, -1, -1, -1}, {"xxabc", "ABC", 3, -1, -1, 2, -1}, {"xxABC", "ABC", 9, -1, -1, 2, 2},
        {"abca", "a", 100, -1, -1, 3, 3},   {"abca", "a", 2, 3, 3, 0, 0},       {"abc", "", 0, -1, -1, -1, -1},
        {"ab", "abc", 0, -1, -1, -1, -1},   {"abc", "c", 3, -1, -1, 2, 2},      {"abc", "a", 4, -1, -1, 0, 0},
    };
    for (auto const& c : cases)
    {
        for (S text : {S(c.text), Owned(c.text)})
        {
            SCOPED_TRACE(std::string(c.text) + " / " + c.pattern);
            EXPECT_EQ(text.SearchT(S(c.pattern), c.from), c.t);
            EXPECT_EQ(text.SearchCST(S(c.pattern), c.from), c.cst);
            EXPECT_EQ(text.SearchFromEndT(S(c.pattern), c.from), c.fromEndT);
            EXPECT_EQ(text.SearchFromEndCST(S(c.pattern), c.from), c.fromEndCST);
        }
    }
    // Only A to Z fold; other letters keep their case.
    EXPECT_EQ(Wide(u"x\u00C9").SearchT(Wide(u"\u00E9"), 0), -1);
    EXPECT_EQ(S("xAy").SearchFromEndT(S("a"), -1), -1);
}

TEST(StringEdit, TrimmingByClassifier)
{
    S blanks(" \t  \t");
    blanks.CutOffFromBeginningT(Classes::Whitespace());
    EXPECT_TRUE(blanks.IsEmpty());
    S both(" \t  \t");
    both.CutOffFromEndT(Classes::Whitespace());
    EXPECT_TRUE(both.IsEmpty());

    S gain("Gain 12");
    gain.CutOffFromEndT(Classes::WhitespaceAndNumber());
    EXPECT_EQ(Text(gain), "Gain");
    S lead("  12 Gain ");
    lead.CutOffFromBeginningT(Classes::WhitespaceAndNumber());
    lead.CutOffFromEndT(Classes::Whitespace());
    EXPECT_EQ(Text(lead), "Gain");

    // The literal is in two pieces because "e" is a hex digit: "\x01e" would be read as one
    // escape. Tab and line feed are kept; "\r", 0x01 and 0x1F go.
    S bad("a\tb\nc\rd\x01"
          "e\x1F");
    bad.CutOffInsideT(Classes::BadCharacter());
    EXPECT_EQ(Text(bad), "a\tb\ncde");
    S inside(" a b\tc ");
    inside.CutOffInsideT(Classes::Whitespace());
    EXPECT_EQ(Text(inside), "abc");
    S alpha("R&B - 2024!");
    alpha.CutOffInsideT(Classes::AllExceptAlpha());
    EXPECT_EQ(Text(alpha), "RB2024");
    S digits("-12.5e3");
    digits.CutOffInsideT(Classes::Filter{MCharFilter::Integer});
    EXPECT_EQ(Text(digits), "-1253");
    S one("a,b,,c");
    one.CutOffInsideT(Classes::SpecificCharacter{MChar(u',')});
    EXPECT_EQ(Text(one), "abc");
}

// A separator ends a piece but does not start a new one. So "a," gives one piece, "," gives one
// empty piece and "" gives none. Empty pieces are stored as the third argument, here "E".
TEST(StringEdit, SplitRows)
{
    struct Case
    {
        const char* text;
        std::vector<std::string> pieces;
    } cases[] = {
        {"", {}},      {"a", {"a"}},       {"a,b", {"a", "b"}},
        {"a,", {"a"}}, {",a", {"E", "a"}}, {"a,,b", {"a", "E", "b"}},
        {",", {"E"}},  {",,", {"E", "E"}},
    };
    for (auto const& c : cases)
    {
        MStringList list;
        S(c.text).SplitT(Classes::SpecificCharacter{MChar(u',')}, list, S("E"));
        EXPECT_EQ(Pieces(list), c.pieces) << c.text;
    }
    MStringList words;
    S("two  blanks\there").SplitT(Classes::Whitespace(), words, S());
    EXPECT_EQ(Pieces(words), (std::vector<std::string>{"two", "", "blanks", "here"}));

    MStaticList<int, 32> numbers;
    // With numbers the empty piece becomes -1, "7x" converts to 7 by its leading digits, and the
    // last comma adds no fifth entry.
    S("3,-12,,7x,").SplitT(Classes::SpecificCharacter{MChar(u',')}, numbers, -1);
    ASSERT_EQ(numbers.GetCount(), 4);
    EXPECT_EQ((std::vector<int>{numbers[0], numbers[1], numbers[2], numbers[3]}), (std::vector<int>{3, -12, -1, 7}));
}

TEST(StringEdit, CaseDiacriticsAndWhiteSpace)
{
    S mixed = Wide(u"Ab\u00C9z-\u00E9");
    S lower(mixed), upper(mixed), plain(mixed);
    lower.LowerCase();
    upper.UpperCase();
    plain.RemoveDiacritics();
    EXPECT_EQ(Units(lower), u"ab\u00C9z-\u00E9");
    EXPECT_EQ(Units(upper), u"AB\u00C9Z-\u00E9");
    EXPECT_EQ(Units(plain), u"AbEz-e");
    S ws("a\tb\nc d");
    ws.WhiteSpaceToSpace();
    EXPECT_EQ(Text(ws), "a b c d");
    // A literal is never written: the change goes to a copy of its own.
    S literal("ABC");
    S other(literal);
    literal.LowerCase();
    EXPECT_EQ(Text(literal), "abc");
    EXPECT_EQ(Text(other), "ABC");
}

// Blanks at both ends go and the first character is raised. A capital that starts a word in small
// letters stays ("World"), but a word all in capitals is lowered ("ABC" gives "abc"). A leading
// digit counts as the first character: "1ST" gives "1st", not "1St".
TEST(StringEdit, SentenceCase)
{
    struct Case
    {
        const char* in;
        const char* out;
    } cases[] = {
        {"hello World", "Hello World"},
        {"HELLO WORLD", "Hello world"},
        {"  eQ band ", "Eq band"},
        {"x1 ABC", "X1 abc"},
        {"", ""},
        {"   ", ""},
        {"a", "A"},
        {"a-", "A-"},
        {"1ST", "1st"},
    };
    for (auto const& c : cases)
        EXPECT_EQ(Text(S(c.in).GetSentence()), c.out) << c.in;
}

// A text that fits is returned as it is. Otherwise its words are capitalised and joined without
// blanks, each cut to the largest common length that fits. For "Low cut frequency" with 8, length
// 3 needs 9 characters and length 2 needs 6, hence "LoCuFr". If even the initials are too many,
// they are cut as well: "ABGD" to "ABG".
TEST(StringEdit, SmartShortening)
{
    struct Case
    {
        const char* in;
        int max;
        const char* out;
    } cases[] = {
        {"Low cut freq", 10, "LowCutFreq"},
        {"Low cut freq", 12, "Low cut freq"},
        {"Low cut frequency", 10, "LowCutFreq"}, // words cut to 4: 3 + 3 + 4
        {"Low cut frequency", 9, "LowCutFre"},
        {"Low cut frequency", 8, "LoCuFr"}, // cut to 2 fits where 3 does not
        {"alpha beta gamma delta", 4, "ABGD"},
        {"alpha beta gamma delta", 3, "ABG"},
        {"      ", 3, ""},
        {"abc", 0, ""},
    };
    for (auto const& c : cases)
        EXPECT_EQ(Text(S(c.in).GetSmartShortened(c.max)), c.out) << c.in << " " << c.max;
    S text("keep me");
    (void)text.GetSmartShortened(2);
    EXPECT_EQ(Text(text), "keep me");
}

// The shortenings hosts with short parameter names see.
TEST(StringEdit, SmartShorteningForHostNameLimits)
{
    // With 24, the words other than "reflections" take 5 + 3 + 5 + 2 = 15 characters, which leaves
    // 9 for "Reflectio". "Dry/Wet" has no blank and is cut as one word.
    struct Case
    {
        const char* in;
        int max;
        const char* out;
    } cases[] = {
        {"Reverb Time", 8, "ReveTime"},
        {"low cut freq", 6, "LoCuFr"},
        {"Early reflections level", 12, "EarlReflLeve"},
        {"Early reflections level", 4, "ERL"},
        {"a b c d e f g h", 3, "ABC"},
        {"Dry/Wet", 3, "Dry"},
        {"Dry/Wet", 7, "Dry/Wet"},
        {"Early reflections pre delay ms", 24, "EarlyReflectioPreDelayMs"}, // 30 characters
        {"low cut", 24, "low cut"},
    };
    for (auto const& c : cases)
        EXPECT_EQ(Text(S(c.in).GetSmartShortened(c.max)), c.out) << c.in << " " << c.max;
}

// Tags are cut before entities are decoded; in the other order "&lt;tag&gt;" would turn into a tag
// and vanish. A "<" followed by a blank is kept, while a stray ">" is dropped.
TEST(StringEdit, StripsMarkUp)
{
    struct Case
    {
        const char* in;
        const char* out;
    } cases[] = {
        {"a<b>bold</b><br>x &amp; y&nbsp;z", "abold\nx & y z"},
        {"a < b", "a < b"},
        {"one<BR/>two<Br />three", "one\ntwo\nthree"},
        {"x > y", "x  y"},
        {"<<a>b>", "b"},
        {"&lt;tag&gt;", "<tag>"},
        {"&NBSP;", " "},
    };
    for (auto const& c : cases)
    {
        S s(c.in);
        s.CutOffHTMLTags();
        EXPECT_EQ(Text(s), c.out) << c.in;
    }
}

TEST(StringEdit, SimilarityScores)
{
    // Each occurrence scores its length times 1000, and both lengths are taken off once. Equal
    // texts contain each other and count twice: 2 * 4 * 1000 - (4 + 4) = 7992.
    EXPECT_EQ(S("gain").GetSimilarity_SubStringsT(S("Gain")), 7992);
    // Contained: the other text twice (overlapping allowed).
    EXPECT_EQ(S("aaa").GetSimilarity_SubStringsT(S("aa")), 2 * 2 * 1000 - 5);
    EXPECT_EQ(S("Low Cut").GetSimilarity_SubStringsT(S("cut")), 3000 - 10);
    // No containment: longest leading parts of each word found in the other.
    EXPECT_EQ(S("Freq Gain").GetSimilarity_SubStringsT(S("frx gaxx")), 2 + 2);
    EXPECT_EQ(S("").GetSimilarity_SubStringsT(S("abc")), 0);
    // Matching begins at index 1 and takes at most as many units as the last argument allows:
    // "abc" is found in "zzABCD", which gives 3.
    EXPECT_EQ(S::MaxSubString(S("xabcx"), 1, S("zzABCD"), 3), 3);
    EXPECT_EQ(S::MaxSubString(S("abc"), 0, S(""), 3), 0);
    EXPECT_EQ(S::MaxSubString(S("abc"), 0, S("abc"), 0), 0);
}

// The editing members serve every inline size, inline and on the heap alike,
// with the results of the general text.
template <int N>
std::vector<std::string> EditedForms(char const* start)
{
    std::vector<std::string> out;
    MStringT<N> t(start);
    // "ab c " becomes "xyz c ", then "yz c ", "YZ C " and "YZ C". The arguments stay MStringT<60>
    // for every N, so sizes are mixed.
    t.ReplaceAllT(MStringT<60>("ab"), MStringT<60>("xyz"), 0);
    out.push_back(Text(t));
    t.Delete(0, 1);
    out.push_back(Text(t));
    t.UpperCase();
    out.push_back(Text(t));
    t.CutOffFromEndT(typename MStringT<N>::CutOffClassificators::Whitespace());
    out.push_back(Text(t));
    // The short text has lost its "x" and gives -1. The long one lost its leading blank instead,
    // so "XYZ" is found at 0.
    out.push_back(std::to_string(t.SearchT(MStringT<60>("XYZ"), 0)));
    out.push_back(Text(t.GetSubString(1, 3)));
    t.LowerCase();
    out.push_back(Text(t));
    return out;
}

TEST(StringEdit, EditingMembersServeEveryInlineSize)
{
    for (char const* start : {"ab c ", " abab and a long tail that does not fit any inline buffer ab  "})
    {
        EXPECT_EQ(EditedForms<4>(start), EditedForms<60>(start)) << start;
        EXPECT_EQ(EditedForms<24>(start), EditedForms<60>(start)) << start;
    }
}
