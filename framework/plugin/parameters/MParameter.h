#pragma once

#include "text/MString.h"

// The object behind one user setting of a plug-in or effect module, as far
// as the value objects ask it: its edited value as a ratio 0..1 and the texts
// of ratios. The identifiers, events, processing values and storage of a
// parameter are added with the parameter kinds. A parameter is used on the
// main thread; the bodies here are the defaults of a kind that adds nothing.
class MParameter
{
public:
    MParameter() = default;
    MParameter(MParameter const&) = delete;
    MParameter& operator=(MParameter const&) = delete;
    virtual ~MParameter();

    // The ratio of the edited value; 0 here.
    virtual double GetParameterEdited();
    // The display text of the value a ratio would give; empty here.
    virtual MStringT<60> GetParameterValueTextFrom01(double ratio);
    // The ratio of a typed text; here the text read as a number.
    virtual double ParseParameterValueText(MStringT<60> const& text);
};

// The base of every concrete parameter kind: a parameter that an editor
// control shows (display name and control link come with the kinds).
class MParameterWithGUI : public MParameter
{
public:
    MParameterWithGUI() = default;
};
