#pragma once

#include <string>
#include <vector>

#include "containers/MList.h"
#include "core/MControl.h"
#include "layouts/MLayout.h"
#include "text/MString.h"

class MXmlItem;

// A layout and two controls for the tests of GUI definitions (and the
// definition fuzz target), registered in the process's definition registry
// under names that no definition of the product uses: "testlayout",
// "testcontrol" and "testthrowing". They follow the creators' protocol as
// the real layouts and controls do and record what the loader did with
// them.
namespace MTestDefinitions
{
// Appends itself to its owner's layouts; reads "name"; keeps the controls
// added to it and, for each, the "cell" attribute its element gave.
class Layout : public MLayout
{
public:
    explicit Layout(MControl& owner);
    ~Layout() override;
    void LoadDefinition(MXmlItem& element) override;
    void LoadControlDefinition(MControl& control, MXmlItem& element) override;
    void Add(MControl& control) override;
    void Delete(MControl& control) override;

    std::string Name;
    MPointerList<MControl, 0> Controls;
    std::vector<std::string> Cells;
};

// A plain control that counts its definition reads.
class Control : public MControl
{
public:
    Control(MControl& parent, MStringT<60> const& id) : MControl(parent, id) {}
    void LoadDefinition(MXmlItem& element) override;

    int DefinitionsRead = 0;
};

// Reads the common attributes and its children, then throws an MException
// unless its element has the attribute "must" (as a control whose own
// attributes are incomplete would).
class Throwing : public MControl
{
public:
    Throwing(MControl& parent, MStringT<60> const& id) : MControl(parent, id) {}
    void LoadDefinition(MXmlItem& element) override;
};

// Registers the three names in the process's registry unless it holds
// them already (a registry made again after MGlobals::Destroy does not).
void Register();

// A label for a layout in test output: its Name, or "?" for another kind.
std::string NameOf(MLayout const* layout);
} // namespace MTestDefinitions
