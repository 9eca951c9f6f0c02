// The registration table of GUI definition names.
#include "definitions/MControlXmlLoader.h"

#include "controls/MSelector.h"
#include "definitions/MControlXmlLoaderControls.h"
#include "definitions/MControlXmlLoaderValues.h"
#include "graphs/envelope/MEnvelopeEditorControl.h"
#include "graphs/oscillator/MOscillatorEditor.h"
#include "layouts/MLayoutClient.h"
#include "layouts/MLayoutCorner.h"
#include "layouts/MLayoutGrid.h"
#include "layouts/MLayoutOccupyBorder.h"
#include "layouts/MLayoutSide.h"
#include "layouts/MLayoutSwitch.h"

// Each row names the class it builds. A row's registration is filled in
// when its class is built (RegisterLayout<L>, RegisterControl<C> or
// RegisterValue<V>, with the class's header included here, and a control's
// start state in MControlXmlLoaderControls.h); until then the name finds no
// creator, like a name that is not in the table. "int" and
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
    {"control", Kind::Control, &MControlXmlLoader::RegisterControl<MControlContainer>},
    {"panel", Kind::Control, &MControlXmlLoader::RegisterControl<MPanel>},
    {"display", Kind::Control, &MControlXmlLoader::RegisterControl<MDisplayContainer>},
    {"editor", Kind::Control, &MControlXmlLoader::RegisterControl<MEditorContainer>},
    {"container", Kind::Control, &MControlXmlLoader::RegisterControl<MContainer>},
    {"static", Kind::Control, &MControlXmlLoader::RegisterControl<MStatic>},
    {"label", Kind::Control, &MControlXmlLoader::RegisterControl<MLabel>},
    {"multilinestatic", Kind::Control, &MControlXmlLoader::RegisterControl<MStaticMultiLine>},
    {"button", Kind::Control, &MControlXmlLoader::RegisterControl<MButton>},
    {"repeaterbutton", Kind::Control, &MControlXmlLoader::RegisterControl<MRepeaterButton>},
    {"checkbox", Kind::Control, &MControlXmlLoader::RegisterControl<MCheckBox>},
    {"comboedit", Kind::Control, &MControlXmlLoader::RegisterControl<MComboEdit>},
    {"edit", Kind::Control, &MControlXmlLoader::RegisterControl<MEdit>},
    {"multilineedit", Kind::Control, &MControlXmlLoader::RegisterControl<MEditMultiLine>},
    {"tabset", Kind::Control, &MControlXmlLoader::RegisterControl<MTabSet>},
    {"listbox", Kind::Control, &MControlXmlLoader::RegisterControl<MListBox>},
    {"treecontrol", Kind::Control, &MControlXmlLoader::RegisterControl<MTreeControl>},
    {"menubar", Kind::Control, &MControlXmlLoader::RegisterControl<MMenuBar>},
    {"progressbar", Kind::Control, &MControlXmlLoader::RegisterControl<MProgressBar>},
    {"scrollbar", Kind::Control, &MControlXmlLoader::RegisterControl<MScrollBar>},
    {"tracker", Kind::Control, &MControlXmlLoader::RegisterControl<MTracker>},
    {"vtracker", Kind::Control, &MControlXmlLoader::RegisterControl<MVTracker>},
    {"rotator", Kind::Control, &MControlXmlLoader::RegisterControl<MRotator>},
    {"knob", Kind::Control, &MControlXmlLoader::RegisterControl<MKnob>},
    {"valuebutton", Kind::Control, &MControlXmlLoader::RegisterControl<MValueButton>},
    {"zoomer", Kind::Control, &MControlXmlLoader::RegisterControl<MZoomer>},
    {"splitter", Kind::Control, &MControlXmlLoader::RegisterControl<MSplitter>},
    {"switcher", Kind::Control, &MControlXmlLoader::RegisterControl<MSwitcher>},
    {"selector", Kind::Control, &MControlXmlLoader::RegisterControl<MSelector>},
    {"directorytree", Kind::Control, &MControlXmlLoader::RegisterControl<MDirectoryTreeControl>},
    {"coloreditor", Kind::Control, &MControlXmlLoader::RegisterControl<MColorEditor>},
    {"colorselectbutton", Kind::Control, &MControlXmlLoader::RegisterControl<MColorSelectButton>},
    {"filelistbox", Kind::Control, &MControlXmlLoader::RegisterControl<MFileListBox>},
    {"fileselector", Kind::Control, &MControlXmlLoader::RegisterControl<MFileSelector>},
    {"grapheditor", Kind::Control, &MControlXmlLoader::RegisterControl<MEnvelopeEditorControlEnabled>},
    {"signalgeneratoreditor", Kind::Control, &MControlXmlLoader::RegisterControl<MOscillatorEditor>},
    {"vector2deditor", Kind::Control, &MControlXmlLoader::RegisterControl<MVector2DEditor>},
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
