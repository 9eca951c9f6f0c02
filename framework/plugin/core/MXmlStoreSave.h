#pragma once

#include "xml/MXmlStore.h"

namespace MPrivate
{
// The owned root, built before the archive that points at it.
struct MXmlStoreSaveRoot
{
    explicit MXmlStoreSaveRoot(MStringT<60> const& name) : root(name) {}
    MXmlItem root;
};
} // namespace MPrivate

// A saving archive that owns a fresh root element of the given name and
// starts on it; the tree goes with the archive. Used where settings are
// built into a document of their own (the editor's right-click menu). One
// thread at a time.
class MXmlStoreSave : private MPrivate::MXmlStoreSaveRoot, public MXmlStore
{
public:
    explicit MXmlStoreSave(MStringT<60> const& rootName) : MPrivate::MXmlStoreSaveRoot(rootName), MXmlStore(root, true)
    {
    }
    MXmlStoreSave(MXmlStoreSave const&) = delete;
    MXmlStoreSave& operator=(MXmlStoreSave const&) = delete;

    MXmlItem& GetRoot() { return root; }
};
