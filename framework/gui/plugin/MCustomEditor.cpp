/*
 * Builds a plug-in editor from an XML definition and a background picture, and keeps it laid out
 * and painted. Load picks the GUI, loads the background and walks the control elements;
 * LoadElement sorts them by type and target, and the makers in the Kinds table create the controls
 * bound to multiparameters. AddLoadedControl records design rectangles in items, which
 * InitializeControl turns into window positions and scales. Paint draws the background through a
 * cached bitmap. The multiparameters and custom data belong to the plug-in, so the destructor and
 * the GUI switch detach this editor's controls from them.
 */
#include "plugin/MCustomEditor.h"

#include <cmath>

#include "color/MColorOp.h"
#include "color/MColorXml.h"
#include "content/MContent.h"
#include "core/MControlType.h"
#include "core/MCustomPluginData.h"
#include "core/MWindows.h"
#include "custom/MCustomImage.h"
#include "custom/MCustomKnob.h"
#include "custom/MCustomMenu.h"
#include "custom/MCustomSlider.h"
#include "custom/MCustomSwitch.h"
#include "custom/MCustomOrderEditor.h"
#include "custom/MCustomText.h"
#include "custom/MCustomUnitDisplay.h"
#include "custom/MCustomXYPad.h"
#include "custom/MNeedle.h"
#include "dialogs/MDialogs.h"
#include "drawer/MDrawerToMBitmap.h"
#include "events/MSystemEventParams.h"
#include "files/MFile.h"
#include "geometry/MRect.h"
#include "meters/MBarMeter.h"
#include "modulation/MMultiParameter.h"
#include "runtime/MException.h"
#include "core/MStyle.h"
#include "text/MCharFilter.h"
#include "text/MStringFormatter.h"
#include "text/MStringList.h"
#include "windowsystem/MWindowSystem.h"
#include "xml/MXmlItem.h"

namespace
{
// Pixel measures from doubles: nearest, ties to even.
int CustomEditorNearest(double value)
{
    // With the default rounding mode 2.5 gives 2 and 3.5 gives 4.
    return static_cast<int>(std::nearbyint(value));
}

// The definition's kinds are compared unit for unit ("Lock" is no "lock").
bool CustomEditorTextIs(MStringT<60> const& text, char const* literal)
{
    int i = 0;
    for (; literal[i] != 0; ++i)
        if (i >= text.GetLength() || text[i] != MChar(static_cast<unsigned char>(literal[i])))
            return false;
    // The lengths must agree too: the literal "text" against "textbox" leaves the loop with i = 4
    // and a length of 7, so it is no match.
    return i == text.GetLength();
}

MStringT<60> CustomEditorText(MXmlItem& element, char const* name)
{
    return element.GetAttribute(MStringT<24>(name), MStringT<60>());
}

int CustomEditorInt(MXmlItem& element, char const* name, int absent)
{
    // HasAttribute also selects the attribute that the GetAttribute call without a name reads, so
    // no other lookup on the element may come between the two. The same pairing is used for
    // "sortindex", "wwwhelp" and "email".
    if (!element.HasAttribute(MStringT<24>(name)))
        return absent;
    return static_cast<int>(element.GetAttribute().GetInt32());
}

// Two integers "x,y" or "x;y"; numbers neither reading finds stay 0.
MVector2DT<int> CustomEditorPair(MXmlItem& element, char const* name)
{
    MStringT<60> const text = CustomEditorText(element, name);
    int x = 0, y = 0;
    MStringScanner comma(MStringT<60>("{0},{1}"), text);
    comma.arg(x).arg(y);
    // The comma reading may have stored a first number before it failed, so both values go back to
    // 0 ahead of the semicolon reading. "120;40" ends as {120, 40}, and a missing attribute as {0,
    // 0}.
    if (comma.GetFieldsReached() < 2)
    {
        x = 0;
        y = 0;
        MStringScanner(MStringT<60>("{0};{1}"), text).arg(x).arg(y);
    }
    return {x, y};
}

// A target of integer characters only (an empty one too) names a
// multiparameter: an optional "-", then the digits up to the first other
// character.
bool CustomEditorIsNumeric(MStringT<60> const& target)
{
    for (int i = 0; i < target.GetLength(); ++i)
        if (!MCharFilter::Integer.IsGoodCharacter(target[i]))
            return false;
    return true;
}

long long CustomEditorNumber(MStringT<60> const& target)
{
    int i = 0;
    bool const negative = target.GetLength() > 0 && target[0] == u'-';
    if (negative)
        i = 1;
    long long value = 0;
    // Digits stop counting once the value has reached 2^40, so a long run cannot overflow; the
    // result stays far above a list's count and fails the callers' range checks. "12" gives 12,
    // "-3" gives -3, "7-2" gives 7 and an empty text gives 0.
    for (; i < target.GetLength() && target[i] >= u'0' && target[i] <= u'9'; ++i)
        if (value < (1ll << 40))
            value = value * 10 + (target[i] - u'0');
    return negative ? -value : value;
}

// The custom data (the definition's root) of the plug-in; made when the
// plug-in has none yet.
MAudioPlugin::MCustomPluginData& CustomEditorRoot(MAudioPlugin& plugin)
{
    if (plugin.customPluginData == nullptr)
        plugin.customPluginData = new MAudioPlugin::MCustomPluginData;
    return *plugin.customPluginData;
}

double CustomEditorResizeFactor(MControl& control)
{
    MStyle* const style = control.GetWindowStyle();
    double const factor = style != nullptr ? style->GetResizeFactor() : 1.0;
    // The result is used as a divisor and a multiplier for window sizes, so a zero, negative or
    // non-finite factor becomes 1.
    return factor > 0.0 && std::isfinite(factor) ? factor : 1.0;
}

// Runs an action of the editor's link buttons, whose failure (no browser
// or mail program to start) the user is shown.
template <class Step>
void CustomEditorShowingFailure(MControl& editor, Step&& step)
{
    // An MException ends here as a message box; other exception types pass through to the caller.
    try
    {
        step();
    }
    catch (MException const& failure)
    {
        MShowError(&editor, failure.GetMessage(), MStringT<60>());
    }
}
} // namespace

MAudioPlugin::MCustomEditor::MCustomEditor(MControl& parent, MStringT<60> const& name, MAudioPlugin& plugin_)
    : MPluginWindow(parent, name, plugin_)
{
    CaptionType = 0;
    OnRClick.Add(this, &MCustomEditor::OnRightClick);
    // Switching takes two steps: OnSwitchGUIHandler raises this event through the global event
    // processor, and the handler added here does the rebuild, which destroys the old controls, the
    // clicked button among them.
    OnSwitchGUI.Add(this, &MCustomEditor::OnSwitchGUIPerform);
}

MAudioPlugin::MCustomEditor::~MCustomEditor()
{
    MList<MMultiParameter, 0>& multiParameters = GetPlugin().multiParameters;
    // AddLoadedControl put pointers to this editor's controls into the multiparameters'
    // activeControls. Those lists belong to the plug-in, so they have to let go of the controls
    // while the editor is still intact.
    for (int i = 0; i < multiParameters.GetCount(); ++i)
        multiParameters[i]->DestroyActiveControlsCustom();
    items.Clear();
    ReleaseTunerViews();
    background.Clear();
}

MVector2DT<int> MAudioPlugin::MCustomEditor::GetDesignSize() const
{
    // The last variant sets the coordinate system of the definition: "pos" and "size" are measured
    // in its pixels, whichever variant is painted. Without a background the size is {0, 0}, which
    // the layout and resize code tests before dividing.
    int const count = background.GetCount();
    if (count == 0)
        return {0, 0};
    MBitmapOnDemand const* last = background.GetVariant(count - 1);
    return {last->bitmap.Width, last->bitmap.Height};
}

void MAudioPlugin::MCustomEditor::Load(MXmlItem* definition)
{
    MAudioPlugin& plugin = GetPlugin();
    // The counter lives in the plug-in, so a load that starts while another is running, from this
    // editor or a further one, returns without touching anything.
    if (plugin.customEditorLoading > 0)
        return;
    ++plugin.customEditorLoading;
    // Released on every way out: a failed build must not lock the editor
    // out of every later one.
    struct Release
    {
        std::int32_t& counter;
        ~Release()
        {
            if (counter > 0)
                --counter;
        }
    } const release{plugin.customEditorLoading};

    if (plugin.customPluginData == nullptr)
        plugin.customPluginData = new MCustomPluginData;
    MCustomPluginData& data = *plugin.customPluginData;
    // Without a given definition the plug-in's own data is the root. That data object is needed in
    // both cases, because the GUI index and the analyzers' state are kept in it.
    MXmlItem& root = definition != nullptr ? *definition : data;

    // The alternative GUI: "GUI" of the global configuration modulo
    // "GUICount" (a count below 1 counts as 1).
    MXmlItem configuration;
    plugin.LoadGlobalConfiguration(configuration, 0);
    int const guiCount = std::max(1, CustomEditorInt(root, "GUICount", 1));
    int index = CustomEditorInt(configuration, "GUI", 0) % guiCount;
    // The remainder keeps the sign of the dividend: with three GUIs a stored 5 gives 2, and a
    // stored -1 gives -1, which is lifted to 2.
    if (index < 0)
        index += guiCount;
    data.guiIndex = index;
    MStringT<60> childName("GUI");
    childName << MStringT<24>(static_cast<long long>(index));
    MXmlItem* gui = root.GetExistingSubItem(childName);
    // A definition without a "GUI0"-style child is itself the GUI, so one with a single layout
    // needs no wrapper element.
    if (gui == nullptr)
        gui = &root;

    // A new variant may come at the address of a freed one: the cache goes
    // with the set it was drawn from.
    background.Clear();
    cachedVariant = nullptr;
    background.LoadGlobal(gui->GetAttribute(MStringT<24>("Background"), MStringT<60>("plugin")), nullptr,
                          MColorizationSettings(), MStringT<60>());
    // The picture defines the design size, so nothing can be laid out without it; the exception
    // leaves before a control is made, and the guard above lowers the counter.
    if (background.GetCount() == 0)
        throw MException(MStringT<60>("Main image is not available."));
    bottomStretch = CustomEditorInt(*gui, "BottomStretch", 0);
    bottomColor = gui->GetAttributeAsString<MColor>(MStringT<24>("BottomColor"), MColor(0, 0, 0, 0));

    ControlType = MControlType::NoBackground;
    Set(WindowFlag::AutoSaveState, false);
    // A scale of 0 marks an editor that has not been built yet. A GUI switch runs Load again with
    // the scale already set and so keeps both the scale and the window's size here.
    bool const first = scale[0] == 0.0;
    if (first)
    {
        MWindowSystem* const system = MWindows::GetWindowSystem();
        double const dpi = system != nullptr ? system->GetDPIFactor(*this) : 1.0;
        // At a DPI factor of 1 the picture opens at half its pixel size: a design 1600 pixels wide
        // starts as a window 800 wide.
        scale[0] = scale[1] = dpi * 0.5;
    }

    UpdateTitleEnableButtonAssociations(plugin.multiParameters);
    // Counted anew for this build, as the count decides after the loop whether the analyzers are
    // started.
    analyzerViewCount = 0;
    for (MXmlItem* element = gui->GetFirstSubItem(); element != nullptr; element = element->GetNext())
        if (CustomEditorTextIs(element->GetName(), "control"))
            LoadElement(*element);
    // Analyzers and tuner views are prepared for the rate once they exist.
    if (analyzerViewCount > 0)
    {
        plugin.InitializeCustomAnalyzers(1);
        // The flag is raised after the analyzers are initialized, with release order: a thread
        // that reads the 1 with acquire order also sees the finished set-up.
        data.analyzersActive.store(1, std::memory_order_release);
    }
    // Sorting waits until the elements are loaded, since AddLoadedControl sets the sort indices
    // one by one.
    SortBySortIndex();
    if (first)
        SetInitialSize();
}

void MAudioPlugin::MCustomEditor::LoadElement(MXmlItem& element)
{
    MStringT<60> const type = CustomEditorText(element, "type");
    MStringT<60> const target = CustomEditorText(element, "target");
    // Only the element right after a knob or slider may follow it.
    MCustomControlWithFollow* const followable = previousFollowable;
    // Cleared up front, so an analyzer, a lock, an action button or a failing element between two
    // knobs breaks the chain. LoadBoundElement sets it again when it makes a knob or slider.
    previousFollowable = nullptr;
    try
    {
        MVector2DT<int> const position = CustomEditorPair(element, "pos");
        // Analyzers, tuner views and note buttons take any target.
        if (CustomEditorTextIs(type, "analyzer"))
        {
            LoadAnalyzerElement(element, position);
            return;
        }
        if (CustomEditorTextIs(type, "tuner"))
        {
            LoadTunerElement(element, position, CustomEditorPair(element, "size"));
            return;
        }
        if (CustomEditorTextIs(type, "generatenote"))
        {
            LoadNoteElement(element, target, position);
            return;
        }
        // A text may come without a target. It then passes the numeric test below, since an empty
        // text has no offending character, reads as number 0 and becomes a plain label in
        // LoadBoundElement.
        if (target.IsEmpty() && !CustomEditorTextIs(type, "text"))
            throw MException(MStringFormatter("Control at position {0} has no target.")
                                 .arg(MStringFormatter("{0.6},{1.6}").arg(position.x).arg(position.y).GetString())
                                 .GetString());
        // Tested ahead of the numeric check, so a lock gets its own loader even when its target is
        // a number.
        if (CustomEditorTextIs(type, "lock"))
        {
            LoadLockElement(element, target, position);
            return;
        }
        if (CustomEditorIsNumeric(target))
        {
            // A kind without a class is skipped.
            LoadBoundElement(element, type, target, position, followable);
            return;
        }
        // A keyword: an action button, whatever "type" says.
        LoadActionElement(element, target, position);
    }
    catch (MException const& failure)
    {
        // The inner message is wrapped with the target and type and thrown on, so the whole Load
        // stops at the first bad element and tells which one it was.
        throw MException(MStringFormatter("Error loading control {0} of type {1}.\n\nError: {2}")
                             .arg(target)
                             .arg(type)
                             .arg(failure.GetMessage())
                             .GetString());
    }
}

// The last step for a loaded control: it applies the attributes shared by the kinds, ties the
// control to its multiparameter if there is one, and records where it belongs in the design. The
// control's own definition must be loaded by then, because its Size stands in for a missing
// "size".
void MAudioPlugin::MCustomEditor::AddLoadedControl(MXmlItem& element, MControl& control, double* scalePair,
                                                   MMultiParameter* bound, MVector2DT<int> position)
{
    // A control that only displays (a meter) stays transparent.
    if (CustomEditorInt(element, "static", 0) != 0)
        control.Set(ControlFlag::MouseTransparent, true);
    // The index is stored in a signed byte, so usable values run from -128 to 127.
    if (element.HasAttribute(MStringT<24>("sortindex")))
        control.SortIndex = static_cast<std::int8_t>(element.GetAttribute().GetInt32());
    MVector2DT<int> const size =
        element.HasAttribute(MStringT<24>("size")) ? CustomEditorPair(element, "size") : control.Size;
    if (bound != nullptr)
    {
        bound->hideOnBypass = CustomEditorInt(element, "hideonbypass", 0) != 0 ? 1 : 0;
        // From here the multiparameter knows the control, which is why the destructor and the GUI
        // switch call DestroyActiveControlsCustom.
        bound->activeControls.Add(&control);
        bound->UpdateGUI(0);
    }
    Item& item = items.Add(Item());
    item.control = &control;
    // Points into the control itself, so the item must not outlive the control; null means that
    // the kind takes no scale.
    item.scale = scalePair;
    item.topLeft = position;
    // The corner is inclusive: position 10 with width 50 ends at 59, and InitializeControl adds
    // the 1 back.
    item.bottomRight = {position.x + size.x - 1, position.y + size.y - 1};
}

void MAudioPlugin::MCustomEditor::SetInitialSize()
{
    MAudioPlugin& plugin = GetPlugin();
    // A fixed-size editor gets its size in InitializeControl instead.
    if (!plugin.resizableEditor)
        return;
    MVector2DT<int> const design = GetDesignSize();
    MVector2DT<int> const natural{CustomEditorNearest(design.x * scale[0]), CustomEditorNearest(design.y * scale[1])};
    MVector2DT<int> size = natural;
    // The saved size is kept without the style's resize factor. It is cut to the screen, brought
    // back to the design's proportion, stored again, and then multiplied by the factor for the
    // actual window.
    if (plugin.pendingWindowWidth > 0)
    {
        MVector2DT<int> saved{plugin.pendingWindowWidth, plugin.pendingWindowHeight};
        MVector2DT<int> const screen = GetScreenSizeDPI();
        // Without a window system there is no screen to keep to.
        if (screen.x > 0 && saved.x > screen.x)
            saved.x = screen.x;
        if (screen.y > 0 && saved.y > screen.y)
            saved.y = screen.y;
        // Cutting one side can break the proportion, so this follows the cuts. For a 1600 x 800
        // design, a saved 1200 x 600 on a screen 1000 wide becomes 1000 x 600 and then 1000 x 500.
        saved = ModifyResize(saved);
        plugin.pendingWindowWidth = saved.x;
        plugin.pendingWindowHeight = saved.y;
        double const factor = CustomEditorResizeFactor(*this);
        size = {CustomEditorNearest(saved.x * factor), CustomEditorNearest(saved.y * factor)};
    }
    SetConstantSize(size);
    Set(WindowFlag::ResizableX, true);
    Set(WindowFlag::ResizableY, true);
    // The window can shrink to half of the natural size, not of the restored one.
    MinimalSize = {natural.x / 2, natural.y / 2};
}

int MAudioPlugin::MCustomEditor::DetectResizability()
{
    return 3;
}

void MAudioPlugin::MCustomEditor::InitializeControl()
{
    MAudioPlugin& plugin = GetPlugin();
    double const factor = CustomEditorResizeFactor(*this);
    // The current size is remembered for the next opening, with the resize factor divided out:
    // 1500 pixels at a factor of 1.5 are kept as 1000. SetInitialSize multiplies it back.
    plugin.pendingWindowWidth = CustomEditorNearest(Size.x / factor);
    plugin.pendingWindowHeight = CustomEditorNearest(Size.y / factor);
    MVector2DT<int> const design = GetDesignSize();
    int width = Size.x;
    // The size is fixed before the base class initializes, and the width for the scale below is
    // taken from the same value.
    if (!plugin.resizableEditor)
    {
        MVector2DT<int> const fixed{CustomEditorNearest(design.x * scale[0]), CustomEditorNearest(design.y * scale[1])};
        SetConstantSize(fixed);
        width = fixed.x;
    }
    MPluginWindow::InitializeControl();
    backgroundTopLeft = {0, 0};
    backgroundBottomRight = {Size.x - 1, Size.y - 1};
    // A window 800 wide over a design 1600 wide gives 0.5: a control at x = 100 and 60 wide lands
    // at 50 and is 30 wide. Without a design width the scale is 1.
    double const s = design.x > 0 ? double(width) / design.x : 1.0;
    // A host may give a size a few pixels off the design's proportion: the
    // picture is stretched to fill it (FillsWindow), and the controls are
    // laid out on it by each axis's own scale.
    double const sy = FillsWindow() && design.y > 0 ? double(Size.y) / design.y : s;
    for (int i = 0; i < items.GetCount(); ++i)
    {
        // The positions are computed from the design rectangle, not from the control's present
        // one, so repeated resizing does not pile up rounding errors.
        Item& item = items[i];
        item.control->Position = {CustomEditorNearest(item.topLeft.x * s), CustomEditorNearest(item.topLeft.y * sy)};
        item.control->SetConstantSize({CustomEditorNearest((item.bottomRight.x - item.topLeft.x + 1) * s),
                                       CustomEditorNearest((item.bottomRight.y - item.topLeft.y + 1) * sy)});
        if (item.scale != nullptr)
        {
            item.scale[0] = s;
            item.scale[1] = sy;
        }
    }
}

bool MAudioPlugin::MCustomEditor::FillsWindow() const
{
    // Stretching both axes freely is kept for a resizable editor with neither a stretched bottom
    // nor a visible bottom colour. In the other cases a single scale serves both axes and spare
    // height goes below the picture.
    return GetPlugin().resizableEditor && bottomStretch == 0 && bottomColor.A == 0;
}

MVector2DT<int> MAudioPlugin::MCustomEditor::ModifyResize(MVector2DT<int> size)
{
    MVector2DT<int> const design = GetDesignSize();
    // The products are formed in 64 bits, as a design size times a window size may exceed an int.
    long long const bw = design.x, bh = design.y;
    if (bw <= 0 || bh <= 0)
        return size;
    // The longer design side leads and the other follows from it. A 1600 x 800 design turns 1000 x
    // 700 into 1000 x 500; an 800 x 1600 design turns 500 x 600 into 300 x 600. A square design
    // follows the width.
    if (bh > bw)
        return {static_cast<int>(bw * size.y / bh), size.y};
    return {size.x, static_cast<int>(bh * size.x / bw)};
}

void MAudioPlugin::MCustomEditor::Paint(MDrawer& drawer)
{
    // Before a picture is loaded, or after it is cleared, the window is filled with opaque black.
    if (background.GetCount() == 0)
    {
        drawer.FillRectangle(MRectT<int>(0, 0, Size.x - 1, Size.y - 1), MColor(0, 0, 0, 255), MColorOp::AlphaBlend);
        return;
    }
    int const width = backgroundBottomRight.x - backgroundTopLeft.x + 1;
    int const height = backgroundBottomRight.y - backgroundTopLeft.y + 1;
    MBitmap* const bitmap = background.GetBitmap(width, 1);
    MVector2DT<int> const design = GetDesignSize();
    if (bitmap == nullptr || width <= 0 || height <= 0 || bitmap->Width <= 0 || bitmap->Height <= 0 || design.y <= 0)
        return;
    int rows = 0;
    // bottomStretch counts rows of the design, whereas the chosen variant may have another height.
    // 20 rows of an 800-high design are 10 rows of a 400-high bitmap; a small positive value still
    // gives at least one row.
    if (bottomStretch != 0)
        rows = std::max(1, static_cast<int>(static_cast<long long>(bottomStretch) * bitmap->Height / design.y));

    // The scaled background is drawn once into the cache and copied pixel
    // for pixel while the rectangle, variant, rows and colour stay. Where
    // the strip below the image is left unpainted the cache ends with the
    // image.
    if (cachedVariant != bitmap || cachedSize.x != width || cachedSize.y != height || cachedRows != rows ||
        cachedColor.GetWord() != bottomColor.GetWord())
    {
        int painted = height;
        bool const fills = FillsWindow();
        // With no strip to draw, the cache is as high as the picture at this width. A 1600 x 800
        // bitmap at width 1000 fills 500 rows, so a window 520 high keeps its last 20 rows
        // unpainted here.
        if (rows == 0 && bottomColor.A == 0 && !fills)
            painted = static_cast<int>(
                std::min<long long>(height, static_cast<long long>(width) * bitmap->Height / bitmap->Width));
        // The cache is marked unusable before it is redrawn, and its key is written after the
        // drawing. If creating or drawing throws in between, the next paint starts over instead of
        // showing a half-made picture.
        cachedVariant = nullptr;
        if (painted <= 0)
            return;
        cache.Create({width, painted});
        MDrawerToMBitmap into(&cache);
        if (fills)
            into.StretchBlt(MRectT<int>(0, 0, width - 1, height - 1), *bitmap,
                            MRectT<int>(0, 0, bitmap->Width - 1, bitmap->Height - 1), 255, MColorOp::Copy);
        else
            into.StretchBltBottomStretch(MRectT<int>(0, 0, width - 1, height - 1), *bitmap, rows, bottomColor, 255,
                                         MColorOp::Copy);
        cachedVariant = bitmap;
        cachedSize = {width, height};
        cachedRows = rows;
        cachedColor = bottomColor;
    }
    // The target rectangle has the cache's own size, so this copy does no scaling.
    drawer.StretchBlt(MRectT<int>(backgroundTopLeft.x, backgroundTopLeft.y, backgroundTopLeft.x + cache.Width - 1,
                                  backgroundTopLeft.y + cache.Height - 1),
                      cache, MRectT<int>(0, 0, cache.Width - 1, cache.Height - 1), 255, MColorOp::Copy);
}

void MAudioPlugin::MCustomEditor::OnSwitchGUIPerform(MOnNotifyParams&)
{
    MAudioPlugin& plugin = GetPlugin();
    MCustomPluginData& data = CustomEditorRoot(plugin);
    // The index may run past the last GUI here; Load takes it modulo "GUICount". With three GUIs,
    // 2 becomes 3 and then 0.
    ++data.guiIndex;
    MXmlItem configuration;
    plugin.LoadGlobalConfiguration(configuration, 0);
    configuration.SetAttribute(MStringT<24>("GUI"), MVariant(static_cast<std::int32_t>(data.guiIndex)));
    // Saved ahead of the rebuild, because Load reads the index from the global configuration and
    // not from data.guiIndex.
    plugin.SaveGlobalConfiguration(configuration);
    // The items and the follow pointer refer to controls that are about to be destroyed, so they
    // go first.
    items.Clear();
    previousFollowable = nullptr;
    MList<MMultiParameter, 0>& multiParameters = plugin.multiParameters;
    for (int i = 0; i < multiParameters.GetCount(); ++i)
        multiParameters[i]->DestroyActiveControlsCustom();
    {
        // The flag is lowered and the views are removed under analyzerLock, so code that holds the
        // lock sees them either complete or gone. The block ends before the controls are
        // destroyed, which keeps the lock short.
        MLockerT<1> lock(data.analyzerLock);
        data.analyzersActive.store(0, std::memory_order_release);
        for (int i = 0; i < MCustomPluginData::AnalyzerCount; ++i)
        {
            // Detach gives up the pointer before the delete, so the slot does not keep the address
            // of a deleted object.
            delete data.analyzers[i].Detach();
            data.tunerViews[i].Clear();
        }
    }
    DestroyControls(0);
    // Load records design rectangles for the new controls, and the Initialize call follows it once
    // they exist. An exception from Load leaves the editor without its old controls, as those are
    // already destroyed.
    Load(nullptr);
    Initialize();
}

namespace
{
// The order editor's "enableparams": one multiparameter number per item
// (";" or "," between them), each item's enable parameter, the editor
// repainting once per parameter when one changes.
void CustomEditorEnableParameters(MXmlItem& element, MCustomOrderEditor& order,
                                  MList<MAudioPlugin::MMultiParameter, 0>& multiParameters)
{
    MStringT<60> text = element.GetAttribute(MStringT<24>("enableparams"), MStringT<60>());
    // The attribute is optional: without it the items get no enable parameters.
    if (text.IsEmpty())
        return;
    text.ReplaceAll(MChar(u','), MChar(u';'));
    MStringList parts;
    text.SplitT(MStringT<60>::CutOffClassificators::SpecificCharacter{MChar(u';')}, parts, MStringT<60>());
    // The entries pair with the items by position, so the counts have to agree: an order of four
    // items needs "5;6;7;8" or "5,6,7,8", not three numbers.
    if (parts.GetCount() != order.GetItemCount())
        throw MException(MStringT<60>("Order has incorrect number of enableparams."));
    for (int k = 0; k < parts.GetCount(); ++k)
    {
        long long const m = CustomEditorNumber(parts[k]);
        // The definition counts multiparameters from 1 and the list from 0, hence m - 1 for both
        // the access and the message.
        if (m < 1 || m > multiParameters.GetCount())
            throw MException(MStringFormatter("Control attached to multiparameter {0} (mp count is {1}).")
                                 .arg(m - 1)
                                 .arg(multiParameters.GetCount())
                                 .GetString());
        MParameter& enable = multiParameters[static_cast<int>(m - 1)]->GetParameter();
        order.EnableParameters.push_back(&enable);
        enable.OnChange.AddAvoidDuplicates(&order, &MControl::OnPerformInvalidate);
    }
}
} // namespace

namespace MCustomEditorBoundKinds
{
using Editor = MAudioPlugin::MCustomEditor;
using Multi = MAudioPlugin::MMultiParameter;

// What a maker of a bound element's control is given: the element, the
// multiparameter it is bound to and what the editor found out about it.
struct Binding
{
    // The references point at the caller's locals and at the element, so a binding is good for the
    // duration of the make call; a control must not keep a pointer to it.
    Editor& editor;
    MXmlItem& element;
    MStringT<60> const& target;
    MVector2DT<int> position;
    MCustomControlWithFollow* previous;
    MList<Multi, 0>& multiParameters;
    Multi& multi;
    Multi::MParameterMultiParameter& parameter;
    MValue* value;
    MBitmapRepository* repository;
    // A meter multiparameter, a stepped parameter, and a meter that fills
    // from the other end (editor modes "Meter down horizontal" and "Meter
    // down").
    bool meter;
    // True when the parameter has a list of values; knobs and sliders then lose their text
    // editing.
    bool stepped;
    bool meterDown;
};

// What a maker made: the control, its scale pair (null: none), whether it
// shows the multiparameter's help, and the knob or slider that the next
// element may follow (null: the one before stays).
struct Made
{
    MControl* control = nullptr;
    double* scalePair = nullptr;
    bool help = true;
    MCustomControlWithFollow* followable = nullptr;
};

// The multiparameter that what ("Control", "XY pad") is attached to by the
// number in spec; MException when there is no such multiparameter.
Multi& AttachedMultiParameter(MList<Multi, 0>& multiParameters, MStringT<60> const& spec, char const* what)
{
    // The number is counted from 1: "3" selects entry 2 of the list. An empty text or one that
    // starts with another character reads as 0 and is refused like a number beyond the count.
    long long const number = CustomEditorNumber(spec);
    if (number < 1 || number > multiParameters.GetCount())
        throw MException(MStringFormatter("{3} attached to multiparameter {0} by specifying '{2}' (mp count is {1}).")
                             .arg(number - 1)
                             .arg(multiParameters.GetCount())
                             .arg(spec)
                             .arg(MStringT<60>(what))
                             .GetString());
    return *multiParameters[static_cast<int>(number - 1)];
}

Made MakeKnob(Binding& b)
{
    auto* made = new MCustomKnob(b.editor, b.target, b.value, 0);
    Made result{made, nullptr, true, made};
    made->LoadCustomDefinition(b.element, b.repository);
    made->UnitsParameter = &b.parameter;
    b.parameter.RegisterEditor(*made);
    if (b.meterDown)
        made->FillerInverted = 1;
    // These settings come after LoadCustomDefinition, so they have the last word over what the
    // definition sets.
    if (b.stepped)
        made->TextEditing = false;
    if (b.meter || CustomEditorInt(b.element, "static", 0) != 0)
        made->Set(MControl::ControlFlag::MouseTransparent, true);
    // The link is made in both directions. previous is null unless the element just before was a
    // knob or slider, in which case the attribute has no effect. A following knob does not show
    // the multiparameter's help.
    if (CustomEditorInt(b.element, "followprevctrl", 0) != 0 && b.previous != nullptr)
    {
        b.previous->Follower = made;
        made->Followed = b.previous;
        result.help = false;
    }
    // InitializeControl writes scale[0] and scale[1] through this pointer, so the pair must keep y
    // directly behind x.
    result.scalePair = &made->ScalePair.x;
    return result;
}

Made MakeSwitch(Binding& b)
{
    auto* made = new MCustomSwitch(b.editor, b.target, b.value, 0);
    made->LoadCustomDefinition(b.element, b.repository);
    b.parameter.RegisterEditor(*made);
    // A trigger has a moment rather than a lasting state, so the switch displays being pressed.
    // With a randomizer attached, the click also runs it.
    if (b.multi.GetMode() == MMultiParameterMode::Trigger)
    {
        made->PressedStateDisplay = 1;
        made->Set(MControl::ControlFlag::ShowPressed, true);
        if (b.multi.randomizer != 0)
            made->OnClick.Add(&b.multi, &Multi::OnClickRandomizer);
    }
    return {made, &made->ScalePair.x};
}

Made MakeMenu(Binding& b)
{
    Multi& multi = b.multi;
    // Asked before InitializeSwitcherList, which is handed switcherValue; afterwards the test
    // could no longer tell whether a list was there already. The answer is passed on to the menu
    // as its last argument.
    bool const owns = multi.switcherValue.Get() == nullptr;
    MValue* const list = multi.InitializeSwitcherList(multi.switcherItems, multi.switcherValue);
    auto* made = new MCustomMenu(b.editor, b.target, list, owns ? 1 : 0);
    made->LoadCustomDefinition(b.element, b.repository);
    // The choice becomes the value before the parameter's own change
    // handling runs: that one brings the list back to the value.
    made->OnChange.Add(&multi, &Multi::OnMultiParameterBankSwitcherChanged);
    // A change from elsewhere (the host, a preset) moves the list before
    // the menu repaints; once per multiparameter however often the
    // editor is built again.
    b.parameter.OnChange.AddAvoidDuplicates(&multi, &Multi::OnSwitcherFollowsValue);
    b.parameter.RegisterEditor(*made);
    return {made, &made->ScalePair.x};
}

Made MakeSlider(Binding& b)
{
    auto* made = new MCustomSlider(b.editor, b.target, b.value, 0);
    made->LoadCustomDefinition(b.element, b.repository);
    b.parameter.RegisterEditor(*made);
    if (b.stepped)
        made->TextEditing = false;
    // A meter displays its value and lets the mouse through, so it cannot be dragged.
    if (b.meter)
        made->Set(MControl::ControlFlag::MouseTransparent, true);
    // A slider does not follow another control here, but the next knob may follow it, hence the
    // last member.
    return {made, &made->ScalePair.x, true, made};
}

Made MakeImage(Binding& b)
{
    auto* made = new MCustomImage(b.editor, b.target);
    made->LoadCustomDefinition(b.element, b.repository);
    b.parameter.RegisterEditor(*made);
    // No scale pair and no help: the editor sets the image's position and size and nothing else.
    return {made, nullptr, false};
}

Made MakeUnits(Binding& b)
{
    auto* made = new MCustomUnitDisplay(b.editor, b.target, b.parameter);
    made->LoadCustomDefinition(b.element, b.repository);
    b.parameter.RegisterEditor(*made);
    return {made, &made->ScalePair.x};
}

Made MakeXYPad(Binding& b)
{
    MList<Multi, 0>& multiParameters = b.multiParameters;
    Multi& multi = b.multi;
    MStringT<60> const second = b.element.GetAttribute(MStringT<24>("target2"), MStringT<60>());
    // The second axis comes from "target2". If the attribute is missing, its empty text reads as 0
    // and the element fails with an exception before the pad is created.
    Multi& y = AttachedMultiParameter(multiParameters, second, "XY pad");
    auto* made = new MCustomXYPad(b.editor, b.target, b.value, y.GetParameter().GetValue());
    int const banks = multi.GetBankCount();
    // The circular form needs a multiparameter in bank mode with its pad option on, at least three
    // banks to form corners, and a further multiparameter after it in the list.
    if (multi.GetMode() == MMultiParameterMode::Banks && banks >= 3 && multi.xyPad != 0 &&
        multi.index + 1 < multiParameters.GetCount())
    {
        made->ConfigureCircularPad(banks);
        // Bounded by both counts, as the pad may have fewer corners than there are banks; a bank
        // past the end of the names is treated as unnamed. Bank 2 without a name shows "C".
        for (int i = 0; i < banks && i < made->GetCornerCount(); ++i)
        {
            MStringT<60> label = i < multi.bankNames.GetCount() ? multi.bankNames[i] : MStringT<60>();
            // An unnamed bank shows its letter, copied into the text (a text
            // made from bytes keeps pointing at them).
            if (label.IsEmpty())
                label = MStringT<60>(MChar(static_cast<unsigned char>('A' + i)));
            made->CornerContents[std::size_t(i)] = MContent(label, MSet<char>(MContent::SingleLineCentred));
        }
    }
    made->LoadCustomDefinition(b.element, b.repository);
    b.parameter.RegisterEditor(*made);
    // One control edits two parameters, so it registers with both of them.
    y.GetParameter().RegisterEditor(*made);
    return {made, &made->ScalePair.x};
}

Made MakeOrder(Binding& b)
{
    auto* made = new MCustomOrderEditor(b.editor, b.target, b.value);
    made->Plugin = &b.editor.GetPlugin();
    made->OnOrderNotify.Add(made, &MControl::OnChangeForward);
    made->LoadCustomDefinition(b.element, b.repository);
    b.parameter.RegisterEditor(*made);
    // Runs after the definition is loaded, because the number of entries is checked against the
    // order's item count.
    CustomEditorEnableParameters(b.element, *made, b.multiParameters);
    return {made, &made->ScalePair.x};
}

Made MakeNeedle(Binding& b)
{
    auto* made = new MNeedle(b.editor, b.target, *b.value);
    // A design position, in place while the definition loads; InitializeControl later replaces it
    // with the scaled one.
    made->Position = b.position;
    made->LoadCustomDefinition(b.element, b.repository);
    b.parameter.RegisterEditor(*made);
    b.parameter.OnChange.Add(made, &MControl::OnPerformActualise);
    return {made, &made->ScalePair.x};
}

Made MakeBarMeter(Binding& b)
{
    Multi& multi = b.multi;
    auto* made = new MBarMeter(b.editor, b.target, 0, 0, MStdFont::Small, 40, 16);
    made->LineSize = CustomEditorInt(b.element, "linesize", 0);
    b.element.GetExistingAttribute(MStringT<24>("size"));
    // AddLoadedControl reads the same attribute for the design rectangle, so the meter has its
    // size already while it is being set up.
    made->Size = CustomEditorPair(b.element, "size");
    // The range the multiparameter keeps following its value, the
    // multiparameter's handler running before the meter's.
    MMultiParameterMeterRange& shown = multi.meterRanges[b.meterDown ? 1 : 0];
    MColor const black(0, 0, 0, 255);
    shown.colour1 = b.element.GetAttributeAsString<MColor>(MStringT<24>("color1"), black);
    shown.colour2 = b.element.GetAttributeAsString<MColor>(MStringT<24>("color2"), black);
    MOnNotifyParams now(nullptr, made);
    // Called once by hand, before the first change arrives, so that the record is current when its
    // threshold is copied below.
    multi.OnMeterRangesChange(now);
    auto range = std::make_unique<MBarMeter::Range2Colors>();
    // Start and value are linked by address and so follow later changes, whereas the threshold and
    // the colours are copied as they are now.
    range->StartStorage = MTypeStorage<double, double>(&shown.start);
    range->ValueStorage = MTypeStorage<double, double>(&shown.value);
    range->Threshold = shown.threshold;
    range->OverrideColor1 = shown.colour1;
    range->OverrideColor2 = shown.colour2;
    // Ranges takes the plain pointer and OwnedRanges the ownership. The order matters: after the
    // move, range is empty and get() would return null.
    made->Ranges.push_back(range.get());
    made->OwnedRanges.push_back(std::move(range));
    b.parameter.OnChange.AddAvoidDuplicates(&multi, &Multi::OnMeterRangesChange);
    b.parameter.OnChange.Add(made, &MControl::OnPerformActualise);
    return {made};
}

Made MakeText(Binding& b)
{
    auto* made = new MCustomText(b.editor, b.target);
    made->LoadCustomDefinition(b.element, b.repository);
    b.parameter.RegisterEditor(*made);
    return {made, &made->ScalePair.x, false};
}

Made MakeSet(Binding& b)
{
    auto* made = new MCustomSet(b.editor, b.target);
    // The set receives the parameter as a pointer and, unlike the other bound kinds with editing,
    // is not registered as an editor.
    made->Parameter = &b.parameter;
    made->LoadCustomDefinition(b.element, b.repository);
    return {made, nullptr, false};
}

// The element kinds bound to a multiparameter ("type"; none: a knob) and
// the makers of their controls.
struct Kind
{
    char const* type;
    Made (*make)(Binding& binding);
};
// A new kind needs a maker and an entry here. The empty type stands for the knob, so an element
// without "type" gets one, while a misspelt type matches no entry.
constexpr Kind Kinds[] = {
    {"", &MakeKnob},         {"switch", &MakeSwitch},  {"menu", &MakeMenu},   {"slider", &MakeSlider},
    {"image", &MakeImage},   {"units", &MakeUnits},    {"xypad", &MakeXYPad}, {"order", &MakeOrder},
    {"needle", &MakeNeedle}, {"meter", &MakeBarMeter}, {"text", &MakeText},   {"set", &MakeSet},
};

// The kind of a type; null for one that has no bound control.
Kind const* FindKind(MStringT<60> const& type)
{
    for (Kind const& kind : Kinds)
        if (CustomEditorTextIs(type, kind.type))
            return &kind;
    return nullptr;
}
} // namespace MCustomEditorBoundKinds

void MAudioPlugin::MCustomEditor::LoadBoundElement(MXmlItem& element, MStringT<60> const& type,
                                                   MStringT<60> const& target, MVector2DT<int> position,
                                                   MCustomControlWithFollow* previous)
{
    using namespace MCustomEditorBoundKinds;
    Kind const* const kind = FindKind(type);
    // An unknown type is passed over without an error, so the rest of the definition still loads.
    if (kind == nullptr)
        return;
    MAudioPlugin& plugin = GetPlugin();
    MList<MMultiParameter, 0>& multiParameters = plugin.multiParameters;
    long long const number = CustomEditorNumber(target);
    MBitmapRepository* const repository = &MGlobalBitmapRepository();
    // The maker's address identifies the kind, which saves comparing the type a second time. An
    // empty target reads as 0 and comes this way.
    if ((number < 1 || number > multiParameters.GetCount()) && kind->make == &MakeText)
    {
        // A text needs no multiparameter: out of range it is a plain label.
        auto* made = new MCustomText(*this, target);
        made->LoadCustomDefinition(element, repository);
        // No multiparameter is passed, so the label is recorded for the layout but joins no
        // activeControls list.
        AddLoadedControl(element, *made, &made->ScalePair.x, nullptr, position);
        return;
    }
    MMultiParameter& multi = AttachedMultiParameter(multiParameters, target, "Control");
    MMultiParameter::MParameterMultiParameter& parameter = multi.GetParameter();
    Binding binding{*this,
                    element,
                    target,
                    position,
                    previous,
                    multiParameters,
                    multi,
                    parameter,
                    parameter.GetValue(),
                    repository,
                    multi.GetMode() == MMultiParameterMode::Meter,
                    parameter.GetParameterValueCount() > 0,
                    multi.editorMode == MMultiParameterEditorMode::MeterDownHorizontal ||
                        multi.editorMode == MMultiParameterEditorMode::MeterDown};
    Made const made = kind->make(binding);
    // LoadElement has already cleared the member, so after a switch or a menu the next element
    // finds nothing to follow.
    if (made.followable != nullptr)
        previousFollowable = made.followable;
    MControl& control = *made.control;

    if (made.help)
    {
        control.Help = multi.GetHelpMessage();
        control.Set(ControlFlag::DocumentSubControls, multi.generateDoc != 0);
    }
    if (CustomEditorInt(element, "hideonbypass", 0) != 0)
    {
        multi.hideOnBypass = 1;
        // AddLoadedControl stores the flag from the same attribute; what is added here is the link
        // to the bypass parameter. Duplicates are avoided because the multiparameter stays while
        // the editor's controls are built again.
        plugin.bypass.OnChange.AddAvoidDuplicates(&multi, &MMultiParameter::OnBypassChange);
    }
    AddLoadedControl(element, control, made.scalePair, &multi, position);
}

void MAudioPlugin::MCustomEditor::OnAB(MOnNotifyParams&)
{
    GetPlugin().CustomPerformAB();
}

void MAudioPlugin::MCustomEditor::OnCopyAB(MOnNotifyParams&)
{
    CopyAB();
}

void MAudioPlugin::MCustomEditor::CopyAB()
{
    try
    {
        // The modifier keys are read when the action runs. Command is tested first, so Command
        // with Option saves and does not load.
        int const buttons = GetButtons();
        // Command (with or without Option) saves a settings file, Option
        // alone loads one.
        if ((buttons & MSystemEventParams::FlagCommand) != 0)
            CopySettings();
        else if ((buttons & MSystemEventParams::FlagOption) != 0)
            PasteSettings();
        else
            GetPlugin().CustomPerformCopyAB();
    }
    catch (MException const& failure)
    {
        // Saving, loading and the plain copy share this handler, so a failed file action ends as a
        // message and not as an exception out of the click.
        MContent content(failure.GetMessage(), MSet<char>(0x18));
        MShowError(this, content, MStringT<60>());
    }
}

void MAudioPlugin::MCustomEditor::OnUndo(MOnNotifyParams&)
{
    GetPlugin().Undo();
}

void MAudioPlugin::MCustomEditor::OnRedo(MOnNotifyParams&)
{
    GetPlugin().Redo();
}

void MAudioPlugin::MCustomEditor::OnWWW(MOnNotifyParams&)
{
    CustomEditorShowingFailure(*this, [this] { WWW(); });
}

void MAudioPlugin::MCustomEditor::OnWWWHelp(MOnNotifyParams&)
{
    CustomEditorShowingFailure(*this, [this] { WWWHelp(); });
}

void MAudioPlugin::MCustomEditor::OnEmail(MOnNotifyParams&)
{
    CustomEditorShowingFailure(*this, [this] { Email(); });
}

void MAudioPlugin::MCustomEditor::WWW()
{
    // The address is an attribute of the definition's root, not of the chosen GUI, so the
    // alternative GUIs share it.
    MFile::ExecuteWWW(CustomEditorText(CustomEditorRoot(GetPlugin()), "www"));
}

void MAudioPlugin::MCustomEditor::WWWHelp()
{
    MXmlItem& root = CustomEditorRoot(GetPlugin());
    MStringT<24> const help("wwwhelp");
    // A definition without a help page of its own opens the general one. The help name is kept in
    // a variable because the test selects the attribute that the read then takes.
    MFile::ExecuteWWW(root.HasAttribute(help) ? root.GetAttribute().GetString() : CustomEditorText(root, "www"));
}

void MAudioPlugin::MCustomEditor::Email()
{
    MAudioPlugin& plugin = GetPlugin();
    MXmlItem& root = CustomEditorRoot(plugin);
    MStringT<24> const email("email");
    // The definition's own address comes first, and the built-in MCompanyEmail is used when it
    // names none.
    MStringT<60> const address =
        root.HasAttribute(email) ? root.GetAttribute().GetString() : MStringT<60>(MCompanyEmail);
    MFile::ExecuteMail(address, plugin.GetPluginID());
}

void MAudioPlugin::MCustomEditor::OnRandom(MOnNotifyParams&)
{
    // Holding Command turns the second argument from 0 to 1; the name is left empty.
    GetPlugin().CustomPerformRandom(MStringT<60>(), (GetButtons() & MSystemEventParams::FlagCommand) != 0 ? 1 : 0);
}

void MAudioPlugin::MCustomEditor::OnPresetPrev(MOnNotifyParams& params)
{
    GetPlugin().CustomLoadPresetPrevNext(-1, params);
}

void MAudioPlugin::MCustomEditor::OnPresetNext(MOnNotifyParams& params)
{
    GetPlugin().CustomLoadPresetPrevNext(1, params);
}

void MAudioPlugin::MCustomEditor::OnPanic(MOnNotifyParams&)
{
    GetPlugin().Panic();
}

void MAudioPlugin::MCustomEditor::OnSwitchGUIHandler(MOnNotifyParams&)
{
    // Held for the handler test and the call, up to the end of the function, so both run under the
    // same event lock.
    MEventSynchronizer lock;
    if (OnSwitchGUI.GetHandlerCount() > 0)
        OnSwitchGUI.Execute(&MEventProcessor::Global, MOnNotifyParams(&MEventProcessor::Global, this));
}

void MAudioPlugin::MCustomEditor::OnOversamplingChange(MOnNotifyParams&)
{
    MAudioPlugin& plugin = GetPlugin();
    // The oversampling choice is stored in the custom data, so without that data there is nothing
    // to apply.
    if (plugin.customPluginData == nullptr)
        return;
    // The stored value is an exponent: 0 gives a factor of 1 and 3 gives 8. The mask keeps the
    // shift count within 0 to 31, as shifting an int by 32 or more is undefined.
    plugin.SetOversamplingFactor(1 << (plugin.customPluginData->oversampling.GetValue() & 31));
    // Comes after the new factor is set, so that the latency is worked out for that factor and not
    // for the old one.
    plugin.SetupAndUpdateLatency();
}
