#pragma once

#include "containers/MVector2D.h"
#include "core/MControl.h"

class MGraph;
class MGraphEditor;
class MX11TestDisplay;
class MX11TestGui;

// A window of 320 x 300 with a graph editor at (10, 10) whose field is 101
// x 101 pixels (one pixel is 0.01 of a full view), the graph added, shown
// on the test display: the place for XTest gestures on a graph. Main
// thread; the graph outlives it.
class MX11GraphEditorWindow
{
public:
    MX11GraphEditorWindow(MX11TestGui& gui, MX11TestDisplay& display, MGraph& graph, char const* title);
    MX11GraphEditorWindow(MX11GraphEditorWindow const&) = delete;
    MX11GraphEditorWindow& operator=(MX11GraphEditorWindow const&) = delete;

    // Whether the field came out 101 pixels square and the window's view is
    // mapped.
    bool Ready() const { return ready; }
    MControl window;
    MGraphEditor& editor;
    // The top-left corner of the window's view on the root window.
    MVector2DT<int> origin{-1, -1};

private:
    bool ready = false;
};
