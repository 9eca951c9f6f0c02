#pragma once

#include <memory>

#include "containers/MList.h"
#include "text/MString.h"
#include "text/MStringCompare.h"

class MControl;
class MStream;
class MValue;
class MXmlItem;

// The registry of the element names of GUI definitions: which layout or
// control an element builds, and which value object the "type" of a value
// element names. Two tables: element names (layouts and controls) in 32
// buckets, value types in 8, each bucket kept in name order; a name's
// bucket is its case-folded text hash (only "A"-"Z" are folded, so an
// accented name hashes apart), and names compare without regard to case
// and accents. One registry per process, made on first use through
// MGlobals::CreateControlXmlLoader (Get) and owned by the globals; fixed
// after construction. It owns its creators; what a creator builds belongs
// to the parent control (layouts, controls) or to the caller (values).
//
// Definitions may come from files a user edits, so the walk over a
// definition's elements (CreateChildren, MControl::LoadDefinition) reports
// each unknown element name once per load to the error log, and a control
// nested more than MaxControlNesting levels below its window stops the load
// before layout or painting recurse that deep.
//
// GUI thread; nothing here locks.
class MControlXmlLoader
{
public:
    // Builds the layout or control of one element name.
    class Creator
    {
    public:
        explicit Creator(MStringT<60> const& name) : Name(name) {}
        Creator(Creator const&) = delete;
        Creator& operator=(Creator const&) = delete;
        virtual ~Creator() = default;
        // Builds the element's layout or control on parent. addToLayout is
        // set for the children of a layout element: a control made then is
        // placed in the parent's last layout.
        virtual void Create(MControl& parent, MXmlItem& element, char addToLayout) = 0;

        // The element name as registered.
        MStringT<60> const Name;
    };

    // The creator of layout class L: L(parent) attaches a new layout as the
    // parent's last one; it reads its attributes (LoadDefinition) and its
    // children are created on the parent with addToLayout set, so a layout
    // element inside a layout element makes a further layout of the same
    // parent, which places the controls after it.
    template <class L>
    class Layout : public Creator
    {
    public:
        using Creator::Creator;
        void Create(MControl& parent, MXmlItem& element, char) override
        {
            L* layout = new L(parent);
            layout->LoadDefinition(element);
            CreateChildren(parent, element, 1);
        }
    };

    // The construction step of control class C for its definition
    // element: C(parent, id) here. A class built with other arguments
    // specialises it beside its own declaration.
    template <class C>
    static C* Construct(MControl& parent, MStringT<60> const& id)
    {
        return new C(parent, id);
    }

    // The creator of control class C: a new C under parent (unless it would
    // lie too deep) with an empty identifier reads its definition; with addToLayout, unless it became
    // the parent's client control, it is added to the parent's last layout,
    // which reads the control's per-layout attributes from the same element.
    template <class C>
    class Control : public Creator
    {
    public:
        using Creator::Creator;
        void Create(MControl& parent, MXmlItem& element, char addToLayout) override
        {
            CheckNesting(parent);
            C* control = Construct<C>(parent, MStringT<60>());
            control->LoadDefinition(element);
            if (addToLayout)
                PlaceInLastLayout(parent, *control, element);
        }
    };

    // Builds the value object of one value type name.
    class ValueCreator
    {
    public:
        explicit ValueCreator(MStringT<60> const& name) : Name(name) {}
        ValueCreator(ValueCreator const&) = delete;
        ValueCreator& operator=(ValueCreator const&) = delete;
        virtual ~ValueCreator() = default;
        // A new value read from element; the caller owns it.
        virtual MValue* Create(MXmlItem& element) = 0;

        // The value type name as registered.
        MStringT<60> const Name;
    };

    // The creator of value class V: a new V reads its definition. A value
    // whose reading throws is deleted before the exception goes on.
    template <class V>
    class Value : public ValueCreator
    {
    public:
        using ValueCreator::ValueCreator;
        MValue* Create(MXmlItem& element) override
        {
            std::unique_ptr<V> value(new V());
            value->LoadDefinition(element);
            return value.release();
        }
    };

    // What a row of the registration table builds.
    enum class Kind
    {
        Layout,
        Control,
        Value
    };

    // One row of the registration table: the name, its kind and the
    // registration of its class (RegisterLayout<L>, RegisterControl<C> or
    // RegisterValue<V>); null while the class is not built yet, and the
    // name then finds nothing.
    struct Registration
    {
        char const* Name;
        Kind What;
        void (MControlXmlLoader::*Register)(MStringT<60> const& name);
    };

    static constexpr int ElementBucketCount = 32;
    static constexpr int ValueBucketCount = 8;
    // The element names and value type names of GUI definitions, in
    // registration order: 10 layouts, 37 controls, 30 value types.
    static constexpr int TableSize = 77;
    static Registration const Table[TableSize];
    // The deepest a control made from a definition may lie below its
    // window.
    static constexpr int MaxControlNesting = 64;

    // Registers every row of the table that has its class.
    MControlXmlLoader();
    // A registry without a single name, for tests and measurements.
    struct EmptyTag
    {
    };
    explicit MControlXmlLoader(EmptyTag);
    MControlXmlLoader(MControlXmlLoader const&) = delete;
    MControlXmlLoader& operator=(MControlXmlLoader const&) = delete;
    // Deletes every creator.
    ~MControlXmlLoader();

    // The process's registry, made first when there is none.
    static MControlXmlLoader& Get();

    template <class L>
    void RegisterLayout(MStringT<60> const& name)
    {
        AddElementCreator(new Layout<L>(name));
    }
    template <class C>
    void RegisterControl(MStringT<60> const& name)
    {
        AddElementCreator(new Control<C>(name));
    }
    template <class V>
    void RegisterValue(MStringT<60> const& name)
    {
        AddValueCreator(new Value<V>(name));
    }

    // The creator of the element's name, or null.
    Creator* GetCreator(MXmlItem& element) const;
    Creator* FindCreator(MStringT<60> const& name) const;
    ValueCreator* FindValueCreator(MStringT<60> const& type) const;
    // The value that the element's "type" names, read from the element
    // (owned by the caller); null for a type that is not registered. An
    // element without "type" throws "Could not find required attribute
    // (type).".
    MValue* CreateValue(MXmlItem& element) const;

    // The registrations made.
    int GetElementCount() const { return elementCount; }
    int GetValueCount() const { return valueCount; }
    MList<Creator, 0> const& GetElementBucket(int bucket) const { return elementBuckets[bucket]; }
    MList<ValueCreator, 0> const& GetValueBucket(int bucket) const { return valueBuckets[bucket]; }

    // The buckets of a name: its case-folded text hash (MTextHash), low 5 or
    // 3 bits.
    static int ElementBucketOf(MStringT<60> const& name) { return int(MTextHash(name) & 31u); }
    static int ValueBucketOf(MStringT<60> const& name) { return int(MTextHash(name) & 7u); }

    // The walk over a definition element's children: each registered child
    // is built on parent with addToLayout; every other one is skipped (an
    // unknown name is reported once per load, except the elements that
    // their controls read themselves, "value" and "maxvalue").
    static void CreateChildren(MControl& parent, MXmlItem& element, char addToLayout);

    // Reads a GUI definition document from the stream into root: text XML,
    // or any stored form that MXmlItem::Load takes (MBX, compressed,
    // base64). A damaged text document throws the reader's message followed
    // by " (line N)", the line where reading stopped.
    static void ReadDocument(MStream& stream, MXmlItem& root);

    // Where the loader's reports go: the error log (standard error) unless
    // an observer is set. Returns the previous observer.
    using LogObserver = void (*)(MStringT<60> const& text);
    static LogObserver SetLogObserver(LogObserver observer);

    // One definition load: the outermost scope on the thread starts it, and
    // the unknown names reported so far belong to it. MControl::LoadDefinition
    // and CreateChildren open one each.
    class LoadScope
    {
    public:
        LoadScope();
        ~LoadScope();
        LoadScope(LoadScope const&) = delete;
        LoadScope& operator=(LoadScope const&) = delete;

        // Reports element as unknown, with its path from the document's
        // root, unless its name was reported in this load already.
        void ReportUnknown(MXmlItem const& element);

    private:
        struct Load;
        Load* load;
        bool owner;
    };

    // Throws "The GUI definition is nested too deeply." when a control under
    // parent would lie more than MaxControlNesting levels below its window.
    static void CheckNesting(MControl const& parent);

private:
    static void PlaceInLastLayout(MControl& parent, MControl& control, MXmlItem& element);
    void AddElementCreator(Creator* creator);
    void AddValueCreator(ValueCreator* creator);

    MList<Creator, 0> elementBuckets[ElementBucketCount];
    int elementCount = 0;
    MList<ValueCreator, 0> valueBuckets[ValueBucketCount];
    int valueCount = 0;
};
