#pragma once

#include "presets/MPresetManagerCaptionButton.h"

// The GUI library's preset GUI without the caption button's name refresh
// (the preset window tests have no caption), installed for its lifetime.
class MNamelessPresetGui : public MPresetGui
{
public:
    MNamelessPresetGui() : scope(MPresetManagerGui::Installed, *this) {}
    void UpdatePresetName(MPresetManager&) override {}

private:
    MScopedService<MPresetManagerGui> scope;
};
