#pragma once

#include "parameters/MParameter.h"

// How an on/off parameter's editor button behaves.
struct MParameterButtonType
{
    enum Enum
    {
        Switch = 0,
        Push = 1
    };
};

// An on/off parameter bound to an 8-bit value (its own byte unless the
// owner points it elsewhere). Edited and processing value are the bound
// byte; setting the edited value takes effect at once. Main thread; host
// automation may set it on the audio thread.
class MParameterBool : public MParameterWithGUI
{
public:
    MParameterBool();

    // Declares the parameter: name, identifier, help and default state.
    void SetB(MPlugin* plugin, MStringT<4> const& name, MStringT<4> const& id, MStringT<60> const& help,
              char defaultValue, MParameterButtonType::Enum type, char reserved);

    int GetParameterType() override { return TypeBoolean; }
    double GetParameterEdited() override;
    double GetParameterProcessing() override;
    double GetParameterDefaultValue() override;
    // The new state is ratio >= 0.5; an unchanged state returns false and
    // does nothing. Otherwise the bound byte takes the state, the change mark
    // is set, the deferred change notification is queued once, the owner is
    // marked for an any-change notification when the parameter asks for it,
    // the immediate change event runs, and the result is true.
    bool SetParameterEdited(double ratio) override;
    bool SetParameterProcessing(double ratio) override;

    bool IsOn() const { return *value != 0; }

    unsigned char own = 0;
    unsigned char* value = &own;
    unsigned char defaultState = 0;
    bool changed = false;
};
