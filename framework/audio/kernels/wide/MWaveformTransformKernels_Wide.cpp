// The wide builds of the families of MWaveformTransformKernels.h, one source for both
// (MWideBuild.h). A family binds its wide builds once its routine is defined
// here; until then it binds its portable build at every level.

#include "kernels/MWaveformTransformKernels.h"
#include "kernels/wide/MWideBuild.h"

DRIFT_WIDE_GROUP(MWaveformTransformKernels)
