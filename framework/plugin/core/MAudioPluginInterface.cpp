#include "core/MAudioPluginInterface.h"

MAudioPluginInterface::~MAudioPluginInterface() = default;

void MAudioPluginInterface::SendAutomation(int, double) {}

void MAudioPluginInterface::UpdateParameterNames() {}
