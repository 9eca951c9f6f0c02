// The envelope context window's commands that open windows of their own:
// CSV export and import, the expression evaluator and the audio level
// analyser. Their buttons join the curve commands after "Mirror Y"; until
// those windows exist AddToolButtons adds nothing and the handlers do
// nothing.
#include "events/MEvent.h"
#include "graphs/envelope/MEnvelopeGraphMenu.h"
#include "layouts/MLayout.h"

void MEnvelopeGraphMenu::AddToolButtons(MLayout&) {}

void MEnvelopeGraphMenu::OnExportCSV(MOnNotifyParams&) {}

void MEnvelopeGraphMenu::OnImportCSV(MOnNotifyParams&) {}

void MEnvelopeGraphMenu::OnExpression(MOnNotifyParams&) {}

void MEnvelopeGraphMenu::OnAnalyseAudio(MOnNotifyParams&) {}
