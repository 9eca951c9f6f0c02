/*
 * Turns mouse presses, releases and Return into clicks, and paints and stores the switch state
 * those clicks change. Event and PostEvent keep the pushed bits in Options and hand over to the
 * virtual hooks Push, Unpush, PushKey and UnpushKey; the base Unpush and UnpushKey end in Click.
 * Click switches first, then raises OnChange, then OnClick. IsOn reads the state from a shared int
 * when one is set, else from the char behind SwitchedChar, and painting and SaveState follow it.
 * The repeating variant overrides the same hooks to click from the push and a timer instead of the
 * release.
 */
#include "controls/MButton.h"

#include "core/MControlType.h"
#include "drawer/MDrawer.h"
#include "events/MSystemEventParams.h"
#include "windowsystem/MWindowSystem.h"
#include "core/MWindows.h"
#include "xml/MXmlItem.h"

#include <algorithm>

namespace MButtonImpl
{
using Locker = MLockerT<1>;

// Leaves into untouched when the attribute is absent, so a caller can preset it with a fallback.
// HasAttribute must come first: GetAttribute takes no name and yields the attribute just looked
// up.
bool ReadInt(MXmlItem& item, char const* name, int& into)
{
    if (!item.HasAttribute(MStringAndHashT<24>(MStringT<24>(name))))
        return false;
    into = item.GetAttribute().GetInt32();
    return true;
}

void SetBit(std::uint16_t& options, std::uint16_t bit, bool on)
{
    options = static_cast<std::uint16_t>(on ? (options | bit) : (options & ~bit));
}

// Returns whether the pointer in use changed, not whether the value did: storing a new plain value
// while own is already in use returns false. A bound char is used in place and not owned, so it
// must outlive its use here.
bool Bind(MTypeStorage<char, char>& storage, char& own, char*& inUse)
{
    char* const before = inUse;
    if (storage.IsBound())
        inUse = storage.GetVariable();
    else
    {
        own = storage.GetValue();
        inUse = &own;
    }
    return inUse != before;
}

struct PresetRow
{
    char const* text;
    MModalValue::Enum modal;
};
// Indexed directly by Preset::Enum, so the rows must keep the order Ok = 0 to No = 4. Close shares
// Cancel's modal value, so a dialog cannot tell the two apart by its result.
constexpr PresetRow Presets[] = {{"Ok", MModalValue::Ok},
                                 {"Cancel", MModalValue::Cancel},
                                 {"Close", MModalValue::Cancel},
                                 {"Yes", MModalValue::Yes},
                                 {"No", MModalValue::No}};
} // namespace MButtonImpl

MButton::MButton(MControl& parent, MStringT<60> const& id, MContent const& content, ClickHandler handler)
    : MControlWithForwardGenerateDocCallback<MControlContent>(parent, id, content)
{
    Setup();
    if (handler.target != nullptr)
        OnClick.AddHandler(handler);
}

MButton::MButton(MControl& parent, MStringT<60> const& id, MContent const& content, char* switched)
    : MControlWithForwardGenerateDocCallback<MControlContent>(parent, id, content)
{
    Setup();
    BindSwitched(MTypeStorage<char, char>(switched));
}

// Process has no row in the table and keeps ModalValue at None, so its click does not end a modal
// window. Content is assigned after Setup has run, which is why InitContent is called again.
MButton::MButton(MControl& parent, MStringT<60> const& id, Preset::Enum preset)
    : MControlWithForwardGenerateDocCallback<MControlContent>(parent, id, MContent())
{
    Setup();
    if (preset >= Preset::Ok && preset <= Preset::No)
    {
        Content = MContent(MButtonImpl::Presets[preset].text, MSet<char>(24));
        ModalValue = MButtonImpl::Presets[preset].modal;
    }
    else if (preset == Preset::Process)
        Content = MContent(MStringT<60>("Process"), MStdIcon::Process, MSide::Right);
    InitContent(Content);
    MinimalClientSize.y = std::max(MinimalClientSize.y, 24);
}

void MButton::Setup()
{
    ControlType = MControlType::Button;
    Set(ControlFlag::HoverHighlight, true);
    Set(ControlFlag::OwnClick, true);
    InitContent(Content);
}

MButton::~MButton() = default;

void MButton::InitContent(MContent& content)
{
    content.Edit().Alignment = 0;
}

// The order of the tests is the precedence: adaptive, secondary, switched, main. Adaptive content
// must fit in both directions, and needs a drawer to be measured and a positive width, otherwise
// it is passed over. The lock is the one the content setters take, so a content is not read while
// it is being replaced.
MContent MButton::GetContent(MDrawer* drawer, MVector2DT<int> const& size)
{
    MButtonImpl::Locker lock(ContentLock);
    if (size.x > 0 && drawer != nullptr && (Options & ShowAdaptiveContent) != 0 && !AdaptiveContent.IsEmpty())
    {
        int width = 0;
        int height = 0;
        AdaptiveContent.GetSize(*drawer, width, height);
        if (width <= size.x && height <= size.y)
            return AdaptiveContent;
    }
    if (*SecondaryChar != 0)
        return SecondaryContent;
    if (HasSwitchedContent && *SwitchedChar != 0)
        return SwitchedContent;
    return Content;
}

bool MButton::IsOn() const
{
    if (ValueStorage != nullptr)
        return *ValueStorage == SwitchedValue;
    return *SwitchedChar != 0;
}

// The base's pressed bit is dropped first, so that here it means only on or pushed.
MControlState::Set MButton::GetControlState()
{
    MControlState::Set state = MControl::GetControlState();
    state = static_cast<MControlState::Set>(state & ~MControlState::Pressed);
    if (IsOn() || IsPushed())
        state = static_cast<MControlState::Set>(state | MControlState::Pressed);
    return state;
}

void MButton::Reinitialize()
{
    // Before the window's first initialisation there is no layout to redo, so the call does
    // nothing.
    if (Window == nullptr || !Window->Has(ControlFlag::Initialized))
        return;
    // The pass is for the pushed state just changed: it must not clear that
    // state (nor stop a repeater) as an outside re-initialisation does.
    bool const before = keepPushed;
    keepPushed = true;
    if (IsTopLevel())
        FirstInitialize();
    else if (Has(ControlFlag::Visible))
    {
        Invalidate();
        InitializeAllControls();
    }
    // The earlier value is put back rather than false, so a nested call does not end the
    // protection of the outer one.
    keepPushed = before;
}

void MButton::InitializeControl()
{
    MControl::InitializeControl();
    if (!keepPushed)
        Options = static_cast<std::uint16_t>(Options & ~(PushedByMouse | PushedByKey));
}

int MButton::Event(MSystemEventParams const& event)
{
    using E = MSystemEventParams;
    switch (event.type)
    {
    case E::LeftPress:
    case E::LeftDoubleClick:
    {
        std::uint8_t const mods = event.flags & (E::FlagCommand | E::FlagOption | E::FlagShift);
        // A press with exactly Command and Option is taken but does not push; adding Shift makes
        // it an ordinary press again.
        if (mods == (E::FlagCommand | E::FlagOption))
            return 1;
        // The bit is set before Push so that an override, which may click at once, already sees
        // the button as pushed. It is taken back if Push refuses.
        Options |= PushedByMouse;
        if (!Push(event.pos))
            Options = static_cast<std::uint16_t>(Options & ~PushedByMouse);
        Invalidate();
        return 1;
    }
    case E::LeftRelease:
        if ((Options & PushedByMouse) != 0)
        {
            // The bit goes before Unpush because the click may run handlers at once or open a
            // blocking window; by then the button must already look released. A release without a
            // push of this button is only swallowed.
            Options = static_cast<std::uint16_t>(Options & ~PushedByMouse);
            Reinitialize();
            Unpush(event.pos);
        }
        return 1;
    case E::KeyDown:
        if (event.key != E::KeyReturn)
            return MControl::Event(event);
        Options |= PushedByKey;
        Reinitialize();
        PushKey(event.pos);
        return 1;
    case E::KeyUp:
        if (event.key != E::KeyReturn)
            return MControl::Event(event);
        if ((Options & PushedByKey) != 0)
        {
            Options = static_cast<std::uint16_t>(Options & ~PushedByKey);
            Reinitialize();
        }
        UnpushKey(event.pos);
        return 1;
    default:
        return MControl::Event(event);
    }
}

int MButton::PostEvent(MSystemEventParams const& event)
{
    // Return is handled whether or not the DefaultButton bit is set; this method does not look at
    // it. Here PushKey runs before Reinitialize, so a repeater's timer is already running during
    // that pass and survives only because keepPushed is set.
    if (event.key == MSystemEventParams::KeyReturn && event.type == MSystemEventParams::KeyDown)
    {
        PushKey(event.pos);
        Options |= PushedByKey;
        Reinitialize();
        return 1;
    }
    if (event.key == MSystemEventParams::KeyReturn && event.type == MSystemEventParams::KeyUp)
    {
        Options = static_cast<std::uint16_t>(Options & ~PushedByKey);
        Reinitialize();
        UnpushKey(event.pos);
        return 1;
    }
    return IsTopLevel() ? MControl::PostEvent(event) : 0;
}

bool MButton::Push(MVector2DT<int> const&)
{
    return true;
}

void MButton::Unpush(MVector2DT<int> const& pos)
{
    MVector2DT<int> const size = GetEffectiveSize();
    // Moves pos from window to button coordinates. The test is half open: a button at x 100 with
    // width 50 accepts 100 to 149. Letting go outside cancels the click.
    int const x = pos.x - WindowPosition.x;
    int const y = pos.y - WindowPosition.y;
    if (x >= 0 && y >= 0 && x < size.x && y < size.y)
        Click(pos);
}

void MButton::PushKey(MVector2DT<int> const&) {}

// Has no bounds test, as a key press need not have the pointer over the button.
void MButton::UnpushKey(MVector2DT<int> const& pos)
{
    Click(pos);
}

// With shared storage, a click on the button that is already on changes nothing unless
// Unswitchable is set; then the storage gets UnswitchedValue. Example: buttons with switched
// values 0, 1 and 2 share an int holding 0; a click on the second writes 1, which turns the first
// off as well. Without storage the char simply flips between 0 and 1 and Unswitchable plays no
// part.
void MButton::SwitchStep()
{
    if (ValueStorage != nullptr)
    {
        if (*ValueStorage == SwitchedValue)
        {
            if ((Options & Unswitchable) == 0)
                return;
            *ValueStorage = UnswitchedValue;
        }
        else
            *ValueStorage = SwitchedValue;
        Invalidate();
        return;
    }
    *SwitchedChar = *SwitchedChar != 0 ? 0 : 1;
    SwitchedSet = true;
    Invalidate();
}

void MButton::Click(MVector2DT<int> const& pos)
{
    // Switching comes first so that the OnChange and OnClick handlers find the new state.
    if ((Options & Switchable) != 0 && (Options & SwitchOnClick) != 0)
        SwitchStep();
    OnChange.Execute(&MEventProcessor::Global, MOnNotifyParams(&MEventProcessor::Global, this));
    if (ModalValue != MModalValue::None)
    {
        MOnClickParams params(nullptr, this, pos);
        // Run directly instead of queued, so the handlers finish while the modal window is still
        // open.
        OnClick.ExecuteImmediately(params);
        Window->EndModal(ModalValue);
        return;
    }
    // Execute queues under the global event lock and nothing without handlers.
    OnClick.Execute(&MEventProcessor::Global, MOnClickParams(&MEventProcessor::Global, this, pos));
}

int MButton::GetCursor(MVector2DT<int>, MCursor**)
{
    return MStdCursor::Link;
}

bool MButton::PaintBackground(MDrawer& drawer)
{
    if (ControlType != MControlType::NoBackground)
    {
        // The tint is recomputed at each paint, so it follows a shared storage that another button
        // has changed.
        if ((Options & Switchable) != 0 && (Options & Colored) != 0)
            Colorize = static_cast<std::int32_t>((IsOn() ? MColor(0, 255, 0, 255) : MColor(255, 0, 0, 255)).GetWord());
        MControlContent::PaintBackground(drawer);
        return true;
    }
    if (HighlightAlpha == 0)
        return true;
    bool const pressed = (GetControlState() & MControlState::Pressed) != 0;
    // Only the full pressed opacity inverts the content; with a lower one the flag keeps its last
    // value. An override of 0 or 1 then beats the pressed state.
    if (PressedAlpha == 255)
    {
        Set(ControlFlag::PaintInverted, pressed);
        if (InversionOverride == 0 || InversionOverride == 1)
            Set(ControlFlag::PaintInverted, InversionOverride == 1);
    }
    MColor c = drawer.GetColor(MStdColor::Shape);
    // Taken before Contrast replaces the colour, so the opacity still comes from the style's shape
    // colour.
    int const alpha = c.A;
    int a = 0;
    if (pressed)
    {
        if (PressedAlpha == 0)
            return true;
        c = MControlContent::Contrast(c);
        // Opacities multiply as (a + 1) * b >> 8, which keeps 255 * 255 at 255. With all three at
        // 255, a pressed button gets 255, then 230, and stays 230 after the last step; a merely
        // highlighted one gets 30.
        a = ((alpha + 1) * PressedAlpha) >> 8;
        a = (a * 230 + 230) >> 8;
    }
    else if ((MControl::GetControlState() & MControlState::Highlighted) != 0)
        a = ((alpha + 1) * 30) >> 8;
    // With neither state a is 0, and 1 * 255 >> 8 is still 0, so nothing is drawn.
    a = ((a + 1) * HighlightAlpha) >> 8;
    if (a == 0)
        return true;
    c.A = static_cast<std::uint8_t>(a);
    MVector2DT<int> const size = GetEffectiveSize();
    drawer.FillRectangle(MRectT<int>(0, 0, size.x - 1, size.y - 1), c, MColorOp::AlphaBlend);
    return true;
}

void MButton::LoadDefinition(MXmlItem& item)
{
    MControlContent::LoadDefinition(item);
    // The base may just have loaded new content, which needs the button's own data and alignment
    // again.
    InitContent(Content);
    int value = 0;
    // Only the lowest bit counts for these flags: 1 and 3 switch on, 0 and 2 switch off.
    if (MButtonImpl::ReadInt(item, "switchable", value))
        MButtonImpl::SetBit(Options, Switchable, (value & 1) != 0);
    if (MButtonImpl::ReadInt(item, "unswitchable", value))
        MButtonImpl::SetBit(Options, Unswitchable, (value & 1) != 0);
    if (MButtonImpl::ReadInt(item, "buttoncolored", value))
        MButtonImpl::SetBit(Options, Colored, (value & 1) != 0);
    if (MButtonImpl::ReadInt(item, "switched", value) && *SwitchedChar != static_cast<char>(value))
    {
        *SwitchedChar = static_cast<char>(value);
        SwitchedSet = true;
        Invalidate();
    }
    if (MButtonImpl::ReadInt(item, "switchedvalue", value))
        SetSwitchedValue(value);
    if (MButtonImpl::ReadInt(item, "unswitchedvalue", value))
        SetUnswitchedValue(value);
    if (item.HasAttribute(MStringAndHashT<24>(MStringT<24>("modalvalue"))))
        ModalValue = MModalValue::ParseString(MStringT<60>(item.GetAttribute().GetString()));
    if (MButtonImpl::ReadInt(item, "showbackground", value))
        SetShowBackground(value != 0 ? 1 : 0);
    // Definitions may make a default button too.
    if (MButtonImpl::ReadInt(item, "default", value) && value != 0)
        SetDefault();
}

char MButton::SaveState(MXmlItem& item)
{
    char const result = MControl::SaveState(item);
    if (ValueStorage == nullptr && (Options & Switchable) == 0)
        return result;
    // Writes IsOn rather than the raw char, so a button on shared storage saves whether it is the
    // chosen one, not the storage's value.
    item.SetAttribute(MStringAndHashT<24>(MStringT<24>("switched")),
                      MVariant(static_cast<signed char>(IsOn() ? 1 : 0)));
    return 1;
}

void MButton::LoadState(MXmlItem& item)
{
    MControl::LoadState(item);
    if (ValueStorage != nullptr)
    {
        int value = 0;
        MButtonImpl::ReadInt(item, "switched", value);
        // A saved 0 leaves the storage alone, because it says only that this button was off;
        // another button may own the current value.
        if (value != 0)
            SwitchStep();
        return;
    }
    if ((Options & Switchable) == 0)
        return;
    // Preset with the current state, so a missing attribute changes nothing.
    int value = *SwitchedChar != 0 ? 1 : 0;
    MButtonImpl::ReadInt(item, "switched", value);
    if (static_cast<char>(value) != *SwitchedChar)
    {
        *SwitchedChar = static_cast<char>(value);
        SwitchedSet = true;
        Invalidate();
    }
}

// Sets the char only: it raises no OnChange and does not touch a shared storage.
void MButton::SetSwitched(char switched)
{
    if (*SwitchedChar == switched)
        return;
    *SwitchedChar = switched;
    SwitchedSet = true;
    Invalidate();
}

void MButton::SetSwitchedValue(int value)
{
    SwitchedValue = value;
    Invalidate();
}

void MButton::SetUnswitchedValue(int value)
{
    UnswitchedValue = value;
    Invalidate();
}

// The int stays the caller's and must live as long as it is set here. While set, it decides IsOn
// in place of the char; null returns to the char.
void MButton::SetValueStorage(int* storage)
{
    ValueStorage = storage;
    Invalidate();
}

void MButton::SetShowBackground(char show)
{
    ControlType = show != 0 ? MControlType::Button : MControlType::NoBackground;
}

void MButton::SetSwitchedContent(MContent const& content)
{
    {
        MButtonImpl::Locker lock(ContentLock);
        SwitchedContent = content;
        InitContent(SwitchedContent);
        HasSwitchedContent = true;
    }
    Invalidate();
}

void MButton::DisableSwitchedContent()
{
    HasSwitchedContent = false;
    Invalidate();
}

void MButton::SetSecondaryContent(MContent const& content)
{
    {
        MButtonImpl::Locker lock(ContentLock);
        SecondaryContent = content;
        InitContent(SecondaryContent);
    }
    Invalidate();
}

void MButton::SetSecondaryContentColor(MStdColor::Enum color)
{
    // Works on a copy of the main content as it is now; later changes to the main content do not
    // reach the secondary one.
    MContent copy = Content;
    MContentData& data = copy.Edit();
    data.TextColor = color;
    data.ImageColor = color;
    SetSecondaryContent(copy);
}

void MButton::SetAdaptiveContent(MContent const& content)
{
    {
        MButtonImpl::Locker lock(ContentLock);
        AdaptiveContent = content;
        InitContent(AdaptiveContent);
    }
    Invalidate();
}

// Without a window only the flag and the font are set, and the button is not listed as a default.
void MButton::SetDefault()
{
    Options |= DefaultButton;
    SetFont(MStdFont::Bold);
    if (Window != nullptr)
        Window->DefaultButtons.Add(this);
}

bool MButton::BindSwitched(MTypeStorage<char, char> storage)
{
    return MButtonImpl::Bind(storage, OwnSwitched, SwitchedChar);
}

bool MButton::BindSecondary(MTypeStorage<char, char> storage)
{
    return MButtonImpl::Bind(storage, OwnSecondary, SecondaryChar);
}

// --- MRepeaterButton -------------------------------------------------------

MRepeaterButton::MRepeaterButton(MControl& parent, MStringT<60> const& id, MContent const& content)
    : MButton(parent, id, content.IsEmpty() ? MContent(MStringT<60>(), MSet<char>(24)) : content)
{
}

// Stops the timer before the object goes, so it cannot fire into a destroyed button.
MRepeaterButton::~MRepeaterButton()
{
    Stop();
}

// Clicks before starting the timer, so a short press gives exactly one click. Interval is reset
// because the last hold may have shortened it.
void MRepeaterButton::StartRepeat(MVector2DT<int> const& pos)
{
    Click(pos);
    Interval = FirstInterval;
    Start(Interval);
}

bool MRepeaterButton::Push(MVector2DT<int> const& pos)
{
    StartRepeat(pos);
    return true;
}

void MRepeaterButton::PushKey(MVector2DT<int> const& pos)
{
    StartRepeat(pos);
}

// Does not call the base, which would add a click at the release.
void MRepeaterButton::Unpush(MVector2DT<int> const&)
{
    Stop();
}

void MRepeaterButton::UnpushKey(MVector2DT<int> const&)
{
    Stop();
}

void MRepeaterButton::InitializeControl()
{
    MButton::InitializeControl();
    // A re-initialisation from outside drops the pushed state, so the repeating must end with it;
    // the pass made for a push must let it run on.
    if (!IsReinitializingForPush())
        Stop();
}

void MRepeaterButton::OnTimer()
{
    MVector2DT<int> pos(0, 0);
    MWindowSystem* const system = MWindows::GetWindowSystem();
    if (Window != nullptr && Window->Has(ControlFlag::HasSystemWindow) && system != nullptr)
        pos = system->GetWindowMouseCursorPos(*Window);
    Click(pos);
    // The waits shrink from 500 to 450, 405 and 364 ms, the fraction being cut off, until
    // MinimalInterval holds them; from 44, 39 becomes 40.
    Interval = std::max(MinimalInterval, static_cast<int>(Interval * 0.9));
    Start(Interval);
}
