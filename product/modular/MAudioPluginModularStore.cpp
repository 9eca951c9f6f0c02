// The stored arrangement of a grid host: lane outputs, one element per
// placed module, the older forms a load accepts ("band0", the settings of a
// single effect), and the report of what a load could not take over.

#include "modular/MAudioPluginModular.h"

#include "modular/MAudioPluginModularProcessor.h"
#include "modular/MModularSubPlugin.h"
#include "modulation/MMultiParameter.h"
#include "runtime/MException.h"
#include "text/MStringFormatter.h"
#include "xml/MXmlStore.h"
#include "text/MStringAndHash.h"

namespace
{

bool SameText(MStringT<60> const& a, MStringT<60> const& b)
{
    return MStringT<60>::CompareStrings(a, 0, b, 0, 0x7FFFFFFF) == 0;
}

// Saving and loading both build the element name here, so a lane is found again under the name it
// was written with. Lanes count from 0, so the first is "Output0".
MStringT<60> OutputName(int lane)
{
    return MAudioPluginModular::NumberedName("Output", lane);
}

// The module type whose settings a single effect's stored document holds:
// the name of the document's top element without the leading "M", the
// "MultiBand" and "settings" parts and a trailing upper-case "MB", through
// the registry's table of single effects. Empty when nothing is to be
// placed (no name, or the host's own name).
MStringT<60> SingleEffectType(MXmlItem& root, MModuleRegistry const& registry, MStringT<60> const& hostName)
{
    // The name is taken from the top of the document, not from the item handed in, which may lie
    // deeper.
    MStringT<60> type(root.GetRoot()->GetName());
    if (type.IsEmpty())
        return MStringT<60>();
    if (type[0] == u'M')
        type.Delete(0, 1);
    // The type has lost its leading "M" by now, so the host name drops its first character too
    // before the two are compared. This has to happen before the trimming below, which could
    // change a name that matches.
    MStringT<60> const own = hostName.GetLength() > 0 ? hostName.GetSubString(1, hostName.GetLength() - 1) : hostName;
    if (SameText(type, own))
        return MStringT<60>();
    type.ReplaceAllT(MStringT<60>("MultiBand"), MStringT<60>(), 0);
    type.ReplaceAllT(MStringT<60>("settings"), MStringT<60>(), 0);
    int const length = type.GetLength();
    // The length test keeps a bare "MB" from being trimmed to nothing. With "MAbcMB" the steps
    // give "AbcMB", then "Abc".
    if (length >= 3 && type[length - 2] == u'M' && type[length - 1] == u'B')
        type.Delete(length - 2, 2);
    // The lookup uses the trimmed name. A type without an entry in the table keeps that name as it
    // is.
    if (MStringT<60> const* alias = registry.GetEffectModuleType(type))
        type = *alias;
    return type;
}

} // namespace

void MAudioPluginModular::OutputSettings::Store(MXmlStore& store)
{
    static constexpr MStringKey EnabledKey("Enabled");
    // Store takes the flag by reference and serves both directions, so it works on a copy, which
    // is then written back as exactly 0 or 1. The default handed over is 1, an enabled output.
    char flag = static_cast<char>(enabled);
    store.Store(EnabledKey, flag, char(1));
    enabled = static_cast<std::uint8_t>(flag != 0 ? 1 : 0);
}

MStringT<60> MAudioPluginModular::NumberedName(char const* stem, int index)
{
    MStringT<60> name(stem);
    name << MStringT<60>(index);
    return name;
}

int MAudioPluginModular::GetNestingDepth() const
{
    // This grid counts as 1, and plug-ins of other kinds between two grids add nothing: a grid
    // inside a grid gives 2.
    int depth = 1;
    for (MAudioPlugin const* above = parent; above != nullptr; above = above->parent)
        if (dynamic_cast<MAudioPluginModular const*>(above) != nullptr)
            ++depth;
    return depth;
}

void MAudioPluginModular::ReportLoadProblem(MStringT<60> const& text)
{
    // The walk goes on to the top of the parent chain, so the last grid found wins, even with
    // other plug-ins in between. Problems of nested grids thus gather in one report, which Store
    // posts at depth 1.
    MAudioPluginModular* outermost = this;
    for (MAudioPlugin* above = parent; above != nullptr; above = above->parent)
        if (auto* modular = dynamic_cast<MAudioPluginModular*>(above))
            outermost = modular;
    outermost->loadReport.Add(text);
}

void MAudioPluginModular::GetRequiredFileList(MStringList& list)
{
    // Held for the whole walk, so that the schedule cannot be exchanged under the same lock while
    // its processors are read. Before there is a schedule the list stays as it came.
    std::lock_guard<std::recursive_mutex> compiling(compileLock);
    if (latest == nullptr)
        return;
    for (int i = 0; i < latest->processors.GetCount(); ++i)
        latest->processors[i]->module->GetPlugin().GetRequiredFileList(list);
}

void MAudioPluginModular::Store(MXmlStore& store)
{
    static constexpr MStringKey XKey("X");
    static constexpr MStringKey YKey("Y");
    static constexpr MStringKey NameKey("Name");
    MStringT<60> const pluginsName("Plugins");
    MStringT<60> const pluginName("Plugin");

    StorePrepare(store);
    int const lanes = GetLanes();
    if (store.IsSaving())
    {
        for (int n = 0; n < lanes; ++n)
        {
            MStringT<60> const name = OutputName(n);
            {
                MXmlStore output(store, name);
                outputSettings[n].Store(output);
            }
            store.RemoveChildIfEmpty(name);
        }
        // The element is fetched even for an empty grid, because a load takes its presence as the
        // mark of a stored arrangement. Old children go first, or saving twice into the same item
        // would list the modules twice.
        MXmlItem& plugins = *store->GetSubItem(pluginsName);
        plugins.DeleteAllSubItems();
        for (int y = 0; y < RowCount; ++y)
            for (int x = 0; x < lanes; ++x)
                if (MModularSubPlugin* module = GetCell(x, y))
                {
                    MXmlItem& element = *plugins.AddSubItem(pluginName);
                    MXmlStore archive(element, true);
                    // Copies, because Store takes its value by reference and the loop counters
                    // must not be open to a change.
                    int lane = x;
                    int row = y;
                    archive.Store(XKey, lane);
                    archive.Store(YKey, row);
                    module->Store(archive);
                }
        MAudioPlugin::Store(store);
        return;
    }

    // The inner "band0" element is used only when the top has no "Plugins" and the band does. Lane
    // outputs and modules are then both read from the band, while the base class below still reads
    // from the store itself.
    MXmlItem* root = &store.GetItem();
    if (!root->HasSubItem(pluginsName))
        if (MXmlItem* band = root->GetExistingSubItem(MStringT<60>("band0")))
            if (band->HasSubItem(pluginsName))
                root = band;

    // The same record goes out before the grid is cleared and again once it is rebuilt. As the
    // catch below does not rethrow, a load that fails with an MException still sends the second
    // event.
    MOnNotifyParams record(nullptr, nullptr, static_cast<long long>(reinterpret_cast<std::intptr_t>(this)));
    parameterSetChangeEvent.ExecuteImmediately(record);
    bool failed = false;
    MStringT<60> failure;
    MStringT<60> failureOther;
    try
    {
        ClearPluginsUnsafe();
        absentModules.Clear();
        if (MXmlItem* plugins = root->GetExistingSubItem(pluginsName))
        {
            for (int n = 0; n < lanes; ++n)
            {
                outputSettings[n] = OutputSettings();
                // A lane without a stored element is read through this empty one, so it takes the
                // same path as the others and ends with the defaults.
                MXmlItem absent(OutputName(n));
                MXmlItem* element = root->GetExistingSubItem(OutputName(n));
                MXmlStore output(element != nullptr ? *element : absent, false);
                outputSettings[n].Store(output);
            }
            MXmlItem::IteratorName it;
            it.Reset(*plugins, pluginName);
            while (++it)
            {
                MXmlItem& element = *it;
                int const x = element.GetExistingAttribute(XKey).GetInt32();
                int const y = element.GetExistingAttribute(YKey).GetInt32();
                MStringT<60> const name = element.GetExistingAttribute(NameKey).GetString();
                // Checked before anything is placed, since both numbers come from the document and
                // become a grid position. A bad element costs only its own module; the loop goes
                // on with the next.
                if (x < 0 || x >= lanes || y < 0 || y >= RowCount)
                {
                    ReportLoadProblem(MStringFormatter("Module {0} at lane {1}, row {2} lies outside the grid and was "
                                                       "left out.")
                                          .arg(name)
                                          .arg(static_cast<long long>(x))
                                          .arg(static_cast<long long>(y))
                                          .GetString());
                    continue;
                }
                MPluginDescriptor* descriptor = GetPluginDescriptorByID(name);
                if (descriptor == nullptr || !descriptor->HasFactory())
                {
                    MStringT<60> text("Module not found: ");
                    text << name;
                    ReportLoadProblem(text);
                    static constexpr MStringKey FullNameKey("FullName");
                    // GetAttribute takes no key and relies on the HasAttribute call just before
                    // it, so the two must stay together. The names kept here let
                    // IsParameterOfAbsentModule recognise parameters of modules that could not be
                    // placed.
                    if (element.HasAttribute(FullNameKey))
                        absentModules.Add(element.GetAttribute().GetString());
                    continue;
                }
                MModularSubPlugin* module = PutPlugin(MVector2DT<int>(x, y), *descriptor);
                if (module == nullptr)
                    continue;
                // The nested grid has already been placed and stays, but its settings are not
                // read. That ends the descent, since reading them would place further modules one
                // level deeper.
                if (GetNestingDepth() >= MaxNestingDepth &&
                    dynamic_cast<MAudioPluginModular*>(&module->GetPlugin()) != nullptr)
                {
                    ReportLoadProblem(MStringFormatter("Module {0}: grid modules nest at most {1} deep; its "
                                                       "arrangement was left out.")
                                          .arg(name)
                                          .arg(static_cast<long long>(MaxNestingDepth))
                                          .GetString());
                    continue;
                }
                MXmlStore archive(element, false);
                module->Store(archive);
            }
        }
        else
        {
            ReportLoadProblem(MStringT<60>("Modular with incorrect settings."));
            for (int n = 0; n < lanes; ++n)
                outputSettings[n] = OutputSettings();
            MStringT<60> const type = SingleEffectType(*root, registry, GetPluginNameVisual());
            MPluginDescriptor* descriptor = type.IsEmpty() ? nullptr : GetPluginDescriptorByID(type);
            if (descriptor != nullptr && descriptor->HasFactory())
                if (MModularSubPlugin* module = PutPlugin(MVector2DT<int>(0, 1), *descriptor))
                {
                    MXmlStore archive(*root, false);
                    // The document itself holds the effect's settings, without a module element
                    // around them, so they go straight to the plug-in and not through the module's
                    // Store.
                    module->GetPlugin().StorePluginSettings(archive);
                    // An effect with two inputs reads its second one from the last lane: with 6
                    // lanes, index 5. The count test ensures that entry 1 exists.
                    if (descriptor->inputCount == 2 && module->inputIndex.GetCount() >= 2)
                        module->inputIndex[1] = lanes - 1;
                }
        }
    }
    catch (MException const& exception)
    {
        ReportLoadProblem(exception.GetMessage());
        // A load that broke off midway leaves no half-built grid. The texts are copied because the
        // exception ends with this block, and they are handed on only after ProcessGrid.
        ClearPluginsUnsafe();
        failed = true;
        failure = exception.GetMessage();
        failureOther = exception.GetOtherText();
    }

    // Full names must be unique, as parameter ids begin with them. The earlier holder keeps its
    // name and the later one gets a new one built from its type's name. One match is enough, hence
    // the break.
    for (int j = 1; j < subPlugins.GetCount(); ++j)
        for (int i = 0; i < j; ++i)
            if (SameText(subPlugins[i]->fullName, subPlugins[j]->fullName))
            {
                auto* module = dynamic_cast<MModularSubPlugin*>(subPlugins[j]);
                MStringT<60> const base = module != nullptr ? module->descriptor->fullName : subPlugins[j]->typeName;
                subPlugins[j]->fullName = GetUniqueSubPluginFullName(base);
                break;
            }

    parameterSetChangeAfterEvent.ExecuteImmediately(record);
    ProcessGrid(1);
    if (failed)
    {
        GetShared().text1 = failure;
        GetShared().text2 = failureOther;
    }
    MAudioPlugin::Store(store);
    // Both calls look at the multiparameters' links and their targets, so they come after the grid
    // is rebuilt and the base class has loaded its part.
    ReportUnresolvedLinks();
    AlignResponses();
    // The problems reach the user once the load is over, on the main thread.
    if (GetNestingDepth() == 1)
        loadReport.Post();
}

bool MAudioPluginModular::IsParameterOfAbsentModule(MStringT<60> const& id)
{
    MStringT<60> const separator(" - ");
    auto startsWith = [&](MStringT<60> const& prefix)
    {
        int const n = prefix.GetLength();
        // The id must continue after the separator. For the module "Abc", "Abc - Gain" matches,
        // while "Abc - " is too short and "Abc 2 - Gain" fails at the separator.
        return id.GetLength() > n + separator.GetLength() && SameText(id.GetSubString(0, n), prefix) &&
               SameText(id.GetSubString(n, separator.GetLength()), separator);
    };
    for (int i = 0; i < absentModules.GetCount(); ++i)
        if (startsWith(absentModules[i]))
            return true;
    for (int i = 0; i < subPlugins.GetCount(); ++i)
    {
        auto* module = dynamic_cast<MModularSubPlugin*>(subPlugins[i]);
        auto* nested = module != nullptr ? dynamic_cast<MAudioPluginModular*>(&module->GetPlugin()) : nullptr;
        if (nested == nullptr || !startsWith(module->fullName))
            continue;
        // Each grid keeps its own list of absent modules, so a nested one is asked with its own
        // prefix removed: for "Grid - Abc - Gain" 4 + 3 characters go and "Abc - Gain" is left.
        int const skip = module->fullName.GetLength() + separator.GetLength();
        if (nested->IsParameterOfAbsentModule(id.GetSubString(skip, id.GetLength() - skip)))
            return true;
    }
    return false;
}

void MAudioPluginModular::ReportUnresolvedLinks()
{
    for (int i = 0; i < multiParameters.GetCount(); ++i)
    {
        MMultiParameter& multi = *multiParameters[i];
        for (int k = 0; k < multi.GetCount(); ++k)
        {
            MMultiParameterItem& link = multi.GetItem(k);
            // An empty id means that the link names no target, which is no problem to report. Only
            // an id that found no parameter is.
            if (link.targetID.IsEmpty() || link.HasTarget())
                continue;
            ReportLoadProblem(
                MStringFormatter("Link of {0} not resolved: {1}").arg(multi.name).arg(link.targetID).GetString());
        }
    }
}
