// MAudioPluginBase's undo history: parameter edits recorded in groups,
// settings snapshots, and the steps back and forward through them.

#include <cmath>
#include <memory>

#include "MPluginServices.h"
#include "core/MAudioPluginBase.h"
#include "core/MAudioPluginInterface.h"
#include "parameters/MParameter.h"
#include "runtime/MException.h"
#include "xml/MXmlStore.h"

namespace MAudioPluginUndoRules
{
// An open group takes further edits while the last one is younger than this.
constexpr std::int64_t GroupLifetime = 2000;
// Edits of other parameters join the open group within this time.
constexpr std::int64_t JoinTime = 200;
// A carried-over entry whose parameter has moved at least this far from it
// records the parameter's present value.
constexpr double CarryTolerance = 1e-6;

// Switches recording off for its life and back on afterwards.
class RecordingPause
{
public:
    // Recording is set back to 1 whatever it was before, so a pause may only be made while
    // recording is on. UndoLoad returns first when it is off, and two pauses must not nest,
    // because the inner one would end the outer.
    explicit RecordingPause(std::uint8_t& theSwitch) : recording(theSwitch) { recording = 0; }
    ~RecordingPause() { recording = 1; }
    RecordingPause(RecordingPause const&) = delete;
    RecordingPause& operator=(RecordingPause const&) = delete;

private:
    std::uint8_t& recording;
};
} // namespace MAudioPluginUndoRules

// Sorts an edit into the open group or a new one by the time since the last edit. Take parameter 3
// edited at 10000 ms, opening a group. Parameter 5 at 10150 joins it (150 < 200), parameter 3 at
// 11900 is already held (1750 < 2000), and parameter 7 at 12200 starts a new group because 300 ms
// is too late to join.
void MAudioPluginBase::UndoStore(int index, double value)
{
    MCatchAll("MAudioPluginBase::UndoStore",
              [&]
              {
                  if (!undoEnabled)
                      return;
                  std::int64_t const now = MPluginMilliseconds();
                  bool startGroup = true;
                  if (openUndoGroup != nullptr && now - lastEditTime < MAudioPluginUndoRules::GroupLifetime)
                  {
                      bool held = false;
                      for (MUndoItem::Value const& entry : openUndoGroup->values)
                          held = held || entry.index == index;
                      // A parameter already in the group adds nothing: its first entry is the
                      // value to go back to, and a later one would stop Undo halfway through the
                      // movement.
                      if (held)
                          startGroup = false;
                      else if (now - lastEditTime < MAudioPluginUndoRules::JoinTime)
                      {
                          openUndoGroup->values.Add({index, value});
                          startGroup = false;
                      }
                  }
                  if (startGroup)
                  {
                      auto group = std::make_unique<MUndoItem>(UndoParameterValues);
                      // The step now loaded keeps what it restores: an entry
                      // of this parameter takes the value before this edit,
                      // every other parameter that moved since takes its
                      // present value.
                      bool carried = false;
                      int const position = undoHistory.GetPosition();
                      int const count = undoHistory.GetCount();
                      // Positions count from 1, so the loaded step is at position - 1. The first
                      // step of a longer history is left out, the same case in which Undo has
                      // nowhere to go. Settings steps are left out because they hold no parameter
                      // entries to carry over.
                      if ((position > 1 || (position == 1 && count == 1)) && position <= count &&
                          undoHistory[position - 1]->type == UndoParameterValues)
                          for (MUndoItem::Value const& entry : undoHistory[position - 1]->values)
                          {
                              if (entry.index == index)
                              {
                                  group->values.Add({index, value});
                                  carried = true;
                              }
                              else if (entry.index >= 0 && entry.index < automation.GetCount() &&
                                       automation[entry.index].parameter != nullptr)
                              {
                                  double const present = automation[entry.index].parameter->GetParameterEdited();
                                  // A parameter that still has the loaded entry's value needs no
                                  // entry in the new group: 0.5 against 0.5000001 is skipped, 0.5
                                  // against 0.51 is recorded as 0.51.
                                  if (std::fabs(present - entry.value) >= MAudioPluginUndoRules::CarryTolerance)
                                      group->values.Add({entry.index, present});
                              }
                          }
                      // The loop above has already added this parameter if the loaded step held
                      // it, so adding it here too would give the group two entries for one index.
                      if (!carried)
                          group->values.Add({index, value});
                      // Taken before release() empties the unique_ptr. The history takes over the
                      // group, and openUndoGroup only borrows it so that later edits can be added.
                      MUndoItem* const added = group.get();
                      if (undoHistory.AddUndo(group.release(), false, UndoCapacity))
                          openUndoGroup = added;
                  }
                  // Renewed by every recorded edit, even one that added no entry, so a long drag
                  // stays one group as long as its pauses are under GroupLifetime.
                  lastEditTime = now;
                  UpdateUndoButtons();
              });
}

// Records the whole settings as one step, through the same Store that UndoLoad later uses to read
// them. keepDuplicate is passed on inverted, as the flag that AddUndo takes.
void MAudioPluginBase::UndoStoreSettings(char keepDuplicate)
{
    MCatchAll("MAudioPluginBase::UndoStoreSettings",
              [&]
              {
                  if (!undoEnabled)
                      return;
                  // The unique_ptr owns the item until release(), so it is freed if Store throws.
                  // The inner block ends the MXmlStore, which works on item->settings, before the
                  // item is handed on.
                  auto item = std::make_unique<MUndoItem>(UndoSettings);
                  {
                      MXmlStore store(item->settings, true);
                      Store(store);
                  }
                  undoHistory.AddUndo(item.release(), !keepDuplicate, UndoCapacity);
                  // Closes the open group. Otherwise an edit shortly afterwards would join a group
                  // that lies before this snapshot.
                  openUndoGroup = nullptr;
                  lastEditTime = 0;
                  UpdateUndoButtons();
                  for (int i = 0; i < automation.GetCount(); ++i)
                      if (automation[i].parameter != nullptr)
                          automation[i].SetLastSent(automation[i].parameter->GetParameterEdited());
              });
}

// Steps back. At the newest step the present state is recorded first, since the history holds only
// the states before the edits and Redo would have nothing to return to. The kind of that record
// follows the loaded step: parameter values for a parameter step, full settings for a settings
// step.
void MAudioPluginBase::Undo()
{
    MCatchAll("MAudioPluginBase::Undo",
              [&]
              {
                  if (!undoEnabled)
                      return;
                  int const count = undoHistory.GetCount();
                  int const position = undoHistory.GetPosition();
                  // With one step of one, Undo goes on, because the present state is about to be
                  // added behind it. At position 1 of 3 it is already at the oldest step.
                  if (count == 0 || (position == 1 && count > 1))
                      return;
                  if (position == count)
                  {
                      // The present state, for Redo to come back to.
                      MUndoItem const& loaded = *undoHistory[position - 1];
                      if (loaded.type == UndoParameterValues)
                      {
                          auto present = std::make_unique<MUndoItem>(UndoParameterValues);
                          for (MUndoItem::Value const& entry : loaded.values)
                          {
                              // An entry without a parameter keeps 0.0 as a placeholder, which
                              // UndoLoad skips by the same index and null checks.
                              double ratio = 0.0;
                              if (entry.index >= 0 && entry.index < automation.GetCount() &&
                                  automation[entry.index].parameter != nullptr)
                                  ratio = automation[entry.index].parameter->GetParameterEdited();
                              present->values.Add({entry.index, ratio});
                          }
                          undoHistory.AddUndo(present.release(), true, UndoCapacity);
                      }
                      else
                          UndoStoreSettings(1);
                  }
                  UndoLoad(undoHistory.Undo());
                  // An edit made after the step back must open its own group rather than extend
                  // one recorded before it. Redo does the same.
                  openUndoGroup = nullptr;
                  lastEditTime = 0;
                  UpdateUndoButtons();
              });
}

void MAudioPluginBase::Redo()
{
    MCatchAll("MAudioPluginBase::Redo",
              [&]
              {
                  if (!undoEnabled || undoHistory.GetPosition() >= undoHistory.GetCount())
                      return;
                  UndoLoad(undoHistory.Redo());
                  openUndoGroup = nullptr;
                  lastEditTime = 0;
                  UpdateUndoButtons();
              });
}

// Puts a step's state back, either entry by entry or as whole settings. Undo and Redo both come
// through here.
void MAudioPluginBase::UndoLoad(MUndoItem& item)
{
    if (!undoEnabled)
        return;
    // While this lives, UndoStore and UndoStoreSettings return at once, so the changes made by
    // loading are not recorded as new edits.
    MAudioPluginUndoRules::RecordingPause const pause(undoEnabled);
    if (item.type == UndoParameterValues)
    {
        for (MUndoItem::Value const& entry : item.values)
        {
            if (entry.index < 0 || entry.index >= automation.GetCount() || automation[entry.index].parameter == nullptr)
                continue;
            automation[entry.index].SetLastSent(entry.value);
            SetEditedAtOnce(entry.index, entry.value);
            // Entries at or past GetParameterCount() are still set in the plugin, but the host is
            // not told of them.
            if (hostInterface != nullptr && entry.index < GetParameterCount())
                hostInterface->SendAutomation(entry.index, entry.value);
        }
        return;
    }
    // Loads like a preset: no global settings, the parameter lock kept.
    item.settings.SetPresetMark(true);
    {
        // Processing lock before automation lock, the order Full_ProcessVoice uses too; keep it
        // the same in both, as opposite orders can deadlock. The block releases both before
        // LoadUpdateGUI runs.
        MLockerT<1> processing(GetProcessingLock());
        MLockerT<1> automationLock(GetAutomationLock());
        MXmlStore store(item.settings, false);
        Store(store);
    }
    LoadUpdateGUI();
}

void MAudioPluginBase::ResetUndo()
{
    // openUndoGroup points into the history, so it must be cleared along with it. Otherwise the
    // next UndoStore could search a group that is no longer there.
    undoHistory.Reset();
    openUndoGroup = nullptr;
}

// Undo is enabled under the same condition that lets Undo act. At 1 of 1 only undo is on, at 1 of
// 3 only redo, at 2 of 3 both, and at 3 of 3 only undo.
void MAudioPluginBase::UpdateUndoButtons()
{
    MEditorServices* const editorServices = MEditorServices::Installed.Get();
    if (editorServices == nullptr)
        return;
    int const count = undoHistory.GetCount();
    int const position = undoHistory.GetPosition();
    if (undoButton != nullptr)
        editorServices->SetControlEnabled(*undoButton, position > 1 || (position == 1 && count == 1));
    if (redoButton != nullptr)
        editorServices->SetControlEnabled(*redoButton, position < count);
}
