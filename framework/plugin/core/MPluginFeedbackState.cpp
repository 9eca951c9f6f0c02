#include "core/MPluginFeedbackState.h"

// The lists free every buffer of every slot.
MPluginFeedbackState::~MPluginFeedbackState() = default;
