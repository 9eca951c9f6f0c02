/*
 * Supplies the defaults a modulation source starts from: not constant, the same stream for each
 * parameter, and no per-voice state.
 */
#include "modulation/MModulationSource.h"

#include "parameters/MParameterBool.h"

MModulationSource::~MModulationSource() = default;

bool MModulationSource::GetConstantValue(MVoiceInfo const&, void*, int, double&)
{
    return false;
}

bool MModulationSource::IsParameterDependent()
{
    return false;
}

std::size_t MModulationSource::GetVoiceStateSize() const
{
    return 0;
}

bool MModulationSource::IsOff() const
{
    // Without a switch the source counts as on.
    return switchParameter != nullptr && !switchParameter->IsOn();
}
