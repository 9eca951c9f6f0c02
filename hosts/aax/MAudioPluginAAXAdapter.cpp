/*
 * Translates between the host's AAX effect interface and an MAudioPlugin: parameters, saved
 * settings, notifications, audio and MIDI blocks, and editor requests. EffectInit registers the
 * bypass and one host parameter per plug-in parameter, whose id is its index in decimal; later
 * calls turn that id back into the index. Settings are saved in two steps that share
 * settingsCache: GetChunkSize fills it and GetChunk hands it out. Process runs one block in a
 * fixed order: transport, incoming MIDI, audio, outgoing MIDI. Two counters stop echoes:
 * automationOut for values sent to the host, editorResizeGuard for size requests.
 */
#include "aax/MAudioPluginAAXAdapter.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>

#include "MEditorSize.h"
#include "MHostParameterAccess.h"
#include "aax/MAAXGUI.h"
#include "core/MAudioPlugin.h"
#include "data/MBuffer.h"
#include "events/MSystemEventParams.h"
#include "events/MTryLocker.h"
#include "parameters/MParameter.h"
#include "runtime/MException.h"

namespace
{
// The 8-bit form hosts receive: each character without its diacritics.
std::string Narrow(MStringT<60> text)
{
    text.RemoveDiacritics();
    // Sized after the diacritics are gone, with one char more than the text for a terminator; the
    // resize below removes that extra char again.
    std::string out(static_cast<std::size_t>(text.GetLength()) + 1, '\0');
    text.GetASCII(out.data(), 1);
    out.resize(static_cast<std::size_t>(text.GetLength()));
    return out;
}

std::string Cut(std::string text, std::int32_t maxChars)
{
    // A negative limit means no limit, and 0 gives an empty text. Cut("Frequency", 4) gives
    // "Freq".
    if (maxChars >= 0 && text.size() > static_cast<std::size_t>(maxChars))
        text.resize(static_cast<std::size_t>(maxChars));
    return text;
}

std::string Decimal(int index)
{
    // The longest int, -2147483648, takes 11 chars. to_chars writes no terminator, so the string
    // is built from the end pointer. IndexOf reads this form back.
    char digits[16];
    auto const end = std::to_chars(digits, digits + sizeof digits, index).ptr;
    return std::string(digits, end);
}

double Clamp01(double v)
{
    // The order of the tests also covers NaN: it fails both comparisons and becomes 0. Otherwise
    // 1.7 gives 1 and -0.2 gives 0.
    return v >= 1.0 ? 1.0 : v > 0.0 ? v : 0.0;
}

// The host callbacks' guard: an MException answers -20004 quietly, anything
// else after the fatal hook.
template <typename Body>
AAX_Result Answer(char const* place, Body&& body)
{
    try
    {
        return body();
    }
    catch (MException const&)
    {
    }
    catch (...)
    {
        MReportUnexpectedException(place);
    }
    // Both handlers fall through to here, so the caller gets an error code and no exception
    // reaches the host.
    return AAX_ERROR_NULL_OBJECT;
}
} // namespace

// ---- construction ------------------------------------------------------------------------------

MAudioPluginAAXAdapter::MAudioPluginAAXAdapter(MAudioPlugin& plugin)
{
    // A failure does not leave the constructor as an exception; the object exists and
    // constructionFailed records it.
    try
    {
        SetPlugin(plugin, MStringT<60>("AAX"));
        // While this is false, ReportLatency does not pass latency on to the controller, so a
        // change reported during the set-up below stays inside.
        initialized = false;
        // Counts the base class's chunks only. The settings chunk takes the index after them: with
        // a base count of 1 it has index 1 and GetNumberOfChunks answers 2.
        AAX_CEffectParameters::GetNumberOfChunks(&baseChunkCount);
        hostApplicationName = MStringT<60>("ProTools");
        SetSampleRate(44100.0);
        Setup(0);
        initialized = true;
    }
    catch (MException const&)
    {
        constructionFailed = true;
    }
    catch (...)
    {
        constructionFailed = true;
        MReportUnexpectedException("MAudioPluginAAXAdapter::MAudioPluginAAXAdapter");
    }
    // Reached on the failure paths as well.
    InterfaceInitialized();
}

MAudioPluginAAXAdapter::~MAudioPluginAAXAdapter()
{
    // A GUI the host has not destroyed yet must not reach back into this
    // instance.
    if (editor != nullptr)
        editor->ForgetAdapter();
    editor = nullptr;
}

AAX_Result MAudioPluginAAXAdapter::EffectInit()
{
    // Remains the rate in use when there is no controller to ask.
    float rate = 44100.0f;
    if (Controller() != nullptr)
        Controller()->GetSampleRate(&rate);
    SetSampleRate(static_cast<double>(rate));
    Setup(0);
    // Comes after the rate and the first Setup, because registration reads names, values and step
    // counts from the plug-in.
    RegisterParameters();
    // Uses the id under which RegisterParameters has just added the bypass, the one parameter
    // given a packet here.
    mPacketDispatcher.RegisterPacket(cDefaultMasterBypassID, MAAXFieldBypassPacket);
    PreparePlugin();
    return AAX_SUCCESS;
}

void MAudioPluginAAXAdapter::PreparePlugin()
{
    MCatchAll("MAudioPluginAAXAdapter::PreparePlugin",
              [&]
              {
                  // These values stay in place without a controller, and the channel counts below
                  // are then taken from them.
                  AAX_EStemFormat input = AAX_eStemFormat_None;
                  AAX_EStemFormat output = AAX_eStemFormat_None;
                  if (Controller() != nullptr)
                  {
                      Controller()->GetInputStemFormat(&input);
                      Controller()->GetOutputStemFormat(&output);
                  }
                  // The channel count is part of the stem format's value; a stereo format gives 2.
                  // Process later uses inputChannels to find the side-chain channel.
                  inputChannels = static_cast<int>(AAX_STEM_FORMAT_CHANNEL_COUNT(input));
                  outputChannels = static_cast<int>(AAX_STEM_FORMAT_CHANNEL_COUNT(output));
                  SetChannels(inputChannels, outputChannels);
                  // Must follow SetChannels so that the set-up uses the new counts. The latency is
                  // read only after it, so the host gets the figure that belongs to this layout.
                  Setup(0);
                  if (Controller() != nullptr && GetPlugin() != nullptr)
                      Controller()->SetSignalLatency(GetPlugin()->GetLatencyToReportToDAW());
              });
}

void MAudioPluginAAXAdapter::ReportLatency(int samples)
{
    // The base class gets every report; the host is told only once construction has finished and a
    // controller exists.
    MAudioPluginInterface::ReportLatency(samples);
    MCatchAll("MAudioPluginAAXAdapter::ReportLatency",
              [&]
              {
                  if (initialized && Controller() != nullptr)
                      Controller()->SetSignalLatency(samples);
              });
}

AAX_Result MAudioPluginAAXAdapter::NotificationReceived(AAX_CTypeID type, void const* data, std::uint32_t size)
{
    MAudioPlugin* p = GetPlugin();
    if (p != nullptr)
    {
        if (type == AAX_eNotificationEvent_TrackNameChanged && data != nullptr)
        {
            // The payload is an AAX_IString for this notification type only, so the cast must stay
            // behind the type test. A null text gives an empty name. Widening through unsigned
            // char keeps a byte such as 0xE9 at 233 instead of a negative value.
            char const* text = static_cast<AAX_IString const*>(data)->Get();
            MStringT<60> name;
            // Each byte widened to one character.
            for (char const* c = text; c != nullptr && *c != 0; ++c)
                name << MChar(static_cast<unsigned char>(*c));
            // The plug-in is notified only when the setter returns nonzero.
            if (SetHostInfo_TrackName(name) != 0)
                p->HostInfoChanged();
        }
        else if (type == AAX_eNotificationEvent_ExitOfflineState)
            SetOfflineAndInitialize(0);
        else if (type == AAX_eNotificationEvent_EnterOfflineState)
            SetOfflineAndInitialize(1);
    }
    // The base class sees every notification, including the ones handled above and those that
    // arrive without a plug-in.
    return AAX_CEffectParameters::NotificationReceived(type, data, size);
}

AAX_Result MAudioPluginAAXAdapter::ResetFieldData(AAX_CFieldIndex field, void* data, std::uint32_t size)
{
    // Stores this adapter's address in the instance's private field, through which the instance
    // can be found again. The field holds a bare pointer and owns nothing, so it is valid only as
    // long as the adapter lives.
    if (field == MAAXFieldPrivateData && data != nullptr)
    {
        // Clears the whole field first: bytes beyond the pointer are 0, and a field too small for
        // a pointer reads as null. The address is copied bytewise because data is untyped memory.
        std::memset(data, 0, size);
        MAudioPluginAAXAdapter* self = this;
        if (size >= sizeof self)
            std::memcpy(data, &self, sizeof self);
    }
    return AAX_SUCCESS;
}

// ---- chunks ---------------------------------------------------------------------------------------

AAX_Result MAudioPluginAAXAdapter::GetNumberOfChunks(std::int32_t* count)
{
    if (count == nullptr)
        return AAX_ERROR_NULL_OBJECT;
    *count = baseChunkCount + 1;
    return AAX_SUCCESS;
}

AAX_Result MAudioPluginAAXAdapter::GetChunkIDFromIndex(std::int32_t index, AAX_CTypeID* id)
{
    // The settings chunk sits directly after the base class's chunks; every other index, and a
    // null id, goes to the base class.
    if (index == baseChunkCount && id != nullptr)
    {
        *id = SettingsChunkID;
        return AAX_SUCCESS;
    }
    return AAX_CEffectParameters::GetChunkIDFromIndex(index, id);
}

AAX_Result MAudioPluginAAXAdapter::GetChunkSize(AAX_CTypeID id, std::uint32_t* size)
{
    if (id != SettingsChunkID)
        return AAX_CEffectParameters::GetChunkSize(id, size);
    if (size == nullptr)
        return AAX_ERROR_NULL_OBJECT;
    try
    {
        // The settings are saved here and not in GetChunk, because the host allocates its record
        // from this size. Saving again later could give a longer blob than the record holds.
        settingsCache.Clear();
        // The upper limit comes from fSize, a signed 32-bit field in the chunk. On failure the
        // cache is emptied, so a following GetChunk answers with an error instead of handing out a
        // partial blob.
        if (!SaveSettings(settingsCache) || settingsCache.GetSize() > INT_MAX)
        {
            settingsCache.Clear();
            return AAX_ERROR_NULL_OBJECT;
        }
        *size = static_cast<std::uint32_t>(settingsCache.GetSize());
        return AAX_SUCCESS;
    }
    catch (MException const&)
    {
    }
    catch (...)
    {
        MReportUnexpectedException("MAudioPluginAAXAdapter::GetChunkSize");
    }
    settingsCache.Clear();
    return AAX_ERROR_NULL_OBJECT;
}

AAX_Result MAudioPluginAAXAdapter::GetChunk(AAX_CTypeID id, AAX_SPlugInChunk* chunk)
{
    if (id != SettingsChunkID)
        return AAX_CEffectParameters::GetChunk(id, chunk);
    if (chunk == nullptr)
        return AAX_ERROR_NULL_OBJECT;
    try
    {
        // Only the blob whose size the host was told fits the record it
        // made: without a size query nothing is written.
        if (settingsCache.GetSize() == 0)
            return AAX_ERROR_NULL_OBJECT;
        chunk->fSize = static_cast<std::int32_t>(settingsCache.GetSize());
        // Relies on the host having made room for as many bytes as GetChunkSize reported; fData
        // itself carries no length to check.
        std::memcpy(chunk->fData, settingsCache.GetData(), static_cast<std::size_t>(settingsCache.GetSize()));
        // Each saved blob is handed out once. Another GetChunk needs a new GetChunkSize first, or
        // it ends at the empty-cache test above.
        settingsCache.Clear();
        return AAX_SUCCESS;
    }
    catch (MException const&)
    {
    }
    catch (...)
    {
        MReportUnexpectedException("MAudioPluginAAXAdapter::GetChunk");
    }
    settingsCache.Clear();
    return AAX_ERROR_NULL_OBJECT;
}

AAX_Result MAudioPluginAAXAdapter::SetChunk(AAX_CTypeID id, AAX_SPlugInChunk const* chunk)
{
    if (id != SettingsChunkID)
        return AAX_CEffectParameters::SetChunk(id, chunk);
    // A negative size is refused before it reaches the buffer; a null chunk gets the same error
    // code.
    if (chunk == nullptr || chunk->fSize < 0)
        return AAX_ERROR_INCORRECT_CHUNK_SIZE;
    MBuffer blob;
    // Attach takes a non-const pointer, hence the cast. The bytes belong to the host's chunk, so
    // blob must not be used beyond this call.
    blob.Attach(const_cast<char*>(chunk->fData), chunk->fSize);
    return LoadSettings(blob) ? AAX_SUCCESS : AAX_ERROR_INCORRECT_CHUNK_SIZE;
}

// ---- parameters ----------------------------------------------------------------------------------

bool MAudioPluginAAXAdapter::IsBypass(AAX_CParamID id)
{
    // A null id is not the bypass; it then goes on to IndexOf, which answers -1.
    return id != nullptr && std::strcmp(id, cDefaultMasterBypassID) == 0;
}

int MAudioPluginAAXAdapter::IndexOf(AAX_CParamID id)
{
    // The inverse of Decimal, and strict: the whole id must be a number.
    if (id == nullptr || *id == 0)
        return -1;
    std::size_t const length = std::strlen(id);
    int index = -1;
    auto const [end, error] = std::from_chars(id, id + length, index);
    // "12" gives 12, while "12a" fails because parsing stops before the end, and "99999999999"
    // fails as out of range. Signs are refused outright, so "-0" does not pass as 0.
    if (error != std::errc() || end != id + length || index < 0 || id[0] == '+' || id[0] == '-')
        return -1;
    return index;
}

void MAudioPluginAAXAdapter::RegisterParameters()
{
    auto* bypass =
        new AAX_CParameter<bool>(cDefaultMasterBypassID, "Master Bypass", false, AAX_CBinaryTaperDelegate<bool>(),
                                 AAX_CBinaryDisplayDelegate<bool>("Off", "Bypassed"), true);
    bypass->SetNumberOfSteps(2);
    bypass->SetType(AAX_eParameterType_Discrete);
    // Added before the plug-in is looked at, so the bypass exists even without one.
    mParameterManager.AddParameter(bypass);

    MAudioPlugin* p = GetPlugin();
    if (p == nullptr)
        return;
    int count = 0;
    {
        // The lock covers only the count and is released before the loop, where each parameter is
        // reached through MWithHostParameter.
        MLockerT<1> hold(p->GetParameterAccessSynchronizer());
        count = p->GetParameterCount();
    }
    for (int i = 0; i < count; ++i)
    {
        std::string name;
        double ratio = 0.0;
        int values = 0;
        // The three values keep their presets if a callback does not run. The parameter is still
        // added then, so the host's ids stay in step with the plug-in's indices.
        MWithHostParameter(p, i, [&](MParameter& parameter) { name = Narrow(parameter.GetParameterName(0)); });
        MWithHostParameter(p, i, [&](MParameter& parameter) { ratio = parameter.GetParameterEdited(); });
        MWithHostParameter(p, i, [&](MParameter& parameter) { values = parameter.GetParameterValueCount(); });
        // The plug-in parameter 7 gets the id "7". The value passed as the host parameter's
        // default is the one current at registration; GetParameterDefaultNormalizedValue asks the
        // plug-in for the real default.
        auto* parameter = new AAX_CParameter<float>(Decimal(i).c_str(), Cut(name, 32).c_str(),
                                                    static_cast<float>(ratio), AAX_CLinearTaperDelegate<float, 0>(),
                                                    AAX_CNumberDisplayDelegate<float, 3u, 0u>(), true);
        // A positive value count makes the parameter stepped, so 5 values give 5 steps; otherwise
        // it stays continuous.
        if (values > 0)
        {
            parameter->SetNumberOfSteps(static_cast<std::uint32_t>(values));
            parameter->SetType(AAX_eParameterType_Discrete);
        }
        mParameterManager.AddParameter(parameter);
    }
}

AAX_Result MAudioPluginAAXAdapter::GetParameterNormalizedValue(AAX_CParamID id, double* value)
{
    return Answer("MAudioPluginAAXAdapter::GetParameterNormalizedValue",
                  [&]() -> AAX_Result
                  {
                      // The bypass is answered from the base class's parameter. The others are
                      // read from the plug-in, so the host sees its edited value and not the copy
                      // in the parameter manager.
                      if (IsBypass(id))
                          return AAX_CEffectParameters::GetParameterNormalizedValue(id, value);
                      if (value == nullptr)
                          return AAX_ERROR_NULL_OBJECT;
                      *value = 0.0;
                      // An id that is no index arrives here as -1; the 0.0 set above is the answer
                      // whenever the callback does not run.
                      MWithHostParameter(GetPlugin(), IndexOf(id),
                                         [&](MParameter& parameter) { *value = parameter.GetParameterEdited(); });
                      return AAX_SUCCESS;
                  });
}

AAX_Result MAudioPluginAAXAdapter::GetParameterDefaultNormalizedValue(AAX_CParamID id, double* value)
{
    return Answer("MAudioPluginAAXAdapter::GetParameterDefaultNormalizedValue",
                  [&]() -> AAX_Result
                  {
                      if (value == nullptr)
                          return AAX_ERROR_NULL_OBJECT;
                      *value = 0.0;
                      // 0.0 means off, matching the false the bypass was registered with.
                      if (IsBypass(id))
                          return AAX_SUCCESS;
                      // The parameter's own default, not its current value.
                      MWithHostParameter(GetPlugin(), IndexOf(id),
                                         [&](MParameter& parameter) { *value = parameter.GetParameterDefaultValue(); });
                      return AAX_SUCCESS;
                  });
}

AAX_Result MAudioPluginAAXAdapter::SetParameterNormalizedValue(AAX_CParamID id, double value)
{
    return Answer("MAudioPluginAAXAdapter::SetParameterNormalizedValue",
                  [&]() -> AAX_Result
                  {
                      MAudioPlugin* p = GetPlugin();
                      if (p == nullptr)
                          return AAX_ERROR_NULL_OBJECT;
                      if (IsBypass(id))
                      {
                          // The switch point is the middle of the range: 0.5 turns the bypass on,
                          // 0.49 turns it off.
                          p->SetBypass(value >= 0.5 ? 1 : 0);
                          return AAX_SUCCESS;
                      }
                      // Updates the host-side copy, found by its text id; the plug-in is then
                      // asked by index, with the value clamped. An id that is no index skips the
                      // plug-in request but still answers success.
                      if (AAX_IParameter* parameter = mParameterManager.GetParameterByID(id))
                          parameter->SetValueWithFloat(static_cast<float>(value));
                      int const index = IndexOf(id);
                      if (index >= 0)
                          p->ProcessHostAutomationRequest(0x7FFFFFFF, index, Clamp01(value));
                      return AAX_SUCCESS;
                  });
}

AAX_Result MAudioPluginAAXAdapter::SetParameterNormalizedRelative(AAX_CParamID id, double delta)
{
    return Answer("MAudioPluginAAXAdapter::SetParameterNormalizedRelative",
                  [&]() -> AAX_Result
                  {
                      MAudioPlugin* p = GetPlugin();
                      if (p == nullptr)
                          return AAX_ERROR_NULL_OBJECT;
                      // A relative move has no meaning for a switch, so it is accepted and
                      // ignored.
                      if (IsBypass(id))
                          return AAX_SUCCESS;
                      int const index = IndexOf(id);
                      double current = 0.0;
                      MWithHostParameter(p, index,
                                         [&](MParameter& parameter) { current = parameter.GetParameterEdited(); });
                      // Clamped after adding, so 0.9 moved by 0.25 ends at 1.0. The plug-in and
                      // the host-side copy both get this same result.
                      double const ratio = Clamp01(current + delta);
                      if (index >= 0)
                          p->ProcessHostAutomationRequest(0x7FFFFFFF, index, ratio);
                      if (AAX_IParameter* parameter = mParameterManager.GetParameterByID(id))
                          parameter->SetValueWithFloat(static_cast<float>(ratio));
                      return AAX_SUCCESS;
                  });
}

AAX_Result MAudioPluginAAXAdapter::UpdateParameterNormalizedValue(AAX_CParamID id, double value,
                                                                  AAX_EUpdateSource source)
{
    // The base class is updated first, and its result is returned whatever happens on the
    // plug-in's side.
    AAX_Result const result = AAX_CEffectParameters::UpdateParameterNormalizedValue(id, value, source);
    MAudioPlugin* p = GetPlugin();
    // A change the plug-in is sending itself comes back here: not applied again.
    if (p == nullptr || p->automationOut.load(std::memory_order_acquire) > 0)
        return result;
    MCatchAll("MAudioPluginAAXAdapter::UpdateParameterNormalizedValue",
              [&]
              {
                  double const v = Clamp01(value);
                  if (IsBypass(id))
                  {
                      p->SetBypass(v >= 0.5 ? 1 : 0);
                      return;
                  }
                  MWithHostParameter(p, IndexOf(id),
                                     [&](MParameter& parameter)
                                     {
                                         // The processing value follows only when
                                         // SetParameterEdited returns true.
                                         if (parameter.SetParameterEdited(v))
                                             parameter.SetParameterProcessing(v);
                                     });
              });
    return result;
}

AAX_Result MAudioPluginAAXAdapter::GetParameterStringFromValue(AAX_CParamID id, double value, AAX_IString* text,
                                                               std::int32_t maxChars)
{
    return Answer("MAudioPluginAAXAdapter::GetParameterStringFromValue",
                  [&]() -> AAX_Result
                  {
                      if (text == nullptr)
                          return AAX_ERROR_NULL_OBJECT;
                      if (IsBypass(id))
                      {
                          // "Bypassed" has 8 characters, so a limit of 7 already gives "Byp".
                          text->Set(value == 0.0 ? "Off" : maxChars > 7 ? "Bypassed" : "Byp");
                          return AAX_SUCCESS;
                      }
                      std::string out;
                      MWithHostParameter(GetPlugin(), IndexOf(id),
                                         [&](MParameter& parameter)
                                         { out = Narrow(parameter.GetParameterValueTextFrom01(value)); });
                      // A negative maxChars leaves the text whole, since Cut treats it as no
                      // limit.
                      text->Set(Cut(out, maxChars).c_str());
                      return AAX_SUCCESS;
                  });
}

AAX_Result MAudioPluginAAXAdapter::GetParameterName(AAX_CParamID id, AAX_IString* name)
{
    return Answer("MAudioPluginAAXAdapter::GetParameterName",
                  [&]() -> AAX_Result
                  {
                      if (name == nullptr)
                          return AAX_ERROR_NULL_OBJECT;
                      if (IsBypass(id))
                      {
                          name->Set("Master Bypass");
                          return AAX_SUCCESS;
                      }
                      std::string out;
                      int const index = IndexOf(id);
                      // The callback ignores its parameter and takes the name from the plug-in by
                      // index. Because the name is built only inside it, an index for which it
                      // does not run leaves an empty name.
                      MWithHostParameter(
                          GetPlugin(), index,
                          [&](MParameter&)
                          { out = Narrow(GetPlugin()->GetParameterIDForHost(index, 0).GetSmartShortened(32)); });
                      name->Set(out.c_str());
                      return AAX_SUCCESS;
                  });
}

AAX_Result MAudioPluginAAXAdapter::GetParameterNameOfLength(AAX_CParamID id, AAX_IString* name, std::int32_t maxChars)
{
    return Answer("MAudioPluginAAXAdapter::GetParameterNameOfLength",
                  [&]() -> AAX_Result
                  {
                      if (name == nullptr)
                          return AAX_ERROR_NULL_OBJECT;
                      if (IsBypass(id))
                      {
                          // The limits follow the lengths of the texts, 13, 8 and 6 characters: a
                          // limit of 7 gives "MstByp". Below 6 the answer is "MByp", even if the
                          // limit is under 4.
                          name->Set(maxChars >= 13  ? "Master Bypass"
                                    : maxChars >= 8 ? "Mast Byp"
                                    : maxChars >= 6 ? "MstByp"
                                                    : "MByp");
                          return AAX_SUCCESS;
                      }
                      std::string out;
                      int const index = IndexOf(id);
                      MWithHostParameter(GetPlugin(), index,
                                         [&](MParameter&) {
                                             // A negative limit is raised to 0 before shortening,
                                             // unlike in GetParameterStringFromValue, where it
                                             // means no limit.
                                             out =
                                                 Narrow(GetPlugin()->GetParameterIDForHost(index, 0).GetSmartShortened(
                                                     std::max(maxChars, 0)));
                                         });
                      name->Set(out.c_str());
                      return AAX_SUCCESS;
                  });
}

// ---- automation to the host -------------------------------------------------------------------------

void MAudioPluginAAXAdapter::StartAutomation(int index)
{
    // First step of a gesture towards the host: touch, then values through PerformAutomation, then
    // release in FinishAutomation. All three must use the same index, as the id is made from it.
    AAX_CEffectParameters::TouchParameter(Decimal(index).c_str());
}

void MAudioPluginAAXAdapter::PerformAutomation(int index, double ratio)
{
    // The qualified call is essential. This class's own override would send the value back into
    // the plug-in as a host automation request instead of only passing it to the host.
    AAX_CEffectParameters::SetParameterNormalizedValue(Decimal(index).c_str(), ratio);
}

void MAudioPluginAAXAdapter::FinishAutomation(int index)
{
    AAX_CEffectParameters::ReleaseParameter(Decimal(index).c_str());
}

void MAudioPluginAAXAdapter::SendBypassAutomation(char on)
{
    MAudioPlugin* p = GetPlugin();
    if (p == nullptr)
        return;
    // While this is above 0, UpdateParameterNormalizedValue does not apply values to the plug-in,
    // so the bypass sent below does not come back as a new change.
    p->automationOut.fetch_add(1, std::memory_order_acq_rel);
    MCatchAll("MAudioPluginAAXAdapter::SendBypassAutomation",
              [&] { AAX_CEffectParameters::SetParameterNormalizedValue(cDefaultMasterBypassID, on != 0 ? 1.0 : 0.0); });
    // fetch_sub returns the count before the subtraction: 1 is the normal case and leaves 0. An
    // old value of 0 or less means the count went negative, and it is set back to 0.
    if (p->automationOut.fetch_sub(1, std::memory_order_acq_rel) <= 0)
        p->automationOut.store(0, std::memory_order_release);
}

// ---- processing ---------------------------------------------------------------------------------------

void MAudioPluginAAXAdapter::GetPlaybackInfo()
{
    MMIDIState& t = hostTransport;
    // Done before the transport is looked at, so a block without one does not keep the previous
    // block's reported values.
    t.ResetReported();
    MCatchAll("MAudioPluginAAXAdapter::GetPlaybackInfo",
              [&]
              {
                  AAX_ITransport* transport = Transport();
                  if (transport == nullptr)
                      return;
                  constexpr double TicksPerQuarter = 960000.0;
                  std::int64_t sample = -1;
                  // The location is taken over only when the host reports success. The tempo below
                  // is stored in any case and stays -1 if the host does not fill it in.
                  if (transport->GetCurrentNativeSampleLocation(&sample) == AAX_SUCCESS)
                      t.samplePosition = sample;
                  double tempo = -1.0;
                  transport->GetCurrentTempo(&tempo);
                  t.tempo = tempo;
                  std::int64_t ticks = 0;
                  transport->GetCurrentTickPosition(&ticks);
                  // The host counts 960000 ticks to a quarter note, so 480000 ticks become
                  // position 0.5. The loop bounds below use the same scale.
                  t.position = static_cast<double>(ticks) / TicksPerQuarter;
                  std::int32_t numerator = 4;
                  std::int32_t denominator = 4;
                  transport->GetCurrentMeter(&numerator, &denominator);
                  // One bad half replaces both, so 3/0 becomes 4/4. BarStart therefore gets a
                  // numerator and denominator of at least 1.
                  if (numerator < 1 || denominator < 1)
                      numerator = denominator = 4;
                  t.timeSignatureNumerator = numerator;
                  t.timeSignatureDenominator = denominator;
                  t.barStart = MMIDIState::BarStart(t.position, numerator, denominator);
                  bool looping = false;
                  std::int64_t loopStart = 0;
                  std::int64_t loopEnd = 0;
                  transport->GetCurrentLoopPosition(&looping, &loopStart, &loopEnd);
                  // The cycle bounds are written only while looping; otherwise they stay as
                  // ResetReported left them.
                  if (looping)
                  {
                      t.cycleStart = static_cast<double>(loopStart) / TicksPerQuarter;
                      t.cycleEnd = static_cast<double>(loopEnd) / TicksPerQuarter;
                  }
                  bool playing = false;
                  transport->IsTransportPlaying(&playing);
                  // Bit 0 marks a running transport; the other flags are kept.
                  if (playing)
                      t.flags = static_cast<std::uint8_t>(t.flags | 1u);
              });
}

void MAudioPluginAAXAdapter::Process(MAAXContext const& context)
{
    try
    {
        MAudioPlugin* p = GetPlugin();
        if (p == nullptr)
            return;
        // A missing or negative length becomes a block of 0 samples.
        int const samples = context.bufferLength != nullptr ? std::max(*context.bufferLength, 0) : 0;
        // Read before MIDI and audio, so both are handled with this block's transport state.
        GetPlaybackInfo();
        if (p->receivesMIDI && context.midiInput != nullptr)
            if (AAX_CMidiStream* stream = context.midiInput->GetNodeBuffer();
                stream != nullptr && stream->mBuffer != nullptr)
                for (std::uint32_t i = 0; i < stream->mBufferSize; ++i)
                    p->ScheduleMIDIEvent(static_cast<int>(stream->mBuffer[i].mTimestamp),
                                         reinterpret_cast<char*>(stream->mBuffer[i].mData));

        // As published by the last set-up, which a load may be running now.
        int const stride = std::max(GetChannelSlots(), 1);
        // At most two input buses are passed on, the main one and a side chain. Channel c of bus b
        // sits in slot b * stride + c.
        int const buses = std::min(p->inputBusCount, 2);
        // The pointer array below has a fixed size. A stride of 2 with two buses needs 4 slots; a
        // layout that needs more than MaxPointerSlots skips the block.
        if (stride * std::max(buses, 1) > MaxPointerSlots)
            return;
        // All slots start as null, so a channel the host does not supply stays null: a mono input
        // with a stride of 2 leaves inputs[1] empty.
        float* inputs[MaxPointerSlots] = {};
        if (buses >= 1 && context.inputs != nullptr)
        {
            int const n = std::min(inputChannels, stride);
            for (int c = 0; c < n; ++c)
                inputs[c] = context.inputs[c];
            // A negative index counts as no side chain, and the second bus's slots then stay null.
            if (buses >= 2 && context.sideChainIndex != nullptr && *context.sideChainIndex >= 0)
            {
                // The host's array: the main channels, then one side-chain channel.
                int const last = inputChannels;
                for (int c = 0; c < n; ++c)
                {
                    // With a stereo input, a stride of 2 and index 2, c = 0 reads host channel 2
                    // into inputs[2]. For c = 1 the channel would be 3, past the last one, so the
                    // loop ends and inputs[3] stays null.
                    int const at = *context.sideChainIndex + c;
                    if (at > last)
                        break;
                    inputs[stride + c] = context.inputs[at];
                }
            }
        }
        // Without an input bus the whole array is replaced by null, rather than passing an array
        // of null channels.
        ProcessAudio(buses >= 1 ? inputs : nullptr, context.outputs, samples);

        // Comes after the audio, so events queued during ProcessAudio still leave with this block.
        if (p->sendsMIDI)
        {
            // At most one queue's worth: packets queued meanwhile wait for
            // the next block. Without an output node they are dropped.
            AAX_CMidiPacket packet;
            for (int i = 0; i < MidiOutputCapacity && midiOutputQueue.Pop(packet); ++i)
                if (context.midiOutput != nullptr)
                    context.midiOutput->PostMIDIPacket(&packet);
        }
    }
    catch (MException const&)
    {
    }
    catch (...)
    {
        MReportUnexpectedException("MAudioPluginAAXAdapter::Process");
    }
}

void MAudioPluginAAXAdapter::GenerateMIDIEvent(int offset, char* message)
{
    if (message == nullptr)
        return;
    MCatchAll("MAudioPluginAAXAdapter::GenerateMIDIEvent",
              [&]
              {
                  // The caller's message must have four readable bytes even for a shorter MIDI
                  // message, because four are always copied and reported as the length.
                  AAX_CMidiPacket packet{};
                  packet.mTimestamp = static_cast<std::uint32_t>(offset);
                  packet.mLength = 4;
                  std::memcpy(packet.mData, message, 4);
                  packet.mIsImmediate = false;
                  // A full queue loses the event and counts it instead of waiting for Process to
                  // empty it. Relaxed order is enough because the counter guards no other data.
                  if (!midiOutputQueue.Push(packet))
                      droppedMidiOutput.fetch_add(1, std::memory_order_relaxed);
              });
}

// ---- editor ----------------------------------------------------------------------------------------

bool MAudioPluginAAXAdapter::ChangeEditorSize(MVector2DT<int> size)
{
    MAudioPlugin* const plugin = GetPlugin();
    // The guard is above 0 while the editor attaches to the host's view, and while a size request
    // from here is still running.
    if (editor == nullptr || plugin == nullptr || plugin->pluginWindow == nullptr || editorResizeGuard > 0)
        return false;
    // Raised around the host call, so a size request that SetViewSize sets off in turn ends at the
    // test above.
    ++editorResizeGuard;
    MCatchAll("MAudioPluginAAXAdapter::ChangeEditorSize",
              [&]
              {
                  AAX_IViewContainer* const container = editor->GetHostViewContainer();
                  if (container == nullptr)
                      return;
                  MVector2DT<int> const host = MEditorSize::ToHost(size, MEditorSize::HostFactor);
                  // AAX_Point takes the vertical size first: a host size 800 wide and 600 high
                  // becomes {600, 800}.
                  AAX_Point point{static_cast<float>(host.y), static_cast<float>(host.x)};
                  container->SetViewSize(point);
              });
    editorResizeGuard = std::max(0, editorResizeGuard - 1);
    // The answer is false on every path, even after the host was asked, so a caller cannot tell
    // from it whether the size was passed on.
    return false;
}

void MAudioPluginAAXAdapter::TouchAutomation(int index, MSystemEventParams& event)
{
    MCatchAll("MAudioPluginAAXAdapter::TouchAutomation",
              [&]
              {
                  MAudioPlugin* const plugin = GetPlugin();
                  if (editor == nullptr || plugin == nullptr || plugin->pluginWindow == nullptr)
                      return;
                  int count = 0;
                  {
                      // Held just long enough to read the count; the host and base class calls
                      // below run without this lock.
                      MLockerT<1> lock(plugin->GetParameterAccessSynchronizer());
                      count = plugin->GetParameterCount();
                  }
                  if (index < 0 || index >= count)
                      return;
                  std::int32_t const type = event.type;
                  AAX_IViewContainer* const container = editor->GetHostViewContainer();
                  // The range tests depend on the order of the event types: the presses come
                  // first, up to MiddlePress, and the releases follow, up to MiddleRelease.
                  if (container != nullptr && type >= MSystemEventParams::LeftPress &&
                      type <= MSystemEventParams::MiddleRelease)
                  {
                      std::uint32_t modifiers = 0;
                      container->GetModifiers(&modifiers);
                      // Events of the middle and right buttons carry one more modifier bit than
                      // those of the left.
                      if (type != MSystemEventParams::LeftPress && type != MSystemEventParams::LeftRelease)
                          modifiers |= 0x10u;
                      // The same text id the parameter was registered under, so the host can match
                      // the click to it.
                      std::string const id = Decimal(index);
                      if (type <= MSystemEventParams::MiddlePress)
                          container->HandleParameterMouseDown(id.c_str(), modifiers);
                      else
                          container->HandleParameterMouseUp(id.c_str(), modifiers);
                  }
                  // Runs for every event type once the index is valid, also when the host lends no
                  // container.
                  MAudioPluginInterface::TouchAutomation(index, event);
              });
}
