/*
 * Adds controls to a text-entry window's custom area that turn a click into a number in the
 * window's field. A click reaches a handler, which works out a frequency or a duration and writes
 * it into Dialog->Edit; the edited value itself is not touched here. The frequency picker also
 * reads the field back, both to mark a key and to shift by octaves, so the field's text is the
 * state these steps share. Each picker holds a value object that a control points at, and its
 * destructor cuts that pointer. The last function hands both pickers to the value library.
 */
#include "dialogs/MValueTextEditors.h"
#include "controls/MControlBuilding.h"

#include "containers/MTagSet.h"
#include "content/MContent.h"
#include "controls/MButton.h"
#include "controls/MKnob.h"
#include "controls/MPanel.h"
#include "controls/MPiano.h"
#include "controls/MSelector.h"
#include "controls/MStatic.h"
#include "dialogs/MEditTextDialog.h"
#include "events/MEvent.h"
#include "layouts/MLayoutSide.h"
#include "midi/MMIDIState.h"
#include "modulators/MTempoSync.h"
#include "text/MEdit.h"
#include "values/MTypeStorage.h"
#include "values/MValueEditorPickers.h"

#include <algorithm>
#include <cmath>

namespace MValueTextEditorsParts
{
// The step an octave button carries under tag 0: +1 up, -1 down.
struct OctaveStep : MTagObject
{
    explicit OctaveStep(int step) : Step(step) {}
    int Step;
};

// The text of a number with four decimals.
MStringT<60> FourDecimals(double value)
{
    MStringT<60> text;
    text.InitializeFloat(value, 4);
    return text;
}

// A one-line text centred both ways, as the window's own buttons and the
// labels of code-built controls show theirs.
MContent OneLine(char const* text)
{
    return MContent(text, MSet<char>(MContent::SingleLineCentred));
}

void AddFrequencyPicker(MEditTextDialog& dialog, double minimum, double maximum)
{
    new MValueFrequencyTextEditorPiano(dialog, minimum, maximum);
}

void AddTimePicker(MEditTextDialog& dialog)
{
    new MValueTimeMSTextEditor(dialog);
}
} // namespace MValueTextEditorsParts

MValueFrequencyTextEditorPiano::MValueFrequencyTextEditorPiano(MEditTextDialog& dialog, double, double)
    : MContainer(*dialog.CustomArea, MStringT<60>("NoteToFrequency")), Dialog(&dialog),
      TuningValue(Tuning::Storage(440.0), 400.0, 480.0)
{
    namespace P = MValueTextEditorsParts;
    // The tuning and octave buttons are made in the window's custom area rather than in this
    // container, so they are siblings of the picker and their lifetimes are not tied to it.
    MPanel& area = *dialog.CustomArea;

    Piano = new MPiano(*this, MStringT<60>("Piano"), MPianoScrollMode::Zoomer);
    SetClientLayout(Piano);
    Piano->OnKeyClick.Add(this, &MValueFrequencyTextEditorPiano::OnNoteChange);
    // Needs Piano, made just above, and TuningValue, which the initialiser list has already set to
    // 440.
    MarkFieldKey();

    (new MLayoutTop(area))->Add(*this);

    MLayoutTop& row = *new MLayoutTop(area);
    TuningButton = new MValueButton(area, MStringT<60>("Tuning"), &TuningValue, 0);
    // If the button is destroyed first, the handler clears TuningButton, so the destructor does
    // not write through a dangling pointer.
    TuningButton->OnDestroy.Add(this, &MValueFrequencyTextEditorPiano::OnTuningButtonDestroy);
    MControlBuilding::CreateLabelForControl<MLabel>(area, P::OneLine("Tuning"), *TuningButton);

    struct Octave
    {
        char const* text;
        int step;
    };
    for (Octave const octave : {Octave{"Octave down", -1}, Octave{"Octave up", 1}})
    {
        auto* const button = new MButton(area, MStringT<60>(octave.text), P::OneLine(octave.text));
        row.Add(*button);
        // The tag tells the shared click handler which way to shift, so one method serves both
        // buttons.
        button->Tags.Attach(0, new P::OctaveStep(octave.step), true);
        button->OnClick.Add(this, &MValueFrequencyTextEditorPiano::OnOctaveChange);
    }

    dialog.Initialize();
}

MValueFrequencyTextEditorPiano::~MValueFrequencyTextEditorPiano()
{
    // The button outlives this picker in the custom area; it must not
    // reach the tuning value once it is gone.
    if (TuningButton != nullptr)
        TuningButton->Value = nullptr;
}

void MValueFrequencyTextEditorPiano::OnTuningButtonDestroy(MOnNotifyParams&)
{
    TuningButton = nullptr;
}

void MValueFrequencyTextEditorPiano::LoadState(MXmlItem& item)
{
    MContainer::LoadState(item);
    MarkFieldKey();
}

void MValueFrequencyTextEditorPiano::SetDefaultState()
{
    MContainer::SetDefaultState();
    MarkFieldKey();
}

double MValueFrequencyTextEditorPiano::GetFrequency() const
{
    MStringT<60> const text = Dialog->Edit->GetText();
    // "1.5 kHz" reads as 1.5 and becomes 1500; "30 kHz" becomes 30000 and is cut to 20000 at the
    // end. The lower bound keeps the result above zero, which the logarithm in NoteOf needs.
    double value = text.GetDouble();
    if (text.SearchT(MStringT<60>("kHz"), 0) >= 0)
        value *= 1000.0;
    // A text that is no number at all (NaN) reads as the lowest frequency.
    if (!(value >= 0.00001))
        return 0.00001;
    return std::min(value, 20000.0);
}

int MValueFrequencyTextEditorPiano::NoteOf(double frequency) const
{
    // At a tuning of 440, 880 Hz is one doubling and gives 69 + 12 = 81, while 20000 Hz gives
    // about 135 and ends up as 127.
    double const note = 69.0 + 12.0 * std::log2(frequency / TuningValue.GetValue());
    // Written as a negation so that NaN also lands on key 0. Both bounds are tested before the
    // conversion below, because converting NaN or an out-of-range double to int is undefined.
    if (!(note > 0.0))
        return 0;
    if (note >= 127.0)
        return 127;
    return int(std::nearbyint(note));
}

double MValueFrequencyTextEditorPiano::FrequencyOf(int note) const
{
    // Key 57 at 440 gives 2^-1 x 440 = 220. The 12.0 keeps the division in floating point; with an
    // integer 12, key 70 would get the same frequency as key 69.
    return std::exp2((note - 69) / 12.0) * TuningValue.GetValue();
}

void MValueFrequencyTextEditorPiano::MarkFieldKey()
{
    // The field may lie between two keys: 450 Hz at a tuning of 440 comes to about 69.39 and marks
    // key 69. Only the mark moves; the field keeps its 450.
    Piano->SetSelected(MTypeStorage<int, int>(NoteOf(GetFrequency())), 1);
    Piano->PianoFlags |= MPiano::ShowSelected;
    Piano->Set(WindowFlag::EnableSaveState, false);
}

void MValueFrequencyTextEditorPiano::WriteFrequency(double frequency)
{
    Dialog->Edit->SetText(MValueTextEditorsParts::FourDecimals(frequency));
}

void MValueFrequencyTextEditorPiano::OnNoteChange(MOnNotifyParams&)
{
    // Relies on the piano having updated its selection by the time it raises OnKeyClick. Key 60 at
    // a tuning of 440 writes 261.6256.
    WriteFrequency(FrequencyOf(Piano->GetSelected()));
}

void MValueFrequencyTextEditorPiano::OnOctaveChange(MOnClickParams& params)
{
    namespace P = MValueTextEditorsParts;
    // Halving is the default, so a null control or a missing or different tag halves as well. From
    // 440 the buttons write 880 or 220.
    double factor = 0.5;
    if (params.Control != nullptr)
        if (auto* const step = dynamic_cast<P::OctaveStep*>(params.Control->Tags.Get(0)))
            if (step->Step > 0)
                factor = 2.0;
    WriteFrequency(GetFrequency() * factor);
}

MValueTimeMSTextEditor::MValueTimeMSTextEditor(MEditTextDialog& dialog)
    : MContainer(*dialog.CustomArea, MStringT<60>("NoteToFrequency")), Dialog(&dialog),
      Sync(MValueStaticStringList::Storage(16), MTempoSyncFromShortest::Names + 1, MTempoSyncFromShortest::Count - 1)
{
    namespace P = MValueTextEditorsParts;
    // Index 16 is group 5 (16 / 3), position 1 (16 % 3): the straight 1/4. It matches the index
    // given to the storage in the initialiser list, so the default and the first value agree.
    Sync.SetDefaultIndex(16);

    new MLayoutTop(*this);
    Selector = new MSelector(*this, MStringT<60>("Sync"), &Sync, 0, 1);
    Selector->GridMode = true;
    // Three columns match the table's groups of three: triplet, straight, dotted.
    Selector->ColumnCount = 3;
    MControlBuilding::CreateLabelForControl<MLabel>(*this, P::OneLine("Sync"), *Selector);
    Selector->OnChange.Add(this, &MValueTimeMSTextEditor::OnSyncChange);

    (new MLayoutTop(*dialog.CustomArea))->Add(*this);

    dialog.Initialize();
}

MValueTimeMSTextEditor::~MValueTimeMSTextEditor()
{
    // The selector is a child and goes after this destructor; it must not
    // reach the sync value in the meantime.
    if (Selector != nullptr)
        Selector->Value = nullptr;
}

double MValueTimeMSTextEditor::Milliseconds(int index, double tempo)
{
    // The names skip the leading "Off", so valid indexes end one short of Count - 1. The tempo is
    // not checked here; the caller must pass one above zero.
    if (index < 0 || index >= MTempoSyncFromShortest::Count - 1)
        return std::nan("");
    // Integer division picks the note length and the remainder picks its variant. At tempo 120,
    // index 16 has v = 4 and gives 240000 / 480 = 500 ms; index 15, the triplet, has v = 6 and
    // gives about 333.3 ms; index 17, the dotted one, gives 750 ms. The factors look inverted
    // because v counts notes per whole note, so a larger v means a shorter note.
    double v = MTempoSyncFromShortest::Values[index / 3];
    switch (index % 3)
    {
    case 0:
        v *= 1.5;
        break;
    case 2:
        v *= 2.0 / 3.0;
        break;
    default:
        break;
    }
    return 240000.0 / (v * tempo);
}

void MValueTimeMSTextEditor::OnSyncChange(MOnNotifyParams&)
{
    int const index = Sync.GetIndex();
    double const tempo = MMIDIState::GlobalTempo;
    // A tempo of 0 is a host without one as much as a negative one: it
    // would write an endless duration.
    if (index == -1 || !(tempo > 0.0))
        return;
    double const ms = Milliseconds(index, tempo);
    if (std::isnan(ms))
        return;
    Dialog->Edit->SetText(MValueTextEditorsParts::FourDecimals(ms));
}

void InstallValueTextEditorPickers()
{
    // The two pickers above, for the value library.
    struct Pickers final : MValueEditorPickers
    {
        // The qualified name is required: inside this member, a plain AddTimePicker would find the
        // member itself and not the function of the namespace.
        void AddTimePicker(MEditTextDialog& dialog) override { MValueTextEditorsParts::AddTimePicker(dialog); }
        void AddFrequencyPicker(MEditTextDialog& dialog, double lowestHz, double highestHz) override
        {
            MValueTextEditorsParts::AddFrequencyPicker(dialog, lowestHz, highestHz);
        }
    };
    // Passes the address of a process-wide object; a local one would be gone once this function
    // returned.
    MValueEditorPickers::Installed.Install(&MProcessService<Pickers>());
}
