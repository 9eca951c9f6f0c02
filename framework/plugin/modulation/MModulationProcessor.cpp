// The modulation processor's data, its parameters and its two-way storage.
// Generation is in MModulationProcessorGenerate.cpp.

#include "modulation/MModulationProcessor.h"

#include <algorithm>

#include "core/MAudioPluginBase.h"
#include "modulation/MModulationManager.h"
#include "modulation/MModulationSource.h"
#include "parameters/MParameter.h"
#include "parameters/MParameterDeclare.h"
#include "text/MKeywordResolver.h"
#include "xml/MXmlStore.h"
#include "text/MStringAndHash.h"
#include "threads/MSynchronizer.h"

// Indexed by the op's value. StoreRow writes these texts into the settings, so a changed name no
// longer matches what was stored before.
char const* const MModulationProcessorOp::Names[MModulationProcessorOp::Count] = {"Mul", "Add", "Sub", "Max", "Min"};

MKEYWORD_PARSESTRING(MModulationProcessorOp, MModulationProcessorOp::Count, MModulationProcessorOp::Mul)

namespace
{
char const* const DepthHelp =
    "<name>Depth</name> controls the overall modulation depth. You may think of it as the output volume for the "
    "modulator. It is processing the overall output after all sources and output transformation.";
char const* const AnalogDriftHelp =
    "<name>Analog drift</name> controls the analog drift amount applied to this parameter. This feature randomly "
    "modulates the target parameter, each voice differently, making things unpredictable and moving, the same way "
    "the analog devices work. It's controlled mainly by the global amount available directly from the main plugin, "
    "but each parameter has it's own depth as well. Note that this feature will require additional CPU power.";

// A modulation curve: vertical range -1..1, the identity from 0 to 1.
void MakeIdentityCurve(MEnvelope& curve, MSynchronizer* lock)
{
    // The curve keeps only a pointer to the lock, so the lock must outlive it.
    curve.minY = -1.0;
    curve.maxY = 1.0;
    curve.AddEnvelopePoints(0.0, 1.0);
    curve.synchronizer = lock;
}

// Returns the curve it was given so that a constructor's initialiser list can prepare the output
// curve and build its evaluator in one expression. This relies on the header declaring
// synchronizer, transformation and transformationComputer in that order, since members are
// initialised in declaration order.
MEnvelope& IdentityCurve(MEnvelope& curve, MSynchronizer* lock)
{
    MakeIdentityCurve(curve, lock);
    return curve;
}

// Keys count from 0: the stem "src" with index 2 gives "src2". The parameter names made in the
// constructor count from 1 instead.
MStringT<60> NumberedKey(char const* stem, int index)
{
    MStringT<60> key(stem);
    MStringT<60> number;
    number.InitializeInt(index, 10, 0, MChar(0));
    key << number;
    return key;
}

// Serves both rows and slots, which works because there are four of each. A stored count of 9
// becomes 4 and -1 becomes 0, which keeps the loops inside the arrays.
int LimitCount(int count)
{
    return std::clamp(count, 0, MModulationProcessorData::Slots);
}
} // namespace

// ---------------------------------------------------------------------------
// Slots

MModulationProcessorData::Item::~Item() = default;

void MModulationProcessorData::Item::CreateTransformation()
{
    // StoreRow calls this with the slot's lock already held, so the lock must let the same thread
    // take it again. The same goes for DeleteTransformation.
    MLockerT<1> lock(synchronizer);
    // An existing curve keeps its points; only a slot without one gets the identity.
    if (transformation)
        return;
    auto curve = std::make_unique<MEnvelope>();
    MakeIdentityCurve(*curve, &synchronizer);
    // The evaluator comes with the curve, so that the audio thread never
    // has to make one.
    transformationComputer = std::make_unique<MEnvelopeComputer>(*curve);
    // Moving the pointer leaves the curve at its address, so the evaluator built on it above still
    // matches.
    transformation = std::move(curve);
}

void MModulationProcessorData::Item::DeleteTransformation()
{
    MLockerT<1> lock(synchronizer);
    // The evaluator was built on the curve, so it goes first. The slot's transformationEnabled
    // flag is not touched here; callers clear it themselves.
    transformationComputer.reset();
    transformation.reset();
}

// Brings a slot back to its unused state. Source -1 is outside the manager's list, so SourceOf
// gives null for it.
void MModulationProcessorData::Item::Clear()
{
    source = -1;
    invert = false;
    op = MModulationProcessorOp::Mul;
    // The reset amount is 1, limited to the parameter's own range, and is written to both the
    // value and the processing value so that the two agree.
    double const one = std::clamp(1.0, amount.value.GetMinimum(), amount.value.GetMaximum());
    amount.value.SetValue(one);
    *amount.GetProcessingValuePtr() = one;
    transformationEnabled = false;
    DeleteTransformation();
}

// ---------------------------------------------------------------------------
// Construction

MModulationProcessor::MModulationProcessor()
    : data(std::make_unique<MModulationProcessorData>()),
      transformationComputer(IdentityCurve(transformation, &synchronizer))
{
    // A processor of no parameter: the amounts as declared below, without
    // names or plug-in.
    for (int r = 0; r < Rows; ++r)
        for (int s = 0; s < Slots; ++s)
        {
            auto& amount = data->items[r][s].amount;
            MDeclareInRange(amount, nullptr, "", "~", "", s == 0 ? -1.0 : 0.0, 1.0, 1.0);
        }
    data->depth.value.SetReferences(nullptr, this);
}

MModulationProcessor::MModulationProcessor(MModulationManager& manager_, MParameterWithGUI& parameter_,
                                           MPlugin* plugin_)
    : manager(&manager_), parameter(&parameter_), plugin(plugin_), data(std::make_unique<MModulationProcessorData>()),
      transformationComputer(IdentityCurve(transformation, &synchronizer))
{
    MStringT<60> prefix(parameter_.GetName());
    prefix << " mod  - ";

    auto& depth = data->depth;
    depth.SetD(plugin_, "Depth", "", DepthHelp);
    depth.value.SetReferences(&parameter_, this);
    depth.InsertSectionName(prefix);

    auto& drift = data->analogDrift;
    // Drift starts at 0, so a new processor adds none until the amount is raised.
    drift.value.SetDefaultValue(0.0);
    drift.value.SetValue(0.0);
    drift.SetD(plugin_, "Analog drift", "Analog", AnalogDriftHelp);
    drift.InsertSectionName(prefix);

    for (MParameter* own : {static_cast<MParameter*>(&depth), static_cast<MParameter*>(&drift)})
    {
        // Store writes these two itself, under "Depth" and "Analog".
        own->SetFlag(MParameter::FlagStored, false);
        own->SetFlag(MParameter::FlagAutomatable, false);
    }

    static char const* const letters[Rows] = {"A", "B", "C", "D"};
    for (int r = 0; r < Rows; ++r)
    {
        slotCounts[r] = 0;
        for (int s = 0; s < Slots; ++s)
        {
            auto& amount = data->items[r][s].amount;
            // For a parameter named Cutoff, row 1 and slot 2 give "Cutoff mod  - B3".
            MStringT<60> name(prefix);
            name << letters[r];
            MStringT<60> number;
            number.InitializeInt(s + 1, 10, 0, MChar(0));
            name << number;
            MDeclareInRange(amount, plugin_, name, "~", "", s == 0 ? -1.0 : 0.0, 1.0, 1.0);
            // The origin is where an amount of 0 lies in the range: halfway for the first slot's
            // -1..1, at the start for the 0..1 of the others.
            amount.value.SetOriginPosition(s == 0 ? 0.5 : 0.0);
            amount.SetFlag(MParameter::FlagAutomatable, false);
        }
    }
    // Registered last, because the manager calls Reserve on this object straight away and keeps
    // its address until the destructor unregisters it.
    manager_.RegisterProcessor(*this);
}

MModulationProcessor::~MModulationProcessor()
{
    // Null for a processor made without a manager, and after ForgetManager when the manager went
    // first.
    if (manager != nullptr)
        manager->UnregisterProcessor(*this);
    // The depth value was given a reference to this processor, so the parameters are destroyed
    // while the other members still exist.
    data.reset();
}

void MModulationProcessor::SetRowCount(int count)
{
    rowCount = LimitCount(count);
}

void MModulationProcessor::SetSlotCount(int row, int count)
{
    // A row outside 0..3 is ignored. Lowering a count leaves the contents of the slots beyond it
    // as they are; only loading clears them.
    if (row >= 0 && row < Rows)
        slotCounts[row] = LimitCount(count);
}

void MModulationProcessor::AddParametersToPlugin(MAudioPluginBase& target, MStringT<60> const& section)
{
    target.AddParameter(data->depth, section);
    target.AddParameter(data->analogDrift, section);
    // Goes row by row, so B3 is the ninth parameter added: two before the rows, four of row A,
    // then the third of row B.
    for (int r = 0; r < Rows; ++r)
        for (int s = 0; s < Slots; ++s)
            target.AddParameter(data->items[r][s].amount, section);
}

void MModulationProcessor::Reserve(int maximumBlock)
{
    // Registration before set-up passes 0, which leaves the blocks empty. Blocks only grow, and
    // growing may move their memory, so this must not overlap generation.
    if (maximumBlock <= 0)
        return;
    std::size_t const n = static_cast<std::size_t>(maximumBlock);
    for (std::vector<float>* block : {&rowBlock, &streamBlock, &offsetBlock})
        if (block->size() < n)
            block->resize(n);
}

MModulationSource* MModulationProcessor::SourceOf(MModulationProcessorData::Item const& item) const
{
    return manager != nullptr ? manager->GetSource(item.source) : nullptr;
}

// ---------------------------------------------------------------------------
// Storage

void MModulationProcessor::Store(MXmlStore& store)
{
    bool const saving = store.IsSaving();
    store.Store("Enabled", enabled, true);
    store.Store("Circular", circular, false);
    data->depth.StoreValue(store, "Depth", 0.0);
    data->analogDrift.StoreValue(store, "Analog", 0.0);
    store.Store("Count", rowCount, 0);
    // The loaded count can be any number, and the loop below uses it to index the rows.
    rowCount = LimitCount(rowCount);

    for (int r = 0; r < rowCount; ++r)
    {
        MStringT<60> const name = NumberedKey("R", r);
        if (saving)
        {
            MXmlStore row(store, name);
            StoreRow(row, r);
        }
        else if (MXmlItem* element = store->GetExistingSubItem(name))
        {
            MXmlStore row(store, *element);
            StoreRow(row, r);
        }
        else
        {
            // A missing row reads as an empty one.
            MXmlItem empty("R");
            MXmlStore row(store, empty);
            StoreRow(row, r);
        }
    }
    if (!saving)
        ResetRowsFrom(rowCount);

    // The flag has to be read before StoreOutputCurve, which chooses by it whether to load the
    // curve or reset it.
    store.Store("TransformationEnabled", transformationEnabled, false);
    StoreOutputCurve(store);
}

void MModulationProcessor::StoreRow(MXmlStore& row, int r)
{
    bool const saving = row.IsSaving();
    int count = slotCounts[r];
    row.Store("Count", count, 0);
    slotCounts[r] = LimitCount(count);
    row.Store("UpAndDown", data->upAndDown[r], false);

    for (int s = 0; s < slotCounts[r]; ++s)
    {
        MModulationProcessorData::Item& item = data->items[r][s];

        // Sources are stored by name, not by index, so settings still find them when the
        // registration order changes.
        MStringAndHashT<24> const sourceKey(NumberedKey("src", s));
        if (saving)
        {
            MModulationSource const* source = SourceOf(item);
            row->SetAttribute(sourceKey, MVariant(source != nullptr ? source->name : MStringT<60>()));
        }
        else
        {
            // GetAttribute takes no key: it reads the attribute that HasAttribute has just found,
            // so the two calls must stay together.
            MStringT<60> const name = row->HasAttribute(sourceKey) ? row->GetAttribute().GetString() : MStringT<60>();
            int index = manager != nullptr && !name.IsEmpty() ? manager->GetSourceByName(name) : -1;
            // An unknown name selects the first source; without any source
            // the slot stays without one (and generation skips it).
            if (index < 0)
                index = manager != nullptr && manager->GetSourceCount() > 0 ? 0 : -1;
            item.source = index;
        }

        {
            MStringT<60> const curveName = NumberedKey("Transformation", s);
            MLockerT<1> lock(item.synchronizer);
            if (saving)
            {
                // The enabled flag is stored inside the curve's element, so a slot without a curve
                // writes neither.
                if (item.transformation)
                {
                    MXmlStore curve(row, curveName);
                    curve.Store("Enabled", item.transformationEnabled, false);
                    item.transformation->Store(curve, 1);
                }
            }
            else if (MXmlItem* element = row->GetExistingSubItem(curveName))
            {
                MXmlStore curve(row, *element);
                curve.Store("Enabled", item.transformationEnabled, false);
                // The curve must exist before Store can fill it; a slot that already has one
                // reuses it.
                item.CreateTransformation();
                item.transformation->Store(curve, 1);
            }
            else
            {
                item.transformationEnabled = false;
                item.DeleteTransformation();
            }
        }

        item.amount.StoreValue(row, NumberedKey("x", s), 1.0);

        MStringAndHashT<24> const opKey(NumberedKey("op", s));
        if (saving)
        {
            // Op 0 ("Mul") is left out as the default, while op 1 is written as "Add". The upper
            // bound also keeps the index inside Names.
            if (item.op > 0 && item.op < MModulationProcessorOp::Count)
                row->SetAttribute(opKey, MVariant(MStringT<60>(MModulationProcessorOp::Names[item.op])));
        }
        else
        {
            MStringT<60> const text = row->HasAttribute(opKey) ? row->GetAttribute().GetString() : MStringT<60>();
            item.op = MModulationProcessorOp::ParseString(text);
        }

        row.Store(NumberedKey("invert", s), item.invert, false);
    }
    // Only loading clears the unused slots: with a count of 2, slots 2 and 3 are reset. Saving
    // must leave them unchanged.
    if (!saving)
        for (int s = slotCounts[r]; s < Slots; ++s)
            data->items[r][s].Clear();
}

void MModulationProcessor::ResetRowsFrom(int first)
{
    // With all four rows in use, first is 4 and nothing is reset.
    for (int r = first; r < Rows; ++r)
    {
        slotCounts[r] = 0;
        for (int s = 0; s < Slots; ++s)
            data->items[r][s].Clear();
    }
}

void MModulationProcessor::StoreOutputCurve(MXmlStore& store)
{
    // Held for the whole exchange, so that a reader under the same lock does not meet a curve that
    // is cleared but not yet refilled.
    MLockerT<1> lock(synchronizer);
    if (transformationEnabled)
    {
        if (store.IsSaving())
        {
            MXmlStore curve(store, "Transformation");
            transformation.Store(curve, 1);
        }
        else if (MXmlItem* element = store->GetExistingSubItem("Transformation"))
        {
            MXmlStore curve(store, *element);
            transformation.Store(curve, 1);
        }
        // A curve left without points after loading gets the identity, so an enabled curve has
        // something to evaluate.
        if (!store.IsSaving() && transformation.items.GetCount() == 0)
            transformation.AddEnvelopePoints(0.0, 1.0);
        return;
    }
    // Off: back to the identity, saving or loading.
    transformation.items.Clear();
    // Since saving passes here too, points drawn before the curve was switched off do not survive
    // a save.
    transformation.AdvanceChangeCounter();
    transformation.AddEnvelopePoints(0.0, 1.0);
}
