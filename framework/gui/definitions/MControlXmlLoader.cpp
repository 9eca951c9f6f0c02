#include "definitions/MControlXmlLoader.h"

#include "controls/MValueDefinitions.h"
#include "core/MControl.h"
#include "layouts/MLayout.h"
#include "runtime/MException.h"
#include "runtime/MGlobals.h"
#include "runtime/MLayerServices.h"
#include "streams/MMemoryStream.h"
#include "streams/MStream.h"
#include "text/MStringAndHash.h"
#include "text/MStringFormatter.h"
#include "xml/MXmlItem.h"
#include "xml/MXmlLoadBounds.h"

#include <cstdio>
#include <new>
#include <string>
#include <unordered_set>
#include <vector>

namespace MControlXmlLoaderPrivate
{
// Bucket order: the system's text comparison (case and accents ignored)
// over the whole names.
int CompareNames(MStringT<60> const& a, MStringT<60> const& b)
{
    return MStringCompare::CompareStrings(a, 0, b, 0, MStringCompare::MaximumCount);
}

template <class T>
struct ByName
{
    int Compare(T const& a, T const& b) const { return CompareNames(a.Name, b.Name); }
};

// Bisection of a bucket in name order: the entry equal to name, or null.
template <class T>
T* Bisect(MList<T, 0> const& bucket, MStringT<60> const& name)
{
    int lower = 0;
    int upper = bucket.GetCount() - 1;
    while (lower <= upper)
    {
        int const probe = lower + (upper - lower) / 2;
        int const c = CompareNames(bucket[probe]->Name, name);
        if (c == 0)
            return bucket[probe];
        if (c < 0)
            lower = probe + 1;
        else
            upper = probe - 1;
    }
    return nullptr;
}

class LoaderFactory final : public MControlXmlLoaderFactory
{
public:
    void* CreateControlXmlLoader() override { return new MControlXmlLoader(); }
    void DeleteControlXmlLoader(void* loader) override { delete static_cast<MControlXmlLoader*>(loader); }
};

// The registry's values for the value controls' definitions.
class ValueDefinitions final : public MValueDefinitions
{
public:
    MValue* CreateValue(MXmlItem& element) override { return MControlXmlLoader::Get().CreateValue(element); }
};

void InstallLoaderFactory()
{
    MControlXmlLoaderFactory::Installed.Install(&MProcessService<LoaderFactory>());
}

// The globals delete the registry through the GUI layer's factory, and the
// value controls make their values through it, so both are in place as soon
// as this layer is loaded.
struct LoaderFactoryInstaller
{
    LoaderFactoryInstaller()
    {
        InstallLoaderFactory();
        MValueDefinitions::Registry.Install(&MProcessService<ValueDefinitions>());
    }
} const Installer;

void WriteToErrorLog(MStringT<60> const& text)
{
    std::vector<char> bytes(static_cast<std::size_t>(text.GetLength()) + 1);
    text.GetASCII(bytes.data(), 1);
    std::fprintf(stderr, "GUI definition: %s\n", bytes.data());
}

MControlXmlLoader::LogObserver Observer = nullptr;

void Log(MStringT<60> const& text)
{
    try
    {
        if (Observer != nullptr)
            Observer(text);
        else
            WriteToErrorLog(text);
    }
    catch (...)
    {
        // A report that cannot be written does not stop the load.
    }
}

// Child elements that their controls read themselves (values of value-bound
// controls, the items of lists, menus and tab sets): not registered, and
// not unknown either.
char const* const ReadByTheirControls[] = {"value", "maxvalue", "item", "items"};

bool IsReadByItsControl(MStringT<60> const& name)
{
    for (char const* known : ReadByTheirControls)
        if (CompareNames(name, MStringT<60>(known)) == 0)
            return true;
    return false;
}

// A name as the report set keeps it: "A"-"Z" folded, as the buckets fold.
std::u16string ReportKey(MStringT<60> const& name)
{
    std::u16string key;
    key.reserve(static_cast<std::size_t>(name.GetLength()));
    for (int i = 0; i < name.GetLength(); ++i)
    {
        char16_t unit = char16_t(name[i]);
        if (unit >= u'A' && unit <= u'Z')
            unit = char16_t(unit + 0x20);
        key.push_back(unit);
    }
    return key;
}

// The element names from the document's root down to element, joined by
// "/".
MStringT<60> PathOf(MXmlItem const& element)
{
    std::vector<MXmlItem const*> chain;
    for (MXmlItem const* e = &element; e != nullptr; e = e->GetParent())
        chain.push_back(e);
    MStringT<60> path;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    {
        if (it != chain.rbegin())
            path << "/";
        path << (*it)->GetName();
    }
    return path;
}

// A user's file with thousands of unknown names would bury the log: each
// load reports this many names and then says that it stops.
constexpr int MaxReportsPerLoad = 32;

// The peek of ReadDocument: whether the data is text mark-up (its first
// byte that is no blank is "<", after an optional UTF-8 byte-order mark).
bool LooksLikeText(MStream& stream)
{
    long long const start = stream.GetPosition();
    unsigned char head[64];
    long long const got = stream.Read(head, sizeof head);
    stream.Seek(start, MStream::FromStart);
    long long i = 0;
    if (got >= 3 && head[0] == 0xEF && head[1] == 0xBB && head[2] == 0xBF)
        i = 3;
    while (i < got && (head[i] == ' ' || head[i] == '\t' || head[i] == '\r' || head[i] == '\n'))
        ++i;
    return i < got && head[i] == '<';
}

// The load in progress on this thread (its outermost scope), or null.
thread_local MControlXmlLoader::LoadScope* CurrentLoad = nullptr;
} // namespace MControlXmlLoaderPrivate

// --- Construction ------------------------------------------------------------

MControlXmlLoader::MControlXmlLoader()
{
    for (Registration const& row : Table)
        if (row.Register != nullptr)
            (this->*row.Register)(MStringT<60>(row.Name));
}

MControlXmlLoader::MControlXmlLoader(EmptyTag) {}

MControlXmlLoader::~MControlXmlLoader() = default;

MControlXmlLoader& MControlXmlLoader::Get()
{
    if (MControlXmlLoaderFactory::Installed.Get() == nullptr)
        MControlXmlLoaderPrivate::InstallLoaderFactory();
    MGlobalsInstance.CreateControlXmlLoader();
    return *static_cast<MControlXmlLoader*>(MGlobalsInstance.controlXmlLoader);
}

void MControlXmlLoader::AddElementCreator(Creator* creator)
{
    std::unique_ptr<Creator> owned(creator);
    elementBuckets[ElementBucketOf(creator->Name)].InsertSorted(creator, MControlXmlLoaderPrivate::ByName<Creator>());
    owned.release();
    ++elementCount;
}

void MControlXmlLoader::AddValueCreator(ValueCreator* creator)
{
    std::unique_ptr<ValueCreator> owned(creator);
    valueBuckets[ValueBucketOf(creator->Name)].InsertSorted(creator, MControlXmlLoaderPrivate::ByName<ValueCreator>());
    owned.release();
    ++valueCount;
}

// --- Lookups -------------------------------------------------------------------

MControlXmlLoader::Creator* MControlXmlLoader::FindCreator(MStringT<60> const& name) const
{
    return MControlXmlLoaderPrivate::Bisect(elementBuckets[ElementBucketOf(name)], name);
}

MControlXmlLoader::Creator* MControlXmlLoader::GetCreator(MXmlItem& element) const
{
    return FindCreator(element.GetName());
}

MControlXmlLoader::ValueCreator* MControlXmlLoader::FindValueCreator(MStringT<60> const& type) const
{
    return MControlXmlLoaderPrivate::Bisect(valueBuckets[ValueBucketOf(type)], type);
}

MValue* MControlXmlLoader::CreateValue(MXmlItem& element) const
{
    static constexpr MStringKey TypeKey("type");
    MStringT<60> const type = element.GetExistingAttribute(TypeKey).GetString();
    ValueCreator* creator = FindValueCreator(type);
    return creator != nullptr ? creator->Create(element) : nullptr;
}

// --- Walking a definition --------------------------------------------------------

void MControlXmlLoader::CheckNesting(MControl const& parent)
{
    int depth = 1;
    for (MControl const* c = parent.Parent; c != nullptr; c = c->Parent)
        if (++depth > MaxControlNesting)
            throw MException("The GUI definition is nested too deeply.");
}

void MControlXmlLoader::PlaceInLastLayout(MControl& parent, MControl& control, MXmlItem& element)
{
    int const layouts = parent.Layouts.GetCount();
    if (layouts == 0 || parent.ClientControl == &control)
        return;
    MLayoutBase& layout = *parent.Layouts[layouts - 1];
    layout.Add(control);
    layout.LoadControlDefinition(control, element);
}

void MControlXmlLoader::CreateChildren(MControl& parent, MXmlItem& element, char addToLayout)
{
    LoadScope scope;
    MControlXmlLoader& loader = Get();
    for (MXmlItem* child = element.GetFirstSubItem(); child != nullptr; child = child->GetNext())
    {
        if (Creator* creator = loader.GetCreator(*child))
            creator->Create(parent, *child, addToLayout);
        else
            scope.ReportUnknown(*child);
    }
}

struct MControlXmlLoader::LoadScope::Load
{
    std::unordered_set<std::u16string> reported;
    bool stopped = false;
};

MControlXmlLoader::LoadScope::LoadScope() : load(nullptr), owner(MControlXmlLoaderPrivate::CurrentLoad == nullptr)
{
    if (owner)
    {
        load = new Load();
        MControlXmlLoaderPrivate::CurrentLoad = this;
    }
    else
        load = MControlXmlLoaderPrivate::CurrentLoad->load;
}

MControlXmlLoader::LoadScope::~LoadScope()
{
    if (!owner)
        return;
    MControlXmlLoaderPrivate::CurrentLoad = nullptr;
    delete load;
}

void MControlXmlLoader::LoadScope::ReportUnknown(MXmlItem const& element)
{
    using namespace MControlXmlLoaderPrivate;
    MStringT<60> const& name = element.GetName();
    if (load->stopped || IsReadByItsControl(name))
        return;
    if (!load->reported.insert(ReportKey(name)).second)
        return;
    if (int(load->reported.size()) > MaxReportsPerLoad)
    {
        load->stopped = true;
        Log(MStringT<60>("Further unknown elements of this definition are not reported."));
        return;
    }
    Log(MStringFormatter("Unknown element \"{0}\" skipped at {1}.").arg(name).arg(PathOf(element)).GetString());
}

MControlXmlLoader::LogObserver MControlXmlLoader::SetLogObserver(LogObserver observer)
{
    LogObserver const previous = MControlXmlLoaderPrivate::Observer;
    MControlXmlLoaderPrivate::Observer = observer;
    return previous;
}

// --- Documents -------------------------------------------------------------------

void MControlXmlLoader::ReadDocument(MStream& stream, MXmlItem& root)
{
    // The form is told from the first bytes, so the data must be readable
    // again: a stream that is no memory stream is read into memory first,
    // within the document bound.
    MStream* source = &stream;
    MBuffer bytes;
    MMemoryStream copy;
    if (dynamic_cast<MMemoryStream*>(&stream) == nullptr)
    {
        try
        {
            bytes = MLibraryInternals::ReadAllBounded(stream, MLibraryInternals::DocumentBound());
        }
        catch (std::bad_alloc&)
        {
            MLibraryInternals::ThrowDocumentTooLarge();
        }
        copy.Attach(bytes);
        source = &copy;
    }
    if (!MControlXmlLoaderPrivate::LooksLikeText(*source))
    {
        root.Load(*source);
        return;
    }
    int line = 0;
    try
    {
        root.LoadXML(*source, line);
    }
    catch (MException const& e)
    {
        if (line <= 0)
            throw;
        throw MException(MStringFormatter("{0} (line {1})").arg(e.GetMessage()).arg(line).GetString(), e.GetCode());
    }
}
