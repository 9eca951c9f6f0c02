#pragma once

#include <cstddef>
#include <cstdint>

// Core Foundation's value objects as the Audio Unit interface passes them.
// Every object is reference counted: a Create call hands out one reference,
// CFRetain adds one, CFRelease drops one and frees the object at zero. A
// container holds one reference to each key and value it stores. A Get call
// hands out no reference. Counts are atomic, so objects may be passed between
// threads; an object must not be changed while another thread reads it.
//
// Differences from the platform's library, on purpose: dictionaries keep
// their insertion order (their XML form follows it), only the UTF-8 and ASCII
// encodings are known, and allocators are accepted and ignored.

using Boolean = unsigned char;
using CFIndex = long;
using CFTypeID = unsigned long;
using CFStringEncoding = std::uint32_t;
using CFOptionFlags = unsigned long;

struct __CFObject;
using CFTypeRef = void const*;
using CFStringRef = struct __CFString const*;
using CFNumberRef = struct __CFNumber const*;
using CFDataRef = struct __CFData const*;
using CFArrayRef = struct __CFArray const*;
using CFMutableArrayRef = struct __CFArray*;
using CFDictionaryRef = struct __CFDictionary const*;
using CFMutableDictionaryRef = struct __CFDictionary*;
using CFURLRef = struct __CFURL const*;
using CFPropertyListRef = CFTypeRef;
using CFAllocatorRef = void const*;
using CFErrorRef = struct __CFError*;

inline constexpr CFAllocatorRef kCFAllocatorDefault = nullptr;
inline constexpr CFStringEncoding kCFStringEncodingASCII = 0x0600;
inline constexpr CFStringEncoding kCFStringEncodingUTF8 = 0x08000100;

enum CFNumberType : CFIndex
{
    kCFNumberSInt8Type = 1,
    kCFNumberSInt16Type = 2,
    kCFNumberSInt32Type = 3,
    kCFNumberSInt64Type = 4,
    kCFNumberFloat32Type = 5,
    kCFNumberFloat64Type = 6,
    kCFNumberCharType = 7,
    kCFNumberShortType = 8,
    kCFNumberIntType = 9,
    kCFNumberLongType = 10,
    kCFNumberLongLongType = 11,
    kCFNumberFloatType = 12,
    kCFNumberDoubleType = 13,
    kCFNumberCFIndexType = 14,
};

enum CFPropertyListFormat : CFIndex
{
    kCFPropertyListOpenStepFormat = 1,
    kCFPropertyListXMLFormat_v1_0 = 100,
    kCFPropertyListBinaryFormat_v1_0 = 200,
};

// The standard callbacks: containers retain and release what they hold and
// compare keys with CFEqual. The records carry no behaviour of their own here.
struct CFDictionaryKeyCallBacks
{
    CFIndex version;
};
struct CFDictionaryValueCallBacks
{
    CFIndex version;
};
struct CFArrayCallBacks
{
    CFIndex version;
};
extern CFDictionaryKeyCallBacks const kCFTypeDictionaryKeyCallBacks;
extern CFDictionaryValueCallBacks const kCFTypeDictionaryValueCallBacks;
extern CFArrayCallBacks const kCFTypeArrayCallBacks;

// ---- every object --------------------------------------------------------------
CFTypeRef CFRetain(CFTypeRef object);
void CFRelease(CFTypeRef object);
CFIndex CFGetRetainCount(CFTypeRef object);
CFTypeID CFGetTypeID(CFTypeRef object);
// Equal kinds and equal contents (strings by their characters, numbers by
// value, data by bytes, containers element by element).
Boolean CFEqual(CFTypeRef a, CFTypeRef b);
CFTypeID CFStringGetTypeID();
CFTypeID CFNumberGetTypeID();
CFTypeID CFDataGetTypeID();
CFTypeID CFArrayGetTypeID();
CFTypeID CFDictionaryGetTypeID();
CFTypeID CFURLGetTypeID();

// ---- strings (stored as UTF-8) ---------------------------------------------------
// Null when text is null, the encoding is unknown or the bytes are not valid
// in it.
CFStringRef CFStringCreateWithCString(CFAllocatorRef allocator, char const* text, CFStringEncoding encoding);
CFStringRef CFStringCreateWithBytes(CFAllocatorRef allocator, std::uint8_t const* bytes, CFIndex length,
                                    CFStringEncoding encoding, Boolean external);
// Length in UTF-16 units, as the platform counts.
CFIndex CFStringGetLength(CFStringRef text);
CFIndex CFStringGetMaximumSizeForEncoding(CFIndex length, CFStringEncoding encoding);
// Copies the text with its terminating zero; false (and an empty buffer)
// when it does not fit or cannot be given in the encoding.
Boolean CFStringGetCString(CFStringRef text, char* buffer, CFIndex size, CFStringEncoding encoding);
// The stored UTF-8 bytes, zero-terminated, for UTF-8 and (pure ASCII) ASCII.
char const* CFStringGetCStringPtr(CFStringRef text, CFStringEncoding encoding);

// ---- numbers ------------------------------------------------------------------
CFNumberRef CFNumberCreate(CFAllocatorRef allocator, CFNumberType type, void const* value);
CFNumberType CFNumberGetType(CFNumberRef number);
Boolean CFNumberIsFloatType(CFNumberRef number);
// Converts to the asked type; false when the conversion loses value.
Boolean CFNumberGetValue(CFNumberRef number, CFNumberType type, void* value);

// ---- data ---------------------------------------------------------------------
CFDataRef CFDataCreate(CFAllocatorRef allocator, std::uint8_t const* bytes, CFIndex length);
CFIndex CFDataGetLength(CFDataRef data);
std::uint8_t const* CFDataGetBytePtr(CFDataRef data);

// ---- URLs (file paths only) ------------------------------------------------------
// A file URL of a path's bytes, a folder's when isDirectory is set; null for
// null or no bytes. Equal when path and kind are equal.
CFURLRef CFURLCreateFromFileSystemRepresentation(CFAllocatorRef allocator, std::uint8_t const* buffer, CFIndex length,
                                                 Boolean isDirectory);
// The path and a zero into buffer; false (buffer untouched) when they do not
// fit in size bytes or url is not a URL. There is no base to resolve against.
Boolean CFURLGetFileSystemRepresentation(CFURLRef url, Boolean resolveAgainstBase, std::uint8_t* buffer, CFIndex size);
Boolean CFURLHasDirectoryPath(CFURLRef url);

// ---- arrays -------------------------------------------------------------------
CFMutableArrayRef CFArrayCreateMutable(CFAllocatorRef allocator, CFIndex capacity, CFArrayCallBacks const* callbacks);
void CFArrayAppendValue(CFMutableArrayRef array, void const* value);
CFIndex CFArrayGetCount(CFArrayRef array);
// Null outside 0..count-1.
void const* CFArrayGetValueAtIndex(CFArrayRef array, CFIndex index);

// ---- dictionaries ---------------------------------------------------------------
CFMutableDictionaryRef CFDictionaryCreateMutable(CFAllocatorRef allocator, CFIndex capacity,
                                                 CFDictionaryKeyCallBacks const* keyCallbacks,
                                                 CFDictionaryValueCallBacks const* valueCallbacks);
// Replaces the value of an equal key in place, or appends the pair.
void CFDictionarySetValue(CFMutableDictionaryRef dictionary, void const* key, void const* value);
void CFDictionaryRemoveValue(CFMutableDictionaryRef dictionary, void const* key);
void const* CFDictionaryGetValue(CFDictionaryRef dictionary, void const* key);
CFIndex CFDictionaryGetCount(CFDictionaryRef dictionary);
// Fills the arrays (either may be null) in insertion order.
void CFDictionaryGetKeysAndValues(CFDictionaryRef dictionary, void const** keys, void const** values);

// ---- property lists ----------------------------------------------------------------
// The XML property-list form of a tree of strings, numbers, data, arrays and
// dictionaries with string keys. Null (and *error left alone, as no error
// object is made) for another format or a tree holding anything else.
CFDataRef CFPropertyListCreateData(CFAllocatorRef allocator, CFPropertyListRef list, CFPropertyListFormat format,
                                   CFOptionFlags options, CFErrorRef* error);
