// Writes an XML property list to standard output for the plistlib check:
//   state  the saved state of a fresh unit opened through its factory
//   kinds  a tree holding every kind of value the writer knows
#include <cstdio>
#include <cstring>

#include "AUElement.h"
#include "au/MAUEntry.h"

namespace
{
// Takes over the caller's reference to value. The dictionaries made here use the CFType callbacks
// and retain what they store, so key and value are both released and the dictionary is left
// holding them.
void Put(CFMutableDictionaryRef dict, char const* key, CFTypeRef value)
{
    CFStringRef k = CFStringCreateWithCString(kCFAllocatorDefault, key, kCFStringEncodingUTF8);
    CFDictionarySetValue(dict, k, value);
    CFRelease(k);
    CFRelease(value);
}

// The tree is returned with one reference, which main releases once the XML is made.
CFPropertyListRef Kinds()
{
    CFMutableDictionaryRef root = CFDictionaryCreateMutable(kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks,
                                                            &kCFTypeDictionaryValueCallBacks);
    // This is -(2^53 + 1), which a double cannot hold: a path through floating point would give
    // -9007199254740992 instead.
    std::int64_t big = -9007199254740993LL;
    double real = 0.1;
    double tiny = -2.5e-300;
    std::uint8_t bytes[100];
    // The cast keeps the low eight bits: i = 7 gives 270, stored as 14. As 37 is odd, the 100
    // bytes all differ.
    for (int i = 0; i < 100; ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 37 + 11);
    // The ampersand and the angle brackets need escaping in XML. The last character takes four
    // UTF-8 bytes, so in UTF-16 it is a surrogate pair.
    Put(root, "text",
        CFStringCreateWithCString(kCFAllocatorDefault, "a < b & c > d \xE2\x82\xAC \xF0\x9F\x8E\xB5",
                                  kCFStringEncodingUTF8));
    Put(root, "big", CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt64Type, &big));
    Put(root, "real", CFNumberCreate(kCFAllocatorDefault, kCFNumberFloat64Type, &real));
    Put(root, "tiny", CFNumberCreate(kCFAllocatorDefault, kCFNumberDoubleType, &tiny));
    Put(root, "bytes", CFDataCreate(kCFAllocatorDefault, bytes, sizeof bytes));
    Put(root, "empty", CFDataCreate(kCFAllocatorDefault, nullptr, 0));
    CFMutableArrayRef list = CFArrayCreateMutable(kCFAllocatorDefault, 0, &kCFTypeArrayCallBacks);
    SInt32 one = 1;
    CFNumberRef n = CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt32Type, &one);
    CFArrayAppendValue(list, n);
    CFRelease(n);
    CFMutableDictionaryRef inner = CFDictionaryCreateMutable(kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks,
                                                             &kCFTypeDictionaryValueCallBacks);
    Put(inner, "k", CFStringCreateWithCString(kCFAllocatorDefault, "", kCFStringEncodingUTF8));
    CFArrayAppendValue(list, inner);
    CFRelease(inner);
    Put(root, "list", list);
    return root;
}
} // namespace

int main(int argc, char** argv)
{
    // Any other argument, or none, writes the tree of kinds.
    bool const state = argc > 1 && std::strcmp(argv[1], "state") == 0;
    CFPropertyListRef list = nullptr;
    AudioComponentPlugInInterface* plugIn = nullptr;
    ComponentInstanceRecord record{};
    if (state)
    {
        plugIn = MAudioPluginAUAdapterFactory(nullptr);
        record.plugIn = plugIn;
        // The exit code names the step that failed: 2 the opening, 3 reading the state, 4 writing
        // the XML.
        if (plugIn->Open(plugIn, &record) != noErr)
            return 2;
        UInt32 size = sizeof list;
        // The property hands out a property list reference through list; main releases it below,
        // as it does the one from Kinds.
        auto get = reinterpret_cast<AudioUnitGetPropertyProc>(plugIn->Lookup(kAudioUnitGetPropertySelect));
        if (get(plugIn, kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, &list, &size) != noErr)
            return 3;
    }
    else
        list = Kinds();
    CFDataRef xml = CFPropertyListCreateData(kCFAllocatorDefault, list, kCFPropertyListXMLFormat_v1_0, 0, nullptr);
    if (xml == nullptr)
        return 4;
    std::fwrite(CFDataGetBytePtr(xml), 1, static_cast<std::size_t>(CFDataGetLength(xml)), stdout);
    CFRelease(xml);
    CFRelease(list);
    if (plugIn != nullptr)
        plugIn->Close(plugIn);
    return 0;
}
