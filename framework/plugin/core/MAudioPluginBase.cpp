#include "core/MAudioPluginBase.h"

#include "parameters/MParameter.h"

#include <memory>

MAudioPluginBase::~MAudioPluginBase() = default;

MAudioPluginBase::MAutomaton* MAudioPluginBase::AddParameter(MParameter& parameter, MStringT<60> section)
{
    char const* const name = hostNames.Add(MParameter::AppendSectionName(section, parameter.GetParameterName(1)));
    std::unique_ptr<MAutomaton> made(new MAutomaton(parameter, *this, name));
    MAutomaton* const entry = automation.Add(made.get());
    made.release();
    if (parameter.GetOwner() == nullptr)
        parameter.SetOwner(this);
    return entry;
}
