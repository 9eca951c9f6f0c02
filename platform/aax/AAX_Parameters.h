#pragma once

#include <memory>
#include <string>
#include <vector>

#include "AAX_Interfaces.h"

// Parameters as the effect-parameters base keeps them: each has a text
// identifier, a name, a normalised value 0..1 with its default, a taper
// (normalised <-> real) and a display (real -> text), a step count and
// type, and an automatable flag. The manager owns them in the order they
// were added.

template <typename T>
class AAX_ITaperDelegate
{
public:
    virtual ~AAX_ITaperDelegate() = default;
    virtual double RealToNormalized(T value) const = 0;
    virtual T NormalizedToReal(double normalized) const = 0;
};

// Linear from 0 to 1 (RealPrecision 0: no rounding of the real value).
template <typename T, int RealPrecision = 0>
class AAX_CLinearTaperDelegate : public AAX_ITaperDelegate<T>
{
public:
    AAX_CLinearTaperDelegate(T minimum = 0, T maximum = 1) : low(minimum), high(maximum) {}
    double RealToNormalized(T value) const override
    {
        return high == low ? 0.0 : (static_cast<double>(value) - low) / (static_cast<double>(high) - low);
    }
    T NormalizedToReal(double normalized) const override
    {
        return static_cast<T>(low + normalized * (static_cast<double>(high) - low));
    }

private:
    T low;
    T high;
};

// Two states: false below one half, true from it on.
template <typename T>
class AAX_CBinaryTaperDelegate : public AAX_ITaperDelegate<T>
{
public:
    double RealToNormalized(T value) const override { return value ? 1.0 : 0.0; }
    T NormalizedToReal(double normalized) const override { return normalized >= 0.5; }
};

template <typename T>
class AAX_IDisplayDelegate
{
public:
    virtual ~AAX_IDisplayDelegate() = default;
    virtual std::string ValueToString(T value, std::int32_t maxChars) const = 0;
};

// A number with Precision decimals (Spacing blanks before a unit, none here).
template <typename T, unsigned Precision = 2, unsigned Spacing = 0>
class AAX_CNumberDisplayDelegate : public AAX_IDisplayDelegate<T>
{
public:
    std::string ValueToString(T value, std::int32_t maxChars) const override;
};

template <typename T>
class AAX_CBinaryDisplayDelegate : public AAX_IDisplayDelegate<T>
{
public:
    AAX_CBinaryDisplayDelegate(char const* falseText, char const* trueText) : off(falseText), on(trueText) {}
    std::string ValueToString(T value, std::int32_t maxChars) const override
    {
        std::string text = value ? on : off;
        if (maxChars >= 0 && text.size() > static_cast<std::size_t>(maxChars))
            text.resize(static_cast<std::size_t>(maxChars));
        return text;
    }

private:
    std::string off;
    std::string on;
};

class AAX_IParameter
{
public:
    virtual ~AAX_IParameter() = default;
    virtual AAX_CParamID Identifier() const = 0;
    virtual std::string const& Name() const = 0;
    virtual double GetNormalizedValue() const = 0;
    // Sets the value and asks the host's automation for it (when one is
    // attached), as a change made by the effect.
    virtual void SetNormalizedValue(double value) = 0;
    // The host's answer: the value the parameter now has.
    virtual void UpdateNormalizedValue(double value) = 0;
    virtual double GetNormalizedDefaultValue() const = 0;
    virtual void SetNormalizedDefaultValue(double value) = 0;
    virtual std::uint32_t GetNumberOfSteps() const = 0;
    virtual void SetNumberOfSteps(std::uint32_t steps) = 0;
    virtual AAX_EParameterType GetType() const = 0;
    virtual void SetType(AAX_EParameterType type) = 0;
    virtual bool Automatable() const = 0;
    virtual std::string GetValueString(double normalized, std::int32_t maxChars) const = 0;
    virtual void SetValueWithFloat(float value) = 0;
    virtual void SetValueWithBool(bool value) = 0;
    virtual void SetAutomationDelegate(AAX_IAutomationDelegate* delegate) = 0;
    virtual void Touch() = 0;
    virtual void Release() = 0;
};

template <typename T>
class AAX_CParameter : public AAX_IParameter
{
public:
    AAX_CParameter(AAX_CParamID identifier, char const* name, T defaultValue, AAX_ITaperDelegate<T> const& taper,
                   AAX_IDisplayDelegate<T> const& display, bool automatable);
    ~AAX_CParameter() override;

    AAX_CParamID Identifier() const override { return id.c_str(); }
    std::string const& Name() const override { return title; }
    double GetNormalizedValue() const override { return normalized; }
    void SetNormalizedValue(double value) override;
    void UpdateNormalizedValue(double value) override { normalized = Clamp(value); }
    double GetNormalizedDefaultValue() const override { return normalizedDefault; }
    void SetNormalizedDefaultValue(double value) override { normalizedDefault = Clamp(value); }
    std::uint32_t GetNumberOfSteps() const override { return steps; }
    void SetNumberOfSteps(std::uint32_t count) override { steps = count; }
    AAX_EParameterType GetType() const override { return type; }
    void SetType(AAX_EParameterType kind) override { type = kind; }
    bool Automatable() const override { return automatable; }
    std::string GetValueString(double value, std::int32_t maxChars) const override;
    void SetValueWithFloat(float value) override;
    void SetValueWithBool(bool value) override;
    void SetAutomationDelegate(AAX_IAutomationDelegate* delegate) override { automation = delegate; }
    void Touch() override;
    void Release() override;

private:
    static double Clamp(double v) { return v >= 1.0 ? 1.0 : v > 0.0 ? v : 0.0; }

    std::string id;
    std::string title;
    std::unique_ptr<AAX_ITaperDelegate<T>> taperDelegate;
    std::unique_ptr<AAX_IDisplayDelegate<T>> displayDelegate;
    double normalized = 0.0;
    double normalizedDefault = 0.0;
    // The continuous default: a large count of steps.
    std::uint32_t steps = 128;
    AAX_EParameterType type = AAX_eParameterType_Continuous;
    bool automatable;
    AAX_IAutomationDelegate* automation = nullptr;
};

extern template class AAX_CParameter<float>;
extern template class AAX_CParameter<bool>;

class AAX_CParameterManager
{
public:
    // Takes ownership.
    void AddParameter(AAX_IParameter* parameter);
    int NumParameters() const { return static_cast<int>(parameters.size()); }
    // Null when unknown.
    AAX_IParameter* GetParameterByID(AAX_CParamID id) const;
    AAX_IParameter* GetParameter(int index) const;
    int GetParameterIndex(AAX_CParamID id) const;
    void SetAutomationDelegate(AAX_IAutomationDelegate* delegate);
    void RemoveAllParameters() { parameters.clear(); }

private:
    std::vector<std::unique_ptr<AAX_IParameter>> parameters;
    AAX_IAutomationDelegate* automation = nullptr;
};

// Sends a parameter's value to a context field as a packet whenever the
// parameter changed since the last dispatch.
class AAX_CPacketDispatcher
{
public:
    void Initialize(AAX_IController* controller, AAX_CParameterManager* manager);
    // Registers a single-value packet of the parameter for the field.
    AAX_Result RegisterPacket(AAX_CParamID id, AAX_CFieldIndex field);
    // Posts every registered packet whose parameter changed.
    AAX_Result Dispatch();

    struct Registration
    {
        std::string id;
        AAX_CFieldIndex field;
        double lastValue;
    };
    std::vector<Registration> const& Registrations() const { return registrations; }

private:
    AAX_IController* controller = nullptr;
    AAX_CParameterManager* manager = nullptr;
    std::vector<Registration> registrations;
};
