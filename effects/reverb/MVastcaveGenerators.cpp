// The reverb module's generators as the module declares, sets up, changes
// and stores them: the early and late parameter tables turned into
// parameters, the late engines' set-up and change path, the tap graphs and
// the module's stored state.

#include "reverb/MVastcavePlugin.h"

#include <algorithm>

#include "events/MRealTimeScope.h"
#include "presets/MPresetManagerPluginGroup.h"
#include "reverb/MVastcaveRowKinds.h"
#include "reverb/early/MEarlyGeneratorParameterTable.h"
#include "reverb/early/MEarlyTapStore.h"
#include "reverb/late/MLateGeneratorParameterTable.h"
#include "runtime/MGlobals.h"
#include "text/MStringFormatter.h"
#include "xml/MXmlStore.h"

namespace
{
using Row = MGeneratorParameterRow;

// Raw bits of the parameter flag word that the generator tables set; their
// meaning belongs to the parameter framework.
constexpr std::uint32_t FlagBit01 = 1u << 0;
constexpr std::uint32_t FlagBit80 = 1u << 7;
constexpr std::uint32_t FlagBit4000 = 1u << 14;

std::uint32_t PanelColour(std::uint32_t rgb)
{
    std::uint32_t const r = (rgb >> 16) & 0xFFu;
    std::uint32_t const g = (rgb >> 8) & 0xFFu;
    std::uint32_t const b = rgb & 0xFFu;
    return r | (g << 8) | (b << 16) | 0xFF000000u;
}

MStringT<4> Help(Row const& row)
{
    if (row.help != nullptr)
        return MStringT<4>(row.help);
    if (row.documentationKey == nullptr)
        return MStringT<4>();
    return MStringT<4>(MGlobalsInstance.LoadDocumentation(MStringT<60>(row.documentationKey)));
}

// Declares one table row's parameter (every kind but the tab and the
// groups, which the callers declare) and sets the row's flags.
void DeclareRow(MPlugin* plugin, Row const& row, double defaultValue, MParameterWithGUI& parameter,
                MStringT<60> const& name, MStringT<4> const& id4)
{
    MStringT<4> const help = Help(row);
    MStringT<4> const name4(name);
    MVastcaveRowKinds::Visit<true>(
        row.kind, parameter,
        [&](auto& p)
        {
            MVastcaveDeclare(p, plugin, name4, id4, help, row.minimum, row.maximum, defaultValue);
            if (row.displayOrigin != 0.5)
                p.value.SetOriginPosition(row.displayOrigin);
            if ((row.flags & (Row::Immediate | Row::Bit02)) != 0)
                p.SetFlag(MParameter::FlagStepped, true);
        },
        [&](auto& p)
        {
            using P = std::remove_reference_t<decltype(p)>;
            if constexpr (std::is_same_v<P, MParameterBool>)
                p.SetB(plugin, name4, id4, help, defaultValue >= 0.5 ? 1 : 0,
                       (row.flags & Row::ButtonType1) != 0 ? MParameterButtonType::Push : MParameterButtonType::Switch,
                       0);
            else if constexpr (std::is_same_v<P, MVastcaveRowKinds::Integer>)
            {
                p.value.SetLimits(static_cast<int>(row.minimum), static_cast<int>(row.maximum));
                p.value.OnRangeChanged();
                p.SetI(plugin, name4, id4, help, static_cast<int>(defaultValue));
            }
            else if constexpr (std::is_same_v<P, MVastcaveRowKinds::Enumeration>)
                p.SetE(plugin, name4, id4, help, static_cast<int>(defaultValue));
            else if constexpr (std::is_same_v<P, MParameterText>)
                p.SetT(plugin, name4, id4, help, MStringT<60>("reverb"), MParameterText::TypeFreeText, nullptr);
            else if constexpr (std::is_same_v<P, MParameterGroup>)
            {
                if (row.kind == Row::GroupNoSwitch)
                    p.SetG(plugin, name4, id4, help, 0);
                else
                    p.SetG(plugin, name4, id4, help, (row.flags & Row::GroupFlag) != 0 ? 1 : 0,
                           defaultValue >= 0.5 ? 1 : 0);
                if (row.panelColour != 0)
                    p.displayColor = PanelColour(row.panelColour);
            }
            else
                throw MException("A generator parameter row has no declaration.");
        });
    if ((row.flags & Row::NoChangeNotify) != 0)
        parameter.SetFlag(MParameter::FlagMarksUpdate, false);
    if ((row.flags & Row::Bit01) != 0)
        parameter.SetFlag(FlagBit01, true);
    if ((row.flags & Row::Flag4000) != 0)
        parameter.SetFlag(FlagBit4000, true);
    if ((row.flags & Row::ClearFlag80) != 0)
        parameter.SetFlag(FlagBit80, false);
}

// The names and identifiers of every early generator's taps, made once per
// process: every instance's tap parameters share their texts instead of
// composing and keeping copies of their own (texts are shared by
// reference, and a change gives the changed text its own copy).
struct VastcaveTapTexts
{
    static constexpr int TapCount = MVastcavePlugin::EarlyGenerator::TapCount;
    static constexpr char const* What[2] = {"Time", "Level"};

    VastcaveTapTexts()
    {
        for (int g = 0; g < MVastcavePlugin::EarlyCount; ++g)
            for (int c = 0; c < 2; ++c)
                for (int t = 0; t < TapCount; ++t)
                    for (int w = 0; w < 2; ++w)
                    {
                        names[g][c][t][w] = MStringT<4>(MEarlyTapStore::TapName(g, c, t, What[w]));
                        identifiers[g][c][t][w] = MStringT<4>(MEarlyTapStore::TapIdentifier(g, c, t, What[w]));
                    }
    }

    static VastcaveTapTexts const& Get()
    {
        static VastcaveTapTexts const texts;
        return texts;
    }

    // [generator][channel][tap][0 time, 1 level]
    MStringT<4> names[MVastcavePlugin::EarlyCount][2][TapCount][2];
    MStringT<4> identifiers[MVastcavePlugin::EarlyCount][2][TapCount][2];
};

// The identifiers of every generator's table rows (the row's identifier
// and the generator's number), made once per process as the taps' texts
// are: every instance's row parameters share them instead of composing
// and keeping copies of their own. Empty for the rows that declare no
// parameter of their own (the tabs, the early rows a generator leaves out).
struct VastcaveRowIdentifiers
{
    VastcaveRowIdentifiers()
    {
        for (int g = 0; g < MVastcavePlugin::EarlyCount; ++g)
            for (int row = 0; row < MEarlyParameterTable::RowCount; ++row)
                if (MEarlyParameterTable::IsDeclared(row, g + 1) && MEarlyParameterTable::Rows[row].kind != Row::Tab)
                    early[g][row] = MStringT<4>(MEarlyParameterTable::Identifier(row, g + 1));
        for (int g = 0; g < MVastcavePlugin::LateCount; ++g)
            for (int row = 0; row < MLateParameterTable::RowCount; ++row)
                if (MLateParameterTable::Rows[row].kind != Row::Tab)
                    late[g][row] = MStringT<4>(MLateParameterTable::Identifier(row, g + 1));
    }

    static VastcaveRowIdentifiers const& Get()
    {
        static VastcaveRowIdentifiers const identifiers;
        return identifiers;
    }

    // [generator][row]
    MStringT<4> early[MVastcavePlugin::EarlyCount][MEarlyParameterTable::RowCount];
    MStringT<4> late[MVastcavePlugin::LateCount][MLateParameterTable::RowCount];
};

// A group inside a generator's panel: listed under the panel's section
// ("Early reflections 1 - Modulation") and kept in the panel's presets.
void NestGroup(MParameterWithGUI& group)
{
    group.SetEditorFlag(MParameterWithGUI::EditorEndsGroup, false);
}

} // namespace

void MVastcavePlugin::InitializeER()
{
    bool const automateTaps = GetShared().moduleFeatures.VastcaveAutomateTaps;
    VastcaveTapTexts const& tapTexts = VastcaveTapTexts::Get();
    VastcaveRowIdentifiers const& identifiers = VastcaveRowIdentifiers::Get();
    for (int g = 0; g < EarlyCount; ++g)
    {
        EarlyGenerator& generator = early[g];
        int const number = g + 1;
        for (int row = 0; row < MEarlyParameterTable::RowCount; ++row)
        {
            if (!MEarlyParameterTable::IsDeclared(row, number))
                continue;
            Row const& r = MEarlyParameterTable::Rows[row];
            MStringT<60> const name = MEarlyParameterTable::Name(row, number);
            MParameterWithGUI& parameter = generator.GetRowParameter(row);
            if (r.kind == Row::Tab)
            {
                if (number == 1)
                {
                    // Stored: it keeps the selected page.
                    generator.tab.Initialize(this, MStringT<4>(name), "Tab", MStringT<60>());
                    generator.tab.SetFlag(MParameter::FlagNotAutomated, true);
                }
                else
                    generator.tab.SetTab(this, name);
                continue;
            }
            DeclareRow(this, r, MEarlyParameterTable::Default(row, number), parameter, name, identifiers.early[g][row]);
            if (row == 1)
                MPresetManagerPluginGroup::Create(generator.group, "MVastcaveEarly", 39);
            else if (r.kind == Row::Group || r.kind == Row::GroupNoSwitch)
                NestGroup(parameter);
            if ((r.flags & Row::UpdatesGraphs) != 0)
                parameter.OnChangeEdited.Add(this, &MVastcavePlugin::OnUpdateEarlyGraphs);
        }

        // The taps, with start values from the shared generator.
        double times[2][EarlyGenerator::TapCount];
        double levels[2][EarlyGenerator::TapCount];
        MEarlyTapStore::DrawStartValues(MRandT<MRandBase, unsigned int>::Global, times, levels);
        for (int c = 0; c < 2; ++c)
            for (int t = 0; t < EarlyGenerator::TapCount; ++t)
            {
                MParameterWithGUI* const declared[2] = {&generator.tapTimes[c][t], &generator.tapLevels[c][t]};
                MVastcaveDeclare(generator.tapTimes[c][t], this, tapTexts.names[g][c][t][0],
                                 tapTexts.identifiers[g][c][t][0], "", 0.0, 1.0, times[c][t]);
                MVastcaveDeclare(generator.tapLevels[c][t], this, tapTexts.names[g][c][t][1],
                                 tapTexts.identifiers[g][c][t][1], "", -1.0, 1.0, levels[c][t]);
                generator.graph.list.Bind(c, t, this, generator.tapTimes[c][t], generator.tapLevels[c][t]);
                for (MParameterWithGUI* p : declared)
                {
                    // Stored as tap blocks only, never shown to the host.
                    p->SetFlag(MParameter::FlagStored, false);
                    p->SetFlag(MParameter::FlagShownToHost, false);
                    p->SetFlag(MParameter::FlagNotAutomated, !automateTaps);
                    p->OnChangeEdited.Add(this, &MVastcavePlugin::OnParameterChange_Redraw);
                }
            }
        generator.UpdateGraph();
    }
}

void MVastcavePlugin::InitializeLR()
{
    VastcaveRowIdentifiers const& identifiers = VastcaveRowIdentifiers::Get();
    for (int g = 0; g < LateCount; ++g)
    {
        LateGenerator& generator = late[g];
        int const number = g + 1;
        for (int row = 0; row < MLateParameterTable::RowCount; ++row)
        {
            Row const& r = MLateParameterTable::Rows[row];
            MStringT<60> const name = MLateParameterTable::Name(row, number);
            if (r.kind == Row::Tab)
            {
                generator.tab.SetTab(this, name);
                continue;
            }
            MParameterWithGUI& parameter = generator.GetRowParameter(row);
            DeclareRow(this, r, MLateParameterTable::Default(row, number), parameter, name, identifiers.late[g][row]);
            parameter.OnChangeProcessing.Add(this, &MVastcavePlugin::OnLateParameterChange);
            if (row == 1)
                MPresetManagerPluginGroup::Create(generator.group, "MVastcaveLate", 39);
            else if (r.kind == Row::Group || r.kind == Row::GroupNoSwitch)
                NestGroup(parameter);
        }
        generator.algorithm.OnChange.Add(this, &MAudioPlugin::OnDisableDisableOnSilence);
        generator.algorithm.OnChange.Add(this, &MVastcavePlugin::OnAlgorithmChange);
        generator.RefreshAlgorithm();
    }
}

void MVastcavePlugin::SetupLR(MRandT<MRandBase, unsigned int>& random)
{
    for (LateGenerator& generator : late)
    {
        generator.Setup(*this, random,
                        GeneratorBase::PredelaySamples(generator.predelay.GetProcessingValue(), sampleRate));
        generator.SetupEngine(sampleRate, dspChannels, IsOffline());
    }
}

void MVastcavePlugin::RefreshAlgorithms()
{
    for (LateGenerator& generator : late)
        generator.RefreshAlgorithm();
}

void MVastcavePlugin::OnAlgorithmChange(MOnNotifyParams&)
{
    RefreshAlgorithms();
    SetUpdateNeeded();
}

void MVastcavePlugin::OnLateParameterChange(MOnNotifyParams&)
{
    // Asleep, the plug-in runs no change path: the first sound after the
    // change would reach the old network, and the new one would arrive
    // after it. The sleep state belongs to the audio thread, where host
    // changes and multiparameters set the processing values.
    if (MRealTimeScope::IsActive())
        UserDisableDisableOnSilenceActive();
}

void MVastcavePlugin::UpdateEarlyGraphs()
{
    for (EarlyGenerator& generator : early)
        generator.UpdateGraph();
}

void MVastcavePlugin::OnUpdateEarlyGraphs(MOnNotifyParams&)
{
    UpdateEarlyGraphs();
}

void MVastcavePlugin::OnParameterChange_Redraw(MOnNotifyParams&)
{
    // No tap editor is attached in this product: nothing to repaint.
}

void MVastcavePlugin::UpdateLogViewLR()
{
    for (int g = 0; g < LateCount; ++g)
        lateStatus[g] = late[g].GetStatusText();
}

void MVastcavePlugin::StoreERTaps(EarlyGenerator& generator, MXmlStore& store)
{
    generator.StoreTaps(store);
}

void MVastcavePlugin::Store(MXmlStore& store)
{
    MAudioPlugin::Store(store);
    for (int g = 0; g < EarlyCount; ++g)
    {
        MXmlStore child(store, MStringFormatter(MStringT<60>("ERTaps{0}")).arg(g).GetString());
        StoreERTaps(early[g], child);
    }
    char const* const eqNames[2] = {"Eq", "EqMS"};
    char const* const analyzerNames[2] = {"Analyzer", "AnalyzerMS"};
    for (int slot = 0; slot < 2; ++slot)
    {
        MXmlStore eqStore(store, MStringT<60>(eqNames[slot]));
        eq[slot].processor.Store(eqStore);
        MXmlStore analyzerStore(store, MStringT<60>(analyzerNames[slot]));
        eq[slot].analyzer.Store(analyzerStore);
    }
    MXmlStore meters(store, MStringT<60>("DynamicMeters2"));
    dynamics.meters.Store(meters);
    if (store.IsLoading())
    {
        // The change path reads the loaded texts before the next block.
        RefreshAlgorithms();
        SetUpdateNeeded();
    }
}

bool MVastcavePlugin::StoreGroup(MParameterWithGUI& group, MXmlStore& store)
{
    bool const stored = MAudioPlugin::StoreGroup(group, store);
    for (EarlyGenerator& generator : early)
        if (&group == &generator.group)
        {
            StoreERTaps(generator, store);
            return true;
        }
    if (store.IsLoading())
        for (LateGenerator& generator : late)
            if (&group == &generator.group)
            {
                generator.RefreshAlgorithm();
                SetUpdateNeeded();
            }
    return stored;
}
