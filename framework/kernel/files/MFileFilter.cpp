/*
 * Turns masks such as "ext;ext" into sorted extension lists and tests file names against them. A
 * filter holds types in the order they were added; a path passes when its extracted extension
 * matches one of them. Building and searching share one comparison, which the binary search
 * depends on.
 */
#include "files/MFileFilter.h"

#include "files/MFile.h"
#include "files/MPathFormat.h"
#include "text/MStringCompare.h"

namespace
{

int Compare(const MStringT<60>& a, const MStringT<60>& b)
{
    return MStringCompare::CompareStrings(a, 0, b, 0, MStringCompare::MaximumCount);
}

MFileFilter Make(const char* name, const char* extensions)
{
    MFileFilter filter;
    filter.Add(name, extensions);
    return filter;
}

} // namespace

MFileType::MFileType(const MStringT<60>& theName, const MStringT<60>& theExtensions) : name(theName)
{
    const int length = theExtensions.GetLength();
    int start = 0;
    // Runs one step past the last character so that the final part is closed without a trailing
    // ";": "ab;cd" closes parts at i = 2 and i = 5. An empty mask adds nothing.
    for (int i = 0; i <= length && length > 0; ++i)
    {
        if (i < length && theExtensions[i] != MChar(';'))
            continue;
        MStringT<60> part;
        if (i > start)
        {
            MChar* units = nullptr;
            part.PrepareToModifyAndResize(i - start);
            units = part.GetBuffer();
            for (int k = start; k < i; ++k)
                units[k - start] = theExtensions[k];
            part.SetLength(i - start);
        }
        // Sorted insertion keeps the list ordered for the binary search.
        int at = extensions.GetCount();
        while (at > 0 && Compare(extensions[at - 1], part) > 0)
            --at;
        extensions.Insert(at, part);
        start = i + 1;
    }
}

bool MFileType::Matches(const MStringT<60>& extension) const
{
    int low = 0, high = extensions.GetCount() - 1;
    // A type with no extensions accepts every file.
    if (high < 0)
        return true;
    while (low <= high)
    {
        int middle = (low + high) / 2;
        int r = Compare(extensions[middle], extension);
        if (r == 0)
            return true;
        if (r < 0)
            low = middle + 1;
        else
            high = middle - 1;
    }
    return false;
}

void MFileFilter::Add(const MStringT<60>& name, const MStringT<60>& extensions)
{
    MFileType* type = new MFileType(name, extensions);
    // Until the list has taken the pointer nothing else holds the new type, so a failed insertion
    // must delete it here.
    try
    {
        types.Add(type);
    }
    catch (...)
    {
        delete type;
        throw;
    }
}

const MFileType* MFileFilter::GetByExtension(const MStringT<60>& extension) const
{
    // The first matching type wins, so one that accepts everything hides those added after it.
    for (int i = 0; i < types.GetCount(); ++i)
        if (types[i]->Matches(extension))
            return types[i];
    return nullptr;
}

char MFileFilter::Is(const MStringT<60>& path) const
{
    return GetByExtension(MPathFormat<0>::ExtractExtension(path)) != nullptr;
}

const MFileFilter MFileFilter::Audio = Make("Audio files", MFile::AudioFileMask);
const MFileFilter MFileFilter::Images = Make("Image files", MFile::ImageFileMask);
const MFileFilter MFileFilter::Text = Make("Text files", MFile::TextFileMask);
