/*
 * Keeps a check state of 0 (off), 1 (on) or 2 (grayed) in the box's own char or a caller's, and
 * lets a group hold one of its boxes on. User input ends in Click or Default, which write through
 * Write, then call AfterChange to repaint and settle the group, and only then raise the change
 * event. Box and group point at each other without owning, and each clears the other's pointer
 * when it goes.
 */
#include "controls/MCheckBox.h"

#include <algorithm>
#include <functional>
#include <memory>

#include "controls/MControlValue.h"
#include "core/MControlType.h"
#include "core/MWindows.h"
#include "core/MWindowsModule.h"
#include "events/MSystemEventParams.h"
#include "runtime/MException.h"
#include "core/MStyleEnums.h"
#include "xml/MXmlItem.h"

namespace
{
MStringAndHashT<24> const CheckBoxThreeStateKey{MStringT<60>("threestate")};
MStringAndHashT<24> const CheckBoxDefaultKey{MStringT<60>("default")};
MStringAndHashT<24> const CheckBoxCheckKey{MStringT<60>("check")};
MStringAndHashT<24> const CheckBoxRadioKey{MStringT<60>("radiobutton")};
} // namespace

// Forces any number into 0 to 2: -5 becomes 1 and 7 becomes 2. Attributes are cut to a signed byte
// first, so 255 arrives as -1 and means on.
char MCheckBox::Normalise(int state)
{
    return state < 0 ? char(1) : state > 2 ? char(2) : char(state);
}

MCheckBox::MCheckBox(MControl& parent, MStringT<60> const& id, MContent content, MTypeStorage<char, char> check)
    : MControlContent(parent, id, content)
{
    ControlType = MControlType::CheckBox;
    LayoutRatio.y = 0;
    Set(ControlFlag::HoverHighlight, true);
    Opacity = 180;
    if (check.IsBound())
        Check = check.GetVariable();
    else
        OwnCheck = check.GetValue();
    *Check = Normalise(*Check);
    // The initial state doubles as the default until a definition names another.
    DefaultCheck = *Check;
}

MCheckBox::~MCheckBox()
{
    if (Group != nullptr)
        Group->Remove(*this);
}

// Marks the state as set even when the value stays the same; the result tells the caller whether
// AfterChange is needed.
bool MCheckBox::Write(char state)
{
    bool const changed = *Check != state;
    *Check = state;
    CheckSet = 1;
    return changed;
}

void MCheckBox::AfterChange()
{
    Invalidate();
    // Select turns this box on whatever was just written. A click on a group's current box writes
    // 0 here and Select makes it 1 again, so clicking cannot leave the group without a choice.
    if (Group != nullptr)
        Group->Select(*this);
}

void MCheckBox::LoadDefinition(MXmlItem& item)
{
    MControlContent::LoadDefinition(item);
    if (item.HasAttribute(CheckBoxThreeStateKey))
        ThreeState = (item.GetAttribute().GetInt32() & 1) != 0;
    if (item.HasAttribute(CheckBoxDefaultKey))
        DefaultCheck = Normalise(static_cast<signed char>(item.GetAttribute().GetInt32() & 0xff));
    if (item.HasAttribute(CheckBoxCheckKey) &&
        Write(Normalise(static_cast<signed char>(item.GetAttribute().GetInt32() & 0xff))))
        AfterChange();
    if (item.HasAttribute(CheckBoxRadioKey))
        RadioButton = (item.GetAttribute().GetInt32() & 1) != 0;
}

int MCheckBox::Event(MSystemEventParams const& event)
{
    switch (event.type)
    {
    case MSystemEventParams::LeftPress:
    {
        MVector2DT<int> const local(event.pos.x - WindowPosition.x, event.pos.y - WindowPosition.y);
        // The box reacts to the press, not the release. A width of 20 accepts 0 to 19; a press
        // outside is still reported as handled.
        if (local.x >= 0 && local.y >= 0 && local.x <= Size.x - 1 && local.y <= Size.y - 1)
            Click(local);
        return 1;
    }
    case MSystemEventParams::RightRelease:
        Default(&event);
        return 1;
    case MSystemEventParams::KeyDown:
        if (event.key != MSystemEventParams::KeyReturn)
            break;
        Click(MVector2DT<int>(0, 0));
        return 1;
    case MSystemEventParams::KeyUp:
        if (event.key != MSystemEventParams::KeyReturn)
            break;
        // The key down did the click; the key up is swallowed so that MControl does not see half
        // of the pair.
        return 1;
    default:
        break;
    }
    return MControl::Event(event);
}

int MCheckBox::GetCursor(MVector2DT<int>, MCursor**)
{
    return MStdCursor::Link;
}

char MCheckBox::SaveState(MXmlItem& item)
{
    MControl::SaveState(item);
    item.SetAttribute(CheckBoxCheckKey, MVariant(int(*Check)));
    return 1;
}

void MCheckBox::LoadState(MXmlItem& item)
{
    MControl::LoadState(item);
    Write(item.HasAttribute(CheckBoxCheckKey)
              ? Normalise(static_cast<signed char>(item.GetAttribute().GetInt32() & 0xff))
              : char(DefaultCheck));
}

void MCheckBox::SetDefaultState()
{
    MControl::SetDefaultState();
    Write(char(DefaultCheck));
}

// A bound storage replaces the char in use, while a plain value is written into the current one,
// even if that belongs to a caller. No change event is raised.
void MCheckBox::SetCheck(MTypeStorage<char, char> check)
{
    if (check.IsBound())
    {
        if (check.GetVariable() == Check)
            return;
        Check = check.GetVariable();
        *Check = Normalise(*Check);
    }
    else if (!Write(Normalise(check.GetValue())))
        return;
    AfterChange();
}

void MCheckBox::Click(MVector2DT<int> const&)
{
    int const state = *Check;
    // Three states run 0, 1, 2, 0. With two, both 1 and 2 go to 0.
    char const next = ThreeState ? char((state + 1) % 3) : char(state == 0 ? 1 : 0);
    if (Write(next))
        AfterChange();
    ExecuteOnChangeImmediately();
}

bool MCheckBox::Default(MSystemEventParams const* event)
{
    if (event != nullptr)
    {
        std::uint8_t const modifiers = event->flags & (MSystemEventParams::FlagCommand |
                                                       MSystemEventParams::FlagOption | MSystemEventParams::FlagShift);
        // With RightClickDefault true, a plain right click resets and Command alone opens the
        // menu; with false it is the other way round. The menu's entry passes null, which skips
        // this choice and resets directly.
        if ((modifiers == MSystemEventParams::FlagCommand) == MWindows::RightClickDefault)
            return DefaultMenu();
    }
    if (*Check == DefaultCheck)
        return false;
    Write(char(DefaultCheck));
    AfterChange();
    ExecuteOnChangeImmediately();
    Actualise();
    return true;
}

bool MCheckBox::DefaultMenu()
{
    std::function<void()> help;
    // Without help text the function stays empty.
    if (!Help.IsEmpty())
        help = [this]
        {
            if (MWindowsModule* module = Window->Module)
                module->DoHelp(0, this);
        };
    return MRunDefaultValueMenu(
        *this, MStringT<60>("Default"), [this] { Default(nullptr); }, help);
}

// Returns null when no image was set for the state. The pointer leads into the box and is valid
// only as long as the box lives.
MContent const* MCheckBox::GetImage(int state)
{
    switch (state)
    {
    case 0:
        return OffImageSet ? &OffImage : nullptr;
    case 1:
        return OnImageSet ? &OnImage : nullptr;
    case 2:
        return GrayedImageSet ? &GrayedImage : nullptr;
    default:
        throw MException(MStringT<60>("Invalid checkbox state to get image to."));
    }
}

MCheckBoxGroup::MCheckBoxGroup() = default;

MCheckBoxGroup::~MCheckBoxGroup()
{
    // Boxes may outlive the group; without this their destructors would call Remove on a dead
    // object.
    for (MCheckBox* box : Boxes)
        box->Group = nullptr;
}

void MCheckBoxGroup::Add(MCheckBox& box)
{
    // Also covers adding a box twice to the same group: it is taken out first, so it is listed
    // once.
    if (box.Group != nullptr)
        box.Group->Remove(box);
    Boxes.push_back(&box);
    box.Group = this;
    // The first box that is on becomes current; later ones are turned off as they join, even if
    // they were on.
    if (Current != nullptr)
    {
        *box.Check = 0;
        box.CheckSet = 1;
    }
    else if (*box.Check != 0)
        Current = &box;
}

void MCheckBoxGroup::Remove(MCheckBox& box)
{
    Boxes.erase(std::remove(Boxes.begin(), Boxes.end(), &box), Boxes.end());
    if (box.Group == this)
        box.Group = nullptr;
    // No other box takes over, so the group has no current box until the next Select or the adding
    // of one that is on.
    if (Current == &box)
        Current = nullptr;
}

void MCheckBoxGroup::Select(MCheckBox& box)
{
    // Writes the chars directly, since AfterChange would call back into Select. The other members
    // are repainted when they change but raise no change event.
    for (MCheckBox* member : Boxes)
    {
        char const state = member == &box ? 1 : 0;
        if (*member->Check != state)
        {
            *member->Check = state;
            member->CheckSet = 1;
            member->Invalidate();
        }
        else
            member->CheckSet = 1;
    }
    Current = &box;
}
