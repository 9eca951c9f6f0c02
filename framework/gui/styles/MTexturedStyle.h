#pragma once

#include <cstdint>

#include "bitmap/MBitmap.h"
#include "color/MColor.h"
#include "color/MColorOp.h"
#include "containers/MList.h"
#include "containers/MVector2D.h"
#include "drawer/MDrawerEnums.h"
#include "geometry/MRect.h"
#include "styles/MBaseStyle.h"
#include "styles/MTexturedStyleKeywords.h"
#include "text/MString.h"

class MControl;
class MDrawer;
class MXmlItem;

// The style that paints every control from painters described in the XML
// of its style file: for each kind of control a control painter with a
// state painter per control state, each a list of images chosen by the
// size of what is painted and a coloured rectangle over them.
//
// The painters (below) are loaded once when the style is initialised and
// live as long as the style; loading adapts them to the user's settings
// (inverted colours, the five main colours, the zoom), so painting only
// blits, apart from the recolouring by a control's own colour, which each
// image caches. The caption painters, knob skins and control descriptors
// hold control painters and load and paint them with the operations here.
// Everything runs on the GUI thread; nothing is locked.
class MTexturedStyle : public MBaseStyle
{
public:
    // --- Captions ----------------------------------------------------------
    // The caption band of windows, panels and the other containers: its
    // look per control type and caption size, and the text area and button
    // controls the style builds into every captioned control. Defined in
    // styles/MTexturedStyleCaptions.h.
    struct CaptionDescriptor;
    class ControlWithCaptionPainter;
    class ControlCaptionInstance;
    struct CaptionPainterSet;

    // Seven empty caption-capable painters.
    MTexturedStyle();
    ~MTexturedStyle() override;

    // For a caption-capable type and caption 1 to 3 the descriptor's
    // captionheight, plus its topborder unless withoutTopBorder; 0 for
    // every other type or caption value.
    int GetCaptionHeight(MControlType::Enum type, MCaptionType::Enum caption, char withoutTopBorder) override;
    // The small, normal or large descriptor of the type's caption painter;
    // null for caption 0, other values and types without a caption.
    CaptionDescriptor* GetCaptionDescriptor(MControlType::Enum type, MCaptionType::Enum caption);
    // The painter of a caption-capable type (display and editor: the
    // painter designated for them); null for every other type.
    ControlWithCaptionPainter* GetCaptionPainter(MControlType::Enum type);
    // The button control built for a user caption button, or null when
    // the button was never laid out.
    MControl* GetCaptionButtonControl(MControl& control, MCaptionButton& button) override;
    // The first set-up of a control with a caption descriptor builds its
    // caption instance; every set-up lays the caption out again.
    void InitControl(MControl& control) override;
    // Removes the caption button controls, the caption panel and the
    // caption instance of the control.
    void DestroyControl(MControl& control) override;
    // The caption text into the text area of the control's caption.
    void PaintCaptionContent(MControl& control, MDrawer& drawer);
    // A double click on a caption panel: collapses, maximises or shrinks
    // the captioned control.
    void OnCaptionClick(MOnClickParams& params);

    // The painters of "window", "panel", "control", "menu", "edit",
    // "display" and "editor"; owned.
    CaptionPainterSet* CaptionPainters = nullptr;

    // --- Painters ---------------------------------------------------------
    // Every record below is a plain value unless it says what it owns.
    // Attribute names are matched without regard to case; an attribute an
    // element omits is taken from the element that encloses it (the
    // defaults passed to each Load), except where a field says otherwise.

    // How an image and the painter's colours are pulled toward the style's
    // five main colours when loaded, and toward a control's own colour when
    // painted. Read from attributes behind a prefix (empty for painters and
    // images; the knob skin reads "label" and "units" sets).
    struct ColorizationSettings
    {
        // "changecolortomain0".."4": amounts 0..255 for images and the fill
        // colour; "changerectcolortomain0".."4" for the outline colour.
        std::uint8_t changeColorToMain[5] = {0, 0, 0, 0, 0};
        std::uint8_t changeRectColorToMain[5] = {0, 0, 0, 0, 0};
        // "changecolorbycolorize", "changerectcolorbycolorize": the amount
        // (low byte) of the recolouring by the control's colour; 0 or less
        // none. Never inherited: an element without it takes the largest of
        // its amounts toward main colours 0 to 3.
        std::int32_t changeColorByColorize = 0;
        std::int32_t changeRectColorByColorize = 0;
        // "colorizewithsaturation": the main-colour recolouring takes the
        // target's saturation.
        std::uint8_t colorizeWithSaturation = 1;
        // The same flag for the control-colour recolouring: a copy of
        // "colorizewithsaturation", inverted by a non-zero
        // "colorizewithsaturation2".
        std::uint8_t colorizeWithSaturationControl = 1;
        // "colorizewithbrightness": both recolourings move the brightness by
        // colorizationAlgorithm ("colorizationalgorithm").
        std::uint8_t colorizeWithBrightness = 1;
        MColorizationBrightnessAlgorithm::Enum colorizationAlgorithm = MColorizationBrightnessAlgorithm::FullBrightness;

        // Reads prefix + each name above; defaults may be this record.
        void Load(MXmlItem& element, MTexturedStyle& style, ColorizationSettings const& defaults, MStringT<60> prefix);
        // colour pulled toward main colours 0 to 4 in turn by the fill
        // amounts (outline 0) or the outline amounts: each non-zero amount a
        // recolours toward the main colour with alpha (a x (its alpha + 1))
        // >> 8.
        MColor Colorize(MColor colour, MTexturedStyle& style, char outline) const;
    };

    // What an image element reads and hands on to the images inside it.
    struct ImageLoadingDefaults
    {
        ColorizationSettings colorization;
        // "minw", "minh": the smallest rectangle in which the image is
        // chosen; an image raises them to at least twice its corner plus 1.
        std::int32_t minW = 0;
        std::int32_t minH = 0;
        // "hcorner", "vcorner": the nine-slice corner columns and rows, in
        // bitmap pixels.
        std::int32_t hCorner = 0;
        std::int32_t vCorner = 0;
        // "Oversampling": how many times larger than its natural size the
        // image file is. 1 when absent, never inherited.
        std::int32_t oversampling = 1;
        // "hfill" (top and bottom edges), "vfill" (left and right edges),
        // "fill" (the centre, or the whole image without corners).
        MBitmapFill::Enum hFill = MBitmapFill::Stretch;
        MBitmapFill::Enum vFill = MBitmapFill::Stretch;
        MBitmapFill::Enum fill = MBitmapFill::Stretch;

        void Load(MXmlItem& element, MTexturedStyle& style, ImageLoadingDefaults const& defaults);
    };

    // What a painter element reads and hands on: its size and the
    // rectangle it paints over its images.
    struct PainterLoadingDefaults
    {
        // "width", "height": the painter's size, which descriptors size
        // controls by; "minimalsizebycorners" takes it from the images'
        // minimal sizes instead.
        std::int32_t width = 0;
        std::int32_t height = 0;
        std::uint8_t minimalSizeByCorners = 0;
        // "cornersize", "linewidth" of the rectangle.
        std::int32_t cornerSize = 0;
        std::int32_t lineWidth = 1;
        // "op": the colour operation of the images and the rectangle.
        MColorOp::Enum op = MColorOp::AlphaBlend;
        // "alpha": the images' opacity (times the state's).
        std::uint8_t alpha = 255;
        // "color", "rectanglecolor": the fill and outline of the rectangle;
        // alpha 0 paints nothing. With "InvertColors" a colour is
        // brightness-inverted where an element gives it.
        MColor color = MColor(0, 0, 0, 0);
        MColor rectangleColor = MColor(0, 0, 0, 0);
        // "rectangleborderx/y" inset the rectangle on each side,
        // "rectangleofsx/y" move it.
        std::int32_t rectangleBorderX = 0;
        std::int32_t rectangleBorderY = 0;
        std::int32_t rectangleOfsX = 0;
        std::int32_t rectangleOfsY = 0;
        // "gradient": the brightness step 0..255 to the fill's second
        // colour (0 a flat fill), "gradienttype" its direction.
        std::int32_t gradient = 16;
        MGradientType::Enum gradientType = MGradientType::VerticalDouble;
        MCornerType::Enum cornerType = MCornerType::Round;
        // "inversion": how the painter sets its control's inversion flag.
        MControlInversionAlgorithm::Enum inversion = MControlInversionAlgorithm::Automatic;

        void Load(MXmlItem& element, MTexturedStyle& style, PainterLoadingDefaults const& defaults);
    };

    // The values an element hands to the elements inside it.
    struct LoadingDefaults : ImageLoadingDefaults, PainterLoadingDefaults
    {
    };

    // The look of a control in one state: images chosen by the size of the
    // rectangle painted, and a rectangle painted over them. Owns its images.
    // The knob skin sets the filmstrip fields on its own painters before it
    // paints them; they point to values it owns.
    class Painter : public LoadingDefaults
    {
    public:
        // A copy of an image recoloured toward one control colour
        // (compared as its 32-bit word, alpha included). Owns its bitmap.
        struct ColorizedBitmap
        {
            ColorizedBitmap(MColor theColor, MBitmap const& source);
            ColorizedBitmap(ColorizedBitmap const& other);
            ColorizedBitmap& operator=(ColorizedBitmap const&) = delete;

            MColor color;
            MBitmap bitmap;
        };

        // One bitmap of the style's resources with its own resolved image
        // settings. Owns the bitmap and its recoloured copies; a copy
        // duplicates them all.
        struct Image : ImageLoadingDefaults
        {
            Image() = default;
            Image(Image const& other);
            Image& operator=(Image const& other);

            // Reads the element over the image part of defaults (a painter
            // passes itself), then loads, unpacks and adapts the bitmap
            // named by "id". Throws "Could not find required attribute
            // (id)." before anything else without it, and "Cannot find
            // requested resource ({0})." for a packed filmstrip without its
            // alpha item.
            void Load(MXmlItem& element, MTexturedStyle& style, LoadingDefaults const& defaults);
            // The copy recoloured toward z by the painter's settings, most
            // recently used first: found and moved to the front, or made
            // (the list trimmed to 32 first, so it holds at most 33).
            MBitmap& GetColorizedBitmap(MColor z, Painter const& painter);

            MBitmap bitmap;
            MList<ColorizedBitmap, 0> colorizedBitmaps;
        };

        // The built-in defaults, not defined, no images.
        Painter() = default;

        // Loads one state painter from element over defaults: its own
        // attributes, then its "image" children in order, each scaled to
        // the zoom when scaleMode is 1, or when it is 0 and the image has an
        // "Oversampling" above 1 (-1: never); then the painter's metrics are
        // converted when scaleMode is not 0 or an image was scaled, and the
        // painter is finished (Initialize). The oversampling divided out (1
        // when none).
        int Load(MXmlItem& element, MTexturedStyle& style, LoadingDefaults const& defaults, int scaleMode);
        // Size, minimal size and colours from the loaded images; defined.
        void Initialize(MTexturedStyle& style);

        // Paints into rect at the state's opacity: the first image (in list
        // order) whose minimal size fits rect, recoloured by the control's
        // colour when it has one; centred at its own size with stretch 0,
        // else rotated, a filmstrip frame, an arc of one, or a nine-slice;
        // then the rectangle.
        void Paint(MControl& control, MDrawer& drawer, MRectT<int> rect, unsigned char stateAlpha, char stretch);
        // "color" and "rectanglecolor" recoloured by the control's colour.
        void GetColors(MControl& control, MColor& fill, MColor& outline);
        // Sets the control's inversion flag by "inversion"; true for "By
        // the parent" (the caller hands that on), else false.
        bool SetupInversion(MControl& control);

        // 0 until loaded.
        std::int32_t isDefined = 0;
        MList<Image, 0> images;
        // The first image's bitmap size; (1, 1) until an image is loaded.
        MVector2DT<int> imageSize{1, 1};
        // When set, the value 0..1 choosing the frame of a vertical strip of
        // square frames; not owned.
        double const* valuePointer = nullptr;
        // The value at which a painted arc starts; not owned.
        double const* arcStartPointer = nullptr;
        std::uint8_t paintAsArc = 0;
        std::uint8_t paintRotated = 0;
        // Radians left out at each end of a knob's travel.
        double baseAngle = 0.0;

    private:
        void PlaceImage(MDrawer& drawer, MRectT<int> const& rect, Image const& image, MBitmap& bitmap,
                        unsigned char opacity, char stretch);
        void PaintRectangle(MControl& control, MDrawer& drawer, MRectT<int> const& rect, unsigned char stateAlpha);
    };

    // The look of one kind of control: seven state painters with an
    // opacity each, the client border, content offset and default layout
    // border of the kind, and whether a clicked control is drawn inverted.
    // Owns its painters; a copy duplicates every image, bitmap and
    // recoloured copy (the filmstrip pointers are copied as pointers). The
    // base of the caption painters and descriptors.
    class ControlPainter
    {
    public:
        // The state painters, in element order.
        enum StateIndex : int
        {
            Normal = 0,
            Focused = 1,
            Highlighted = 2,
            FocusedHighlighted = 3,
            Clicked = 4,
            ClickedHighlighted = 5,
            Disabled = 6,
            StateCount = 7
        };
        // "normal", "focused", "hl", "focusedhl", "clicked", "clickedhl",
        // "disabled".
        static char const* const StateNames[StateCount];

        // Seven undefined painters with the built-in defaults, every metric
        // and the flag 0, opacities 255.
        ControlPainter() = default;

        // The element's own attributes become the defaults of its seven
        // state children; "normal" is always loaded (an empty one when
        // absent), an absent other state is left undefined and empty. Then
        // the opacities, borders, offsets and flag. scaleMode: 0 for the
        // style's control sections, 1 or -1 where a descriptor asks
        // (Painter::Load). The borders and content offset are converted to
        // the zoom (and divided by it) only when the normal painter's images
        // were oversampled; the default layout border always.
        void Load(MXmlItem& element, MTexturedStyle& style, int scaleMode);
        // Paints the state painter chosen for state (ChoosePainter) at the
        // state's opacity (ChooseAlpha).
        void Paint(MControl& control, MDrawer& drawer, MRectT<int> rect, MControlState::Set state, char stretch);
        // The painter for a state: disabled falls back to normal; clicked
        // (with or without highlight) to the focus and highlight rules;
        // focused to the unfocused rules; highlighted to normal.
        Painter& ChoosePainter(MControlState::Set state);
        // The opacity by the state bits, whichever painter is chosen:
        // "Disabledalpha" when not enabled, else the clicked, focused or
        // plain opacity, each in its highlighted form when highlighted.
        unsigned char ChooseAlpha(MControlState::Set state) const;
        // A quarter turn clockwise for vertical controls, right after
        // loading: every image's bitmap is rotated and its minimal size and
        // corners exchanged (its fills stay); each painter exchanges its
        // minimal size, fills, size, rectangle borders and offsets, and the
        // control painter its border, content offset and layout border.
        void Rotate();

        Painter painters[StateCount];
        // "normalalpha", "Focusedalpha", "HLalpha", "FocusedHLalpha",
        // "Clickedalpha", "ClickedHLalpha", "Disabledalpha".
        std::uint8_t alphas[StateCount] = {255, 255, 255, 255, 255, 255, 255};
        // "borderx", "bordery": the client area's border (2 when loaded
        // without them).
        std::int32_t borderX = 0;
        std::int32_t borderY = 0;
        std::int32_t contentOffsetX = 0;
        std::int32_t contentOffsetY = 0;
        std::int32_t defLayoutBorderX = 0;
        std::int32_t defLayoutBorderY = 0;
        std::uint8_t invertClicked = 0;
    };
};
