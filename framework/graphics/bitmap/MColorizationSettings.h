#pragma once

#include "color/MColor.h"
#include "text/MString.h"

class MXmlStore;

// How a skin image is recoloured at load time: a plain value stored in skin
// and control definitions. Its identifier names the recoloured copy of an
// image in a bitmap repository (the image name, "#" and GetID()).
struct MColorizationSettings
{
    char ColorizeEnable = 0;
    MColor Colorize = MColor(128, 0, 0, 255); // its alpha is the strength of the recolouring
    double AdjustBrightness = 0;
    double AdjustContrast = 1;
    double AdjustSaturation = 0;
    double AdjustHue = 0;
    char ColorizeSaturation = 0;
    char ColorizeBrightness = 0;
    MColorizationBrightnessAlgorithm::Enum ColorizeAlgorithm = MColorizationBrightnessAlgorithm::FullBrightness;

    // Saving writes only the fields that differ from their defaults; loading
    // sets every field, a missing attribute giving its default.
    void Store(MXmlStore& store);
    MStringT<60> GetID() const;

    // Any of the four adjustments differs from its default by 1e-10 or more.
    bool HasAdjustments() const;
    // Enabled and either the colour's alpha is not 0 or an adjustment is set.
    bool HasEffect() const;
};
