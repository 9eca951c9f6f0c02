/*
 * Chooses the detector's frame length for the sample rate and translates the detected frequency
 * into a note and a deviation. Initialize and GetState wait for the tuner lock, while Process
 * gives up its block if the lock is taken.
 */
#include "pitch/MTuner.h"

#include <cmath>

#include "text/MLocale.h"

MTuner::MTuner()
{
    overlap = 0.8;
    pitch.gate = 0.001;
    pitch.stabilizationTime = 0.1;
    pitch.speed = 0.75;
    pitch.harmonicCount = 8;
    pitch.lowestFrequency = 20;
    pitch.highestFrequency = 1000;
}

long long MTuner::NearestPowerOfTwo(long long value)
{
    if (value < 3)
        return value;
    long long lower = 1;
    while (lower * 2 <= value)
        lower *= 2;
    const long long upper = lower * 2;
    // For 3, lower is 2 and upper 4; both are 1 away, so 2 is returned.
    return value - lower <= upper - value ? lower : upper;
}

int MTuner::ScaledFFTSize(int size, double sampleRate)
{
    const long long scaled = std::llround(double(size) * sampleRate / 48000.0);
    return int(NearestPowerOfTwo(scaled));
}

void MTuner::Initialize(double sampleRate, int size)
{
    MLockerT<1> locker(tunerLock);
    if (!(sampleRate >= 1))
        return;
    if (size != 0)
    {
        const int n = ScaledFFTSize(size, sampleRate);
        if (n != frameSize)
            frameSize = n;
    }
    pitch.sampleRate = sampleRate;
    if (frameSize >= 2)
        Actualise();
}

void MTuner::Process(float* samples, int count)
{
    if (!tunerLock.Enter(false))
        return;
    if (frameSize >= 2)
        MAudioFFTReader::Process(samples, count);
    tunerLock.Exit();
}

bool MTuner::GetState(double& frequency, double& deviation, MStringT<60>& note)
{
    MLockerT<1> locker(tunerLock);
    frequency = pitch.currentPitch;
    if (!(frequency > 0) || !(referenceFrequency > 0))
        return false;
    // The reference lands on 1269, which is 69 after the 1200 is taken off again. At 450 Hz
    // against 440 Hz, c is about 1269.389: the note is A4 and the deviation 0.389.
    const double c = 12 * std::log2(frequency / referenceFrequency) + 1269;
    const long long n = std::llround(c);
    if (n < 0)
        return false;
    deviation = c - double(n);
    // MNoteToString names n - 1200 as MNoteNames[n mod 12] with the octave
    // n div 12 - 101.
    note = MNoteToString(int(n - 1200));
    return true;
}
