#pragma once

// How a value object reaches the number it edits: either a value of its own
// (the object keeps a private copy, starting at the given value) or an
// outside variable of type T (typically a member of an effect module, which
// the module's processing code reads directly; every write through the value
// object changes it). TS is the type in which a value is handed over. A
// storage is a short-lived argument: the value object resolves it once, at
// construction, and never owns the outside variable.
template <class T, class TS>
class MTypeStorage
{
public:
    // Neither a value nor a variable: the receiver goes back to its own.
    MTypeStorage() : ownValue(), variable(nullptr), holdsValue(false) {}
    // A value of the object's own, starting at value.
    MTypeStorage(TS value) : ownValue(static_cast<T>(value)), variable(nullptr), holdsValue(true) {}
    // The outside variable; it must outlive the value object.
    MTypeStorage(T* outside) : ownValue(), variable(outside), holdsValue(false) {}

    bool IsBound() const { return variable != nullptr; }
    // Whether the storage carries a value of its own (not bound, not empty).
    bool HoldsValue() const { return holdsValue; }
    T* GetVariable() const { return variable; }
    // The value the storage starts with: the outside variable's, or the own one.
    T GetValue() const { return variable != nullptr ? *variable : ownValue; }

private:
    T ownValue;
    T* variable;
    bool holdsValue;
};
