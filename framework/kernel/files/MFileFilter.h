#pragma once

#include "files/MFile.h"
#include "containers/MList.h"
#include "text/MString.h"

// One kind of file a dialog offers: a name to show and its extensions, kept
// sorted without regard to case or diacritics. A type without extensions
// matches every file.
class MFileType
{
public:
    // extensions: a ';'-separated list such as "wav;aif".
    MFileType(const MStringT<60>& name, const MStringT<60>& extensions);

    const MStringT<60>& GetName() const { return name; }
    int GetExtensionCount() const { return extensions.GetCount(); }
    const MStringT<60>& GetExtension(int index) const { return extensions[index]; }
    // Whether the type has no extensions or lists this one.
    bool Matches(const MStringT<60>& extension) const;

private:
    MStringT<60> name;
    MListT<MStringT<60>, MItemType::Object, 0, 0> extensions;
};

// A list of file types, in the order added; accepts a path whose extension
// one of them matches. Built once and then read from any thread.
class MFileFilter : public MFileFilterBase
{
public:
    void Add(const MStringT<60>& name, const MStringT<60>& extensions);
    int GetCount() const { return types.GetCount(); }
    const MFileType& GetType(int index) const { return *types[index]; }

    // The first type that matches the extension; null when none does.
    const MFileType* GetByExtension(const MStringT<60>& extension) const;
    char Is(const MStringT<60>& path) const override;

    // "Audio files", "Image files" and "Text files" with the framework's masks.
    static const MFileFilter Audio;
    static const MFileFilter Images;
    static const MFileFilter Text;

private:
    MListT<MFileType, MItemType::Owned, 0, 0> types;
};
