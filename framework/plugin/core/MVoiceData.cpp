/*
 * Defining the virtual destructor out of line gives the vtable one home.
 */
#include "core/MVoiceData.h"

MVoiceData::~MVoiceData() = default;

void MVoiceData::Release() {}
