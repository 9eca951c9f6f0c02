/*
 * Serves several level scales through one axis object by passing the layout on to a renderer
 * chosen by the current type. UpdateEditor copies the scale's range and callback from the Settings
 * table into the editor, while Process looks up the type anew each time. After a change of type
 * UpdateEditor must therefore run again, or the labels and the editor's range belong to different
 * scales.
 */
#include "graphs/MAxisRendererLevelGeneralized.h"

// Indexed by type, with row 0 standing for no scale. The decibel and loudness ranges of rows 4 to
// 9 are repeated in Renderer, so change both together.
MAxisRendererLevelGeneralized::Setting const MAxisRendererLevelGeneralized::Settings[TypeCount] = {
    {nullptr, 0, 1},
    {&MGraphEditor::PercentsUnitNameCallback, 0, 1},
    {&MGraphEditor::PercentsUnitNameCallback, -1, 1},
    {&MGraphEditor::VolumeUnitNameCallback, 0, 1},
    {&MGraphEditor::GainUnitNameCallback, -48, 48},
    {&MGraphEditor::GainUnitNameCallback, -80, 0},
    {&MGraphEditor::GainUnitNameCallback, -40, 0},
    {&MGraphEditor::VolumeLUUnitNameCallback, -18, 9},
    {&MGraphEditor::VolumeLUUnitNameCallback, -36, 18},
    {&MGraphEditor::VolumeLUUnitNameCallback, -54, 27}};

MAxisRendererLevelGeneralized::~MAxisRendererLevelGeneralized()
{
    for (MAxisRendererList*& renderer : renderers)
    {
        delete renderer;
        renderer = nullptr;
    }
}

MAxisRendererList* MAxisRendererLevelGeneralized::Renderer(int scale)
{
    if (scale < 1 || scale > 9)
        return nullptr;
    // Type 0 has no slot, so type 4 uses slot 3. The reference lets the assignments below store
    // the new renderer, which the destructor deletes.
    MAxisRendererList*& slot = renderers[scale - 1];
    if (slot != nullptr)
        return slot;
    auto values = [](double min, double max, int step, char const* unit)
    {
        auto* renderer = new MAxisRendererVolumedBValues;
        renderer->Initialize(min, max, step, MStringT<60>(unit));
        return renderer;
    };
    switch (scale)
    {
    case 1:
    case 2:
    {
        auto* percents = new MAxisRendererPercents;
        // The labels count in percent while the editor's range for these types is 0 to 1 or -1 to
        // 1.
        percents->Initialize(scale == 1 ? 0 : -100, 100, 20);
        slot = percents;
        break;
    }
    case 3:
        slot = new MAxisRendererVolumedB(0);
        break;
    case 4:
        slot = values(-48, 48, 6, "dB");
        break;
    case 5:
        slot = values(-80, 0, 10, "dB");
        break;
    case 6:
        slot = values(-40, 0, 10, "dB");
        break;
    case 7:
        slot = values(-18, 9, 3, "LU");
        break;
    case 8:
        slot = values(-36, 18, 6, "LU");
        break;
    // Only 9 gets here, as the check at the top has turned away everything outside 1 to 9.
    default:
        slot = values(-54, 27, 9, "LU");
        break;
    }
    return slot;
}

bool MAxisRendererLevelGeneralized::Process(MDrawer& drawer, MRectT<int> const& rect, MOrientation::Enum orientation,
                                            Result& result, Params& params, double start, double end,
                                            MStdFont::Enum font)
{
    MAxisRendererList* const renderer = Renderer(type);
    if (renderer == nullptr)
        return false;
    return renderer->Process(drawer, rect, orientation, result, params, start, end, font);
}

void MAxisRendererLevelGeneralized::UpdateEditor(MGraphEditor& editor, char second)
{
    MGraphEditor::Flag const axis = second ? MGraphEditor::AxisY2 : MGraphEditor::AxisY;
    if (type < 1 || type >= TypeCount)
    {
        // Only the flag changes; the editor keeps its previous axis renderer, range and callback.
        editor.SetFlag(axis, false);
        return;
    }
    Setting const& row = Settings[type];
    editor.SetFlag(axis, true);
    if (second)
    {
        // The editor receives this object itself, so it has to outlive the editor's use of the
        // axis.
        editor.y2Axis = this;
        editor.range2MinY = row.min;
        editor.range2MaxY = row.max;
        editor.SetY2UnitCallback(row.callback);
    }
    else
    {
        editor.yAxis = this;
        editor.rangeMinY = row.min;
        editor.rangeMaxY = row.max;
        editor.SetYUnitCallback(row.callback);
    }
}
