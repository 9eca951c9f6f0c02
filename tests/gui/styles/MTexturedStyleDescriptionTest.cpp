// The textured style as a whole: the choice of its style file, its
// configuration keys, the derived styles per scale factor, Initialize over
// the control sections and the control-type table, the control set-up and
// the background of every control type.
#include "controls/MCheckBox.h"
#include "controls/MKnob.h"
#include "controls/MScrollBar.h"
#include "drawer/MDrawerToMBitmap.h"
#include "core/MDrawerUsingStyle.h"
#include "styles/MTexturedStyleCaptions.h"
#include "support/gui/MTestGui.h"
#include "support/gui/MTestTexturedStyle.h"
#include "values/MValueNumber.h"

#include "MBaseStyleTestSupport.h"
#include "MTexturedStyleTestSupport.h"

#include <atomic>
#include <cstdio>
#include <filesystem>

namespace MTexturedStyleDescriptionTest
{
using namespace MBaseStyleTestSupport;
namespace fs = std::filesystem;
using T = MControlType;
using CF = MControl::ControlFlag;
using WF = MControl::WindowFlag;
using Painter = MTexturedStyle::ControlPainter;

// The sections every Initialize needs: the control check box names its
// three masks.
std::string const CheckMasks = "<controlcheckbox iconon='a' iconoff='b' icongrayed='c'/>";

// A fresh folder for style files, removed at the end.
class StyleFolder
{
public:
    // The folder name joins the process id with a process-wide counter, so parallel test processes
    // and several folders within one test never share a path. The subfolder "inner" exists for the
    // one test that needs a listing folder with a parent it controls; the other tests use the
    // folder itself as the listing.
    StyleFolder()
    {
        // The counter is static so that it outlives the single object. The first folder of process
        // 4711 ends in "-4711-0", the next in "-4711-1".
        static std::atomic<int> counter{0};
        path = fs::temp_directory_path() /
               ("drift-styles-" + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1)));
        // Creates the folder and its subfolder in one call; Add relies on the folder being there,
        // because copy_file does not create directories.
        fs::create_directories(path / "inner");
    }
    ~StyleFolder()
    {
        // The overload with an error code keeps a failed removal from throwing. An exception
        // leaving a destructor would end the whole test program.
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    // A copy of the test style file under name.
    void Add(std::string const& name) const { fs::copy_file(TestStylePath(), path / name); }
    std::string Inner() const { return (path / "inner").string(); }

    fs::path path;
};

// A control whose state a test sets.
class StateControl : public MControl
{
public:
    // The type is a plain int and is assigned without a check, so a test can also give numbers for
    // which the style has no painter, such as -1.
    StateControl(MControl& parent, int type) : MControl(parent, MStringT<60>("C")) { ControlType = type; }
    // The style sees exactly what the test stored. Pressed is therefore set by assigning the
    // field, without any mouse input, and it stays until the test assigns again.
    MControlState::Set GetControlState() override { return state; }
    MControlState::Set state = MControlState::Enabled;
};

// A textured style over the test style file (fonts, colours), with control
// sections and images the test adds to its library before Initialize.
class Fixture : public ::testing::Test
{
protected:
    // The skip returns from this function only. A derived fixture that calls it must ask IsSkipped
    // before going on, since neither home nor a loaded style exists after a skip.
    void SetUp() override
    {
        if (TestStylePath().empty() || !fs::exists(TestStylePath()))
            GTEST_SKIP() << "the test style was not built (fonts-dejavu-core missing)";
        // Made before the style file is loaded, so that everything the style does from here on
        // runs within the test's own home.
        home = std::make_unique<MStyleTestHome>(MStyleTestHome::Options{});
        LoadStyleFile(style, TestStylePath());
    }
    // The style home put its environment over the one that stood when the
    // test began, a derived fixture's own data home among it: it goes
    // first, so that each puts back what it found (left to the members'
    // order, the data home went first and the style home then put back
    // the removed folders' paths, which the next test's objects created
    // again).
    void TearDown() override { home.reset(); }
    // Appends the sections (single quotes for double) to the library root.
    void Sections(std::string const& xml)
    {
        // The sections are siblings and XML allows one root only, hence the <s> around them. The
        // wrapper itself never reaches the library.
        std::unique_ptr<MXmlItem> root = MTestTexturedStyle::ParseXml("<s>" + xml + "</s>");
        // The parsed tree goes away with root at the end of the function, so each section is
        // copied and the copy is handed to the library. Sections are appended, not replaced: a
        // second call with the same element leaves both in the library.
        for (MXmlItem* item = root->GetFirstSubItem(); item != nullptr; item = item->GetNext())
            style.GetResources().AppendSubItem(new MXmlItem(*item));
    }
    void Image(char const* name, MBitmap const& bitmap)
    {
        // The bitmap is stored as the bytes of a TGA file, so a section that names it goes through
        // the style's normal image loading. Call this before Initialize, which resolves the image
        // ids.
        std::string const bytes = MTestTexturedStyle::TgaBytes(bitmap);
        style.GetResources().AddResource(MStringT<60>(name), bytes.data(), static_cast<long long>(bytes.size()));
    }
    void Initialize(std::string const& xml, double resize = 1.0)
    {
        // The order matters: sections and "Resize" have to be in the library before the style's
        // Initialize reads them. A section added later has no effect until the next Initialize.
        Sections(xml);
        style.GetResources().SetAttribute(MStringT<60>("Resize"), MVariant(resize));
        style.Initialize(module);
    }

    // Members are destroyed from the last to the first, so root and style go before the module
    // that the style was initialized with.
    std::unique_ptr<MStyleTestHome> home;
    MWindowsModule module;
    MTexturedStyle style;
    MControl root;
};

// A null name gives a record without the "Style" attribute, whereas "" gives one with an empty
// attribute. The fallback test has a case for each.
MXmlItem Record(char const* name)
{
    MXmlItem record;
    if (name != nullptr)
        record.SetAttribute(MStringT<60>("Style"), MVariant(M(name)));
    return record;
}
} // namespace MTexturedStyleDescriptionTest

using TexturedStyleDescription = MTexturedStyleDescriptionTest::Fixture;

// A plain TEST without the fixture: neither the test style file nor a style home is needed, so it
// also runs where the other tests are skipped.
TEST(TexturedStyleIdentity, InfoAndDuplicate)
{
    using namespace MBaseStyleTestSupport;
    using namespace MTexturedStyleDescriptionTest;
    MTexturedStyle style;
    MStyle::Info const info = style.GetInfo();
    EXPECT_EQ("MTexturedStyle", MBaseStyleTestSupport::Text(info.ID));
    EXPECT_EQ("Universal textured style using XML definition", MBaseStyleTestSupport::Text(info.Description));
    std::unique_ptr<MStyle> copy(style.Duplicate());
    // ASSERT rather than EXPECT, because the static casts below are valid only if the copy really
    // is a textured style.
    ASSERT_NE(nullptr, dynamic_cast<MTexturedStyle*>(copy.get()));
    // Duplicate gives a style of the same kind without its configuration: no library and no name,
    // so the copy has to be configured before it can be used.
    EXPECT_FALSE(static_cast<MTexturedStyle&>(*copy).HasResourceLibrary());
    EXPECT_TRUE(static_cast<MTexturedStyle&>(*copy).StyleName.IsEmpty());
}

// --- The style file --------------------------------------------------------------------

// The configured name, else "Neon", else the folder's first style file,
// else (only without style files) its first resource library; what was
// loaded is what SaveConfiguration writes.
TEST_F(TexturedStyleDescription, TheStyleFileFollowsTheFallbackChain)
{
    using namespace MBaseStyleTestSupport;
    using namespace MTexturedStyleDescriptionTest;
    // Each row isolates one step of the chain. "alpha" finds "Alpha" and reports the file's
    // spelling, not the request's. Zed is copied before Beta, yet Beta is taken, so the order of
    // creation does not decide. Aaa.mrf would sort before Beta.mstyle, yet the style file wins,
    // because libraries count only when there is no style file at all.
    struct Case
    {
        std::vector<std::string> files;
        // Null stands for a record without the attribute, "" for an empty one; both have to reach
        // the fallbacks.
        char const* requested;
        char const* loaded;
    } const cases[] = {
        {{"Alpha.mstyle", "Neon.mstyle"}, "Alpha", "Alpha"},
        {{"Alpha.mstyle", "Neon.mstyle"}, "alpha", "Alpha"},
        {{"Alpha.mstyle", "Neon.mstyle"}, nullptr, "Neon"},
        {{"Alpha.mstyle", "Neon.mstyle"}, "Missing", "Neon"},
        {{"Zed.mstyle", "Beta.mstyle"}, "Missing", "Beta"},
        {{"Beta.mstyle", "Aaa.mrf"}, "", "Beta"},
        {{"Lib.mrf"}, "Other", "Lib"},
        // A name that leaves the folder is not a style of the listing.
        {{"Neon.mstyle"}, "../x", "Neon"},
    };
    // Every case gets its own folder and its own style object, so no file or loaded library of one
    // case can satisfy the next.
    for (Case const& c : cases)
    {
        StyleFolder folder;
        // The files go to the inner folder, not through Add, because the inner folder is what the
        // style lists.
        for (std::string const& file : c.files)
            fs::copy_file(TestStylePath(), fs::path(folder.Inner()) / file);
        // "../x" from the style folder would name this file.
        folder.Add("x.mstyle");
        // A separate style, not the fixture's: that one already has a library loaded, and the
        // choice of a file is what is tested here.
        MTexturedStyle chosen;
        // The folder has to be set before LoadConfiguration, which searches it for the style
        // files.
        chosen.SetResourceFolder(M(folder.Inner()));
        MXmlItem record = Record(c.requested);
        chosen.LoadConfiguration(record);
        EXPECT_EQ(c.loaded, Text(chosen.StyleName)) << (c.requested ? c.requested : "(none)");
        EXPECT_TRUE(chosen.HasResourceLibrary());
        MXmlItem saved;
        // Saved into an empty record, so the name read back can only come from the style. For
        // "Missing" it is the fallback's name, so a saved configuration names a style that was
        // found.
        chosen.SaveConfiguration(saved);
        EXPECT_EQ(c.loaded, Text(saved.GetAttribute(MStringT<60>("Style"), MStringT<60>())));
    }
}

TEST_F(TexturedStyleDescription, AnEmptyFolderHasNoStyles)
{
    using namespace MBaseStyleTestSupport;
    using namespace MTexturedStyleDescriptionTest;
    MTexturedStyleDescriptionTest::StyleFolder folder;
    MTexturedStyle chosen;
    // The folder is not quite empty, as it holds the subfolder "inner"; a directory must not count
    // as a style.
    chosen.SetResourceFolder(M(folder.path.string()));
    MXmlItem record = MTexturedStyleDescriptionTest::Record("Neon");
    // With nothing to fall back to, LoadConfiguration throws, and ErrorOf turns the exception into
    // its text. The failure must not leave a half-loaded library behind, which the last check
    // covers.
    EXPECT_EQ("No styles are available. Please reinstall the software.",
              ErrorOf([&] { chosen.LoadConfiguration(record); }));
    EXPECT_FALSE(chosen.HasResourceLibrary());
}

// A damaged configured file falls back quietly.
TEST_F(TexturedStyleDescription, ADamagedStyleFileFallsBackToNeon)
{
    using namespace MBaseStyleTestSupport;
    using namespace MTexturedStyleDescriptionTest;
    MTexturedStyleDescriptionTest::StyleFolder folder;
    folder.Add("Neon.mstyle");
    {
        // The inner block closes the stream, which writes its buffer out, before the style opens
        // the file.
        std::ofstream damaged(folder.path / "Broken.mstyle", std::ios::binary);
        damaged << "not a style";
    }
    // The log has to exist before the load to catch what the load reports. Empty texts at the end
    // show that the fallback raised no fatal message.
    MFatalExceptionLog log;
    MTexturedStyle chosen;
    chosen.SetResourceFolder(M(folder.path.string()));
    MXmlItem record = MTexturedStyleDescriptionTest::Record("Broken");
    chosen.LoadConfiguration(record);
    // The name is that of the file which really loaded, not of the one asked for, so saving now
    // would write "Neon".
    EXPECT_EQ("Neon", Text(chosen.StyleName));
    EXPECT_TRUE(log.Texts().empty());
}

TEST_F(TexturedStyleDescription, SameConfigurationComparesTheNameWithoutCase)
{
    using namespace MBaseStyleTestSupport;
    using namespace MTexturedStyleDescriptionTest;
    MTexturedStyleDescriptionTest::StyleFolder folder;
    folder.Add("Alpha.mstyle");
    folder.Add("Neon.mstyle");
    MTexturedStyle chosen;
    chosen.SetResourceFolder(M(folder.path.string()));
    MXmlItem record = MTexturedStyleDescriptionTest::Record("Alpha");
    chosen.LoadConfiguration(record);
    // Differs from the loaded "Alpha" in case only and counts as the same. A caller can use the
    // answer to tell whether a record asks for another style.
    MXmlItem same = MTexturedStyleDescriptionTest::Record("ALPHA");
    MXmlItem other = MTexturedStyleDescriptionTest::Record("Neon");
    // A record without a name is not the same as the loaded style, although loading it would be
    // valid and would lead to Neon by the fallback.
    MXmlItem none = MTexturedStyleDescriptionTest::Record(nullptr);
    EXPECT_TRUE(chosen.IsSameConfiguration(same));
    EXPECT_FALSE(chosen.IsSameConfiguration(other));
    EXPECT_FALSE(chosen.IsSameConfiguration(none));
}

// A given library stays: the record's "Style" is not followed, its other
// keys are taken.
TEST_F(TexturedStyleDescription, AGivenLibraryKeepsItsStyle)
{
    using namespace MBaseStyleTestSupport;
    using namespace MTexturedStyleDescriptionTest;
    MTexturedStyle fixed;
    // Allocated with new and not deleted here, because the style takes the library over in
    // SetResourceLibrary. A delete in the test would free it twice.
    auto* library = new MResourceLibrary();
    MFileStream file(M(TestStylePath()), 1);
    library->Load(file);
    // Has to come before LoadConfiguration: it is the given library that makes the style ignore
    // the record's "Style". No resource folder is set, so following "Other" could not succeed.
    fixed.SetResourceLibrary(*library);
    MXmlItem record = MTexturedStyleDescriptionTest::Record("Other");
    record.SetAttribute(MStringT<60>("Resize"), MVariant(1.5));
    fixed.LoadConfiguration(record);
    EXPECT_EQ(library, fixed.Resources);
    EXPECT_TRUE(fixed.StyleName.IsEmpty());
    // The configuration copy stays empty, since it belongs to styles that load their library by
    // name. The record's "Resize" goes straight into the given library, as the next check shows.
    EXPECT_EQ(0, fixed.ConfigurationCopy.GetAttributeCount());
    EXPECT_DOUBLE_EQ(1.5, library->GetExistingAttribute(MStringT<60>("Resize")).GetDouble());
}

// --- Derived styles ----------------------------------------------------------------------

namespace MTexturedStyleDescriptionTest
{
// Unlike the base fixture, the style under test loads its file by name from a folder. That is
// needed because a derived style repeats this load for its own scale factor.
class Derived : public Fixture
{
protected:
    // Writes the base fixture's style, completed with the mask section, to "Neon.mstyle". That
    // name is also the default, so a record without a name would find it too.
    void SetUp() override
    {
        Fixture::SetUp();
        // After a skip in the base the style is not loaded, and saving it would write a useless
        // file.
        if (IsSkipped())
            return;
        // The test style with the sections Initialize needs.
        Sections(CheckMasks);
        MFileStream out(M((folder.path / "Neon.mstyle").string()), MOpenModes(MStream::OpenWrite, MStream::OpenCreate));
        style.Save(out);
        // Closed before any test loads the file, so that all of it is on disk.
        out.Close();
        chosen.SetResourceFolder(M(folder.path.string()));
    }
    // The order of the members matters: chosen is destroyed first, then its folder, and gui last,
    // whose module the style was initialized with.
    MTestGui gui;
    StyleFolder folder;
    MTexturedStyle chosen;
};
} // namespace MTexturedStyleDescriptionTest

using TexturedStyleDerived = MTexturedStyleDescriptionTest::Derived;

// One derived style per factor, reused; its "Resize" is the user's times
// the factor over the window system's base factor, the style's own record
// keeps the user's.
TEST_F(TexturedStyleDerived, OneDerivedStylePerScaleFactor)
{
    using namespace MBaseStyleTestSupport;
    using namespace MTexturedStyleDescriptionTest;
    MXmlItem record = MTexturedStyleDescriptionTest::Record("Neon");
    // A user factor other than 1 is needed to tell it from the scale factor: 1.25 * 2.0 = 2.5 can
    // come only from the two together.
    record.SetAttribute(MStringT<60>("Resize"), MVariant(1.25));
    chosen.LoadConfiguration(record);
    chosen.Initialize(gui.module);
    MControl one(gui.root, MStringT<60>("One"));
    MControl two(gui.root, MStringT<60>("Two"));

    // The factor is read anew on every GetStyleForWindow, so changing this field acts like moving
    // the window to another monitor.
    gui.system.dpiFactor = 1.0;
    EXPECT_EQ(&chosen, &chosen.GetStyleForWindow(one));
    gui.system.dpiFactor = 2.0;
    MStyle& derived = chosen.GetStyleForWindow(one);
    ASSERT_NE(&chosen, &derived);
    // A second window with the same factor gets the very same object, so the entry count below
    // stays at one.
    EXPECT_EQ(&derived, &chosen.GetStyleForWindow(two));
    ASSERT_EQ(1u, chosen.DerivedStyles.size());
    auto& textured = static_cast<MTexturedStyle&>(derived);
    EXPECT_DOUBLE_EQ(2.0, textured.DPIFactor);
    EXPECT_DOUBLE_EQ(2.5, textured.Resize);
    EXPECT_DOUBLE_EQ(1.25, chosen.Resize);
    // Building the derived style needs a record with the scaled value. The 1.25 here shows that
    // the user's own record does not end up with 2.5, which would otherwise be scaled again for
    // the next factor and be saved.
    EXPECT_DOUBLE_EQ(1.25, chosen.ConfigurationCopy.GetExistingAttribute(MStringT<60>("Resize")).GetDouble());
    gui.system.dpiFactor = 1.0;
    EXPECT_EQ(&chosen, &chosen.GetStyleForWindow(two));

    // A new look retires the derived style until every window was updated.
    chosen.Initialize(gui.module);
    // Windows may still hold a reference to the derived style, so Initialize must not delete it
    // but only takes it out of use. References such as derived above stay valid until StyleUpdated
    // and no longer.
    EXPECT_TRUE(chosen.DerivedStyles.empty());
    ASSERT_EQ(1u, chosen.RetiredStyles.size());
    EXPECT_DOUBLE_EQ(2.5, chosen.RetiredStyles[0]->Resize);
    chosen.StyleUpdated();
    EXPECT_TRUE(chosen.RetiredStyles.empty());
}

// A given library is shared with the derived style and deleted once.
TEST_F(TexturedStyleDerived, AGivenLibraryIsSharedWithTheDerivedStyle)
{
    using namespace MBaseStyleTestSupport;
    using namespace MTexturedStyleDescriptionTest;
    MTexturedStyle fixed;
    auto* library = new MResourceLibrary();
    MFileStream file(M((folder.path / "Neon.mstyle").string()), 1);
    library->Load(file);
    fixed.SetResourceLibrary(*library);
    // No LoadConfiguration is needed here: the given library already holds everything Initialize
    // reads.
    fixed.Initialize(gui.module);
    MControl one(gui.root, MStringT<60>("One"));
    gui.system.dpiFactor = 2.0;
    auto& derived = static_cast<MTexturedStyle&>(fixed.GetStyleForWindow(one));
    ASSERT_NE(&fixed, &derived);
    EXPECT_EQ(library, derived.Resources);
    // The two styles share one library but not one factor. The derived style works with 2.0 while
    // the library's "Resize" still reads 1.0 afterwards; a changed value would make the next
    // Initialize of the original come out doubled.
    EXPECT_DOUBLE_EQ(2.0, derived.Resize);
    EXPECT_DOUBLE_EQ(1.0, library->GetExistingAttribute(MStringT<60>("Resize")).GetDouble());
}

// A derived style that cannot be built leaves the style itself.
TEST_F(TexturedStyleDerived, AFailingDerivedStyleAnswersTheStyleItself)
{
    using namespace MBaseStyleTestSupport;
    using namespace MTexturedStyleDescriptionTest;
    MXmlItem record = MTexturedStyleDescriptionTest::Record("Neon");
    chosen.LoadConfiguration(record);
    chosen.Initialize(gui.module);
    // Removed only after the style itself has loaded and initialized. The style keeps working from
    // memory, but the derived one has no file left to load.
    fs::remove(folder.path / "Neon.mstyle");
    MControl one(gui.root, MStringT<60>("One"));
    gui.system.dpiFactor = 2.0;
    // The failure does not reach the caller: a window always gets a usable style, here one in the
    // wrong size rather than none.
    EXPECT_EQ(&chosen, &chosen.GetStyleForWindow(one));
    // Nothing of the failed attempt is kept, and the record's "Resize" is still 1.0 and not the
    // 2.0 meant for the derived style.
    EXPECT_TRUE(chosen.DerivedStyles.empty());
    EXPECT_DOUBLE_EQ(1.0, chosen.ConfigurationCopy.GetExistingAttribute(MStringT<60>("Resize")).GetDouble());
}

// --- Initialize --------------------------------------------------------------------------

TEST_F(TexturedStyleDescription, AbsentSectionsTakeTheirDefaultsAndFallBacks)
{
    using namespace MBaseStyleTestSupport;
    using namespace MTexturedStyleDescriptionTest;
    // Shows three ways to be unused: a section that is missing, one present without "enabled"
    // (knobincontrol) and one with enabled='0' (rotatorindisplay). All of them fall back to the
    // general painter or skin.
    Initialize(CheckMasks + "<knobincontrol width='4'/><rotatorindisplay enabled='0'/><vtracker/>");
    MTexturedStyle::CaptionPainterSet& set = *style.CaptionPainters;
    EXPECT_EQ(&set.Control, set.DisplayPainter);
    EXPECT_EQ(&set.Control, set.EditorPainter);
    EXPECT_EQ(&set.Edit, style.ValuePainter);
    EXPECT_EQ(&set.Edit, style.SelectorPainter);
    EXPECT_EQ(&style.Knob, style.KnobInControlSkin);
    EXPECT_EQ(&style.Rotator, style.RotatorInDisplaySkin);
    EXPECT_EQ(255, style.ControlCheckBox.alpha);
    EXPECT_EQ(0, style.TreeInvertLineColor);
    EXPECT_EQ(3, style.TreeParentCrossOffset);
    EXPECT_EQ(1, style.VTracker.vertical);
    EXPECT_EQ(0, style.Tracker.vertical);
    // A null painter is a valid entry and means that the type paints no background, so code that
    // uses the table has to check for it.
    for (int type : {T::Empty, T::NoBackground, T::Static})
        EXPECT_EQ(nullptr, style.ControlTypes[type].painter) << type;
    EXPECT_EQ(&set.Panel, style.ControlTypes[T::Panel].painter);
    EXPECT_EQ(&style.TabSet.selectedItem, style.ControlTypes[T::TabSet].painter);
    EXPECT_EQ(&style.MenuBar.selectedItem, style.ControlTypes[T::MenuBar].painter);
}

TEST_F(TexturedStyleDescription, PresentSectionsAreUsed)
{
    using namespace MBaseStyleTestSupport;
    using namespace MTexturedStyleDescriptionTest;
    // Counterpart of the test before: each special section is present or enabled and must now
    // replace its fallback. enabled='2' checks that any value but 0 switches a skin on.
    Initialize("<controlcheckbox iconon='a' iconoff='b' icongrayed='c' alpha='300'/>"
               "<display/><editor/><value/><selector/><knobincontrol enabled='1'/>"
               "<rotatorineditor enabled='2'/><treecontrol invertlinecolor='1' parentcrossoffset='5'/>");
    MTexturedStyle::CaptionPainterSet& set = *style.CaptionPainters;
    EXPECT_EQ(&set.Display, set.DisplayPainter);
    EXPECT_EQ(&set.Editor, set.EditorPainter);
    EXPECT_EQ(&style.ValueImage, style.ValuePainter);
    EXPECT_EQ(&style.SelectorImage, style.SelectorPainter);
    EXPECT_EQ(&style.KnobInControl, style.KnobInControlSkin);
    EXPECT_EQ(&style.RotatorInEditor, style.RotatorInEditorSkin);
    // Enabling the knob in controls leaves the one in editors alone; its fallback is the general
    // knob, not the other special one.
    EXPECT_EQ(&style.Knob, style.KnobInEditorSkin);
    // The alpha is kept as a single byte without clamping: 300 is 256 + 44, so 44 remains.
    EXPECT_EQ(300 & 0xFF, style.ControlCheckBox.alpha);
    EXPECT_EQ(1, style.TreeInvertLineColor);
    EXPECT_EQ(5, style.TreeParentCrossOffset);
    EXPECT_EQ(&set.Display, style.ControlTypes[T::Display].painter);
    // Switchers have no section of their own in this style and share the painter of values.
    EXPECT_EQ(&style.ValueImage, style.ControlTypes[T::Switcher].painter);
}

TEST_F(TexturedStyleDescription, TheControlCheckBoxNeedsItsMasks)
{
    using namespace MBaseStyleTestSupport;
    using namespace MTexturedStyleDescriptionTest;
    // Only iconon is left out, so the message has to name exactly that attribute. The exception
    // comes out of Initialize itself, which is why every other test puts CheckMasks first.
    EXPECT_EQ("Could not find required attribute (iconon).",
              ErrorOf([&] { Initialize("<controlcheckbox iconoff='b' icongrayed='c'/>"); }));
}

// Without a vertical tracker of its own the horizontal one is turned
// upright: its track image is rotated, its value button is not.
TEST_F(TexturedStyleDescription, TheVerticalTrackerIsTheTrackerTurned)
{
    using namespace MBaseStyleTestSupport;
    using namespace MTexturedStyleDescriptionTest;
    // Neither image is square, so a quarter turn shows in the size: 12 x 4 becomes 4 x 12. The
    // button would become 10 x 6 if it were turned too.
    Image("track", MTexturedStyleTestSupport::Solid(12, 4, MColor(1, 2, 3, 255)));
    Image("button", MTexturedStyleTestSupport::Solid(6, 10, MColor(4, 5, 6, 255)));
    std::string const tracker = "<tracker enablevaluebutton='1'><image><normal><image id='track'/></normal></image>"
                                "<valuebutton><normal><image id='button'/></normal></valuebutton></tracker>";
    Initialize(CheckMasks + tracker + "<vtracker/>");
    auto const size = [](Painter const& p)
    {
        // Answers "none" for a painter without images instead of indexing into an empty list, so a
        // track that was not loaded fails the comparison with a readable text.
        MTexturedStyle::Painter const& normal = p.painters[Painter::Normal];
        return normal.images.GetCount() > 0
                   ? MTexturedStyleTestSupport::Str(
                         MRectT<int>(0, 0, normal.images[0]->bitmap.Width, normal.images[0]->bitmap.Height))
                   : std::string("none");
    };
    EXPECT_EQ("(0 0 12 4)", size(style.Tracker.track));
    EXPECT_EQ("(0 0 4 12)", size(style.VTracker.track));
    EXPECT_EQ(size(style.Tracker.valueButton), size(style.VTracker.valueButton));
    // With enablevaluebutton set, the table's entry for a tracker is the button's painter and not
    // the track's. The next test has no button and finds the track there.
    EXPECT_EQ(&style.Tracker.valueButton, style.ControlTypes[T::Tracker].painter);
    EXPECT_EQ(&style.VTracker.valueButton, style.ControlTypes[T::VTracker].painter);
}

TEST_F(TexturedStyleDescription, AVerticalTrackerWithAnAttributeIsItsOwn)
{
    using namespace MBaseStyleTestSupport;
    using namespace MTexturedStyleDescriptionTest;
    Image("track", MTexturedStyleTestSupport::Solid(12, 4, MColor(1, 2, 3, 255)));
    Initialize(CheckMasks + "<tracker><image><normal><image id='track'/></normal></image></tracker>" +
               "<vtracker bordersize='1'><image><normal><image id='track'/></normal></image></vtracker>");
    // Both sections name the same 12 x 4 image. A width of 12 shows that the vertical tracker's
    // own image was taken as it is; a turned one would be 4 wide.
    EXPECT_EQ(12, style.VTracker.track.painters[Painter::Normal].images[0]->bitmap.Width);
    EXPECT_EQ(&style.VTracker.track, style.ControlTypes[T::VTracker].painter);
}

// The table's borders at 150 %: windows and menus never have a default
// layout border (the others' are converted, 5 and 6 become 8 and 9);
// unscaled painters widen by what the zoom adds to 8 pixels, an
// oversampled one does not; the check box's text moves beside the mark by
// (15 + 3 + 1) / 2 (the mark's width converted, the content space not).
TEST_F(TexturedStyleDescription, TheControlTypeTable)
{
    using namespace MBaseStyleTestSupport;
    using namespace MTexturedStyleDescriptionTest;
    // Used with Oversampling='2' by the control section alone, which makes that painter the one
    // that already suits the larger zoom.
    Image("big", MTexturedStyleTestSupport::Solid(16, 16, MColor(1, 2, 3, 255)));
    // The same border for all sections, so that differences between the rows below come from the
    // type and not from the input.
    std::string const border = "borderx='3' bordery='2' deflayoutborderx='5' deflayoutbordery='6'";
    Initialize(CheckMasks + "<window><image " + border + "/></window><menu><image " + border + "/></menu>" +
                   "<panel><image " + border + "/></panel>" + "<control><image " + border +
                   "><normal><image id='big' Oversampling='2'/></normal></image>" + "</control><button><image " +
                   border + " contentoffsetx='1' invertclicked='1'/></button>" + "<checkbox contentspace='3'><image " +
                   border + "/><on width='10'/></checkbox>",
               1.5);
    struct Row
    {
        int type;
        // The sums keep the parts apart: 3 + 4 is the section's border plus what 150 % adds to 8
        // pixels (12 - 8). The button has no such extra. For the check box, (15 + 3 + 1) / 2 = 9
        // in whole numbers is added to the horizontal border and is also the content offset.
        int bx, by, ox, layoutX, layoutY, invert;
    } const rows[] = {
        {T::Window, 3 + 4, 2 + 4, 0, 0, 0, 0}, {T::Menu, 3 + 4, 2 + 4, 0, 0, 0, 0},
        {T::Panel, 3 + 4, 2 + 4, 0, 8, 9, 0},  {T::Button, 3, 2, 1, 8, 9, 1},
        {T::CheckBox, 3 + 9, 2, 9, 8, 9, 0},
    };
    for (Row const& r : rows)
    {
        MTexturedStyle::ControlTypeEntry const& e = style.ControlTypes[r.type];
        EXPECT_EQ(r.bx, e.border.x) << T::Names[r.type];
        EXPECT_EQ(r.by, e.border.y) << T::Names[r.type];
        EXPECT_EQ(r.ox, e.contentOffset.x) << T::Names[r.type];
        // 5 * 1.5 = 7.5 is rounded up to 8, and 6 * 1.5 = 9 is exact. Window and menu give 0
        // although their sections name the same values.
        EXPECT_EQ(r.layoutX, style.DefaultLayoutBorders[r.type].x) << T::Names[r.type];
        EXPECT_EQ(r.layoutY, style.DefaultLayoutBorders[r.type].y) << T::Names[r.type];
        EXPECT_EQ(r.invert, e.invertClicked) << T::Names[r.type];
    }
    // The oversampled control painter keeps the border its load gave.
    Painter const& control = *style.CaptionPainters->DisplayPainter;
    // There is no display section here, so the display painter is the control painter by fallback,
    // and its border can be compared with the control's entry.
    EXPECT_EQ(control.borderX, style.ControlTypes[T::Control].border.x);
    EXPECT_EQ(control.borderY, style.ControlTypes[T::Control].border.y);
}

// --- Set-up --------------------------------------------------------------------------------

namespace MTexturedStyleDescriptionTest
{
// Adds the image strip that the knob test names in its section; the other set-up tests do not use
// it.
class Setup : public Fixture
{
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        if (IsSkipped())
            return;
        Image("strip", MTexturedStyleTestSupport::Strip(20, 5));
    }
};
} // namespace MTexturedStyleDescriptionTest

using TexturedStyleSetup = MTexturedStyleDescriptionTest::Setup;

// A clicked button's content moves by the descriptor's content move on top
// of the type's content offset.
TEST_F(TexturedStyleSetup, AClickedButtonsContentMoves)
{
    using namespace MBaseStyleTestSupport;
    using namespace MTexturedStyleDescriptionTest;
    Initialize(CheckMasks + "<button contentmovex='1' contentmovey='1'><image borderx='2' bordery='2'/></button>");
    MControl window(root, MStringT<60>("W"));
    StateControl button(window, T::Button);
    // Rectangles include their last pixel: with a border of 2 the right edge is 30 - 2 - 1 = 27
    // and the bottom 20 - 2 - 1 = 17.
    button.Size = MVector2DT<int>(30, 20);
    MRectT<int> client, inner;
    style.SetupControlClientArea(button, client, inner);
    EXPECT_EQ("(2 2 27 17)", MTexturedStyleTestSupport::Str(client));
    // The move shifts the rectangle without shrinking it, so all four edges grow by 1. Without a
    // caption the inner area equals the client area.
    button.state = MControlState::Enabled | MControlState::Pressed;
    style.SetupControlClientArea(button, client, inner);
    EXPECT_EQ("(3 3 28 18)", MTexturedStyleTestSupport::Str(client));
    EXPECT_EQ("(3 3 28 18)", MTexturedStyleTestSupport::Str(inner));
}

TEST_F(TexturedStyleSetup, InvertClickedFlipsTheInversionOfAClickedControl)
{
    using namespace MBaseStyleTestSupport;
    using namespace MTexturedStyleDescriptionTest;
    Initialize(CheckMasks + "<button><image invertclicked='1'/></button>");
    StateControl button(root, T::Button);
    MControlState::Set const clicked = MControlState::Enabled | MControlState::Pressed;
    EXPECT_TRUE(style.IsInverted(button, clicked));
    EXPECT_FALSE(style.IsInverted(button, MControlState::Enabled));
    // The two inversions cancel each other: a control that is already inverted looks normal while
    // it is clicked.
    button.Set(CF::Inverted, true);
    EXPECT_FALSE(style.IsInverted(button, clicked));
    // The panel's section does not set invertclicked, so the same clicked state leaves it alone;
    // the flag works per control type.
    StateControl panel(root, T::Panel);
    EXPECT_FALSE(style.IsInverted(panel, clicked));
}

// The knob's worked example: a 20-pixel face, border 2, client 10 x 10.
TEST_F(TexturedStyleSetup, AKnobIsSizedByItsFace)
{
    using namespace MBaseStyleTestSupport;
    using namespace MTexturedStyleDescriptionTest;
    for (int button : {0, 1})
    {
        // The fixture's style is initialized twice in this loop, once without and once with the
        // value button beside the face.
        Initialize(CheckMasks + "<knob enablevaluebutton='" + std::to_string(button) +
                   "'><image borderx='2' bordery='2'><normal><image id='strip'/></normal></image></knob>");
        MControl knob(root, MStringT<60>("K"));
        knob.ControlType = T::Knob;
        MVector2DT<int> const size = style.ClientAreaSizeToSize(knob, MVector2DT<int>(10, 10), 0);
        // With the button, the width is the face plus the client area and its borders: 20 + 10 + 2
        // * 2 = 34. The height stays at the face's 20, as 10 + 2 * 2 = 14 is smaller.
        EXPECT_EQ(button ? 34 : 20, size.x) << button;
        EXPECT_EQ(20, size.y) << button;
        // Initialize appends its sections, so the ones of this pass have to go; otherwise the next
        // pass would have two knob sections in the library, the old one first.
        style.GetResources().DeleteSubItems(MStringT<60>("knob"));
        style.GetResources().DeleteSubItems(MStringT<60>("controlcheckbox"));
    }
}

TEST_F(TexturedStyleSetup, SizesOfScrollBarsAndGeneralControls)
{
    using namespace MBaseStyleTestSupport;
    using namespace MTexturedStyleDescriptionTest;
    Initialize(CheckMasks + "<hscrollbar scrollbarsize='14'><image width='30' height='9'/></hscrollbar>" +
               "<panel><image borderx='3' bordery='4'/></panel>");
    MControl bar(root, MStringT<60>("B"));
    bar.ControlType = T::HScrollBar;
    // A client of 5 x 5 is below the minimum. The width comes from the image's 30, the height from
    // scrollbarsize, since 14 exceeds the image's 9. A client width of 50 is above the minimum and
    // stays.
    EXPECT_EQ(30, style.ClientAreaSizeToSize(bar, MVector2DT<int>(5, 5), 0).x);
    EXPECT_EQ(14, style.ClientAreaSizeToSize(bar, MVector2DT<int>(5, 5), 0).y);
    EXPECT_EQ(50, style.ClientAreaSizeToSize(bar, MVector2DT<int>(50, 20), 0).x);
    MControl window(root, MStringT<60>("W"));
    MControl panel(window, MStringT<60>("P"));
    panel.ControlType = T::Panel;
    // For a general control the border is added on both sides: 10 + 2 * 3 = 16 and 10 + 2 * 4 =
    // 18.
    MVector2DT<int> const size = style.ClientAreaSizeToSize(panel, MVector2DT<int>(10, 10), 0);
    EXPECT_EQ(16, size.x);
    EXPECT_EQ(18, size.y);
    // Collapsed without a caption: twice the border's height.
    EXPECT_EQ(0, style.GetCollapsedControlSize(panel).x);
    // 2 * 4 = 8, which leaves just the borders visible.
    EXPECT_EQ(8, style.GetCollapsedControlSize(panel).y);
}

// Types without a painter take their parent's inversion; a control that
// keeps its inversion is left as it is.
TEST_F(TexturedStyleSetup, PreparePaintingSetsTheInversion)
{
    using namespace MBaseStyleTestSupport;
    using namespace MTexturedStyleDescriptionTest;
    Initialize(CheckMasks);
    MControl window(root, MStringT<60>("W"));
    StateControl parent(window, T::Panel);
    StateControl label(parent, T::Static);
    parent.Set(CF::Inverted, true);
    // The flag is written to the control itself, and in both directions: once the parent is no
    // longer inverted, preparing the label again has to clear it.
    style.PreparePainting(label);
    EXPECT_TRUE(label.Has(CF::Inverted));
    parent.Set(CF::Inverted, false);
    style.PreparePainting(label);
    EXPECT_FALSE(label.Has(CF::Inverted));
    StateControl kept(parent, T::Static);
    kept.Set(CF::KeepInversion, true);
    kept.Set(CF::Inverted, true);
    // The parent is not inverted at this point, so following it would clear the flag. The false
    // result says that nothing was changed.
    EXPECT_FALSE(style.SetupControlInversion(kept));
    EXPECT_TRUE(kept.Has(CF::Inverted));
}

// --- Backgrounds -------------------------------------------------------------------------

namespace MTexturedStyleDescriptionTest
{
// A flat colour per section, distinct per control type.
std::string Flat(char const* element, int k)
{
    // Six hex digits and the terminating zero need seven characters.
    char colour[8];
    std::snprintf(colour, sizeof colour, "%02X%02X%02X", 10 * k, 200 - 5 * k, 40 + 3 * k);
    // The value and selector sections are painters themselves and carry the colour directly; all
    // others hold it in an <image> child. An empty string marks the first kind.
    std::string const plain = std::string(element) == "value" || std::string(element) == "selector" ? "" : "image";
    if (plain.empty())
        return std::string("<") + element + " gradient='0' color='" + colour + "'/>";
    return std::string("<") + element + "><image gradient='0' color='" + colour + "'/></" + element + ">";
}
// Has to use the same formula as Flat, component by component, since the test compares painted
// pixels with this result.
MColor FlatColour(int k)
{
    return MColor(static_cast<std::uint8_t>(10 * k), static_cast<std::uint8_t>(200 - 5 * k),
                  static_cast<std::uint8_t>(40 + 3 * k), 255);
}

// A drawer that also writes down triangles.
class TriangleDrawer : public MDrawerToMBitmap
{
public:
    using MDrawerToMBitmap::MDrawerToMBitmap;
    // Records the corners in the order given and then paints as usual, so the bitmap still gets
    // the triangle.
    void FillTriangle(MVector2DT<int> a, MVector2DT<int> b, MVector2DT<int> c, MColor color, MColorOp::Enum op) override
    {
        triangles.push_back({a, b, c});
        MDrawerToMBitmap::FillTriangle(a, b, c, color, op);
    }
    std::vector<std::vector<MVector2DT<int>>> triangles;
};
} // namespace MTexturedStyleDescriptionTest

// Every control type paints its own section's painter, and the types
// without one paint nothing.
TEST_F(TexturedStyleDescription, EveryTypePaintsItsOwnBackground)
{
    using namespace MBaseStyleTestSupport;
    using namespace MTexturedStyleDescriptionTest;
    struct Row
    {
        int type;
        char const* element;
    } const rows[] = {
        {T::Window, "window"},
        {T::Panel, "panel"},
        {T::Control, "control"},
        {T::Display, "display"},
        {T::Editor, "editor"},
        {T::Button, "button"},
        {T::CaptionButton, "captionbutton"},
        {T::Edit, "edit"},
        {T::Switcher, "value"},
        {T::Value, "value"},
        {T::Selector, "selector"},
        {T::TabSet, "tabset"},
        {T::Menu, "menu"},
        {T::MenuBar, "menubar"},
        {T::HScrollBar, "hscrollbar"},
        {T::VScrollBar, "vscrollbar"},
        {T::CheckBox, "checkbox"},
    };
    std::string xml = CheckMasks;
    std::vector<std::string> seen;
    // Switcher and Value share one section, which must be written only once. A section's k is its
    // place in seen plus one, and the paint loop below finds the same k again by searching the
    // list.
    for (Row const& r : rows)
        if (std::find(seen.begin(), seen.end(), r.element) == seen.end())
        {
            seen.push_back(r.element);
            xml += Flat(r.element, static_cast<int>(seen.size()));
        }
    Initialize(xml);
    MColor const background(1, 2, 3, 255);
    MControl window(root, MStringT<60>("W"));
    for (Row const& r : rows)
    {
        StateControl control(window, r.type);
        control.Size = MVector2DT<int>(40, 30);
        // Filled with a colour that no section has, so an untouched pixel can be told from a
        // painted one. The middle pixel is checked, well away from any border.
        MBitmap target = MTexturedStyleTestSupport::Solid(40, 30, background);
        MDrawerToMBitmap drawer(&target);
        EXPECT_TRUE(style.PaintBackground(control, drawer));
        int const k = static_cast<int>(std::find(seen.begin(), seen.end(), r.element) - seen.begin()) + 1;
        EXPECT_EQ(FlatColour(k).GetWord(), target.PixelAt(20, 15).GetWord()) << T::Names[r.type];
    }
    // 25 and -1 check that a number without a painter is handled like the types that have none.
    // The call still returns true and the bitmap stays as it was.
    for (int type : {int(T::Empty), int(T::NoBackground), int(T::Static), 25, -1})
    {
        StateControl control(window, type);
        control.Size = MVector2DT<int>(40, 30);
        MBitmap target = MTexturedStyleTestSupport::Solid(40, 30, background);
        MDrawerToMBitmap drawer(&target);
        EXPECT_TRUE(style.PaintBackground(control, drawer));
        EXPECT_EQ(background.GetWord(), target.PixelAt(20, 15).GetWord()) << type;
    }
}

// Dark scroll bars by the parent's shape colour: below 128 in every
// component.
TEST_F(TexturedStyleDescription, ScrollBarsOnDarkParentsUseTheDarkPainters)
{
    using namespace MBaseStyleTestSupport;
    using namespace MTexturedStyleDescriptionTest;
    Initialize(CheckMasks + "<hscrollbar arrowsize='5'><image gradient='0' color='FF0000'/>" +
               "<imagedark gradient='0' color='00FF00'/><locator gradient='0' color='0000FF'/>" +
               "<locatordark gradient='0' color='FFFF00'/></hscrollbar>");
    // The cases lie on both sides of the limit. 7F is 127 and still dark. 80 is 128, and this one
    // component is enough to make the colour not dark, although the other two are zero and the
    // colour as a whole is darker than the first.
    struct Case
    {
        MColor shape;
        MColor bar, locator;
    } const cases[] = {
        {MColor(0x7F, 0x20, 0x20, 255), MColor(0, 255, 0, 255), MColor(255, 255, 0, 255)},
        {MColor(0x80, 0x00, 0x00, 255), MColor(255, 0, 0, 255), MColor(0, 0, 255, 255)},
    };
    for (Case const& c : cases)
    {
        // Set after Initialize, which shows that the shape colour is looked up at painting time
        // and not kept from the set-up.
        style.Colors[MStdColor::Shape] = c.shape;
        MControl window(root, MStringT<60>("W"));
        // The controls below are made under this window, so the colour asked of the bar's parent
        // comes from the style under test.
        window.Style = &style;
        MControl parent(window, MStringT<60>("P"));
        MScrollBar bar(parent, MStringT<60>("S"), MOrientation::Horizontal, 0, 99, 0, 50, 1);
        bar.Size = MVector2DT<int>(60, 10);
        MBitmap target = MTexturedStyleTestSupport::Solid(60, 10, MColor(1, 2, 3, 255));
        MDrawerToMBitmap drawer(&target);
        // Painting also works out the locator's position and stores it in the bar, so LocatorStart
        // and LocatorEnd can be checked only after this call.
        style.PaintBackground(bar, drawer);
        // Locator: half of the 49-pixel track (60 - 2 * 5 - 1) from the
        // arrow's end; 5 + 24.5 rounds to the even 30.
        EXPECT_EQ(5, bar.LocatorStart);
        EXPECT_EQ(30, bar.LocatorEnd);
        // x = 10 lies inside the locator (5 to 30); x = 45 lies behind it but before the right
        // arrow, which starts at 55, so the plain bar shows there.
        EXPECT_EQ(c.locator.GetWord(), target.PixelAt(10, 5).GetWord());
        EXPECT_EQ(c.bar.GetWord(), target.PixelAt(45, 5).GetWord());
    }
}

// The size grip: top-level windows resizable in x or y with the flag.
TEST_F(TexturedStyleDescription, OnlyTopLevelResizableWindowsGetTheSizeGrip)
{
    using namespace MBaseStyleTestSupport;
    using namespace MTexturedStyleDescriptionTest;
    Initialize(CheckMasks + "<window><image borderx='8' bordery='6' linewidth='3'/></window>");
    MControl top(root, MStringT<60>("Top"));
    top.ControlType = T::Window;
    top.Size = MVector2DT<int>(100, 80);
    top.Set(WF::SizeGrip, true);
    top.Set(WF::ResizableX, true);
    // Has the same type, size and flags as the top window; only its parent differs, so that alone
    // must keep the grip away.
    MControl child(top, MStringT<60>("Child"));
    child.ControlType = T::Window;
    child.Size = MVector2DT<int>(100, 80);
    child.Set(WF::SizeGrip, true);
    child.Set(WF::ResizableX, true);
    MBitmap target = MTexturedStyleTestSupport::Solid(100, 80, MColor(1, 2, 3, 255));
    TriangleDrawer drawer(&target);
    // The child is painted first because both windows share the drawer, and its list only grows.
    style.PaintBackground(child, drawer);
    EXPECT_TRUE(drawer.triangles.empty());
    style.PaintBackground(top, drawer);
    ASSERT_EQ(1u, drawer.triangles.size());
    // a = 3 + 1, e = max(a + 4, 15 * 6 / 10) = 9.
    std::vector<MVector2DT<int>> const& t = drawer.triangles[0];
    // The corners are measured from the last pixel, (99, 79): (90, 75), (95, 75) and (95, 70),
    // with the right angle towards the window's corner.
    EXPECT_EQ(99 - 9, t[0].x);
    EXPECT_EQ(79 - 4, t[0].y);
    EXPECT_EQ(99 - 4, t[1].x);
    EXPECT_EQ(79 - 4, t[1].y);
    EXPECT_EQ(99 - 4, t[2].x);
    EXPECT_EQ(79 - 9, t[2].y);
    // ResizableX stays set, so this shows that the flag is needed as well. The count remains 1
    // because the list still holds the triangle of the earlier painting.
    top.Set(WF::SizeGrip, false);
    style.PaintBackground(top, drawer);
    EXPECT_EQ(1u, drawer.triangles.size());
}

// A check box showing its own image paints none of the style's marks.
TEST_F(TexturedStyleDescription, ACheckBoxWithItsOwnImagePaintsNoMark)
{
    using namespace MBaseStyleTestSupport;
    using namespace MTexturedStyleDescriptionTest;
    class OwnImage : public MCheckBox
    {
    public:
        using MCheckBox::MCheckBox;
        // Gives the image for every index, so it does not matter which one the style asks for.
        MContent const* GetImage(int) override { return own ? &image : nullptr; }
        MContent image{" ", MSet<char>()};
        bool own = false;
    };
    Initialize(CheckMasks + "<checkbox><image gradient='0' color='101010'/>" +
               "<on width='6' height='6' gradient='0' color='FF0000'/></checkbox>");
    MControl window(root, MStringT<60>("W"));
    window.Style = &style;
    // Starts with the value 1, so the mark expected is that of the <on> section.
    OwnImage box(window, MStringT<60>("B"), MContent(), MTypeStorage<char, char>(char(1)));
    box.Size = MVector2DT<int>(30, 10);
    for (bool own : {false, true})
    {
        box.own = own;
        MBitmap target = MTexturedStyleTestSupport::Solid(30, 10, MColor(1, 2, 3, 255));
        // The style is called directly here, so the drawer's style, control and state, which
        // painting reads, are filled in by hand.
        MDrawerUsingStyle<MDrawerToMBitmap> drawer(&target);
        drawer.Style = &style;
        drawer.Control = &box;
        drawer.ControlState = MControlState::Enabled;
        style.PaintBackground(box, drawer);
        // The mark: left = (6 - 6 + 2 * 2 + 1) / 2 = 2, top = (10 - 6) / 2 = 2.
        EXPECT_EQ(own ? MColor(16, 16, 16, 255).GetWord() : MColor(255, 0, 0, 255).GetWord(),
                  target.PixelAt(4, 4).GetWord())
            << own;
    }
}
