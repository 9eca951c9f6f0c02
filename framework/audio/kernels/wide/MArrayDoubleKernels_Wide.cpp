// The wide builds of the families of MArrayDoubleKernels.h, one source for both
// (MWideBuild.h). A family binds its wide builds once its routine is defined
// here; until then it binds its portable build at every level.

#include "kernels/MArrayDoubleKernels.h"
#include "kernels/wide/MWideBuild.h"

DRIFT_WIDE_GROUP(MArrayDoubleKernels)
