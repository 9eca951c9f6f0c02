/*
 * Renders the visible part of an audio buffer into a cached bitmap and stretches that bitmap over
 * the field. Paint first calls ActualiseBitmap, which returns early while the cache still fits;
 * otherwise it turns the editor's view into a sample range and a level range and hands them to the
 * waveform or the spectrogram code. The duration text is drawn straight to the drawer on each
 * paint and is not part of the cached picture.
 */
#include "graphs/MAudioImageGraph.h"

#include "drawer/MDrawer.h"
#include "graphs/MBitmapAudioPictures.h"
#include "graphs/MGraphEditor.h"
#include "text/MStringFormatter.h"

#include <algorithm>
#include <cmath>

namespace MAudioImageGraphDetail
{
MAudioColor AudioColor(MColor c)
{
    return MAudioColor{c.R, c.G, c.B, c.A};
}

// Turns a view fraction into a sample index within 0 to length - 1, for a length of at least 1.
// With 48000 samples, 0.25 gives 12000 and 1.0 gives 47999. The negated test also sends NaN to 0,
// and the limits are checked before the conversion to int, which could not hold every double.
int SampleAt(int length, double fraction)
{
    double const position = std::trunc(double(length) * fraction);
    if (!(position > 0))
        return 0;
    return position >= double(length - 1) ? length - 1 : int(position);
}
} // namespace MAudioImageGraphDetail

MAudioImageGraph::MAudioImageGraph()
{
    opacity = 0.75f;
}

// The generator's tasks, then the own bitmap, go with the members.
MAudioImageGraph::~MAudioImageGraph() = default;

void MAudioImageGraph::Zoomed(MGraphEditor&)
{
    imageFlags |= RebuildFlag;
}

// A buffer without samples or without a sample rate (an owner's cleared
// buffer) is shown as no buffer: no picture and no duration.
bool MAudioImageGraph::HasSamples() const
{
    return buffer != nullptr && buffer->GetLength() > 0 && buffer->GetChannelCount() > 0 && buffer->GetSampleRate() > 0;
}

void MAudioImageGraph::GetWaveformColors(MGraphEditor& editor, MDrawer& drawer, MColor& first, MColor& second)
{
    MColor c = GetColorValue(editor, drawer);
    c.A = 255;
    std::uint8_t h = 0, s = 0, v = 0;
    c.GetHSV(h, s, v);
    if (color.A != 0)
    {
        first = c;
        second = c;
        // The sum wraps at 256 as the hue is a byte: 240 + 40 becomes 24.
        second.SetHSV(std::uint8_t(h + 40), s, v);
    }
    else
    {
        std::uint8_t const value = std::max<std::uint8_t>(v, 64);
        first.SetHSV(std::uint8_t(0), std::uint8_t(255), value);
        second.SetHSV(std::uint8_t(96), std::uint8_t(255), value);
    }
    first.A = 255;
    second.A = 255;
}

void MAudioImageGraph::ActualiseBitmap(MGraphEditor& editor, MDrawer& drawer)
{
    namespace D = MAudioImageGraphDetail;
    MRectT<int> const& field = editor.field;
    int const width = field.x2 - field.x1 + 1, height = field.y2 - field.y1 + 1;
    if (width <= 0 || height <= 0 || !HasSamples())
    {
        // This return leaves RebuildFlag as it is, so a rebuild asked for while there is nothing
        // to show is still pending when samples arrive.
        bitmap->Clear();
        return;
    }
    if (!(imageFlags & RebuildFlag) && bitmap->Width == width && bitmap->Height == height)
        return;
    imageFlags &= std::uint8_t(~RebuildFlag);
    bitmap->Create(MVector2DT<int>(width, height));
    bitmap->Fill(MColor(255, 255, 255, 0));

    MColor first, second;
    GetWaveformColors(editor, drawer, first, second);

    bool const vertical = (imageFlags & TimeVertical) != 0;
    int const length = buffer->GetLength();
    // The view's time axis counts in fractions of the whole buffer, 0 to 1. With TimeVertical the
    // two axes swap roles: Y supplies the time and X the level.
    double const timeMin = vertical ? double(editor.viewMinY) : double(editor.viewMinX);
    double const timeMax = vertical ? double(editor.viewMaxY) : double(editor.viewMaxX);
    float lo = float(vertical ? double(editor.viewMinX) : double(editor.viewMinY));
    float hi = float(vertical ? double(editor.viewMaxX) : double(editor.viewMaxY));
    int const firstSample = D::SampleAt(length, timeMin);
    int const lastSample = D::SampleAt(length, timeMax);

    // Declared outside the branch because source may point to it until the picture is drawn. A
    // negative channel keeps the whole buffer as the source.
    MAudioBuffer single;
    MAudioBuffer* source = buffer;
    if (channel >= 0)
    {
        if (channel >= buffer->GetChannelCount())
        {
            bitmap->Clear();
            return;
        }
        float* start = buffer->GetChannel(channel);
        single.Attach(&start, 1, length, 0);
        single.SetSampleRate(buffer->GetSampleRate());
        source = &single;
    }

    if (imageFlags & Spectrogram)
    {
        generator.vertical = char(vertical);
        generator.firstSample = firstSample;
        generator.lastSample = lastSample;
        generator.viewStart = lo;
        generator.viewEnd = hi;
        generator.floor = minDB;
        generator.ceiling = maxDB;
        MAudioPixelArea area = MakeAudioPixelArea(*bitmap);
        generator.GenerateBitmap(*source, area);
    }
    else
    {
        if (transformation == MAudioBuffer::BitmapTransformation::None)
        {
            // Without a transformation the level runs from -1 to 1 while the view runs from 0 to
            // 1, so a view of 0.25 to 0.75 becomes -0.5 to 0.5. With a transformation the view
            // bounds are passed on unchanged.
            lo = 2 * lo - 1;
            hi = 2 * hi - 1;
        }
        MBitmapWaveformCanvas canvas(*bitmap);
        source->CreateBitmap(canvas, char(vertical), firstSample, lastSample, lo, hi, D::AudioColor(first),
                             D::AudioColor(second), transformation);
    }
    bitmap->SetModified();
}

void MAudioImageGraph::Paint(MGraphEditor& editor, MDrawer& drawer)
{
    if (buffer == nullptr)
        return;
    ActualiseBitmap(editor, drawer);
    // An empty bitmap means ActualiseBitmap had nothing to draw, and the duration is then left out
    // as well.
    if (bitmap->Width == 0)
        return;
    MRectT<int> const& field = editor.field;
    // The colour's alpha is applied here, as the cached waveform is drawn with opaque colours. The
    // source rectangle includes its last column and row, hence the - 1.
    drawer.StretchBlt(field, *bitmap, MRectT<int>(0, 0, bitmap->Width - 1, bitmap->Height - 1),
                      GetColorValue(editor, drawer).A, MColorOp::AlphaBlend);
    if ((imageFlags & ShowDuration) && HasSamples())
    {
        // Rounding to whole milliseconds before splitting carries into the seconds: 66150 samples
        // at 44100 Hz give 1500, shown as 1 and 500, and 1.9996 seconds give 2 and 0, not 1 and
        // 1000.
        long long const ms = std::llround(double(buffer->GetLength()) * 1000.0 / buffer->GetSampleRate());
        MStringT<60> const text =
            MStringFormatter(MStringT<60>("{0}.{1;03}")).arg(ms / 1000).arg(ms % 1000).GetString();
        MColor textColor = drawer.GetColor(stdColor);
        textColor.A = 255;
        drawer.AlignedTextOut(drawer.GetFont(font), field, text, MSet<char>::Of({1}), textColor, MColorOp::AlphaBlend);
    }
}
