/*
 * Keeps a running total of one load's estimated tree size, from object sizes plus two bytes per
 * text unit, and fails the load past the bound.
 */
#include "xml/MXmlLoadBudget.h"

#include "xml/MXmlItem.h"
#include "xml/MXmlLoadBounds.h"

namespace MLibraryInternals
{

void MXmlLoadBudget::Charge(long long bytes)
{
    used += bytes;
    // A total equal to the bound still passes.
    if (used > MXmlLoadBounds::treeBytes.load(std::memory_order_relaxed))
        ThrowDocumentTooLarge();
}

long long MXmlLoadBudget::ElementCost(const MStringT<60>& name)
{
    return (long long)sizeof(MXmlItem) + 2ll * name.GetLength();
}

long long MXmlLoadBudget::ValueCost(const MVariant& value)
{
    if (value.GetType() == MVariant::String)
        return 2ll * value.GetString().GetLength();
    if (const MBuffer* bytes = value.GetBytes())
        return bytes->GetSize();
    return 0;
}

long long MXmlLoadBudget::AttributeCost(const MStringT<60>& name, const MVariant& value)
{
    // A name "id" with the text "abc" adds 4 + 6 bytes to the object's size.
    return (long long)sizeof(MAttribute) + 2ll * name.GetLength() + ValueCost(value);
}

} // namespace MLibraryInternals
