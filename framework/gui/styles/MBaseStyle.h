#pragma once

#include <cstdint>

#include "bitmap/MBitmap.h"
#include "containers/MArray.h"
#include "fonts/MFont.h"
#include "mask/MAlphaMask.h"
#include "core/MCursor.h"
#include "core/MStyle.h"

// The concrete base of every style: the style file it reads (a resource
// library; the built-in one is the "mstyle" item of the program's embedded
// resources), the user's settings record, and the resources and answers
// built from both: the standard icons, bitmaps, fonts, cursors and colours,
// the 50 metrics, the size conversion and the geometry of a control's frame,
// caption band and client area. A derived style supplies the frame measures
// (GetBorderSize, GetCaptionHeight) and the painting.
//
// A style is constructed empty, gets its library (Load, SetResourceLibrary,
// or the built-in one through LoadDefaults), its settings
// (LoadConfiguration) and is then initialised; Initialize may run again
// after new settings. The style owns the library and every object its
// queries hand out; those stay where they are for the style's lifetime.
// Icons and cursors are loaded on first use. GUI thread only: nothing here
// is locked (the reference count of MStyle is the only shared state).
class MBaseStyle : public MStyle
{
public:
    // What a control type's text looks like: the opacity of its shadow.
    struct ContentRenderParams
    {
        // The low byte of "textshadowalpha", 0 without it.
        void Load(MXmlItem& item);
        std::uint8_t TextShadowAlpha = 0;
    };

    // One built-in icon: the zlib-compressed "MASK" stream (26 x 26 in
    // Icons26, 13 x 13 in Icons13).
    struct IconEntry
    {
        long long Length = 0;
        unsigned char const* Data = nullptr;
    };
    // One built-in cursor: the hot spot in image pixels and the
    // zlib-compressed 64 x 64 TGA of its picture, drawn at twice the screen
    // resolution.
    struct CursorEntry
    {
        std::int32_t HotSpotX = 0;
        std::int32_t HotSpotY = 0;
        long long Length = 0;
        unsigned char const* Data = nullptr;
    };
    // The built-in tables, in standard icon and cursor order (138, 138 and
    // 16 entries), drawn at build time and embedded in the library. Built
    // on first use; an entry whose data is missing has Length 0.
    static IconEntry const* Icons26();
    static IconEntry const* Icons13();
    static CursorEntry const* CursorBuffers();

    MBaseStyle();
    // Deletes the library, then the bitmaps, icons, fonts and cursors.
    ~MBaseStyle() override;

    // --- The style file -----------------------------------------------------
    // Replaces the library by one read from the stream; on failure the
    // style has none and the exception passes.
    void Load(MStream& stream) override;
    void Save(MStream& stream) override;
    // Takes over the heap library and sets the library-given flag.
    void SetResourceLibrary(MResourceLibrary& library) override;
    // The library; throws "Style resources have not been loaded." when
    // there is none.
    MResourceLibrary& GetResources();
    bool HasResourceLibrary() const { return Resources != nullptr; }
    bool IsResourceLibraryGiven() const { return LibraryGiven; }
    // The resource folder when set, else the folder of the GUI module's
    // file (of the shared object holding the framework, before Initialize).
    MStringT<60> GetResourcePath() override;
    // Appends the style files ("mstyle") of GetResourcePath, sorts the whole
    // list and leaves each entry as its file name without folder and
    // extension.
    void GetResourceList(MStringList& list) override;
    // The square of the knob's height at its left (GetHeightSquare): a
    // style without knob artwork.
    MRectT<int> GetKnobFaceRect(MKnob& knob) override;
    // Loads the built-in style; when it cannot be read, LoadConfiguration
    // with an empty record instead (which here ends in the no-library
    // exception).
    void LoadDefaults();

    // --- The configuration record -------------------------------------------
    // Resize, ColorScheme, the colour scheme folded in, InvertColors,
    // EnableUpperCase and the MainColor keys written into the library root;
    // Initialize makes them take effect. Needs the library.
    void LoadConfiguration(MXmlItem& configuration) override;
    // The configured main colours, InvertColors, EnableUpperCase, the
    // settled Resize and ColorScheme (when not negative). Needs the library.
    void SaveConfiguration(MXmlItem& configuration) override;
    // Whether the style already shows the record: the same settled Resize,
    // and, with the record's colour scheme folded in, the same flags and
    // the same main colours for the MainColor keys the record has. The
    // record itself is not changed.
    bool IsSameConfiguration(MXmlItem& configuration) override;
    // The five main colours of an item: MainColor0 to MainColor4, absent
    // ones opaque grey (127, 127, 127) and colour 4 colour 3 made
    // transparent.
    static void LoadMainColors(MXmlItem& item, MArray<MColor, 5, 0>& colors);
    // With "SetDefaultColors" non-zero and a "ColorScheme", merges the
    // colour scheme of that number of the record's "Style" ("Neon" when
    // empty) into the record; when the scheme cannot be had, removes
    // "InvertColors" and the MainColor keys instead. Reads the colour-scheme
    // store (disk I/O).
    static void PreProcessConfiguration(MXmlItem& configuration);
    // PreProcessConfiguration, then "SetDefaultColors" is removed: the
    // record asks for the same look and needs no further reading. For
    // callers that compare records under a lock (the style registry):
    // resolve a copy first, then compare without I/O.
    static void ResolveColorScheme(MXmlItem& configuration);
    // The user's size setting as the style takes it: a finite value from 0.1
    // to 10, anything else (a number too large or too small, infinite, not a
    // number) the default 1.
    static double AcceptedResize(double resize);

    // --- Building the look ----------------------------------------------------
    // Builds everything from the library root, in this order: the module,
    // the flags, the main colours (inverted when asked), the resize, the
    // metrics, the icon size, the standard bitmaps, the fonts, the text and
    // shape colours, the standard colours, the state alphas and the content
    // render parameters. Throws "Could not find required subitem ({0})."
    // for a missing "fonts" or font element and "No fonts are available on
    // the system." when no font can be had; the style is then partly built.
    void Initialize(MWindowsModule& module) override;
    // A standard-size image item: TGA, else JPEG (whose exception passes),
    // else 1 x 1 transparent; resampled with resize only at a factor below
    // 1 or from 1.5 on.
    void LoadStyleBitmap(MBitmap& bitmap, MStringT<60> const& name, char resize);
    // A mask item; a missing or unreadable one gives the empty mask; with
    // resize always resampled.
    void LoadStyleAlphaMask(MAlphaMask& mask, MStringT<60> const& name, char resize);
    // The size of a font element: with a "height", height = "height" x
    // scale and width = "width" x scale (the height when below 1), both
    // converted to the style's size; nothing without a "height".
    void LoadFontDimensions(MXmlItem& item, float scale, float& width, float& height);

    // --- Queries ----------------------------------------------------------------
    MAlphaMask& GetIcon(MStdIcon::Enum icon, MControl* control, MControlState::Set state) override;
    MBitmap& GetBitmap(MStdBitmap::Enum bitmap, MControl* control, MControlState::Set state) override;
    MFont& GetFont(MStdFont::Enum font, MControl* control, MControlState::Set state) override;
    MCursor& GetCursor(MStdCursor::Enum cursor, MControl* control, MControlState::Set state) override;
    MColor GetColor(MStdColor::Enum color, MControl* control, MControlState::Set state) override;
    // Main colour 4 at half its alpha (rounded up).
    MColor GetInactiveColor(MControl* control) override;
    // The alpha by the state; then, on a light drawing, a dark colour
    // brightened to value 255, on a dark drawing a bright colour darkened to
    // value 96 (saturation at most 128 in both).
    MColor AdjustColor(MColor color, MControl* control, MControlState::Set state) override;
    int GetMetrics(MStyleMetrics::Enum metric) override;
    unsigned char GetTextShadowAlpha(MControl& control) override;
    // Unchanged within 0.01 of factor 1.0, else times the resize factor,
    // rounded to the nearest integer, halves to even.
    int ConvertStandardX(int x) override;
    int ConvertStandardY(int y) override;
    double GetResizeFactor() override;

    // The colour of a value button, of a selector's marks and of a bar
    // meter's bars, from the control's shape colour, its colorize and alpha
    // amounts (negative: the style's metric) and its colorize colour: the
    // rules of GetValueButtonColor, GetSelectorColor and GetBarMeterColor,
    // which the value controls reach with their own fields.
    MColor ComputeValueButtonColor(MColor shape, int colorize, int alpha, MColor colorizeColor);
    MColor ComputeSelectorColor(MColor shape, int colorize, int alpha, MColor colorizeColor);
    MColor ComputeBarMeterColor(MColor shape);
    // Those rules on the control's own "shape" colour (MControl::GetColor)
    // and colorize colour. A value control has no amounts of its own, so
    // both come from the metrics; a selector brings its selection amounts.
    MColor GetValueButtonColor(MControlValue& control) override;
    MColor GetSelectorColor(MSelector& selector) override;
    MColor GetBarMeterColor(MControl& meter) override;

    // --- Geometry -------------------------------------------------------------
    // The frame is the window frame (metrics WindowBorderSizeX/Y) for a
    // top-level window, else GetBorderSize(type, 0).
    void FinishClientRectangle(MControl& control, MRectT<int>& client) override;
    int GetSizeFromClientSize(MControl& control, char vertical, int size) override;
    int GetClientSizeFromSize(MControl& control, char vertical, int size) override;
    void SetupControlClientArea(MControl& control, MRectT<int>& client, MRectT<int>& inner) override;
    bool IsInsideControlCaption(MControl& control, MVector2DT<int> const& point) override;
    MVector2DT<int> GetMinimalClientSize(MControl& control) override;
    MVector2DT<int> GetDefaultLayoutBorder(MControl& control) override;
    MVector2DT<int> GetCollapsedControlSize(MControl& control) override;
    void SetMinimalSizeAfterCollapse(MControl& control) override;
    MControl* GetCaptionButtonControl(MControl& control, MCaptionButton& button) override;
    MVector2DT<int> ClientAreaSizeToSize(MControl& control, MVector2DT<int> client, int variant) override;

    // --- Hooks (nothing here) ---------------------------------------------
    void InitControl(MControl& control) override;
    int Event(MControl& control, MSystemEventParams const& event) override;
    void DestroyControl(MControl& control) override;

    // --- What the derived style supplies ------------------------------------
    // The control's inverted flag exclusive-or its painting inversion.
    virtual bool IsInverted(MControl& control, MControlState::Set state);
    // The height of the caption band of a control type and caption type
    // (window: the control is a top-level window).
    virtual int GetCaptionHeight(MControlType::Enum type, MCaptionType::Enum caption, char window) = 0;
    // The frame thickness of a control type on each side.
    virtual MVector2DT<int> GetBorderSize(MControlType::Enum type, char variant) = 0;

    // The state factor: 1 or "disabledalpha" by the enabled bit, times the
    // focused, highlighted and clicked alphas of the bits set.
    double GetStateFactor(MControlState::Set state) const;

    // --- Members, in declaration order --------------------------------------
    MCursor Cursors[MStdCursor::Count];
    MFont Fonts[MStdFont::Count];
    MAlphaMask Icons[MStdIcon::Count];
    MBitmap Bitmaps[MStdBitmap::Count];
    // The standard colours for normal drawing, then for inverted drawing.
    MColor Colors[2 * MStdColor::Count];
    std::int32_t Metrics[MStyleMetrics::Count] = {};
    IconEntry const* IconSource = nullptr;
    MVector2DT<int> IconSize;
    // Disabled, focused, highlighted, clicked.
    float StateAlphas[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    MResourceLibrary* Resources = nullptr;
    bool InvertColors = false;
    bool UpperCase = false;
    // As used (brightness-inverted with InvertColors), and as configured.
    MArray<MColor, 5, 0> MainColors;
    MArray<MColor, 5, 0> ConfiguredMainColors;
    // The user's size setting, and that times the window system's default
    // DPI factor.
    double Resize = 1.0;
    double ResizeFactor = 1.0;
    // The chosen colour scheme; -1 before a record was loaded.
    std::int32_t ColorScheme = -1;
    bool LibraryGiven = false;
    MVector2DT<int> DefaultLayoutBorders[MControlType::Count];
    ContentRenderParams RenderParams[MControlType::Count];

private:
    // The frame of the control (window frame or border(0)).
    MVector2DT<int> GetFrame(MControl& control);
    int CaptionHeightOf(MControl& control, char window);
    MColor ColorizedValueColor(MColor shape, int colorize, int alpha, MColor colorizeColor, bool zeroAlphaCounts);
    void LoadFonts(MXmlItem& root);
    void LoadFont(MFont& font, MXmlItem& element, float scale);
};
