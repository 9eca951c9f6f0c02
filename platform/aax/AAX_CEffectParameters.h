#pragma once

#include "AAX_Parameters.h"

// The effect-parameters object of one instance: the parameters (through
// the manager), the packets that carry their values to the algorithm, the
// host controller and transport, and the parameter-value chunk. A derived
// effect overrides what it answers. Host threads as the host decides: its
// main thread for set-up, chunks and notifications; values from any.
class AAX_CEffectParameters
{
public:
    // The chunk of the parameters' values the base itself serves (index 0).
    static constexpr AAX_CTypeID ParameterChunkID = AAX_FourCharCode("elck");

    AAX_CEffectParameters();
    AAX_CEffectParameters(AAX_CEffectParameters const&) = delete;
    AAX_CEffectParameters& operator=(AAX_CEffectParameters const&) = delete;
    virtual ~AAX_CEffectParameters();

    // The host's initialisation: keeps its objects, then runs EffectInit.
    AAX_Result Initialize(AAX_IController* controller, AAX_ITransport* transport, AAX_IAutomationDelegate* automation);
    virtual AAX_Result EffectInit() { return AAX_SUCCESS; }
    virtual AAX_Result NotificationReceived(AAX_CTypeID type, void const* data, std::uint32_t size);

    // ---- parameters ----------------------------------------------------------------------
    virtual AAX_Result GetNumberOfParameters(std::int32_t* count);
    virtual AAX_Result GetMasterBypassParameter(AAX_IString* id);
    virtual AAX_Result GetParameterIsAutomatable(AAX_CParamID id, bool* automatable);
    virtual AAX_Result GetParameterNumberOfSteps(AAX_CParamID id, std::int32_t* steps);
    virtual AAX_Result GetParameterType(AAX_CParamID id, AAX_EParameterType* type);
    virtual AAX_Result GetParameterIndex(AAX_CParamID id, std::int32_t* index);
    virtual AAX_Result GetParameterIDFromIndex(std::int32_t index, AAX_IString* id);
    virtual AAX_Result GetParameterName(AAX_CParamID id, AAX_IString* name);
    virtual AAX_Result GetParameterNameOfLength(AAX_CParamID id, AAX_IString* name, std::int32_t maxChars);
    virtual AAX_Result GetParameterDefaultNormalizedValue(AAX_CParamID id, double* value);
    virtual AAX_Result GetParameterStringFromValue(AAX_CParamID id, double value, AAX_IString* text,
                                                   std::int32_t maxChars);
    virtual AAX_Result GetParameterNormalizedValue(AAX_CParamID id, double* value);
    // The effect's own change: the value, and a request to the host's automation.
    virtual AAX_Result SetParameterNormalizedValue(AAX_CParamID id, double value);
    virtual AAX_Result SetParameterNormalizedRelative(AAX_CParamID id, double delta);
    virtual AAX_Result TouchParameter(AAX_CParamID id);
    virtual AAX_Result ReleaseParameter(AAX_CParamID id);
    // The host's change, after an automation request or on playback.
    virtual AAX_Result UpdateParameterNormalizedValue(AAX_CParamID id, double value, AAX_EUpdateSource source);
    // Posts the packets of parameters that changed.
    virtual AAX_Result GenerateCoefficients();
    virtual AAX_Result ResetFieldData(AAX_CFieldIndex field, void* data, std::uint32_t size);

    // ---- chunks ------------------------------------------------------------------------------
    virtual AAX_Result GetNumberOfChunks(std::int32_t* count);
    virtual AAX_Result GetChunkIDFromIndex(std::int32_t index, AAX_CTypeID* id);
    virtual AAX_Result GetChunkSize(AAX_CTypeID id, std::uint32_t* size);
    virtual AAX_Result GetChunk(AAX_CTypeID id, AAX_SPlugInChunk* chunk);
    virtual AAX_Result SetChunk(AAX_CTypeID id, AAX_SPlugInChunk const* chunk);

    AAX_IController* Controller() const noexcept { return controller; }
    AAX_ITransport* Transport() const noexcept { return transport; }

protected:
    AAX_CParameterManager mParameterManager;
    AAX_CPacketDispatcher mPacketDispatcher;

private:
    std::string ParameterValues() const;

    AAX_IController* controller = nullptr;
    AAX_ITransport* transport = nullptr;
};

// The host's side of registration: what the library entries reach.
struct IACFUnknown
{
    // The collection the host describes the module into.
    AAX_ICollection* collection;
};
struct IACFPluginDefinition;
struct IACFComponentDefinition;

// The effect's description, written by the plug-in module.
AAX_Result GetEffectDescriptions(AAX_ICollection* collection);

AAX_Result AAXRegisterPlugin(IACFUnknown* host, IACFPluginDefinition** definition);
AAX_Result AAXRegisterComponent(IACFUnknown* host, std::uint32_t index, IACFComponentDefinition** definition);
AAX_Result AAXGetClassFactory(IACFUnknown* host, void const* classID, void const* interfaceID, void** factory);
AAX_Result AAXCanUnloadNow(IACFUnknown* host);
AAX_Result AAXStartup(IACFUnknown* host);
AAX_Result AAXShutdown(IACFUnknown* host);
AAX_Result AAXGetSDKVersion(std::uint64_t* version);
