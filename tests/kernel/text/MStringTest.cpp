/*
 * Checks MStringT<N>, a UTF-16 string that is in one of three states: a borrowed 8-bit literal,
 * units written inside the object, or a reference-counted heap block. The tests set up a state
 * through construction, PrepareToModify or a resize, act on the text, then compare its content
 * along with its state, unit pointer, heap capacity and reference count, so a needless copy shows
 * up as well as a wrong one. Later groups cover appending, conversion to and from numbers, the
 * 8-bit form and sharing between threads. OwnText supplies written texts of a chosen length.
 */
#include "text/MString.h"

#include "runtime/MException.h"
#include "text/MStringTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <clocale>
#include <cmath>
#include <latch>
#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace
{

// A written (inline or heap) text of length units c.
MStringT<60> OwnText(int length, char c = 'a')
{
    // A text made from a char pointer only borrows those bytes, and this buffer dies on return.
    // Without PrepareToModify the caller would hold a pointer to freed memory.
    std::string const bytes = Repeat(c, length);
    MStringT<60> text(bytes.c_str());
    text.PrepareToModify(); // widened while the bytes live
    return text;
}

} // namespace

// ---------------------------------------------------------------------------
// States and copying

TEST(String, EmptyStringIsLiteralAndAllocatesNothing)
{
    MStringT<60> const a;
    MStringT<24> const b;
    MStringT<4> const c;
    for (MStringBase const* s : {static_cast<MStringBase const*>(&a), static_cast<MStringBase const*>(&b),
                                 static_cast<MStringBase const*>(&c)})
    {
        EXPECT_EQ(s->GetState(), MStringBase::StateLiteral);
        EXPECT_EQ(s->GetLength(), 0);
        EXPECT_TRUE(s->IsEmpty());
        // Index 0 equals the length here, so this reads the terminator, which an empty text must
        // supply too.
        EXPECT_EQ((*s)[0], u'\0');
    }
}

TEST(String, LiteralIsBorrowedUntilTheFirstWrite)
{
    static char const bytes[] = "borrowed";
    MStringT<60> a(bytes);
    MStringT<60> const copy(a);
    EXPECT_EQ(a.GetState(), MStringBase::StateLiteral);
    EXPECT_EQ(a.GetLiteralText(), bytes);
    EXPECT_EQ(copy.GetLiteralText(), bytes);
    EXPECT_EQ(a.GetLength(), 8);

    // The first write widens the borrowed bytes into the object itself. The earlier copy still
    // points at the static bytes, so neither it nor the array may change.
    a.SetAt(0, MChar('B'));
    EXPECT_EQ(a.GetState(), MStringBase::StateInline);
    EXPECT_EQ(Text(a), "Borrowed");
    EXPECT_EQ(Text(copy), "borrowed");
    EXPECT_STREQ(bytes, "borrowed");
}

// A literal byte is taken as a signed char before it becomes a unit: 0xE9 is -23 and so turns into
// 0xFFE9, not U+00E9, while 0x7F is positive and stays 0x007F. Reading in place, appending and
// widening must agree on this, or a text would change its content on the first write.
TEST(String, LiteralBytesAbove7FWidenAsSigned)
{
    static char const bytes[] = "\xE9\x80\x7F";
    MStringT<60> text(bytes);
    EXPECT_EQ(text[0], 0xFFE9);
    EXPECT_EQ(text[1], 0xFF80);
    EXPECT_EQ(text[2], 0x007F);
    MStringT<60> appended;
    appended << bytes;
    EXPECT_EQ(Units(appended), (std::u16string{0xFFE9, 0xFF80, 0x7F}));
    text.PrepareToModify();
    EXPECT_EQ(Units(text), (std::u16string{0xFFE9, 0xFF80, 0x7F}));
}

// One of the N units is kept for the terminator, so a 60 holds 59 units inline and goes to the
// heap at 60. The expected capacities fit 2 * (length + 1) + 8 rounded up to a power of two: 123
// units give exactly 256, while 124 give 258 and therefore 512. Length 0 is inline rather than
// literal because OwnText forces the text into its written form.
TEST(String, InlineLimitIsNMinusOneUnits)
{
    struct
    {
        int length;
        int expectedState;
        int expectedCapacity;
    } const cases[] = {
        {59, MStringBase::StateInline, 0},  {60, MStringBase::StateHeap, 256}, {123, MStringBase::StateHeap, 256},
        {124, MStringBase::StateHeap, 512}, {0, MStringBase::StateInline, 0},
    };
    for (auto const& c : cases)
    {
        MStringT<60> const text = OwnText(c.length, 'x');
        EXPECT_EQ(text.GetState(), c.expectedState) << c.length;
        EXPECT_EQ(text.GetHeapCapacity(), c.expectedCapacity) << c.length;
        EXPECT_EQ(text.GetLength(), c.length);
        EXPECT_EQ(text[c.length], u'\0');
    }
}

TEST(String, InlineUnitsLieInsideTheObject)
{
    MStringT<24> text("abc");
    MChar* units = text.GetBuffer();
    // The inline units start 8 bytes into the object, so adding or reordering members ahead of
    // them breaks this check.
    EXPECT_EQ(reinterpret_cast<unsigned char*>(units), reinterpret_cast<unsigned char*>(&text) + 8);
}

TEST(String, CopyOfLongTextSharesTheBlockUntilWritten)
{
    MStringT<60> first = OwnText(60);
    ASSERT_EQ(first.GetHeapCapacity(), 256);
    MStringT<60> second(first);
    EXPECT_EQ(second.GetState(), MStringBase::StateHeap);
    EXPECT_EQ(second.GetUnits(), first.GetUnits());
    EXPECT_EQ(first.GetHeapReferenceCount(), 2);

    // Writing through one holder must first give it a block of its own. The other holder keeps the
    // old block, whose count falls back to 1.
    second.SetAt(0, MChar('b'));
    EXPECT_NE(second.GetUnits(), first.GetUnits());
    EXPECT_EQ(first.GetHeapReferenceCount(), 1);
    EXPECT_EQ(second.GetHeapReferenceCount(), 1);
    EXPECT_EQ(Text(first), Repeat('a', 60));
    EXPECT_EQ(Text(second), Joined("b", Repeat('a', 59)));
}

// A heap block does not depend on the N of the string holding it, so strings of different sizes
// can share one. Sharing happens only when the text is too long for the target's inline room; a
// text that fits is copied inline and leaves the count alone.
TEST(String, HeapBlocksAreSharedAcrossSizes)
{
    MStringT<60> const big = OwnText(70);
    MStringT<24> const middle(big);
    MStringT<4> const small(middle);
    EXPECT_EQ(middle.GetUnits(), big.GetUnits());
    EXPECT_EQ(small.GetUnits(), big.GetUnits());
    EXPECT_EQ(big.GetHeapReferenceCount(), 3);

    // A 20-unit heap text is shared by a 4 but copied inline by a 24.
    MStringT<60> twenty("abcdefghijklmnopqrst");
    // Asking for room for 100 units forces a heap block while the length stays 20. That gives a
    // text short enough for a 24 (limit 23) but too long for a 4 (limit 3).
    twenty.PrepareToModifyAndResize(100);
    ASSERT_EQ(twenty.GetState(), MStringBase::StateHeap);
    MStringT<4> const shared(twenty);
    MStringT<24> const copied(twenty);
    EXPECT_EQ(shared.GetUnits(), twenty.GetUnits());
    EXPECT_EQ(copied.GetState(), MStringBase::StateInline);
    EXPECT_EQ(twenty.GetHeapReferenceCount(), 2);
    EXPECT_EQ(Text(shared), "abcdefghijklmnopqrst");
    EXPECT_EQ(Text(copied), "abcdefghijklmnopqrst");
}

TEST(String, AttachChoosesStateByTargetSize)
{
    // 30 inline units of a 60 do not fit a 24: a new block.
    MStringT<60> const thirty = OwnText(30, 't');
    ASSERT_EQ(thirty.GetState(), MStringBase::StateInline);
    // The source units lie inside another object, so there is no block to share, and 30 units
    // exceed the 23 a 24 can hold. The copy therefore allocates and is the sole owner, with a
    // count of 1.
    MStringT<24> const into24(thirty);
    EXPECT_EQ(into24.GetState(), MStringBase::StateHeap);
    EXPECT_EQ(into24.GetHeapReferenceCount(), 1);
    EXPECT_EQ(Text(into24), Repeat('t', 30));

    // A 20-unit text shortened inside a heap block lands inline in a copy.
    MStringT<60> shortened = OwnText(100);
    // Shortening does not bring a text back inline: it keeps its block, and only copies made from
    // it choose their state anew by length.
    shortened.SetLength(20);
    EXPECT_EQ(shortened.GetState(), MStringBase::StateHeap);
    MStringT<60> const copy60(shortened);
    MStringT<24> const copy24(shortened);
    MStringT<4> const copy4(shortened);
    EXPECT_EQ(copy60.GetState(), MStringBase::StateInline);
    EXPECT_EQ(copy24.GetState(), MStringBase::StateInline);
    EXPECT_EQ(copy4.GetState(), MStringBase::StateHeap); // shares: 20 > 3
    EXPECT_EQ(copy4.GetUnits(), shortened.GetUnits());
    EXPECT_EQ(shortened.GetHeapReferenceCount(), 2);
    EXPECT_EQ(Text(copy24), Repeat('a', 20));
}

// Follows the counts through a series of assignments. After a = b, the block of 80 is held by keep
// alone and the block of 90 by both a and b. Assigning a literal, or a text of another size, must
// give up the share just as a plain assignment does.
TEST(String, AssignmentReleasesTheOldBlock)
{
    MStringT<60> a = OwnText(80, 'a');
    MStringT<60> b = OwnText(90, 'b');
    MStringT<60> keep(a);
    ASSERT_EQ(a.GetHeapReferenceCount(), 2);
    a = b;
    EXPECT_EQ(keep.GetHeapReferenceCount(), 1);
    EXPECT_EQ(b.GetHeapReferenceCount(), 2);
    MStringT<60> const& same = a;
    // Assigning a string to itself must leave count and content as they were. Releasing the old
    // block without taking it again would drop the count to 1 while two strings still use it.
    a = same;
    EXPECT_EQ(b.GetHeapReferenceCount(), 2);
    EXPECT_EQ(Text(a), Repeat('b', 90));
    a = "literal";
    EXPECT_EQ(a.GetState(), MStringBase::StateLiteral);
    EXPECT_EQ(b.GetHeapReferenceCount(), 1);
    MStringT<24> c = b;
    EXPECT_EQ(b.GetHeapReferenceCount(), 2);
    c = MStringT<4>("x");
    EXPECT_EQ(b.GetHeapReferenceCount(), 1);
}

TEST(String, MoveLeavesTheSourceEmpty)
{
    MStringT<60> a = OwnText(80);
    MChar const* units = a.GetUnits();
    // A move hands over the block itself: same units pointer, and a count still at 1 rather than 2
    // as after a copy.
    MStringT<60> b(std::move(a));
    EXPECT_EQ(b.GetUnits(), units);
    EXPECT_EQ(b.GetHeapReferenceCount(), 1);
    EXPECT_TRUE(a.IsEmpty()); // NOLINT(bugprone-use-after-move)
    MStringT<60> c("abc");
    c.PrepareToModify();
    // An inline text has no block to hand over, so its units must end up inside b, which until now
    // held a heap block.
    b = std::move(c);
    EXPECT_EQ(Text(b), "abc");
    EXPECT_EQ(b.GetState(), MStringBase::StateInline);
}

TEST(String, FromOneUnitAndFromIntegers)
{
    MStringT<4> const unit(MChar(u'\u00E9'));
    EXPECT_EQ(unit.GetState(), MStringBase::StateInline);
    EXPECT_EQ(Units(unit), u"\u00E9");
    EXPECT_EQ(Text(MStringT<60>(-42)), "-42");
    EXPECT_EQ(Text(MStringT<60>(18446744073709551615ull)), "18446744073709551615");
    EXPECT_EQ(Text(MStringT<4>(12345)), "12345");
    // Five digits exceed the three units a 4 can hold inline, so even a number can start out on
    // the heap.
    EXPECT_EQ(MStringT<4>(12345).GetState(), MStringBase::StateHeap);
    // A char is taken as a character, not as the integer 99.
    EXPECT_EQ(Text(MStringT<60>('c')), "c");
}

// ---------------------------------------------------------------------------
// Writing

TEST(String, ResizeWithinTheBlockKeepsBlockUnitsAndLength)
{
    MStringT<60> text = OwnText(100);
    MChar const* units = text.GetUnits();
    int const capacity = text.GetHeapCapacity();
    // The argument is the room wanted, not a new length. An unshared block that is already large
    // enough is left alone, so the 100 units survive a request for 5.
    text.PrepareToModifyAndResize(5);
    EXPECT_EQ(text.GetUnits(), units);
    EXPECT_EQ(text.GetHeapCapacity(), capacity);
    EXPECT_EQ(text.GetLength(), 100);
    EXPECT_EQ(Text(text), Repeat('a', 100));
}

TEST(String, ResizeBeyondTheBlockGrowsToAPowerOfTwo)
{
    MStringT<60> text = OwnText(100);
    // 124 units are the first that no longer fit a block of 256, so the text moves to one of 512
    // and its old units go with it.
    text.PrepareToModifyAndResize(124);
    EXPECT_EQ(text.GetHeapCapacity(), 512);
    EXPECT_EQ(Text(text), Repeat('a', 100));
}

TEST(String, ResizeOfASharedBlockCopiesWhatIsKept)
{
    MStringT<60> first = OwnText(100);
    MStringT<60> second(first);
    // With a shared block a copy is needed anyway, and only what fits the request is kept: 10 of
    // the 100 units, which then lie inline. Compare the unshared case, where a small request cuts
    // nothing off.
    second.PrepareToModifyAndResize(10);
    EXPECT_EQ(second.GetState(), MStringBase::StateInline);
    EXPECT_EQ(second.GetLength(), 10);
    EXPECT_EQ(first.GetHeapReferenceCount(), 1);
    MStringT<60> third(first);
    // A larger request keeps the full length of 100 and takes a block for 200 units, while first
    // remains the only holder of the old one.
    third.PrepareToModifyAndResize(200);
    EXPECT_EQ(third.GetState(), MStringBase::StateHeap);
    EXPECT_EQ(third.GetLength(), 100);
    EXPECT_NE(third.GetUnits(), first.GetUnits());
    EXPECT_EQ(third.GetHeapCapacity(), 512);
    // Asking for the buffer of a shared block unshares it too.
    MStringT<60> fourth(first);
    // GetBuffer hands out writable units, so it has to unshare before it returns; otherwise the
    // 'z' would show up in first as well.
    fourth.GetBuffer()[0] = MChar('z');
    EXPECT_EQ(first[0], u'a');
    EXPECT_EQ(first.GetHeapReferenceCount(), 1);
}

TEST(String, ResizeOfAnInlineTextMovesToTheHeapAtN)
{
    MStringT<24> text("abc");
    // 23 units plus the terminator fill the 24 exactly. One more unit needs the heap, and the
    // inline text must be carried over.
    text.PrepareToModifyAndResize(23);
    EXPECT_EQ(text.GetState(), MStringBase::StateInline);
    text.PrepareToModifyAndResize(24);
    EXPECT_EQ(text.GetState(), MStringBase::StateHeap);
    EXPECT_EQ(text.GetHeapCapacity(), 64);
    EXPECT_EQ(Text(text), "abc");
}

// The order for filling a text by hand is to reserve room, write through GetBuffer, then call
// SetLength. The buffer is fetched after the resize because the resize may move the units. The
// loop writes no terminator, so the zero at index 200 has to come from SetLength.
TEST(String, BuildingUnitByUnitFollowsTheProtocol)
{
    MStringT<60> text;
    text.PrepareToModifyAndResize(200);
    MChar* buffer = text.GetBuffer();
    for (int i = 0; i < 200; ++i)
        buffer[i] = MChar(static_cast<char16_t>(u'a' + i % 26));
    text.SetLength(200);
    EXPECT_EQ(text.GetLength(), 200);
    EXPECT_EQ(text[199], static_cast<char16_t>(u'a' + 199 % 26));
    EXPECT_EQ(text[200], u'\0');
}

// SetLength clamps instead of growing: 1000 becomes 23, the most a 24 holds inline, and -3 becomes
// 0. The terminator is set at the clamped position, so it stays inside the buffer.
TEST(String, SetLengthStaysWithinTheBuffer)
{
    MStringT<24> text("abc");
    text.PrepareToModify();
    text.SetLength(1000);
    EXPECT_EQ(text.GetLength(), 23);
    EXPECT_EQ(text[23], u'\0');
    text.SetLength(-3);
    EXPECT_EQ(text.GetLength(), 0);
}

// Index 3 is the terminator's place and already counts as outside. The state must still be literal
// afterwards, so the range is checked before the text is widened for writing.
TEST(String, SetAtOutsideTheTextChangesNothing)
{
    MStringT<60> text("abc");
    text.SetAt(3, MChar('x'));
    text.SetAt(-1, MChar('x'));
    EXPECT_EQ(Text(text), "abc");
    EXPECT_EQ(text.GetState(), MStringBase::StateLiteral);
}

// ---------------------------------------------------------------------------
// Appending

TEST(String, AppendingChainsAcrossKinds)
{
    MStringT<60> text("Gain");
    text << ": " << MStringT<24>("-3") << MChar(' ') << MStringT<4>("dB");
    EXPECT_EQ(Text(text), "Gain: -3 dB");
}

TEST(String, AppendingAnEmptyTextKeepsTheBlockShared)
{
    MStringT<60> first = OwnText(80);
    MStringT<60> second(first);
    // Appending nothing is not a write: it must neither unshare a heap block nor widen a literal,
    // whichever kind of empty operand is given.
    second << "" << MStringT<60>() << MStringT<4>();
    EXPECT_EQ(first.GetHeapReferenceCount(), 2);
    EXPECT_EQ(second.GetUnits(), first.GetUnits());
    MStringT<60> literal("abc");
    literal << "";
    EXPECT_EQ(literal.GetState(), MStringBase::StateLiteral);
}

TEST(String, AppendingToASharedBlockUnsharesIt)
{
    MStringT<60> first = OwnText(80);
    MStringT<60> second(first);
    second << "z";
    EXPECT_EQ(first.GetHeapReferenceCount(), 1);
    EXPECT_EQ(Text(first), Repeat('a', 80));
    EXPECT_EQ(Text(second), Repeat('a', 80) + "z");
}

// Source and target are the same object here, so growing the target may move or release the very
// units still to be read. The lengths reach different paths: 3 stays inline, 30 crosses from
// inline to the heap at 60, and 70 outgrows its block of 256 at 140.
TEST(String, AppendingAStringToItselfDoublesIt)
{
    struct
    {
        int length;
        bool literal;
    } const cases[] = {{3, true}, {3, false}, {30, false}, {30, true}, {70, false}, {0, true}};
    for (auto const& c : cases)
    {
        std::string const original = Repeat('q', c.length);
        MStringT<60> text(original.c_str());
        if (!c.literal)
            text.PrepareToModify();
        text << text;
        EXPECT_EQ(Text(text), original + original) << c.length << c.literal;
        // The first append has turned a literal into a written text, so this second round doubles
        // from another state: 30 goes to 60 and then 120, which still fits a block of 256.
        text << text;
        EXPECT_EQ(text.GetLength(), 4 * c.length);
    }
    // A heap text sharing its block with another string.
    MStringT<60> first = OwnText(70);
    MStringT<60> second(first);
    // The block being read is also held by first, so it must outlive the append with its content
    // and a count of 1.
    second << second;
    EXPECT_EQ(Text(second), Repeat('a', 140));
    EXPECT_EQ(Text(first), Repeat('a', 70));
    EXPECT_EQ(first.GetHeapReferenceCount(), 1);
}

// Growth by powers of two keeps reallocations few when appending one unit at a time. 5000 units
// need 2 * 5001 + 8 = 10010, which rounds up to 16384, and twelve growths would cover each power
// from 8 to 16384. Growing by a fixed amount would break the bound.
TEST(String, AppendingUnitByUnitGrowsInPowersOfTwo)
{
    MStringT<4> text;
    int growths = 0;
    int capacity = 0;
    for (int i = 0; i < 5000; ++i)
    {
        text << MChar('a');
        if (text.GetHeapCapacity() != capacity)
        {
            capacity = text.GetHeapCapacity();
            ++growths;
        }
    }
    EXPECT_EQ(text.GetLength(), 5000);
    EXPECT_EQ(capacity, 16384);
    EXPECT_LE(growths, 12);
}

// ---------------------------------------------------------------------------
// Numbers to text

TEST(String, InitializeIntCases)
{
    // The sign comes first and is not counted in minDigits, so -5 with three digits gives "-005"
    // or "-  5". The radix is clamped to 2 through 16: 35 with radix 36 is written in base 16 as
    // "23". The smallest long long is included because its magnitude does not fit a positive long
    // long.
    struct
    {
        long long value;
        char radix;
        char minDigits;
        char pad;
        char const* expected;
    } const cases[] = {
        {0, 10, 0, ' ', "0"},
        {-5, 10, 3, '0', "-005"},
        {-5, 10, 3, ' ', "-  5"},
        {255, 16, 4, '0', "00FF"},
        {255, 2, 0, ' ', "11111111"},
        {123456789012345LL, 10, 0, ' ', "123456789012345"},
        {std::numeric_limits<long long>::max(), 16, 0, ' ', "7FFFFFFFFFFFFFFF"},
        {std::numeric_limits<long long>::min(), 10, 0, ' ', "-9223372036854775808"},
        {35, 36, 0, ' ', "23"}, // radix clamped to 16
        {5, 1, 0, ' ', "101"},  // radix clamped to 2
        {7, 0, 0, ' ', "111"},
        {-1, -3, 0, ' ', "-1"},
        {42, 10, -4, '0', "42"}, // negative minDigits pads nothing
    };
    for (auto const& c : cases)
    {
        MStringT<60> text;
        text.InitializeInt(c.value, c.radix, c.minDigits, MChar(c.pad));
        EXPECT_EQ(Text(text), c.expected) << c.value << " radix " << int(c.radix);
    }
}

// The limit of 62 includes the sign: 7 gets 61 zeros, but -7 only 60. It restricts padding, not
// digits, so the smallest value in base 2 still writes its sign and 64 digits, 65 units in all.
TEST(String, InitializeIntLimitsPaddingTo62Units)
{
    MStringT<60> text;
    text.InitializeInt(7, 10, 120, MChar('0'));
    EXPECT_EQ(Text(text), Repeat('0', 61) + "7");
    EXPECT_EQ(text.GetState(), MStringBase::StateHeap);
    MStringT<60> negative;
    negative.InitializeInt(-7, 10, 127, MChar('0'));
    EXPECT_EQ(Text(negative), Joined(Joined("-", Repeat('0', 60)), "7"));
    MStringT<60> binary;
    binary.InitializeInt(std::numeric_limits<long long>::min(), 2, 0, MChar(' '));
    EXPECT_EQ(Text(binary), Joined("-1", Repeat('0', 63)));
}

TEST(String, InitializeIntReplacesOldContent)
{
    MStringT<60> text = OwnText(100);
    MStringT<60> other(text);
    // The old text was shared, so replacing it must give up the share; other is then the only
    // holder.
    text.InitializeInt(12, 10, 0, MChar(' '));
    EXPECT_EQ(Text(text), "12");
    EXPECT_EQ(other.GetHeapReferenceCount(), 1);
}

TEST(String, InitializeFloatCases)
{
    // The decimals choose among three forms. With 0 the value is rounded to an integer, ties to
    // even (2.5 gives 2, 3.5 gives 4), and cut to its low 32 bits: 4294967298 is 2^32 + 2 and
    // gives 2. The cases with 1 to 6 use fixed notation, where -0.0000001 loses its sign but
    // -0.001 keeps it as "-0.00". From 10 on the number counts significant digits, with an
    // exponent where that is shorter, as in "1e+20".
    struct
    {
        double value;
        char decimals;
        char const* expected;
    } const cases[] = {
        {2.5, 0, "2"},
        {3.5, 0, "4"},
        {-2.5, 0, "-2"},
        {-3.5, 0, "-4"},
        {0.5, 0, "0"},
        {1.4999, 0, "1"},
        {-0.4, 0, "0"},
        {4294967298.0, 0, "2"}, // low 32 bits
        {2147483648.0, 0, "-2147483648"},
        {std::numeric_limits<double>::quiet_NaN(), 0, "0"},
        {std::numeric_limits<double>::infinity(), 0, "0"},
        {1.5, 2, "1.50"},
        {2.71828, 4, "2.7183"},
        {-0.0000001, 2, "0.00"},
        {-0.0, 3, "0.000"},
        {-0.001, 2, "-0.00"},
        {0.000001, 6, "0.000001"},
        {123.456, 1, "123.5"},
        {0.5, 10, "0.5"},
        {1.0 / 3.0, 12, "0.333333333333"},
        {1e20, 10, "1e+20"},
        {1e-7, 10, "1e-07"},
        {-0.0000001, 10, "-1e-07"},
        {1.5, -1, "2"}, // negative decimals read as 0
    };
    for (auto const& c : cases)
    {
        MStringT<60> text;
        text.InitializeFloat(c.value, c.decimals);
        EXPECT_EQ(Text(text), c.expected) << c.value << " with " << int(c.decimals);
    }
}

TEST(String, InitializeFloatOfHugeValueGoesToTheHeap)
{
    MStringT<60> text;
    text.InitializeFloat(std::numeric_limits<double>::max(), 9);
    // The largest double has 309 digits before the point, then the point and nine decimals: 319
    // units, far beyond the inline room.
    EXPECT_EQ(text.GetLength(), 309 + 1 + 9);
    EXPECT_EQ(text.GetState(), MStringBase::StateHeap);
    EXPECT_EQ(Text(text).substr(0, 6), "179769");
    MStringT<60> precise;
    precise.InitializeFloat(0.1, 99);
    // With this many digits the exact binary value behind 0.1 becomes visible. Only the first 22
    // characters are compared.
    EXPECT_EQ(Text(precise).substr(0, 22), "0.10000000000000000555");
}

TEST(String, AssigningADoubleWritesFourDecimals)
{
    MStringT<60> text("old");
    text = 3.14159;
    EXPECT_EQ(Text(text), "3.1416");
    text = 2.0f;
    EXPECT_EQ(Text(text), "2.0000");
    MStringT<60> fromInt;
    fromInt = 5; // an integer stays an integer
    EXPECT_EQ(Text(fromInt), "5");
}

// ---------------------------------------------------------------------------
// Text to numbers

TEST(String, GetDoubleReadsTheLongestNumberPrefix)
{
    // Comma and point both work as the decimal separator, and the second one ends the number, so
    // "1,234.5" reads as 1.234. An exponent without digits is dropped, giving 1 for "1e".
    // Hexadecimal is not read: "0x10" stops after the 0. Values out of range become infinity or 0,
    // even when the exponent itself is too long for an integer.
    struct
    {
        char const* text;
        double expected;
    } const cases[] = {
        {"1,5", 1.5},
        {"2.5 dB", 2.5},
        {"abc", 0.0},
        {"", 0.0},
        {"1,234.5", 1.234},
        {"  -3.25", -3.25},
        {"\t+4", 4.0},
        {"1e3", 1000.0},
        {"1e", 1.0},
        {"1e+", 1.0},
        {"2.5E-1x", 0.25},
        {".5", 0.5},
        {"5.", 5.0},
        {".", 0.0},
        {"-", 0.0},
        {"- 1", 0.0},
        {"0x10", 0.0},
        {"1e400", HUGE_VAL},
        {"-1e400", -HUGE_VAL},
        {"1e-400", 0.0},
        {"00012.50", 12.5},
        {"1e99999999999999999999", HUGE_VAL},
    };
    for (auto const& c : cases)
        EXPECT_EQ(MStringT<60>(c.text).GetDouble(), c.expected) << c.text;
}

// As atof: the words of the infinities and of not-a-number, in any case.
TEST(String, GetDoubleReadsInfinityAndNotANumber)
{
    // The longest matching word counts and the rest is ignored, so "info" reads as infinity, while
    // "in" matches no word and gives 0.
    struct
    {
        char const* text;
        double expected;
    } const cases[] = {{"Infinity", HUGE_VAL},  {"inf", HUGE_VAL}, {" -INF", -HUGE_VAL},
                       {"+infinite", HUGE_VAL}, {"in", 0.0},       {"info", HUGE_VAL}};
    for (auto const& c : cases)
        EXPECT_EQ(MStringT<60>(c.text).GetDouble(), c.expected) << c.text;
    // Not-a-number compares unequal even to itself, so these two need isnan rather than EXPECT_EQ.
    EXPECT_TRUE(std::isnan(MStringT<60>("nan").GetDouble()));
    EXPECT_TRUE(std::isnan(MStringT<60>("-NaN ms").GetDouble()));
    EXPECT_EQ(MStringT<60>("na").GetDouble(), 0.0);
}

TEST(String, GetDoubleReadsUnitsThroughTheirBaseLetters)
{
    MStringT<60> text("12");
    text << MChar(u'\u0E35'); // low byte 0x35 is "5", but this is no digit
    EXPECT_EQ(text.GetDouble(), 12.0);
    // Unlike the literals in the table of cases, this text is read from 16-bit units, where the
    // comma must work as well.
    MStringT<60> wide("7,25");
    wide.PrepareToModify();
    EXPECT_EQ(wide.GetDouble(), 7.25);
}

TEST(String, NumberTextsIgnoreTheCLocale)
{
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr)
        << "the de_DE.UTF-8 locale must be installed (scripts/setup)";
    // The German locale writes a decimal comma, which must appear in neither direction. setlocale
    // acts on the whole process, so the results are kept in variables and "C" is restored before
    // they are checked.
    MStringT<60> written;
    written.InitializeFloat(1.5, 1);
    MStringT<60> general;
    general.InitializeFloat(1.25, 10);
    double const read = MStringT<60>("1.5").GetDouble();
    double const readComma = MStringT<60>("2,75").GetDouble();
    std::setlocale(LC_ALL, "C");
    EXPECT_EQ(Text(written), "1.5");
    EXPECT_EQ(Text(general), "1.25");
    EXPECT_EQ(read, 1.5);
    EXPECT_EQ(readComma, 2.75);
}

// Neither blanks nor a plus sign are skipped, so " 7" and "+5" give 0. Overflow wraps around:
// 4294967297 is 2^32 + 1 and gives 1 as an int, and 2^64 + 1 gives 1 in 64 bits. The smallest long
// long gives 0 as an int because its low 32 bits are zero.
TEST(String, GetIntAccumulatesDigitsAfterAnOptionalMinus)
{
    struct
    {
        char const* text;
        int expected;
        long long expected64;
    } const cases[] = {
        {"-12x", -12, -12},
        {" 7", 0, 0},
        {"+5", 0, 0},
        {"12ab", 12, 12},
        {"-", 0, 0},
        {"", 0, 0},
        {"2147483647", 2147483647, 2147483647LL},
        {"2147483648", -2147483647 - 1, 2147483648LL},
        {"4294967297", 1, 4294967297LL},
        {"-9223372036854775808", 0, std::numeric_limits<long long>::min()},
        {"18446744073709551617", 1, 1},
    };
    for (auto const& c : cases)
    {
        EXPECT_EQ(MStringT<60>(c.text).GetInt(), c.expected) << c.text;
        EXPECT_EQ(MStringT<24>(c.text).GetInt64(), c.expected64) << c.text;
    }
}

// ---------------------------------------------------------------------------
// 8-bit form

TEST(String, GetASCIIDropsDiacriticsAndKeepsLowBytes)
{
    MStringT<60> text("caf");
    text << MChar(u'\u00E9') << MChar(u'\u0416');
    char bytes[8] = {};
    // The second argument decides whether the terminator is written and counted: 6 with it, 5
    // without. U+00E9 has the base letter e, while U+0416 has none and leaves its low byte 0x16.
    EXPECT_EQ(text.GetASCII(bytes, 1), 6);
    EXPECT_EQ(std::string(bytes, 6), std::string("cafe\x16", 6));
    EXPECT_EQ(text.GetASCII(bytes, 0), 5);

    char one[1] = {'x'};
    EXPECT_EQ(MStringT<60>().GetASCII(one, 1), 1);
    EXPECT_EQ(one[0], '\0');

    static char const literal[] = "lit\xE9";
    char copy[5];
    // The byte 0xE9 of a literal comes back unchanged and is not folded to e as the unit U+00E9
    // is.
    EXPECT_EQ(MStringT<4>(literal).GetASCII(copy, 0), 4);
    EXPECT_EQ(std::string(copy, 4), "lit\xE9");
}

// ---------------------------------------------------------------------------
// Threads

TEST(StringThread, SharedBlockIsCopiedAndReleasedOnManyThreads)
{
    constexpr int ThreadCount = 8;
    constexpr int Rounds = 2000;
    // 200 units are too long for the inline room of a 24 or a 4, so both copies in the loop must
    // share this one block, and the threads compete for its count.
    MStringT<60> const original = OwnText(200, 'r');
    std::latch start(ThreadCount);
    std::vector<std::thread> threads;
    std::atomic<int> mismatches{0};
    for (int t = 0; t < ThreadCount; ++t)
    {
        threads.emplace_back(
            [&, t]
            {
                // The latch holds the threads until the last one has started, so that their rounds
                // overlap.
                start.arrive_and_wait();
                for (int i = 0; i < Rounds; ++i)
                {
                    MStringT<24> copy(original);
                    MStringT<4> second(copy);
                    if (second.GetUnits() != original.GetUnits())
                        mismatches.fetch_add(1);
                    if (i % 7 == t % 7)
                    {
                        // Writing unshares while the others keep copying.
                        copy.SetAt(0, MChar('w'));
                        // The second unit shows that the rest of the text came along into the new
                        // block, not just the unit written.
                        if (copy[0] != u'w' || copy[1] != u'r')
                            mismatches.fetch_add(1);
                    }
                }
            });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(mismatches.load(), 0);
    // With the threads joined and their copies gone, a count other than 1 would mean that an
    // increment or a release was lost or done twice.
    EXPECT_EQ(original.GetHeapReferenceCount(), 1);
    EXPECT_EQ(Text(original), Repeat('r', 200));
}
