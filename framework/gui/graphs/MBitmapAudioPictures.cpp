/*
 * Adapts a bitmap to the two forms the audio drawing code works with: a canvas for lines and a
 * plain pixel area. The canvas calls forward to the bitmap, with Trace supplying the blending
 * operation for each line.
 */
#include "graphs/MBitmapAudioPictures.h"

#include "bitmap/MBitmap.h"
#include "raster/MColorOpRules.h"

namespace MBitmapAudioPicturesDetail
{
MColorOp::AverageOp Trace(MAudioColor color)
{
    // The colour's own alpha is dropped; Strength takes its place for every trace.
    return MColorOp::AverageOp{MColor(color.r, color.g, color.b, std::uint8_t(MWaveformCanvas::Strength))};
}
} // namespace MBitmapAudioPicturesDetail

int MBitmapWaveformCanvas::GetWidth() const
{
    return bitmap.Width;
}

int MBitmapWaveformCanvas::GetHeight() const
{
    return bitmap.Height;
}

void MBitmapWaveformCanvas::Line(int x0, int y0, int x1, int y1, MAudioColor color)
{
    bitmap.Line(MVector2DT<int>(x0, y0), MVector2DT<int>(x1, y1), MBitmapAudioPicturesDetail::Trace(color));
}

void MBitmapWaveformCanvas::HLine(int x0, int x1, int y, MAudioColor color)
{
    // The bitmap takes the row between the two columns, unlike the canvas, which takes it last.
    bitmap.HLine(x0, y, x1, MBitmapAudioPicturesDetail::Trace(color));
}

void MBitmapWaveformCanvas::VLine(int x, int y0, int y1, MAudioColor color)
{
    bitmap.VLine(x, y0, y1, MBitmapAudioPicturesDetail::Trace(color));
}

void MBitmapWaveformCanvas::SetPen(int x, int y)
{
    bitmap.PenPoint = MVector2DT<int>(x, y);
}

MAudioPixelArea MakeAudioPixelArea(MBitmap& bitmap)
{
    MAudioPixelArea area;
    if (bitmap.Pixels == nullptr || bitmap.Palletized)
        return area;
    area.width = bitmap.Width;
    area.height = bitmap.Height;
    area.pixels = bitmap.Pixels;
    return area;
}
