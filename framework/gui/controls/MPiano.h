#pragma once

#include <cstdint>
#include <vector>

#include "core/MControl.h"
#include "geometry/MRect.h"
#include "values/MTypeStorage.h"

class MRepeaterButton;
class MZoomer;
struct MOnClickParams;
struct MOnNotifyParams;

// How a piano wider than its control scrolls.
struct MPianoScrollMode
{
    enum Enum : int
    {
        // The whole keyboard stretched to the control's width.
        Stretched = 0,
        // Repeat buttons at the left and right edges.
        Buttons = 1,
        // A horizontal zoomer along the bottom edge.
        Zoomer = 2,
        // The zoomer with its zoom-in and zoom-out buttons.
        ZoomerWithButtons = 3
    };
};

// A horizontal piano keyboard of up to 128 keys (key = MIDI note, key 0 the
// lowest C). Without a mark array a click selects one key; with one (the
// owner's) a click marks or unmarks a key. A highlight array shows keys in
// the highlight colours. A keyboard wider than the control scrolls through
// a zoomer, scroll buttons or the wheel. The key rectangles are rebuilt by
// every paint (and on demand for hit tests). Main thread.
class MPiano : public MControl
{
public:
    // Bits of PianoFlags.
    static constexpr std::uint32_t OwnsMarked = 1u << 0;
    static constexpr std::uint32_t OwnsHighlighted = 1u << 1;
    static constexpr std::uint32_t Fit = 1u << 2;
    static constexpr std::uint32_t Labels = 1u << 3;
    static constexpr std::uint32_t ShowSelected = 1u << 4;
    static constexpr std::uint32_t WithZoomer = 1u << 5;
    // The tag of a scroll button's step (its user data).
    static constexpr std::int32_t ButtonStepTag = 0x50494253; // "PIBS"

    MPiano(MControl& parent, MStringT<60> const& id, MPianoScrollMode::Enum mode);
    // Deletes the arrays the piano owns.
    ~MPiano() override;

    // Width key count x CSX(zoom x 112) / 12 in modes 0 and 1, 1 pixel with
    // a zoomer; height CSY(56).
    void GetMinimalClientAreaSize(int& width, int& height) override;
    int DetectResizability() override { return 1; }
    // The control's, then the zoomer's range and page; with ShowSelected
    // and no mark array the selected key scrolled into view.
    void InitializeControl() override;
    void Paint(MDrawer& drawer) override;
    void Actualise() override { Invalidate(); }
    void GetHelpInfo(MXmlItem& item) override;
    bool HasHelpInfo() const override { return true; }
    int Event(MSystemEventParams const& event) override;

    // Binds the selected key to another storage, copies a value into the
    // current one, or returns to the piano's own; on a change the piano is
    // invalidated and, with ensureVisible, the key scrolled into view.
    void SetSelected(MTypeStorage<int, int> const& key, char ensureVisible);
    int GetSelected() const { return *SelectedKey; }
    // The mark and highlight arrays (one byte per key, null for none); the
    // piano deletes an owned one (new[]) when replaced or destroyed.
    void SetMarkedKeys(std::uint8_t* keys, bool owned);
    void SetHighlightedKeys(std::uint8_t* keys, bool owned);
    // Scrolls so that key lies in the middle unless it is visible already;
    // nothing in mode 0 or with an empty client area.
    void EnsureVisible(int key);
    // The left edge of the view in pixels at zoom 1: the zoomer's range
    // 0 .. CSX(112) x count / 12 with the page width / zoom, or clamped to
    // 0 .. that total minus the width with buttons; ignored in mode 0.
    void SetScrollBarPosition(int position);
    // A left press at point (control coordinates): the first key under it
    // marked or unmarked (change event), or selected (change event only when
    // it changed); then the click event, key or not.
    void ProcessClick(MVector2DT<int> point);
    void OnButtonClick(MOnClickParams& params);
    // The zoom one step up (at most 16) or down (at least 1), the zoomer
    // set to the new page.
    void OnZoomIn(MOnClickParams& params);
    void OnZoomOut(MOnClickParams& params);

    // Recomputes the key rectangles from the client rectangle, the scroll
    // position and the zoom.
    void ComputeKeys();
    // The first key whose upper or lower rectangle holds point, or -1.
    int KeyAt(MVector2DT<int> point) const;
    // A colour lightened (raise) or darkened: the largest of red, green and
    // blue moved to min(largest, 235) + 20 or max(largest - 40, 0), the
    // others scaled alike (all become the level when they are all 0).
    static MColor Lighter(MColor color);
    static MColor Darker(MColor color);

    MPianoScrollMode::Enum Mode;
    int KeyCount = 128;
    int BaseOctave = -1;
    std::uint8_t* Marked = nullptr;
    std::uint8_t* Highlighted = nullptr;
    // One label per octave in place of "C" and the octave's number.
    std::vector<MStringT<60>> OctaveNames;
    int Zoom = 1;
    int ScrollPosition = 0;
    int Hover = -1;
    std::vector<MRectT<int>> UpperKeys;
    std::vector<MRectT<int>> LowerKeys;
    // The three key colours: the standard colour, unless the custom one has
    // an alpha.
    MStdColor::Enum MarkedColor = MStdColor::Red;
    MColor MarkedCustom = MColor(0, 0, 0, 0);
    MStdColor::Enum HighlightColor = MStdColor::Blue;
    MColor HighlightCustom = MColor(0, 0, 0, 0);
    MStdColor::Enum BothColor = MStdColor::Green;
    MColor BothCustom = MColor(0, 0, 0, 0);
    std::uint32_t PianoFlags = Labels;
    // Fired on every left click, on MEventProcessor::Global.
    MEvent<MOnNotifyParams, MHandlerNoAdditionals> OnKeyClick;
    MZoomer* ZoomerControl = nullptr;
    MRepeaterButton* LeftButton = nullptr;
    MRepeaterButton* RightButton = nullptr;

private:
    int ConvertX(int x) const;
    int ConvertY(int y) const;
    int TotalWidth() const;
    int ClientWidth() const { return ClientRect.x2 - ClientRect.x1 + 1; }
    void SetZoomerPage();
    void ReadZoomerPosition();
    void SetHover(int key);
    void OnZoomerChange(MOnNotifyParams& params);
    MRepeaterButton* CreateScrollButton(bool right);

    int ownSelected = 0;
    int* SelectedKey = &ownSelected;
};
