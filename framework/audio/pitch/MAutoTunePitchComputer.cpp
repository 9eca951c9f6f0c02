/*
 * Turns a detected pitch into a corrected one: GetIdealPitch picks the target note, and
 * ProcessPitch subtracts the smoothed deviation from it, weighted by progress. Initialize must run
 * again after speed, smoothness or timeBase change, because ProcessPitch reads only the values
 * derived from them.
 */
#include "pitch/MAutoTunePitchComputer.h"

#include <cmath>
#include <cstring>

MAutoTunePitchComputer::MAutoTunePitchComputer()
{
    std::memset(allowedNotes, 1, sizeof(allowedNotes));
}

void MAutoTunePitchComputer::Initialize()
{
    progressStep = 1 / (std::pow(1 - speed, 4) * timeBase + 1);
    smoothingTime = std::pow(1 - smoothness, 4) * timeBase;
}

int MAutoTunePitchComputer::GetIdealPitch(double pitch) const
{
    const long long n = std::llround(pitch);
    if (n < 0)
        return -1;
    const int s = pitch > double(n) ? 1 : -1;
    auto allowed = [&](long long x)
    {
        return allowedNotes[((x % 12) + 12) % 12] != 0;
    };
    if (allowed(n))
        return int(n);
    // With pitch 60.4 and note 60 barred, 61 is tried before 59. At distance 6 both sides are the
    // same scale note, so one test is enough.
    for (int d = 1; d <= 6; ++d)
    {
        if (allowed(n + d * s))
            return int(n + d * s);
        if (d < 6 && allowed(n - d * s))
            return int(n - d * s);
    }
    return -1;
}

void MAutoTunePitchComputer::ProcessPitch(double pitch, int samples)
{
    inputPitch = pitch;
    const int t = GetIdealPitch(pitch);
    if (t < 0)
    {
        outputPitch = pitch;
        targetNote = -1;
        return;
    }
    if (t != targetNote)
    {
        progress = 0;
        deviation = 0;
    }
    targetNote = t;
    const double d = pitch - t;
    const double c = std::fabs(smoothingTime / samples) < 1e-10 ? 0.0 : std::exp(-samples / smoothingTime);
    deviation = d + (deviation - d) * c;
    // progress is raised only after this use, so the first block on a new note leaves the pitch
    // uncorrected.
    outputPitch = pitch - deviation * progress;
    progress = std::fmin(progress + samples * progressStep, 1.0);
}
