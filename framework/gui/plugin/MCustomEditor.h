#pragma once

#include <functional>
#include <vector>

#include "bitmap/MBitmap.h"
#include "bitmap/MBitmapRepository.h"
#include "color/MColor.h"
#include "containers/MList.h"
#include "containers/MVector2D.h"
#include "plugin/MPluginWindow.h"

class MCustomControlWithFollow;
class MXmlItem;

// The product's own editor: one background image over the whole window and
// the controls that Load builds from the GUI part of the product
// definition. Every control has a rectangle in pixels of the background's
// largest variant (the design size); each layout scales all of them by one
// factor, the editor's width over the design width, and hands that factor
// to the controls that draw at a scale. The user's window size is kept in
// the plug-in divided by the style's resize factor, and resizing keeps the
// background's aspect. Main thread.
class MAudioPlugin::MCustomEditor : public MAudioPlugin::MPluginWindow
{
public:
    // One control that Load made: the control (a child of the editor), its
    // scale pair (horizontal, vertical; null when it has none) and its
    // design rectangle, both corners inclusive.
    struct Item
    {
        MControl* control = nullptr;
        double* scale = nullptr;
        MVector2DT<int> topLeft;
        MVector2DT<int> bottomRight;
    };

    // Loads nothing: an empty background, no items, scale (0, 0) until the
    // first Load sets it.
    MCustomEditor(MControl& parent, MStringT<60> const& name, MAudioPlugin& plugin);
    // The multiparameters forget their controls first, then the items, the
    // background and the controls go.
    ~MCustomEditor() override;

    // Builds the controls of the current GUI of the definition (null: the
    // plug-in's own product definition) as children of the editor; on the
    // first load of a new editor also its scale and size. Does nothing while
    // a build of this plug-in's editor runs. Throws MException "Main image is
    // not available." when the background has no image, and "Error loading
    // control {target} of type {type}.\n\nError: {message}" around the
    // failure of any control element; controls made until then stay.
    void Load(MXmlItem* definition);

    // Both directions.
    int DetectResizability() override;
    // Keeps the window's size in the plug-in, fixes it for a product that
    // is not resizable, and scales every item's rectangle to the width (and,
    // where the background fills the window, its heights to the height).
    void InitializeControl() override;
    // The background scaled to the width (see StretchBltBottomStretch), or,
    // where it fills the window (FillsWindow), stretched to the window's
    // whole size; opaque black without a background.
    void Paint(MDrawer& drawer) override;
    // Whether the background is stretched over the whole window, whatever
    // its proportion: a resizable editor with neither stretched bottom rows
    // nor a bottom colour.
    bool FillsWindow() const;
    // The requested size brought to the background's aspect by its longer
    // side: the requested width for a wide background, else the height.
    MVector2DT<int> ModifyResize(MVector2DT<int> size) override;

    // The editor's context menu, built afresh for each call from the
    // definition's "menu" elements, the sizes, the settings, the links and
    // the global switches, and the chosen entry carried out; an MException
    // is shown to the user.
    void OnRightClick(MOnClickParams& params);
    // The next GUI of the definition: the index (one more, stored as "GUI"
    // in the global configuration), the old controls, the multiparameters'
    // controls and the analyzers and tuners gone, then a new load and
    // initialisation.
    void OnSwitchGUIPerform(MOnNotifyParams& params);

    // The handlers of the editor's action buttons, each forwarding to one
    // operation of the plug-in or of the editor; the links' failures (no
    // browser or mail program to start) are shown to the user.
    void OnAB(MOnNotifyParams& params);
    void OnCopyAB(MOnNotifyParams& params);
    void OnUndo(MOnNotifyParams& params);
    void OnRedo(MOnNotifyParams& params);
    void OnWWW(MOnNotifyParams& params);
    void OnWWWHelp(MOnNotifyParams& params);
    void OnEmail(MOnNotifyParams& params);
    // A random setting, near the current one while Command is held.
    void OnRandom(MOnNotifyParams& params);
    void OnPresetPrev(MOnNotifyParams& params);
    void OnPresetNext(MOnNotifyParams& params);
    void OnPanic(MOnNotifyParams& params);
    // Queues OnSwitchGUI on the global event processor (nothing without
    // handlers): the switch runs after the click.
    void OnSwitchGUIHandler(MOnNotifyParams& params);
    // The oversampling choice i of the custom data: factor 2^i, then the
    // latency brought up to date.
    void OnOversamplingChange(MOnNotifyParams& params);

    // A plain click copies the current A/B slot into the other one; with
    // Command a settings file is saved, else with Option one is loaded. An
    // MException is shown to the user.
    void CopyAB();
    // Saves the current settings as a settings file chosen in the file
    // window: one line, "$" and the Base64 of their uncompressed binary XML,
    // CR LF. The old file is replaced only by a whole new one. The file is
    // written when the file window closes with ok; a failure is shown then.
    void CopySettings();
    // Loads a settings file (any form of XML the reader takes) chosen in
    // the file window, when it closes with ok; a failing read is shown and
    // changes nothing.
    void PasteSettings();
    // The editor's picture, saved as PNG under a name chosen in the save
    // panel (".png" added unless the name ends so). Throws MException.
    void SaveScreenshot();
    // Opens the definition's "www" address (empty when missing).
    // Throws MException, with the address, when no browser starts.
    void WWW();
    // Opens "wwwhelp", else "www", else the empty address; throws as WWW.
    void WWWHelp();
    // Writes to the definition's "email" (else MCompanyEmail) with the
    // plug-in's ID as subject; throws as WWW when no mail program starts.
    void Email();

    // What every kind of control made from an element gets once it is
    // made and bound (bound: its multiparameter, or null): "static" makes it
    // transparent to the mouse, "sortindex" (when present) its sort index;
    // its design size is "size", else the size it gave itself; a bound
    // control joins its multiparameter's controls ("hideonbypass" hides them
    // while bypassed), which is brought up to date; and the item is
    // appended.
    void AddLoadedControl(MXmlItem& element, MControl& control, double* scale, MMultiParameter* bound,
                          MVector2DT<int> position);

    // The design size: the last (largest) background variant's size, (0, 0)
    // without one.
    MVector2DT<int> GetDesignSize() const;

    MBitmapSet background;
    std::int32_t bottomStretch = 0;
    MColor bottomColor{0, 0, 0, 0};
    MEvent<MOnNotifyParams, MHandlerNoAdditionals> OnSwitchGUI;
    MStaticList<Item, 0> items;
    double scale[2] = {0.0, 0.0};
    MVector2DT<int> backgroundTopLeft{0, 0};
    MVector2DT<int> backgroundBottomRight{-1, -1};

private:
    // The context menu: built, run and carried out.
    void RunContextMenu();
    // The chosen value of the context menu; kept are its multiparameters.
    void PerformContextMenu(long long value, std::vector<MMultiParameter*> const& kept);
    // Runs the settings file window (save or load) as MModalRun runs
    // windows; chosen gets the path when it closes with ok, and a failure
    // in it is shown.
    void OpenSettingsFile(char save, MStringT<60> const& caption, std::function<void(MStringT<60> const& path)> chosen);
    // The controls of one element of the definition; throws MException.
    void LoadElement(MXmlItem& element);
    // The control of a numeric target, bound to its multiparameter (a knob
    // may follow the previous knob or slider, and a new knob or slider is
    // the next element's); nothing for a kind that has no such control.
    void LoadBoundElement(MXmlItem& element, MStringT<60> const& type, MStringT<60> const& target,
                          MVector2DT<int> position, MCustomControlWithFollow* previous);
    // A "tuner" element: a tuner view with its own tuners in the custom
    // data's slot "source" - 1 (replacing the view there and its item), its
    // strings from "notes", the note view alone with "polytuner" 0; its
    // item carries no scale pair. Throws MException.
    void LoadTunerElement(MXmlItem& element, MVector2DT<int> position, MVector2DT<int> size);
    // Deletes, under the custom data's lock, the slots' tuner views that are
    // this editor's children, so that they go once, before the editor's
    // other controls.
    void ReleaseTunerViews();
    // The analyzers and tuner views the current load made.
    std::int32_t analyzerViewCount = 0;

    // The button of a keyword target, whatever "type" says: the action
    // the keyword names on its click or change event; a keyword without an
    // action makes a plain switch, and "presets" makes nothing here.
    void LoadActionElement(MXmlItem& element, MStringT<60> const& target, MVector2DT<int> position);
    // A note button ("generatenote"): a momentary switch that plays tag 0's
    // note while it is held.
    void LoadNoteElement(MXmlItem& element, MStringT<60> const& target, MVector2DT<int> position);
    // A lock switch ("lock"): its multiparameters keep their values across
    // preset and state loads while it is on.
    void LoadLockElement(MXmlItem& element, MStringT<60> const& target, MVector2DT<int> position);
    // An analyzer view ("analyzer"): a new analyzer in slot "source" - 1
    // of the custom data, its settings decoded from the element's text, and
    // its plain display, transparent to the mouse. An analyzer already in
    // the slot goes with its views and their items.
    void LoadAnalyzerElement(MXmlItem& element, MVector2DT<int> position);

    // The knob or slider the element before made, which a knob with
    // "followprevctrl" follows; null after any other element.
    MCustomControlWithFollow* previousFollowable = nullptr;
    // The first load's size (scale set, background loaded).
    void SetInitialSize();

    // What Paint last drew into cache, and the part of it that is painted.
    MBitmap cache;
    MBitmap const* cachedVariant = nullptr;
    MVector2DT<int> cachedSize{0, 0};
    std::int32_t cachedRows = -1;
    MColor cachedColor{0, 0, 0, 0};
};
