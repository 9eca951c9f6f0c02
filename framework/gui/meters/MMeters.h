#pragma once

class MLock;
class MXmlStore;

// A panel of meter views that a module keeps up to date for its editor (the
// reverb's dynamics meters): it is prepared for a channel count and a sample
// rate, cleared, refreshed on the editor timer and applied to its view
// controls after the editor is set up. The views themselves come with the
// meter controls; until then the panel has none, so refreshing and applying
// do nothing and its settings are empty. Main thread, except that the audio
// thread may try-lock the panel's lock to feed it.
class MMeters
{
public:
    MMeters() = default;
    MMeters(MMeters const&) = delete;
    MMeters& operator=(MMeters const&) = delete;

    // The gain-reduction source and view (meters/MViewGainReduction.h).
    class MSourceGainReduction;
    class MViewGainReduction;

    // The range of the panel's time graphs, in dB.
    static constexpr double DefaultTimeGraphRange = 40.0;

    void Initialize(int channels, double sampleRate);
    // Clears the running values.
    void Reset();
    // Editor-side refresh; nothing while the panel has no view or is hidden.
    void Update();
    // Applies the meters' settings to their view controls.
    void LoadUpdateGUI();
    // Saves or loads the meters' display settings.
    void Store(MXmlStore& store);

    int GetChannelCount() const { return channels; }
    double GetTimeGraphRange() const { return timeGraphRange; }
    double GetSampleRate() const { return sampleRate; }

    // The lock that guards the panel (the owner's meter lock); borrowed.
    MLock* lock = nullptr;

private:
    int channels = 0;
    double sampleRate = 0.0;
    double timeGraphRange = DefaultTimeGraphRange;
};
