#pragma once

#include "parameters/MParameter.h"
#include "values/MTypeStorage.h"

#include <cstdint>

class MXmlStore;

// How an on/off parameter's editor button behaves.
struct MParameterButtonType
{
    enum Enum
    {
        Switch = 0,
        Push = 1
    };
};

// The texts and reading shared by the on/off kinds (switches and group
// switches).
struct MParameterOnOff
{
    static MStringT<60> Text(bool on) { return MStringT<60>(on ? "On" : "Off"); }
    // "Off" (any case, blanks around ignored) and "0" read as off, anything
    // else as on: 0 or 1.
    static double Parse(MStringT<60> const& text);
};

// An on/off switch bound to a byte: 0 off, any other value on (its own byte,
// or an outside char of the module that its signal code reads). Edited and
// processing value are the byte; a change takes effect at once and runs
// OnChangeProcessing on the calling thread. Main thread; host automation may
// set it on the audio thread, which takes no lock and allocates nothing.
class MParameterBool : public MParameterWithGUI
{
public:
    explicit MParameterBool(MTypeStorage<char, char> const& storage = MTypeStorage<char, char>(char(0)));
    ~MParameterBool() override;

    // Declares the parameter (Initialize): the stepped flag, the default and
    // the state, the button type.
    void SetB(MPlugin* plugin, MStringT<4> const& name, MStringT<4> const& id, MStringT<4> const& help,
              char defaultValue, MParameterButtonType::Enum type, char flag);
    // Points the switch at an outside byte (which must outlive it).
    void Bind(char* variable) { state = variable != nullptr ? variable : &ownState; }

    int GetParameterType() override { return TypeBoolean; }
    int GetParameterValueCount() override { return 2; }
    double GetParameterEdited() override;
    double GetParameterProcessing() override;
    double GetParameterDefaultValue() override;
    // The new state is ratio >= 0.5; an unchanged state returns false and
    // does nothing. Otherwise the byte takes the state, OnChange is queued
    // once, the owner is marked for an update when the parameter asks for
    // it, and OnChangeProcessing runs at once.
    bool SetParameterEdited(double ratio) override;
    bool SetParameterProcessing(double ratio) override;
    MStringT<60> GetParameterValueText() override;
    MStringT<60> GetParameterValueTextFrom01(double ratio) override;
    double ParseParameterValueText(MStringT<60> const& text) override;
    // An 8-bit integer, written when the state and the default differ as
    // on/off (always in group mode).
    void Store(MXmlStore& store, char trimmed) override;
    // The state under a name of the caller's against the caller's default
    // (no prefix, no stored-flag test; loaded unnormalised).
    void StoreValue(MXmlStore& store, MStringT<60> const& attribute, char defaultValue);

    bool IsOn() const { return *state != 0; }
    char* GetVariable() const { return state; }
    MParameterButtonType::Enum GetButtonType() const { return buttonType; }
    std::uint8_t GetBoolFlags() const { return boolFlags; }

    bool changed = false;

private:
    char ownState;
    char* state;
    char defaultState = 0;
    std::uint8_t boolFlags = 0;
    MParameterButtonType::Enum buttonType = MParameterButtonType::Switch;
};
