// The seam through which the value controls make the values their
// definitions describe: the definition registry installs itself as the
// library loads, an empty seam makes nothing, and what is installed answers.
#include "controls/MValueDefinitions.h"

#include <gtest/gtest.h>

#include "support/gui/MStandInValue.h"
#include "xml/MXmlItem.h"

namespace MValueDefinitionsTest
{
// Answers its value for every element and counts the questions.
class Fixed final : public MValueDefinitions
{
public:
    MValue* CreateValue(MXmlItem& element) override
    {
        asked = &element;
        return answer;
    }
    MValue* answer = nullptr;
    MXmlItem* asked = nullptr;
};

TEST(ValueDefinitions, TheDefinitionRegistryInstallsItself)
{
    EXPECT_NE(MValueDefinitions::Registry.Get(), nullptr);
}

TEST(ValueDefinitions, TheValueComesFromWhatIsInstalledAndNothingFromAnEmptySeam)
{
    MXmlItem element;
    MValueDefinitions* const previous = MValueDefinitions::Registry.Install(nullptr);
    EXPECT_EQ(MCreateValueFromDefinition(element), nullptr);
    MValueDefinitions::Registry.Install(previous);

    Fixed fixed;
    MStandInValue value;
    fixed.answer = &value;
    MScopedService<MValueDefinitions> const scope(MValueDefinitions::Registry, fixed);
    EXPECT_EQ(MCreateValueFromDefinition(element), fixed.answer);
    EXPECT_EQ(fixed.asked, &element);
}
} // namespace MValueDefinitionsTest
