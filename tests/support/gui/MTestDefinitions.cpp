/*
 * Implements the test layout and controls that the XML loader creates by name. Register puts their
 * creators into the loader's registry; their load methods then turn element attributes into plain
 * strings and counters a test can read. The layout and its controls point at each other, so
 * adding, deleting and destroying must keep both sides in step.
 */
#include "support/gui/MTestDefinitions.h"

#include "definitions/MControlXmlLoader.h"
#include "text/MStringAndHash.h"
#include "xml/MXmlItem.h"

#include <vector>

namespace MTestDefinitions
{
namespace
{
std::string Ascii(MStringT<60> const& text)
{
    // The extra zeroed byte leaves room for the terminator, and gives an empty text a valid
    // buffer.
    std::vector<char> bytes(static_cast<std::size_t>(text.GetLength()) + 1);
    text.GetASCII(bytes.data(), 1);
    return bytes.data();
}
} // namespace

Layout::Layout(MControl& owner)
{
    owner.Layouts.Add(this);
}

Layout::~Layout()
{
    for (int i = 0; i < Controls.GetCount(); ++i)
        if (Controls[i]->Layout == this)
            Controls[i]->Layout = nullptr;
}

void Layout::LoadDefinition(MXmlItem& element)
{
    static constexpr MStringKey NameKey("name");
    Name = Ascii(element.GetAttribute(NameKey, MStringT<60>()));
}

void Layout::LoadControlDefinition(MControl&, MXmlItem& element)
{
    static constexpr MStringKey CellKey("cell");
    // An element without the attribute still adds an entry, "-", so Cells grows by one on every
    // call.
    Cells.push_back(Ascii(element.GetAttribute(CellKey, MStringT<60>("-"))));
}

void Layout::Add(MControl& control)
{
    MLayout::Add(control);
    Controls.Add(&control);
}

void Layout::Delete(MControl& control)
{
    for (int i = 0; i < Controls.GetCount(); ++i)
        if (Controls[i] == &control)
        {
            Controls.Delete(i);
            break;
        }
    MLayout::Delete(control);
}

void Control::LoadDefinition(MXmlItem& element)
{
    MControl::LoadDefinition(element);
    ++DefinitionsRead;
}

void Throwing::LoadDefinition(MXmlItem& element)
{
    static constexpr MStringKey MustKey("must");
    MControl::LoadDefinition(element);
    // Called for its exception, not its result; the base read comes first, so the failure strikes
    // a control that is already loaded.
    element.GetExistingAttribute(MustKey);
}

void Register()
{
    MControlXmlLoader& loader = MControlXmlLoader::Get();
    // The three names are registered together, so finding the first one stands for all of them.
    if (loader.FindCreator(MStringT<60>("testlayout")) != nullptr)
        return;
    loader.RegisterLayout<Layout>(MStringT<60>("testlayout"));
    loader.RegisterControl<Control>(MStringT<60>("testcontrol"));
    loader.RegisterControl<Throwing>(MStringT<60>("testthrowing"));
}

std::string NameOf(MLayout const* layout)
{
    auto const* own = dynamic_cast<Layout const*>(layout);
    // The cast also gives null for a null layout, which is therefore named "?" too.
    return own != nullptr ? own->Name : std::string("?");
}
} // namespace MTestDefinitions
