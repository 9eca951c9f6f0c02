// The pickers of the text-entry window under the recording window system
// and the dialog script: which values get the piano, the key of the
// field's frequency, key clicks and octave steps, the tempo-sync lengths
// at a fake host tempo, and the stored state. The numbers come from
// value_text_editors_reference.py.
#include "dialogs/MValueTextEditors.h"

#include "DriftBuildPaths.h"
#include "controls/MButton.h"
#include "controls/MKnob.h"
#include "controls/MPanel.h"
#include "controls/MPiano.h"
#include "controls/MSelector.h"
#include "dialogs/MEditTextDialog.h"
#include "midi/MMIDIState.h"
#include "support/gui/MControlTestRig.h"
#include "support/gui/MDialogScript.h"
#include "support/gui/MTestText.h"
#include "text/MEdit.h"
#include "values/MValueEditorPickers.h"
#include "values/MValueFrequency.h"
#include "values/MValueTimeMS.h"
#include "xml/MXmlItem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace MValueTextEditorsTest
{
using MTestText::Owned;
using MTestText::Str;

struct Scene
{
    Scene()
    {
        rig.LoadFonts();
        rig.Initialize();
    }
    MControlTestRig rig;
    MControl& owner = *rig.Window;
    MRecordingWindowSystem& system = rig.gui.system;
};

// A text-entry window as a value control opens it, customised by value.
std::unique_ptr<MEditTextDialog> Window(Scene& s, MValue& value, std::string const& text)
{
    auto window =
        std::make_unique<MEditTextDialog>(s.owner, MStringT<60>("ValueByText"), MStringT<60>("Enter"), Owned(text), 1,
                                          MCharFilter::All, 0, MEditTextDialog::SingleLine, 0);
    value.CustomizeTextEditor(*window);
    return window;
}

MValueFrequencyTextEditorPiano* PianoEditor(MControl& window)
{
    return dynamic_cast<MValueFrequencyTextEditorPiano*>(MDialogScript::Find(window, "NoteToFrequency"));
}

MValueTimeMSTextEditor* TimeEditor(MControl& window)
{
    return dynamic_cast<MValueTimeMSTextEditor*>(MDialogScript::Find(window, "NoteToFrequency"));
}

std::string Text(MControl& window)
{
    return Str(static_cast<MEditTextDialog&>(window).GetText());
}

// One case of the reference: its kind and fields.
struct Row
{
    std::string kind;
    std::vector<std::string> fields;
};

std::vector<Row> Reference(std::string const& kind)
{
    std::ifstream file(DRIFT_VALUE_TEXT_EDITORS_REFERENCE);
    std::vector<Row> rows;
    std::string line;
    while (std::getline(file, line))
    {
        std::istringstream in(line);
        Row row;
        std::getline(in, row.kind, '\t');
        for (std::string field; std::getline(in, field, '\t');)
            row.fields.push_back(field);
        if (row.kind == kind)
            rows.push_back(row);
    }
    return rows;
}

// The host tempo for the life of the object.
struct Tempo
{
    explicit Tempo(double tempo) : before(MMIDIState::GlobalTempo) { MMIDIState::GlobalTempo = tempo; }
    ~Tempo() { MMIDIState::GlobalTempo = before; }
    Tempo(Tempo const&) = delete;
    Tempo& operator=(Tempo const&) = delete;
    double before;
};

// A left press in the middle of key's upper rectangle.
void ClickKey(MPiano& piano, int key)
{
    piano.ComputeKeys();
    MRectT<int> const r = piano.UpperKeys[std::size_t(key)];
    ASSERT_GE(r.x1, piano.ClientRect.x1) << "key " << key << " is in view";
    ASSERT_LE(r.x2, piano.ClientRect.x2) << "key " << key << " is in view";
    piano.ProcessClick({(r.x1 + r.x2) / 2, (r.y1 + r.y2) / 2});
}
} // namespace MValueTextEditorsTest

// The GUI library points the value library's hooks at the pickers; a value
// control's entry request opens the window with the piano for a frequency
// range that reaches into 20 .. 20000 Hz only.
TEST(ValueTextEditors, AValueControlsWindowGetsThePianoForAudibleRangesOnly)
{
    namespace T = MValueTextEditorsTest;
    ASSERT_NE(MValueEditorPickers::Installed.Get(), nullptr);
    struct Case
    {
        bool logarithmic;
        double minimum, maximum;
        bool piano;
    } const cases[] = {
        {false, 20, 20000, true}, {false, 0, 20, false},  {false, 20000, 30000, false},
        {true, 4.5, 5, false},    {true, 1.3, 1.4, true}, {true, -2, 1.2, false},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.logarithmic << " " << c.minimum << " " << c.maximum);
        T::Scene s;
        MValue* const value =
            c.logarithmic ? static_cast<MValue*>(
                                new MValueFrequencyLog(MValueFrequencyLog::Storage(c.minimum), c.minimum, c.maximum))
                          : new MValueFrequencyLinear(MValueFrequencyLinear::Storage(c.minimum), c.minimum, c.maximum);
        auto* const button = new MValueButton(s.owner, MStringT<60>("V"), value, 1);
        button->ShowEditText(0);
        ASSERT_NE(button->EditTextDialog, nullptr);
        auto& window = static_cast<MEditTextDialog&>(*button->EditTextDialog);
        EXPECT_EQ(T::Str(window.ID), "ValueByText");
        EXPECT_EQ(T::PianoEditor(window) != nullptr, c.piano);
        EXPECT_EQ(MDialogScript::Find(window, "Piano") != nullptr, c.piano);
        EXPECT_EQ(MDialogScript::Find(window, "Tuning") != nullptr, c.piano);
    }
}

// What the piano picker is made of: the piano fills the container, the
// tuning button with its label and both octave buttons sit in the custom
// area, the piano is kept out of the stored state.
TEST(ValueTextEditors, ThePianoPickerHasItsPartsInPlace)
{
    namespace T = MValueTextEditorsTest;
    T::Scene s;
    MValueFrequencyLinear value(MValueFrequencyLinear::Storage(440.0), 20, 20000);
    auto const window = T::Window(s, value, "440.0 Hz");
    MValueFrequencyTextEditorPiano* const editor = T::PianoEditor(*window);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->Parent, window->CustomArea);
    EXPECT_EQ(editor->ClientControl, editor->Piano);
    EXPECT_EQ(editor->Piano->Mode, MPianoScrollMode::Zoomer);
    EXPECT_NE(editor->Piano->PianoFlags & MPiano::ShowSelected, 0u);
    EXPECT_FALSE(editor->Piano->Has(MControl::WindowFlag::EnableSaveState));
    ASSERT_NE(editor->TuningButton, nullptr);
    EXPECT_EQ(editor->TuningButton->Value, &editor->TuningValue);
    EXPECT_EQ(editor->TuningButton->Parent, window->CustomArea);
    ASSERT_NE(editor->TuningButton->LabelControl, nullptr);
    EXPECT_EQ(T::Str(static_cast<MControlContent*>(editor->TuningButton->LabelControl)->Content.GetText()), "Tuning");
    EXPECT_DOUBLE_EQ(editor->TuningValue.GetValue(), 440.0);
    EXPECT_DOUBLE_EQ(editor->TuningValue.GetMinimum(), 400.0);
    EXPECT_DOUBLE_EQ(editor->TuningValue.GetMaximum(), 480.0);
    for (char const* name : {"Octave down", "Octave up"})
    {
        auto* const button = dynamic_cast<MButton*>(MDialogScript::Find(*window, name));
        ASSERT_NE(button, nullptr) << name;
        EXPECT_EQ(button->Parent, window->CustomArea);
        EXPECT_EQ(T::Str(button->Content.GetText()), name);
    }
    EXPECT_EQ(editor->Piano->GetSelected(), 69);
}

// The field's frequency and its key at several tunings, as the reference
// reads them; the piano marks that key when the picker is made.
TEST(ValueTextEditors, TheFieldsFrequencyAndKeyFollowTheReference)
{
    namespace T = MValueTextEditorsTest;
    std::vector<T::Row> const rows = T::Reference("note");
    ASSERT_GE(rows.size(), 40u) << DRIFT_VALUE_TEXT_EDITORS_REFERENCE;
    T::Scene s;
    MValueFrequencyLinear value(MValueFrequencyLinear::Storage(440.0), 20, 20000);
    for (T::Row const& row : rows)
    {
        SCOPED_TRACE(row.fields[0] + " at " + row.fields[1]);
        double const tuning = std::stod(row.fields[1]);
        auto const window = T::Window(s, value, row.fields[0]);
        MValueFrequencyTextEditorPiano& editor = *T::PianoEditor(*window);
        double const frequency = editor.GetFrequency();
        EXPECT_NEAR(frequency, std::stod(row.fields[2]), 1e-9 * std::stod(row.fields[2]));
        editor.TuningValue.SetValue(tuning);
        EXPECT_EQ(editor.NoteOf(frequency), std::stoi(row.fields[3]));
        if (tuning == 440.0)
        {
            EXPECT_EQ(editor.Piano->GetSelected(), std::stoi(row.fields[3]));
        }
    }
    for (T::Row const& row : T::Reference("key"))
    {
        auto const window = T::Window(s, value, "1");
        MValueFrequencyTextEditorPiano& editor = *T::PianoEditor(*window);
        editor.TuningValue.SetValue(std::stod(row.fields[1]));
        MStringT<60> text;
        text.InitializeFloat(editor.FrequencyOf(std::stoi(row.fields[0])), 4);
        EXPECT_EQ(T::Str(text), row.fields[2]) << "key " << row.fields[0] << " at " << row.fields[1];
    }
}

// Clicking key 60 writes its frequency; the octave buttons double and
// halve the field's frequency and leave the piano's key alone; "Ok" ends
// the window with the text the pickers wrote.
TEST(ValueTextEditors, KeysAndOctaveButtonsWriteTheField)
{
    namespace T = MValueTextEditorsTest;
    T::Scene s;
    MValueFrequencyLinear value(MValueFrequencyLinear::Storage(440.0), 20, 20000);
    MDialogScript script(s.system);
    std::vector<std::string> texts;
    std::vector<int> keys;
    auto const press = [&](char const* button)
    {
        return [&, button](MControl& w)
        {
            static_cast<MEditTextDialog&>(w).Edit->SetText(MStringT<60>("440"));
            static_cast<MButton*>(MDialogScript::Find(w, button))->Click({0, 0});
            s.rig.Pump();
            texts.push_back(T::Text(w));
            keys.push_back(T::PianoEditor(w)->Piano->GetSelected());
        };
    };
    script
        .Call(
            [&](MControl& w)
            {
                T::ClickKey(*T::PianoEditor(w)->Piano, 60);
                s.rig.Pump();
                texts.push_back(T::Text(w));
                keys.push_back(T::PianoEditor(w)->Piano->GetSelected());
            })
        .Call(press("Octave up"))
        .Call(press("Octave down"))
        .Click("Ok");
    auto const window = T::Window(s, value, "440");
    EXPECT_EQ(window->DoModal(), MModalValue::Ok);
    EXPECT_EQ(texts, (std::vector<std::string>{"261.6256", "880.0000", "220.0000"}));
    EXPECT_EQ(keys, (std::vector<int>{60, 60, 60}));
    EXPECT_EQ(T::Str(window->GetText()), "220.0000");
    for (T::Row const& row : T::Reference("octave"))
    {
        MValueFrequencyTextEditorPiano& editor = *T::PianoEditor(*window);
        window->Edit->SetText(T::Owned(row.fields[0]));
        MButton& button =
            *static_cast<MButton*>(MDialogScript::Find(*window, row.fields[1] == "1" ? "Octave up" : "Octave down"));
        MOnClickParams params(nullptr, &button, {0, 0});
        editor.OnOctaveChange(params);
        EXPECT_EQ(T::Text(*window), row.fields[2]) << row.fields[0] << " " << row.fields[1];
    }
}

// Each note length at a fake host tempo writes its duration; without a
// tempo (negative, zero or NaN) the field keeps its text. The selector
// shows the 39 lengths in three columns, "1/4" chosen at first.
TEST(ValueTextEditors, TheSyncLengthsWriteTheirDurationAtTheHostTempo)
{
    namespace T = MValueTextEditorsTest;
    std::vector<T::Row> const rows = T::Reference("sync");
    ASSERT_EQ(rows.size(), 3u * 39u) << DRIFT_VALUE_TEXT_EDITORS_REFERENCE;
    T::Scene s;
    MValueTimeMS value(MValueTimeMS::Storage(0.1), 0.001, 10.0);
    auto const window = T::Window(s, value, "100");
    MValueTimeMSTextEditor* const editor = T::TimeEditor(*window);
    ASSERT_NE(editor, nullptr);
    MSelector& selector = *editor->Selector;
    EXPECT_EQ(T::Str(selector.ID), "Sync");
    EXPECT_EQ(selector.GetItemCount(), 39);
    EXPECT_EQ(selector.Selected, 16);
    EXPECT_EQ(T::Str(editor->Sync.GetText()), "1/4");
    EXPECT_TRUE(selector.GridMode);
    EXPECT_EQ(selector.ColumnCount, 3);
    EXPECT_EQ(T::Str(editor->Sync.GetAvailableValueContent(0).GetText()), "1/128 T");
    EXPECT_EQ(T::Str(editor->Sync.GetAvailableValueContent(38).GetText()), "32 D");
    ASSERT_NE(selector.LabelControl, nullptr);
    EXPECT_EQ(T::Str(static_cast<MControlContent*>(selector.LabelControl)->Content.GetText()), "Sync");
    for (T::Row const& row : rows)
    {
        T::Tempo const tempo(std::stod(row.fields[1]));
        int const index = std::stoi(row.fields[0]);
        selector.Select(index == selector.Selected ? (index + 1) % 39 : index);
        selector.Select(index);
        s.rig.Pump();
        EXPECT_EQ(T::Text(*window), row.fields[2]) << "index " << index << " at " << row.fields[1];
    }
    for (double const none : {-1.0, 0.0, std::nan("")})
    {
        T::Tempo const tempo(none);
        window->Edit->SetText(MStringT<60>("123"));
        selector.Select(selector.Selected == 16 ? 15 : 16);
        s.rig.Pump();
        EXPECT_EQ(T::Text(*window), "123") << none;
    }
}

// A stored custom area brings back the tuning and the sync length but
// holds nothing of the piano; after loading, the piano marks the key of
// the field's text.
TEST(ValueTextEditors, TheStoredStateKeepsTuningAndSyncButNotThePiano)
{
    namespace T = MValueTextEditorsTest;
    T::Scene s;
    MValueFrequencyLinear frequency(MValueFrequencyLinear::Storage(440.0), 20, 20000);
    MXmlItem pianoState(MStringT<60>("ControlState"));
    {
        auto const window = T::Window(s, frequency, "440");
        MValueFrequencyTextEditorPiano& editor = *T::PianoEditor(*window);
        editor.TuningValue.SetValue(432.0);
        editor.Piano->SetSelected(MTypeStorage<int, int>(60), 0);
        window->CustomArea->SaveState(pianoState);
    }
    EXPECT_NE(pianoState.GetExistingSubItem(MStringT<60>("Tuning")), nullptr);
    // The picker's container holds nothing else to keep.
    if (MXmlItem* const stored = pianoState.GetExistingSubItem(MStringT<60>("NoteToFrequency")))
    {
        EXPECT_EQ(stored->GetExistingSubItem(MStringT<60>("Piano")), nullptr);
    }
    {
        auto const window = T::Window(s, frequency, "880");
        MValueFrequencyTextEditorPiano& editor = *T::PianoEditor(*window);
        EXPECT_EQ(editor.Piano->GetSelected(), 81);
        editor.Piano->SetSelected(MTypeStorage<int, int>(3), 0);
        window->CustomArea->LoadState(pianoState);
        EXPECT_DOUBLE_EQ(editor.TuningValue.GetValue(), 432.0);
        EXPECT_EQ(editor.Piano->GetSelected(), 81) << "the key of the text, not the stored click";
        EXPECT_EQ(T::Str(window->GetText()), "880");
        // A state that holds the container's own element comes the same way.
        editor.Piano->SetSelected(MTypeStorage<int, int>(3), 0);
        MXmlItem own(MStringT<60>("NoteToFrequency"));
        editor.LoadState(own);
        EXPECT_EQ(editor.Piano->GetSelected(), 81);
    }

    MValueTimeMS time(MValueTimeMS::Storage(0.1), 0.001, 10.0);
    MXmlItem syncState(MStringT<60>("ControlState"));
    {
        auto const window = T::Window(s, time, "100");
        T::TimeEditor(*window)->Selector->Select(20);
        s.rig.Pump();
        window->CustomArea->SaveState(syncState);
    }
    auto const window = T::Window(s, time, "100");
    MValueTimeMSTextEditor& editor = *T::TimeEditor(*window);
    EXPECT_EQ(editor.Sync.GetIndex(), 16);
    window->CustomArea->LoadState(syncState);
    EXPECT_EQ(editor.Sync.GetIndex(), 20);
    EXPECT_EQ(T::Str(editor.Sync.GetText()), "1/2 D");
}
