// The envelope context window's commands that open windows of their own:
// CSV export and import, the expression evaluator and the audio level
// analyser. Their buttons join the curve commands after "Mirror Y". Each
// that rebuilds the points takes the window's items anew: they pointed into
// the points that are gone.
#include "events/MEvent.h"
#include "graphs/envelope/MEnvelopeCSV.h"
#include "graphs/envelope/MEnvelopeGraphMenu.h"
#include "graphs/envelope/MEnvelopeGraphTools.h"
#include "graphs/envelope/MExpressionEvaluator.h"
#include "graphs/envelope/MSampleLevelAnalyzer.h"
#include "layouts/MLayout.h"

void MEnvelopeGraphMenu::AddToolButtons(MLayout& group)
{
    MEnvelopeGraphTools::AddButtons(*this, group, this, &MEnvelopeGraphMenu::OnExportCSV,
                                    &MEnvelopeGraphMenu::OnImportCSV, &MEnvelopeGraphMenu::OnExpression,
                                    &MEnvelopeGraphMenu::OnAnalyseAudio);
}

void MEnvelopeGraphMenu::OnExportCSV(MOnNotifyParams&)
{
    if (envelope != nullptr)
        MEnvelopeCSV::Export(*this, *envelope);
}

void MEnvelopeGraphMenu::OnImportCSV(MOnNotifyParams&)
{
    // Each answer comes when its window closes (inside a host after this
    // handler has returned); the runs end with this window.
    if (envelope != nullptr)
        MEnvelopeCSV::Import(*this, *envelope, &editor, [this] { RefillItems(); });
}

void MEnvelopeGraphMenu::OnExpression(MOnNotifyParams&)
{
    if (envelope != nullptr)
        MExpressionEvaluator::Run(*this, graph, this, [this] { TakeRebuiltPoints(); });
}

void MEnvelopeGraphMenu::OnAnalyseAudio(MOnNotifyParams&)
{
    if (envelope != nullptr)
        MSampleLevelAnalyzer::Run(*this, graph, [this] { TakeRebuiltPoints(); });
}

void MEnvelopeGraphMenu::TakeRebuiltPoints()
{
    RefillItems();
    editor.Invalidate();
}
