#include "modulators/MADSR.h"

#include <cmath>

double const MADSR::MinTremoloRate = -2.0;
double const MADSR::MaxTremoloRate = 2.0;
double const MADSR::DefTremoloRate = std::log10(6.0);

MADSR::MADSR()
{
    double const initial[SettingCount] = {0.0, 0.01, 0.0, 0.01, 0.05, 0.0, 0.5,
                                          0.0, 1.0,  0.0, 0.0,  0.0,  0.0, DefTremoloRate};
    for (int i = 0; i < SettingCount; ++i)
        edited[i] = processing[i] = initial[i];
}

MADSR::~MADSR() = default;

void MADSR::InitializeByEdited()
{
    for (int i = 0; i < SettingCount; ++i)
        processing[i] = edited[i];
}
