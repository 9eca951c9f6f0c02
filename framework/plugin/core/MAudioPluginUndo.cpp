// The settings snapshots of MAudioPluginBase's undo history that state
// loads record and reset.

#include <memory>

#include "core/MAudioPluginBase.h"
#include "parameters/MParameter.h"
#include "runtime/MException.h"
#include "xml/MXmlStore.h"

namespace
{
constexpr int UndoCapacity = 32;
}

void MAudioPluginBase::UndoStoreSettings(char keepDuplicate)
{
    MCatchAll("MAudioPluginBase::UndoStoreSettings",
              [&]
              {
                  auto item = std::make_unique<MUndoItem>(UndoSettings);
                  {
                      MXmlStore store(item->settings, true);
                      Store(store);
                  }
                  // A new step ends what could be redone.
                  if (undoPosition >= 0 && undoPosition < undoHistory.GetCount())
                      undoHistory.DeleteAllFrom(undoPosition);
                  int const count = undoHistory.GetCount();
                  if (!keepDuplicate && count > 0 && undoHistory[count - 1]->type == UndoSettings &&
                      undoHistory[count - 1]->settings.CompareTheEntireXML(item->settings) == 0)
                      return;
                  undoHistory.Add(item.release());
                  while (undoHistory.GetCount() > UndoCapacity)
                      undoHistory.Delete(0);
                  undoPosition = undoHistory.GetCount();
                  openUndoGroup = nullptr;
                  lastEditTime = 0;
                  for (int i = 0; i < automation.GetCount(); ++i)
                      automation[i].lastSentValue = automation[i].parameter->GetParameterEdited();
              });
}

void MAudioPluginBase::ResetUndo()
{
    undoHistory.Clear(false, true);
    undoPosition = 0;
    openUndoGroup = nullptr;
}
