/*
 * Holds effect parameters as normalised values and passes their changes to the host: edits go out
 * as automation requests and current values as packets. A taper turns a real value into the stored
 * 0..1 number and back, and a display turns the real value into text. The manager finds parameters
 * by text id and hands them one shared automation delegate. The dispatcher looks parameters up
 * through the manager at dispatch time, so Initialize must come before Dispatch, while packets may
 * be registered earlier.
 */
#include "AAX_Parameters.h"

#include <charconv>
#include <cstring>

template <typename T, unsigned Precision, unsigned Spacing>
std::string AAX_CNumberDisplayDelegate<T, Precision, Spacing>::ValueToString(T value, std::int32_t maxChars) const
{
    // The limit cuts characters and does not round again: 0.25 becomes "0.250", and with maxChars
    // 3 it becomes "0.2". A negative maxChars means no limit.
    char text[64];
    auto const written = std::to_chars(text, text + sizeof text, static_cast<double>(value), std::chars_format::fixed,
                                       static_cast<int>(Precision));
    // std::to_chars writes no terminator, so the returned end pointer bounds the text.
    std::string out(text, written.ptr);
    if (maxChars >= 0 && out.size() > static_cast<std::size_t>(maxChars))
        out.resize(static_cast<std::size_t>(maxChars));
    return out;
}

// The body of ValueToString is in this source file, so the combination used by float parameters is
// instantiated here.
template class AAX_CNumberDisplayDelegate<float, 3u, 0u>;

namespace
{
// There is no general body: a further parameter type needs its own specialisation here and of
// CopyDisplay.
template <typename T>
std::unique_ptr<AAX_ITaperDelegate<T>> CopyTaper(AAX_ITaperDelegate<T> const& taper);

template <>
std::unique_ptr<AAX_ITaperDelegate<float>> CopyTaper(AAX_ITaperDelegate<float> const& taper)
{
    // The copy keeps the caller's range. A taper of another type is replaced by the linear 0..1
    // one below.
    if (auto const* linear = dynamic_cast<AAX_CLinearTaperDelegate<float, 0> const*>(&taper))
        return std::make_unique<AAX_CLinearTaperDelegate<float, 0>>(*linear);
    return std::make_unique<AAX_CLinearTaperDelegate<float, 0>>();
}

template <>
std::unique_ptr<AAX_ITaperDelegate<bool>> CopyTaper(AAX_ITaperDelegate<bool> const&)
{
    return std::make_unique<AAX_CBinaryTaperDelegate<bool>>();
}

template <typename T>
std::unique_ptr<AAX_IDisplayDelegate<T>> CopyDisplay(AAX_IDisplayDelegate<T> const& display);

template <>
std::unique_ptr<AAX_IDisplayDelegate<float>> CopyDisplay(AAX_IDisplayDelegate<float> const&)
{
    return std::make_unique<AAX_CNumberDisplayDelegate<float, 3u, 0u>>();
}

template <>
std::unique_ptr<AAX_IDisplayDelegate<bool>> CopyDisplay(AAX_IDisplayDelegate<bool> const& display)
{
    if (auto const* binary = dynamic_cast<AAX_CBinaryDisplayDelegate<bool> const*>(&display))
        return std::make_unique<AAX_CBinaryDisplayDelegate<bool>>(*binary);
    return std::make_unique<AAX_CBinaryDisplayDelegate<bool>>("off", "on");
}
} // namespace

// The delegates are copied, so the caller may pass temporaries. A null identifier or name is
// replaced, as std::string cannot be built from null.
template <typename T>
AAX_CParameter<T>::AAX_CParameter(AAX_CParamID identifier, char const* name, T defaultValue,
                                  AAX_ITaperDelegate<T> const& taper, AAX_IDisplayDelegate<T> const& display,
                                  bool canAutomate)
    : id(identifier != nullptr ? identifier : ""), title(name != nullptr ? name : ""), taperDelegate(CopyTaper(taper)),
      displayDelegate(CopyDisplay(display)), automatable(canAutomate)
{
    // A default outside the taper's range lands on the nearest end: with range 0..10, 12 gives 1.2
    // and is stored as 1.0.
    normalizedDefault = Clamp(taperDelegate->RealToNormalized(defaultValue));
    normalized = normalizedDefault;
}

template <typename T>
AAX_CParameter<T>::~AAX_CParameter() = default;

template <typename T>
void AAX_CParameter<T>::SetNormalizedValue(double value)
{
    double const v = Clamp(value);
    if (automation != nullptr)
        automation->PostSetValueRequest(id.c_str(), v);
    // Stored after the request, so this value stands even if the delegate updates the parameter
    // during the call. Clamp also turns NaN into 0.
    normalized = v;
}

template <typename T>
std::string AAX_CParameter<T>::GetValueString(double value, std::int32_t maxChars) const
{
    // Formats the value passed in, not the current one: with range 0..10, 0.5 becomes 5 and then
    // "5.000".
    return displayDelegate->ValueToString(taperDelegate->NormalizedToReal(Clamp(value)), maxChars);
}

template <typename T>
void AAX_CParameter<T>::SetValueWithFloat(float value)
{
    // No automation request is posted here, unlike SetNormalizedValue. For a bool parameter any
    // nonzero number is true, so 0.2 is stored as 1.0.
    normalized = Clamp(taperDelegate->RealToNormalized(static_cast<T>(value)));
}

template <typename T>
void AAX_CParameter<T>::SetValueWithBool(bool value)
{
    normalized = Clamp(taperDelegate->RealToNormalized(static_cast<T>(value)));
}

template <typename T>
void AAX_CParameter<T>::Touch()
{
    if (automation != nullptr)
        automation->TouchParameter(id.c_str());
}

template <typename T>
void AAX_CParameter<T>::Release()
{
    if (automation != nullptr)
        automation->ReleaseParameter(id.c_str());
}

template class AAX_CParameter<float>;
template class AAX_CParameter<bool>;

// ---- manager --------------------------------------------------------------------------------

void AAX_CParameterManager::AddParameter(AAX_IParameter* parameter)
{
    if (parameter == nullptr)
        return;
    // A parameter added after SetAutomationDelegate still gets the current delegate this way.
    parameter->SetAutomationDelegate(automation);
    parameters.emplace_back(parameter);
}

AAX_IParameter* AAX_CParameterManager::GetParameterByID(AAX_CParamID id) const
{
    if (id == nullptr)
        return nullptr;
    // With duplicate ids the first one added wins, here and in GetParameterIndex.
    for (auto const& p : parameters)
        if (std::strcmp(p->Identifier(), id) == 0)
            return p.get();
    return nullptr;
}

AAX_IParameter* AAX_CParameterManager::GetParameter(int index) const
{
    return index >= 0 && index < NumParameters() ? parameters[static_cast<std::size_t>(index)].get() : nullptr;
}

int AAX_CParameterManager::GetParameterIndex(AAX_CParamID id) const
{
    if (id == nullptr)
        return -1;
    for (std::size_t i = 0; i < parameters.size(); ++i)
        if (std::strcmp(parameters[i]->Identifier(), id) == 0)
            return static_cast<int>(i);
    return -1;
}

void AAX_CParameterManager::SetAutomationDelegate(AAX_IAutomationDelegate* delegate)
{
    automation = delegate;
    for (auto const& p : parameters)
        p->SetAutomationDelegate(delegate);
}

// ---- packets -----------------------------------------------------------------------------------

void AAX_CPacketDispatcher::Initialize(AAX_IController* host, AAX_CParameterManager* parameters)
{
    controller = host;
    manager = parameters;
}

AAX_Result AAX_CPacketDispatcher::RegisterPacket(AAX_CParamID id, AAX_CFieldIndex field)
{
    if (id == nullptr)
        return AAX_ERROR_NULL_OBJECT;
    // -1: never posted, so the first dispatch sends the value.
    registrations.push_back(Registration{id, field, -1.0});
    return AAX_SUCCESS;
}

AAX_Result AAX_CPacketDispatcher::Dispatch()
{
    if (controller == nullptr || manager == nullptr)
        return AAX_ERROR_NOT_INITIALIZED;
    for (Registration& r : registrations)
    {
        AAX_IParameter* p = manager->GetParameterByID(r.id.c_str());
        // The comparison is exact and in double. An unknown id is skipped with lastValue
        // unchanged, so it is sent once a parameter of that id exists. Two registrations of one id
        // keep separate last values, so both fields receive the change.
        if (p == nullptr || p->GetNormalizedValue() == r.lastValue)
            continue;
        r.lastValue = p->GetNormalizedValue();
        // The packet is a single float, while lastValue keeps the double for the next comparison.
        float const value = static_cast<float>(r.lastValue);
        controller->PostPacket(r.field, &value, sizeof value);
    }
    return AAX_SUCCESS;
}
