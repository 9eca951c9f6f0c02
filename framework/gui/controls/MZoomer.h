#pragma once

#include "containers/MSet.h"
#include "core/MControl.h"
#include "geometry/MOrientation.h"
#include "values/MTypeStorage.h"

class MButton;
class MScrollBar;
struct MOnClickParams;
struct MOnNotifyParams;

// Which part of a long range a zoomable view shows: the range, the visible
// length (page) and start (position), a scroll bar whose thumb is the
// visible part (on 0 .. 2^30 - 1) and buttons to zoom in, zoom out, return
// to the whole range and lock the zoom. The owner reads Position and
// PageSize at the zoomer's change event. Every change is brought back into
// the range by Actualise. Main thread.
class MZoomer : public MControl
{
public:
    // Bits of the constructor's buttons.
    static constexpr char ZoomInButtonBit = 0;
    static constexpr char ZoomOutButtonBit = 1;
    static constexpr char ZoomDefaultButtonBit = 2;
    static constexpr char ZoomLockButtonBit = 3;
    static constexpr int ScrollRange = 1073741823;

    MZoomer(MControl& parent, MStringT<60> const& id, MOrientation::Enum orientation, double minimum, double maximum,
            MSet<char> buttons, double minimalPage);
    // What the definition loader makes: [0, 1], minimal page 0.1, no scroll
    // bar and no buttons until LoadDefinition.
    MZoomer(MControl& parent, MStringT<60> const& id);
    ~MZoomer() override;

    // MControl's, then "vertical", "mmin", "mmax", "minpagesize",
    // "pagesize", "position"; then the scroll bar and all four buttons.
    void LoadDefinition(MXmlItem& item) override;
    // MControl's page, then the zoomer's name, description and one entry
    // per button.
    void GetHelpInfo(MXmlItem& item) override;
    bool HasHelpInfo() const override { return true; }
    // MControl's, then "mmin", "mmax", "pos", "pagesize".
    char SaveState(MXmlItem& item) override;
    // MControl's, then those four; a value that is not finite, a negative
    // page or a maximum below the minimum is ignored. Then Actualise.
    void LoadState(MXmlItem& item) override;

    void SetAll(double minimum, double maximum, double position, double pageSize, char notify);
    void SetLocked(MTypeStorage<char, char> lock, char notify);
    bool IsLocked() const { return *Lock != 0; }
    // Each does nothing while locked unless force.
    void ZoomIn(char notify, char force);
    void ZoomOut(char notify, char force);
    void ZoomInAtPos(double x, char notify, char force);
    void ZoomOutAtPos(double x, char notify, char force);
    // |steps| scroll-bar steps, backwards for positive steps.
    void Scroll(int steps, char notify);
    // Page and position into the range, the scroll bar and the buttons
    // updated; with notify the change event at once.
    void Actualise(char notify);
    // The scroll bar's units per range unit.
    double Scale() const;

    MOrientation::Enum Orientation = MOrientation::Vertical;
    MScrollBar* ScrollBar = nullptr;
    MButton* ZoomInButton = nullptr;
    MButton* ZoomOutButton = nullptr;
    MButton* ZoomDefaultButton = nullptr;
    MButton* ZoomLockButton = nullptr;
    double Minimum = 0;
    double Maximum = 1;
    double MinimalPage = 0.1;
    double Position = 0;
    double PageSize = 1;
    char OwnLock = 0;
    char* Lock = &OwnLock;
    double ZoomFactor = 0.8;
    double ScrollStep = 0.15;

private:
    void CreateScrollBar();
    MButton* CreateButton(char const* name, int icon);
    void OnScroll(MOnNotifyParams& params);
    void OnZoomIn(MOnClickParams& params);
    void OnZoomOut(MOnClickParams& params);
    void OnZoomDefault(MOnClickParams& params);
    void OnZoomLock(MOnClickParams& params);
};
