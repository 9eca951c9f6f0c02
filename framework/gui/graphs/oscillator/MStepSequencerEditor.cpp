/*
 * Edits a step sequence in place: the step count and values belong to the caller, while shapes,
 * quantization and the base switch live in the oscillator's normal settings when there is one.
 * Controls write straight to that data, and their handlers then refresh the axes, reinitialise the
 * oscillator or announce the change. FullUpdate is the common path for changes to the whole
 * sequence, OnBarChanged the short one for a single drawn step. Because edits take effect at once,
 * the constructor copies count, values and shapes, and Cancel writes them back. Without an
 * oscillator there are no shape buttons, quantization knob or randomisers.
 */
#include "graphs/oscillator/MStepSequencerEditor.h"
#include "controls/MControlBuilding.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "color/MColor.h"
#include "color/MColorOp.h"
#include "common/MRand.h"
#include "content/MContent.h"
#include "controls/MButton.h"
#include "controls/MContainer.h"
#include "controls/MKnob.h"
#include "controls/MZoomer.h"
#include "core/MCaptionButton.h"
#include "core/MWindowsModule.h"
#include "drawer/MDrawerToMBitmap.h"
#include "geometry/MLineParams.h"
#include "geometry/MPolygon.h"
#include "geometry/MSide.h"
#include "graphs/MGraphEditor.h"
#include "layouts/MLayoutGrid.h"
#include "layouts/MLayoutOccupyBorder.h"
#include "layouts/MLayoutSide.h"
#include "modulators/MOscillator.h"
#include "core/MDrawerUsingStyle.h"
#include "core/MStyleEnums.h"
#include "text/MStringFormatter.h"
#include "xml/MXmlItem.h"
#include "xml/MXmlStore.h"

namespace MStepSequencerEditorImpl
{
constexpr char TextFlags = MContent::SingleLineCentred;
// The caption button bit of the help button ("showhelp").
constexpr std::uint8_t HelpCaptionButton = 1u << 3;
// A caption button that is a switch.
constexpr std::uint32_t CaptionSwitch = 0x0020;

// The count limited at once to the steps a sequence can hold.
int LimitedCount(int& count)
{
    // This writes to the caller's variable before the backup is taken, so a count of 1 becomes 2
    // and Cancel also returns to 2.
    count = std::clamp(count, 2, MStepSequencerEditor::MaxSteps);
    return count;
}

// One draw of the shared generator, all ones counting as 0.
std::uint32_t Draw()
{
    std::uint32_t const r = MRandT<MRandBase, unsigned int>::Global.Get();
    return r == 0xFFFFFFFFu ? 0u : r;
}

MStringT<60> Numbered(char const* stem, int number)
{
    return MStringFormatter("{0}{1}").arg(stem).arg(number);
}

void Fire(MEvent<MOnItemParams<int>>& event, int item)
{
    // Listeners get only the step index, with no sender, and have run by the time this returns.
    MOnItemParams<int> params(nullptr, nullptr, 0, item);
    event.ExecuteImmediately(params);
}
} // namespace MStepSequencerEditorImpl

// The window keeps pointers to count, values and oscillator, so they must outlive it; values and
// oscillator may be null. It is created under the module's root control when there is one,
// otherwise under parent itself.
MStepSequencerEditor::MStepSequencerEditor(MControl& parent, MStringT<60> const& id, MStringT<60> const& title,
                                           int& count, MArray<double, 32, 0>* values, MOscillator* oscillator,
                                           MOscillatorEditor* oscillatorEditor)
    : MWindow(parent.Module != nullptr && parent.Module->RootControl != nullptr ? *parent.Module->RootControl : parent,
              id),
      countBackup(MStepSequencerEditorImpl::LimitedCount(count)),
      countValue(MTypeStorage<int, int>(&count), 2, MaxSteps),
      quantizationValue(MTypeStorage<int, int>(&ownQuantization), 1, 100), count(&count), values(values),
      oscillator(oscillator)
{
    namespace I = MStepSequencerEditorImpl;
    // A window of the parent's window.
    MControl* const owner = parent.Has(ControlFlag::Root) ? nullptr : parent.Window;
    MakeWindow(owner, title, 1, {0, 0}, {0, 0}, 0);

    // The count.
    countValue.SetKey("value");
    countValue.OnRangeChanged();
    countValue.SetInc(1);
    countValue.SetMaxInc(10);

    // The axes.
    stepAxis.Initialize(0, 10, 1);
    percentAxis.Initialize(0, 100, 20);

    // The quantization ("Off" at 1).
    quantizationValue.SetKey("value");
    quantizationValue.SetDefaultValue(1);
    quantizationValue.OnRangeChanged();
    quantizationValue.SetInc(1);
    quantizationValue.SetMaxInc(10);
    quantizationValue.specialValue = 1;
    quantizationValue.specialText = "Off";

    // The window's look.
    Set(WindowFlag::SaveSubControlState, false);
    SetCaptionType(MCaptionType::Normal);
    CaptionButtons = std::uint8_t(CaptionButtons | I::HelpCaptionButton);

    // The generator's notifications.
    if (oscillator != nullptr)
    {
        // The destructor removes this subscription again, so the oscillator must still exist then.
        oscillator->parameterEvents.stepSequencerGroup.Add(static_cast<MControl*>(this), &MControl::OnPerformActualise);
    }

    // The graph on the caller's data; the backups.
    graph.oscillator = oscillator;
    graph.oscillatorEditor = oscillatorEditor;
    graph.count = &count;
    graph.values = values;
    // All MaxSteps entries are saved, not just the current count, because the count can be raised
    // and further steps edited before Cancel.
    for (int i = 0; i < MaxSteps; ++i)
    {
        valuesBackup[i] = values != nullptr ? (*values)[i] : 0.0;
        typesBackup[i] = oscillator != nullptr ? oscillator->settingsNormal.stepTypes[i] : 0;
    }
    graph.minValue = -1;
    graph.maxValue = 1;
    graph.baseValue = 0;

    // Every drawn step reaches the generator's listeners and the
    // window's change event.
    graph.OnBarChange.Add(this, &MStepSequencerEditor::OnBarChanged);

    // "Base on 0%".
    if (oscillator != nullptr)
    {
        // The button is bound to the setting itself, so its handler has only the consequences to
        // deal with.
        auto* const button = new MCaptionButton(MStringT<60>("StepBaseLowest"), 0,
                                                MTypeStorage<char, char>(&oscillator->settingsNormal.stepBaseLowest));
        button->Content = MContent("Base on 0%", MSet<char>(I::TextFlags));
        button->Flags |= I::CaptionSwitch;
        button->OnClick.Add(this, &MStepSequencerEditor::OnStepBaseLowest);
        AddUserCaptionButton(button);
    }

    // The field.
    graphEditor = new MGraphEditor(*this, MStringT<60>("graph"));
    graphEditor->AddGraph(graph, 1);
    graphEditor->MinimalClientSize = {300, 200};
    graphEditor->SetFlag(MGraphEditor::ZoomerXOn, false);
    graphEditor->SetFlag(MGraphEditor::ZoomerYOn, false);
    if (graphEditor->zoomerX != nullptr)
        graphEditor->zoomerX->Set(ControlFlag::Visible, false);
    if (graphEditor->zoomerY != nullptr)
        graphEditor->zoomerY->Set(ControlFlag::Visible, false);
    graphEditor->subdivisionsX = 0;
    SetClientLayout(graphEditor);

    // Ok and Cancel.
    MButton* const cancel = MControlBuilding::CreateOkCancelButtons(*this, 0, nullptr, MContent(), MContent());
    cancel->OnClick.Add(this, &MStepSequencerEditor::OnCancel);

    // The presets.
    presetManager.Initialize(*this, MStringT<60>("MStepSequence"), nullptr, MStringT<60>());
    presetManager.CreateCaptionButtonRandom(*this, 1, 1);
    presetManager.CreateCaptionButton(*this, 1, 0, 1, 1);
    presetManager.CreateCaptionButtonsCopyPaste(*this);

    // The shapes.
    if (oscillator != nullptr)
        BuildTypePanel();

    // The knobs.
    new MLayoutGrid(*this, oscillator != nullptr ? 4 : 2, 0);
    countKnob = MControlBuilding::CreateLabelKnob(*this, MContent("Number of steps", MSet<char>(I::TextFlags)),
                                                  MStringT<60>("Count"), &countValue, 0);
    countKnob->OnChange.Add(this, &MStepSequencerEditor::OnCountChange);

    // Quantization and the randomisers.
    if (oscillator != nullptr)
    {
        // The knob's value was constructed on ownQuantization and is moved here to the
        // oscillator's setting, which GetQuantization reads as well.
        quantizationValue.BindVariable(&oscillator->settingsNormal.stepQuantization);
        quantizationKnob = MControlBuilding::CreateLabelKnob(*this, MContent("Quantization", MSet<char>(I::TextFlags)),
                                                             MStringT<60>("Quantization"), &quantizationValue, 0);
        quantizationKnob->OnChange.Add(this, &MStepSequencerEditor::OnQuantizationChange);
        new MLayoutOccupyBorder(*this, 0, 8, 0, 0);
        auto* const row = new MLayoutTop(*this);
        auto* const randomValues = new MButton(*this, MStringT<60>("RandomValues"),
                                               MContent("Random values", MStdIcon::Randomize, MSide::Left));
        randomValues->Help = "<name><img icon=randomize> Random values</name> button generates random sequence of "
                             "values, but keeps the shape of each step.";
        randomValues->OnClick.Add(this, &MStepSequencerEditor::OnRandomValues);
        row->Add(*randomValues);
        auto* const randomShapes = new MButton(*this, MStringT<60>("RandomShapes"),
                                               MContent("Random shapes", MStdIcon::Randomize, MSide::Left));
        randomShapes->Help = "<name><img icon=randomize> Random shapes</name> button generates random sequence of "
                             "shapes, but keeps the values of each step.";
        randomShapes->OnClick.Add(this, &MStepSequencerEditor::OnRandomTypes);
        row->Add(*randomShapes);
    }

    // The step axis follows the count, the value axis the quantization.
    ActualiseAxisRenderer();
}

MStepSequencerEditor::~MStepSequencerEditor()
{
    if (oscillator != nullptr)
        oscillator->parameterEvents.stepSequencerGroup.Delete(this);
    // The axes go before the editor does.
    if (graphEditor != nullptr)
    {
        graphEditor->xAxis = nullptr;
        graphEditor->yAxis = nullptr;
    }
}

// All shape buttons share graph.selectedType: switching one on stores its index, switching it off
// stores -1. So at most one shape is selected, and -1 means none. Shape 0 gets a row of its own,
// the others a grid of four columns.
void MStepSequencerEditor::BuildTypePanel()
{
    auto* const panel = new MContainer(*this, MStringT<60>("Types"));
    (new MLayoutLeft(*this))->Add(*panel);
    auto* const first = new MLayoutTop(*panel);
    auto* const grid = new MLayoutGrid(*panel, 4, 0);
    for (int i = 0; i < ShapeCount; ++i)
    {
        if (typeIcons[i] == nullptr)
            MakeTypeIcon(i);
        auto* const button = new MButton(*panel, MStepSequencerEditorImpl::Numbered("Type", i),
                                         MContent(*typeIcons[i], MSet<unsigned char>()));
        button->Options = std::uint16_t(button->Options | MButton::Switchable | MButton::Unswitchable);
        button->SetSwitchedValue(i);
        button->SetUnswitchedValue(-1);
        button->SetValueStorage(&graph.selectedType);
        button->OnClick.Add(this, &MStepSequencerEditor::OnTypeClick);
        if (i == 0)
            first->Add(*button);
        else
            grid->Add(*button);
    }
}

void MStepSequencerEditor::MakeTypeIcon(int type)
{
    auto bitmap = std::make_unique<MBitmap>();
    bitmap->Create(MVector2DT<int>(32, 32));
    MDrawerUsingStyle<MDrawerToMBitmap> drawer;
    drawer.Bitmap = bitmap.get();
    drawer.Style = GetMainStyle();
    MColor const c = drawer.GetColor(MStdColor::Shape);
    bitmap->Fill(MColor(c.R, c.G, c.B, 0));
    // The fill colour contrasts with the outline: black for a bright shape colour, white for pure
    // black, otherwise the same hue at full strength. (100, 50, 0) has m = 100 and becomes (255,
    // 127, 0). The separate case for m == 0 also avoids dividing by zero.
    int const m = std::max({int(c.R), int(c.G), int(c.B)});
    MColor k = m >= 128 ? MColor(0, 0, 0, c.A)
               : m == 0
                   ? MColor(255, 255, 255, c.A)
                   : MColor(std::uint8_t(c.R * 255 / m), std::uint8_t(c.G * 255 / m), std::uint8_t(c.B * 255 / m), c.A);
    MPolygonT<MVector2DT<double>> line;
    float const* const shape = MOscillator::StepSequencerShapes[type];
    for (int x = 0; x < 32; ++x)
    {
        // Each of the 32 columns reads every 32nd entry of the shape, up to index 992. A value of
        // 0.5 gives h = 15.5: the column is filled from y 16 down to 31 and the outline passes at
        // 15.5.
        double const h = 31.0 * shape[x * 32];
        drawer.FillRectangle(MRectT<int>(x, 31 - int(std::trunc(h)), x, 31), k, MColorOp::Overlay);
        line.Add(MVector2DT<double>{double(x), 31.0 - h});
    }
    // Brings the outline down to the bottom right corner, closing shapes that end high.
    line.Add(MVector2DT<double>{31.0, 31.0});
    MLineParams params;
    params.Color = c;
    params.Width = 1;
    params.Op = MColorOp::Overlay;
    drawer.PolyLineF(line, params, MVector2DT<int>(0, 0));
    typeIcons[type] = std::move(bitmap);
}

int MStepSequencerEditor::GetQuantization() const
{
    return oscillator != nullptr ? oscillator->settingsNormal.stepQuantization : ownQuantization;
}

void MStepSequencerEditor::ActualiseAxisRenderer()
{
    // The axes are taken off the editor while they are rebuilt and set again afterwards.
    graphEditor->xAxis = nullptr;
    // One unit per step, numbered from 1: 16 steps give the range 1 to 17, the end of the last
    // step included.
    stepAxis.Initialize(1, *count + 1, 1);
    graphEditor->xAxis = &stepAxis;
    graphEditor->yAxis = nullptr;
    graph.baseValue = 0;
    bool const lowest = oscillator != nullptr && oscillator->settingsNormal.stepBaseLowest != 0;
    graphEditor->rangeMinY = lowest ? 0 : -1;
    int const q = GetQuantization();
    graph.quantization = q;
    if (q > 1)
    {
        levelAxis.Clear();
        for (int i = 0; i < q; ++i)
        {
            // Levels are spread evenly over 0..1: q = 5 puts the labels 0 to 4 at 0, 0.25, 0.5,
            // 0.75 and 1. The division needs q > 1, which the branch ensures.
            levelAxis.Add(double(i) / double(q - 1),
                          MContent(MStringFormatter("{0}").arg(i), MAxisRendererList::LabelFlags()));
        }
        graphEditor->yAxis = &levelAxis;
    }
    else
    {
        percentAxis.Initialize(lowest ? 0 : -100, 100, 20);
        graphEditor->yAxis = &percentAxis;
    }
    graphEditor->Invalidate();
}

// The oscillator is reinitialised from the edited settings before any event goes out, so listeners
// run after it. Only steps below the current count are announced. The window's own change event
// fires with or without an oscillator.
void MStepSequencerEditor::FullUpdate()
{
    namespace I = MStepSequencerEditorImpl;
    if (oscillator != nullptr)
    {
        oscillator->InitializeByEdited();
        oscillator->Initialize();
        for (int i = 0; i < *count; ++i)
        {
            I::Fire(oscillator->parameterEvents.stepValues, i);
            I::Fire(oscillator->parameterEvents.stepTypes, i);
        }
    }
    ExecuteOnChangeImmediately();
    graphEditor->Invalidate();
}

// Drawing calls this for each changed step, so only that step is announced and nothing is
// reinitialised here.
void MStepSequencerEditor::OnBarChanged(MOnItemParams<int>& params)
{
    if (oscillator != nullptr)
        MStepSequencerEditorImpl::Fire(oscillator->parameterEvents.stepValues, params.Item);
    ExecuteOnChangeImmediately();
}

void MStepSequencerEditor::OnStepBaseLowest(MOnItemParams<MCaptionButton*>&)
{
    ActualiseAxisRenderer();
    FullUpdate();
}

void MStepSequencerEditor::OnCountChange(MOnNotifyParams&)
{
    ActualiseAxisRenderer();
    FullUpdate();
}

void MStepSequencerEditor::OnQuantizationChange(MOnNotifyParams&)
{
    // Only the axis and the graph's quantization follow the knob; step values already set are left
    // as they are.
    ActualiseAxisRenderer();
}

void MStepSequencerEditor::OnTypeClick(MOnClickParams&)
{
    // The buttons share one variable, so a click can also change how the previously selected one
    // has to look.
    Invalidate();
}

void MStepSequencerEditor::OnCancel(MOnClickParams&)
{
    *count = countBackup;
    // Everything is restored before FullUpdate, which reads the count and announces the steps from
    // this data.
    for (int i = 0; i < MaxSteps; ++i)
    {
        if (values != nullptr)
            (*values)[i] = valuesBackup[i];
        if (oscillator != nullptr)
            oscillator->settingsNormal.stepTypes[i] = typesBackup[i];
    }
    FullUpdate();
}

void MStepSequencerEditor::OnRandomValues(MOnClickParams&)
{
    int const q = GetQuantization();
    for (int i = 0; i < *count && values != nullptr; ++i)
    {
        double const f = double(MStepSequencerEditorImpl::Draw()) / 4294967295.0;
        // Without quantization the draw maps linearly onto -1..1. Otherwise it is rounded to one
        // of q levels: with q = 5, f = 0.6 gives 2.4, rounded to 2, and 2 * 2 / 4 - 1 = 0.
        double const v = q <= 1 ? 2.0 * f - 1.0 : 2.0 * std::nearbyint(f * (q - 1)) / (q - 1) - 1.0;
        (*values)[i] = double(float(v));
    }
    FullUpdate();
}

void MStepSequencerEditor::OnRandomTypes(MOnClickParams&)
{
    if (oscillator == nullptr)
        return;
    // The remainder is a valid shape index from 0 to ShapeCount - 1. An all-ones draw does no harm
    // here, so the generator is used directly.
    for (int i = 0; i < *count; ++i)
        oscillator->settingsNormal.stepTypes[i] = int(MRandT<MRandBase, unsigned int>::Global.Get() % ShapeCount);
    FullUpdate();
}

bool MStepSequencerEditor::SavePreset(MXmlItem& item, int number, MControl& control, char silent,
                                      MStringT<60> const& name)
{
    if (!MWindow::SavePreset(item, number, control, silent, name))
        return false;
    MXmlStore store(item, true);
    // Store takes a variable it can also read into, so count and quantization pass through local
    // copies.
    int stepCount = *count;
    store.Store("Count", stepCount);
    int quantization = GetQuantization();
    // A quantization of 1 is left out; LoadPreset falls back to the same value.
    if (quantization != 1)
        store.Store("Quantization", quantization);
    // Values are written for all MaxSteps steps, shapes only for those in use.
    if (values != nullptr)
        store.StoreArrayOfTypesWithCount(*values, MaxSteps, MStringT<60>("Item"), 0);
    if (oscillator != nullptr)
        store.StoreArrayOfTypesWithCount(oscillator->settingsNormal.stepTypes, stepCount, MStringT<60>("Types"), 0, 0);
    return true;
}

bool MStepSequencerEditor::LoadPreset(MXmlItem& item, MControl*)
{
    MXmlStore store(item, false);
    // The count is read into a local and limited before it reaches the caller's variable, because
    // the loops below index by it: 1 becomes 2, and anything above MaxSteps becomes MaxSteps.
    int stepCount = *count;
    store.Store("Count", stepCount);
    *count = std::clamp(stepCount, 2, MaxSteps);
    // A preset or a pasted text may hold anything: the quantization is kept
    // to the knob's range (an enormous one would make as many axis labels)
    // and the shapes to the ones that exist.
    int quantization = 1;
    store.Store("Quantization", quantization, 1);
    quantization = std::clamp(quantization, 1, 100);
    if (oscillator != nullptr)
        oscillator->settingsNormal.stepQuantization = quantization;
    else
        ownQuantization = 1;
    if (values != nullptr)
        store.StoreArrayOfTypesWithCount(*values, MaxSteps, MStringT<60>("Item"), 0);
    if (oscillator != nullptr)
    {
        MArray<int, 32, 0>& types = oscillator->settingsNormal.stepTypes;
        // The limited count must already be in place here. Shapes beyond it keep their earlier
        // values.
        store.StoreArrayOfTypesWithCount(types, *count, MStringT<60>("Types"), 0, 0);
        for (int i = 0; i < *count; ++i)
            types[i] = std::clamp(types[i], 0, ShapeCount - 1);
    }
    FullUpdate();
    ActualiseAxisRenderer();
    // The count was written behind the knob's back, so the knob has to be told to show it.
    countKnob->Actualise();
    return true;
}
