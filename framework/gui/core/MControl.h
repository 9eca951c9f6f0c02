#pragma once

#include "containers/MTagSet.h"
#include "drawer/MStyleEnums.h"
#include "events/MEvent.h"

// The base of every GUI element. A control is an event target, so
// destroying it removes its handlers from every event, and it carries a
// tag set of attached objects. Controls raise their events with Execute on
// MEventProcessor::Global or with ExecuteImmediately. The window system adds
// the rest; controls live on the main thread.
class MControl : public MEventTarget
{
public:
    MControl() = default;
    MControl(MControl const&) = delete;
    MControl& operator=(MControl const&) = delete;
    ~MControl() override;

    // Whether modal framework windows close when the host window is
    // deactivated; read when a control's default state is set up. False until
    // the product sets it, before its first plug-in exists.
    static bool CloseModalWindowsOnDeactivation;

    MTagSet<16>& GetTagSet() { return m_Tags; }
    MTagSet<16> const& GetTagSet() const { return m_Tags; }

    // Stores the control's standard font; the next measuring or painting
    // uses it (a style-aware drawer asked for MStdFont::ControlFont asks
    // its style for this one).
    void SetFont(MStdFont::Enum font) { Font = font; }

    // The control's standard font, Normal at first.
    MStdFont::Enum Font = MStdFont::Normal;

private:
    MTagSet<16> m_Tags;
};
