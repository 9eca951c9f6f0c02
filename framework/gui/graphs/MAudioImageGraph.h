#pragma once

#include <cstdint>

#include "bitmap/MBitmap.h"
#include "buffers/MAudioBuffer.h"
#include "drawer/MStyleEnums.h"
#include "graphs/MGraph.h"
#include "pictures/MAudioBufferSpectrumBitmapGenerator.h"

// An audio buffer shown as a picture filling the editor's field: the
// waveform or a spectrogram of the part the editor's view covers. The
// picture is cached at the field's size and rebuilt only when RebuildFlag
// is set (by Zoomed or by the owner after changing the buffer or any
// setting) or the field changes size, so an unchanged paint is one stretched
// blit. The graph locks nothing: an owner whose buffer another thread
// writes gives the editor its paint synchronizer. GUI thread only.
class MAudioImageGraph : public MGraph
{
public:
    enum ImageFlag : std::uint8_t
    {
        TimeVertical = 0x01,
        RebuildFlag = 0x02,
        Spectrogram = 0x04,
        ShowDuration = 0x08
    };

    MAudioImageGraph();
    ~MAudioImageGraph() override;

    void Paint(MGraphEditor& editor, MDrawer& drawer) override;
    void Zoomed(MGraphEditor& editor) override;
    // Brings the picture up to date with the view, the field and the buffer.
    void ActualiseBitmap(MGraphEditor& editor, MDrawer& drawer);
    // The two colours of the waveform picture: the own colour and its hue
    // turned by 40, or without an own colour red and green at the value of
    // the standard colour (at least 64); both opaque.
    void GetWaveformColors(MGraphEditor& editor, MDrawer& drawer, MColor& first, MColor& second);

    MAudioBuffer* buffer = nullptr;
    MBitmap ownBitmap;
    MBitmap* bitmap = &ownBitmap;
    std::uint8_t imageFlags = RebuildFlag;
    double minDB = -140;
    double maxDB = 0;
    MStdFont::Enum font = MStdFont::Large1;
    MAudioBuffer::BitmapTransformation::Enum transformation = MAudioBuffer::BitmapTransformation::None;
    int channel = -1;
    MAudioBufferSpectrumBitmapGenerator generator;

private:
    bool HasSamples() const;
};
