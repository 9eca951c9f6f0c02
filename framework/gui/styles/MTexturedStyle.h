#pragma once

#include <cstdint>
#include <numbers>

#include "bitmap/MBitmap.h"
#include "color/MColor.h"
#include "color/MColorOp.h"
#include "containers/MList.h"
#include "containers/MVector2D.h"
#include "drawer/MDrawerEnums.h"
#include "geometry/MRect.h"
#include "mask/MAlphaMask.h"
#include "styles/MBaseStyle.h"
#include "styles/MTexturedStyleKeywords.h"
#include "text/MString.h"
#include "xml/MXmlItem.h"

#include <vector>

class MControl;
class MDrawer;
class MKnob;
class MScrollBar;
class MTracker;
class MVTracker;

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
        // Empties every state painter's images and clears its isDefined,
        // and zeroes the borders, content offset, default layout border and
        // invertClicked, before the painter is loaded again. The opacities
        // stay.
        void Clear();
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

    // --- Knob skins and control descriptors -------------------------------
    // The value a tracker is painted without ("not given").
    static constexpr double NoValue = 1.7e308;

    // A knob skin ("knob", "rotator" and their in-control, in-display and
    // in-editor variants): a face driven by the knob's value (a vertical
    // strip of square frames, or one image rotated), a face for knobs whose
    // origin is the middle, an arc of the value, a background, a pointer
    // moved along a circle and a value button beside the face; where the
    // label and the value text go, in which fonts and colours. The face and
    // arc painters point at value and origin, which Paint sets just before
    // they draw; so a skin is never copied. Owns its painters.
    class RotatorDescriptor
    {
    public:
        // Six empty painters, the colorizations neutral.
        RotatorDescriptor() = default;
        RotatorDescriptor(RotatorDescriptor const&) = delete;
        RotatorDescriptor& operator=(RotatorDescriptor const&) = delete;

        // Clears the face, centre face, pointer and value-button painters
        // (ControlPainter::Clear); the arc and background painters and the
        // settings stay.
        void Clear();
        // Reads the skin from its element; rotator only changes the default
        // of "fontlabel" ("large1" for rotators, "bold" for knobs). The face
        // and pointer images are kept at their loaded size, then the face
        // is fitted to the style's size (with "enablemultiimage" only
        // oversampled strips, at 100 % or less); the arc and background
        // follow the style's size.
        void Load(MXmlItem& element, MTexturedStyle& style, char rotator);
        // The side of the face square in pixels: CSY of the face's frame
        // size divided by its "Oversampling" (CSY(0) without a face image).
        int GetFaceSize(MTexturedStyle& style) const;
        // The knob's text area: the band of the face's height across the
        // knob (right of the face with a value button), inset by the knob
        // type's border converted once more.
        MRectT<int> GetClientRect(MTexturedStyle& style, MControl& control);
        // The face square Paint draws in: the face's side, centred in the
        // knob, or at its left with a value button.
        MRectT<int> GetFaceRect(MTexturedStyle& style, MControl& control) const;
        // Paints the whole knob for its value (v 0 and origin 0 without
        // one): background, face (the centre face for an origin of exactly
        // one half), arc, pointer, value button, then the label and value
        // texts into the part of the knob's client rectangle beside the
        // face (the whole rectangle when no ellipsis fits beside it), each
        // cut at its end with an ellipsis where it is wider than its place.
        // The char is not used.
        void Paint(MTexturedStyle& style, MDrawer& drawer, MKnob& knob, char unused, MControlState::Set state);
        // Grows the minimal client size to the value text (with the value-
        // text option, in "fontunits") and the label (in "fontlabel"); the
        // face plays no part.
        void GetKnobMinimalClientAreaSize(MKnob& knob, int& width, int& height);

        // Used only when set (the variants of a skin).
        std::uint8_t enabled = 0;
        ControlPainter face;
        ControlPainter centerFace;
        ControlPainter pointer;
        ControlPainter arc;
        ControlPainter background;
        ControlPainter valueButton;
        // Half the dead angle at the bottom of the knob, in radians.
        double baseAngle = std::numbers::pi / 4;
        // The pointer's distance from the centre over the face's half size.
        double selectorRatio = 0.5;
        std::int32_t valueButtonOffsetX = 0;
        std::int32_t valueButtonOffsetY = 0;
        std::uint8_t hasCenterImage = 0;
        std::uint8_t hasArc = 0;
        std::uint8_t hasBackground = 0;
        std::uint8_t enableValueButton = 0;
        std::uint8_t enablePointer = 0;
        std::uint8_t enableMultiImage = 0;
        // Label and value text centred horizontally.
        std::uint8_t centerText = 1;
        // The label may be drawn in upper case.
        std::uint8_t upperCaseName = 1;
        // The visual ratio and the origin ratio of the knob being painted.
        double value = 0.0;
        double origin = 0.0;
        MStdFont::Enum fontLabel = MStdFont::Bold;
        MStdFont::Enum fontUnits = MStdFont::Normal;
        // The colours of the label ("label..." attributes) and the value
        // text ("units...").
        ColorizationSettings labelColorization;
        ColorizationSettings unitsColorization;
        std::uint8_t valueAlpha = 255;
        std::int32_t valueLightness = 0;
    };

    // A tracker or progress bar ("tracker", "vtracker", "progressbar"): the
    // track, the selected span over it, an optional value button at the end
    // and an optional pointer, and the geometry that maps values to
    // positions along the track, which painting and GetTrackerRatio share.
    // Painter sizes are the normal state's "width" and "height" (square for
    // a filmstrip painter). Owns its painters.
    struct TrackerDescriptor
    {
        TrackerDescriptor() = default;
        // The vertical tracker's.
        explicit TrackerDescriptor(std::uint8_t isVertical) : vertical(isVertical) {}

        // Clears the four painters; the settings stay.
        void Clear();
        void Load(MXmlItem& element, MTexturedStyle& style);
        // For the control's rect (the track's on return): the pointer's
        // size, the value button's rectangle (empty without one: a
        // horizontal one only where 1.3 times its width fits) and the value
        // range start and end along the track (for vertical trackers start
        // is the bottom).
        void GetValuePositionRange(MControl& control, MRectT<int>& rect, MVector2DT<int>& pointerSize,
                                   MRectT<int>& valueButtonRect, int& start, int& end, char withValueButton);
        // Paints for two value ratios (NoValue: not given; others are held
        // to 0..1): the value button, the track outside the selected span
        // (all of it with "selectoroverlay"), the selector over the span,
        // then the control's own Paint and a pointer per value. Whether the
        // caller still paints the control's content: true without a pointer
        // and for progress bars, which never draw one.
        char Paint(MControl& control, MDrawer& drawer, double first, double second, MRectT<int> rect,
                   MControlState::Set state, char withValueButton);

        // Set by the owner for the vertical tracker.
        std::uint8_t vertical = 0;
        ControlPainter track;
        ControlPainter selector;
        ControlPainter valueButton;
        ControlPainter pointer;
        std::int32_t selectorOverlay = 0;
        // Insets of the value range at both ends of the track.
        std::int32_t borderSize = 0;
        std::int32_t valueBorderSize = 0;
        // The pointer may be widened along and stretched across the track.
        std::int32_t resizePointerX = 1;
        std::int32_t resizePointerY = 1;
        std::uint8_t enableValueButton = 0;
        std::uint8_t enablePointer = 0;
    };

    // A push or caption button ("button", "captionbutton"): its painter,
    // and how far its content moves while it is pressed.
    struct ButtonDescriptor
    {
        void Clear();
        void Load(MXmlItem& element, MTexturedStyle& style);

        ControlPainter image;
        // "contentmovex", "contentmovey" (pixels, 0 by default).
        std::int32_t contentMoveX = 0;
        std::int32_t contentMoveY = 0;
    };

    // A check box or radio button ("checkbox", "radiobutton"): the box and
    // the three marks.
    struct CheckBoxDescriptor
    {
        void Clear();
        // The control type is not used.
        void Load(MXmlItem& element, MTexturedStyle& style, MControlType::Enum type);

        ControlPainter box;
        ControlPainter on;
        ControlPainter off;
        ControlPainter grayed;
        // "contentspace": between the mark and the text.
        std::int32_t contentSpace = 2;
    };

    // The check marks inside list and tree items ("controlcheckbox"): three
    // masks painted in the drawer's "shape" colour at alpha.
    struct ControlCheckBoxDescriptor
    {
        MAlphaMask on;
        MAlphaMask off;
        MAlphaMask grayed;
        std::uint8_t alpha = 255;
    };

    // A scroll bar ("hscrollbar", "vscrollbar"): bar and locator, each with
    // a dark form for dark backgrounds (a copy of the normal one when the
    // element gives none), the arrow-button length and the locator's
    // smallest size in pixels, and the bar's thickness.
    struct ScrollBarDescriptor
    {
        void Clear();
        void Load(MXmlItem& element, MTexturedStyle& style);

        ControlPainter bar;
        ControlPainter locator;
        ControlPainter darkBar;
        ControlPainter darkLocator;
        MVector2DT<int> arrowSize{16, 16};
        MVector2DT<int> locatorMinimalSize{16, 16};
        std::int32_t barSize = 12;
    };

    // A tab set or menu bar ("tabset", "menubar"): the strip, an item and
    // the selected item.
    struct TabSetDescriptor
    {
        void Clear();
        void Load(MXmlItem& element, MTexturedStyle& style);

        ControlPainter image;
        ControlPainter item;
        ControlPainter selectedItem;
    };

    // The style's knob skins and descriptors, loaded by Initialize. The
    // variant pointers name the skin a knob in a control, a display or an
    // editor uses: its own variant when enabled, else the plain skin.
    ButtonDescriptor Button;
    ButtonDescriptor CaptionButton;
    CheckBoxDescriptor RadioButton;
    CheckBoxDescriptor CheckBox;
    TrackerDescriptor Tracker;
    TrackerDescriptor VTracker{1};
    TrackerDescriptor ProgressBar;
    RotatorDescriptor Rotator;
    RotatorDescriptor Knob;
    RotatorDescriptor RotatorInControl;
    RotatorDescriptor RotatorInDisplay;
    RotatorDescriptor RotatorInEditor;
    RotatorDescriptor KnobInControl;
    RotatorDescriptor KnobInDisplay;
    RotatorDescriptor KnobInEditor;
    RotatorDescriptor* RotatorInControlSkin = &Rotator;
    RotatorDescriptor* RotatorInDisplaySkin = &Rotator;
    RotatorDescriptor* RotatorInEditorSkin = &Rotator;
    RotatorDescriptor* KnobInControlSkin = &Knob;
    RotatorDescriptor* KnobInDisplaySkin = &Knob;
    RotatorDescriptor* KnobInEditorSkin = &Knob;
    ScrollBarDescriptor HScrollBar;
    ScrollBarDescriptor VScrollBar;
    TabSetDescriptor TabSet;
    TabSetDescriptor MenuBar;
    ControlCheckBoxDescriptor ControlCheckBox;
    // Item painters of list controls and menus ("selector" over the current
    // item, "selecteditem" under a selected one) and of splitters.
    ControlPainter ListControlSelector;
    ControlPainter ListControlSelectedItem;
    ControlPainter MenuSelector;
    ControlPainter MenuSelectedItem;
    ControlPainter SplitterVImage;
    ControlPainter SplitterHImage;
    // "treecontrol": tree lines in the contrast of "shape", the inset of
    // the expand mark's cross.
    std::uint8_t TreeInvertLineColor = 0;
    std::int32_t TreeParentCrossOffset = 3;

    // --- Style slots of knobs, trackers, scroll bars and items -------------
    // The "rotator" skin for a rotator, the "knob" skin for anything else.
    void GetKnobMinimalClientAreaSize(MKnob& knob, int& x, int& y) override;
    // The face square of the skin the knob is painted with.
    MRectT<int> GetKnobFaceRect(MKnob& knob) override;
    // (position - start) / (end - start) over the tracker's own rectangle
    // (with its value button when shown), held to 0..1; 0 for an empty
    // range. From the horizontal tracker descriptor, which the tracker's
    // painting uses.
    double GetTrackerRatio(MTracker& tracker, int position) override;
    MRectT<int> GetTrackerButtonArea(MTracker& tracker) override;
    MRectT<int> GetVTrackerButtonArea(MVTracker& tracker) override;
    // The scroll bar's own handling with the arrow length of its
    // descriptor (horizontal x, vertical y).
    int ProcessScrollBarMouseEvent(MScrollBar& scrollBar, MSystemEventParams const& event) override;
    bool GetScrollBarCursor(MScrollBar& scrollBar, MVector2DT<int> const& position, MCursor** cursor) override;
    // The check mark of an item (state 3 is on), centred in rect.
    void PaintControlCheck(MControl& control, MDrawer& drawer, MListItemState::Set state,
                           MRectT<int> const& rect) override;
    // A list or menu item: "selecteditem" under a selected one, "selector"
    // over the current one, then the control's inversion for the item; an
    // item neither selected nor current is not painted and the control's
    // inversion is its own again.
    void PaintControlItem(MControl& control, MDrawer& drawer, MRectT<int> const& rect, MListItemState::Set state,
                          char current) override;
    void PaintTreeControlParentCross(MControl& control, MDrawer& drawer, MRectT<int> const& rect, int x, int y,
                                     char open) override;
    void PaintTreeControlLine(MControl& control, MDrawer& drawer, int x1, int y1, int x2, int y2) override;
    void PaintTabSetButton(MControl& control, MDrawer& drawer, MRectT<int> rect, char selected) override;
    // An item of an inactive bar is drawn with the disabled painter.
    void PaintMenuBarItem(MControl& control, MDrawer& drawer, MRectT<int> rect, char selected, char active) override;
    // "vimage" for orientation 2 (vertical), else "himage"; drawn clicked
    // while active.
    void PaintSplitter(MControl& control, MDrawer& drawer, MRectT<int> rect, MOrientation::Enum orientation,
                       char active) override;

    // --- Description, configuration and the per-type table ---------------
    static constexpr char const* ID = "MTexturedStyle";

    // What the style keeps per control type: the client border and content
    // offset in pixels, whether a clicked control is drawn inverted, and
    // the painter of the type (not owned; null for types without one).
    struct ControlTypeEntry
    {
        MVector2DT<int> border{0, 0};
        MVector2DT<int> contentOffset{0, 0};
        std::uint8_t invertClicked = 0;
        ControlPainter* painter = nullptr;
    };

    Info GetInfo() const override;
    // A new, empty textured style.
    MStyle* Duplicate() override;
    // Chooses the style file by the record's "Style" among the listed
    // style files, then "Neon", then the folder's first style file, then
    // its first resource library; throws "No styles are available. Please
    // reinstall the software." when there is none. With a library given
    // by SetResourceLibrary only the base style's keys are taken.
    void LoadConfiguration(MXmlItem& configuration) override;
    // The base style's keys and "Style".
    void SaveConfiguration(MXmlItem& configuration) override;
    // The same "Style" (the system's text equality) and the same base keys.
    bool IsSameConfiguration(MXmlItem& configuration) override;
    // This style at its own scale factor, else one derived style per
    // factor, built on first use and kept; this style when building fails.
    MStyle& GetStyleForWindow(MControl& window) override;
    // The base style, then every control section of the style XML and the
    // control-type table. The derived styles of the previous look are
    // retired, not deleted: windows may still paint with them until
    // StyleUpdated.
    void Initialize(MWindowsModule& module) override;
    // Every window was re-initialised: the retired derived styles go.
    void StyleUpdated() override;
    // A new settings window (MTexturedStyleConfiguration) for parent and
    // this style, not closed when another window becomes active; the caller
    // runs it modally and deletes it.
    MControl* ShowConfiguration(MControl& parent) override;

    // --- Control set-up and background painting ---------------------------
    // Inverted exclusive-or the painting inversion, and for a clicked state
    // also the type's invert-clicked flag.
    bool IsInverted(MControl& control, MControlState::Set state) override;
    // The type's border from the table; the variant plays no part.
    MVector2DT<int> GetBorderSize(MControlType::Enum type, char variant) override;
    void SetupControlClientArea(MControl& control, MRectT<int>& client, MRectT<int>& inner) override;
    MVector2DT<int> GetCollapsedControlSize(MControl& control) override;
    MVector2DT<int> ClientAreaSizeToSize(MControl& control, MVector2DT<int> client, int variant) override;
    void PreparePainting(MControl& control) override;
    // Sets the control's inversion flag from the state painter it will be
    // painted with; controls of types without a painter take their parent's
    // flag, controls that keep their inversion are left alone. What
    // Painter::SetupInversion answers (false when nothing was chosen).
    bool SetupControlInversion(MControl& control);
    bool PaintBackground(MControl& control, MDrawer& drawer) override;
    // The knob skin a rotator or knob is painted with: the variant of its
    // container (control, display, editor), else the plain skin.
    RotatorDescriptor& GetRotatorSkin(MControl& control);
    // A check box's or radio button's box, then its own image for its
    // value or the descriptor's mark beside the text.
    void PaintCheckBoxBackground(MControl& control, MDrawer& drawer, MRectT<int> const& rect, MControlState::Set state);
    // The 25 entries and the default layout borders from the loaded
    // painters (Initialize's last step).
    void BuildControlTypeTable();

    ControlTypeEntry ControlTypes[MControlType::Count];
    // "value" and "selector", and the painters value and selector controls
    // use: their own when the style XML has the element, else the edit
    // painter.
    ControlPainter ValueImage;
    ControlPainter SelectorImage;
    ControlPainter* ValuePainter = nullptr;
    ControlPainter* SelectorPainter = nullptr;
    // The style file in use, without folder and extension.
    MStringT<60> StyleName;
    // The record last given to LoadConfiguration.
    MXmlItem ConfigurationCopy;
    // The screen scale factor this style was built for.
    double DPIFactor = 1.0;
    // Owned: the styles built for other scale factors, and those of a
    // previous look still waiting for StyleUpdated.
    std::vector<MTexturedStyle*> DerivedStyles;
    std::vector<MTexturedStyle*> RetiredStyles;

    // The control's inversion for an item painted by painter: Painter::
    // SetupInversion, and back to the control's own setting for "By the
    // parent".
    static void SetupItemInversion(MControl& control, Painter& painter);
    // The control's inversion flag back to its own setting (the one the
    // paint pass keeps for it).
    static void RestoreInversion(MControl& control);
};
