/*
 * Turns a typed formula in x into envelope points and applies them while the user is still typing.
 * Edits of the text and turns of the count knob end in one handler, which evaluates the formula
 * over the envelope's X range, replaces the points and sets the changed flag. Run opens the window
 * through MEnvelopeGraphTools::RunModal, which reads that flag when the window closes to decide
 * whether the caller is told.
 */
#include "graphs/envelope/MExpressionEvaluator.h"
#include "controls/MControlBuilding.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include "common/MExpression.h"
#include "content/MContent.h"
#include "controls/MKnob.h"
#include "controls/MPanel.h"
#include "graphs/MGraphEditor.h"
#include "graphs/envelope/MEnvelopeGraph.h"
#include "graphs/envelope/MEnvelopeGraphTools.h"
#include "runtime/MException.h"
#include "text/MCharFilter.h"

MExpressionEvaluator::MExpressionEvaluator(MControl& parent, MEnvelopeGraph& theGraph)
    : MEditTextDialog(parent, MStringT<60>("GraphExpression"), MStringT<60>("Expression evaluator"), MStringT<60>(), 1,
                      MCharFilter::All, 0, MEditTextDialog::SingleLine, 0),
      countValue(MTypeStorage<int, int>(&count), MinimumCount, MaximumCount), graph(theGraph)
{
    countValue.SetKey("value");
    countValue.SetDefaultValue(DefaultCount);
    countValue.OnRangeChanged();
    countValue.SetInc(1);
    countValue.SetMaxInc(10);
    countKnob = MControlBuilding::CreateLabelKnob(
        *CustomArea, MContent("Number of points", MSet<char>(MEnvelopeGraphTools::TextFlags)), MStringT<60>("Count"),
        &countValue, 0);
    // The handler depends on both the text and the count, so all three events lead to it and the
    // curve is rebuilt in full each time.
    OnChange.Add(this, &MExpressionEvaluator::OnExpressionChange);
    OnText.Add(this, &MExpressionEvaluator::OnExpressionChange);
    countKnob->OnChange.Add(this, &MExpressionEvaluator::OnExpressionChange);
}

MExpressionEvaluator::~MExpressionEvaluator() = default;

bool MExpressionEvaluator::BuildPoints(MStringT<60> const& text, int pointCount, MEnvelopeCSV::Range const& range,
                                       std::vector<MEnvelopeCSV::Point>& points)
{
    using Expression = MExpressionT<double>;
    Expression::Parameters parameters;
    // x points at the variable's storage inside parameters; writing through it changes what the
    // parsed tree sees at its next Get.
    double* const x = parameters.AddVariable(MStringT<60>("x"), 0.0);
    std::unique_ptr<Expression::Item> tree;
    try
    {
        tree.reset(Expression::Parse(text, parameters));
    }
    catch (MException const&)
    {
        // An early false leaves points untouched, since the list is cleared only after a
        // successful parse.
        return false;
    }
    if (tree == nullptr)
        return false;
    int const n = std::clamp(pointCount, MinimumCount, MaximumCount);
    // n points span n - 1 intervals, so both ends of the range are sampled: 5 points over 0 .. 1
    // stand at 0, 0.25, 0.5, 0.75 and 1.
    double const step = (range.maxX - range.minX) * (1.0 / (n - 1));
    points.clear();
    points.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
    {
        double const position = i * step + range.minX;
        *x = position;
        double const value = tree->Get(parameters);
        // A NaN would pass any clamp and break the sort: no point for it.
        if (std::isnan(value))
            continue;
        // Infinite results are cut to the range too: in 0 .. 1, positive infinity becomes 1.
        // Because NaN results are skipped, the list may be shorter than n, or even empty, with
        // true still returned.
        points.push_back({position, std::max(range.minY, std::min(range.maxY, value))});
    }
    return true;
}

void MExpressionEvaluator::OnExpressionChange(MOnNotifyParams&)
{
    MEnvelope* const envelope = graph.GetEnvelope();
    if (envelope == nullptr)
        return;
    try
    {
        std::vector<MEnvelopeCSV::Point> points;
        if (!BuildPoints(GetText(), count, MEnvelopeCSV::GetRange(*envelope), points))
            return;
        MEnvelopeCSV::Apply(*envelope, points, true);
        // Set only after Apply has returned, so an attempt that throws does not count as a change.
        // It is not reset here, so one success is enough for the whole run.
        changed = true;
        if (graph.editor != nullptr)
            graph.editor->Invalidate();
    }
    catch (MException const&)
    {
        // An unfinished formula or a busy lock: the last curve stays.
    }
}

bool MExpressionEvaluator::Run(MControl& parent, MEnvelopeGraph& graph, MControl* forward,
                               std::function<void()> onChanged)
{
    return MEnvelopeGraphTools::RunModal<MExpressionEvaluator>(
        parent,
        [&]
        {
            // Built inside the callback so that an MException from the constructor is caught and
            // shown by RunModal, which then returns false.
            auto window = std::make_unique<MExpressionEvaluator>(parent, graph);
            if (forward != nullptr)
                window->OnChange.Add(forward, &MControl::OnChangeForward);
            return window;
        },
        std::move(onChanged));
}
