// The registration table of GUI definition names.
#include "definitions/MControlXmlLoader.h"

#include "controls/MSelector.h"
#include "definitions/MControlXmlLoaderValues.h"
#include "layouts/MLayoutClient.h"
#include "layouts/MLayoutCorner.h"
#include "layouts/MLayoutGrid.h"
#include "layouts/MLayoutOccupyBorder.h"
#include "layouts/MLayoutSide.h"
#include "layouts/MLayoutSwitch.h"
#include "text/MEdit.h"

// Each row names the class it builds. A row's registration is filled in
// when its class is built (RegisterLayout<L>, RegisterControl<C> or
// RegisterValue<V>, with the class's header included here); until then the
// name finds no creator, like a name that is not in the table. "int" and
// "int32" build the same class. No element bucket holds more than 4 of
// these names, no value bucket more than 7.

MControlXmlLoader::Registration const MControlXmlLoader::Table[TableSize] = {
    // Layouts.
    {"grid", Kind::Layout, &MControlXmlLoader::RegisterLayout<MLayoutGrid>},
    {"top", Kind::Layout, &MControlXmlLoader::RegisterLayout<MLayoutTop>},
    {"left", Kind::Layout, &MControlXmlLoader::RegisterLayout<MLayoutLeft>},
    {"right", Kind::Layout, &MControlXmlLoader::RegisterLayout<MLayoutRight>},
    {"bottom", Kind::Layout, &MControlXmlLoader::RegisterLayout<MLayoutBottom>},
    {"corner", Kind::Layout, &MControlXmlLoader::RegisterLayout<MLayoutCorner>},
    {"vertical", Kind::Layout, &MControlXmlLoader::RegisterLayout<MLayoutVertical>},
    {"horizontal", Kind::Layout, &MControlXmlLoader::RegisterLayout<MLayoutHorizontal>},
    {"overlay", Kind::Layout, &MControlXmlLoader::RegisterLayout<MLayoutSwitch>},
    {"occupyborder", Kind::Layout, &MControlXmlLoader::RegisterLayout<MLayoutOccupyBorder>},
    // Controls.
    {"control", Kind::Control, nullptr},         // MControlContainer
    {"panel", Kind::Control, nullptr},           // MPanel
    {"display", Kind::Control, nullptr},         // MDisplayContainer
    {"editor", Kind::Control, nullptr},          // MEditorContainer
    {"container", Kind::Control, nullptr},       // MContainer
    {"static", Kind::Control, nullptr},          // MStatic
    {"label", Kind::Control, nullptr},           // MLabel
    {"multilinestatic", Kind::Control, nullptr}, // MStaticMultiLine
    {"button", Kind::Control, nullptr},          // MButton
    {"repeaterbutton", Kind::Control, nullptr},  // MRepeaterButton
    {"checkbox", Kind::Control, nullptr},        // MCheckBox
    {"comboedit", Kind::Control, nullptr},       // MComboEdit
    {"edit", Kind::Control, &MControlXmlLoader::RegisterControl<MEdit>},
    {"multilineedit", Kind::Control, &MControlXmlLoader::RegisterControl<MEditMultiLine>},
    {"tabset", Kind::Control, nullptr},      // MTabSet
    {"listbox", Kind::Control, nullptr},     // MListBox
    {"treecontrol", Kind::Control, nullptr}, // MTreeControl
    {"menubar", Kind::Control, nullptr},     // MMenuBar
    {"progressbar", Kind::Control, nullptr}, // MProgressBar
    {"scrollbar", Kind::Control, nullptr},   // MScrollBar
    {"tracker", Kind::Control, nullptr},     // MTracker
    {"vtracker", Kind::Control, nullptr},    // MVTracker
    {"rotator", Kind::Control, nullptr},     // MRotator
    {"knob", Kind::Control, nullptr},        // MKnob
    {"valuebutton", Kind::Control, nullptr}, // MValueButton
    {"zoomer", Kind::Control, nullptr},      // MZoomer
    {"splitter", Kind::Control, nullptr},    // MSplitter
    {"switcher", Kind::Control, nullptr},    // MSwitcher
    {"selector", Kind::Control, &MControlXmlLoader::RegisterControl<MSelector>},
    {"directorytree", Kind::Control, nullptr},         // MDirectoryTreeControl
    {"coloreditor", Kind::Control, nullptr},           // MColorEditor
    {"colorselectbutton", Kind::Control, nullptr},     // MColorSelectButton
    {"filelistbox", Kind::Control, nullptr},           // MFileListBox
    {"fileselector", Kind::Control, nullptr},          // MFileSelector
    {"grapheditor", Kind::Control, nullptr},           // MEnvelopeEditorControlEnabled
    {"signalgeneratoreditor", Kind::Control, nullptr}, // MOscillatorEditor
    {"vector2deditor", Kind::Control, nullptr},        // MVector2DEditor
    // Value types.
    {"int", Kind::Value, &MControlXmlLoader::RegisterValue<MValueNumber<int, int, 1, 0>>},
    {"int32", Kind::Value, &MControlXmlLoader::RegisterValue<MValueNumber<int, int, 1, 0>>},
    {"int64", Kind::Value, &MControlXmlLoader::RegisterValue<MValueNumber<long long, long long, 1, 0>>},
    {"int16", Kind::Value, &MControlXmlLoader::RegisterValue<MValueNumber<short, int, 1, 0>>},
    {"float", Kind::Value, &MControlXmlLoader::RegisterValue<MValueNumber<float, double, 0, 0>>},
    {"double", Kind::Value, &MControlXmlLoader::RegisterValue<MValueNumber<double, double, 0, 0>>},
    {"stepdouble", Kind::Value, &MControlXmlLoader::RegisterValue<MValueStepDouble>},
    {"percents", Kind::Value, &MControlXmlLoader::RegisterValue<MValuePercents>},
    {"signalgeneratorshape", Kind::Value, &MControlXmlLoader::RegisterValue<MValueSignalGeneratorShape>},
    {"frequency", Kind::Value, &MControlXmlLoader::RegisterValue<MValueScaleLogT<MValueFrequencyLinear>>},
    {"frequencylog", Kind::Value, &MControlXmlLoader::RegisterValue<MValueFrequencyLog>},
    {"frequencylinear", Kind::Value, &MControlXmlLoader::RegisterValue<MValueFrequencyLinear>},
    {"volume", Kind::Value, &MControlXmlLoader::RegisterValue<MValueVolume>},
    {"panorama", Kind::Value, &MControlXmlLoader::RegisterValue<MValuePanorama>},
    {"pitch", Kind::Value, &MControlXmlLoader::RegisterValue<MValuePitch>},
    {"timems", Kind::Value, &MControlXmlLoader::RegisterValue<MValueTimeMS>},
    {"stdicon", Kind::Value, &MControlXmlLoader::RegisterValue<MValueEnumT<MStdIcon>>},
    {"stdbitmap", Kind::Value, &MControlXmlLoader::RegisterValue<MValueEnumT<MStdBitmap>>},
    {"stdcursor", Kind::Value, &MControlXmlLoader::RegisterValue<MValueEnumT<MStdCursor>>},
    {"stdfont", Kind::Value, &MControlXmlLoader::RegisterValue<MValueEnumT<MStdFont>>},
    {"stdcolor", Kind::Value, &MControlXmlLoader::RegisterValue<MValueEnumT<MStdColor>>},
    {"horizontalobjectlayout", Kind::Value, &MControlXmlLoader::RegisterValue<MValueEnumT<MHorizontalObjectLayout>>},
    {"verticalobjectlayout", Kind::Value, &MControlXmlLoader::RegisterValue<MValueEnumT<MVerticalObjectLayout>>},
    {"language", Kind::Value, &MControlXmlLoader::RegisterValue<MValueEnumT<MLocale::Language>>},
    {"country", Kind::Value, &MControlXmlLoader::RegisterValue<MValueEnumT<MLocale::Country>>},
    {"threadpriority", Kind::Value, &MControlXmlLoader::RegisterValue<MValueEnumT<MThread::Priority>>},
    {"controltype", Kind::Value, &MControlXmlLoader::RegisterValue<MValueEnumT<MControlType>>},
    {"captiontype", Kind::Value, &MControlXmlLoader::RegisterValue<MValueEnumT<MCaptionType>>},
    {"modalvalue", Kind::Value, &MControlXmlLoader::RegisterValue<MValueEnumT<MModalValue>>},
    {"checkboxstate", Kind::Value, &MControlXmlLoader::RegisterValue<MValueEnumT<MCheckBoxState>>},
};
