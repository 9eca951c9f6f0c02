#pragma once

#include "pictures/MAudioPicture.h"
#include "pictures/MWaveformCanvas.h"

class MBitmap;

// The audio pictures drawn onto a bitmap. The audio side decides every line
// and pixel; these put them onto the graphics layer's 32-bit bitmap.

// A waveform canvas over a bitmap: each line clipped to the bitmap's
// ClipRect with the average operation of the trace colour at alpha
// Strength; Line anti-aliased between its end points, HLine and VLine over
// both ends at full coverage; SetPen moves the bitmap's pen point.
class MBitmapWaveformCanvas : public MWaveformCanvas
{
public:
    explicit MBitmapWaveformCanvas(MBitmap& target) : bitmap(target) {}

    int GetWidth() const override;
    int GetHeight() const override;
    void Line(int x0, int y0, int x1, int y1, MAudioColor color) override;
    void HLine(int x0, int x1, int y, MAudioColor color) override;
    void VLine(int x, int y0, int y1, MAudioColor color) override;
    void SetPen(int x, int y) override;

    MBitmap& bitmap;
};

// The bitmap's pixels lent as a pixel area (empty for an empty or
// palettised bitmap); valid while the bitmap keeps its store.
MAudioPixelArea MakeAudioPixelArea(MBitmap& bitmap);
