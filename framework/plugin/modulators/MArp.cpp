/*
 * Ties an arpeggiator to the plug-in it is constructed with; the other bodies are empty.
 */
#include "modulators/MArp.h"

MAudioPlugin::MArp::MArp(MAudioPlugin& plugin) : owner(&plugin) {}

MAudioPlugin::MArp::~MArp() = default;

void MAudioPlugin::MArp::AddAutomation(int) {}

void MAudioPlugin::MArp::Store(MXmlStore&, char) {}

void MAudioPlugin::MArp::Initialize() {}
