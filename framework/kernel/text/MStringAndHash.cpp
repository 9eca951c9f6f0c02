#include "text/MStringAndHash.h"

template class MStringAndHashT<24>;
