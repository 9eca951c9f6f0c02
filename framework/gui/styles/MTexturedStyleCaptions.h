#pragma once

#include <cstdint>

#include "containers/MPtr.h"
#include "containers/MTagSet.h"
#include "controls/MButton.h"
#include "controls/MPanel.h"
#include "styles/MTexturedStyle.h"

// The captions of the textured style. A captioned control (a window, panel,
// control, display, editor, edit field or menu with a caption type) shows
// a band at its top painted by the descriptor of its type and caption
// size; inside the band the style builds real child controls: a caption
// panel holding the text area and a row of buttons, the application's
// user caption buttons first, then collapse, minimise, maximise and close.
// The panel, its text area and the buttons are sub-controls of the
// captioned control and go with its tree; a user caption button's control
// also goes with its MCaptionButton, through the tag the style leaves in
// the button's tags. Whichever of the two goes first, the other forgets it.
// GUI thread only.

// The look of one caption size of a control type: the band's state
// painters (the control painter part) and where the band, the panel and
// the text go. Sizes are pixels of the style's size once loaded.
struct MTexturedStyle::CaptionDescriptor : MTexturedStyle::ControlPainter
{
    // Reads the element; oversampling is the body images' "Oversampling".
    // Above 1 every size is converted to the style's size and divided by
    // it; otherwise the content borders and the image band are converted
    // around the painter's own borders, and the part of the caption below
    // the image band on its own.
    void Load(MXmlItem& element, MTexturedStyle& style, int oversampling);

    // The text is pure white or black by the inversion state.
    std::uint8_t captionTextColorBW = 1;
    MStdFont::Enum captionFont = MStdFont::Normal;
    // The caption's height in the control's layout, and the extra height
    // counted into it unless the caller leaves it out.
    std::int32_t captionHeight = 0;
    std::int32_t topBorder = 0;
    // The band painted with the caption image.
    std::int32_t captionImageHeight = 0;
    // The caption panel's insets inside the band.
    std::int32_t contentTopBorder = 0;
    std::int32_t contentBottomBorder = 0;
    std::int32_t contentLeftBorder = 0;
    std::int32_t contentRightBorder = 0;
    // Moves the caption text down.
    std::int32_t captionTextOffset = 0;
    // The band painted by itself above the body, instead of over it.
    std::uint8_t backgroundUnderCaption = 0;
    // The caption image laid out taller than the band and cut at it, so
    // that its lower edge never shows.
    std::uint8_t paintHighCaption = 1;
    std::uint8_t centerText = 1;
};

// The painter of a control type that may carry a caption: the body (the
// control painter part) and a descriptor per caption size.
class MTexturedStyle::ControlWithCaptionPainter : public MTexturedStyle::ControlPainter
{
public:
    // The body from the child "image", the three descriptors from
    // "smallcaption", "normalcaption" and "largecaption" (absent children
    // give the defaults) at the oversampling of the body's first normal
    // image.
    void Load(MXmlItem& element, MTexturedStyle& style);
    // Empties the body's and the descriptors' painters; the caption fields
    // stay.
    void Clear();
    // The body and, for a caption type 1 to 3, the band and the caption
    // text.
    void Paint(MControl& control, MDrawer& drawer, MTexturedStyle& style, MRectT<int> rect, MControlState::Set state);
    // 1 small, 2 normal, 3 large; null for any other caption type.
    CaptionDescriptor* GetDescriptor(int caption);

    CaptionDescriptor small;
    CaptionDescriptor normal;
    CaptionDescriptor large;
};

// The style's caption-capable painters. Display and Editor point at the
// painter their types use: their own when the style description has the
// element, else Control.
struct MTexturedStyle::CaptionPainterSet
{
    ControlWithCaptionPainter Window;
    ControlWithCaptionPainter Panel;
    ControlWithCaptionPainter Control;
    ControlWithCaptionPainter Menu;
    ControlWithCaptionPainter Edit;
    ControlWithCaptionPainter Display;
    ControlWithCaptionPainter Editor;
    ControlWithCaptionPainter* DisplayPainter = &Control;
    ControlWithCaptionPainter* EditorPainter = &Control;
};

// The caption objects of one captioned control, kept in its tags
// (CaptionTag, owned). Holds the panel and the standard buttons without
// owning them: they are sub-controls of the control and tell the instance
// when they go.
class MTexturedStyle::ControlCaptionInstance : public MTagObject
{
public:
    class MCaptionPanel;
    class MCaptionContentDummy;
    class MCaptionButtonControl;
    class MSpacer;
    class SpecialCaptionButtonTag;

    // The tag of the instance in the captioned control's tags.
    static constexpr std::int32_t CaptionTag = 0x45444343;
    // The tag of SpecialCaptionButtonTag in a user caption button's tags.
    static constexpr std::int32_t ButtonTag = 0x43425343;
    // User caption-button flags that the caption reads.
    static constexpr std::uint32_t FlagVisible = 0x0001;
    static constexpr std::uint32_t FlagEnabled = 0x0002;
    static constexpr std::uint32_t FlagNoBackground = 0x0008;
    static constexpr std::uint32_t FlagEnabledWhileActive = 0x0010;
    static constexpr std::uint32_t FlagSwitch = 0x0020;
    static constexpr std::uint32_t FlagAutoMinimalSize = 0x0100;
    static constexpr std::uint32_t FlagAllowUpperCase = 0x0200;
    static constexpr std::uint32_t FlagSpacer = 0x0400;
    static constexpr std::uint32_t FlagUnswitchable = 0x0800;
    static constexpr std::uint32_t FlagSwitchedContent = 0x1000;
    static constexpr std::uint32_t FlagAdaptiveContent = 0x2000;
    static constexpr std::uint32_t FlagFullOpacity = 0x4000;

    using ClickHandler = MHandler<MOnClickParams, MEventTarget, MHandlerNoAdditionals>;

    ControlCaptionInstance() = default;
    ~ControlCaptionInstance() override;

    // Lays out the control's caption: hides the panel without a caption
    // type or descriptor; otherwise places the panel in the band, builds
    // its row from scratch (text area, user buttons by order, collapse,
    // minimise, maximise, close) and shows it.
    void Update(MTexturedStyle& style, MControl& control);
    // Hides the slot's button when show is false; shows it (with new
    // content) when it exists; otherwise creates it. A shown button joins
    // the panel's row, followed by its spacer when asked. True when it
    // created the button control.
    char ManageButton(MPtr<MCaptionButtonControl, false>& slot, int show, MTexturedStyle& style,
                      MStringT<60> const& name, MContent content, ClickHandler const& click,
                      ClickHandler const& rightClick, char spacer, MCaptionButton* button);

    MCaptionPanel* panel = nullptr;
    MPtr<MCaptionButtonControl, false> closeButton;
    MPtr<MCaptionButtonControl, false> minimizeButton;
    MPtr<MCaptionButtonControl, false> maximizeButton;
    // Never shown: no help button is built.
    MPtr<MCaptionButtonControl, false> helpButton;
    MPtr<MCaptionButtonControl, false> collapseButton;
    // The buttons the last Update placed in the row.
    int buttonCount = 0;
};

// The caption panel: an overlay child of the captioned control holding the
// text area and the buttons. A left double click runs its OnDblClick at
// once.
class MTexturedStyle::ControlCaptionInstance::MCaptionPanel : public MPanel
{
public:
    MCaptionPanel(MControl& control, CaptionDescriptor& descriptor);
    // Tells the instance that its panel and buttons are gone.
    ~MCaptionPanel() override;

    int Event(MSystemEventParams const& event) override;
    // Adds the left and right content borders.
    void PostProcessMinimalSize(MVector2DT<int>& size) override;

    CaptionDescriptor* descriptor;
    MCaptionContentDummy* content = nullptr;
    ControlCaptionInstance* instance = nullptr;
};

// The text area of the caption: reserves the width of the caption text.
class MTexturedStyle::ControlCaptionInstance::MCaptionContentDummy : public MPanel
{
public:
    MCaptionContentDummy(MCaptionPanel& panel, CaptionDescriptor& descriptor);
    ~MCaptionContentDummy() override;

    // Width of the caption text in the caption font plus 8.
    void GetMinimalClientAreaSize(int& x, int& y) override;
    void InitializeControl() override;

    CaptionDescriptor* descriptor;
};

// A button of the caption row.
class MTexturedStyle::ControlCaptionInstance::MCaptionButtonControl : public MButton
{
public:
    MCaptionButtonControl(MCaptionPanel& panel, MStringT<60> const& name, MContent const& content);
    // Clears the links to it: its caption button's control and the tag
    // that would delete it, and the instance's slot.
    ~MCaptionButtonControl() override;

    MCaptionPanel* panel;
    MSpacer* spacer = nullptr;
    // Set for the control of a user caption button.
    SpecialCaptionButtonTag* tag = nullptr;
    MCaptionButton* captionButton = nullptr;
};

// An empty 8 x 1 control after a caption button.
class MTexturedStyle::ControlCaptionInstance::MSpacer : public MControl
{
public:
    explicit MSpacer(MControl& parent);
    ~MSpacer() override;
    void GetMinimalClientAreaSize(int& x, int& y) override;

    // Set while its button lives; the button clears it when it goes.
    MCaptionButtonControl* button = nullptr;
};

// What a user caption button keeps of its control (ButtonTag in its tags,
// owned): destroying the tag deletes the control.
class MTexturedStyle::ControlCaptionInstance::SpecialCaptionButtonTag : public MTagObject
{
public:
    SpecialCaptionButtonTag() = default;
    ~SpecialCaptionButtonTag() override;

    MPtr<MCaptionButtonControl, false> control;
};
