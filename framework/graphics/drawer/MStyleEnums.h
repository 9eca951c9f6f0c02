#pragma once

// The enumerations of what a drawer answers from its style (standard icons,
// bitmaps, fonts, colours and metrics), the state of the control being
// painted, and the placement of a content in its rectangle. Each named one
// is a struct holding Enum, Count, its keyword table Names (value order,
// ended by a null entry: the name of value v is Names[v]) and ParseString,
// which looks a text up without regard to case (ASCII letters, the whole
// text) and gives the enumeration's fallback for an empty or unknown text.
// Definitions, styles, rich text and contents read them by these names.
// Any thread.

template <int N>
class MStringT;

// The standard icons of a style, answered as coverage masks by
// MDrawer::GetIcon. Fallback 0 "left".
struct MStdIcon
{
    enum Enum : int
    {
        Left = 0,
        Right = 1,
        Up = 2,
        Down = 3,
        LeftThin = 4,
        RightThin = 5,
        UpThin = 6,
        DownThin = 7,
        RightTriangle = 8,
        LeftTriangle = 9,
        UpTriangle = 10,
        DownTriangle = 11,
        Add = 12,
        Delete = 13,
        Duplicate = 14,
        Report = 15,
        List = 16,
        Eye = 17,
        RotateLeft = 18,
        RotateRight = 19,
        Reorder = 20,
        Sort = 21,
        SortDown = 22,
        Minus = 23,
        Mul = 24,
        Div = 25,
        Close = 26,
        Maximize = 27,
        Unmaximize = 28,
        Minimize = 29,
        Help = 30,
        Collapse = 31,
        CollapseH = 32,
        FullScreen = 33,
        ShowPopup = 34,
        Load = 35,
        Save = 36,
        SaveAs = 37,
        Download = 38,
        Upload = 39,
        Export = 40,
        Import = 41,
        Directory = 42,
        DirectoryUp = 43,
        Drive = 44,
        Ok = 45,
        Cancel = 46,
        Enable = 47,
        Pencil = 48,
        Selector = 49,
        Eraser = 50,
        Hand = 51,
        Aim = 52,
        Arrow = 53,
        Undo = 54,
        Redo = 55,
        SnapHorizontal = 56,
        SnapVertical = 57,
        Grid = 58,
        FadeOut = 59,
        FadeIn = 60,
        Lock = 61,
        Unlock = 62,
        ClipboardCopy = 63,
        ClipboardPaste = 64,
        Play = 65,
        Mute = 66,
        Pause = 67,
        Record = 68,
        Start = 69,
        Stop = 70,
        Repeat = 71,
        RewindLeft = 72,
        RewindRight = 73,
        NextSong = 74,
        PrevSong = 75,
        Input = 76,
        SideChain = 77,
        Output = 78,
        InvertPhase = 79,
        Panic = 80,
        Sound = 81,
        ZoomIn = 82,
        ZoomOut = 83,
        ZoomDefault = 84,
        Parallel = 85,
        Serial = 86,
        Swap = 87,
        Feedback = 88,
        Bullet1 = 89,
        Bullet2 = 90,
        Bullet3 = 91,
        CheckBoxOff = 92,
        CheckBoxOn = 93,
        CheckBoxGrayed = 94,
        Www = 95,
        Mail = 96,
        Message = 97,
        Phone = 98,
        Video = 99,
        Audio = 100,
        Midi = 101,
        Facebook = 102,
        Twitter = 103,
        YouTube = 104,
        ThumbUp = 105,
        ThumbDown = 106,
        StarFull = 107,
        StarEmpty = 108,
        HeartFull = 109,
        HeartEmpty = 110,
        Presets = 111,
        Randomize = 112,
        Process = 113,
        Settings = 114,
        Menu = 115,
        Reset = 116,
        Meters = 117,
        MeterVU = 118,
        Analyse = 119,
        Normalize = 120,
        Search = 121,
        DragNDrop = 122,
        Keyboard = 123,
        Tap = 124,
        Eq = 125,
        Graph = 126,
        Clock = 127,
        Layout = 128,
        Morphing = 129,
        Network = 130,
        Link = 131,
        Bypass = 132,
        User = 133,
        Signal = 134,
        Pin = 135,
        Bell = 136,
        StepSequencer = 137,
        Count = 138
    };
    static char const* const Names[Count + 1];
    static Enum ParseString(MStringT<60> const& text);
};

// The standard message bitmaps of a style (MDrawer::GetBitmap): "yes",
// "no", "notice", "question", "exclamation". Fallback 0 "yes".
struct MStdBitmap
{
    enum Enum : int
    {
        Yes = 0,
        No = 1,
        Notice = 2,
        Question = 3,
        Exclamation = 4,
        Count = 5
    };
    static char const* const Names[Count + 1];
    static Enum ParseString(MStringT<60> const& text);
};

// The standard fonts of a style (MDrawer::GetFont): "normal", "bold",
// "italic", "small", "large1" .. "large4". ControlFont (-1, no name) asks
// for the font of the control being painted (the normal font without a
// control). Fallback 0 "normal".
struct MStdFont
{
    enum Enum : int
    {
        ControlFont = -1,
        Normal = 0,
        Bold = 1,
        Italic = 2,
        Small = 3,
        Large1 = 4,
        Large2 = 5,
        Large3 = 6,
        Large4 = 7,
        Count = 8
    };
    static char const* const Names[Count + 1];
    static Enum ParseString(MStringT<60> const& text);
};

// The standard colours of a style for the control being painted and its
// state (MDrawer::GetColor): "text", "shape", "red", "green", "blue".
// Fallback 1 "shape".
struct MStdColor
{
    enum Enum : int
    {
        Text = 0,
        Shape = 1,
        Red = 2,
        Green = 3,
        Blue = 4,
        Count = 5
    };
    static char const* const Names[Count + 1];
    static Enum ParseString(MStringT<60> const& text);
};

// The standard sizes and settings of a style (MDrawer::GetMetrics), each a
// signed 32-bit value; the names are the enumerators' own. Fallback 0
// "XSpaceInMContent".
struct MStyleMetrics
{
    enum Enum : int
    {
        XSpaceInMContent = 0,
        YSpaceInMContent = 1,
        XBorderInMContent = 2,
        YBorderInMContent = 3,
        DefLayoutSpace = 4,
        DefGridLayoutSpace = 5,
        ScrollerLayoutSpace = 6,
        LabelSpace = 7,
        DefaultListBoxItemHeight = 8,
        ListBoxItemCheckBoxSize = 9,
        DefaultTreeItemHeight = 10,
        TreeItemCheckBoxSize = 11,
        TabSetLeftSize = 12,
        TabSetRightSize = 13,
        TabSetOverlapSize = 14,
        MenuBarLeftSize = 15,
        MenuBarRightSize = 16,
        MenuBarOverlapSize = 17,
        MaxStdIconSizeX = 18,
        MaxStdIconSizeY = 19,
        MaxStdBitmapSizeX = 20,
        MaxStdBitmapSizeY = 21,
        HSplitterSize = 22,
        VSplitterSize = 23,
        WindowBorderSizeX = 24,
        WindowBorderSizeY = 25,
        NoColor2ForTextAndShapes = 26,
        AutoColorInvertLimit = 27,
        AutoColorInvertPhysical = 28,
        BarMeterLineSize = 29,
        BarMeterAlpha = 30,
        BarMeterBackgroundAlpha = 31,
        BarMeterColorize = 32,
        BarMeterMinLightness = 33,
        SelectorGradient = 34,
        SelectorAlpha = 35,
        ValueButtonAlpha = 36,
        ValueButtonColorize = 37,
        GraphGridAlpha = 38,
        GraphGridSmallAlpha = 39,
        GraphUnitsAlpha = 40,
        PointGraphAlpha = 41,
        PointGraphAxisAlpha = 42,
        UnitAlphaValueButton = 43,
        UnitAlphaSwitcher = 44,
        UnitAlphaTracker = 45,
        UnitAlphaProgressBar = 46,
        UnitColorizeValueButton = 47,
        UnitColorizeSwitcher = 48,
        UnitColorizeTracker = 49,
        Count = 50
    };
    static char const* const Names[Count + 1];
    static Enum ParseString(MStringT<60> const& text);
};

// The state in which a control is drawn, handed unchanged between control,
// drawer and style: one byte of these bit values.
struct MControlState
{
    using Set = unsigned char;
    enum Enum : int
    {
        // The control and the ancestors it inherits enabling from are
        // enabled.
        Enabled = 1,
        // The control is its window's focus control.
        Focused = 2,
        // The pointer is over a control that shows highlighting.
        Highlighted = 4,
        // The control is being pressed.
        Pressed = 8
    };
};

// Where a box sits inside a larger rectangle: one byte, the low two bits
// the horizontal part (0 centre, 1 left, 2 right), the next two the
// vertical part (0 centre, 4 top, 8 bottom). Each of the 11 values has its
// name, "horizontal,vertical"; the positions 3 and 7, where the horizontal
// part would be 3, hold the names "yyy" and "xxx", which mean nothing.
// Fallback 0 "center,center".
struct MAlignment
{
    using Set = unsigned char;
    enum Enum : int
    {
        Center = 0,
        Left = 1,
        Right = 2,
        Top = 4,
        Bottom = 8,
        Count = 11
    };
    static char const* const Names[Count + 1];
    static Set ParseString(MStringT<60> const& text);
};
