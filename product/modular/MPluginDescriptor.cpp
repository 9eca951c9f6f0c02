/*
 * Builds a descriptor and fills its missing names from those given.
 */
#include "modular/MPluginDescriptor.h"

MPluginDescriptor::MPluginDescriptor(MStringT<60> const& shortName_, MStringT<60> const& identifier_,
                                     MStringT<60> const& fullName_, MStringT<60> const& category_,
                                     MPluginFactory factory_, MStringT<60> const& extra_, int inputs, int outputs,
                                     char midiInput)
    : shortName(shortName_), identifier(identifier_), fullName(fullName_), category(category_), inputCount(inputs),
      outputCount(outputs), midiInputDefault(midiInput), factory(factory_), extra(extra_)
{
    // The order matters: with only the short name "AGC" given, the identifier becomes "AGC" first
    // and the full name then copies it; reversed, the full name would stay empty.
    if (identifier.IsEmpty())
        identifier = shortName;
    if (fullName.IsEmpty())
        fullName = identifier;
}

MPluginDescriptor::~MPluginDescriptor() = default;
