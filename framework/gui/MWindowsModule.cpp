#include "MWindowsModule.h"

MWindowsModule::MWindowsModule() = default;

MWindowsModule::~MWindowsModule() = default;
