#pragma once

#include "controls/MContainer.h"
#include "text/MString.h"
#include "values/MValueFrequency.h"
#include "values/MValueList.h"
#include "values/MValueScaleLog.h"

class MEditTextDialog;
class MPiano;
class MSelector;
class MValueButton;
struct MOnClickParams;
struct MOnNotifyParams;
class MXmlItem;

// The pickers that frequency and millisecond values add to their
// text-entry window (MControlValue::ShowEditText): each is a container in
// the window's custom area, owned by it, and writes what the user picks
// into the window's field ("Editor") as a number with four decimals. The
// value itself changes only when the window is confirmed. Main thread.

// A piano keyboard whose keys write their frequency (A4 = key 69 at the
// tuning frequency), a "Tuning" value button (400 .. 480 Hz, 440 at
// first) and "Octave down" / "Octave up" buttons that halve or double the
// field's frequency. The piano marks the key of the field's frequency when
// the picker is made and after a state is loaded; the piano's own state is
// never stored, the tuning is (through the value button).
class MValueFrequencyTextEditorPiano : public MContainer
{
public:
    using Tuning = MValueScaleLogT<MValueFrequencyLinear>;

    // The range of the edited value in Hz; the picker is the same whatever
    // the range.
    MValueFrequencyTextEditorPiano(MEditTextDialog& dialog, double minimum, double maximum);
    ~MValueFrequencyTextEditorPiano() override;

    // The container's state, then the key of the field's frequency marked
    // again.
    void LoadState(MXmlItem& item) override;
    // The same for a stored state that holds nothing of the container (its
    // piano is never stored, so the container often writes nothing).
    void SetDefaultState() override;

    // The field's frequency: its text as a number ("," taken as the
    // decimal point), times 1000 when it holds "kHz" (any case), clamped to
    // 0.00001 .. 20000. Never fails.
    double GetFrequency() const;
    // The key of a frequency at the current tuning: 69 + 12 log2(f /
    // tuning), nearest (halves to even), clamped to 0 .. 127.
    int NoteOf(double frequency) const;
    // The frequency of a key at the current tuning.
    double FrequencyOf(int note) const;

    // A click on the piano: the selected key's frequency into the field.
    void OnNoteChange(MOnNotifyParams& params);
    // An octave button: the field's frequency doubled (tag 0 above 0) or
    // halved; the piano's key stays where it is.
    void OnOctaveChange(MOnClickParams& params);

    MEditTextDialog* Dialog;
    MPiano* Piano = nullptr;
    Tuning TuningValue;
    // The button over TuningValue (a sibling in the custom area); its value
    // is taken away when the picker goes first.
    MValueButton* TuningButton = nullptr;

private:
    // Marks the key of the field's frequency and keeps the piano out of the
    // stored state.
    void MarkFieldKey();
    void WriteFrequency(double frequency);
    void OnTuningButtonDestroy(MOnNotifyParams& params);
};

// A "Sync" selector of note lengths, shortest first (1/128 T .. 32 D,
// "1/4" at first); choosing one writes its duration at the host tempo
// (MMIDIState::GlobalTempo) in milliseconds. Without a tempo (negative or
// NaN) the field is left alone.
class MValueTimeMSTextEditor : public MContainer
{
public:
    explicit MValueTimeMSTextEditor(MEditTextDialog& dialog);
    ~MValueTimeMSTextEditor() override;

    // The duration of note length index (0 .. 38 of the names after "Off")
    // at tempo beats per minute: 240000 / (v x tempo) ms with v the
    // straight notes per whole note, times 1.5 for a triplet and 2/3 for a
    // dotted length. NaN for an index outside the table.
    static double Milliseconds(int index, double tempo);

    // A choice on the selector: its duration into the field.
    void OnSyncChange(MOnNotifyParams& params);

    MEditTextDialog* Dialog;
    MValueStaticStringList Sync;
    MSelector* Selector = nullptr;
};

// Installs the two pickers above as the value library's pickers. Runs from
// the GUI library's static initialisation (beside the text-entry window);
// calling it again changes nothing.
void InstallValueTextEditorPickers();
