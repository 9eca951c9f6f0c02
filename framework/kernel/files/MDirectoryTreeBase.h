#pragma once

#include <cstdint>

#include "containers/MList.h"
#include "files/MFile.h"
#include "files/MPathFormat.h"
#include "text/MString.h"

// The base record of a node of a folder tree, built from one listed entry:
// its name as listed, the caption shown for it (the last part of the name
// when the name is a full path), the entry's three flags, an object the
// program may attach (owned when its kind is MItemType::Owned) and a word of
// flags for the tree's own use. Main thread.
class MDirectoryTreeBase
{
public:
    // The base of objects a program attaches to a node.
    class Object
    {
    public:
        virtual ~Object() = default;
    };

    explicit MDirectoryTreeBase(MFileDescriptor const& entry)
        : Name(entry.Name), Caption(entry.PathName != 0 ? MPathFormat<0>::ExtractFileName(entry.Name) : entry.Name),
          Directory(entry.Directory), PathName(entry.PathName), SystemFolder(entry.SystemFolder)
    {
    }
    virtual ~MDirectoryTreeBase()
    {
        if (ObjectKind == MItemType::Owned)
            delete AttachedObject;
    }
    MDirectoryTreeBase(MDirectoryTreeBase const&) = delete;
    MDirectoryTreeBase& operator=(MDirectoryTreeBase const&) = delete;

    // Replaces the attached object (an owned previous one is deleted).
    void Attach(std::int32_t kind, Object* object)
    {
        if (ObjectKind == MItemType::Owned && object != AttachedObject)
            delete AttachedObject;
        ObjectKind = kind;
        AttachedObject = object;
    }

    MStringT<60> Name;
    MStringT<60> Caption;
    char Directory = 0;
    char PathName = 0;
    char SystemFolder = 0;
    std::int32_t ObjectKind = MItemType::Value;
    Object* AttachedObject = nullptr;
    std::uint32_t TreeFlags = 0;
};
