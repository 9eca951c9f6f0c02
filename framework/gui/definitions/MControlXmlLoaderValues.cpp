/*
 * Emits the code of each listed enumeration value class once, in this translation unit. The
 * header's extern template declarations rely on it, so a type added there needs its matching line
 * here, or linking can fail.
 */
#include "definitions/MControlXmlLoaderValues.h"

template class MValueEnumT<MStdIcon>;
template class MValueEnumT<MStdBitmap>;
template class MValueEnumT<MStdCursor>;
template class MValueEnumT<MStdFont>;
template class MValueEnumT<MStdColor>;
template class MValueEnumT<MHorizontalObjectLayout>;
template class MValueEnumT<MVerticalObjectLayout>;
template class MValueEnumT<MLocale::Language>;
template class MValueEnumT<MLocale::Country>;
template class MValueEnumT<MThread::Priority>;
template class MValueEnumT<MControlType>;
template class MValueEnumT<MCaptionType>;
template class MValueEnumT<MModalValue>;
template class MValueEnumT<MCheckBoxState>;
