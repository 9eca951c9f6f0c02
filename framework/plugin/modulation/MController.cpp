#include "modulation/MController.h"

MAudioPlugin::MController::MController(MAudioPlugin& plugin, int number_) : owner(&plugin), number(number_) {}

MAudioPlugin::MController::~MController() = default;

void MAudioPlugin::MController::AddAutomation() {}

MAudioPlugin::MNoteController::MNoteController(MAudioPlugin& plugin, int number_) : owner(&plugin), number(number_) {}

MAudioPlugin::MNoteController::~MNoteController() = default;

void MAudioPlugin::MNoteController::AddAutomation() {}

void MAudioPlugin::MController::UpdateParameterAssociation() {}

bool MAudioPlugin::MController::IsAttachedTo(MParameter&) const
{
    return false;
}

void MAudioPlugin::MNoteController::UpdateParameterAssociation() {}

bool MAudioPlugin::MNoteController::IsAttachedTo(MParameter&) const
{
    return false;
}
