#pragma once

#include <atomic>
#include <cstdint>

#include "core/MControl.h"
#include "fonts/MFont.h"
#include "text/MString.h"

class MTuner;
class MPolyTuner;

// The display of the two tuners: one line per string with its note name and
// a deviation bar (string view), or the note, cents and frequency of the
// single tuner over a horizontal deviation meter (note view). By default it
// shows the string view while at least five strings sound. The tuners are
// borrowed; the view reads the single tuner through its lock and the poly
// tuner's published results, and repaints when its owner invalidates it.
// Main thread, but for the flags, which the audio side reads.
class MPolyTunerView : public MControl
{
public:
    enum Flag : std::uint8_t
    {
        Columns = 0x01,      // strings side by side (else in rows, the first at the bottom)
        OwnFonts = 0x02,     // "Roboto" fonts sized to the control
        ClickToggles = 0x04, // a click switches the tuner on and off
        TunerOn = 0x08,
        AutomaticView = 0x10, // the string view only while five strings sound
        NoteViewOnly = 0x20,  // the poly tuner is neither shown nor fed
    };

    MPolyTunerView(MControl& parent, MStringT<60> const& name, MPolyTuner* poly, MTuner* single);
    ~MPolyTunerView() override;

    void Paint(MDrawer& drawer) override;
    // With ClickToggles a left press or double click switches TunerOn.
    int Event(MSystemEventParams const& event) override;

    bool IsOn() const { return (flags.load(std::memory_order_relaxed) & TunerOn) != 0; }
    bool IsFlag(Flag flag) const { return (flags.load(std::memory_order_relaxed) & flag) != 0; }
    void SetFlag(Flag flag, bool on);
    // Whether Paint draws the string view now.
    bool IsStringView() const;

    MTuner* singleTuner;
    MPolyTuner* polyTuner;
    MFont noteFont;
    MFont valueFont;
    MFont stringFont;
    double referenceFrequency = 440.0;
    std::atomic<std::uint8_t> flags{Columns | TunerOn | AutomaticView};

private:
    void PaintStrings(MDrawer& drawer);
    void PaintNote(MDrawer& drawer);
    // Loads font as "Roboto" of (height, width) unless it already is.
    static void LoadOwnFont(MFont& font, double height, double width, double (&loaded)[2]);

    double noteFontSize[2] = {0, 0};
    double valueFontSize[2] = {0, 0};
    double stringFontSize[2] = {0, 0};
};
