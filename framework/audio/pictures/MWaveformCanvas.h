#pragma once

#include "pictures/MAudioPicture.h"

// The surface a waveform picture is drawn on. The audio code decides every
// line (MAudioBuffer::CreateBitmap); the graphics layer implements this over
// its bitmap, painting each line, clipped to the bitmap's clip rectangle,
// with the average-colour operation of the trace colour and the alpha
// strength Strength: Line anti-aliased between its end points, HLine and
// VLine at full coverage over both ends. SetPen leaves the bitmap's pen at
// the end point of the last line. Used by one thread at a time.
class MWaveformCanvas
{
public:
    static constexpr int Strength = 240;

    virtual ~MWaveformCanvas() = default;
    virtual int GetWidth() const = 0;
    virtual int GetHeight() const = 0;
    virtual void Line(int x0, int y0, int x1, int y1, MAudioColor color) = 0;
    virtual void HLine(int x0, int x1, int y, MAudioColor color) = 0;
    virtual void VLine(int x, int y0, int y1, MAudioColor color) = 0;
    virtual void SetPen(int x, int y) = 0;
};
