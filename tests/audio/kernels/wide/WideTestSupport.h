#pragma once

// Test support of the wide kernel builds: skipping below a build's level.

#include "kernels/wide/WideRegistry.h"

#include "runtime/MSystemInformation.h"

#include <gtest/gtest.h>

// Skips the test on a processor below AVX2 with FMA (level 8): both wide
// builds are AVX2 code, so a direct call of either needs no more.
#define DRIFT_WIDE_REQUIRE_AVX2()                                                                                      \
    do                                                                                                                 \
    {                                                                                                                  \
        const std::string reason = WideBuildUnavailable(WideBuild::AVX2);                                              \
        if (!reason.empty())                                                                                           \
            GTEST_SKIP() << reason;                                                                                    \
    } while (false)

// Skips the test on a processor without the AVX-512 state (level 9), where
// the dispatchers never bind the third build.
#define DRIFT_WIDE_REQUIRE_AVX512_STATE()                                                                              \
    do                                                                                                                 \
    {                                                                                                                  \
        const int level_ = MSystemInformationBase::GetInstructionSet();                                                \
        if (level_ < MSystemInformationBase::LevelAVX512)                                                              \
            GTEST_SKIP() << "needs the AVX-512 state (level 9), processor at level " << level_;                        \
    } while (false)
