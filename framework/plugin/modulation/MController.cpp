#include "modulation/MController.h"

MAudioPlugin::MController::MController(MAudioPlugin& plugin, int number_) : owner(&plugin), number(number_) {}

MAudioPlugin::MController::~MController() = default;

void MAudioPlugin::MController::AddAutomation() {}

void MAudioPlugin::MController::SetUndefined()
{
    defined = false;
}

MAudioPlugin::MNoteController::MNoteController(MAudioPlugin& plugin, int number_) : owner(&plugin), number(number_) {}

MAudioPlugin::MNoteController::~MNoteController() = default;

void MAudioPlugin::MNoteController::AddAutomation() {}

void MAudioPlugin::MNoteController::SetUndefined()
{
    defined = false;
}
