#pragma once

#include "values/MTypeStorage.h"
#include "values/MValue.h"
#include "values/MValueRange.h"

#include <atomic>
#include <type_traits>

// The numeric value: a number with a minimum, a maximum, a default, step
// sizes, an origin and an optional text format, mapped linearly onto the
// ratio: the ratio of v is ConvertRatio(clamp((v - minimum) / (maximum -
// minimum), 0, 1)), the value of r is minimum + (maximum - minimum) *
// ConvertRatioBack(r). Every unit kind derives from one of its instances and
// every scale adaptor replaces the curve.
//
// T is the type of the edited variable (and of range, default and steps), TS
// the type in which a value is handed over; Discrete is 1 for the integer
// instances; ByRatio 1 makes Increase step along the ratio. The instances
// are explicit (MValueNumber.cpp): double (by value and by ratio), float,
// int, short, long long and char (a flag).
//
// The range, steps, origin and format are one MValueRangeT, shared with
// every value that has the same (MSharedValueRanges): a setter points the
// value at the range with its change, which leaves every other value's
// alone; only past the store's limit does a value keep a range of its own,
// which its setters then change in place. A value keeps its own number (or
// its outside variable) and default.
//
// The owner calls OnRangeChanged after giving the value a new minimum or
// maximum. Every write through a setter sets the change mark, also when the
// number stays the same, and so does EnsureRange when it moves the number;
// ParseString and a formatted SetText_ that reads nothing leave it alone.
// Whoever watches the value clears it. Conversions are const and lock-free (RatioToValueArray serves the
// audio thread and allocates nothing); setters and texts are for one thread
// at a time.
template <class T, class TS, int Discrete, int ByRatio>
class MValueNumber : public MValue
{
public:
    using ValueType = T;
    using RangeType = TS;
    using Storage = MTypeStorage<T, TS>;
    static constexpr bool IsFloating = std::is_floating_point_v<T>;

    // The default is the variable's value at construction, taken before the
    // value is clamped into the range.
    MValueNumber(Storage const& storage, TS minimum, TS maximum);
    // The start state of a value made from a GUI definition: an own number 0
    // on the range 0..1.
    MValueNumber() : MValueNumber(Storage(TS()), TS(0), TS(1)) {}
    ~MValueNumber() override;

    MStringT<60> GetString() const override;
    void ParseString(MStringT<60> const& text) override;
    bool SetDefault() override;
    bool IsDefault() const override;
    void LoadDefinition(MXmlItem& element) override;
    MCharFilter::Interface const& GetCharFilter() override;
    MStringT<60> GetText_() const override;
    bool SetText_(MStringT<60> const& text) override;
    // Above the maximum becomes the maximum, then below the minimum the
    // minimum (so with a reversed range the minimum wins); a NaN becomes the
    // default limited to the range.
    void EnsureRange() override;
    bool UpDown(int delta, int shift) override;
    bool Increase(int amount) override;
    // 0.0 on an empty range.
    double ValueToRatio(double value) const override;
    double GetRatio() const override;
    double GetRatioVisual() override;
    bool SetRatio(double ratio) override;
    MStringT<60> GetRatioText(double ratio) const override;
    double ParseRatioText(MStringT<60> const& text) const override;
    double GetOrigin() const override;
    int GetAvailableValueCount() override;

    // EnsureRange, then the increments from the range again.
    virtual void OnRangeChanged();
    virtual T RatioToValue(double ratio) const;
    // RatioToValue in place on count ratios (integer instances do not round
    // here). Audio thread: allocates nothing.
    virtual void RatioToValueArray(float* ratios, int count) const;
    virtual void RatioToValueArray(double* ratios, int count) const;

    T GetValue() const { return *variable; }
    // Assigns, then EnsureRange; true when the stored value changed.
    bool SetValue(T value) { return Assign(value); }
    T* GetVariable() const { return variable; }
    // Points the value at an outside variable of a model (which must
    // outlive it); the value's own storage is no longer used.
    void BindVariable(T* outside) { variable = outside != nullptr ? outside : &ownValue; }
    T GetMinimum() const { return Range().minimum; }
    T GetMaximum() const { return Range().maximum; }
    // The range setters are for the main thread or set-up: they may make a
    // shared range (a lock and an allocation).
    void SetMinimum(T value);
    void SetMaximum(T value);
    // SetMinimum then SetMaximum in one step: the range between the two is
    // never made (a declaration sets both, thousands of times an instance).
    void SetLimits(T minimum, T maximum);
    T GetDefault() const { return defaultValue; }
    void SetDefaultValue(T value) { defaultValue = value; }
    T GetInc() const { return Range().inc; }
    T GetMaxInc() const { return Range().maxinc; }
    void SetInc(T value);
    void SetMaxInc(T value);
    // The origin as a linear position 0..1 (GetOrigin gives its ratio).
    double GetOriginPosition() const { return Range().origin; }
    void SetOriginPosition(double position);
    MStringT<4> const& GetFormat() const { return Range().format; }
    void SetFormat(MStringT<4> const& pattern);
    // The range, steps, origin and format the value reads (shared with the
    // values that have the same). Any thread.
    MValueRangeT<T> const& Range() const { return *range.load(std::memory_order_acquire); }
    // Whether the value keeps a range of its own (past the shared store's
    // limit); tests.
    bool HasOwnRange() const { return ownRange != 0; }
    bool IsChangeMarked() const { return changeMark != 0; }
    void ClearChangeMark() { changeMark = 0; }

protected:
    // The display text of a value: through the format when one is set.
    MStringT<60> FormatValue(T value) const;
    // Reads a typed text as the instance does; false when a format is set
    // and the text does not fill exactly one value.
    bool ParseText(MStringT<60> const& text, T& value) const;
    // Sets the change mark and writes value; no range.
    void StoreNumber(T value)
    {
        changeMark = 1;
        WriteNumber(value);
    }
    // Writes value as one atomic store: the variable may be a parameter's
    // edited value, which other threads (the audio thread collecting the
    // plug-in's own changes) load atomically at any time.
    void WriteNumber(T value) { std::atomic_ref<T>(*variable).store(value, std::memory_order_relaxed); }
    // Stores, runs EnsureRange; true when the stored value changed.
    bool Assign(T value);
    // value converted to T: integers rounded towards zero and held in T's
    // range (a NaN gives 0).
    static T FromDouble(double value);
    // The wheel step of the ratio-stepping kinds and the curve adaptors:
    // amount / 4000 of the ratio from the current ratio, limited to 0..1.
    bool IncreaseAlongRatio(int amount);
    // The clamp of construction (not virtual: kinds are not built yet).
    void ClampValue();
    // The increments from the range: (maximum - minimum) * 0.00025 (integers
    // truncated first), 1 when that is not above 0, and ten times that.
    void ResetIncrements();
    double Span() const { return Span(Range()); }
    static double Span(MValueRangeT<T> const& r)
    {
        return static_cast<double>(r.maximum) - static_cast<double>(r.minimum);
    }
    // The value reads next from now on: the shared range equal to it, or
    // its own one past the store's limit (changed in place once it has one).
    // Main thread or set-up.
    void TakeRange(MValueRangeT<T> const& next);

private:
    static void SetIncrements(MValueRangeT<T>& r);
    // One field of the range changed (TakeRange).
    template <class F>
    void SetRangeField(F MValueRangeT<T>::*field, F const& value);

protected:
    // First, so that they fill the room MValue leaves after its own flag.
    char changeMark = 1;
    char ownRange = 0;
    T* variable;
    T ownValue;
    T defaultValue;
    std::atomic<MValueRangeT<T> const*> range{nullptr};
};

extern template class MValueNumber<double, double, 0, 0>;
extern template class MValueNumber<double, double, 0, 1>;
extern template class MValueNumber<float, double, 0, 0>;
extern template class MValueNumber<int, int, 1, 0>;
extern template class MValueNumber<short, int, 1, 0>;
extern template class MValueNumber<long long, long long, 1, 0>;
extern template class MValueNumber<char, char, 1, 0>;
