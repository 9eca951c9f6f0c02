/*
 * Ties the members of one late-reverb generator to the rows of the late parameter table and feeds
 * their values to the engine. Set-up and parameter changes both gather the row values and the
 * stored algorithm text into one value set for the engine. During processing the block start
 * refreshes the running flag, and the network call then fills the output. A network set directly
 * in the object takes precedence over the engine.
 */
#include "reverb/MVastcaveLateGenerator.h"

#include <algorithm>

#include "reverb/MVastcaveRowKinds.h"
#include "text/MStringFormatter.h"

MVastcaveLateGenerator::MVastcaveLateGenerator()
{
    // The entries must stand in the order of MLateParameterTable::Rows, because row i of the table
    // supplies the kind, name and range for entry i. The group has to stay at index 1, where
    // SwitchRow reads the on/off state.
    MParameterWithGUI* const table[MLateParameterTable::RowCount] = {
        &tab,
        &group,
        &early,
        &length,
        &complexity,
        &size,
        &predelay,
        &volume,
        &panorama,
        &widening,
        &cross,
        &input,
        &output,
        &invert,
        &modulation,
        &modulationDepth,
        &modulationRate,
        &highPass,
        &highPassFrequency,
        &highPassQ,
        &lowPass,
        &lowPassFrequency,
        &lowPassQ,
        &dampLow,
        &dampLowGain,
        &dampLowFrequency,
        &dampLowQ,
        &dampLowSparse,
        &dampHigh,
        &dampHighGain,
        &dampHighFrequency,
        &dampHighQ,
        &dampHighSparse,
        &designer,
        &algorithm,
        &seed,
        &userParameters[0],
        &userParameters[1],
        &userParameters[2],
        &delayMin,
        &delayMax,
        &pitchShift,
        &order[0],
        &focus[0],
        &width[0],
        &order[1],
        &focus[1],
        &width[1],
        &order[2],
        &focus[2],
        &width[2],
        &panic,
        &unrelated,
        &unrelatedSeed,
    };
    std::copy(table, table + MLateParameterTable::RowCount, rows);
    // Ranges and defaults of the table, so that an undeclared generator
    // already builds as a declared one would.
    for (int row = 1; row < MLateParameterTable::RowCount; ++row)
    {
        // The loop starts at 1, so the tab in row 0 gets no range. The base class constructor has
        // already declared some of these parameters; the table's values replace those.
        MLateParameterRow const& r = MLateParameterTable::Rows[row];
        MVastcaveRowKinds::Visit<false>(
            r.kind, *rows[row],
            [&](auto& p) { MVastcaveDeclare(p, nullptr, r.name, "", "", r.minimum, r.maximum, r.defaultValue); },
            [&](auto& p)
            {
                using P = std::remove_reference_t<decltype(p)>;
                if constexpr (std::is_same_v<P, MVastcaveRowKinds::Integer>)
                {
                    // The limits go in first, so that default and value are set against the new
                    // range. The casts cut towards zero: 2.9 would become 2.
                    p.value.SetLimits(static_cast<int>(r.minimum), static_cast<int>(r.maximum));
                    p.value.OnRangeChanged();
                    p.value.SetDefaultValue(static_cast<int>(r.defaultValue));
                    p.value.SetValue(static_cast<int>(r.defaultValue));
                }
            });
    }
}

MVastcaveLateGenerator::~MVastcaveLateGenerator() = default;

MParameterWithGUI& MVastcaveLateGenerator::GetRowParameter(int row)
{
    if (row < 0 || row >= MLateParameterTable::RowCount)
        throw MException("No such late-reverb parameter row.");
    return *rows[row];
}

// Reads one row as a double: an enumeration gives its index, a switch its processing value, and a
// kind without a branch keeps 0.0. The row is not range-checked, so callers must pass 0 to
// RowCount - 1.
double MVastcaveLateGenerator::RowValue(int row) const noexcept
{
    MLateParameterRow const& r = MLateParameterTable::Rows[row];
    double v = 0.0;
    MVastcaveRowKinds::Visit<false>(
        r.kind, *rows[row], [&](auto& p) { v = p.GetProcessingValue(); },
        [&](auto& p)
        {
            using P = std::remove_reference_t<decltype(p)>;
            if constexpr (std::is_same_v<P, MVastcaveRowKinds::Integer>)
                v = p.value.GetValue();
            else if constexpr (std::is_same_v<P, MVastcaveRowKinds::Enumeration>)
                v = p.GetIndex();
            else if constexpr (std::is_same_v<P, MParameterBool> || std::is_same_v<P, MParameterGroup>)
                v = p.GetParameterProcessing();
        });
    return v;
}

MLateGeneratorValues MVastcaveLateGenerator::CollectValues() const noexcept
{
    double values[MLateParameterTable::RowCount];
    for (int row = 0; row < MLateParameterTable::RowCount; ++row)
        values[row] = RowValue(row);
    // The caller holds the text (Change: under the tried lock).
    return MLateGeneratorValues::FromRows(values, algorithmText);
}

void MVastcaveLateGenerator::RefreshAlgorithm()
{
    // The text is fetched before the lock is taken, which shortens the time in which Change can
    // find it busy.
    MStringT<60> const text = algorithm.GetText();
    std::lock_guard<std::mutex> guard(algorithmLock);
    if (text.GetLength() == algorithmText.GetLength() &&
        MStringBase::CompareStringsCS(text, 0, algorithmText, 0, text.GetLength()) == 0)
        return;
    // The outgoing text is kept before it is overwritten. The four slots are used in turn, 3 being
    // followed by 0, so a text is dropped at the fourth change after the one that retired it.
    retiredTexts[retiredNext] = algorithmText;
    retiredNext = (retiredNext + 1) % 4;
    algorithmText = text;
}

void MVastcaveLateGenerator::SetupEngine(double sampleRate, int channels, bool synchronous)
{
    // This call locks algorithmLock itself and the mutex is not recursive, so it has to finish
    // before the guard below is taken.
    RefreshAlgorithm();
    MLateGeneratorValues values;
    {
        std::lock_guard<std::mutex> guard(algorithmLock);
        values = CollectValues();
    }
    engine.SetSynchronous(synchronous);
    if (network == nullptr)
    {
        // The guard's scope has ended here: the build works on the local copy, and Change can get
        // the lock meanwhile.
        engine.Setup(sampleRate, channels, values);
        active = engine.IsActive() ? 1 : 0;
    }
}

bool MVastcaveLateGenerator::Change() noexcept
{
    if (network != nullptr)
        return true;
    // Any change of the module's parameters comes here for all six
    // generators; those switched off (most of them) only look at their
    // switch instead of reading and comparing all their rows.
    if (engine.RestsOff() && RowValue(SwitchRow) < 0.5)
    {
        // Both conditions are needed: with the switch off but the engine not yet at rest, the code
        // goes on, so that the engine still receives the switched-off values.
        active = 0;
        return true;
    }
    if (!algorithmLock.try_lock())
        return false;
    MLateGeneratorValues const values = CollectValues();
    algorithmLock.unlock();
    engine.Change(values);
    active = engine.IsActive() ? 1 : 0;
    return true;
}

void MVastcaveLateGenerator::BeginBlock() noexcept
{
    if (network != nullptr)
        return;
    engine.BeginBlock();
    active = engine.IsActive() ? 1 : 0;
}

bool MVastcaveLateGenerator::ProcessNetwork(float** in, float** out, int count, int channels) noexcept
{
    MRS::Processor* const root = network.get();
    if (root != nullptr)
    {
        if (root->multiChannel)
            root->ProcessMultiChannel(in, out, count, channels);
        else
            for (int c = 0; c < channels; ++c)
                root->ProcessChannel(c, in[c], out[c], count);
        return false;
    }
    bool finite = false;
    if (!engine.Process(in, out, count, channels, &finite))
    {
        for (int c = 0; c < channels; ++c)
            std::fill_n(out[c], count, 0.0f);
        return true;
    }
    return finite;
}

MStringT<60> MVastcaveLateGenerator::GetStatusText() const
{
    MStringT<60> const message = engine.GetStatusMessage();
    if (message.IsEmpty())
        return MStringT<60>("Status: <cgreen>Ok");
    return MStringFormatter(MStringT<60>("Status: <cred>{0}")).arg(message).GetString();
}
