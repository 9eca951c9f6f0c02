/*
 * Pins down the behaviour of the CoreFoundation calls in use: reference counts in containers, text
 * validation, number conversion and equality. Objects obtained from a Create function start with
 * one reference owned by the test, which releases them at the end. Larger sets of inputs are run
 * as tables, with the expected result beside each input.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "CoreFoundation.h"

namespace
{
// The caller owns the returned string and must release it. The result is null when the bytes are
// not well-formed UTF-8.
CFStringRef Text(char const* text)
{
    return CFStringCreateWithCString(kCFAllocatorDefault, text, kCFStringEncodingUTF8);
}
} // namespace

TEST(CoreFoundation, ContainersHoldOneReferenceToWhatTheyStoreAndGiveItBack)
{
    CFStringRef key = Text("k");
    CFStringRef first = Text("first");
    CFStringRef second = Text("second");
    CFMutableDictionaryRef dict = CFDictionaryCreateMutable(kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks,
                                                            &kCFTypeDictionaryValueCallBacks);
    // The dictionary adds its own reference to both key and value, so each count goes from 1 to 2.
    CFDictionarySetValue(dict, key, first);
    EXPECT_EQ(2, CFGetRetainCount(first));
    EXPECT_EQ(2, CFGetRetainCount(key));
    // An equal key (another object) replaces the value in place.
    CFStringRef sameKey = Text("k");
    // Keys are compared by content, so the entry count stays at 1. The replaced value loses the
    // dictionary's reference and the new one gains it.
    CFDictionarySetValue(dict, sameKey, second);
    EXPECT_EQ(1, CFDictionaryGetCount(dict));
    EXPECT_EQ(1, CFGetRetainCount(first));
    EXPECT_EQ(2, CFGetRetainCount(second));
    EXPECT_EQ(second, CFDictionaryGetValue(dict, key));
    CFMutableArrayRef list = CFArrayCreateMutable(kCFAllocatorDefault, 0, &kCFTypeArrayCallBacks);
    CFArrayAppendValue(list, dict);
    EXPECT_EQ(2, CFGetRetainCount(dict));
    // The only element is at index 0, so 1 and -1 fall just outside either end, and both answer
    // null.
    EXPECT_EQ(nullptr, CFArrayGetValueAtIndex(list, 1));
    EXPECT_EQ(nullptr, CFArrayGetValueAtIndex(list, -1));
    // The list still holds the dictionary after this release. Releasing the list then destroys the
    // dictionary too, which gives back its references to the key and the second value.
    CFRelease(dict);
    CFRelease(list);
    EXPECT_EQ(1, CFGetRetainCount(second));
    EXPECT_EQ(1, CFGetRetainCount(key));
    // The casts give the pointers one common type, which the braced list needs for its element
    // type to be deduced.
    for (CFTypeRef o : {CFTypeRef(key), CFTypeRef(sameKey), CFTypeRef(first), CFTypeRef(second)})
        CFRelease(o);
}

TEST(CoreFoundation, StringsAcceptOnlyWellFormedUTF8AndCountUTF16Units)
{
    struct Case
    {
        char const* bytes;
        bool accepted;
        CFIndex units;
    };
    // Length is counted in UTF-16 units, not bytes: the three bytes of \xE2\x82\xAC make one unit,
    // and the four bytes of \xF0\x9F\x8E\xB5 make two.
    Case const cases[] = {
        {"", true, 0},
        {"plain", true, 5},
        {"\xC3\xBC", true, 1},
        {"\xE2\x82\xAC", true, 1},
        {"\xF0\x9F\x8E\xB5", true, 2},  // outside the basic plane: a surrogate pair
        {"\xC0\x80", false, 0},         // overlong zero
        {"\xE0\x80\xAF", false, 0},     // overlong slash
        {"\xED\xA0\x80", false, 0},     // a surrogate on its own
        {"\xF4\x90\x80\x80", false, 0}, // above U+10FFFF
        {"\xC3", false, 0},             // cut short
        {"a\x80", false, 0},            // a continuation without a lead
    };
    for (Case const& c : cases)
    {
        CFStringRef text = Text(c.bytes);
        EXPECT_EQ(c.accepted, text != nullptr) << c.bytes;
        // Rejected input produced no object, so there is nothing to measure or release.
        if (text == nullptr)
            continue;
        EXPECT_EQ(c.units, CFStringGetLength(text)) << c.bytes;
        char buffer[8];
        // The size must be below 8, not equal to it, because the terminating zero needs a byte:
        // "plain" takes 6 of the 8.
        EXPECT_EQ(std::string(c.bytes).size() < sizeof buffer,
                  CFStringGetCString(text, buffer, sizeof buffer, kCFStringEncodingUTF8) != 0);
        CFRelease(text);
    }
    // Bytes that are valid as UTF-8 are still refused when they are declared to be ASCII.
    EXPECT_EQ(nullptr, CFStringCreateWithCString(kCFAllocatorDefault, "\xC3\xBC", kCFStringEncodingASCII));
    EXPECT_EQ(nullptr, CFStringCreateWithCString(kCFAllocatorDefault, nullptr, kCFStringEncodingUTF8));
}

TEST(CoreFoundation, NumbersConvertAndTellWhenAConversionLosesValue)
{
    struct Case
    {
        CFNumberType made;
        double value;
        CFNumberType asked;
        double expected;
        bool exact;
    };
    // A narrowing integer conversion keeps the low bits: 70000 - 65536 = 4464 for 16 bits, and
    // -129 + 256 = 127 for 8 bits. A fraction is cut off, so 2.5 gives 2, while 3.0 converts
    // without loss.
    Case const cases[] = {
        {kCFNumberSInt32Type, 0x20100, kCFNumberSInt32Type, 0x20100, true},
        {kCFNumberSInt32Type, -7, kCFNumberFloat64Type, -7.0, true},
        {kCFNumberFloat64Type, 2.5, kCFNumberSInt32Type, 2, false},
        {kCFNumberFloat64Type, 3.0, kCFNumberSInt16Type, 3, true},
        {kCFNumberSInt64Type, 70000, kCFNumberSInt16Type, 4464, false},
        {kCFNumberSInt64Type, -129, kCFNumberSInt8Type, 127, false},
        {kCFNumberFloat32Type, 0.5, kCFNumberFloat64Type, 0.5, true},
    };
    for (Case const& c : cases)
    {
        CFNumberRef number = nullptr;
        // CFNumberCreate reads through an untyped pointer, so the variable behind it must have
        // exactly the type that is named. The table's double is therefore converted first, except
        // for Float64, which can use it directly.
        if (c.made == kCFNumberSInt32Type)
        {
            auto v = static_cast<std::int32_t>(c.value);
            number = CFNumberCreate(kCFAllocatorDefault, c.made, &v);
        }
        else if (c.made == kCFNumberSInt64Type)
        {
            auto v = static_cast<std::int64_t>(c.value);
            number = CFNumberCreate(kCFAllocatorDefault, c.made, &v);
        }
        else if (c.made == kCFNumberFloat32Type)
        {
            auto v = static_cast<float>(c.value);
            number = CFNumberCreate(kCFAllocatorDefault, c.made, &v);
        }
        else
            number = CFNumberCreate(kCFAllocatorDefault, c.made, &c.value);
        ASSERT_NE(nullptr, number);
        double got = 0.0;
        bool exact = false;
        // The same holds for reading: the destination must match the requested type in size, and
        // the result is then widened to double for comparison.
        switch (c.asked)
        {
        case kCFNumberSInt8Type:
        {
            std::int8_t v = 0;
            exact = CFNumberGetValue(number, c.asked, &v) != 0;
            got = v;
            break;
        }
        case kCFNumberSInt16Type:
        {
            std::int16_t v = 0;
            exact = CFNumberGetValue(number, c.asked, &v) != 0;
            got = v;
            break;
        }
        case kCFNumberSInt32Type:
        {
            std::int32_t v = 0;
            exact = CFNumberGetValue(number, c.asked, &v) != 0;
            got = v;
            break;
        }
        default:
            exact = CFNumberGetValue(number, c.asked, &got) != 0;
            break;
        }
        // A lossy conversion still stores a value and reports the loss only through its return
        // value, so both are checked.
        EXPECT_EQ(c.expected, got) << c.value;
        EXPECT_EQ(c.exact, exact) << c.value;
        CFRelease(number);
    }
}

TEST(CoreFoundation, EqualityFollowsKindAndContent)
{
    std::uint8_t const bytes[] = {1, 2, 3};
    CFDataRef a = CFDataCreate(kCFAllocatorDefault, bytes, 3);
    CFDataRef b = CFDataCreate(kCFAllocatorDefault, bytes, 3);
    CFDataRef c = CFDataCreate(kCFAllocatorDefault, bytes, 2);
    // The string has the same three bytes as the data object, so only the difference in kind can
    // make the two unequal.
    CFStringRef t = Text("\x01\x02\x03");
    EXPECT_TRUE(CFEqual(a, b));
    EXPECT_FALSE(CFEqual(a, c));
    EXPECT_FALSE(CFEqual(a, t));
    EXPECT_FALSE(CFEqual(a, nullptr));
    // A null pointer with a length of 4 is refused instead of being read.
    EXPECT_EQ(nullptr, CFDataCreate(kCFAllocatorDefault, nullptr, 4));
    EXPECT_EQ(nullptr, CFPropertyListCreateData(kCFAllocatorDefault, a, kCFPropertyListBinaryFormat_v1_0, 0, nullptr));
    for (CFTypeRef o : {CFTypeRef(a), CFTypeRef(b), CFTypeRef(c), CFTypeRef(t)})
        CFRelease(o);
}
