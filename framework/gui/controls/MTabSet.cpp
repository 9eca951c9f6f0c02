/*
 * Draws a strip of tabs, shows the page control of the selected tab and hides the others, and can
 * move a page out into a pop-up of its own. Methods take display positions, which GetTab turns
 * into entries of Tabs through the optional DisplayOrder. GetButtonRect is the one source of tab
 * geometry: painting, hit testing, scrolling and the placing of the small tab buttons go through
 * it, and it depends on ScrollOffset and on the measured tab widths. Input ends in SetSelected,
 * which stores the choice, lets Actualise switch pages and scroll, and then lays the window out
 * again. State that outlives one event is kept in PressedTab for dragging, HotTab for highlighting
 * and ActualiseDepth against nested updates.
 */
#include "controls/MTabSet.h"

#include <algorithm>

#include "core/MMeasuringDrawer.h"
#include "controls/MButton.h"
#include "controls/MContainer.h"
#include "controls/MSpacer.h"
#include "core/MControlType.h"
#include "core/MContentMenuPresenter.h"
#include "core/MRenderer.h"
#include "drawer/MDrawer.h"
#include "events/MSystemEventParams.h"
#include "layouts/MLayoutClient.h"
#include "layouts/MLayoutSide.h"
#include "runtime/MException.h"
#include "core/MDrawerUsingStyle.h"
#include "core/MStyle.h"
#include "threads/MLock.h"
#include "xml/MXmlItem.h"

namespace MTabSetImpl
{
using E = MSystemEventParams;

MStringAndHashT<24> Name(char const* text)
{
    return MStringAndHashT<24>(MStringT<24>(text));
}

// Rectangles here include both corners, so x2 == x1 is still one pixel wide and only x2 < x1 is
// empty.
bool Empty(MRectT<int> const& r)
{
    return r.x2 < r.x1 || r.y2 < r.y1;
}

bool Holds(MRectT<int> const& r, MVector2DT<int> p)
{
    return p.x >= r.x1 && p.x <= r.x2 && p.y >= r.y1 && p.y <= r.y2;
}

// Rectangles that do not meet give a result with its corners swapped, which Empty recognises. For
// example, 0 to 10 cut with 20 to 30 gives 20 to 10.
MRectT<int> Cut(MRectT<int> const& a, MRectT<int> const& b)
{
    return {std::max(a.x1, b.x1), std::max(a.y1, b.y1), std::min(a.x2, b.x2), std::min(a.y2, b.y2)};
}

// Whether the content may break into lines: plain text without the
// single-line layout flag, or rich text with a paragraph that may wrap.
bool CanWrap(MContent const& content)
{
    MContentData const* data = content.GetData();
    if (data == nullptr)
        return false;
    // Rich text is judged by the flag alone, while an image rules out wrapping for plain text.
    if (data->Has(MContentData::HasSTML))
        return (data->TextFlags.GetBits() & 16) == 0;
    return data->Has(MContentData::HasText) && !data->Has(MContentData::HasImage) &&
           (data->TextFlags.GetBits() & 16) == 0;
}

void AddEntry(MXmlItem& page, char const* text)
{
    page.AddSubItem(MStringT<60>(MControl::HelpInfoControlItemElement))->SetValue(MVariant(MStringT<60>(text)));
}

// Restores a drawer's clip rectangle on every way out.
struct ClipBack
{
    // Held by reference, so the drawer has to outlive this object.
    MDrawer& drawer;
    MRectT<int> clip;
    ~ClipBack() { drawer.SetClipRect(clip); }
};
} // namespace MTabSetImpl

// Hides the pop-out before the tab's members are destroyed. This runs for each tab, whether or not
// its page is popped out.
MTabSet::Button::~Button()
{
    PopOut.Hide();
}

MTabSet::MTabSet(MControl& parent, MStringT<60> const& name, int fitAll) : MControl(parent, name)
{
    // The mask lets only the FitAll bit of the argument through, so other option bits passed here
    // are dropped and have to be set later.
    Options = static_cast<std::uint8_t>(EnableButtons | (fitAll & FitAll));
    ControlType = MControlType::TabSet;
    LayoutRatio.y = 0;
    Set(ControlFlag::HoverHighlight, true);
    // Both scroll buttons are created even for sets that never scroll, because
    // ActualiseSubControls shows and hides them without a null check.
    LeftButton =
        new MRepeaterButton(*this, MStringT<60>("Left"), MContent(MStdIcon::LeftTriangle, MSet<unsigned char>()));
    RightButton =
        new MRepeaterButton(*this, MStringT<60>("Right"), MContent(MStdIcon::RightTriangle, MSet<unsigned char>()));
    LeftButton->OnClick.Add(this, &MTabSet::OnLeftButtonClick);
    RightButton->OnClick.Add(this, &MTabSet::OnRightButtonClick);
    for (MRepeaterButton* button : {LeftButton, RightButton})
    {
        button->DetectMinimalSize();
        button->Set(ControlFlag::UseParentHelp, true);
        button->Set(ControlFlag::TabStop, false);
    }
    (new MLayoutLeft(*this))->Add(*LeftButton);
    (new MLayoutRight(*this))->Add(*RightButton);
}

MTabSet::~MTabSet() = default;

// --- Tabs and selection ------------------------------------------------------

int MTabSet::TabIndex(int position) const
{
    // The order holds tab indexes by position: with {2, 0, 1}, position 0 is tab 2. A position
    // beyond the order's end falls through and is used as the index itself, so an order shorter
    // than Tabs still reaches the later tabs.
    if (DisplayOrder != nullptr && position >= 0 && position < int(DisplayOrder->size()))
        return (*DisplayOrder)[std::size_t(position)];
    return position;
}

// There is no range check here. Callers have to make sure that the position is at least 0 and
// below the number of tabs.
MTabSet::Button& MTabSet::GetTab(int position) const
{
    return *Tabs[TabIndex(position)];
}

// The selection may be bound to a variable that outside code writes, so the value is clamped on
// each read: 7 with three tabs reads as 2. The result is also 0 without any tabs, so a caller must
// check the count before passing it to GetTab.
int MTabSet::GetSelected() const
{
    int const n = Tabs.GetCount();
    return n == 0 ? 0 : std::clamp(*Selection, 0, n - 1);
}

// The last argument is ignored. The control may be null, which gives a tab without a page.
MTabSet::Button* MTabSet::AddButton(MContent const& content, MControl* control, int)
{
    auto* tab = new Button;
    tab->Content = content;
    // A second, fainter copy is kept so that PaintItemContent can simply choose between the two
    // when the tab's enable flag is off.
    tab->DimmedContent = content;
    MContentData& dimmed = tab->DimmedContent.Edit();
    dimmed.TextAlpha = 80;
    dimmed.ImageAlpha = 80;
    tab->AttachedControl = control;
    // This must come before the tab is added: a count of 0 means that this is the first tab, whose
    // page starts visible. Actualise later puts visibility in line with the real selection.
    if (control != nullptr)
        control->Set(ControlFlag::Visible, Tabs.GetCount() == 0);
    Tabs.Add(tab);
    // Measured at once, so that the rectangles are right before the first
    // layout pass too.
    try
    {
        MMeasureWithDrawer(*this, MWithoutStyle::PlainDrawer,
                           [&](MDrawer& drawer)
                           {
                               int cw = 0;
                               int ch = 0;
                               tab->Content.GetSize(drawer, cw, ch);
                               // Vertical sets store the content's height in Width.
                               // GetMinimalClientAreaSize follows the same rule when it measures
                               // again.
                               tab->Width = (Options & Vertical) != 0 ? ch : cw;
                           });
    }
    catch (MException const&)
    {
    }
    // A failed measurement does not undo the addition. The tab is already in Tabs, and
    // GetMinimalClientAreaSize sets its width again.
    return tab;
}

// Accepts a plain value or a bound variable. A non-zero notify runs the change handlers, but only
// when the selection was really processed and not on the early returns.
void MTabSet::SetSelected(MTypeStorage<int, int> selection, char notify)
{
    int const n = Tabs.GetCount();
    if (n == 0)
        return;
    int const p = std::clamp(selection.GetValue(), 0, n - 1);
    // A popped-out page has no place in the strip to be shown in, so its window is brought up
    // instead and the stored selection stays as it was.
    if (GetTab(p).IsPoppedOut())
    {
        ShowTabPopup(p);
        if ((Options & FitWindow) != 0)
            Window->DetectMinimalSize();
        return;
    }
    if (selection.IsBound())
    {
        if (Selection == selection.GetVariable())
            return;
        Selection = selection.GetVariable();
    }
    else
    {
        // The raw stored value is compared, not the clamped one, so a stale value gets corrected.
        // With three tabs and 5 stored, a request for 5 gives p = 2, which differs and is written.
        if (*Selection == p)
            return;
        *Selection = p;
    }
    *Selection = std::clamp(*Selection, 0, n - 1);

    MControl& root = *Window;
    bool const initialized = root.Has(ControlFlag::Initialized);
    // While the flag is off, InitializeWindowAgain and the container set-up in
    // ActualiseSubControls do nothing, so switching pages does not start layout passes halfway.
    // One pass follows below once the flag is back.
    root.Set(ControlFlag::Initialized, false);
    try
    {
        Actualise();
    }
    catch (...)
    {
        // Without this the window would stay marked as uninitialised after an exception, and later
        // layout passes would be skipped.
        root.Set(ControlFlag::Initialized, initialized);
        throw;
    }
    root.Set(ControlFlag::Initialized, initialized);
    // The minimal size depends on which page is visible, so it is found after Actualise and before
    // the window is laid out again.
    if (root.Has(ControlFlag::AutoSize) || (Options & FitWindow) != 0)
        root.DetectMinimalSize();
    InitializeWindowAgain();
    // Handlers run last, when the pages and the layout already match the new selection.
    if (notify != 0)
        ExecuteOnChange();
}

// Does nothing before the window's first initialisation, so tabs can be selected while the window
// is still being built.
void MTabSet::InitializeWindowAgain()
{
    if (Window != nullptr && Window->Has(ControlFlag::Initialized))
        Window->Initialize();
}

void MTabSet::Actualise()
{
    // A nested call, for instance from a page that reacts to being shown, returns at once and
    // leaves the work to the outer call.
    if (ActualiseDepth > 0)
        return;
    // Counts down in its destructor, so the depth is right again on each way out. A depth left
    // above 0 would block later updates for good.
    struct Depth
    {
        int& depth;
        explicit Depth(int& d) : depth(d) { ++depth; }
        ~Depth() { --depth; }
    } const depth(ActualiseDepth);
    try
    {
        int const n = Tabs.GetCount();
        int const selected = GetSelected();
        // Other pages are hidden before the selected one is shown, so two pages do not share the
        // place even briefly. Popped-out pages are left alone, since their visibility no longer
        // follows the selection.
        for (int p = 0; p < n; ++p)
        {
            Button& tab = GetTab(p);
            if (p != selected && tab.AttachedControl != nullptr && !tab.IsPoppedOut())
                tab.AttachedControl->SetVisible(0);
        }
        if (n > 0)
        {
            Button& tab = GetTab(selected);
            if (tab.AttachedControl != nullptr && !tab.IsPoppedOut())
                tab.AttachedControl->SetVisible(1);
            EnsureVisible(selected);
        }
        // EnsureVisible refreshes the sub-controls only when it scrolls, so they are refreshed
        // here for the case where the offset did not change.
        ActualiseSubControls();
    }
    catch (MException const&)
    {
    }
    catch (...)
    {
        MReportUnexpectedException("MTabSet::Actualise");
    }
}

// --- Geometry ------------------------------------------------------------------

MTabSet::Metrics MTabSet::GetMetrics()
{
    Metrics m;
    // Without a window style the metrics keep their initial values.
    if (MStyle* const style = GetWindowStyle())
    {
        m.L = style->GetMetrics(MStyleMetrics::TabSetLeftSize);
        m.R = style->GetMetrics(MStyleMetrics::TabSetRightSize);
        m.O = style->GetMetrics(MStyleMetrics::TabSetOverlapSize);
        m.Gap = style->ConvertStandardX(8);
    }
    return m;
}

// The width of the content plus the tab's buttons, without the left and right borders and without
// Gap. Callers add those, because they differ between layouts.
int MTabSet::ItemWidth(int position) const
{
    Button const& tab = GetTab(position);
    return tab.Width + (tab.TabContainer != nullptr ? tab.TabContainer->MinimalSize.x : 0);
}

// Gives a tab's rectangle, both corners included, for one of four layouts: fitted vertical, fitted
// with equal widths, fitted by content, or scrolled. It reads the stored widths, so they have to
// be measured first. With no tabs or an empty client area it returns the client area itself.
MRectT<int> MTabSet::GetButtonRect(int position)
{
    int const n = Tabs.GetCount();
    MRectT<int> const client = ClientRect;
    if (n == 0 || MTabSetImpl::Empty(client))
        return client;
    int const cl = client.x1, ct = client.y1, cr = client.x2, cb = client.y2;
    Metrics const m = GetMetrics();
    int const step = m.Step();
    int const p = position;
    if ((Options & FitAll) != 0 && (Options & Vertical) != 0)
    {
        // Multiplying before dividing keeps rounding from adding up. A height of 100 with three
        // tabs gives boundaries at 0, 33, 66 and 100. Neighbours share the boundary row, and
        // GetTabAt gives it to the earlier tab.
        int const h = cb - ct + 1;
        return {cl, ct + h * p / n, cr, ct + h * (p + 1) / n};
    }
    if ((Options & FitAll) != 0 && (Options & EqualWidths) != 0)
    {
        // W is the room for contents once the outer borders and the steps between tabs are taken
        // off. With a client from 0 to 299, borders of 10, a step of 15 and three tabs, W is 249
        // and the tabs span 0 to 103, 98 to 201 and 196 to 299. They overlap, and the last one
        // ends exactly at the client's edge.
        int const W = (cr - m.R) - (m.L + cl) + (1 - n) * step;
        int const a = W * p / n;
        int const b = W * (p + 1) / n;
        return {cl + step * p + a, ct, cl + m.L + m.R + step * p + b, cb};
    }
    if ((Options & FitAll) != 0)
    {
        // The room left after all contents and steps, to be shared out among the tabs. It is
        // negative when they do not fit, and then the shares make the tabs narrower.
        int extra = cr - cl;
        for (int k = 0; k < n; ++k)
            extra -= step + ItemWidth(k);
        int a = 0;
        int share = 0;
        for (int k = 0; k <= p; ++k)
        {
            // Dividing what remains by the tabs that remain leaves no pixel over: 10 among three
            // tabs gives 3, 3 and 4. The loop ends at p with that tab's own share, while a sums
            // only the tabs before it.
            share = extra / (n - k);
            extra -= share;
            if (k < p)
                a += share + ItemWidth(k);
        }
        return {cl + step * p + a, ct, cl + m.L + m.R + step * p + a + share + ItemWidth(p), cb};
    }
    int x = cl;
    for (int k = 0; k < p; ++k)
        x += step + ItemWidth(k) + (GetTab(k).TabContainer != nullptr ? m.Gap : 0);
    // Only this scrolled layout uses the offset, so a larger one moves the tabs to the left and
    // the result may lie outside the client area.
    int const left = x - ScrollOffset;
    // The 1 is taken off because the right edge is inclusive. Gap is added for tabs with buttons,
    // here and in the sum above, so that the next tab starts after it.
    int const right = left + ItemWidth(p) + m.L + m.R - 1 + (GetTab(p).TabContainer != nullptr ? m.Gap : 0);
    return {left, ct, right, cb};
}

// Returns the display position, or -1 if no tab is hit. Where tabs overlap, the lowest position
// wins. With insideClient false, tabs scrolled past the client's edge can be hit too.
int MTabSet::GetTabAt(MVector2DT<int> point, bool insideClient)
{
    if (insideClient && !MTabSetImpl::Holds(ClientRect, point))
        return -1;
    for (int p = 0; p < Tabs.GetCount(); ++p)
        if (MTabSetImpl::Holds(GetButtonRect(p), point))
            return p;
    return -1;
}

void MTabSet::GetMinimalClientAreaSize(int& width, int& height)
{
    int const n = Tabs.GetCount();
    if (n == 0)
    {
        width = 0;
        height = 0;
        return;
    }
    // Creates enable buttons that do not exist yet, so that their containers are counted in the
    // sizes below.
    ActualiseSubControls();
    bool const vertical = (Options & Vertical) != 0;
    MMeasureWithDrawer(*this, MWithoutStyle::PlainDrawer,
                       [&](MDrawer& drawer)
                       {
                           int const L = drawer.GetMetrics(MStyleMetrics::TabSetLeftSize);
                           int const R = drawer.GetMetrics(MStyleMetrics::TabSetRightSize);
                           int const O = drawer.GetMetrics(MStyleMetrics::TabSetOverlapSize);
                           MStyle* const style = GetWindowStyle();
                           int const gap = style != nullptr ? style->ConvertStandardX(8) : 8;
                           // The incoming height is an input as well: it is the least height of
                           // the strip, and wrapping content may use it.
                           int m = height;
                           int total = 0;
                           int widest = 0;
                           int heights = 0;
                           for (int p = 0; p < n; ++p)
                           {
                               Button& tab = GetTab(p);
                               int cw = 0;
                               int ch = 0;
                               tab.Content.GetSize(drawer, cw, ch);
                               tab.Width = vertical ? ch : cw;
                               // Content lower than the strip may break into lines and so become
                               // narrower. With a strip height of 40, content of 100 by 20 that
                               // fits into a width of 55 at that height counts as 55 by 40.
                               if (ch < m && MTabSetImpl::CanWrap(tab.Content))
                               {
                                   int const wrapped = tab.Content.GetWidth(drawer, m);
                                   if (wrapped < cw)
                                   {
                                       cw = wrapped;
                                       ch = m;
                                   }
                               }
                               if (tab.TabContainer != nullptr)
                               {
                                   cw += tab.TabContainer->MinimalSize.x + gap;
                                   ch = std::max(ch, tab.TabContainer->MinimalSize.y);
                               }
                               total += cw;
                               widest = std::max(widest, cw);
                               heights += ch;
                               // The height grows as the loop goes on, so a later tab can wrap
                               // into the height that an earlier one needed.
                               m = std::max(m, ch);
                           }
                           bool const fitAll = (Options & FitAll) != 0;
                           bool const equal = (Options & EqualWidths) != 0;
                           if (!vertical)
                           {
                               // A scrolled strip needs room for its widest tab only, as the
                               // others can be scrolled to. Fitted tabs need room for all, less
                               // one overlap per neighbouring pair: three equal tabs with a widest
                               // content of 50, borders of 10 and an overlap of 5 need 70 * 3 - 2
                               // * 5 = 200.
                               if (!fitAll)
                                   width = widest + L + R;
                               else if (equal)
                                   width = (widest + L + R) * n - (n - 1) * O;
                               else
                                   width = (L + R) * n + (1 - n) * O + total;
                               height = m;
                           }
                           else
                           {
                               height = !fitAll ? m : (equal ? m * n : heights);
                               width = widest + L + R;
                           }
                       });
}

int MTabSet::DetectResizability()
{
    return (Options & FitAll) != 0 ? 0 : 3;
}

// Changes ScrollOffset as little as possible to bring the tab into view. Fitted sets are left
// alone, because their geometry does not use the offset.
void MTabSet::EnsureVisible(int position)
{
    int const n = Tabs.GetCount();
    if (n <= 1)
    {
        ScrollOffset = 0;
        return;
    }
    if ((Options & FitAll) != 0)
        return;
    MRectT<int> const client = ClientRect;
    int const old = ScrollOffset;
    MRectT<int> const last = GetButtonRect(n - 1);
    // Takes back empty room after the last tab, as after the control was widened. If that tab ends
    // at 250 and the client at 299, the offset drops by 49.
    if (last.x2 < client.x2)
        ScrollOffset += last.x2 - client.x2;
    // Fetched only now, because GetButtonRect has to see the offset corrected above.
    MRectT<int> const r = GetButtonRect(std::clamp(position, 0, n - 1));
    if (r.x1 < client.x1)
        ScrollOffset += r.x1 - client.x1;
    else if (r.x2 > client.x2 || r.y1 < client.y1 || r.y2 > client.y2)
    {
        // A tab narrower than the client is aligned to the right edge. One that is too wide is
        // aligned to the left, so that its beginning can be read.
        if (client.x2 - client.x1 + 1 > r.x2 - r.x1 + 1)
            ScrollOffset += r.x2 - client.x2;
        else
            ScrollOffset += r.x1 - client.x1;
    }
    // Has to follow the corrections: when all tabs fit, closing the empty room at the end pushes
    // the offset below 0.
    if (ScrollOffset < 0)
        ScrollOffset = 0;
    if (ScrollOffset != old)
    {
        Invalidate();
        // The tab containers are real controls with their own positions, so they have to be moved
        // along with the painted tabs.
        ActualiseSubControls();
    }
}

// --- Sub-controls --------------------------------------------------------------

void MTabSet::ActualiseSubControls()
{
    // Brings the scroll buttons, enable buttons and tab containers in line with the current
    // geometry. It has to run after anything that changes tab rectangles, and may be called
    // repeatedly.
    int const n = Tabs.GetCount();
    Metrics const m = GetMetrics();
    MRectT<int> const client = ClientRect;
    if ((Options & FitAll) != 0 || n == 0)
    {
        LeftButton->SetVisible(0);
        RightButton->SetVisible(0);
    }
    else
    {
        LeftButton->SetVisible(1);
        RightButton->SetVisible(1);
        // The test points lie one border width inside the client's edges. The left button works
        // only if a tab other than the first is found there, and the right one only if a tab other
        // than the last is.
        int const first = GetTabAt({client.x1 + m.R, client.y1}, false);
        LeftButton->SetEnabled(first > 0 ? 1 : 0);
        int const last = GetTabAt({client.x2 - m.L, client.y2}, false);
        RightButton->SetEnabled(last >= 0 && last != n - 1 ? 1 : 0);
    }
    for (int p = 0; p < n; ++p)
    {
        Button& tab = GetTab(p);
        // A tab that has lost its flag keeps its button hidden instead of deleting it, so the
        // button can be used again if a flag is set later.
        if (tab.EnableFlag == nullptr)
        {
            if (tab.EnableButton != nullptr)
                tab.EnableButton->Set(ControlFlag::Visible, false);
        }
        else if ((Options & EnableButtons) != 0)
        {
            // Made once, on first need. Later calls reuse the button and only refresh its
            // visibility and binding.
            if (tab.EnableButton == nullptr)
            {
                CreateTabContainer(tab);
                MContent off(MStdIcon::Enable, MSet<unsigned char>());
                MContentData& offData = off.Edit();
                offData.ImageAlpha = 60;
                offData.TextAlpha = 60;
                auto* button = new MButton(*tab.TabContainer, MStringT<60>("Enable"), off);
                button->SetSwitchedContent(MContent(MStdIcon::Enable, MSet<unsigned char>()));
                AddTabContainerButton(tab, *button, 1);
                button->Options |= MButton::Switchable;
                // OnEnableButton receives only the clicked control and reads the position from
                // this tag.
                button->Tags.Attach(0, new PositionTag(p), true);
                button->OnClick.Add(this, &MTabSet::OnEnableButton);
                tab.EnableButton = button;
                tab.TabContainer->DetectMinimalSize();
            }
            tab.EnableButton->Set(ControlFlag::Visible, true);
            // Bound again on each pass, so the button follows the flag if the tab's pointer was
            // changed in the meantime.
            tab.EnableButton->BindSwitched(MTypeStorage<char, char>(tab.EnableFlag));
        }
        if (tab.TabContainer != nullptr)
        {
            MControl& container = *tab.TabContainer;
            MRectT<int> const r = GetButtonRect(p);
            int const cw = container.MinimalSize.x;
            // The container ends where the tab's right border begins. With a right edge of 200, a
            // border of 10 and a width of 30 it covers 160 to 190, which is 31 pixels with both
            // ends counted and explains the extra 1 in the size.
            MVector2DT<int> const position{r.x2 - m.R - cw, r.y1};
            MVector2DT<int> const size{cw + 1, r.y2 - r.y1 + 1};
            // Setting up a container's controls is done only when it has moved or changed size,
            // since this method runs on each update.
            if (container.Position != position || container.Size != size)
            {
                container.Position = position;
                container.Size = size;
                if (Window->Has(ControlFlag::Initialized) && Has(ControlFlag::StyleInitialized))
                    container.InitializeAllControls();
            }
        }
    }
}

// Does nothing if the container exists, so callers need not check first.
void MTabSet::CreateTabContainer(Button& tab)
{
    if (tab.TabContainer != nullptr)
        return;
    auto* container = new MContainer(*this, MStringT<60>("TabContainer"));
    container->Set(ControlFlag::OverlayControl, true);
    // ActualiseSubControls sets the container's position and size itself.
    container->Set(ControlFlag::AutoSize, false);
    tab.ContainerLayout = new MLayoutHorizontal(*container);
    tab.TabContainer = container;
}

void MTabSet::AddTabContainerButton(Button& tab, MButton& button, char withSpacer)
{
    CreateTabContainer(tab);
    // The spacer goes between buttons only, so the first one gets none.
    if (withSpacer != 0 && tab.ContainerLayout->controls.GetCount() > 0)
    {
        tab.ContainerLayout->Add(*new MSpacer(*tab.TabContainer, MStringT<60>(), 6, 6));
    }
    button.ControlType = MControlType::NoBackground;
    button.PressedAlpha = 0;
    button.LayoutRatio.x = 0;
    tab.ContainerLayout->Add(button);
    // PaintItemContent goes through this list to pass the inverted look on to the buttons.
    tab.ContainerButtons.Add(&button);
}

void MTabSet::InitializeControl()
{
    for (int i = 0; i < Tabs.GetCount(); ++i)
    {
        Button& tab = *Tabs[i];
        // Shown before measuring, so that the button counts in the container's minimal size.
        // ActualiseSubControls below hides it again if the tab has no flag.
        if (tab.EnableButton != nullptr)
            tab.EnableButton->Set(ControlFlag::Visible, true);
        if (tab.TabContainer != nullptr)
            tab.TabContainer->DetectMinimalSize();
    }
    MControl::InitializeControl();
    Actualise();
    // Called directly as well, because Actualise returns without doing anything when it is nested
    // and may stop early on an exception.
    ActualiseSubControls();
    for (int i = 0; i < Tabs.GetCount(); ++i)
        if (MControl* page = Tabs[i]->AttachedControl)
            page->InitializeAllControls();
}

// --- Pop-out pages and enable switches -------------------------------------------

bool MTabSet::ShowTabPopup(int position)
{
    // A false result tells the caller that no pop-up came up. Event relies on it to hand a right
    // click on to the base class.
    if ((Options & PopOutAllowed) == 0 || position < 0 || position >= Tabs.GetCount())
        return false;
    Button& tab = GetTab(position);
    if (tab.AttachedControl == nullptr)
        return false;
    MControl& page = *tab.AttachedControl;
    // The page is already out, so its window is only laid out again and shown, and no second
    // pop-out is made.
    if (tab.IsPoppedOut())
    {
        if (page.Window != nullptr && page.Window->Has(ControlFlag::Initialized))
            page.Initialize();
        page.Show();
        return true;
    }
    // OnPopupCloseHandler gets only the page and finds its tab through this tag, so the tag and
    // the handler are attached before the pop-up is shown.
    page.Tags.Attach(0, new PositionTag(position), true);
    // Removing the handler first keeps repeated pop-outs from stacking up several of them.
    page.OnClose.Delete(this);
    page.OnClose.Add(this, &MTabSet::OnPopupCloseHandler);
    tab.PopOut.Show(page, *this, tab.Content.GetText());
    return true;
}

void MTabSet::OnPopupCloseHandler(MOnNotifyParams& params)
{
    MControl* const page = params.Control;
    if (page == nullptr)
        return;
    auto* const tag = dynamic_cast<PositionTag*>(page->Tags.Get(0));
    // The position was stored when the page popped out, so it is checked against the current
    // number of tabs.
    if (tag == nullptr || tag->Position < 0 || tag->Position >= Tabs.GetCount())
        return;
    Button& tab = GetTab(tag->Position);
    if ((Options & PopOutAllowed) == 0 || !tab.IsPoppedOut() || tab.AttachedControl == nullptr)
        return;
    // Has to come before Actualise, which skips pages that are still popped out.
    tab.PopOut.Hide();
    // Back in its place the page follows the selection again.
    Actualise();
    InitializeWindowAgain();
}

void MTabSet::OnEnableButton(MOnNotifyParams& params)
{
    if (params.Control == nullptr)
        return;
    if (auto* const tag = dynamic_cast<PositionTag*>(params.Control->Tags.Get(0)))
        ProcessEnableButtonClick(tag->Position);
}

// Only reports the change to the set's and the tab's handlers. It does not touch the flag, so the
// caller has to switch it beforehand, as the double click in Event does.
void MTabSet::ProcessEnableButtonClick(int position)
{
    if (position < 0 || position >= Tabs.GetCount())
        return;
    Button& tab = GetTab(position);
    {
        // The inner block ends the life of this object before the window is laid out again.
        MEventSynchronizer lock;
        OnEnable.Execute(&MEventProcessor::Global,
                         MOnItemParams<int>(&MEventProcessor::Global, this, position, position));
        tab.OnTab.Execute(&MEventProcessor::Global, MOnNotifyParams(&MEventProcessor::Global, this));
    }
    InitializeWindowAgain();
}

// --- Scrolling and the context menu -------------------------------------------

void MTabSet::OnLeftButtonClick(MOnNotifyParams&)
{
    if (ScrollOffset <= 0)
        return;
    // The tab at the left edge may be partly hidden, but the target is always the one before it:
    // with tab 3 at the edge, tab 2 is brought into view. Both 0 and -1 for no hit lead to the
    // first tab.
    int const q = GetTabAt({ClientRect.x1, ClientRect.y1}, false);
    EnsureVisible(q <= 0 ? 0 : q - 1);
}

void MTabSet::OnRightButtonClick(MOnNotifyParams&)
{
    int const n = Tabs.GetCount();
    int const q = GetTabAt({ClientRect.x2, ClientRect.y2}, false);
    // The upper bound stops at the last tab, and the outer maximum keeps the position at 0 when
    // there are no tabs and n - 1 is -1.
    EnsureVisible(std::max(0, std::min(q + 1, n - 1)));
}

void MTabSet::ContextMenu()
{
    // An entry per tab showing the tab's own content (no icon of its own).
    std::vector<MContentMenuPresenter::Item> items;
    // The entries point to the tabs' own contents instead of copying them, and the display
    // position becomes the value that OnContextMenuHandler reads back.
    for (int p = 0; p < Tabs.GetCount(); ++p)
        items.push_back({&GetTab(p).Content, p});
    std::unique_ptr<MControl> menu(
        MMakeContentMenu(*this, MStringT<60>("MTabSetContextMenu"), items.data(), int(items.size()), true, 0));
    if (menu == nullptr)
        return;
    // Added before the menu is shown, as the choice is read when the menu closes.
    menu->OnClose.Add(this, &MTabSet::OnContextMenuHandler);
    // The member owns the menu, so it still exists when the close handler compares against it. The
    // next call replaces it.
    ContextMenuObject = std::move(menu);
    ContextMenuObject->ShowModal();
}

void MTabSet::OnContextMenuHandler(MOnNotifyParams& params)
{
    MContentMenuPresenter* const menus = MContentMenuPresenter::Menus.Get();
    if (ContextMenuObject == nullptr || params.Control != ContextMenuObject.get() || menus == nullptr)
        return;
    long long const value = menus->ChosenValue(*ContextMenuObject);
    // A negative value means that there is no choice to apply.
    if (value < 0 || Tabs.GetCount() == 0)
        return;
    SetSelected(int(std::min<long long>(value, Tabs.GetCount() - 1)), 0);
    // Notification is switched off in SetSelected and done here instead, so handlers run even if
    // the tab chosen was already the selected one.
    ExecuteOnChange();
}

// --- Painting --------------------------------------------------------------------

void MTabSet::Paint(MDrawer& drawer)
{
    int const n = Tabs.GetCount();
    if (n == 0)
        return;
    MRectT<int> const clip = drawer.GetClipRect();
    MTabSetImpl::ClipBack const back{drawer, clip};
    MControlState::Set const state = GetControlState();
    MColor const color = drawer.GetColor(MStdColor::Shape);
    // With its own control type the style paints the tabs. With another type the tabs are plain
    // fills, and the selected one is drawn inverted.
    bool const ownLook = ControlType == MControlType::TabSet;
    if (!ownLook)
    {
        MColor tint = color;
        // Scales the alpha to roughly an eighth: 255 becomes (7650 + 30) >> 8 = 30.
        tint.A = static_cast<std::uint8_t>((int(color.A) * 30 + 30) >> 8);
        drawer.FillRectangle(clip, tint, MColorOp::AlphaBlend);
    }
    Metrics const m = GetMetrics();
    MVector2DT<int> const size = GetEffectiveSize();
    bool const vertical = (Options & FitAll) != 0 && (Options & Vertical) != 0;
    // The strip is limited to the client area along the tabs, which keeps them off the scroll
    // buttons, but spans the whole control across them.
    MRectT<int> const strip = vertical ? MRectT<int>(0, ClientRect.y1, size.x - 1, ClientRect.y2)
                                       : MRectT<int>(ClientRect.x1, 0, ClientRect.x2, size.y - 1);
    MStyle* const style = GetWindowStyle();
    int const selected = GetSelected();
    auto const paintTab = [&](int p)
    {
        MRectT<int> const r = GetButtonRect(p);
        MRectT<int> const cell =
            vertical ? MRectT<int>(0, r.y1, size.x - 1, r.y2) : MRectT<int>(r.x1, 0, r.x2, size.y - 1);
        MRectT<int> const cut = MTabSetImpl::Cut(MTabSetImpl::Cut(cell, strip), clip);
        // Tabs scrolled out of view or outside the area being repainted are skipped before any
        // drawing.
        if (MTabSetImpl::Empty(cut))
            return;
        drawer.SetClipRect(cut);
        bool const highlight = !ownLook && p == selected;
        if (ownLook)
        {
            if (style != nullptr)
                style->PaintTabSetButton(*this, drawer, cell, p == selected ? 1 : 0);
        }
        else if (highlight)
            drawer.FillRectangle(cell, color, MColorOp::AlphaBlend);
        // Switches the inverted flag off even if painting throws. Otherwise the control would go
        // on painting inverted.
        struct InvertedBack
        {
            MControl& control;
            bool on;
            ~InvertedBack()
            {
                if (on)
                    control.Set(MControl::ControlFlag::PaintInverted, false);
            }
        } const inverted{*this, highlight};
        if (highlight)
            Set(ControlFlag::PaintInverted, true);
        // The control's own highlight covers the whole set, so it is taken off here and given only
        // to the tab under the pointer.
        MControlState::Set itemState = static_cast<MControlState::Set>(state & ~MControlState::Highlighted);
        if (p == HotTab)
            itemState = static_cast<MControlState::Set>(itemState | MControlState::Highlighted);
        PaintItemContent(drawer, p, MRectT<int>(r.x1 + m.L, r.y1, r.x2 - m.R, r.y2), itemState);
        drawer.SetClipRect(clip);
    };
    // Every other tab in display order, then the selected one over them.
    for (int p = 0; p < n; ++p)
        if (p != selected)
            paintTab(p);
    paintTab(selected);
}

// Paints the content of one tab. It has to run while Paint still has PaintInverted set for that
// tab, because the tab's buttons copy the flag below.
void MTabSet::PaintItemContent(MDrawer& drawer, int position, MRectT<int> rect, MControlState::Set state)
{
    Button& tab = GetTab(position);
    // A tab without a flag counts as enabled. The flag only changes the look here; a tab that is
    // off can still be selected.
    MContent const& content = tab.EnableFlag != nullptr && *tab.EnableFlag == 0 ? tab.DimmedContent : tab.Content;
    MControlState::Set const before = drawer.GetControlState();
    drawer.SetControlState(state);
    struct StateBack
    {
        MDrawer& drawer;
        MControlState::Set state;
        ~StateBack() { drawer.SetControlState(state); }
    } const back{drawer, before};
    content.Paint(drawer, rect, nullptr, 255);
    for (int i = 0; i < tab.ContainerButtons.GetCount(); ++i)
        tab.ContainerButtons[i]->InversionOverride = Has(ControlFlag::PaintInverted) ? 1 : 0;
}

// --- Input -------------------------------------------------------------------------

int MTabSet::ClickPosition(MSystemEventParams const& event, bool insideClient)
{
    // Event positions are relative to the window, so the control's own position is taken off
    // before the hit test.
    return GetTabAt({event.pos.x - WindowPosition.x, event.pos.y - WindowPosition.y}, insideClient);
}

void MTabSet::MouseMove(MSystemEventParams const& event)
{
    // Hit testing ignores the client's edges, so a drag can go on when the pointer leaves the
    // strip towards a tab scrolled past the edge.
    int const hovered = ClickPosition(event, false);
    if (hovered != HotTab)
    {
        HotTab = hovered;
        Invalidate();
    }
    // Reordering needs an order list, a tab held down and a different tab under the pointer. Both
    // positions must lie within the list, which may be shorter than Tabs.
    if (DisplayOrder == nullptr || PressedTab < 0 || hovered < 0 || hovered == PressedTab ||
        PressedTab >= int(DisplayOrder->size()) || hovered >= int(DisplayOrder->size()))
        return;
    std::vector<int>& order = *DisplayOrder;
    int const moved = order[std::size_t(PressedTab)];
    // Removing and then inserting shifts the tabs between: dragging position 0 to 2 turns {0, 1,
    // 2, 3} into {1, 2, 0, 3}.
    order.erase(order.begin() + PressedTab);
    order.insert(order.begin() + hovered, moved);
    Invalidate();
    // Carries the old and the new position, so it has to be built before PressedTab is
    // overwritten.
    MOnItemParams<MVector2DT<int>> record(nullptr, this, 0, MVector2DT<int>(PressedTab, hovered));
    OnReorder.ExecuteImmediately(record);
    // The held tab now sits at the new position, so the next move continues the drag from there.
    PressedTab = hovered;
    // The selection is a display position, so it has to move along with the dragged tab.
    SetSelected(hovered, 1);
}

int MTabSet::LeftPress(MSystemEventParams const& event)
{
    int const p = ClickPosition(event, true);
    if (p >= 0)
    {
        Button& tab = GetTab(p);
        // With the command key a click toggles the pop-out and leaves the selection alone.
        // PressedTab stays unset, so this click cannot start a drag.
        if ((event.flags & MTabSetImpl::E::FlagCommand) != 0 && tab.AttachedControl != nullptr)
        {
            if (!tab.IsPoppedOut())
                ShowTabPopup(p);
            else if ((Options & PopOutAllowed) != 0)
            {
                tab.PopOut.Hide();
                Actualise();
                InitializeWindowAgain();
            }
            return 1;
        }
        SetSelected(p, 1);
        PressedTab = p;
    }
    MouseMove(event);
    return 1;
}

int MTabSet::Event(MSystemEventParams const& event)
{
    using E = MTabSetImpl::E;
    int const n = Tabs.GetCount();
    switch (event.type)
    {
    case E::LeftPress:
        return LeftPress(event);
    case E::LeftDoubleClick:
    {
        int const p = ClickPosition(event, true);
        // A double click switches the flag of a tab that has one. On other tabs it counts as
        // another press, so quick clicking still selects.
        if (p >= 0 && GetTab(p).EnableFlag != nullptr)
        {
            char& flag = *GetTab(p).EnableFlag;
            flag = flag == 0 ? 1 : 0;
            ProcessEnableButtonClick(p);
            return 1;
        }
        return LeftPress(event);
    }
    // Consumed without action, since the menu or pop-up opens on release.
    case E::RightPress:
        return 1;
    case E::RightRelease:
    {
        // Scrolled sets open the list of tabs, which also reaches the hidden ones. Fitted sets
        // show all their tabs, so there the right button pops out the page.
        if ((Options & FitAll) == 0)
        {
            ContextMenu();
            return 1;
        }
        int const p = ClickPosition(event, false);
        if (p >= 0 && ShowTabPopup(p))
            return 1;
        return MControl::Event(event);
    }
    case E::LeftRelease:
    case E::FocusLost:
        // Ends a drag. Losing the focus counts too, because the release might then go elsewhere.
        PressedTab = -1;
        return MControl::Event(event);
    case E::MouseLeave:
        // The pointer is gone: no tab stays highlighted.
        if (HotTab != -1)
        {
            HotTab = -1;
            Invalidate();
        }
        return MControl::Event(event);
    case E::MouseMove:
        MouseMove(event);
        return 1;
    case E::KeyDown:
        if (event.key == E::KeyArrowRight)
        {
            if (n > 0 && GetSelected() < n - 1)
                SetSelected(GetSelected() + 1, 1);
            // The key is consumed at either end of the strip as well, so it does not go on to the
            // base class when there is nothing further to select.
            return 1;
        }
        if (event.key == E::KeyArrowLeft)
        {
            if (n > 0 && GetSelected() > 0)
                SetSelected(GetSelected() - 1, 1);
            return 1;
        }
        return MControl::Event(event);
    case E::KeyUp:
        if (event.key == E::KeyArrowRight || event.key == E::KeyArrowLeft)
            return 1;
        return MControl::Event(event);
    default:
        return MControl::Event(event);
    }
}

// Offers keys to the selected page's shortcuts before the base class sees them, whichever control
// the event is meant for.
int MTabSet::PreEvent(MControl* control, MSystemEventParams const& event)
{
    MControl* const page = Tabs.GetCount() > 0 ? GetTab(GetSelected()).AttachedControl : nullptr;
    if (page != nullptr && (event.type == MTabSetImpl::E::KeyDown || event.type == MTabSetImpl::E::KeyUp))
    {
        MOnKeyboardShortcutParams record;
        record.control = this;
        record.key = event.key;
        record.flags = event.flags;
        record.pos = event.pos;
        // A press runs the shortcut, while a release only asks whether one matches. The release is
        // thus consumed along with its press, without running the handler twice.
        bool const matched = event.type == MTabSetImpl::E::KeyDown
                                 ? page->OnKeyboardShortcut.Execute(&MEventProcessor::Global, record)
                                 : page->OnKeyboardShortcut.HasMatchingHandler(record);
        if (matched)
            return 1;
    }
    return MControl::PreEvent(control, event);
}

int MTabSet::GetCursor(MVector2DT<int> position, MCursor** cursor)
{
    int const p = GetTabAt(position, false);
    // Tabs that a click would select get the link cursor. The selected one gets the move cursor,
    // but only if the set can be reordered.
    if (p >= 0 && p != GetSelected())
        return MStdCursor::Link;
    if (p >= 0 && DisplayOrder != nullptr)
        return MStdCursor::Move;
    return MControl::GetCursor(position, cursor);
}

// --- Definition, state and help ----------------------------------------------------

void MTabSet::LoadDefinition(MXmlItem& item)
{
    MControl::LoadDefinition(item);
    if (item.HasAttribute(MTabSetImpl::Name("fitallbuttons")))
    {
        // The value is cut to eight bits before the test, so 256 counts as off. Only the FitAll
        // bit changes, and without the attribute the constructor's choice stays.
        bool const on = static_cast<signed char>(item.GetAttribute().GetInt32()) != 0;
        Options = static_cast<std::uint8_t>(on ? (Options | FitAll) : (Options & ~FitAll));
    }
    MXmlItem* const items = item.GetSubItem(MStringT<60>("items"));
    for (MXmlItem* child = items->GetFirstSubItem(); child != nullptr; child = child->GetNext())
    {
        if (!(child->GetName() == MStringT<60>("item")))
            continue;
        MContent content;
        content.LoadDefinition(*child);
        // Tabs from a definition start without a page.
        AddButton(content, nullptr);
    }
}

char MTabSet::SaveState(MXmlItem& item)
{
    MControl::SaveState(item);
    // Stores the clamped position, so an out-of-range value in a bound variable is not saved.
    item.SetAttribute(MTabSetImpl::Name("selected"), MVariant(std::int32_t(GetSelected())));
    return 1;
}

void MTabSet::LoadState(MXmlItem& item)
{
    MControl::LoadState(item);
    int const n = Tabs.GetCount();
    // Without a saved value the current selection is kept.
    int value = *Selection;
    if (item.HasAttribute(MTabSetImpl::Name("selected")))
        value = item.GetAttribute().GetInt32();
    // The order matters with no tabs: n - 1 is -1, and the outer maximum lifts it to 0. std::clamp
    // would not allow an upper bound below the lower one.
    value = std::max(std::min(value, n - 1), 0);
    // Restoring a state does not run the change handlers.
    SetSelected(value, 0);
}

bool MTabSet::HasHelpInfo() const
{
    return true;
}

void MTabSet::GetHelpInfo(MXmlItem& item)
{
    // The base class goes first, so the name and description set below are the last ones written.
    MControl::GetHelpInfo(item);
    item.SetAttribute(MStringAndHashT<24>(MStringT<60>(HelpInfoControlName)), MVariant(MStringT<60>("Tab-set")));
    item.SetAttribute(MStringAndHashT<24>(MStringT<60>(HelpInfoControlAttribute)),
                      MVariant(MStringT<60>("Tab-set is typically used wherever there is too much to edit, but not "
                                            "enough space to display it all. It can be also used to switch between "
                                            "possible alternatives.")));
    MTabSetImpl::AddEntry(item, "<control>Left mouse button</control> selects a tab.");
    MTabSetImpl::AddEntry(item,
                          "<control>Ctrl + Left mouse button or Right mouse button</control> displays the whole tab in "
                          "a pop-up window (this is not used for all sets of tabs). This comes handy when you want to "
                          "have multiple tabs visible at the same time.");
    MTabSetImpl::AddEntry(item, "<control>Left and Right arrows</control> select the neighbouring tab.");
    MTabSetImpl::AddEntry(
        item, "Click on one of the buttons on the border to scroll the control and show tabs that are currently "
              "invisible.");
}
