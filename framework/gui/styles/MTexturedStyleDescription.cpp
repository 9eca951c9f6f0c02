// The textured style as a whole: its identity, the choice of its style file
// by the user's record, the derived styles per screen scale factor, and
// Initialize, which loads every control section of the style XML and builds
// the per-type table that the control set-up reads.
#include "core/MControl.h"
#include "core/MWindows.h"
#include "files/MFile.h"
#include "files/MFileFilter.h"
#include "files/MPathFormat.h"
#include "resources/MResourceLibrary.h"
#include "runtime/MException.h"
#include "streams/MFileStream.h"
#include "styles/MTexturedStyleCaptions.h"
#include "styles/MTexturedStyleDetail.h"
#include "text/MStringCompare.h"
#include "text/MStringList.h"
#include "windowsystem/MWindowSystem.h"
#include "xml/MXmlItem.h"

#include <cmath>
#include <memory>

namespace MTexturedStyleDescription
{
using MTexturedStyleDetail::Key;

constexpr MStringKey StyleKey("Style");
constexpr MStringKey ResizeKey("Resize");
constexpr char const* FallbackStyle = "Neon";

double DefaultDPIFactor()
{
    // A null window system yields 1.0, so a style can be initialised and given a factor even when
    // there is none.
    MWindowSystem const* const system = MWindows::GetWindowSystem();
    return system != nullptr ? system->DefaultDPIFactor : 1.0;
}

// Reads the style file folder/file into the style (the base style's Load);
// false when there is no such file.
bool LoadFile(MTexturedStyle& style, MStringT<60> const& folder, MStringT<60> const& file)
{
    MStringT<60> const path = MPathFormat<0>::AppendPath(folder, file);
    // A missing file comes back as false, while a file that exists but fails to load leaves as an
    // exception. LoadConfiguration counts on both: for the requested and the fallback style, false
    // or an MException moves it on to the next candidate.
    if (!MFile::Exists(path))
        return false;
    MFileStream stream(path, MOpenModes(MStream::OpenRead));
    style.Load(stream);
    return true;
}

MStringT<60> StyleFile(MStringT<60> const& name)
{
    return MPathFormat<0>::AppendExtension(name, MStringT<60>(MResourceLibrary::StyleFileExt));
}

// The folder's files with the extension, in listing order.
void ListFiles(MStringT<60> const& folder, char const* extension, MStringList& list)
{
    // An empty folder leaves the list as it came. In LoadConfiguration both listings then stay at
    // zero files, which ends in the exception for no styles.
    if (folder.IsEmpty())
        return;
    MFileFilter filter;
    filter.Add(MStringT<60>(), MStringT<60>(extension));
    MFile::GetFileList(0, 1, folder, folder, 0, list, &filter);
}

// The widening of a border whose painter is drawn at its natural size
// (no oversampled image): what the style's scaling adds to 8 pixels.
void WidenByScale(MTexturedStyle& style, MTexturedStyle::ControlTypeEntry& entry,
                  MTexturedStyle::ControlPainter const& painter)
{
    MTexturedStyle::Painter const& normal = painter.painters[MTexturedStyle::ControlPainter::Normal];
    if (normal.images.GetCount() > 0 && normal.images[0]->oversampling > 1)
        return;
    int const x = style.ConvertStandardX(8);
    int const y = style.ConvertStandardY(8);
    // If both conversions of 8 give 12, a border of (4, 4) becomes (8, 8). At a scale that leaves
    // 8 as 8 or makes it smaller on both axes, the border stays as the style file set it.
    if (x > 8 || y > 8)
        entry.border = MVector2DT<int>(entry.border.x + x - 8, entry.border.y + y - 8);
}

// A derived style sharing its owner's library must not delete it.
struct SharedLibraryGuard
{
    // Set to null once the style has been handed over to DerivedStyles; the destructor then leaves
    // its library pointer alone.
    MTexturedStyle* style = nullptr;
    bool shared = false;
    ~SharedLibraryGuard()
    {
        if (style != nullptr && shared)
            style->Resources = nullptr;
    }
};
} // namespace MTexturedStyleDescription

// --- Construction and identity ------------------------------------------------------

MTexturedStyle::MTexturedStyle() : CaptionPainters(new CaptionPainterSet)
{
    // Both pointers have a valid target from the start, and Initialize falls back to the same one.
    // BuildControlTypeTable dereferences them without a null test, so they must not be left null.
    ValuePainter = &CaptionPainters->Edit;
    SelectorPainter = &CaptionPainters->Edit;
}

MTexturedStyle::~MTexturedStyle()
{
    // A given library belongs to this style alone; the derived styles only
    // borrowed it.
    bool const shared = IsResourceLibraryGiven();
    for (std::vector<MTexturedStyle*>* list : {&DerivedStyles, &RetiredStyles})
        for (MTexturedStyle* derived : *list)
        {
            // Only a derived style holding this very library is detached before its deletion. One
            // that loaded its own from ConfigurationCopy keeps its pointer and cleans up after
            // itself.
            if (shared && derived->Resources == Resources)
                derived->Resources = nullptr;
            delete derived;
        }
    // The set is owned here, having been created by the constructor. ValuePainter, SelectorPainter
    // and the set's DisplayPainter and EditorPainter merely point at members of this style or of
    // the set, so they are not deleted.
    delete CaptionPainters;
}

MStyle::Info MTexturedStyle::GetInfo() const
{
    Info info;
    info.ID = ID;
    info.Description = "Universal textured style using XML definition";
    info.Notice = "Driftchamber textured style";
    return info;
}

MStyle* MTexturedStyle::Duplicate()
{
    // The result is a default style: neither the configuration, the library nor the loaded
    // painters are carried over, so it has to be configured and initialised like a new one.
    return new MTexturedStyle();
}

// --- Configuration ----------------------------------------------------------------------

void MTexturedStyle::LoadConfiguration(MXmlItem& configuration)
{
    namespace D = MTexturedStyleDescription;
    if (IsResourceLibraryGiven())
    {
        // The built-in library stays; the user's size, colours and scheme
        // still apply, the style file choice does not.
        MBaseStyle::LoadConfiguration(configuration);
        return;
    }
    // Here the library belongs to this style, so it is dropped before another file is loaded. The
    // pointer is cleared at once because the attempts below may throw, and a stale pointer would
    // then be left behind.
    delete Resources;
    Resources = nullptr;
    // Kept because GetStyleForWindow later configures the derived styles from it, with only the
    // resize value changed for the time of the call.
    ConfigurationCopy = configuration;
    MStringT<60> const folder = GetResourcePath();

    MStringT<60> const requested = configuration.GetAttribute(D::StyleKey, MStringT<60>());
    StyleName = requested;
    if (!requested.IsEmpty())
    {
        // The name comes from a file the user may edit: only a style file
        // of the folder's listing is opened, never a path made of it.
        MStringList available;
        GetResourceList(available);
        int found = -1;
        for (int i = 0; i < available.GetCount() && found < 0; ++i)
            if (available[i] == requested)
                found = i;
        if (found >= 0)
        {
            // Any failure in here, in the file or in applying the configuration to it, ends in the
            // fallback style below. An MException is passed over silently, since a damaged style
            // file must not stop the program; anything else is reported first.
            try
            {
                if (D::LoadFile(*this, folder, D::StyleFile(available[found])))
                {
                    StyleName = available[found];
                    // The configuration is applied after the file has been loaded, in this attempt
                    // and in the two below, so that the user's settings act on the style just
                    // read.
                    MBaseStyle::LoadConfiguration(configuration);
                    return;
                }
            }
            catch (MException const&)
            {
            }
            catch (...)
            {
                MReportUnexpectedException("Load style");
            }
        }
    }

    StyleName = D::FallbackStyle;
    // Only an MException leads on to the listing here; any other exception goes to the caller,
    // unlike in the attempt above.
    try
    {
        if (D::LoadFile(*this, folder, D::StyleFile(StyleName)))
        {
            MBaseStyle::LoadConfiguration(configuration);
            return;
        }
    }
    catch (MException const&)
    {
    }

    MStringList files;
    D::ListFiles(folder, MResourceLibrary::StyleFileExt, files);
    // The second extension is tried only when the first finds nothing, so a folder holding both
    // kinds is served by its style files.
    if (files.GetCount() == 0)
        D::ListFiles(folder, MResourceLibrary::FileExt, files);
    if (files.GetCount() == 0)
    {
        // The name is emptied before the throw so that StyleName does not go on naming a fallback
        // that was not loaded.
        StyleName = MStringT<60>();
        throw MException(MStringT<60>("No styles are available. Please reinstall the software."));
    }
    // StyleName is kept without an extension, because StyleFile appends one to it; the load below
    // uses the listed file name with its own extension instead.
    StyleName = MPathFormat<0>::ExtractFileNameNoExt(files[0]);
    // This is the last candidate, so it stands outside a try block: an exception from the file or
    // from the configuration reaches the caller.
    D::LoadFile(*this, folder, files[0]);
    MBaseStyle::LoadConfiguration(configuration);
}

void MTexturedStyle::SaveConfiguration(MXmlItem& configuration)
{
    MBaseStyle::SaveConfiguration(configuration);
    // What is saved is the style in use, not the one asked for. If a requested style could not be
    // loaded and the fallback took its place, the fallback's name is written.
    configuration.SetAttribute(MTexturedStyleDescription::StyleKey, MVariant(StyleName));
}

bool MTexturedStyle::IsSameConfiguration(MXmlItem& configuration)
{
    // A configuration without the attribute compares as an empty name, so it differs from a style
    // that came to its name through the fallback.
    MStringT<60> const name = configuration.GetAttribute(MTexturedStyleDescription::StyleKey, MStringT<60>());
    if (!(name == StyleName))
        return false;
    return MBaseStyle::IsSameConfiguration(configuration);
}

// --- Styles per scale factor -------------------------------------------------------

MStyle& MTexturedStyle::GetStyleForWindow(MControl& window)
{
    namespace D = MTexturedStyleDescription;
    MWindowSystem* const system = MWindows::GetWindowSystem();
    // Without a module a derived style could not be initialised, so this style serves the window
    // itself.
    if (system == nullptr || GetModule() == nullptr)
        return *this;
    double const factor = system->GetDPIFactor(window);
    // The factors are floating-point results, so they are compared with a tolerance rather than
    // for equality. The same tolerance finds an existing derived style below, so that one factor
    // does not produce several.
    if (std::fabs(factor - DPIFactor) < 1e-10)
        return *this;
    for (MTexturedStyle* derived : DerivedStyles)
        if (std::fabs(factor - derived->DPIFactor) < 1e-10)
            return *derived;

    // A derived style either shares the given library or loads its own from the configuration
    // copy. The resize value must therefore be written where that style will read it: into the
    // library's root or into the copy.
    bool const fixed = IsResourceLibraryGiven() && HasResourceLibrary();
    MXmlItem& source = fixed ? GetResources() : ConfigurationCopy;
    // GetAttribute takes no key here and refers to the attribute that HasAttribute has just found,
    // so no other lookup on source may come between the two.
    double const saved = source.HasAttribute(D::ResizeKey) ? source.GetAttribute().GetDouble() : 1.0;
    double const base = system->DefaultDPIFactor;
    // The user's own resize value is kept and multiplied by the window's factor relative to the
    // default one. With a saved value of 1.2, a factor of 1.5 and a default of 1.0, the derived
    // style gets 1.8; with a default of 1.5 it gets 1.2 again. A default of zero or less counts as
    // 1.0.
    source.SetAttribute(D::ResizeKey, MVariant(factor * saved / (base > 0.0 ? base : 1.0)));
    try
    {
        std::unique_ptr<MTexturedStyle> style(new MTexturedStyle());
        // Declared after the unique_ptr and therefore destroyed before it: when something below
        // throws, the shared library is detached first and the style deleted afterwards. In the
        // opposite order the deletion would still see the borrowed library.
        D::SharedLibraryGuard guard;
        guard.style = style.get();
        style->SetResourceFolder(GetResourceFolder());
        if (fixed)
        {
            guard.shared = true;
            style->SetResourceLibrary(*Resources);
        }
        else
            style->LoadConfiguration(ConfigurationCopy);
        style->Initialize(*GetModule());
        // This has to follow Initialize, which sets DPIFactor to the system's default. Set
        // earlier, the factor would be lost, and the search above would not find this style for
        // the next window of the same scale.
        style->DPIFactor = factor;
        // From here on the style stays alive with its borrowed library, so the guard is disarmed.
        // The destructor and StyleUpdated detach the library when the style is finally deleted.
        guard.style = nullptr;
        DerivedStyles.push_back(style.release());
    }
    catch (MException const&)
    {
        // The resize value is put back on each way out, as source is this style's own library or
        // configuration. Nothing has been added to DerivedStyles, so the window gets this style
        // unscaled and the next call tries again.
        source.SetAttribute(D::ResizeKey, MVariant(saved));
        return *this;
    }
    catch (...)
    {
        source.SetAttribute(D::ResizeKey, MVariant(saved));
        throw;
    }
    source.SetAttribute(D::ResizeKey, MVariant(saved));
    // The vector holds pointers, so the reference stays good when later factors make the vector
    // grow. It ends when the style is deleted, which after a new Initialize happens in
    // StyleUpdated.
    return *DerivedStyles.back();
}

void MTexturedStyle::StyleUpdated()
{
    bool const shared = IsResourceLibraryGiven();
    std::vector<MTexturedStyle*> retired;
    // The list is emptied before the deletions, so RetiredStyles does not hold a pointer to a
    // deleted style at any time. DerivedStyles, which belong to the current look, are not touched.
    retired.swap(RetiredStyles);
    for (MTexturedStyle* style : retired)
    {
        if (shared && style->Resources == Resources)
            style->Resources = nullptr;
        delete style;
    }
}

// --- Initialize ----------------------------------------------------------------------

void MTexturedStyle::Initialize(MWindowsModule& module)
{
    namespace D = MTexturedStyleDescription;
    using MTexturedStyleDetail::Byte;
    using MTexturedStyleDetail::Integer;
    using MTexturedStyleDetail::Key;
    // Windows may still paint with the styles of the previous look until
    // they are re-initialised (StyleUpdated).
    RetiredStyles.insert(RetiredStyles.end(), DerivedStyles.begin(), DerivedStyles.end());
    // The retired list now owns these styles. Left in both lists, they would be deleted twice by
    // the destructor, and GetStyleForWindow would go on handing out the previous look.
    DerivedStyles.clear();
    DPIFactor = D::DefaultDPIFactor();
    MBaseStyle::Initialize(module);
    MXmlItem& root = GetResources();
    auto const child = [&root](char const* name) -> MXmlItem&
    {
        // Used for sections that are dereferenced without a test. Sections that may be absent go
        // through the lambda below, whose null result selects a substitute.
        return *root.GetSubItem(MStringT<60>(name));
    };
    auto const optional = [&root](char const* name)
    {
        return root.GetExistingSubItem(MStringT<60>(name));
    };
    CaptionPainterSet& set = *CaptionPainters;

    auto const loadCaptioned = [this](ControlWithCaptionPainter& painter, MXmlItem& element)
    {
        // Initialize can run again on the same style, so each painter is emptied before it loads;
        // otherwise images of the previous look could remain.
        painter.Clear();
        painter.Load(element, *this);
    };
    loadCaptioned(set.Window, child("window"));
    loadCaptioned(set.Panel, child("panel"));
    loadCaptioned(set.Control, child("control"));
    // The substitute is set first and replaced only when the section exists. This also resets the
    // pointer on a second run, when the new style file may lack a section that the old one had.
    set.DisplayPainter = &set.Control;
    if (MXmlItem* element = optional("display"))
    {
        loadCaptioned(set.Display, *element);
        set.DisplayPainter = &set.Display;
    }
    set.EditorPainter = &set.Control;
    if (MXmlItem* element = optional("editor"))
    {
        loadCaptioned(set.Editor, *element);
        set.EditorPainter = &set.Editor;
    }
    loadCaptioned(set.Edit, child("edit"));
    ValuePainter = &set.Edit;
    if (MXmlItem* element = optional("value"))
    {
        ValueImage.Clear();
        ValueImage.Load(*element, *this, 0);
        ValuePainter = &ValueImage;
    }
    SelectorPainter = &set.Edit;
    if (MXmlItem* element = optional("selector"))
    {
        SelectorImage.Clear();
        SelectorImage.Load(*element, *this, 0);
        SelectorPainter = &SelectorImage;
    }
    loadCaptioned(set.Menu, child("menu"));

    Button.Clear();
    Button.Load(child("button"), *this);
    CaptionButton.Clear();
    CaptionButton.Load(child("captionbutton"), *this);
    RadioButton.Clear();
    RadioButton.Load(child("radiobutton"), *this, MControlType::CheckBox);
    CheckBox.Clear();
    CheckBox.Load(child("checkbox"), *this, MControlType::CheckBox);
    Tracker.Clear();
    Tracker.Load(child("tracker"), *this);
    VTracker.Clear();
    // Set before either way of loading, since the flag decides the axis in all later geometry and
    // painting. The descriptor's Clear does not touch it.
    VTracker.vertical = 1;
    MXmlItem* const vtracker = optional("vtracker");
    // An element that is present but has neither attributes nor sub-items counts as absent, and
    // the horizontal section is used in its place.
    if (vtracker != nullptr && (vtracker->GetAttributeCount() > 0 || vtracker->GetSubItemCount() > 0))
        VTracker.Load(*vtracker, *this);
    else
    {
        // The horizontal tracker turned upright; its value button stays as
        // it is drawn.
        VTracker.Load(child("tracker"), *this);
        VTracker.track.Rotate();
        VTracker.selector.Rotate();
        VTracker.pointer.Rotate();
    }
    ProgressBar.Clear();
    ProgressBar.Load(child("progressbar"), *this);

    // A variant counts only when it says it is enabled.
    auto const loadVariant = [this, &optional](char const* name, RotatorDescriptor& variant,
                                               RotatorDescriptor*& pointer, RotatorDescriptor& plain, char rotator)
    {
        MXmlItem* const element = optional(name);
        // The plain descriptor is the default, so the skin pointer is valid even when the section
        // is missing or not enabled. It also undoes a variant chosen by an earlier run.
        pointer = &plain;
        variant.enabled = 0;
        if (element == nullptr || Integer(*element, Key("enabled"), 0) == 0)
            return;
        variant.Load(*element, *this, rotator);
        variant.enabled = 1;
        pointer = &variant;
    };
    Knob.Clear();
    Knob.Load(child("knob"), *this, 0);
    loadVariant("knobincontrol", KnobInControl, KnobInControlSkin, Knob, 0);
    loadVariant("knobindisplay", KnobInDisplay, KnobInDisplaySkin, Knob, 0);
    loadVariant("knobineditor", KnobInEditor, KnobInEditorSkin, Knob, 0);
    Rotator.Clear();
    Rotator.Load(child("rotator"), *this, 1);
    loadVariant("rotatorincontrol", RotatorInControl, RotatorInControlSkin, Rotator, 1);
    loadVariant("rotatorindisplay", RotatorInDisplay, RotatorInDisplaySkin, Rotator, 1);
    loadVariant("rotatorineditor", RotatorInEditor, RotatorInEditorSkin, Rotator, 1);

    HScrollBar.Clear();
    HScrollBar.Load(child("hscrollbar"), *this);
    VScrollBar.Clear();
    VScrollBar.Load(child("vscrollbar"), *this);
    TabSet.Clear();
    TabSet.Load(child("tabset"), *this);
    MenuBar.Clear();
    MenuBar.Load(child("menubar"), *this);

    MXmlItem& check = child("controlcheckbox");
    LoadStyleAlphaMask(ControlCheckBox.on, check.GetExistingAttribute(Key("iconon")).GetString(), 1);
    LoadStyleAlphaMask(ControlCheckBox.off, check.GetExistingAttribute(Key("iconoff")).GetString(), 1);
    LoadStyleAlphaMask(ControlCheckBox.grayed, check.GetExistingAttribute(Key("icongrayed")).GetString(), 1);
    ControlCheckBox.alpha = Byte(check, Key("alpha"), 255);

    auto const loadItem = [this](ControlPainter& painter, MXmlItem& element)
    {
        painter.Clear();
        painter.Load(element, *this, 0);
    };
    MXmlItem& list = child("listcontrol");
    loadItem(ListControlSelector, *list.GetSubItem(MStringT<60>("selector")));
    loadItem(ListControlSelectedItem, *list.GetSubItem(MStringT<60>("selecteditem")));
    // The same section was read above for the menu's own painter; here its sub-items give the
    // painters of the entries.
    MXmlItem& menu = child("menu");
    loadItem(MenuSelector, *menu.GetSubItem(MStringT<60>("selector")));
    loadItem(MenuSelectedItem, *menu.GetSubItem(MStringT<60>("selecteditem")));
    MXmlItem& tree = child("treecontrol");
    TreeInvertLineColor = Byte(tree, Key("invertlinecolor"), 0);
    TreeParentCrossOffset = Integer(tree, Key("parentcrossoffset"), 3);
    MXmlItem& splitter = child("splitter");
    loadItem(SplitterVImage, *splitter.GetSubItem(MStringT<60>("vimage")));
    loadItem(SplitterHImage, *splitter.GetSubItem(MStringT<60>("himage")));

    // This must come last: the table copies borders and offsets out of the painters, and takes
    // addresses through pointers that were settled above.
    BuildControlTypeTable();
}

void MTexturedStyle::BuildControlTypeTable()
{
    namespace D = MTexturedStyleDescription;
    using T = MControlType;
    CaptionPainterSet& set = *CaptionPainters;
    for (int i = 0; i < T::Count; ++i)
    {
        // Every entry is reset first, so a type that gets no fill below has default values instead
        // of those of the previous look.
        ControlTypes[i] = ControlTypeEntry();
        DefaultLayoutBorders[i] = MVector2DT<int>(0, 0);
    }
    // One entry from its source painter; the entry may paint with another.
    auto const fill =
        [this](T::Enum type, ControlPainter& source, ControlPainter* painter, bool layoutBorder, bool widen)
    {
        ControlTypeEntry& entry = ControlTypes[type];
        entry.border = MVector2DT<int>(source.borderX, source.borderY);
        entry.contentOffset = MVector2DT<int>(source.contentOffsetX, source.contentOffsetY);
        entry.invertClicked = source.invertClicked;
        entry.painter = painter;
        // Window and Menu pass false and so keep the zero layout border set by the loop above.
        if (layoutBorder)
            DefaultLayoutBorders[type] = MVector2DT<int>(source.defLayoutBorderX, source.defLayoutBorderY);
        if (widen)
            D::WidenByScale(*this, entry, source);
    };
    auto const same = [&fill](T::Enum type, ControlPainter& source, bool widen)
    {
        fill(type, source, &source, true, widen);
    };
    // Trackers, progress bars and knobs paint through their value button
    // when they show one.
    auto const withButton = [&fill](T::Enum type, ControlPainter& source, ControlPainter& button, bool enabled)
    {
        // Only the painter changes with the button. Border, content offset and layout border still
        // come from the track or face, so showing a value button does not alter the control's
        // measures.
        fill(type, source, enabled ? &button : &source, true, false);
    };

    fill(T::Window, set.Window, &set.Window, false, true);
    same(T::Panel, set.Panel, true);
    same(T::Control, set.Control, true);
    same(T::Display, *set.DisplayPainter, true);
    same(T::Editor, *set.EditorPainter, true);
    same(T::Button, Button.image, false);
    same(T::CaptionButton, CaptionButton.image, false);
    same(T::CheckBox, CheckBox.box, false);
    withButton(T::Tracker, Tracker.track, Tracker.valueButton, Tracker.enableValueButton != 0);
    withButton(T::VTracker, VTracker.track, VTracker.valueButton, VTracker.enableValueButton != 0);
    withButton(T::Rotator, Rotator.face, Rotator.valueButton, Rotator.enableValueButton != 0);
    withButton(T::Knob, Knob.face, Knob.valueButton, Knob.enableValueButton != 0);
    same(T::HScrollBar, HScrollBar.bar, false);
    same(T::VScrollBar, VScrollBar.bar, false);
    same(T::Edit, set.Edit, false);
    same(T::Switcher, *ValuePainter, false);
    same(T::Value, *ValuePainter, false);
    same(T::Selector, *SelectorPainter, false);
    withButton(T::ProgressBar, ProgressBar.track, ProgressBar.valueButton, ProgressBar.enableValueButton != 0);
    // For tab sets and menu bars the measures come from the bar's image, while the entry paints
    // with the selected item.
    fill(T::TabSet, TabSet.image, &TabSet.selectedItem, true, false);
    fill(T::MenuBar, MenuBar.image, &MenuBar.selectedItem, true, false);
    fill(T::Menu, set.Menu, &set.Menu, false, true);

    // The check box's text starts beside its mark.
    Painter const& on = CheckBox.on.painters[ControlPainter::Normal];
    // Half of the mark's width plus the space, rounded up: a mark of 16 with a space of 2 gives
    // (16 + 2 + 1) / 2 = 9. Adding it to both border and offset makes up the full 18.
    int const shift = (on.width + CheckBox.contentSpace + 1) / 2;
    // This adds to what the CheckBox fill stored, so it must stay behind it. RadioButton has no
    // fill of its own in this table.
    ControlTypes[T::CheckBox].border.x += shift;
    ControlTypes[T::CheckBox].contentOffset.x += shift;
}
