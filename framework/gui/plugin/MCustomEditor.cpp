#include "plugin/MCustomEditor.h"

#include <cmath>

#include "color/MColorOp.h"
#include "color/MColorXml.h"
#include "core/MControlType.h"
#include "core/MCustomPluginData.h"
#include "core/MWindows.h"
#include "drawer/MDrawerToMBitmap.h"
#include "geometry/MRect.h"
#include "modulation/MMultiParameter.h"
#include "runtime/MException.h"
#include "styles/MStyle.h"
#include "text/MCharFilter.h"
#include "text/MStringFormatter.h"
#include "windowsystem/MWindowSystem.h"
#include "xml/MXmlItem.h"

namespace
{
// Pixel measures from doubles: nearest, ties to even.
int CustomEditorNearest(double value)
{
    return static_cast<int>(std::nearbyint(value));
}

// The definition's kinds are compared unit for unit ("Lock" is no "lock").
bool CustomEditorTextIs(MStringT<60> const& text, char const* literal)
{
    int i = 0;
    for (; literal[i] != 0; ++i)
        if (i >= text.GetLength() || text[i] != MChar(static_cast<unsigned char>(literal[i])))
            return false;
    return i == text.GetLength();
}

MStringT<60> CustomEditorText(MXmlItem& element, char const* name)
{
    return element.GetAttribute(MStringT<24>(name), MStringT<60>());
}

int CustomEditorInt(MXmlItem& element, char const* name, int absent)
{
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
    for (; i < target.GetLength() && target[i] >= u'0' && target[i] <= u'9'; ++i)
        if (value < (1ll << 40))
            value = value * 10 + (target[i] - u'0');
    return negative ? -value : value;
}

double CustomEditorResizeFactor(MControl& control)
{
    MStyle* const style = control.GetWindowStyle();
    double const factor = style != nullptr ? style->GetResizeFactor() : 1.0;
    return factor > 0.0 && std::isfinite(factor) ? factor : 1.0;
}
} // namespace

MAudioPlugin::MCustomEditor::MCustomEditor(MControl& parent, MStringT<60> const& name, MAudioPlugin& plugin_)
    : MPluginWindow(parent, name, plugin_)
{
    CaptionType = 0;
    OnRClick.Add(this, &MCustomEditor::OnRightClick);
    OnSwitchGUI.Add(this, &MCustomEditor::OnSwitchGUIPerform);
}

MAudioPlugin::MCustomEditor::~MCustomEditor()
{
    MList<MMultiParameter, 0>& multiParameters = GetPlugin().multiParameters;
    for (int i = 0; i < multiParameters.GetCount(); ++i)
        multiParameters[i]->DestroyActiveControlsCustom();
    items.Clear();
    background.Clear();
}

MVector2DT<int> MAudioPlugin::MCustomEditor::GetDesignSize() const
{
    int const count = background.GetCount();
    if (count == 0)
        return {0, 0};
    MBitmapOnDemand const* last = background.GetVariant(count - 1);
    return {last->bitmap.Width, last->bitmap.Height};
}

void MAudioPlugin::MCustomEditor::Load(MXmlItem* definition)
{
    MAudioPlugin& plugin = GetPlugin();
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
    MXmlItem& root = definition != nullptr ? *definition : data;

    // The alternative GUI: "GUI" of the global configuration modulo
    // "GUICount" (a count below 1 counts as 1).
    MXmlItem configuration;
    plugin.LoadGlobalConfiguration(configuration, 0);
    int const guiCount = std::max(1, CustomEditorInt(root, "GUICount", 1));
    int index = CustomEditorInt(configuration, "GUI", 0) % guiCount;
    if (index < 0)
        index += guiCount;
    data.guiIndex = index;
    MStringT<60> childName("GUI");
    childName << MStringT<24>(static_cast<long long>(index));
    MXmlItem* gui = root.GetExistingSubItem(childName);
    if (gui == nullptr)
        gui = &root;

    background.Clear();
    background.LoadGlobal(gui->GetAttribute(MStringT<24>("Background"), MStringT<60>("plugin")), nullptr,
                          MColorizationSettings(), MStringT<60>());
    if (background.GetCount() == 0)
        throw MException(MStringT<60>("Main image is not available."));
    bottomStretch = CustomEditorInt(*gui, "BottomStretch", 0);
    bottomColor = gui->GetAttributeAsString<MColor>(MStringT<24>("BottomColor"), MColor(0, 0, 0, 0));

    ControlType = MControlType::NoBackground;
    Set(WindowFlag::AutoSaveState, false);
    bool const first = scale[0] == 0.0;
    if (first)
    {
        MWindowSystem* const system = MWindows::GetWindowSystem();
        double const dpi = system != nullptr ? system->GetDPIFactor(*this) : 1.0;
        scale[0] = scale[1] = dpi * 0.5;
    }

    UpdateTitleEnableButtonAssociations(plugin.multiParameters);
    for (MXmlItem* element = gui->GetFirstSubItem(); element != nullptr; element = element->GetNext())
        if (CustomEditorTextIs(element->GetName(), "control"))
            LoadElement(*element);
    SortBySortIndex();
    if (first)
        SetInitialSize();
}

void MAudioPlugin::MCustomEditor::LoadElement(MXmlItem& element)
{
    MStringT<60> const type = CustomEditorText(element, "type");
    MStringT<60> const target = CustomEditorText(element, "target");
    try
    {
        MVector2DT<int> const position = CustomEditorPair(element, "pos");
        // Analyzers, tuner views and note buttons take any target; no class
        // of this build makes them yet.
        if (CustomEditorTextIs(type, "analyzer") || CustomEditorTextIs(type, "tuner") ||
            CustomEditorTextIs(type, "generatenote"))
            return;
        if (target.IsEmpty() && !CustomEditorTextIs(type, "text"))
            throw MException(MStringFormatter("Control at position {0} has no target.")
                                 .arg(MStringFormatter("{0.6},{1.6}").arg(position.x).arg(position.y).GetString())
                                 .GetString());
        if (CustomEditorTextIs(type, "lock"))
            return;
        if (CustomEditorIsNumeric(target))
        {
            // A control bound to multiparameter CustomEditorNumber(target) of
            // the kind "type" names; a kind without a class is skipped.
            static_cast<void>(CustomEditorNumber(target));
            return;
        }
        // A keyword: an action button, whatever "type" says; none is made
        // by this build.
    }
    catch (MException const& failure)
    {
        throw MException(MStringFormatter("Error loading control {0} of type {1}.\n\nError: {2}")
                             .arg(target)
                             .arg(type)
                             .arg(failure.GetMessage())
                             .GetString());
    }
}

void MAudioPlugin::MCustomEditor::AddLoadedControl(MXmlItem& element, MControl& control, double* scalePair,
                                                   MMultiParameter* bound, MVector2DT<int> position)
{
    control.Set(ControlFlag::MouseTransparent, CustomEditorInt(element, "static", 0) != 0);
    if (element.HasAttribute(MStringT<24>("sortindex")))
        control.SortIndex = static_cast<std::int8_t>(element.GetAttribute().GetInt32());
    MVector2DT<int> const size =
        element.HasAttribute(MStringT<24>("size")) ? CustomEditorPair(element, "size") : control.Size;
    if (bound != nullptr)
    {
        bound->hideOnBypass = CustomEditorInt(element, "hideonbypass", 0) != 0 ? 1 : 0;
        bound->activeControls.Add(&control);
        bound->UpdateGUI(0);
    }
    Item& item = items.Add(Item());
    item.control = &control;
    item.scale = scalePair;
    item.topLeft = position;
    item.bottomRight = {position.x + size.x - 1, position.y + size.y - 1};
}

void MAudioPlugin::MCustomEditor::SetInitialSize()
{
    MAudioPlugin& plugin = GetPlugin();
    if (!plugin.resizableEditor)
        return;
    MVector2DT<int> const design = GetDesignSize();
    MVector2DT<int> const natural{CustomEditorNearest(design.x * scale[0]), CustomEditorNearest(design.y * scale[1])};
    MVector2DT<int> size = natural;
    if (plugin.pendingWindowWidth > 0)
    {
        MVector2DT<int> saved{plugin.pendingWindowWidth, plugin.pendingWindowHeight};
        MVector2DT<int> const screen = GetScreenSizeDPI();
        // Without a window system there is no screen to keep to.
        if (screen.x > 0 && saved.x > screen.x)
            saved.x = screen.x;
        if (screen.y > 0 && saved.y > screen.y)
            saved.y = screen.y;
        saved = ModifyResize(saved);
        plugin.pendingWindowWidth = saved.x;
        plugin.pendingWindowHeight = saved.y;
        double const factor = CustomEditorResizeFactor(*this);
        size = {CustomEditorNearest(saved.x * factor), CustomEditorNearest(saved.y * factor)};
    }
    SetConstantSize(size);
    Set(WindowFlag::ResizableX, true);
    Set(WindowFlag::ResizableY, true);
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
    plugin.pendingWindowWidth = CustomEditorNearest(Size.x / factor);
    plugin.pendingWindowHeight = CustomEditorNearest(Size.y / factor);
    MVector2DT<int> const design = GetDesignSize();
    int width = Size.x;
    if (!plugin.resizableEditor)
    {
        MVector2DT<int> const fixed{CustomEditorNearest(design.x * scale[0]), CustomEditorNearest(design.y * scale[1])};
        SetConstantSize(fixed);
        width = fixed.x;
    }
    MPluginWindow::InitializeControl();
    backgroundTopLeft = {0, 0};
    backgroundBottomRight = {Size.x - 1, Size.y - 1};
    double const s = design.x > 0 ? double(width) / design.x : 1.0;
    for (int i = 0; i < items.GetCount(); ++i)
    {
        Item& item = items[i];
        item.control->Position = {CustomEditorNearest(item.topLeft.x * s), CustomEditorNearest(item.topLeft.y * s)};
        item.control->SetConstantSize({CustomEditorNearest((item.bottomRight.x - item.topLeft.x + 1) * s),
                                       CustomEditorNearest((item.bottomRight.y - item.topLeft.y + 1) * s)});
        if (item.scale != nullptr)
            item.scale[0] = item.scale[1] = s;
    }
}

MVector2DT<int> MAudioPlugin::MCustomEditor::ModifyResize(MVector2DT<int> size)
{
    MVector2DT<int> const design = GetDesignSize();
    long long const bw = design.x, bh = design.y;
    if (bw <= 0 || bh <= 0)
        return size;
    if (bh > bw)
        return {static_cast<int>(bw * size.y / bh), size.y};
    return {size.x, static_cast<int>(bh * size.x / bw)};
}

void MAudioPlugin::MCustomEditor::Paint(MDrawer& drawer)
{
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
        if (rows == 0 && bottomColor.A == 0)
            painted = static_cast<int>(
                std::min<long long>(height, static_cast<long long>(width) * bitmap->Height / bitmap->Width));
        cachedVariant = nullptr;
        if (painted <= 0)
            return;
        cache.Create({width, painted});
        MDrawerToMBitmap into(&cache);
        into.StretchBltBottomStretch(MRectT<int>(0, 0, width - 1, height - 1), *bitmap, rows, bottomColor, 255,
                                     MColorOp::Copy);
        cachedVariant = bitmap;
        cachedSize = {width, height};
        cachedRows = rows;
        cachedColor = bottomColor;
    }
    drawer.StretchBlt(MRectT<int>(backgroundTopLeft.x, backgroundTopLeft.y, backgroundTopLeft.x + cache.Width - 1,
                                  backgroundTopLeft.y + cache.Height - 1),
                      cache, MRectT<int>(0, 0, cache.Width - 1, cache.Height - 1), 255, MColorOp::Copy);
}

void MAudioPlugin::MCustomEditor::OnRightClick(MOnClickParams&) {}

void MAudioPlugin::MCustomEditor::OnSwitchGUIPerform(MOnNotifyParams&) {}
