// Fuzz target: the settings archive loading from a document of outside
// origin: every kind of member, nested archives and a list of children read
// from whatever the document holds, then saved and loaded again to the same
// values.
#include "FuzzInput.h"
#include "containers/MList.h"
#include "runtime/MException.h"
#include "xml/MXmlStore.h"

namespace
{
struct Point
{
    double x = 0;
    int flags = 0;
    void Store(MXmlStore& store)
    {
        store.Store("X", x, 0.0);
        store.Store("F", flags);
    }
};

struct Settings
{
    bool on = false;
    char c = 0;
    short s = 0;
    unsigned u = 0;
    long long big = 0;
    float f = 0;
    double d = 1;
    MStringT<24> name;
    MStringT<60> text;
    MVariant any;
    // Owned by this object: Store() creates it and the destructor deletes it, which frees the
    // whole chain.
    Settings* inner = nullptr;
    MListT<Point, MItemType::Owned, 0, 0> points;

    ~Settings() { delete inner; }

    // Runs for loading and for saving alike, the direction being that of the MXmlStore, so a
    // member added here is covered both ways.
    void Store(MXmlStore& store, int depth)
    {
        store.StoreNewParameterIDs();
        store.Store("On", on);
        store.Store("C", c, (char)0);
        store.Store("S", s);
        store.Store("U", u);
        store.Store("Big", big, 0ll);
        store.Store("F", f, 0.0f);
        store.Store("D", d, 1.0);
        store.Store("Name", name);
        store.Store("Text", text, MStringT<60>());
        store.Store("Any", any);
        store.StoreList(points, "Point", 1);
        // Bounds the recursion whatever the document holds: depths 0, 1 and 2 each descend once
        // and depth 3 stops, so a root has three nested Settings below it.
        if (depth < 3)
        {
            // Saving finds the object that loading made and must keep it, or the loaded values
            // would be lost.
            if (!inner)
                inner = new Settings();
            MXmlStore nested(store, MStringT<60>("Inner"));
            inner->Store(nested, depth + 1);
        }
    }
};

void Save(Settings& settings, MXmlItem& into)
{
    MXmlStore store(into, true);
    settings.Store(store, 0);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput::Input input(data, size);
    MXmlItem document;
    try
    {
        document.Load(input.stream);
    }
    catch (MException const&)
    {
        return 0;
    }
    Settings loaded;
    try
    {
        MXmlStore store(document, false);
        loaded.Store(store, 0);
    }
    catch (MException const&)
    {
        return 0;
    }
    MXmlItem saved;
    Save(loaded, saved);
    Settings again;
    MXmlStore reading(saved, false);
    // Outside any try block on purpose: an MException while reading back what was just saved
    // escapes and fails the run.
    again.Store(reading, 0);
    MXmlItem savedAgain;
    Save(again, savedAgain);
    // Compares the two saved trees, not the input, which may hold items that Settings has no
    // member for.
    if (savedAgain.CompareTheEntireXML(saved) != 0)
        __builtin_trap();
    return 0;
}
