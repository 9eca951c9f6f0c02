#pragma once

#include "graphs/MGraphEditor.h"
#include "graphs/axes/MAxisRenderer.h"

// One axis renderer for every level scale a meter offers: type 0 none,
// 1 and 2 percent (0..1, -1..1), 3 dB on a square-root scale, 4 to 6 dB
// (+-48, -80..0, -40..0), 7 to 9 loudness units (-18..9, -36..18, -54..27).
// The scale's own renderer is built the first time it is painted and kept.
// GUI thread.
class MAxisRendererLevelGeneralized : public MAxisRenderer
{
public:
    struct Setting
    {
        MGraphEditor::UnitCallback callback;
        double min, max;
    };
    static constexpr int TypeCount = 10;
    static Setting const Settings[TypeCount];

    MAxisRendererLevelGeneralized() = default;
    ~MAxisRendererLevelGeneralized();
    MAxisRendererLevelGeneralized(MAxisRendererLevelGeneralized const&) = delete;
    MAxisRendererLevelGeneralized& operator=(MAxisRendererLevelGeneralized const&) = delete;

    // The scale's renderer's layout; false, the result untouched, for a type
    // outside 1 to 9.
    bool Process(MDrawer& drawer, MRectT<int> const& rect, MOrientation::Enum orientation, Result& result,
                 Params& params, double start, double end, MStdFont::Enum font) override;
    // Gives the editor's Y axis (second: its second Y axis) this renderer,
    // the scale's range and read-out callback and turns the axis on; type 0
    // only turns the axis off.
    void UpdateEditor(MGraphEditor& editor, char second);
    // The scale's renderer, made on first use; null for type 0 or an
    // unknown type.
    MAxisRendererList* Renderer(int scale);

    MAxisRendererList* renderers[9] = {};
    int type = 0;
};
