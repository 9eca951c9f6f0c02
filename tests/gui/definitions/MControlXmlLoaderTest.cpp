/*
 * Checks the registry that turns element names and value type names into creators. Loaders made
 * without arguments carry the registrations of Loader::Table, while those made with EmptyTag start
 * empty and receive test classes, so lookup and ordering can be tried on known contents.
 * BuiltClasses is the hand-written counterpart of the table, and a registered row without an entry
 * there fails. The last test works on the instance held by MGlobalsInstance, which it destroys and
 * creates again.
 */
#include "definitions/MControlXmlLoader.h"

#include "definitions/MControlXmlLoaderControls.h"
#include "coloreditor/MColorEditor.h"
#include "coloreditor/MColorSelectButton.h"
#include "controls/MSelector.h"
#include "controls/MVector2DEditor.h"
#include "definitions/MControlXmlLoaderValues.h"
#include "files/MFileListBox.h"
#include "files/MFileSelector.h"
#include "graphs/envelope/MEnvelopeEditorControl.h"
#include "graphs/oscillator/MOscillatorEditor.h"
#include "layouts/MLayoutClient.h"
#include "layouts/MLayoutCorner.h"
#include "layouts/MLayoutGrid.h"
#include "layouts/MLayoutOccupyBorder.h"
#include "layouts/MLayoutSide.h"
#include "layouts/MLayoutSwitch.h"
#include "runtime/MException.h"
#include "runtime/MGlobals.h"
#include "runtime/MLayerServices.h"
#include "support/gui/MTestDefinitions.h"
#include "support/gui/MTestText.h"
#include "text/MStringAndHash.h"
#include "values/MValueNumber.h"
#include "xml/MXmlItem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace MControlXmlLoaderTest
{
using MTestText::Owned;
using Loader = MControlXmlLoader;

// A text of 16-bit units.
MStringT<60> Units(std::u16string const& units)
{
    // Units are appended one by one, so a text may hold characters outside ASCII, such as U+00ED
    // in the lookups below.
    MStringT<60> out;
    for (char16_t u : units)
        out << MStringT<60>(MChar(u));
    return out;
}

std::string Upper(std::string text)
{
    // The cast matters because std::toupper is undefined for negative values other than EOF, and a
    // plain char may be negative.
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// An integer value the loader can build without arguments.
class TestValue : public MValueNumber<int, int, 1, 0>
{
public:
    TestValue() : MValueNumber<int, int, 1, 0>(Storage(0), 0, 100) {}
    ~TestValue() override { ++Destroyed; }
    // The count is shared by all tests and also rises for FailingValue, whose destruction runs
    // this destructor. Compare differences, not absolute numbers.
    static inline int Destroyed = 0;
};

// A value whose definition cannot be read.
class FailingValue : public TestValue
{
public:
    // By the time this throws, the object exists but has not reached the caller, so the loader
    // itself has to delete it.
    void LoadDefinition(MXmlItem&) override { throw MException("unreadable value"); }
};

TEST(MControlXmlLoader, BucketsAreTheCaseFoldedHashOfTheName)
{
    struct Case
    {
        MStringT<60> name;
        // A name has one bucket among the elements and another among the values: "control" falls
        // into 15 and 7. All three spellings of "grid" must agree in both columns, or a lookup
        // would search the wrong bucket.
        int element, value;
    } const cases[] = {
        {Owned("grid"), 17, 1},
        {Owned("Grid"), 17, 1},
        {Owned("GRID"), 17, 1},
        {Owned("control"), 15, 7},
        {Owned("int"), 2, 2},
        // Only "A"-"Z" are folded: the accented i hashes elsewhere.
        {Units(u"gr\u00EDd"), 3, 3},
        {Owned(""), 0, 0},
    };
    for (auto const& c : cases)
    {
        EXPECT_EQ(Loader::ElementBucketOf(c.name), c.element);
        EXPECT_EQ(Loader::ValueBucketOf(c.name), c.value);
    }
    // Case is folded inside the hash itself, so both spellings of "id" give one number.
    EXPECT_EQ(MTextHash(Owned("id")), 0x1B60404Du);
    EXPECT_EQ(MTextHash(Owned("ID")), 0x1B60404Du);
    EXPECT_EQ(MTextHash(Owned("type")), 0x3165B05Du);
}

TEST(MControlXmlLoader, TheTableNamesTenLayoutsThirtySevenControlsAndThirtyValueTypesOnce)
{
    std::set<std::string> names;
    int element[Loader::ElementBucketCount] = {};
    int value[Loader::ValueBucketCount] = {};
    for (int i = 0; i < Loader::TableSize; ++i)
    {
        Loader::Registration const& row = Loader::Table[i];
        // Rows are grouped by kind: indexes 0 to 9 are layouts, 10 to 46 controls and 47 to 76
        // values, which makes 10 + 37 + 30 = 77. A row added to one group shifts the limits of
        // those after it.
        Loader::Kind const expected = i < 10   ? Loader::Kind::Layout
                                      : i < 47 ? Loader::Kind::Control
                                               : Loader::Kind::Value;
        EXPECT_EQ(int(row.What), int(expected)) << row.Name;
        std::string const name = row.Name;
        // The set below compares names with their case, while lookups ignore it. Allowing no
        // capitals here is what makes "unique in the set" mean "unique for a lookup".
        for (char c : name)
            EXPECT_TRUE(std::islower(static_cast<unsigned char>(c)) || std::isdigit(static_cast<unsigned char>(c)))
                << name;
        EXPECT_TRUE(names.insert(name).second) << name;
        // Layouts and controls share the element buckets, so they are counted together; values
        // have buckets of their own.
        if (row.What == Loader::Kind::Value)
            ++value[Loader::ValueBucketOf(Owned(name))];
        else
            ++element[Loader::ElementBucketOf(Owned(name))];
    }
    EXPECT_EQ(names.size(), 77u);
    EXPECT_EQ(std::string(Loader::Table[0].Name), "grid");
    EXPECT_EQ(std::string(Loader::Table[8].Name), "overlay");
    EXPECT_EQ(std::string(Loader::Table[10].Name), "control");
    EXPECT_EQ(std::string(Loader::Table[46].Name), "vector2deditor");
    EXPECT_EQ(std::string(Loader::Table[47].Name), "int");
    EXPECT_EQ(std::string(Loader::Table[76].Name), "checkboxstate");
    // Every registration therefore takes the short sorted insert.
    for (int n : element)
        EXPECT_LE(n, 4);
    for (int n : value)
        EXPECT_LE(n, 7);
}

// The classes the rows build, as their issues add them: every registered
// row must be listed here, and every listed name found with its class.
struct Built
{
    char const* name;
    // Hiding the class behind a std::function lets rows for unrelated templates stand in one
    // vector.
    std::function<bool(Loader const&, MStringT<60> const&)> isItsClass;
};
template <class L>
Built LayoutClass(char const* name)
{
    // A name that is not found gives a null creator, and dynamic_cast keeps it null, so a missing
    // name and a wrong class both answer false.
    return {name, [](Loader const& loader, MStringT<60> const& text)
            {
                return dynamic_cast<Loader::Layout<L>*>(loader.FindCreator(text)) != nullptr;
            }};
}
template <class C>
Built ControlClass(char const* name)
{
    // The cast looks at the creator and not at a control, so the class can be checked without
    // constructing any control.
    return {name, [](Loader const& loader, MStringT<60> const& text)
            {
                return dynamic_cast<Loader::Control<C>*>(loader.FindCreator(text)) != nullptr;
            }};
}
template <class V>
std::function<bool(Loader const&, MStringT<60> const&)> IsValue()
{
    return [](Loader const& loader, MStringT<60> const& name)
    {
        // Two things must hold: the value table has a creator for V, and the element table does
        // not know the name. A value type that was also registered as an element would fail here.
        Loader::ValueCreator* creator = loader.FindValueCreator(name);
        return dynamic_cast<Loader::Value<V>*>(creator) != nullptr && loader.FindCreator(name) == nullptr;
    };
}
// The order is free, because rows are looked up by name: "overlay" is third here but has index 8
// in the table. Two names may share a class, as "int" and "int32" do.
std::vector<Built> const BuiltClasses = {
    LayoutClass<MLayoutGrid>("grid"),
    LayoutClass<MLayoutCorner>("corner"),
    LayoutClass<MLayoutSwitch>("overlay"),
    LayoutClass<MLayoutOccupyBorder>("occupyborder"),
    LayoutClass<MLayoutTop>("top"),
    LayoutClass<MLayoutLeft>("left"),
    LayoutClass<MLayoutRight>("right"),
    LayoutClass<MLayoutBottom>("bottom"),
    LayoutClass<MLayoutVertical>("vertical"),
    LayoutClass<MLayoutHorizontal>("horizontal"),
    ControlClass<MControlContainer>("control"),
    ControlClass<MPanel>("panel"),
    ControlClass<MDisplayContainer>("display"),
    ControlClass<MEditorContainer>("editor"),
    ControlClass<MContainer>("container"),
    ControlClass<MStatic>("static"),
    ControlClass<MLabel>("label"),
    ControlClass<MStaticMultiLine>("multilinestatic"),
    ControlClass<MButton>("button"),
    ControlClass<MRepeaterButton>("repeaterbutton"),
    ControlClass<MCheckBox>("checkbox"),
    ControlClass<MComboEdit>("comboedit"),
    ControlClass<MEdit>("edit"),
    ControlClass<MEditMultiLine>("multilineedit"),
    ControlClass<MTabSet>("tabset"),
    ControlClass<MListBox>("listbox"),
    ControlClass<MTreeControl>("treecontrol"),
    ControlClass<MMenuBar>("menubar"),
    ControlClass<MProgressBar>("progressbar"),
    ControlClass<MScrollBar>("scrollbar"),
    ControlClass<MTracker>("tracker"),
    ControlClass<MVTracker>("vtracker"),
    ControlClass<MRotator>("rotator"),
    ControlClass<MKnob>("knob"),
    ControlClass<MValueButton>("valuebutton"),
    ControlClass<MZoomer>("zoomer"),
    ControlClass<MSplitter>("splitter"),
    ControlClass<MSwitcher>("switcher"),
    ControlClass<MSelector>("selector"),
    ControlClass<MDirectoryTreeControl>("directorytree"),
    ControlClass<MColorEditor>("coloreditor"),
    ControlClass<MColorSelectButton>("colorselectbutton"),
    ControlClass<MVector2DEditor>("vector2deditor"),
    ControlClass<MFileListBox>("filelistbox"),
    ControlClass<MFileSelector>("fileselector"),
    ControlClass<MEnvelopeEditorControlEnabled>("grapheditor"),
    ControlClass<MOscillatorEditor>("signalgeneratoreditor"),
    {"int", IsValue<MValueNumber<int, int, 1, 0>>()},
    {"int32", IsValue<MValueNumber<int, int, 1, 0>>()},
    {"int64", IsValue<MValueNumber<long long, long long, 1, 0>>()},
    {"int16", IsValue<MValueNumber<short, int, 1, 0>>()},
    {"float", IsValue<MValueNumber<float, double, 0, 0>>()},
    {"double", IsValue<MValueNumber<double, double, 0, 0>>()},
    {"stepdouble", IsValue<MValueStepDouble>()},
    {"percents", IsValue<MValuePercents>()},
    {"signalgeneratorshape", IsValue<MValueSignalGeneratorShape>()},
    {"frequency", IsValue<MValueScaleLogT<MValueFrequencyLinear>>()},
    {"frequencylog", IsValue<MValueFrequencyLog>()},
    {"frequencylinear", IsValue<MValueFrequencyLinear>()},
    {"volume", IsValue<MValueVolume>()},
    {"panorama", IsValue<MValuePanorama>()},
    {"pitch", IsValue<MValuePitch>()},
    {"timems", IsValue<MValueTimeMS>()},
    {"stdicon", IsValue<MValueEnumT<MStdIcon>>()},
    {"stdbitmap", IsValue<MValueEnumT<MStdBitmap>>()},
    {"stdcursor", IsValue<MValueEnumT<MStdCursor>>()},
    {"stdfont", IsValue<MValueEnumT<MStdFont>>()},
    {"stdcolor", IsValue<MValueEnumT<MStdColor>>()},
    {"horizontalobjectlayout", IsValue<MValueEnumT<MHorizontalObjectLayout>>()},
    {"verticalobjectlayout", IsValue<MValueEnumT<MVerticalObjectLayout>>()},
    {"language", IsValue<MValueEnumT<MLocale::Language>>()},
    {"country", IsValue<MValueEnumT<MLocale::Country>>()},
    {"threadpriority", IsValue<MValueEnumT<MThread::Priority>>()},
    {"controltype", IsValue<MValueEnumT<MControlType>>()},
    {"captiontype", IsValue<MValueEnumT<MCaptionType>>()},
    {"modalvalue", IsValue<MValueEnumT<MModalValue>>()},
    {"checkboxstate", IsValue<MValueEnumT<MCheckBoxState>>()},
};

TEST(MControlXmlLoader, EveryRegisteredNameOfTheTableFindsItsClassInAnyCase)
{
    Loader const fresh;
    int elements = 0, values = 0;
    for (Loader::Registration const& row : Loader::Table)
    {
        // A row may lack a registration function. Its name must then be unknown to both lookups,
        // and it is left out of the counts compared at the end.
        if (row.Register == nullptr)
        {
            EXPECT_EQ(fresh.FindCreator(Owned(row.Name)), nullptr) << row.Name;
            EXPECT_EQ(fresh.FindValueCreator(Owned(row.Name)), nullptr) << row.Name;
            continue;
        }
        (row.What == Loader::Kind::Value ? values : elements) += 1;
        auto const built = std::find_if(BuiltClasses.begin(), BuiltClasses.end(),
                                        [&](Built const& b) { return std::string(b.name) == row.Name; });
        // Stopping here matters, since the code below dereferences the iterator.
        ASSERT_NE(built, BuiltClasses.end()) << row.Name << " is registered but not listed here";
        for (std::string const& name : {std::string(row.Name), Upper(row.Name)})
            EXPECT_TRUE(built->isItsClass(fresh, Owned(name))) << name;
    }
    EXPECT_EQ(fresh.GetElementCount(), elements);
    EXPECT_EQ(fresh.GetValueCount(), values);
    // The loop proves that registered rows are listed; equal totals prove the reverse, that the
    // list has no entry left over from a row that is gone or no longer registered.
    EXPECT_EQ(int(BuiltClasses.size()), elements + values);
}

TEST(MControlXmlLoader, BucketsStayInNameOrderAndEveryNameIsFoundAgain)
{
    // Forty names of one bucket, registered from the last to the first, so
    // that the long inserts bisect; and one name twice, which is kept twice.
    std::vector<std::string> names;
    for (int i = 0; names.size() < 40; ++i)
    {
        // 7919 shares no factor with 100000, so the numbers do not repeat within the first 100000
        // steps and the names are distinct: n0, n7919, n15838 and so on.
        std::string const name = "n" + std::to_string(i * 7919 % 100000);
        // Names of other buckets are dropped, so that all forty meet in bucket 5 and make it long.
        if (Loader::ElementBucketOf(Owned(name)) == 5)
            names.push_back(name);
    }
    Loader loader{Loader::EmptyTag()};
    for (auto it = names.rbegin(); it != names.rend(); ++it)
        loader.RegisterControl<MTestDefinitions::Control>(Owned(*it));
    // The second registration of this name is not refused, which is why 41 entries are expected
    // from forty names.
    loader.RegisterControl<MTestDefinitions::Control>(Owned(names[3]));
    ASSERT_EQ(loader.GetElementCount(), 41);
    MList<Loader::Creator, 0> const& bucket = loader.GetElementBucket(5);
    ASSERT_EQ(bucket.GetCount(), 41);
    // Neighbours may compare equal, not just less, because the name registered twice has two
    // entries side by side.
    for (int i = 1; i < bucket.GetCount(); ++i)
        EXPECT_LE(
            MStringCompare::CompareStrings(bucket[i - 1]->Name, 0, bucket[i]->Name, 0, MStringCompare::MaximumCount),
            0);
    for (std::string const& name : names)
    {
        // The search uses capitals although the names were stored with a small n, so the
        // comparison inside the bucket must ignore case as the hash does.
        Loader::Creator* creator = loader.FindCreator(Owned(Upper(name)));
        ASSERT_NE(creator, nullptr) << name;
        EXPECT_EQ(creator->Name, Owned(name));
    }
    // With the other buckets empty, the 41 entries counted above are in one place and none was
    // filed under a wrong hash.
    for (int b = 0; b < Loader::ElementBucketCount; ++b)
        if (b != 5)
        {
            EXPECT_EQ(loader.GetElementBucket(b).GetCount(), 0);
        }
    // "n" begins all the stored names, yet a lookup needs the whole name.
    EXPECT_EQ(loader.FindCreator(Owned("n")), nullptr);
}

TEST(MControlXmlLoader, LookupIgnoresCaseButFindsNoAccentedEmptyOrPartialName)
{
    Loader loader{Loader::EmptyTag()};
    loader.RegisterLayout<MTestDefinitions::Layout>(Owned("grid"));
    loader.RegisterControl<MTestDefinitions::Control>(Owned("control"));
    loader.RegisterValue<TestValue>(Owned("int"));
    // This pointer is the reference for the spellings below: they must lead to the same creator
    // object, not just to one of the same type.
    Loader::Creator* grid = loader.FindCreator(Owned("grid"));
    ASSERT_NE(grid, nullptr);
    EXPECT_NE(dynamic_cast<Loader::Layout<MTestDefinitions::Layout>*>(grid), nullptr);
    EXPECT_EQ(loader.FindCreator(Owned("Grid")), grid);
    EXPECT_EQ(loader.FindCreator(Owned("GRID")), grid);
    EXPECT_NE(dynamic_cast<Loader::Control<MTestDefinitions::Control>*>(loader.FindCreator(Owned("CONTROL"))), nullptr);
    // These are near misses: an accented letter, nothing, a prefix, a trailing space, a name
    // registered for values alone, and the name that value elements carry.
    for (MStringT<60> const& name :
         {Units(u"gr\u00EDd"), Owned(""), Owned("gri"), Owned("grid "), Owned("int"), Owned("value")})
        EXPECT_EQ(loader.FindCreator(name), nullptr);
    // GetCreator goes by the name of the element and ignores its case too.
    MXmlItem element(Owned("Grid"));
    EXPECT_EQ(loader.GetCreator(element), grid);
    // The value table is a table of its own.
    EXPECT_EQ(loader.FindValueCreator(Owned("grid")), nullptr);
    EXPECT_NE(loader.FindValueCreator(Owned("INT")), nullptr);
}

TEST(MControlXmlLoader, ValueElementsBuildTheValueTheirTypeNames)
{
    static constexpr MStringKey TypeKey("type");
    static constexpr MStringKey ValueKey("value");
    static constexpr MStringKey MaxKey("max");
    Loader loader{Loader::EmptyTag()};
    loader.RegisterValue<TestValue>(Owned("int"));
    loader.RegisterValue<TestValue>(Owned("int32"));
    loader.RegisterValue<FailingValue>(Owned("failing"));
    EXPECT_EQ(loader.GetValueCount(), 3);
    EXPECT_EQ(loader.GetElementCount(), 0);

    MXmlItem element(Owned("value"));
    element.SetAttribute(TypeKey, MVariant(Owned("Int32")));
    element.SetAttribute(MaxKey, MVariant(Owned("10")));
    element.SetAttribute(ValueKey, MVariant(Owned("7")));
    // The caller owns what CreateValue returns, hence the unique_ptr.
    std::unique_ptr<MValue> value(loader.CreateValue(element));
    ASSERT_NE(dynamic_cast<TestValue*>(value.get()), nullptr);
    EXPECT_EQ(value->GetString(), Owned("7"));

    // An unknown type is no error but a null result. "integer" merely begins like the registered
    // "int", and "value" is the name of the element rather than a type.
    for (char const* type : {"integer", "", "value"})
    {
        element.SetAttribute(TypeKey, MVariant(Owned(type)));
        EXPECT_EQ(loader.CreateValue(element), nullptr) << type;
    }

    // Taken just before the failing call, because other tests also raise the counter. The value
    // created above is still alive and adds nothing, so a difference of 1 means that the half-read
    // FailingValue was deleted once.
    int const destroyed = TestValue::Destroyed;
    element.SetAttribute(TypeKey, MVariant(Owned("failing")));
    EXPECT_THROW(loader.CreateValue(element), MException);
    EXPECT_EQ(TestValue::Destroyed, destroyed + 1);

    MXmlItem untyped(Owned("value"));
    // Caught by hand, as EXPECT_THROW would not let the message be compared. FAIL covers the case
    // that the call returns.
    try
    {
        loader.CreateValue(untyped);
        FAIL() << "a value element without type was read";
    }
    catch (MException const& e)
    {
        EXPECT_EQ(e.GetMessage(), Owned("Could not find required attribute (type)."));
    }
}

TEST(MControlXmlLoader, TheGlobalsMakeOneRegistryOnFirstUseAndDestroyDeletesIt)
{
    Loader& first = Loader::Get();
    EXPECT_EQ(&Loader::Get(), &first);
    EXPECT_EQ(MGlobalsInstance.controlXmlLoader, static_cast<void*>(&first));
    // A further create call must keep the existing registry; replacing it would leave references
    // such as first dangling.
    MGlobalsInstance.CreateControlXmlLoader();
    EXPECT_EQ(MGlobalsInstance.controlXmlLoader, static_cast<void*>(&first));
    EXPECT_NE(MControlXmlLoaderFactory::Installed.Get(), nullptr);

    // From here on first refers to a deleted object and must not be used.
    MGlobalsInstance.Destroy();
    EXPECT_EQ(MGlobalsInstance.controlXmlLoader, nullptr);
    // The new address is not compared with the old one, since the allocator may hand out the same
    // memory again.
    Loader& again = Loader::Get();
    EXPECT_EQ(MGlobalsInstance.controlXmlLoader, static_cast<void*>(&again));
    // A new registry holds the table's registrations and nothing else.
    EXPECT_EQ(again.FindCreator(Owned("testcontrol")), nullptr);
}
} // namespace MControlXmlLoaderTest
