// The parameter registry of MAudioPluginBase: registration, rebuild and
// clear, identifiers for hosts, the lookups and the record handlers.

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include "core/MAudioPluginBase.h"
#include "core/MAudioPluginInterface.h"
#include "core/MParameterReadAhead.h"
#include "events/MRealTimeScope.h"
#include "memory/MVirtualMemory.h"
#include "modulation/MParameterExt.h"
#include "parameters/MParameter.h"
#include "parameters/MParameterGroup.h"
#include "streams/MHashStream.h"
#include "streams/MMD5Stream.h"
#include "text/MSharedStringSet.h"
#include "text/MStringCompare.h"

namespace
{
// Fresh room for records below this is left to fault in page by page.
constexpr long long PrefaultedRecordBytes = 64 * 1024;

// A registry identifier made by make (an adding call of MStringSet's): the
// process's copy every instance shares, or while that one takes no more, a
// copy in the registry's own store.
template <class Make>
char const* RegistryIdentifier(std::optional<MStringSet>& own, Make const& make)
{
    if (char const* shared = make(MSharedStringSet::Identifiers()))
        return shared;
    return make(*own);
}

// An owned copy of a zero-terminated 8-bit text (a borrowed literal would
// dangle once the string store is cleared).
MStringT<60> OwnedText(char const* text)
{
    MStringT<60> result;
    if (text != nullptr)
        result << text;
    return result;
}

// The 8-bit form of a text, for the byte-wise identifier map: in place for
// the usual identifier (a state load looks up every link's), on the heap
// past that.
struct AsciiText
{
    explicit AsciiText(MStringT<60> const& text)
    {
        std::size_t const n = static_cast<std::size_t>(text.GetLength()) + 1;
        char* out = local;
        if (n > sizeof local)
        {
            far.resize(n);
            out = far.data();
        }
        text.GetASCII(out, 1);
        bytes = out;
    }
    AsciiText(AsciiText const&) = delete;
    AsciiText& operator=(AsciiText const&) = delete;
    char const* Get() const { return bytes; }

    char local[128];
    std::vector<char> far;
    char const* bytes = nullptr;
};

} // namespace

// ---------------------------------------------------------------------------
// records

MAudioPluginBase::MAutomaton::MAutomaton(MAutomaton const& other)
    : MEventTarget(), parameter(other.parameter), plugin(other.plugin), hostName(other.hostName),
      lastSentValue(other.lastSentValue), automationIndex(other.automationIndex),
      subPluginRecord(other.subPluginRecord), suppressStartAutomation(other.suppressStartAutomation)
{
}

MAudioPluginBase::MAutomaton& MAudioPluginBase::MAutomaton::operator=(MAutomaton const& other)
{
    if (this != &other)
    {
        Clear();
        parameter = other.parameter;
        plugin = other.plugin;
        hostName = other.hostName;
        lastSentValue = other.lastSentValue;
        automationIndex = other.automationIndex;
        subPluginRecord = other.subPluginRecord;
        suppressStartAutomation = other.suppressStartAutomation;
        retired = other.retired;
    }
    return *this;
}

void MAudioPluginBase::MAutomaton::OnChangeEditedHandler(MOnNotifyParams&)
{
    if (retired)
        return;
    plugin->SendAutomation(automationIndex, parameter->GetParameterEdited());
}

void MAudioPluginBase::MAutomaton::OnTouchHandler(MOnSystemEventParams& params)
{
    if (!retired && params.Event != nullptr)
        plugin->TouchAutomation(automationIndex, *params.Event);
}

void MAudioPluginBase::MAutomaton::OnSendAutomationHandler(MOnNotifyParams&)
{
    if (retired || plugin->hostInterface == nullptr || plugin->automationOut.load(std::memory_order_acquire) > 0)
        return;
    double const v = parameter->GetParameterEdited();
    if (std::fabs(v - LastSent()) < 1e-8)
        return;
    if (MRealTimeScope::IsActive())
    {
        // Never the host or undo on the audio thread: the interface's timer
        // sends it.
        if (automationIndex < plugin->GetParameterCount())
            plugin->hostInterface->SendAutomation(automationIndex, v);
        return;
    }
    if (automationIndex < plugin->GetParameterCount())
        plugin->hostInterface->SendAutomation(automationIndex, v);
    plugin->UndoStore(automationIndex, LastSent());
    SetLastSent(v);
}

void MAudioPluginBase::MAutomaton::OnStartAutomationHandler(MOnNotifyParams&)
{
    if (retired)
        return;
    plugin->ScheduleAutomationEventEdited(automationIndex, parameter->GetParameterEdited());
}

// ---------------------------------------------------------------------------
// registration

MAudioPluginBase::MAutomaton& MAudioPluginBase::AddParameter(MParameter& parameter, MStringT<60> section)
{
    return AddSectionedParameter(parameter, section, nullptr);
}

MAudioPluginBase::MAutomaton& MAudioPluginBase::AddSectionedParameter(MParameter& parameter,
                                                                      MStringT<60> const& section,
                                                                      MStringSet::Prefix const* prefix)
{
    MStringT<60> const name = parameter.GetParameterName(true);
    // As AppendSectionName joins them, without the joined text.
    char const* hostName;
    if (section.IsEmpty() || name.IsEmpty())
    {
        MStringT<60> const joined = MParameter::AppendSectionName(section, name);
        hostName = RegistryIdentifier(identifiers, [&](auto& set) { return set.Add(joined); });
    }
    else if (prefix != nullptr)
        hostName = RegistryIdentifier(identifiers, [&](auto& set) { return set.AddJoined(*prefix, name); });
    else
        hostName = RegistryIdentifier(identifiers, [&](auto& set)
                                      { return set.AddJoined(section, MParameter::SectionSeparator(section), name); });
    // Made in its slot: every record of every level of a grid passes here.
    MAutomaton& added = automation.Emplace(&parameter, this, hostName, char(0));
    if (parameter.GetOwner() == nullptr)
        parameter.SetOwner(this);
    return added;
}

MAudioPluginBase::MAutomaton& MAudioPluginBase::AddParameter(MParameter& parameter, MStringT<60> section, int tag,
                                                             int hostVisible, char keepLargerTag)
{
    parameter.SetHostNumber(keepLargerTag && parameter.GetHostNumber() > tag ? parameter.GetHostNumber() : tag);
    if (hostVisible >= 0)
        parameter.SetFlag(MParameter::FlagShownToHost, hostVisible != 0);
    return AddParameter(parameter, section);
}

void MAudioPluginBase::ReserveAutomation(int count)
{
    if (count <= automation.GetCapacity())
        return;
    int const held = automation.GetCount();
    automation.AllocateSpecific(static_cast<int>(MListBase::FitCapacity(count, 0)));
    long long const bytes = static_cast<long long>(count - held) * static_cast<long long>(sizeof(MAutomaton));
    if (bytes >= PrefaultedRecordBytes)
        MPrefaultForWriting(automation.GetData() + held, bytes);
}

void MAudioPluginBase::AddParameters(MPointerList<MParameterWithGUI, 0>& list, MStringT<60> section)
{
    MStringT<60> groupName;
    MStringT<60> outerGroupName;
    MStringT<60> currentSection = section;
    // The 8-bit section and separator, made again only when a group moves
    // to another section.
    std::optional<MStringSet::Prefix> prefix;
    // At most a record a parameter: room for them at once.
    ReserveAutomation(automation.GetCount() + list.GetCount());
    for (int i = 0; i < list.GetCount(); ++i)
    {
        if (i + MParameterReadAhead::Distance < list.GetCount())
            MParameterReadAhead::FlagsAndType(*list[i + MParameterReadAhead::Distance]);
        MParameterWithGUI& parameter = *list[i];
        if (parameter.GetParameterType() == 7)
        {
            auto* group = dynamic_cast<MParameterGroup*>(&parameter);
            bool const unnamed = group != nullptr && group->IsUnnamedSection();
            bool const sectionStart = group == nullptr || group->IsSectionStart();
            MStringT<60> const ownName = parameter.GetParameterName(true);
            if (!unnamed)
            {
                if (sectionStart)
                {
                    groupName = ownName;
                    outerGroupName = ownName;
                }
                else
                    groupName = MParameter::AppendSectionName(outerGroupName, ownName);
            }
            else if (sectionStart)
            {
                groupName.InitializeEmptyString();
                outerGroupName.InitializeEmptyString();
            }
            currentSection = MParameter::AppendSectionName(section, groupName);
            prefix.reset();
        }
        if (parameter.HasFlag(MParameter::FlagAutomatable) && !parameter.HasFlag(MParameter::FlagNotAutomated))
        {
            if (!prefix && !currentSection.IsEmpty())
                prefix.emplace(currentSection, MParameter::SectionSeparator(currentSection));
            AddSectionedParameter(parameter, currentSection, prefix ? &*prefix : nullptr);
        }
    }
}

void MAudioPluginBase::AddParametersExt(MPointerList<MParameterExt, 0>& list, MStringT<60> section)
{
    for (int i = 0; i < list.GetCount(); ++i)
    {
        int const first = automation.GetCount();
        list[i]->AddParametersToPlugin(*this);
        if (section.IsEmpty())
            continue;
        for (int k = first; k < automation.GetCount(); ++k)
            automation[k].hostName = AddSectionedName(section, automation[k].hostName);
    }
}

void MAudioPluginBase::AddParameters()
{
    AddParameters(parameters, MStringT<60>());
    AddParametersExt(parameterExtensions1, MStringT<60>());
    AddParametersExt(parameterExtensions2, MStringT<60>());
}

char const* MAudioPluginBase::AddSectionedName(MStringT<60> const& section, char const* name)
{
    // The joined text goes straight into the store: a grid of modules
    // passes every module's identifiers through here at every level.
    if (section.IsEmpty() || name == nullptr || name[0] == '\0')
    {
        MStringT<60> const joined = MParameter::AppendSectionName(section, OwnedText(name));
        return RegistryIdentifier(identifiers, [&](auto& set) { return set.Add(joined); });
    }
    return RegistryIdentifier(identifiers, [&](auto& set)
                              { return set.AddJoined(section, MParameter::SectionSeparator(section), name); });
}

MAudioPluginBase::MAutomaton& MAudioPluginBase::AddSubPluginParameter(MAutomaton& subRecord, MStringT<60> section)
{
    char const* const hostName = AddSectionedName(section, subRecord.hostName);
    return automation.Emplace(subRecord.parameter, this, hostName, char(1));
}

MAudioPluginBase::MAutomaton& MAudioPluginBase::AddSubPluginParameter(MAutomaton& subRecord,
                                                                      MStringT<60> const& section,
                                                                      MStringSet::Prefix const& prefix)
{
    char const* const name = subRecord.hostName;
    if (section.IsEmpty() || name == nullptr || name[0] == '\0')
        return AddSubPluginParameter(subRecord, section);
    char const* const hostName =
        RegistryIdentifier(identifiers, [&](auto& set) { return set.AddJoined(prefix, name); });
    return automation.Emplace(subRecord.parameter, this, hostName, char(1));
}

void MAudioPluginBase::AddSubPluginRecords(MAudioPluginBase& sub, int first, int count, MStringT<60> const& section,
                                           MStringSet::Prefix const& prefix)
{
    constexpr int Run = 128;
    char const* tails[Run];
    char const* joined[Run];
    int const end = first + count;
    for (int i = first; i < end;)
    {
        // The records with an identifier from i on, as many as the run holds.
        int n = 0;
        for (; n < Run && i + n < end; ++n)
        {
            char const* const name = sub.GetAutomaton(i + n).hostName;
            if (name == nullptr || name[0] == '\0')
                break;
            tails[n] = name;
        }
        if (n == 0)
        {
            AddSubPluginParameter(sub.GetAutomaton(i), section, prefix);
            ++i;
            continue;
        }
        int const shared =
            section.IsEmpty() ? 0 : MSharedStringSet::Identifiers().AddJoinedRun(prefix, tails, n, joined);
        for (int k = 0; k < n; ++k)
        {
            MAutomaton& subRecord = sub.GetAutomaton(i + k);
            if (k < shared)
                automation.Emplace(subRecord.parameter, this, joined[k], char(1));
            else
                AddSubPluginParameter(subRecord, section, prefix);
        }
        i += n;
    }
}

// ---------------------------------------------------------------------------
// rebuild and clear

void MAudioPluginBase::InitializeParameters(char callAssociations)
{
    if (!HasBaseFlag(BaseFlagParametersActive) || HasBaseFlag(BaseFlagRegistryDeferred) || automation.GetCount() > 0)
        return;
    GetShared().mappingLog.InitializeEmptyString();
    MLockerT<1> lock(parameterAccess);
    // A rebuild after an update mostly comes out the same size: room for
    // the set-aside records at once, at the size growing would reach.
    if (retiredRegistry)
        ReserveAutomation(retiredRegistry->automation.GetCount());
    AddParameters();
    PostProcessParameters();

    int const count = automation.GetCount();
    if (!IsSubPlugin())
    {
        // Host-visible records to the front, keeping their order. No record
        // has handlers yet, so records move as plain fields.
        int w = 0;
        for (int j = 0; j < count; ++j)
        {
            if (j + MParameterReadAhead::Distance < count)
                MParameterReadAhead::Flags(*automation[j + MParameterReadAhead::Distance].parameter, false);
            if (automation[j].parameter->HasFlag(MParameter::FlagShownToHost))
            {
                if (w < j)
                {
                    MAutomaton held(automation[w]);
                    automation[w] = automation[j];
                    automation[j] = held;
                }
                ++w;
            }
        }
    }
    InterpolationClear();

    // The last pass, whichever way the records came: each parameter's
    // processing value from its edited one.
    auto const initializeByEdited = [this, count]
    {
        for (int i = 0; i < count; ++i)
        {
            if (i + MParameterReadAhead::Distance < count)
                MParameterReadAhead::Type(*automation[i + MParameterReadAhead::Distance].parameter);
            automation[i].parameter->InitializeByEdited();
        }
    };
    if (TakeBackRetiredRegistry())
    {
        // The same records with the same handlers: only what the values
        // decide is done again.
        for (int i = 0; i < count; ++i)
        {
            if (i + MParameterReadAhead::Distance < count)
                MParameterReadAhead::FlagsAndType(*automation[i + MParameterReadAhead::Distance].parameter, true);
            MAutomaton& record = automation[i];
            MParameter& parameter = *record.parameter;
            if (parameter.GetOwner() == this)
                parameter.SetAutomationIndex(i);
            // Set at the first connection and never cleared: read first, the
            // rebuilds after it skip the locked write.
            if (!parameter.HasFlag(MParameter::FlagConnected))
                parameter.SetFlag(MParameter::FlagConnected, true);
            record.SetLastSent(parameter.GetParameterEdited());
        }
        if (callAssociations)
            UpdatePluginParameterAssociations();
        initializeByEdited();
        return;
    }

    registryHostBound = hostInterface != nullptr;
    // The four handlers' calls, found once for all the records: each record
    // puts a copy with itself as the target.
    using NotifyHandler = decltype(MParameter::OnChangeEdited)::Handler;
    using TouchHandler = decltype(MParameter::OnTouch)::Handler;
    MAutomaton* const noRecord = nullptr;
    NotifyHandler editedHandler(noRecord, &MAutomaton::OnChangeEditedHandler);
    TouchHandler touchHandler(noRecord, &MAutomaton::OnTouchHandler);
    NotifyHandler sendHandler(noRecord, &MAutomaton::OnSendAutomationHandler);
    NotifyHandler startHandler(noRecord, &MAutomaton::OnStartAutomationHandler);
    int visible = 0;
    for (int i = 0; i < count; ++i)
    {
        if (i + MParameterReadAhead::Distance < count)
            MParameterReadAhead::Connection(*automation[i + MParameterReadAhead::Distance].parameter);
        MAutomaton& record = automation[i];
        MParameter& parameter = *record.parameter;
        record.automationIndex = i;
        if (parameter.GetOwner() == this)
            parameter.SetAutomationIndex(i);
        // Set at the first connection and never cleared: a parameter that a
        // module's, a grid's and the host's registries all hold is written
        // once.
        if (!parameter.HasFlag(MParameter::FlagConnected))
            parameter.SetFlag(MParameter::FlagConnected, true);
        // One entry of the event lock for the record's handlers instead of
        // one per handler, which are added under it. Held for a few handlers
        // only, never for the loop.
        MEventSynchronizer eventLock;
        editedHandler.target = &record;
        touchHandler.target = &record;
        parameter.OnChangeEdited.AddHandlerLocked(editedHandler);
        parameter.OnTouch.AddHandlerLocked(touchHandler);
        if (hostInterface != nullptr)
        {
            sendHandler.target = &record;
            parameter.OnSendAutomation.AddHandlerLocked(sendHandler);
        }
        if (!record.subPluginRecord)
        {
            startHandler.target = &record;
            parameter.OnStartAutomation.AddHandlerLocked(startHandler);
        }
        if (parameter.HasFlag(MParameter::FlagShownToHost))
            ++visible;
        // Connecting runs no handler: the edited value read now is the one
        // a pass after all the connections would read, and the parameter is
        // still at hand.
        record.SetLastSent(parameter.GetParameterEdited());
    }
    hostVisibleCount = visible;

    if (callAssociations)
        UpdatePluginParameterAssociations();
    initializeByEdited();
}

void MAudioPluginBase::ClearParameters()
{
    MLockerT<1> lock(parameterAccess);
    hostVisibleCount = 0;
    InterpolationClear();
    identifierMap.Clear();
    parameterMap.Clear();
    similarityCache.Clear(false, true);
    // Clearing a record detaches its handlers, in events of its parameter
    // that are most likely far from the cache: the events of the records
    // two ahead are fetched meanwhile.
    constexpr int Ahead = 2;
    int const count = automation.GetCount();
    for (int i = 0; i < count && i < Ahead; ++i)
        automation[i].PrefetchEvents();
    for (int i = 0; i < count; ++i)
    {
        if (i + Ahead < count)
            automation[i + Ahead].PrefetchEvents();
        automation[i].Clear();
    }
    automation.Clear(false, true);
    identifiers.emplace();
    retiredRegistry.reset();
}

void MAudioPluginBase::RetireParameters()
{
    MLockerT<1> lock(parameterAccess);
    if (automation.GetCount() == 0)
    {
        ClearParameters();
        return;
    }
    // A registry set aside before and not taken back goes now.
    retiredRegistry.reset();
    InterpolationClear();
    auto retired = std::make_unique<MRetiredRegistry>();
    for (int i = 0; i < automation.GetCount(); ++i)
        automation[i].retired = true;
    retired->automation = std::move(automation);
    retired->identifiers = std::move(identifiers);
    retired->identifierMap = std::move(identifierMap);
    retired->parameterMap = std::move(parameterMap);
    retired->similarityCache = std::move(similarityCache);
    retired->hostVisibleCount = hostVisibleCount;
    retired->hostBound = registryHostBound;
    retiredRegistry = std::move(retired);
    automation.Clear(false, true);
    identifiers.emplace();
    identifierMap.Clear();
    parameterMap.Clear();
    similarityCache.Clear(false, true);
    hostVisibleCount = 0;
}

bool MAudioPluginBase::TakeBackRetiredRegistry()
{
    if (!retiredRegistry)
        return false;
    std::unique_ptr<MRetiredRegistry> retired = std::move(retiredRegistry);
    MStaticListC<MAutomaton, 0>& old = retired->automation;
    int const count = automation.GetCount();
    bool same = count == old.GetCount() && retired->hostBound == (hostInterface != nullptr);
    for (int i = 0; same && i < count; ++i)
    {
        MAutomaton const& built = automation[i];
        MAutomaton const& kept = old[i];
        // Every record holds its handlers on the four events of its
        // parameter (one fewer without a host interface, one fewer for a
        // sub-plugin's record): a parameter that went meanwhile took its
        // events, and so the handlers, with it.
        int const handlers = 2 + (retired->hostBound ? 1 : 0) + (kept.subPluginRecord ? 0 : 1);
        same = built.parameter == kept.parameter && built.subPluginRecord == kept.subPluginRecord &&
               kept.GetEventCount() == handlers && built.hostName != nullptr && kept.hostName != nullptr &&
               std::strcmp(built.hostName, kept.hostName) == 0;
    }
    if (!same)
        // Destroying the old records detaches their handlers.
        return false;
    // The records just built have no handlers yet; they go with the retired
    // registry's shell.
    std::swap(automation, old);
    std::swap(identifiers, retired->identifiers);
    identifierMap = std::move(retired->identifierMap);
    parameterMap = std::move(retired->parameterMap);
    similarityCache = std::move(retired->similarityCache);
    hostVisibleCount = retired->hostVisibleCount;
    for (int i = 0; i < count; ++i)
        automation[i].retired = false;
    return true;
}

void MAudioPluginBase::OnParameterSetChangeAfterSubPluginHandler(MOnNotifyParams& params)
{
    if (HasBaseFlag(BaseFlagInitialising))
        return;
    parameterSetChangeAfterEvent.ExecuteImmediately(params);
}

// ---------------------------------------------------------------------------
// lookups

MStringT<60> MAudioPluginBase::GetParameterID(int index) const
{
    if (index < 0 || index >= automation.GetCount())
        return MStringT<60>();
    return OwnedText(automation[index].hostName);
}

MStringT<60> MAudioPluginBase::GetParameterIDForHost(int index, char full)
{
    if (index < 0 || index >= automation.GetCount())
        return MStringT<60>();
    MAutomaton& record = automation[index];
    MParameter& parameter = *record.parameter;
    MStringT<60> const id = OwnedText(record.hostName);
    MStringT<60> const separator(" - ");
    if (parameter.HasParameterIDForHost())
    {
        if (!record.subPluginRecord || full)
            return parameter.GetParameterIDForHost(full);
        int const last = id.SearchFromEndCST(separator, 0x7FFFFFFF);
        if (last < 0)
            return id;
        MStringT<60> result = id.GetSubString(0, last + separator.GetLength());
        result << parameter.GetParameterIDForHost(false);
        result.ReplaceAllT(separator, MStringT<60>(" "), 1);
        return result;
    }
    if (full)
        return id;
    int const last = id.SearchFromEndCST(separator, 0x7FFFFFFF);
    if (last < 0)
        return id;
    MStringT<60> result = id.GetSubString(last + separator.GetLength(), id.GetLength());
    result << " (" << id.GetSubString(0, last) << ")";
    return result;
}

int* MAudioPluginBase::SearchParameterIDHashMap(MStringT<60> const& id)
{
    if (identifierMap.IsEmpty())
    {
        int const count = automation.GetCount();
        if (count == 0)
            return nullptr;
        identifierMap.Prepare(count);
        // A section's records stand together: their common start is hashed
        // once.
        MParameterIDMap::RunningHash hash;
        for (int i = 0; i < count; ++i)
            identifierMap.Add(automation[i].hostName, hash.Next(automation[i].hostName), i);
    }
    AsciiText const ascii(id);
    return identifierMap.Find(ascii.Get());
}

int MAudioPluginBase::GetParameterIndex(MParameter& parameter)
{
    if (parameterMap.IsEmpty())
    {
        int const count = automation.GetCount();
        if (count == 0)
            return -1;
        parameterMap.Prepare(count);
        for (int i = 0; i < count; ++i)
            parameterMap.Add(automation[i].parameter, i);
    }
    return parameterMap.Find(&parameter);
}

MStringT<60> MAudioPluginBase::GetParameterNamesHash()
{
    if (IsSubPlugin() || hostInterface == nullptr)
        return MStringT<60>();
    MMD5Stream md5;
    int const count = GetParameterCount();
    for (int i = 0; i < count; ++i)
    {
        AsciiText const ascii(GetParameterIDForHost(i, 1));
        md5.Write(ascii.Get(), static_cast<long long>(std::strlen(ascii.Get())));
    }
    md5.Finalize();
    return md5.GetHash();
}

void MAudioPluginBase::UpdateParameterNames(char force)
{
    if (hostInterface == nullptr)
        return;
    MStringT<60> const hash = GetParameterNamesHash();
    if (force || MStringCompare::CompareStrings(hash, 0, parameterNamesHash, 0, MStringCompare::MaximumCount) != 0)
    {
        hostInterface->UpdateParameterNames();
        parameterNamesHash = hash;
    }
}
