/*
 * Defines the maker slot, constant-initialised so that static initialisers can fill it.
 */
#include "dynamics/MSideChainEqualizer.h"

constinit MServiceSlot<MSideChainEqualizerMaker> MSideChainEqualizerMaker::Installed;
