// The caption objects the textured style builds into a captioned control:
// the caption panel with its text area, the row of user and standard
// caption buttons, what a double click on the caption does, and their
// creation and removal when the control starts and stops using the style.
#include "styles/MTexturedStyleCaptions.h"

#include "core/MCaptionButton.h"
#include "core/MControl.h"
#include "core/MControlType.h"
#include "events/MSystemEventParams.h"
#include "fonts/MFont.h"
#include "layouts/MLayoutClient.h"

#include <algorithm>
#include <vector>

using MCaptionInstance = MTexturedStyle::ControlCaptionInstance;

namespace MTexturedStyleCaptionInstance
{
using CF = MControl::ControlFlag;
using WF = MControl::WindowFlag;

// What caption panels and their text areas share: they take part in the
// caption's enabling, are no help roots, keep no state and keep their
// inversion.
void SetupCaptionPart(MControl& part)
{
    part.Set(CF::IgnoreParentEnable, true);
    part.Set(CF::HelpRoot, false);
    part.Set(WF::EnableSaveState, false);
    part.Set(CF::KeepInversion, true);
}

// The caption buttons of control, stably by their order byte. Buttons are
// few: up to 64 are sorted in place on the stack.
template <class F>
void ForEachByOrder(MControl& control, F&& f)
{
    // The pointers are copied out first, so the sort leaves the control's own list in its order
    // and f walks the copy. With 64 buttons the stack array is exactly full; the 65th moves the
    // work to the vector.
    int const count = control.UserCaptionButtons.GetCount();
    MCaptionButton* local[64];
    std::vector<MCaptionButton*> heap;
    MCaptionButton** buttons = local;
    if (count > 64)
    {
        heap.resize(static_cast<std::size_t>(count));
        buttons = heap.data();
    }
    for (int i = 0; i < count; ++i)
        buttons[i] = control.UserCaptionButtons[i];
    // Stability matters because buttons may share an order value. Buttons A, B and C with orders
    // 2, 1 and 2 come out as B, A, C, so A stays ahead of C on each update instead of trading
    // places with it.
    std::stable_sort(buttons, buttons + count,
                     [](MCaptionButton const* a, MCaptionButton const* b) { return a->Order < b->Order; });
    for (int i = 0; i < count; ++i)
        f(*buttons[i]);
}

// Called from a button's destructor so that the instance keeps no pointer to it. The match is by
// address, so a user button, which is held by its tag and not by one of these slots, changes
// nothing here.
void ClearSlot(MCaptionInstance& instance, MCaptionInstance::MCaptionButtonControl const* button)
{
    for (auto* slot : {&instance.closeButton, &instance.minimizeButton, &instance.maximizeButton, &instance.helpButton,
                       &instance.collapseButton})
        if (slot->Get() == button)
            *slot = nullptr;
}

MCaptionInstance::ClickHandler Handler(MControl& control, void (MControl::*member)(MOnNotifyParams&))
{
    return MCaptionInstance::ClickHandler(&control, member);
}
} // namespace MTexturedStyleCaptionInstance

// --- The caption's controls -----------------------------------------------------------

MCaptionInstance::~ControlCaptionInstance() = default;

// The descriptor is borrowed from the style, not copied. Update points both the panel and its text
// area at another one when the control's caption type changes, so the two must be switched
// together.
MCaptionInstance::MCaptionPanel::MCaptionPanel(MControl& control, CaptionDescriptor& theDescriptor)
    : MPanel(control, MStringT<60>("CaptionPanel"), 0), descriptor(&theDescriptor)
{
    using CF = MControl::ControlFlag;
    Set(CF::OverlayControl, true);
    // The caption's switches stay usable while the control's contents are
    // off; the buttons that go with the contents are disabled one by one.
    Set(CF::KeepsEnabledWithContents, true);
    // Kept when the control rebuilds part of its sub-controls: the
    // instance would otherwise hold a panel that is gone.
    Set(CF::KeepOnPartialDestroy, true);
    // Update works out the position and size from the descriptor's borders and image height, so
    // the panel must not size itself.
    Set(CF::AutoSize, false);
    MTexturedStyleCaptionInstance::SetupCaptionPart(*this);
    content = new MCaptionContentDummy(*this, theDescriptor);
}

MCaptionInstance::MCaptionPanel::~MCaptionPanel()
{
    // The buttons go with the panel's sub-controls, after this body: they
    // must not look into the panel or the instance then.
    for (int i = 0; i < SubControls.GetCount(); ++i)
        if (auto* button = dynamic_cast<MCaptionButtonControl*>(SubControls[i]))
            button->panel = nullptr;
    // The instance can outlive its panel when the control rebuilds its sub-controls. Clearing the
    // back pointer is what lets InitControl notice the loss and make a new panel.
    if (instance != nullptr)
    {
        instance->panel = nullptr;
        // The slots have to be emptied here: the buttons die later with a null panel pointer, and
        // their destructor then skips ClearSlot.
        instance->closeButton = instance->minimizeButton = instance->maximizeButton = nullptr;
        instance->helpButton = instance->collapseButton = nullptr;
        instance = nullptr;
    }
}

int MCaptionInstance::MCaptionPanel::Event(MSystemEventParams const& event)
{
    // The double click ends here and is not passed to the base class. The panel names itself as
    // the sender, and OnCaptionClick relies on that to reach the captioned control through the
    // sender's parent.
    if (event.type == MSystemEventParams::LeftDoubleClick)
    {
        MOnClickParams params(nullptr, this, event.pos);
        OnDblClick.ExecuteImmediately(params);
        return 1;
    }
    return MControl::Event(event);
}

void MCaptionInstance::MCaptionPanel::PostProcessMinimalSize(MVector2DT<int>& size)
{
    // Update makes the panel narrower than the control by both side borders, so they are added
    // back to the required width. With borders of 6 and 10, a minimum of 100 becomes 116.
    size.x += descriptor->contentRightBorder + descriptor->contentLeftBorder;
}

MCaptionInstance::MCaptionContentDummy::MCaptionContentDummy(MCaptionPanel& panel, CaptionDescriptor& theDescriptor)
    : MPanel(panel, MStringT<60>("Dummy"), 0), descriptor(&theDescriptor)
{
    LayoutRatio.x = 0;
    MTexturedStyleCaptionInstance::SetupCaptionPart(*this);
}

MCaptionInstance::MCaptionContentDummy::~MCaptionContentDummy() = default;

// The width follows the caption text in the descriptor's font; the height is left as the caller
// passed it. Without a captioned control or a style only the fixed 8 pixels remain.
void MCaptionInstance::MCaptionContentDummy::GetMinimalClientAreaSize(int& x, int&)
{
    int width = 0;
    // The parent is the caption panel, and the panel's parent is the control whose text is shown.
    MControl* const captioned = Parent != nullptr ? Parent->Parent : nullptr;
    MStyle* const style = captioned != nullptr ? captioned->GetWindowStyle() : nullptr;
    if (captioned != nullptr && style != nullptr)
    {
        // The font number is forced into the range of the standard fonts before it is used as an
        // index: -1 becomes 0, and a number past the end becomes the last font.
        int const index = std::clamp(static_cast<int>(descriptor->captionFont), 0, MStdFont::Count - 1);
        MFont& font = style->GetFont(static_cast<MStdFont::Enum>(index), nullptr, 0);
        width = font.GetTextWidth(captioned->GetCaptionText());
    }
    x = width + 8;
}

void MCaptionInstance::MCaptionContentDummy::InitializeControl()
{
    DetectMinimalSize();
    MControl::InitializeControl();
}

MCaptionInstance::MCaptionButtonControl::MCaptionButtonControl(MCaptionPanel& thePanel, MStringT<60> const& name,
                                                               MContent const& content)
    : MButton(thePanel, name, content), panel(&thePanel)
{
}

// A button can be deleted by its tag, with the panel, or on its own. Each object that points back
// at it is therefore unhooked here, and each link is tested because the other side may have gone
// first and cleared it.
MCaptionInstance::MCaptionButtonControl::~MCaptionButtonControl()
{
    // Without this the tag would still hold the pointer and delete the button a second time in its
    // own destructor.
    if (tag != nullptr)
        tag->control = nullptr;
    // The caption button is only reset while it still refers to this control; if it has been given
    // another one, that link stays.
    if (captionButton != nullptr && captionButton->Control == this)
        captionButton->Control = nullptr;
    if (panel != nullptr && panel->instance != nullptr)
        MTexturedStyleCaptionInstance::ClearSlot(*panel->instance, this);
    // Both directions of the link are cut before the delete. Otherwise the spacer's destructor
    // would write into a button that is already being destroyed.
    if (spacer != nullptr)
    {
        MSpacer* const own = spacer;
        spacer = nullptr;
        own->button = nullptr;
        delete own;
    }
}

MCaptionInstance::MSpacer::MSpacer(MControl& parent) : MControl(parent, MStringT<60>())
{
    ControlType = MControlType::Empty;
    MinimalClientSize = {8, 1};
    LayoutRatio = {0, 0};
}

MCaptionInstance::MSpacer::~MSpacer()
{
    // When the spacer goes first, the button forgets it and does not delete it again.
    if (button != nullptr)
        button->spacer = nullptr;
}

void MCaptionInstance::MSpacer::GetMinimalClientAreaSize(int& x, int& y)
{
    x = std::max(x, 8);
    y = std::max(y, 1);
}

// The tag owns the button of a user caption button, so deleting the tag deletes the control. Both
// links are cleared beforehand, which keeps the button's destructor from reaching back into a tag
// that is half gone.
MCaptionInstance::SpecialCaptionButtonTag::~SpecialCaptionButtonTag()
{
    MCaptionButtonControl* const button = control;
    control = nullptr;
    if (button != nullptr)
    {
        button->tag = nullptr;
        delete button;
    }
}

// --- Laying the caption out ---------------------------------------------------------------

char MCaptionInstance::ManageButton(MPtr<MCaptionButtonControl, false>& slot, int show, MTexturedStyle&,
                                    MStringT<60> const& name, MContent content, ClickHandler const& click,
                                    ClickHandler const& rightClick, char spacer, MCaptionButton* button)
{
    using CF = MControl::ControlFlag;
    // A button that is not wanted is hidden and kept, so a later update can show it again with its
    // handlers in place. It is neither added to the row nor counted, and if it was never made,
    // nothing is created.
    if (show == 0)
    {
        if (slot.Get() != nullptr)
            slot->Set(CF::Visible, false);
        return 0;
    }
    char created = 0;
    if (slot.Get() != nullptr)
    {
        // A button that exists gets only new content and visibility. Name, widths, opacity and
        // click handlers are set once at creation; adding the handlers here as well would make one
        // click run them once per past update.
        slot->SetContent(content);
        slot->Set(CF::Visible, true);
    }
    else
    {
        auto* const control = new MCaptionButtonControl(*panel, name, content);
        // The standard buttons pass no caption button, so their flags are 0 and they take the
        // caption button control type.
        std::uint32_t const flags = button != nullptr ? button->Flags : 0;
        if ((flags & FlagNoBackground) != 0)
            control->SetShowBackground(0);
        else
            control->ControlType = MControlType::CaptionButton;
        control->LayoutRatio.x = 0;
        control->Set(CF::TabStop, false);
        if (button != nullptr)
        {
            // Without the full opacity flag the content is drawn at 180 of 255, about 71 percent.
            control->ContentOpacity = (flags & FlagFullOpacity) != 0 ? 255 : 180;
            control->LayoutRatio.x = button->LayoutRatio;
            control->MinimalClientSize.x = button->MinimalWidth;
            control->MaximalSize.x = button->WidthLimit;
            bool const detect = (flags & FlagAutoMinimalSize) != 0;
            control->Set(CF::AutoDetectMinimalWidth, detect);
            control->Set(CF::AutoDetectMinimalHeight, detect);
            control->Set(CF::AllowUpperCase, (flags & FlagAllowUpperCase) != 0);
            if ((flags & FlagAdaptiveContent) != 0)
            {
                control->Options |= MButton::ShowAdaptiveContent;
                control->SetAdaptiveContent(button->AdaptiveContent);
            }
            // The control's pointer and key events reach the caption
            // button's own listeners.
            control->OnSystemEvent.Add(&button->SystemEvent,
                                       &MEvent<MOnSystemEventParams, MHandlerNoAdditionals>::OnEvent);
        }
        control->DetectMinimalSize();
        if (click.target != nullptr)
            control->OnClick.AddHandler(click);
        if (rightClick.target != nullptr)
            control->OnRClick.AddHandler(rightClick);
        slot = control;
        created = 1;
    }
    // The last layout of the panel is taken as the button row. Update has to clear the old layouts
    // and add the new row before it calls this method, or the buttons would land in a stale row.
    MLayoutBase* const row = panel->Layouts.GetCount() > 0 ? panel->Layouts[panel->Layouts.GetCount() - 1] : nullptr;
    MCaptionButtonControl& control = *slot;
    // Kept buttons are added again on each pass, since the row is built anew each time. The order
    // of the calls is the order in the row.
    if (row != nullptr)
        row->Add(control);
    control.Colorize = panel->Colorize;
    // Update reads this count to decide on spacers, so it must grow only for buttons that were put
    // into the row.
    ++buttonCount;
    if (spacer != 0)
    {
        // The spacer is made once and reused. If the button later needs none, the spacer stays
        // allocated and is just not added to the row.
        if (control.spacer == nullptr)
        {
            control.spacer = new MSpacer(*panel);
            control.spacer->button = &control;
        }
        control.spacer->DetectMinimalSize();
        if (row != nullptr)
            row->Add(*control.spacer);
    }
    return created;
}

// Brings an existing caption into line with the control's present state and may run again and
// again: the row is rebuilt, while panel, buttons and tags are reused.
void MCaptionInstance::Update(MTexturedStyle& style, MControl& control)
{
    using CF = MControl::ControlFlag;
    CaptionDescriptor* const d = style.GetCaptionDescriptor(static_cast<MControlType::Enum>(control.ControlType),
                                                            static_cast<MCaptionType::Enum>(control.CaptionType));
    // Losing the caption only hides the panel. The instance stays attached, so a later update with
    // a descriptor can show it again.
    if (control.CaptionType == MCaptionType::None || d == nullptr)
    {
        if (panel != nullptr)
            panel->Set(CF::Visible, false);
        return;
    }
    if (panel == nullptr)
        return;
    // A caption whose size changed measures with its new descriptor.
    panel->descriptor = d;
    panel->content->descriptor = d;

    panel->Position = {d->contentLeftBorder, d->contentTopBorder};
    panel->Colorize = control.Colorize;
    // A collapsed control may be narrower than its minimum, and the caption then uses the minimum.
    // With a size of 40, a minimum of 200 and side borders of 6 and 6, the panel is 188 wide.
    int const width = control.IsCollapsed() ? std::max(control.Size.x, control.MinimalSize.x) : control.Size.x;
    panel->Size = {width - d->contentLeftBorder - d->contentRightBorder,
                   d->captionImageHeight - d->contentTopBorder - d->contentBottomBorder};

    // The old row has to go before the new one is built, or buttons would be listed in two rows.
    panel->ClearLayouts();
    auto* const row = new MLayoutHorizontal(*panel);
    row->Add(*panel->content);
    row->reversed = 1;
    buttonCount = 0;

    MTexturedStyleCaptionInstance::ForEachByOrder(
        control,
        [&](MCaptionButton& b)
        {
            // The tag on the caption button remembers the control made for it, so the next update
            // finds and reuses that control.
            auto* tag = dynamic_cast<SpecialCaptionButtonTag*>(b.Tags.Get(ButtonTag));
            if (tag == nullptr)
            {
                tag = new SpecialCaptionButtonTag;
                if (b.Tags.Attach(ButtonTag, tag, true) < 0)
                {
                    // No free slot: the button is not shown.
                    delete tag;
                    return;
                }
            }
            // The first button gets no spacer, because the count is still 0: three buttons that
            // all ask for one produce two. A user button that is not shown counts too, since it
            // also passes through ManageButton.
            char const spacer = buttonCount > 0 && (b.Flags & FlagSpacer) != 0 ? 1 : 0;
            ManageButton(tag->control, 1, style, b.Name, b.Content,
                         MTexturedStyleCaptionInstance::Handler(control, &MControl::OnCaptionButtonClickHandler),
                         ClickHandler(), spacer, &b);
            // ManageButton has filled the tag's slot by now, so it can be dereferenced. The links
            // set below are the ones the button's destructor undoes.
            MCaptionButtonControl& button = *tag->control;
            button.tag = tag;
            button.captionButton = &b;
            button.GetTagSet().Attach(MCaptionButton::ControlTag, &b, false);
            b.Control = &button;
            button.Help = b.Help;

            std::uint32_t const flags = b.Flags;
            // ManageButton has just made the button visible, so this must come after it to have
            // the last word.
            button.Set(CF::Visible, b.Shown && (flags & FlagVisible) != 0);
            // A button limited to the active state needs both flags and an active control: with
            // both set and the control inactive it is disabled. The caption button's own IsEnabled
            // can still veto the result.
            bool const enabled = (flags & FlagEnabled) != 0 &&
                                 ((flags & FlagEnabledWhileActive) == 0 || control.Has(CF::Active)) && b.IsEnabled();
            button.Set(CF::Enabled, enabled);
            button.Set(CF::SubControlHelpItem, b.SubControlHelpItem);
            bool const isSwitch = (flags & FlagSwitch) != 0;
            // Both switch bits are cleared first so that a button that stopped being a switch
            // loses them. Other option bits, such as the one for adaptive content, survive.
            // Unswitchable is set only together with Switchable.
            button.Options =
                static_cast<std::uint16_t>((button.Options & ~(MButton::Switchable | MButton::Unswitchable)) |
                                           (isSwitch ? MButton::Switchable : 0) |
                                           (isSwitch && (flags & FlagUnswitchable) != 0 ? MButton::Unswitchable : 0));
            button.Colorize = static_cast<std::int32_t>(b.Color.GetWord());
            if (isSwitch)
            {
                if ((flags & FlagSwitchedContent) != 0)
                    button.SetSwitchedContent(b.SwitchedContent);
                else
                    button.DisableSwitchedContent();
                // Repainting is tied to the result of the bind, so an update that leaves the state
                // alone causes no redraw here.
                if (button.BindSwitched(MTypeStorage<char, char>(b.GetSwitchedChar())))
                    button.Invalidate();
            }
            button.SetSecondaryContent(b.SecondaryContent);
            if (button.BindSecondary(MTypeStorage<char, char>(b.SecondaryChar)))
                button.Invalidate();
            if (b.Tags.Find(0) >= 0)
                button.GetTagSet().Attach(0, b.Tags.Get(0), false);
        });

    ClickHandler const right = MTexturedStyleCaptionInstance::Handler(control, &MControl::OnControlCaptionRHandler);
    bool const top = control.IsTopLevel();
    // Bit 1 asks for close, 2 for maximize and 4 for minimize. A value of 5 gives close and
    // minimize without maximize, provided the control is top level and can be minimized.
    std::uint8_t const set = control.CaptionButtons;
    ManageButton(helpButton, 0, style, MStringT<60>(), MContent(), ClickHandler(), right, 0, nullptr);
    // Collapse is the one standard button here that does not require a top level control. The
    // calls from here on fix the order in the row: collapse, minimize, maximize, close, after the
    // user buttons.
    ManageButton(collapseButton, control.IsShowCollapseButton() ? 1 : 0, style, MStringT<60>("Collapse"),
                 MContent(MStdIcon::Collapse, MSet<unsigned char>()),
                 MTexturedStyleCaptionInstance::Handler(control, &MControl::OnCollapseHandler), right, 0, nullptr);
    ManageButton(minimizeButton, (set & 4) != 0 && top && control.IsMinimizable() ? 1 : 0, style,
                 MStringT<60>("Minimize"), MContent(MStdIcon::Minimize, MSet<unsigned char>()),
                 MTexturedStyleCaptionInstance::Handler(control, &MControl::OnMinimizeHandler), right, 0, nullptr);
    ManageButton(maximizeButton, top && (set & 2) != 0 && control.IsResizable(1) ? 1 : 0, style,
                 MStringT<60>("Maximize"), MContent(MStdIcon::FullScreen, MSet<unsigned char>()),
                 MTexturedStyleCaptionInstance::Handler(control, &MControl::OnMaximizeHandler), right, 0, nullptr);
    ManageButton(closeButton, (set & 1) != 0 && top ? 1 : 0, style, MStringT<60>("Close"),
                 MContent(MStdIcon::Close, MSet<unsigned char>()),
                 MTexturedStyleCaptionInstance::Handler(control, &MControl::OnCloseHandler), right, 0, nullptr);
    // The slot may be empty if the button was never needed, or hold a hidden one. The switched
    // state follows the window, so a maximize or restore from elsewhere shows after the next
    // update.
    if (maximizeButton.Get() != nullptr)
    {
        maximizeButton->Options |= MButton::Switchable;
        maximizeButton->SetSwitched(control.IsMaximized() ? 1 : 0);
    }
    panel->Set(CF::Visible, true);
}

// --- The style's hooks ----------------------------------------------------------------------

namespace MTexturedStyleCaptionInstance
{
// A new caption panel for instance: the style hears its double clicks, the
// control the right clicks on its text.
void MakePanel(MTexturedStyle& style, MCaptionInstance& instance, MControl& control,
               MTexturedStyle::CaptionDescriptor& descriptor)
{
    // Called only while the instance has no panel, so the handlers are hooked up once per panel.
    // The pointers between panel and instance are set in both directions, as the panel's
    // destructor and Update depend on them.
    auto* const panel = new MCaptionInstance::MCaptionPanel(control, descriptor);
    panel->instance = &instance;
    instance.panel = panel;
    panel->OnDblClick.Add(&style, &MTexturedStyle::OnCaptionClick);
    panel->content->OnRClick.Add(&control, &MControl::OnControlCaptionRHandler);
}
} // namespace MTexturedStyleCaptionInstance

void MTexturedStyle::InitControl(MControl& control)
{
    CaptionDescriptor* const d = GetCaptionDescriptor(static_cast<MControlType::Enum>(control.ControlType),
                                                      static_cast<MCaptionType::Enum>(control.CaptionType));
    if (auto* instance =
            dynamic_cast<ControlCaptionInstance*>(control.GetTagSet().Get(ControlCaptionInstance::CaptionTag)))
    {
        // The panel went with a rebuild of the control's sub-controls.
        if (instance->panel == nullptr && d != nullptr)
            MTexturedStyleCaptionInstance::MakePanel(*this, *instance, control, *d);
        // This runs even without a descriptor, because Update is what hides a caption that is no
        // longer wanted.
        instance->Update(*this, control);
        return;
    }
    if (d == nullptr)
        return;
    auto* const instance = new ControlCaptionInstance;
    // The instance is attached before the panel is made, so a failure leaves nothing but the
    // instance to delete.
    if (control.GetTagSet().Attach(ControlCaptionInstance::CaptionTag, instance, true) < 0)
    {
        // Every slot of the control's tags is taken: no caption.
        delete instance;
        return;
    }
    MTexturedStyleCaptionInstance::MakePanel(*this, *instance, control, *d);
    instance->Update(*this, control);
}

// Takes the caption down in dependency order: first the user buttons' tags, then the panel, and
// the instance last.
void MTexturedStyle::DestroyControl(MControl& control)
{
    auto* const instance =
        dynamic_cast<ControlCaptionInstance*>(control.GetTagSet().Get(ControlCaptionInstance::CaptionTag));
    if (instance == nullptr)
        return;
    for (int i = control.UserCaptionButtons.GetCount() - 1; i >= 0; --i)
    {
        MCaptionButton& button = *control.UserCaptionButtons[i];
        button.Tags.Remove(ControlCaptionInstance::ButtonTag);
        button.Control = nullptr;
    }
    // The panel's destructor writes into the instance, so the panel must be deleted while the
    // instance is still attached. If the panel has already gone, the pointer is null and the
    // delete does nothing.
    delete instance->panel;
    control.GetTagSet().Remove(ControlCaptionInstance::CaptionTag);
}

// Picks one action by priority: collapse or expand, then maximize or restore, then shrink to the
// minimal size. The sender is the caption panel, and its parent is the control acted on.
void MTexturedStyle::OnCaptionClick(MOnClickParams& params)
{
    MControl* const sender = params.Control;
    MControl* const control = sender != nullptr ? sender->Parent : nullptr;
    if (control == nullptr)
        return;
    // Collapsing wins over maximizing: a collapsable window that could also be maximized only
    // toggles its collapsed state, and controls that are not top level can collapse too.
    if (control->Has(MControl::ControlFlag::Collapsable))
    {
        control->SetCollapsed(MTypeStorage<char, char>(char(control->IsCollapsed() ? 0 : 1)));
        return;
    }
    if (!control->IsTopLevel())
        return;
    // Maximizing needs the maximize bit, a resizable control and no command key. With the key
    // held, or without the bit, the click falls through to the shrinking below.
    if ((control->CaptionButtons & 2) != 0 && control->IsResizable(1) &&
        (control->GetButtons() & MSystemEventParams::FlagCommand) == 0)
    {
        if (control->IsMaximized())
            control->UnMaximize();
        else
            control->Maximize();
        return;
    }
    // A maximized window is restored first, so that the minimal size is applied to the normal
    // window and not to the maximized one.
    if (control->IsMaximized())
        control->UnMaximize();
    control->RedetectMinimalSizeAndSetSizeToMinimum();
    control->Initialize();
}
