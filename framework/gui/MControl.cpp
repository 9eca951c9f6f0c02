#include "MControl.h"

MControl::~MControl() = default;
