/*
 * Answers the host's questions about one effect instance by looking parameters up in the manager
 * and passing each call on to the parameter found. Initialize must come first, as it hands the
 * manager and the packet dispatcher their host objects before the effect adds its own set-up.
 * Changes then take one of two roads: the effect's own go through SetNormalizedValue, the host's
 * and those from a chunk through UpdateNormalizedValue. GenerateCoefficients has the dispatcher
 * post the results. The chunk calls save and restore the normalized values as one block of bytes
 * keyed by identifier.
 */
#include "AAX_CEffectParameters.h"

#include <cstring>

AAX_CEffectParameters::AAX_CEffectParameters() = default;
AAX_CEffectParameters::~AAX_CEffectParameters() = default;

AAX_Result AAX_CEffectParameters::Initialize(AAX_IController* host, AAX_ITransport* hostTransport,
                                             AAX_IAutomationDelegate* automation)
{
    // Only the controller is required; the transport and the automation delegate are passed on
    // unchecked and may be null as far as this method goes.
    if (host == nullptr)
        return AAX_ERROR_NULL_OBJECT;
    controller = host;
    transport = hostTransport;
    mParameterManager.SetAutomationDelegate(automation);
    // The dispatcher is bound to the controller and the manager before EffectInit, so an override
    // finds both members ready for use.
    mPacketDispatcher.Initialize(controller, &mParameterManager);
    AAX_Result const result = EffectInit();
    // Parameters added by EffectInit answer to the host's automation too.
    mParameterManager.SetAutomationDelegate(automation);
    // A failure in EffectInit is handed to the host as it stands; the objects stored above stay in
    // place.
    return result;
}

AAX_Result AAX_CEffectParameters::NotificationReceived(AAX_CTypeID, void const*, std::uint32_t)
{
    return AAX_SUCCESS;
}

// ---- parameters ---------------------------------------------------------------------------

AAX_Result AAX_CEffectParameters::GetNumberOfParameters(std::int32_t* count)
{
    if (count == nullptr)
        return AAX_ERROR_NULL_OBJECT;
    *count = mParameterManager.NumParameters();
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetMasterBypassParameter(AAX_IString* id)
{
    if (id == nullptr)
        return AAX_ERROR_NULL_OBJECT;
    // The fixed default identifier is given without a lookup, so an effect whose bypass parameter
    // has another identifier must override this.
    id->Set(cDefaultMasterBypassID);
    return AAX_SUCCESS;
}

// Opens a getter: checks the output pointer, then finds the parameter and leaves it in a local
// named p. It returns from the enclosing method on failure and declares p, so it can stand only
// once in a scope. With both a null output and an unknown identifier, the null is what gets
// reported.
#define AAX_WITH_PARAMETER(idArg, outArg)                                                                              \
    if ((outArg) == nullptr)                                                                                           \
        return AAX_ERROR_NULL_OBJECT;                                                                                  \
    AAX_IParameter* p = mParameterManager.GetParameterByID(idArg);                                                     \
    if (p == nullptr)                                                                                                  \
        return AAX_ERROR_INVALID_PARAMETER_ID;

AAX_Result AAX_CEffectParameters::GetParameterIsAutomatable(AAX_CParamID id, bool* automatable)
{
    AAX_WITH_PARAMETER(id, automatable)
    *automatable = p->Automatable();
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetParameterNumberOfSteps(AAX_CParamID id, std::int32_t* steps)
{
    AAX_WITH_PARAMETER(id, steps)
    *steps = static_cast<std::int32_t>(p->GetNumberOfSteps());
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetParameterType(AAX_CParamID id, AAX_EParameterType* type)
{
    AAX_WITH_PARAMETER(id, type)
    *type = p->GetType();
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetParameterIndex(AAX_CParamID id, std::int32_t* index)
{
    if (index == nullptr)
        return AAX_ERROR_NULL_OBJECT;
    *index = mParameterManager.GetParameterIndex(id);
    // The manager's negative "not found" index has been written to the caller's variable by now,
    // even though the result is an error.
    return *index >= 0 ? AAX_SUCCESS : AAX_ERROR_INVALID_PARAMETER_ID;
}

AAX_Result AAX_CEffectParameters::GetParameterIDFromIndex(std::int32_t index, AAX_IString* id)
{
    if (id == nullptr)
        return AAX_ERROR_NULL_OBJECT;
    AAX_IParameter* p = mParameterManager.GetParameter(index);
    if (p == nullptr)
        return AAX_ERROR_INVALID_PARAMETER_INDEX;
    id->Set(p->Identifier());
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetParameterName(AAX_CParamID id, AAX_IString* name)
{
    AAX_WITH_PARAMETER(id, name)
    name->Set(p->Name().c_str());
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetParameterNameOfLength(AAX_CParamID id, AAX_IString* name, std::int32_t maxChars)
{
    AAX_WITH_PARAMETER(id, name)
    std::string text = p->Name();
    // A negative maxChars means no limit. Otherwise the name is cut to that many bytes:
    // "Frequency" with 4 gives "Freq", and 0 gives an empty name.
    if (maxChars >= 0 && text.size() > static_cast<std::size_t>(maxChars))
        text.resize(static_cast<std::size_t>(maxChars));
    name->Set(text.c_str());
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetParameterDefaultNormalizedValue(AAX_CParamID id, double* value)
{
    AAX_WITH_PARAMETER(id, value)
    *value = p->GetNormalizedDefaultValue();
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetParameterStringFromValue(AAX_CParamID id, double value, AAX_IString* text,
                                                              std::int32_t maxChars)
{
    AAX_WITH_PARAMETER(id, text)
    text->Set(p->GetValueString(value, maxChars).c_str());
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetParameterNormalizedValue(AAX_CParamID id, double* value)
{
    AAX_WITH_PARAMETER(id, value)
    *value = p->GetNormalizedValue();
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::SetParameterNormalizedValue(AAX_CParamID id, double value)
{
    AAX_IParameter* p = mParameterManager.GetParameterByID(id);
    if (p == nullptr)
        return AAX_ERROR_INVALID_PARAMETER_ID;
    p->SetNormalizedValue(value);
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::SetParameterNormalizedRelative(AAX_CParamID id, double delta)
{
    AAX_IParameter* p = mParameterManager.GetParameterByID(id);
    if (p == nullptr)
        return AAX_ERROR_INVALID_PARAMETER_ID;
    // Takes the same road as an absolute change, so the host's automation is asked here too. The
    // sum is passed on without limiting it: 0.9 plus 0.25 arrives as 1.15.
    p->SetNormalizedValue(p->GetNormalizedValue() + delta);
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::TouchParameter(AAX_CParamID id)
{
    AAX_IParameter* p = mParameterManager.GetParameterByID(id);
    if (p == nullptr)
        return AAX_ERROR_INVALID_PARAMETER_ID;
    p->Touch();
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::ReleaseParameter(AAX_CParamID id)
{
    AAX_IParameter* p = mParameterManager.GetParameterByID(id);
    if (p == nullptr)
        return AAX_ERROR_INVALID_PARAMETER_ID;
    p->Release();
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::UpdateParameterNormalizedValue(AAX_CParamID id, double value, AAX_EUpdateSource)
{
    AAX_IParameter* p = mParameterManager.GetParameterByID(id);
    if (p == nullptr)
        return AAX_ERROR_INVALID_PARAMETER_ID;
    // The update source is ignored, so a value from a chunk and one from automation are treated
    // alike. An override that must tell them apart has to look at it itself.
    p->UpdateNormalizedValue(value);
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GenerateCoefficients()
{
    return mPacketDispatcher.Dispatch();
}

AAX_Result AAX_CEffectParameters::ResetFieldData(AAX_CFieldIndex, void* data, std::uint32_t size)
{
    // A field's reset state is all zero bytes here, whatever its index. An effect whose private
    // data needs other starting values must override this.
    if (data != nullptr)
        std::memset(data, 0, size);
    return AAX_SUCCESS;
}

// ---- the parameter-value chunk: "identifier\0" and the value's 8 bytes, per parameter ------------

std::string AAX_CEffectParameters::ParameterValues() const
{
    // Entries follow index order without a count or separator in front. A parameter "Gain" takes 4
    // + 1 + 8 = 13 bytes. The length depends on the identifiers alone, so it stays the same while
    // values change.
    std::string out;
    for (int i = 0; i < mParameterManager.NumParameters(); ++i)
    {
        AAX_IParameter* p = mParameterManager.GetParameter(i);
        out += p->Identifier();
        out += '\0';
        double const v = p->GetNormalizedValue();
        // The double is stored as it lies in memory, in the machine's own byte order; SetChunk
        // reads it back the same way.
        out.append(reinterpret_cast<char const*>(&v), sizeof v);
    }
    return out;
}

AAX_Result AAX_CEffectParameters::GetNumberOfChunks(std::int32_t* count)
{
    if (count == nullptr)
        return AAX_ERROR_NULL_OBJECT;
    *count = 1;
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetChunkIDFromIndex(std::int32_t index, AAX_CTypeID* id)
{
    if (id == nullptr)
        return AAX_ERROR_NULL_OBJECT;
    // A wrong index also clears the output, so the caller is not left with a stale identifier.
    if (index != 0)
    {
        *id = 0;
        return AAX_ERROR_INVALID_CHUNK_INDEX;
    }
    *id = ParameterChunkID;
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetChunkSize(AAX_CTypeID id, std::uint32_t* size)
{
    if (size == nullptr)
        return AAX_ERROR_NULL_OBJECT;
    // An effect with chunks of its own handles their identifiers in its overrides and leaves this
    // one to the base; GetChunk and SetChunk make the same test.
    if (id != ParameterChunkID)
        return AAX_ERROR_INVALID_CHUNK_ID;
    *size = static_cast<std::uint32_t>(ParameterValues().size());
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetChunk(AAX_CTypeID id, AAX_SPlugInChunk* chunk)
{
    if (chunk == nullptr)
        return AAX_ERROR_NULL_OBJECT;
    if (id != ParameterChunkID)
        return AAX_ERROR_INVALID_CHUNK_ID;
    std::string const values = ParameterValues();
    // The record must have room for the number of bytes GetChunkSize reported. Only the size and
    // the data are filled in; the version, identifiers and name are left as the caller set them.
    chunk->fSize = static_cast<std::int32_t>(values.size());
    std::memcpy(chunk->fData, values.data(), values.size());
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::SetChunk(AAX_CTypeID id, AAX_SPlugInChunk const* chunk)
{
    if (chunk == nullptr)
        return AAX_ERROR_NULL_OBJECT;
    if (id != ParameterChunkID)
        return AAX_ERROR_INVALID_CHUNK_ID;
    // Tested before the conversion to an unsigned size, where -1 would turn into a huge length.
    if (chunk->fSize < 0)
        return AAX_ERROR_INCORRECT_CHUNK_SIZE;
    std::size_t const size = static_cast<std::size_t>(chunk->fSize);
    std::size_t at = 0;
    // Each pass reads one entry and applies it at once, so entries ahead of a malformed one have
    // taken effect when the error is returned. A size of 0 succeeds and changes nothing.
    while (at < size)
    {
        void const* zero = std::memchr(chunk->fData + at, 0, size - at);
        if (zero == nullptr)
            return AAX_ERROR_INCORRECT_CHUNK_SIZE;
        std::size_t const end = static_cast<std::size_t>(static_cast<char const*>(zero) - chunk->fData);
        // The terminator and a full value must still fit. For "Gain" at offset 0, end is 4 and 4 +
        // 1 + 8 = 13, so a size of 13 passes and 12 is refused.
        if (end + 1 + sizeof(double) > size)
            return AAX_ERROR_INCORRECT_CHUNK_SIZE;
        double v = 0.0;
        // Copied bytewise because the value follows text of any length and so need not be aligned
        // for a double: offset 5 in the "Gain" example.
        std::memcpy(&v, chunk->fData + end + 1, sizeof v);
        // Matching is by identifier, not position, so parameters may be reordered between saving
        // and loading. Unknown identifiers are skipped, and parameters the chunk lacks keep their
        // values.
        if (AAX_IParameter* p = mParameterManager.GetParameterByID(chunk->fData + at))
            p->UpdateNormalizedValue(v);
        at = end + 1 + sizeof v;
    }
    return AAX_SUCCESS;
}
