#pragma once

#include <cmath>
#include <cstdint>

#include "color/MColor.h"
#include "containers/MVector2D.h"
#include "drawer/MDrawer.h"
#include "events/MEvent.h"
#include "geometry/MLineParams.h"
#include "graphs/MGraph.h"
#include "graphs/MGraphEditor.h"

// Up to N vertical lines across an editor's field at X positions (the
// editor's X units: its X range) that the owner supplies, each with
// fading side lines: a side line k pixels away has the colour's alpha
// divided by k + 1. A position lives inline (positions) or in an outside
// variable (positionPtrs, null for inline). It only draws; onPaint runs
// first on every paint so that the owner may move the positions. Main
// thread; the positions are read once a paint, without a lock.
template <int N>
class MLineGraphIndicatorVertical : public MGraph
{
public:
    void Paint(MGraphEditor& editor, MDrawer& drawer) override
    {
        MOnNotifyParams params(nullptr, &editor, 0);
        onPaint.ExecuteImmediately(params);
        MColor const col = GetColorValue(editor, drawer);
        double const left = editor.field.x1, right = editor.field.x2;
        double const top = editor.field.y1, bottom = editor.field.y2;
        double const span = editor.rangeMaxX - editor.rangeMinX;
        double const xmin = editor.rangeMinX + editor.viewMinX * span;
        double const xmax = editor.rangeMinX + editor.viewMaxX * span;
        // An empty visible range has no pixel for any position.
        if (!(xmax > xmin))
            return;
        MLineParams main;
        main.Color = col;
        main.Width = thickLine ? drawer.ConvertStandardX(3) : 1;
        int const n = count < N ? count : N;
        for (int i = 0; i < n; ++i)
        {
            double const x = positionPtrs[i] != nullptr ? *positionPtrs[i] : positions[i];
            if (!(x >= xmin && x <= xmax))
                continue;
            double const px = (x - xmin) * (right - left) * (1.0 / (xmax - xmin)) + left;
            if (pixelAligned)
            {
                int const ix = int(std::nearbyint(px));
                drawer.Line(MVector2DT<int>{ix, int(top)}, MVector2DT<int>{ix, int(bottom)}, main);
                Sides(fadeLeft[i], -1, col,
                      [&](int k, MLineParams const& side) {
                          drawer.Line(MVector2DT<int>{ix + k, int(top)}, MVector2DT<int>{ix + k, int(bottom)}, side);
                      });
                Sides(fadeRight[i], 1, col,
                      [&](int k, MLineParams const& side) {
                          drawer.Line(MVector2DT<int>{ix + k, int(top)}, MVector2DT<int>{ix + k, int(bottom)}, side);
                      });
            }
            else
            {
                drawer.LineF(MVector2DT<double>{px, top}, MVector2DT<double>{px, bottom}, main);
                auto sideF = [&](int k, MLineParams const& side)
                {
                    drawer.LineF(MVector2DT<double>{px + k, top}, MVector2DT<double>{px + k, bottom}, side);
                };
                Sides(fadeLeft[i], -1, col, sideF);
                Sides(fadeRight[i], 1, col, sideF);
            }
        }
    }

    double positions[N] = {};
    double* positionPtrs[N] = {};
    int fadeLeft[N] = {};
    int fadeRight[N] = {};
    int count = 0;
    MEvent<MOnNotifyParams, MHandlerNoAdditionals> onPaint;
    bool pixelAligned = false;
    bool thickLine = false;

private:
    // The side lines k = 1 .. fade - 1 on one side (direction -1 or 1).
    template <class Draw>
    static void Sides(int fade, int direction, MColor col, Draw&& draw)
    {
        for (int k = 1; k < fade; ++k)
        {
            MLineParams side;
            side.Color = col;
            side.Color.A = std::uint8_t(col.A / (k + 1));
            side.Width = 1;
            draw(direction * k, side);
        }
    }
};
