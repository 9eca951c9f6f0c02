#include "dynamics/MSideChainEqualizer.h"

std::unique_ptr<MSideChainEqualizer> (*MSideChainEqualizerHooks::Create)(MModule& module) = nullptr;
