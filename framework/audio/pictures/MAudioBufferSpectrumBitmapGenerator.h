#pragma once

#include <vector>

#include "containers/MList.h"
#include "fft/MFFT.h"
#include "fft/MSignalWindow.h"
#include "pictures/MAudioPicture.h"
#include "spectrum/MLogScaleConvertor.h"
#include "threads/MThreadPool.h"

class MAudioBuffer;

// Draws the spectrogram of a buffer's first channel into an RGBA pixel
// area: time along x (or y when vertical), frequency on a log scale from
// 20 Hz to 20 kHz along the other axis, level as colour from the palette.
// The columns are shared among tasks of the shared thread pool, created on
// the first picture and kept; GenerateBitmap waits for them, so neither the
// buffer nor the pixels may change before it returns. One picture at a
// time; the owner sets the fields before each picture.
class MAudioBufferSpectrumBitmapGenerator
{
public:
    // The columns from firstColumn up to endColumn, each with its own FFT,
    // window, convertor and scratch. Runs on a pool worker.
    class MProcessingTask : public MThreadPool::Task
    {
    public:
        void ProcessTask() override;

        MAudioBufferSpectrumBitmapGenerator* owner = nullptr;
        MAudioBuffer* buffer = nullptr;
        MAudioPixelArea* bitmap = nullptr;
        int firstColumn = 0;
        int endColumn = 0;
        MFFT<float> fft;
        MSignalWindow<float> window;
        std::vector<float> scratch;
        std::vector<float> magnitudes;
        MLogScaleConvertor<float> convertor;
    };

    MAudioBufferSpectrumBitmapGenerator();
    ~MAudioBufferSpectrumBitmapGenerator();

    // Throws "Bitmap is not initialized." for an empty area; a buffer without
    // samples gives a transparent picture.
    void GenerateBitmap(MAudioBuffer& buffer, MAudioPixelArea& bitmap);

    // The FFT size used for a sample rate: the power of two nearest to 85.3 ms.
    static int GetFFTSize(double sampleRate);

    char vertical = 0;
    int firstSample = 0;
    int lastSample = 0x7fffffff;
    double viewStart = 0.0;
    double viewEnd = 1.0;
    double floor = -100;
    double ceiling = 0;
    MAudioColor palette[5] = {
        {0, 0, 0, 0}, {20, 60, 120, 255}, {190, 110, 0, 255}, {255, 190, 0, 255}, {255, 255, 255, 255}};
    MList<MProcessingTask, 0> tasks;
};
