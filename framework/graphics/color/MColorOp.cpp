/*
 * Provides MColorOp::ParseString through the keyword macro, with AlphaBlend as its fallback.
 */
#include "color/MColorOp.h"

#include "text/MKeywordResolver.h"

MKEYWORD_PARSESTRING(MColorOp, MColorOp::Count, MColorOp::AlphaBlend)
