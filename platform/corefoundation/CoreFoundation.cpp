// The value objects: one polymorphic base with an atomic count, one derived
// record per kind. Handles point at the derived record, whose single base
// sits at its start, so a handle of any kind is also a base pointer.

#include "CoreFoundation.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

CFDictionaryKeyCallBacks const kCFTypeDictionaryKeyCallBacks{0};
CFDictionaryValueCallBacks const kCFTypeDictionaryValueCallBacks{0};
CFArrayCallBacks const kCFTypeArrayCallBacks{0};

namespace
{
enum Kind : CFTypeID
{
    StringKind = 7,
    NumberKind = 22,
    DataKind = 20,
    ArrayKind = 19,
    DictionaryKind = 18,
    URLKind = 29,
};
} // namespace

struct __CFObject
{
    explicit __CFObject(CFTypeID k) : kind(k) {}
    virtual ~__CFObject() = default;
    __CFObject(__CFObject const&) = delete;
    __CFObject& operator=(__CFObject const&) = delete;

    mutable std::atomic<CFIndex> references{1};
    CFTypeID const kind;
};

struct __CFString : __CFObject
{
    explicit __CFString(std::string text) : __CFObject(StringKind), utf8(std::move(text)) {}
    std::string utf8;
};

struct __CFNumber : __CFObject
{
    __CFNumber() : __CFObject(NumberKind) {}
    CFNumberType type = kCFNumberSInt32Type;
    bool isFloat = false;
    std::int64_t integer = 0;
    double real = 0.0;
};

struct __CFData : __CFObject
{
    __CFData() : __CFObject(DataKind) {}
    std::vector<std::uint8_t> bytes;
};

struct __CFURL : __CFObject
{
    __CFURL(std::string path_, bool directory_) : __CFObject(URLKind), path(std::move(path_)), directory(directory_) {}
    std::string const path;
    bool const directory;
};

struct __CFArray : __CFObject
{
    __CFArray() : __CFObject(ArrayKind) {}
    ~__CFArray() override
    {
        for (CFTypeRef value : values)
            CFRelease(value);
    }
    std::vector<CFTypeRef> values;
};

struct __CFDictionary : __CFObject
{
    __CFDictionary() : __CFObject(DictionaryKind) {}
    ~__CFDictionary() override
    {
        for (auto const& [key, value] : pairs)
        {
            CFRelease(key);
            CFRelease(value);
        }
    }
    std::vector<std::pair<CFTypeRef, CFTypeRef>> pairs;

    std::pair<CFTypeRef, CFTypeRef>* Find(CFTypeRef key)
    {
        for (auto& pair : pairs)
            if (CFEqual(pair.first, key))
                return &pair;
        return nullptr;
    }
};

namespace
{
__CFObject const* Object(CFTypeRef handle)
{
    return static_cast<__CFObject const*>(handle);
}

template <typename T>
T const* As(CFTypeRef handle, CFTypeID kind)
{
    __CFObject const* object = Object(handle);
    return object != nullptr && object->kind == kind ? static_cast<T const*>(object) : nullptr;
}

// Well-formed UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
// Counts the UTF-16 units on the way.
bool CheckUTF8(std::string const& text, CFIndex* units)
{
    CFIndex count = 0;
    std::size_t i = 0;
    while (i < text.size())
    {
        auto const lead = static_cast<unsigned char>(text[i]);
        int extra = 0;
        std::uint32_t code = 0;
        if (lead < 0x80)
            code = lead;
        else if (lead >= 0xC2 && lead <= 0xDF)
            extra = 1, code = lead & 0x1Fu;
        else if (lead >= 0xE0 && lead <= 0xEF)
            extra = 2, code = lead & 0x0Fu;
        else if (lead >= 0xF0 && lead <= 0xF4)
            extra = 3, code = lead & 0x07u;
        else
            return false;
        if (i + static_cast<std::size_t>(extra) >= text.size() && extra > 0)
            return false;
        for (int k = 1; k <= extra; ++k)
        {
            auto const next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            if ((next & 0xC0u) != 0x80u)
                return false;
            code = (code << 6) | (next & 0x3Fu);
        }
        if ((extra == 2 && code < 0x800) || (extra == 3 && (code < 0x10000 || code > 0x10FFFF)) ||
            (code >= 0xD800 && code <= 0xDFFF))
            return false;
        count += code >= 0x10000 ? 2 : 1;
        i += static_cast<std::size_t>(extra) + 1;
    }
    if (units != nullptr)
        *units = count;
    return true;
}

bool IsAscii(std::string const& text)
{
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

bool IntegerType(CFNumberType type, int* bits)
{
    switch (type)
    {
    case kCFNumberSInt8Type:
    case kCFNumberCharType:
        *bits = 8;
        return true;
    case kCFNumberSInt16Type:
    case kCFNumberShortType:
        *bits = 16;
        return true;
    case kCFNumberSInt32Type:
    case kCFNumberIntType:
        *bits = 32;
        return true;
    case kCFNumberSInt64Type:
    case kCFNumberLongType:
    case kCFNumberLongLongType:
    case kCFNumberCFIndexType:
        *bits = 64;
        return true;
    default:
        return false;
    }
}

bool FloatType(CFNumberType type, int* bits)
{
    switch (type)
    {
    case kCFNumberFloat32Type:
    case kCFNumberFloatType:
        *bits = 32;
        return true;
    case kCFNumberFloat64Type:
    case kCFNumberDoubleType:
        *bits = 64;
        return true;
    default:
        return false;
    }
}
} // namespace

// ---- every object --------------------------------------------------------------------

CFTypeRef CFRetain(CFTypeRef object)
{
    if (object != nullptr)
        Object(object)->references.fetch_add(1, std::memory_order_relaxed);
    return object;
}

void CFRelease(CFTypeRef object)
{
    if (object == nullptr)
        return;
    __CFObject const* o = Object(object);
    if (o->references.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete o;
}

CFIndex CFGetRetainCount(CFTypeRef object)
{
    return object != nullptr ? Object(object)->references.load(std::memory_order_acquire) : 0;
}

CFTypeID CFGetTypeID(CFTypeRef object)
{
    return object != nullptr ? Object(object)->kind : 0;
}

CFTypeID CFStringGetTypeID()
{
    return StringKind;
}
CFTypeID CFNumberGetTypeID()
{
    return NumberKind;
}
CFTypeID CFDataGetTypeID()
{
    return DataKind;
}
CFTypeID CFArrayGetTypeID()
{
    return ArrayKind;
}
CFTypeID CFDictionaryGetTypeID()
{
    return DictionaryKind;
}

Boolean CFEqual(CFTypeRef a, CFTypeRef b)
{
    if (a == b)
        return 1;
    if (a == nullptr || b == nullptr || CFGetTypeID(a) != CFGetTypeID(b))
        return 0;
    switch (CFGetTypeID(a))
    {
    case StringKind:
        return static_cast<__CFString const*>(Object(a))->utf8 == static_cast<__CFString const*>(Object(b))->utf8;
    case NumberKind:
    {
        auto const* x = static_cast<__CFNumber const*>(Object(a));
        auto const* y = static_cast<__CFNumber const*>(Object(b));
        if (!x->isFloat && !y->isFloat)
            return x->integer == y->integer;
        double const u = x->isFloat ? x->real : static_cast<double>(x->integer);
        double const v = y->isFloat ? y->real : static_cast<double>(y->integer);
        return u == v;
    }
    case DataKind:
        return static_cast<__CFData const*>(Object(a))->bytes == static_cast<__CFData const*>(Object(b))->bytes;
    case ArrayKind:
    {
        auto const& x = static_cast<__CFArray const*>(Object(a))->values;
        auto const& y = static_cast<__CFArray const*>(Object(b))->values;
        if (x.size() != y.size())
            return 0;
        for (std::size_t i = 0; i < x.size(); ++i)
            if (!CFEqual(x[i], y[i]))
                return 0;
        return 1;
    }
    case DictionaryKind:
    {
        auto const* x = static_cast<__CFDictionary const*>(Object(a));
        auto const* y = static_cast<__CFDictionary const*>(Object(b));
        if (x->pairs.size() != y->pairs.size())
            return 0;
        for (auto const& [key, value] : x->pairs)
            if (!CFEqual(value, CFDictionaryGetValue(y, key)))
                return 0;
        return 1;
    }
    case URLKind:
    {
        auto const* x = static_cast<__CFURL const*>(Object(a));
        auto const* y = static_cast<__CFURL const*>(Object(b));
        return x->path == y->path && x->directory == y->directory;
    }
    default:
        return 0;
    }
}

// ---- URLs --------------------------------------------------------------------------

CFTypeID CFURLGetTypeID()
{
    return URLKind;
}

CFURLRef CFURLCreateFromFileSystemRepresentation(CFAllocatorRef, std::uint8_t const* buffer, CFIndex length,
                                                 Boolean isDirectory)
{
    if (buffer == nullptr || length <= 0)
        return nullptr;
    return new __CFURL(std::string(reinterpret_cast<char const*>(buffer), static_cast<std::size_t>(length)),
                       isDirectory != 0);
}

Boolean CFURLGetFileSystemRepresentation(CFURLRef url, Boolean, std::uint8_t* buffer, CFIndex size)
{
    auto const* u = As<__CFURL>(url, URLKind);
    if (u == nullptr || buffer == nullptr || size < 0 || u->path.size() + 1 > static_cast<std::size_t>(size))
        return 0;
    std::memcpy(buffer, u->path.data(), u->path.size());
    buffer[u->path.size()] = 0;
    return 1;
}

Boolean CFURLHasDirectoryPath(CFURLRef url)
{
    auto const* u = As<__CFURL>(url, URLKind);
    return u != nullptr && u->directory ? 1 : 0;
}

// ---- strings -----------------------------------------------------------------------

CFStringRef CFStringCreateWithBytes(CFAllocatorRef, std::uint8_t const* bytes, CFIndex length,
                                    CFStringEncoding encoding, Boolean)
{
    if ((bytes == nullptr && length != 0) || length < 0)
        return nullptr;
    std::string text(reinterpret_cast<char const*>(bytes), static_cast<std::size_t>(length));
    if (encoding == kCFStringEncodingASCII ? !IsAscii(text)
                                           : encoding != kCFStringEncodingUTF8 || !CheckUTF8(text, nullptr))
        return nullptr;
    return new __CFString(std::move(text));
}

CFStringRef CFStringCreateWithCString(CFAllocatorRef allocator, char const* text, CFStringEncoding encoding)
{
    if (text == nullptr)
        return nullptr;
    return CFStringCreateWithBytes(allocator, reinterpret_cast<std::uint8_t const*>(text),
                                   static_cast<CFIndex>(std::strlen(text)), encoding, 0);
}

CFIndex CFStringGetLength(CFStringRef text)
{
    auto const* s = As<__CFString>(text, StringKind);
    CFIndex units = 0;
    return s != nullptr && CheckUTF8(s->utf8, &units) ? units : 0;
}

CFIndex CFStringGetMaximumSizeForEncoding(CFIndex length, CFStringEncoding encoding)
{
    return encoding == kCFStringEncodingUTF8 ? length * 3 : length;
}

Boolean CFStringGetCString(CFStringRef text, char* buffer, CFIndex size, CFStringEncoding encoding)
{
    if (buffer == nullptr || size <= 0)
        return 0;
    buffer[0] = 0;
    auto const* s = As<__CFString>(text, StringKind);
    if (s == nullptr || static_cast<CFIndex>(s->utf8.size()) >= size)
        return 0;
    if (encoding != kCFStringEncodingUTF8 && !(encoding == kCFStringEncodingASCII && IsAscii(s->utf8)))
        return 0;
    std::memcpy(buffer, s->utf8.c_str(), s->utf8.size() + 1);
    return 1;
}

char const* CFStringGetCStringPtr(CFStringRef text, CFStringEncoding encoding)
{
    auto const* s = As<__CFString>(text, StringKind);
    if (s == nullptr)
        return nullptr;
    if (encoding == kCFStringEncodingUTF8 || (encoding == kCFStringEncodingASCII && IsAscii(s->utf8)))
        return s->utf8.c_str();
    return nullptr;
}

// ---- numbers -----------------------------------------------------------------------

CFNumberRef CFNumberCreate(CFAllocatorRef, CFNumberType type, void const* value)
{
    if (value == nullptr)
        return nullptr;
    int bits = 0;
    auto* number = new __CFNumber;
    number->type = type;
    if (IntegerType(type, &bits))
    {
        switch (bits)
        {
        case 8:
            number->integer = *static_cast<std::int8_t const*>(value);
            break;
        case 16:
            number->integer = *static_cast<std::int16_t const*>(value);
            break;
        case 32:
            number->integer = *static_cast<std::int32_t const*>(value);
            break;
        default:
            number->integer = *static_cast<std::int64_t const*>(value);
            break;
        }
    }
    else if (FloatType(type, &bits))
    {
        number->isFloat = true;
        number->real = bits == 32 ? *static_cast<float const*>(value) : *static_cast<double const*>(value);
    }
    else
    {
        delete number;
        return nullptr;
    }
    return number;
}

CFNumberType CFNumberGetType(CFNumberRef number)
{
    auto const* n = As<__CFNumber>(number, NumberKind);
    return n != nullptr ? n->type : kCFNumberSInt32Type;
}

Boolean CFNumberIsFloatType(CFNumberRef number)
{
    auto const* n = As<__CFNumber>(number, NumberKind);
    return n != nullptr && n->isFloat;
}

Boolean CFNumberGetValue(CFNumberRef number, CFNumberType type, void* value)
{
    auto const* n = As<__CFNumber>(number, NumberKind);
    if (n == nullptr || value == nullptr)
        return 0;
    int bits = 0;
    if (FloatType(type, &bits))
    {
        double const real = n->isFloat ? n->real : static_cast<double>(n->integer);
        if (bits == 32)
            *static_cast<float*>(value) = static_cast<float>(real);
        else
            *static_cast<double*>(value) = real;
        return n->isFloat || static_cast<double>(static_cast<std::int64_t>(real)) == real ? 1 : 0;
    }
    if (!IntegerType(type, &bits))
        return 0;
    std::int64_t integer = n->integer;
    bool exact = true;
    if (n->isFloat)
    {
        double const real = n->real;
        if (!(real == real) || real >= 9.2233720368547758e18 || real < -9.2233720368547758e18)
        {
            integer = 0;
            exact = false;
        }
        else
        {
            integer = static_cast<std::int64_t>(real);
            exact = static_cast<double>(integer) == real;
        }
    }
    switch (bits)
    {
    case 8:
        *static_cast<std::int8_t*>(value) = static_cast<std::int8_t>(integer);
        exact = exact && integer >= INT8_MIN && integer <= INT8_MAX;
        break;
    case 16:
        *static_cast<std::int16_t*>(value) = static_cast<std::int16_t>(integer);
        exact = exact && integer >= INT16_MIN && integer <= INT16_MAX;
        break;
    case 32:
        *static_cast<std::int32_t*>(value) = static_cast<std::int32_t>(integer);
        exact = exact && integer >= INT32_MIN && integer <= INT32_MAX;
        break;
    default:
        *static_cast<std::int64_t*>(value) = integer;
        break;
    }
    return exact ? 1 : 0;
}

// ---- data ----------------------------------------------------------------------------

CFDataRef CFDataCreate(CFAllocatorRef, std::uint8_t const* bytes, CFIndex length)
{
    if (length < 0 || (bytes == nullptr && length != 0))
        return nullptr;
    auto* data = new __CFData;
    data->bytes.assign(bytes, bytes + length);
    return data;
}

CFIndex CFDataGetLength(CFDataRef data)
{
    auto const* d = As<__CFData>(data, DataKind);
    return d != nullptr ? static_cast<CFIndex>(d->bytes.size()) : 0;
}

std::uint8_t const* CFDataGetBytePtr(CFDataRef data)
{
    auto const* d = As<__CFData>(data, DataKind);
    return d != nullptr ? d->bytes.data() : nullptr;
}

// ---- arrays --------------------------------------------------------------------------

CFMutableArrayRef CFArrayCreateMutable(CFAllocatorRef, CFIndex, CFArrayCallBacks const*)
{
    return new __CFArray;
}

void CFArrayAppendValue(CFMutableArrayRef array, void const* value)
{
    if (array == nullptr || array->kind != ArrayKind || value == nullptr)
        return;
    array->values.push_back(CFRetain(value));
}

CFIndex CFArrayGetCount(CFArrayRef array)
{
    auto const* a = As<__CFArray>(array, ArrayKind);
    return a != nullptr ? static_cast<CFIndex>(a->values.size()) : 0;
}

void const* CFArrayGetValueAtIndex(CFArrayRef array, CFIndex index)
{
    auto const* a = As<__CFArray>(array, ArrayKind);
    if (a == nullptr || index < 0 || index >= static_cast<CFIndex>(a->values.size()))
        return nullptr;
    return a->values[static_cast<std::size_t>(index)];
}

// ---- dictionaries ----------------------------------------------------------------------

CFMutableDictionaryRef CFDictionaryCreateMutable(CFAllocatorRef, CFIndex, CFDictionaryKeyCallBacks const*,
                                                 CFDictionaryValueCallBacks const*)
{
    return new __CFDictionary;
}

void CFDictionarySetValue(CFMutableDictionaryRef dictionary, void const* key, void const* value)
{
    if (dictionary == nullptr || dictionary->kind != DictionaryKind || key == nullptr || value == nullptr)
        return;
    CFRetain(value);
    if (auto* pair = dictionary->Find(key))
    {
        CFRelease(pair->second);
        pair->second = value;
        return;
    }
    dictionary->pairs.emplace_back(CFRetain(key), value);
}

void CFDictionaryRemoveValue(CFMutableDictionaryRef dictionary, void const* key)
{
    if (dictionary == nullptr || dictionary->kind != DictionaryKind)
        return;
    auto* pair = dictionary->Find(key);
    if (pair == nullptr)
        return;
    CFTypeRef const k = pair->first;
    CFTypeRef const v = pair->second;
    dictionary->pairs.erase(dictionary->pairs.begin() + (pair - dictionary->pairs.data()));
    CFRelease(k);
    CFRelease(v);
}

void const* CFDictionaryGetValue(CFDictionaryRef dictionary, void const* key)
{
    auto const* d = As<__CFDictionary>(dictionary, DictionaryKind);
    if (d == nullptr || key == nullptr)
        return nullptr;
    for (auto const& [k, v] : d->pairs)
        if (CFEqual(k, key))
            return v;
    return nullptr;
}

CFIndex CFDictionaryGetCount(CFDictionaryRef dictionary)
{
    auto const* d = As<__CFDictionary>(dictionary, DictionaryKind);
    return d != nullptr ? static_cast<CFIndex>(d->pairs.size()) : 0;
}

void CFDictionaryGetKeysAndValues(CFDictionaryRef dictionary, void const** keys, void const** values)
{
    auto const* d = As<__CFDictionary>(dictionary, DictionaryKind);
    if (d == nullptr)
        return;
    for (std::size_t i = 0; i < d->pairs.size(); ++i)
    {
        if (keys != nullptr)
            keys[i] = d->pairs[i].first;
        if (values != nullptr)
            values[i] = d->pairs[i].second;
    }
}
