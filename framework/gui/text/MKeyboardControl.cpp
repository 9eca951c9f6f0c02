#include "text/MKeyboardControl.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "controls/MButton.h"
#include "controls/MContainer.h"
#include "controls/MSpacer.h"
#include "core/MControlType.h"
#include "core/MWindows.h"
#include "events/MEvent.h"
#include "events/MSystemEventParams.h"
#include "layouts/MLayoutClient.h"
#include "layouts/MLayoutOccupyBorder.h"
#include "layouts/MLayoutSide.h"
#include "text/MEdit.h"
#include "windowsystem/MWindowSystem.h"

namespace MKeyboardControlDetail
{
// The two pictograms in the MASK form (magic, width, height, two reserved
// words, then the coverage rows), built at compile time.
template <int W, int H, class F>
constexpr std::array<unsigned char, 20 + W * H> MakeMask(F covered)
{
    std::array<unsigned char, 20 + W * H> bytes{};
    bytes[0] = 'M';
    bytes[1] = 'A';
    bytes[2] = 'S';
    bytes[3] = 'K';
    bytes[4] = W;
    bytes[8] = H;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            bytes[std::size_t(20 + y * W + x)] = covered(x, y) ? 255 : 0;
    return bytes;
}

// Return: a bar rising at the right end of a shaft that ends in an arrow
// head pointing left.
constexpr bool EnterCovered(int x, int y)
{
    bool const bar = x >= 20 && x <= 21 && y >= 1 && y <= 8;
    bool const shaft = y >= 7 && y <= 8 && x >= 3 && x <= 21;
    int const d = y < 7 ? 7 - y : y - 8;
    bool const head = x >= 1 && x <= 6 && d <= x - 1 && d <= 3;
    return bar || shaft || head;
}
constexpr std::array<unsigned char, 308> EnterIconBytes = MakeMask<24, 12>(EnterCovered);

// Backspace: an arrow pointing left over the whole width, a shaft on the
// middle row and a two-pixel chevron at the left end.
constexpr bool BackspaceCovered(int x, int y)
{
    int const d = y < 2 ? 2 - y : y - 2;
    return y == 2 || x == d || x == d + 1;
}
constexpr std::array<unsigned char, 120> BackspaceIconBytes = MakeMask<20, 5>(BackspaceCovered);

constexpr MSet<char> OneLineCentred()
{
    return MSet<char>(24);
}

bool IsLetterOrDigit(char16_t c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}
} // namespace MKeyboardControlDetail

MKeyboardControl::MKeyboardControl(MControl& parent, MStringT<60> const& name, MCharFilter::Interface const* filter,
                                   char multiLine)
    : MControl(parent, name)
{
    namespace D = MKeyboardControlDetail;
    ID = name;
    ControlType = MControlType::Empty;
    MLayout* keyArea = nullptr;
    if (multiLine == 0)
    {
        EditLayout = new MLayoutTop(*this);
        ButtonLayout = new MLayoutBottom(*this);
        keyArea = new MLayoutHorizontal(*this);
    }
    else
    {
        ButtonLayout = new MLayoutBottom(*this);
        keyArea = new MLayoutBottom(*this);
        EditLayout = new MLayoutHorizontal(*this);
    }
    EnterIcon.Load(D::EnterIconBytes.data(), int(D::EnterIconBytes.size()), 1);
    BackspaceIcon.Load(D::BackspaceIconBytes.data(), int(D::BackspaceIconBytes.size()), 1);

    unsigned char const mask = filter != nullptr ? filter->GetCharacterMask() : 0x17;
    bool const letters = (mask & (0x01 | 0x08)) != 0;
    bool const numbers = (mask & 0x02) != 0;
    if (letters)
    {
        auto* const block = new MContainer(*this, MStringT<60>("Letters"));
        block->LayoutRatio.x = 10;
        keyArea->Add(*block);
        new MLayoutVertical(*block);
        CreateButtonLine(*block, MStringT<60>("QWERTYUIOP"), filter, 0, 0);
        CreateButtonLine(*block, MStringT<60>("ASDFGHJKL"), filter, 10, 10);
        CreateButtonLine(*block, MStringT<60>("ZXCVBNM"), filter, 20, 30);
        auto* const holder = new MContainer(*block, MStringT<60>("SpacebarContainer"));
        holder->Set(ControlFlag::TabStop, false);
        new MLayoutOccupyBorder(*holder, 30, 0, 40, 0);
        // Not subject to the filter: the edit's own filter drops a blank it
        // does not take.
        auto* const space =
            new MButton(*holder, MStringT<60>("Spacebar"), MContent(MStringT<60>(), D::OneLineCentred()));
        space->Set(ControlFlag::TabStop, false);
        SetKeyCode(*space, 32);
        space->OnClick.Add(this, &MKeyboardControl::OnPressCharacter);
        holder->SetClientLayout(space);
        block->Layouts[block->Layouts.GetCount() - 1]->Add(*holder);
        keyArea->Add(*new MSpacer(*this, MStringT<60>(), 8, 8));
    }
    if (numbers)
    {
        auto* const block = new MContainer(*this, MStringT<60>("Numbers"));
        block->LayoutRatio.x = 3;
        if (!letters)
            block->MinimalClientSize.x = 150;
        keyArea->Add(*block);
        new MLayoutVertical(*block);
        for (char const* row : {"789", "456", "123", ".0-"})
            CreateButtonLine(*block, MStringT<60>(row), filter, 0, 0);
    }
    keyArea->Add(*new MSpacer(*this, MStringT<60>(), 8, 8));

    auto* const special = new MContainer(*this, MStringT<60>("SpecKeys2"));
    special->LayoutRatio.x = 0;
    keyArea->Add(*special);
    auto* const column = new MLayoutVertical(*special);
    AddSpecialKey(*special, *column, "BackSpace", 8, MContent(BackspaceIcon, MStdColor::Shape, MSet<unsigned char>()));
    AddSpecialKey(*special, *column, "Delete", 127, MContent("Del", D::OneLineCentred()));
    if (multiLine != 0)
    {
        AddSpecialKey(*special, *column, "Tab", 9, MContent("Tab", D::OneLineCentred()));
        AddSpecialKey(*special, *column, "Enter", 13, MContent("Enter", EnterIcon, MStdColor::Shape, MSide::Right));
    }
}

MKeyboardControl::~MKeyboardControl() = default;

int MKeyboardControl::GetKeyCode(MControl const& key)
{
    // The code rides in the slot's object word, as every integer tag does.
    int const slot = key.GetTagSet().Find(0);
    if (slot < 0)
        return 0;
    return int(reinterpret_cast<std::intptr_t>(key.GetTagSet().GetSlot(slot).Object));
}

void MKeyboardControl::SetKeyCode(MControl& key, int code)
{
    key.GetTagSet().Attach(0, reinterpret_cast<MTagObject*>(static_cast<std::intptr_t>(code)), false);
}

MButton& MKeyboardControl::AddSpecialKey(MControl& parent, MLayout& column, char const* name, int code,
                                         MContent const& content)
{
    auto* const key = new MButton(parent, MStringT<60>(name), content);
    key->Set(ControlFlag::TabStop, false);
    SetKeyCode(*key, code);
    key->OnClick.Add(this, &MKeyboardControl::OnPressKey);
    column.Add(*key);
    return *key;
}

void MKeyboardControl::CreateButtonLine(MControl& parent, MStringT<60> characters, MCharFilter::Interface const* filter,
                                        int left, int right)
{
    auto* const line = new MContainer(parent, MStringT<60>("ButtonLine"));
    line->ControlType = MControlType::Empty;
    line->Set(ControlFlag::TabStop, false);
    if (parent.Layouts.GetCount() > 0)
        parent.Layouts[parent.Layouts.GetCount() - 1]->Add(*line);
    new MLayoutOccupyBorder(*line, left, 0, right, 0);
    auto* const keys = new MLayoutHorizontal(*line);
    for (int i = 0; i < characters.GetLength(); ++i)
    {
        MChar const c = characters[i];
        auto* const key =
            new MButton(*line, MStringT<60>(), MContent(MStringT<60>(c), MKeyboardControlDetail::OneLineCentred()));
        key->Set(ControlFlag::TabStop, false);
        key->SetFont(MStdFont::Large2);
        // The low eight bits, sign-extended: the keys are all ASCII.
        SetKeyCode(*key, int(static_cast<signed char>(char16_t(c) & 0xff)));
        key->OnClick.Add(this, &MKeyboardControl::OnPressCharacter);
        keys->Add(*key);
        // A rejected key stays in its place, disabled.
        if (filter != nullptr && !filter->IsGoodCharacter(c))
            key->SetEnabled(0);
    }
}

char16_t MKeyboardControl::ChooseCharacter(char16_t c) const
{
    char16_t const lower = c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
    if (CapitaliseAutomatically == 0 || TargetEdit == nullptr)
        return UpperCase != 0 ? c : lower;
    MStringT<60> const& text = TargetEdit->GetText();
    int start = TargetEdit->GetTextCursorPos();
    if (TargetEdit->HasSelection())
    {
        int first = 0;
        int last = 0;
        TargetEdit->GetSelection(first, last);
        start = first - 1;
    }
    // The walk starts at the character under the caret itself (the last
    // one with the caret at the end), not at the one before it.
    start = std::min(start, text.GetLength() - 1);
    for (int i = start; i >= 0; --i)
    {
        char16_t const before = char16_t(text[i]);
        if (MKeyboardControlDetail::IsLetterOrDigit(before))
            return lower;
        if (before == u'.' || before == u'!' || before == u'?')
            return c;
    }
    return c;
}

void MKeyboardControl::Deliver(MSystemEventParams& event, std::uint8_t extraFlags)
{
    event.control = TargetEdit;
    MWindowSystem* const system = MWindows::GetWindowSystem();
    if (system != nullptr && Window != nullptr && Window->Has(ControlFlag::HasSystemWindow))
    {
        event.pos = system->GetWindowMouseCursorPos(*Window);
        event.flags = std::uint8_t(system->GetButtons());
    }
    event.flags = std::uint8_t(event.flags | extraFlags);
    TargetEdit->Event(event);
}

void MKeyboardControl::OnPressCharacter(MOnNotifyParams& params)
{
    MControl* const key = params.GetControl();
    if (key == nullptr || TargetEdit == nullptr)
        return;
    MSystemEventParams event;
    event.type = MSystemEventParams::Character;
    event.character = ChooseCharacter(char16_t(GetKeyCode(*key)));
    event.key = 0;
    Deliver(event, 0);
}

void MKeyboardControl::OnPressKey(MOnNotifyParams& params)
{
    MControl* const key = params.GetControl();
    if (key == nullptr || TargetEdit == nullptr)
        return;
    int const code = GetKeyCode(*key);
    // Command+Tab is what inserts a tab in an edit; a plain Tab would move
    // the focus.
    std::uint8_t const extra = code == MSystemEventParams::KeyTab ? MSystemEventParams::FlagCommand : 0;
    MSystemEventParams down;
    down.type = MSystemEventParams::KeyDown;
    down.key = code;
    Deliver(down, extra);
    if (TargetEdit == nullptr)
        return;
    MSystemEventParams up;
    up.type = MSystemEventParams::KeyUp;
    up.key = code;
    up.character = 0;
    Deliver(up, extra);
}
