#include "core/MControl.h"

MControl::~MControl() = default;

bool MControl::CloseModalWindowsOnDeactivation = false;
