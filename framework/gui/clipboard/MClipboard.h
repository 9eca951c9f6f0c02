#pragma once

#include "data/MBuffer.h"
#include "text/MString.h"

class MXmlItem;

// The system clipboard: one piece of data under a named type, put there or
// taken off again by static operations in three layers: bytes under a type
// name, text ("public.utf16-plain-text": UTF-16 units in the machine's
// byte order and a 0 unit), and XML trees carried as that text (text XML,
// or "$" and the base64 of compressed MBX). Every write clears the
// clipboard and puts one item of one type; every read takes the first
// type of the first item that stands for the type asked for. Failures are
// MException with the texts below. On Linux the clipboard is the X
// CLIPBOARD selection of the window registry's X11 window system; what we
// own goes with the process unless a clipboard manager takes it. GUI
// thread only.
class MClipboard
{
public:
    // The system clipboard behind the operations; tests put one of their own.
    class System
    {
    public:
        virtual ~System() = default;
        // Replaces the contents with data under type.
        virtual void Set(MStringT<60> const& type, MBuffer const& data) = 0;
        // The bytes of the first flavour that conforms to type.
        virtual void Get(MStringT<60> const& type, MBuffer& data) = 0;
    };

    static char const* const TextType;
    static char const* const ErrorAccessing;
    static char const* const ErrorOpening;
    static char const* const ErrorCopying;
    static char const* const SystemEmpty;
    static char const* const ErrorGetting;
    static char const* const Empty;

    static void Set(MStringT<60> type, MBuffer data);
    static void Get(MStringT<60> type, MBuffer& data);
    static void Set(MStringT<60> const& text);
    static MStringT<60> Get();
    // Text XML when asBase64 is 0, else the "$" base64 line of compressed
    // MBX.
    static void Set(MXmlItem& tree, char asBase64);
    // An empty text clears the tree; any stored form of a tree is read,
    // with the loader's bounds and errors.
    static void Get(MXmlItem& tree);

    // The system in use: the one set, else the X11 selection of the
    // registry's window system (null when there is none).
    static void SetSystem(System* system);
    static System* GetSystem();
};
