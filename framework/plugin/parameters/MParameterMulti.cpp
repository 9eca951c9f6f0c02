/*
 * Passes each parameter operation on to one indexed entry of a shared host object, which holds the
 * actual values. Every call tests the host pointer first: without a host, reads give 0, an empty
 * text or the continuous type, and writes reach no entry. The pointer is not owned here, so the
 * host must outlive its parameters.
 */
#include "parameters/MParameterMulti.h"

MParameterMultiHost::~MParameterMultiHost() = default;

void MParameterMultiHost::AddParametersToPlugin(MAudioPluginBase&) {}

int MParameterMultiHost::GetParameterType(int)
{
    return MParameter::TypeContinuous;
}

void MParameterMultiHost::CopyValueToPrevious(int) {}

MParameterMulti::~MParameterMulti() = default;

int MParameterMulti::GetParameterType()
{
    return host != nullptr ? host->GetParameterType(index) : TypeContinuous;
}

bool MParameterMulti::SetParameterProcessing(double ratio)
{
    if (host != nullptr)
        host->SetParameterProcessing(index, ratio);
    // Runs after the host's step, so the parameter's own processing notice comes when the host has
    // already been given the ratio.
    return MParameter::SetParameterProcessing(ratio);
}

bool MParameterMulti::SetParameterEdited(double ratio)
{
    // Without a host the right side is not evaluated and the result is false.
    bool const changed = host != nullptr && host->SetParameterEdited(index, ratio);
    QueueChange();
    return changed;
}

double MParameterMulti::GetParameterProcessing()
{
    return host != nullptr ? host->GetParameterProcessing(index) : 0.0;
}

double MParameterMulti::GetParameterEdited()
{
    return host != nullptr ? host->GetParameterEdited(index) : 0.0;
}

void MParameterMulti::InitializeByEdited()
{
    if (host != nullptr)
        host->InitializeByEdited(index);
}

void MParameterMulti::CopyValueToPrevious()
{
    if (host != nullptr)
        host->CopyValueToPrevious(index);
}

// The argument is ignored: the host gives one name for all uses.
MStringT<60> MParameterMulti::GetParameterName(char)
{
    return host != nullptr ? host->GetParameterName(index) : MStringT<60>();
}

MStringT<60> MParameterMulti::GetParameterValueText()
{
    return host != nullptr ? host->GetParameterValueText(index) : MStringT<60>();
}

MStringT<60> MParameterMulti::GetParameterValueTextFrom01(double ratio)
{
    return host != nullptr ? host->GetParameterValueTextFrom01(index, ratio) : MStringT<60>();
}

double MParameterMulti::ParseParameterValueText(MStringT<60> const& text)
{
    return host != nullptr ? host->ParseParameterValueText(index, text) : 0.0;
}
