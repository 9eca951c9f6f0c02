#pragma once

// The value classes that the value types of GUI definitions name: the
// numbers (integers of 16, 32 and 64 bits, floats, doubles, step-snapping
// doubles and the unit kinds) and the enumerations of the style, the
// controls, the locale and the threads. A definition's value starts as the
// class's default construction (the start state of its type) and then reads
// its element (LoadDefinition); MControlXmlLoaderTable.cpp registers them.

#include "controls/MCheckBoxState.h"
#include "core/MControlType.h"
#include "core/MModalValue.h"
#include "stml/MSTMLItem.h"
#include "core/MStyleEnums.h"
#include "text/MLocale.h"
#include "threads/MThread.h"
#include "values/MValueEnum.h"
#include "values/MValueFrequency.h"
#include "values/MValueGain.h"
#include "values/MValueNumber.h"
#include "values/MValuePanorama.h"
#include "values/MValuePercents.h"
#include "values/MValuePitch.h"
#include "values/MValueScaleLog.h"
#include "values/MValueSignalGeneratorShape.h"
#include "values/MValueStepDouble.h"
#include "values/MValueTimeMS.h"

// The enumerated values, built once in MControlXmlLoaderValues.cpp.
extern template class MValueEnumT<MStdIcon>;
extern template class MValueEnumT<MStdBitmap>;
extern template class MValueEnumT<MStdCursor>;
extern template class MValueEnumT<MStdFont>;
extern template class MValueEnumT<MStdColor>;
extern template class MValueEnumT<MHorizontalObjectLayout>;
extern template class MValueEnumT<MVerticalObjectLayout>;
extern template class MValueEnumT<MLocale::Language>;
extern template class MValueEnumT<MLocale::Country>;
extern template class MValueEnumT<MThread::Priority>;
extern template class MValueEnumT<MControlType>;
extern template class MValueEnumT<MCaptionType>;
extern template class MValueEnumT<MModalValue>;
extern template class MValueEnumT<MCheckBoxState>;
