/*
 * Sets the basic flag on a plug-in that is already constructed.
 */
#include "dynamics/MPluginBasic.h"

#include "core/MAudioPlugin.h"

void MMarkPluginBasic(MAudioPlugin& plugin) noexcept
{
    plugin.basic = true;
}
