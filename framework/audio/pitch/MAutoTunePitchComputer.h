#pragma once

// Pulls a detected pitch (a note number in semitones) towards the nearest
// allowed note of a 12-note scale, fading the correction in at the retune
// speed and smoothing the deviation. The owner writes the settings, calls
// Initialize, then ProcessPitch per block; one thread, no allocation.
class MAutoTunePitchComputer
{
public:
    MAutoTunePitchComputer();
    void Initialize();
    // The nearest allowed note (searched outwards, first on the side the
    // pitch lies), or -1.
    int GetIdealPitch(double pitch) const;
    void ProcessPitch(double pitch, int samples);

    double speed = 0.5;
    double smoothness = 0.5;
    double timeBase = 0;
    int targetNote = -1;
    double inputPitch = -1;
    double outputPitch = -1;
    double progress = 0;
    double progressStep = 0;
    double deviation = 0;
    double smoothingTime = 0;
    unsigned char allowedNotes[12];
};
