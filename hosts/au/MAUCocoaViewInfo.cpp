/*
 * Tells an Audio Unit host where the editor's view class lives. The path of the loaded module is
 * looked up, cut down to its bundle folder and returned as a URL together with the class name.
 */
#include "au/MAUCocoaViewInfo.h"

#include <dlfcn.h>

#include <atomic>
#include <climits>
#include <cstdlib>

#include "AudioUnitTypes.h"

namespace MAUCocoaViewInfoDetail
{
std::atomic<int> Requests{0};

// The file this code was loaded from, made absolute where it can be.
std::string ModuleFile()
{
    Dl_info where{};
    // The address of a function in this module makes dladdr name the plug-in's binary, not the
    // host's executable.
    if (dladdr(reinterpret_cast<void const*>(&MCreateAudioUnitCocoaViewInfo), &where) == 0 ||
        where.dli_fname == nullptr)
        return {};
    char resolved[PATH_MAX];
    if (realpath(where.dli_fname, resolved) != nullptr)
        return resolved;
    return where.dli_fname;
}
} // namespace MAUCocoaViewInfoDetail

std::string MAUBundleOfModuleFile(std::string const& file)
{
    std::string path = file;
    // "/P/X.component/Contents/MacOS/X" loses X, MacOS and Contents in turn, leaving
    // "/P/X.component"; "MacOS/X" runs out of slashes in the second round and gives an empty
    // string.
    for (int up = 0; up < 3; ++up)
    {
        while (path.size() > 1 && path.back() == '/')
            path.pop_back();
        std::size_t const slash = path.rfind('/');
        if (slash == std::string::npos)
            return {};
        path.erase(slash);
    }
    while (!path.empty() && path.back() == '/')
        path.pop_back();
    return path;
}

bool MCreateAudioUnitCocoaViewInfo(AudioUnitCocoaViewInfo& info)
{
    MAUCocoaViewInfoDetail::Requests.fetch_add(1, std::memory_order_relaxed);
    // Cleared before anything can fail, so each false return leaves both fields null.
    info.mCocoaAUViewBundleLocation = nullptr;
    info.mCocoaAUViewClass[0] = nullptr;
    std::string const bundle = MAUBundleOfModuleFile(MAUCocoaViewInfoDetail::ModuleFile());
    if (bundle.empty())
        return false;
    CFURLRef const url = CFURLCreateFromFileSystemRepresentation(
        kCFAllocatorDefault, reinterpret_cast<std::uint8_t const*>(bundle.data()), CFIndex(bundle.size()), 1);
    CFStringRef const name =
        CFStringCreateWithCString(kCFAllocatorDefault, "DriftchamberCocoaView", kCFStringEncodingUTF8);
    // Either creation can fail alone; the one that succeeded is released here.
    if (url == nullptr || name == nullptr)
    {
        if (url != nullptr)
            CFRelease(url);
        if (name != nullptr)
            CFRelease(name);
        return false;
    }
    // Not released: the references from the two Create calls pass to the caller.
    info.mCocoaAUViewBundleLocation = url;
    info.mCocoaAUViewClass[0] = name;
    return true;
}

int MAudioUnitCocoaViewInfoRequests()
{
    return MAUCocoaViewInfoDetail::Requests.load(std::memory_order_relaxed);
}
