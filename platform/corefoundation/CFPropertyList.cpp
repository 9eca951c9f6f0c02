// The XML property-list writer (Apple's PropertyList-1.0 document type):
// dictionaries with string keys, arrays, strings, integers, reals and
// base64 data, one element per line, nested elements indented by tabs.

#include "CoreFoundation.h"

#include <charconv>
#include <cmath>
#include <string>

namespace
{
// Each source character is looked at once, so the "&" of an entity just written is not escaped
// again. Other bytes pass unchanged, which keeps UTF-8 sequences whole. text must end with a zero
// byte.
void Escape(std::string& out, char const* text)
{
    for (char const* c = text; *c != 0; ++c)
    {
        switch (*c)
        {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        default:
            out += *c;
            break;
        }
    }
}

void Base64(std::string& out, std::uint8_t const* bytes, CFIndex length, std::string const& indent)
{
    static char const alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string line;
    for (CFIndex i = 0; i < length; i += 3)
    {
        // Three bytes form a 24-bit number that is cut into four 6-bit indexes. At the end,
        // missing bytes count as zero and "=" stands for the characters they would have filled: 4D
        // 61 6E gives "TWFu", a lone 4D gives "TQ==".
        std::uint32_t chunk = static_cast<std::uint32_t>(bytes[i]) << 16;
        CFIndex const left = length - i;
        if (left > 1)
            chunk |= static_cast<std::uint32_t>(bytes[i + 1]) << 8;
        if (left > 2)
            chunk |= bytes[i + 2];
        line += alphabet[(chunk >> 18) & 63];
        line += alphabet[(chunk >> 12) & 63];
        line += left > 1 ? alphabet[(chunk >> 6) & 63] : '=';
        line += left > 2 ? alphabet[chunk & 63] : '=';
        // line grows by four characters at a time, so it is cut at exactly 76, which is 57 bytes
        // of data.
        if (line.size() >= 76)
        {
            out += indent + line + "\n";
            line.clear();
        }
    }
    // Writes the last, shorter line; empty data gives no line at all.
    if (!line.empty())
        out += indent + line + "\n";
}

// Appends one value and, by calling itself one level deeper, whatever it contains. False means
// that something cannot be written; out then holds a torn piece of text, so the caller must throw
// it away.
bool Write(std::string& out, CFTypeRef value, int depth)
{
    std::string const indent(static_cast<std::size_t>(depth), '\t');
    CFTypeID const kind = CFGetTypeID(value);
    if (kind == CFStringGetTypeID())
    {
        out += indent + "<string>";
        Escape(out, CFStringGetCStringPtr(static_cast<CFStringRef>(value), kCFStringEncodingUTF8));
        out += "</string>\n";
        return true;
    }
    if (kind == CFNumberGetTypeID())
    {
        auto const number = static_cast<CFNumberRef>(value);
        char text[40];
        std::to_chars_result written{};
        if (CFNumberIsFloatType(number))
        {
            double real = 0.0;
            CFNumberGetValue(number, kCFNumberFloat64Type, &real);
            // One infinity or NaN makes the whole list fail.
            if (!std::isfinite(real))
                return false;
            // Gives the shortest text that reads back as the same double, with a point whatever
            // the locale: 0.1 becomes "0.1". Such text takes at most 24 characters and a 64-bit
            // integer 20, so the buffer of 40 is enough.
            written = std::to_chars(text, text + sizeof text, real);
            out += indent + "<real>" + std::string(text, written.ptr) + "</real>\n";
        }
        else
        {
            std::int64_t integer = 0;
            CFNumberGetValue(number, kCFNumberSInt64Type, &integer);
            written = std::to_chars(text, text + sizeof text, integer);
            out += indent + "<integer>" + std::string(text, written.ptr) + "</integer>\n";
        }
        return true;
    }
    if (kind == CFDataGetTypeID())
    {
        auto const data = static_cast<CFDataRef>(value);
        out += indent + "<data>\n";
        Base64(out, CFDataGetBytePtr(data), CFDataGetLength(data), indent);
        out += indent + "</data>\n";
        return true;
    }
    if (kind == CFArrayGetTypeID())
    {
        auto const array = static_cast<CFArrayRef>(value);
        out += indent + "<array>\n";
        for (CFIndex i = 0; i < CFArrayGetCount(array); ++i)
            if (!Write(out, CFArrayGetValueAtIndex(array, i), depth + 1))
                return false;
        out += indent + "</array>\n";
        return true;
    }
    if (kind == CFDictionaryGetTypeID())
    {
        auto const dictionary = static_cast<CFDictionaryRef>(value);
        CFIndex const count = CFDictionaryGetCount(dictionary);
        // Serve as plain pointer arrays. keys[i] belongs to values[i], and entries are written in
        // the order the dictionary gives them, unsorted.
        std::basic_string<void const*> keys(static_cast<std::size_t>(count), nullptr);
        std::basic_string<void const*> values(static_cast<std::size_t>(count), nullptr);
        CFDictionaryGetKeysAndValues(dictionary, keys.data(), values.data());
        out += indent + "<dict>\n";
        for (CFIndex i = 0; i < count; ++i)
        {
            // Checked before the cast to CFStringRef below, which tests nothing itself.
            if (CFGetTypeID(keys[static_cast<std::size_t>(i)]) != CFStringGetTypeID())
                return false;
            out += indent + "\t<key>";
            Escape(out, CFStringGetCStringPtr(static_cast<CFStringRef>(keys[static_cast<std::size_t>(i)]),
                                              kCFStringEncodingUTF8));
            out += "</key>\n";
            if (!Write(out, values[static_cast<std::size_t>(i)], depth + 1))
                return false;
        }
        out += indent + "</dict>\n";
        return true;
    }
    // A value of any other kind fails the list instead of being left out silently.
    return false;
}
} // namespace

CFDataRef CFPropertyListCreateData(CFAllocatorRef allocator, CFPropertyListRef list, CFPropertyListFormat format,
                                   CFOptionFlags, CFErrorRef*)
{
    // The options and the error pointer are ignored, so null is the only sign of failure.
    if (format != kCFPropertyListXMLFormat_v1_0 || list == nullptr)
        return nullptr;
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                      "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                      "<plist version=\"1.0\">\n";
    if (!Write(out, list, 0))
        return nullptr;
    out += "</plist>\n";
    // By the Create rule the caller owns the data and has to release it.
    return CFDataCreate(allocator, reinterpret_cast<std::uint8_t const*>(out.data()), static_cast<CFIndex>(out.size()));
}
