#pragma once

// The start state of every control that a GUI definition's control element
// builds: the construction of MControlXmlLoader::Control<C> for each class
// whose definition control does not start as C(parent, id). A control made
// from a definition starts from exactly this state before its
// LoadDefinition runs, so a definition that sets nothing gets it. Classes
// not listed start from C(parent, id): MControlContainer, MDisplayContainer,
// MEditorContainer, MContainer (the panel without background),
// MEditMultiLine (five lines high, stretching in height), MListBox,
// MTreeControl, MProgressBar (0 .. 100 at 0) and MZoomer (no scroll bar or
// zoom buttons until its definition is read). Include this header wherever
// Control<C> of one of these classes is used.
#include "content/MContent.h"
#include "controls/MButton.h"
#include "controls/MCheckBox.h"
#include "coloreditor/MColorEditor.h"
#include "coloreditor/MColorSelectButton.h"
#include "controls/MContainer.h"
#include "controls/MKnob.h"
#include "controls/MPanel.h"
#include "controls/MProgressBar.h"
#include "controls/MScrollBar.h"
#include "controls/MSelector.h"
#include "controls/MSplitter.h"
#include "controls/MStatic.h"
#include "controls/MSwitcher.h"
#include "controls/MTabSet.h"
#include "controls/MTracker.h"
#include "controls/MVector2DEditor.h"
#include "controls/MZoomer.h"
#include "definitions/MControlXmlLoader.h"
#include "files/MDirectoryTreeControl.h"
#include "files/MFileListBox.h"
#include "files/MFileSelector.h"
#include "lists/MListBox.h"
#include "lists/MTreeControl.h"
#include "menus/MMenuBar.h"
#include "text/MComboEdit.h"
#include "text/MEdit.h"

namespace MControlXmlLoaderControls
{
// The content of a definition's text control before its attributes: no
// text, one line centred vertically (text flags {3, 4}).
inline MContent PlainContent()
{
    return MContent(MStringT<60>(), MSet<char>::Of({3, 4}));
}
} // namespace MControlXmlLoaderControls

// "directorytree": the whole disk, folders only, with icons.
template <>
inline MDirectoryTreeControl* MControlXmlLoader::Control<MDirectoryTreeControl>::Construct(MControl& parent,
                                                                                           MStringT<60> const& id)
{
    return new MDirectoryTreeControl(parent, id, MStringT<60>("/"), 0, 1);
}

// "filelistbox": files only, with icons.
template <>
inline MFileListBox* MControlXmlLoader::Control<MFileListBox>::Construct(MControl& parent, MStringT<60> const& id)
{
    return new MFileListBox(parent, id, 0, 1);
}

// "fileselector": the whole disk, every file, the default options; the
// control's name is the definition's to give.
template <>
inline MFileSelector* MControlXmlLoader::Control<MFileSelector>::Construct(MControl& parent, MStringT<60> const&)
{
    return new MFileSelector(parent, MStringT<60>(), MStringT<60>("/"), nullptr, MFileSelector::DefaultOptions);
}

// "selector": no value, and its items from the element's "item" children
// (LoadDefinition).
template <>
inline MSelector* MControlXmlLoader::Control<MSelector>::Construct(MControl& parent, MStringT<60> const& id)
{
    return new MSelector(parent, id, nullptr, 0, 1);
}

// "panel": with background.
template <>
inline MPanel* MControlXmlLoader::Control<MPanel>::Construct(MControl& parent, MStringT<60> const& id)
{
    return new MPanel(parent, id, 1);
}

// "static", not stretching.
template <>
inline MStatic* MControlXmlLoader::Control<MStatic>::Construct(MControl& parent, MStringT<60> const& id)
{
    return new MStatic(parent, id, MControlXmlLoaderControls::PlainContent(), 0);
}

template <>
inline MLabel* MControlXmlLoader::Control<MLabel>::Construct(MControl& parent, MStringT<60> const& id)
{
    return new MLabel(parent, id, MControlXmlLoaderControls::PlainContent(), 0);
}

// "multilinestatic": the constructor takes the single-line flag away.
template <>
inline MStaticMultiLine* MControlXmlLoader::Control<MStaticMultiLine>::Construct(MControl& parent,
                                                                                 MStringT<60> const& id)
{
    return new MStaticMultiLine(parent, id, MStringT<60>(), MSet<char>::Of({3, 4}));
}

// "button": a content with the defaults and no text, no click handler.
template <>
inline MButton* MControlXmlLoader::Control<MButton>::Construct(MControl& parent, MStringT<60> const& id)
{
    return new MButton(parent, id, MContent(), MButton::ClickHandler());
}

// "repeaterbutton": repeats after 500 ms, never faster than every 40 ms;
// its timer runs only while it is held.
template <>
inline MRepeaterButton* MControlXmlLoader::Control<MRepeaterButton>::Construct(MControl& parent, MStringT<60> const& id)
{
    return new MRepeaterButton(parent, id, MControlXmlLoaderControls::PlainContent());
}

// "checkbox": its own state, unchecked until the definition says otherwise.
template <>
inline MCheckBox* MControlXmlLoader::Control<MCheckBox>::Construct(MControl& parent, MStringT<60> const& id)
{
    return new MCheckBox(parent, id, MControlXmlLoaderControls::PlainContent(), MTypeStorage<char, char>());
}

template <>
inline MComboEdit* MControlXmlLoader::Control<MComboEdit>::Construct(MControl& parent, MStringT<60> const& id)
{
    return new MComboEdit(parent, id, MStringT<60>());
}

// "edit": with its on-screen keyboard button.
template <>
inline MEdit* MControlXmlLoader::Control<MEdit>::Construct(MControl& parent, MStringT<60> const& id)
{
    return new MEdit(parent, id, MStringT<60>(), 1);
}

// "tabset": every tab button fits.
template <>
inline MTabSet* MControlXmlLoader::Control<MTabSet>::Construct(MControl& parent, MStringT<60> const& id)
{
    return new MTabSet(parent, id, 1);
}

// "menubar": no items, nothing selected, and it does not stretch in height.
template <>
inline MMenuBar* MControlXmlLoader::Control<MMenuBar>::Construct(MControl& parent, MStringT<60> const& id)
{
    MMenuBar* const bar = new MMenuBar(parent, id);
    bar->LayoutRatio.y = 0;
    return bar;
}

// "scrollbar": vertical over 0 .. 100, page 10, increase 1, at 0.
template <>
inline MScrollBar* MControlXmlLoader::Control<MScrollBar>::Construct(MControl& parent, MStringT<60> const& id)
{
    return new MScrollBar(parent, id, MOrientation::Vertical, 0, 100, 0, 10, 1);
}

// The value controls start without values; their definitions give them.
template <>
inline MTracker* MControlXmlLoader::Control<MTracker>::Construct(MControl& parent, MStringT<60> const& id)
{
    return new MTracker(parent, id, nullptr, 0, nullptr, 0);
}

template <>
inline MVTracker* MControlXmlLoader::Control<MVTracker>::Construct(MControl& parent, MStringT<60> const& id)
{
    return new MVTracker(parent, id, nullptr, 0);
}

template <>
inline MRotator* MControlXmlLoader::Control<MRotator>::Construct(MControl& parent, MStringT<60> const& id)
{
    return new MRotator(parent, id, nullptr, 0);
}

template <>
inline MKnob* MControlXmlLoader::Control<MKnob>::Construct(MControl& parent, MStringT<60> const& id)
{
    return new MKnob(parent, id, nullptr, 0);
}

template <>
inline MValueButton* MControlXmlLoader::Control<MValueButton>::Construct(MControl& parent, MStringT<60> const& id)
{
    return new MValueButton(parent, id, nullptr, 0);
}

// "splitter": without background.
template <>
inline MSplitter* MControlXmlLoader::Control<MSplitter>::Construct(MControl& parent, MStringT<60> const& id)
{
    return new MSplitter(parent, id, 0);
}

// "switcher": with its "Left" and "Right" step buttons.
template <>
inline MSwitcher* MControlXmlLoader::Control<MSwitcher>::Construct(MControl& parent, MStringT<60> const& id)
{
    return new MSwitcher(parent, id, nullptr, 0, 1);
}

// "coloreditor": its own opaque white until the definition's "color".
template <>
inline MColorEditor* MControlXmlLoader::Control<MColorEditor>::Construct(MControl& parent, MStringT<60> const& id)
{
    return new MColorEditor(parent, id, MTypeStorage<MColor, MColor const&>(MColor(255, 255, 255, 255)));
}

// "colorselectbutton": its own opaque white until the definition's "color".
template <>
inline MColorSelectButton* MControlXmlLoader::Control<MColorSelectButton>::Construct(MControl& parent,
                                                                                     MStringT<60> const& id)
{
    return new MColorSelectButton(parent, id, MTypeStorage<MColor, MColor const&>(MColor(255, 255, 255, 255)));
}

// "vector2deditor": its own vector, (0, 0) until the definition's "value".
template <>
inline MVector2DEditor* MControlXmlLoader::Control<MVector2DEditor>::Construct(MControl& parent, MStringT<60> const& id)
{
    return new MVector2DEditor(parent, id, MTypeStorage<MVector2DT<double>, MVector2DT<double> const&>());
}
