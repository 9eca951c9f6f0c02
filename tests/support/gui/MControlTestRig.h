#pragma once

#include <cstdint>
#include <memory>

#include "bitmap/MBitmap.h"
#include "color/MColor.h"
#include "drawer/MDrawerToMBitmap.h"
#include "core/MDrawerUsingStyle.h"
#include "events/MSystemEventParams.h"
#include "support/gui/MTestGui.h"

// The rig of the standard-control tests, without a display: one window
// (a plain MControl of Size pixels, nothing in its frame) under a test GUI
// module (MTestGui: recording window system, fake run loop, test style),
// painted into Bitmap through the window system's drawer (Drawer). The test style's
// standard fonts can be DejaVu Sans (LoadFonts), and its colours answered
// by a test (MTestStyle::ColorAnswer). Controls are built under Window,
// then Initialize gives the window its system window (a renderer in
// full-repaint mode) and lays it out; Paint runs a full paint pass; Inject
// hands an MSystemEventParams to the window's dispatcher; Advance moves the
// fake clock (MTimer's virtual time); Pump runs what waits on
// MEventProcessor::Global. The X11 part of the rig is MX11TestDisplay.
class MControlTestRig
{
public:
    explicit MControlTestRig(MVector2DT<int> size = {120, 60});
    ~MControlTestRig();
    MControlTestRig(MControlTestRig const&) = delete;
    MControlTestRig& operator=(MControlTestRig const&) = delete;

    // Where the fonts come from: fonts-dejavu-core.
    static char const* DejaVuSansPath();
    // Loads DejaVu Sans into every standard font of the test style (12 px,
    // bold for Bold); false, with nothing loaded, when the file is absent.
    bool LoadFonts();
    // The same for any test style (one of a real-window test).
    static bool LoadFonts(MTestStyle& style);
    void Initialize();
    // Clears the bitmap to Clear, then a full paint pass.
    void Paint();
    MColor Pixel(int x, int y) const;
    // The window's dispatcher's answer.
    int Inject(MSystemEventParams const& event);
    int Inject(MSystemEventParams::Type type, MVector2DT<int> pos, std::uint8_t flags = 0);
    void Advance(std::int64_t milliseconds);
    // Runs MEventProcessor::Global's queue; the number of events it held.
    int Pump();

    // The font system, started first and ended last (the style's fonts go
    // with the module before it).
    struct FontSystem
    {
        FontSystem();
        ~FontSystem();
    } fontSystem;
    MTestGui gui;
    MBitmap Bitmap;
    // The window's drawer; it answers look questions from the test style
    // too (for a control painted straight into it).
    MDrawerUsingStyle<MDrawerToMBitmap> Drawer;
    std::unique_ptr<MControl> Window;
    MColor Clear = MColor(0, 0, 0, 0);
};
