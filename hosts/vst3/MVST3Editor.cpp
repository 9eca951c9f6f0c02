/*
 * Implements the X11 editor view that a host embeds, together with the adapter's part in creating
 * it, resizing it and opening a parameter's context menu. The view owns no plug-in state: it
 * reaches the window through its adapter pointer, which turns null once the adapter cuts it off,
 * so calls test that first. Work on the window runs under a DepthScope, with a result preset to
 * failure that the guarded body raises once it has succeeded. Host and control units differ, and
 * sizes and positions pass through MEditorSize where they cross between the two. The host's run
 * loop is joined at the end of attached and left on removal, on loss of the frame, on cut-off and
 * on destruction.
 */
#include "vst3/MVST3Editor.h"

#include <algorithm>
#include <cstring>

#include "MEditorSize.h"
#include "MForwardedKey.h"
#include "core/MAudioPlugin.h"
#include "core/MControl.h"
#include "core/MWindows.h"
#include "events/MSystemEventParams.h"
#include "parameters/MParameter.h"
#include "runtime/MException.h"
#include "vst3/MVST3PluginFactory.h"
#include "vst3/MVST3RunLoop.h"
#include "windowsystem/MWindowSystemX11.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace MVST3EditorDetail
{
// The one accepted window type is X11 embedding; the question of support and attached itself both
// use this test, so they cannot disagree.
bool IsX11Type(FIDString type)
{
    return type != nullptr && std::strcmp(type, kPlatformTypeX11EmbedWindowID) == 0;
}

// The host's run loop: the frame's, else the one of the factory's host
// context; borrowed.
Linux::IRunLoop* HostLoop(IPlugFrame* frame)
{
    if (frame != nullptr)
    {
        Linux::IRunLoop* loop = nullptr;
        if (frame->queryInterface(Linux::IRunLoop::iid, reinterpret_cast<void**>(&loop)) == kResultOk &&
            loop != nullptr)
        {
            // queryInterface added a reference. It is given back at once, so the caller holds a
            // borrowed pointer that is good only while the frame keeps its loop alive.
            loop->release();
            return loop;
        }
    }
    // Reached with no frame, or with a frame that does not offer a run loop itself.
    return MVST3PluginFactory::GetHostRunLoop();
}

// A menu item's name: at most 127 units and a zero.
void MenuName(MStringT<60> const& text, String128 target)
{
    // String128 holds 128 units, so index 127 is the last one the closing zero may take. A text of
    // 5 units puts the zero at index 5; one of 200 would be cut to indices 0 to 126.
    int const n = std::min(text.GetLength(), 127);
    for (int i = 0; i < n; ++i)
        target[i] = static_cast<char16>(static_cast<char16_t>(text[i]));
    target[n] = 0;
}
} // namespace MVST3EditorDetail

MAudioPluginVST3Adapter::MEditor::MEditor(MAudioPluginVST3Adapter& owner) : adapter(&owner)
{
    owner.RegisterView(*this);
}

MAudioPluginVST3Adapter::MEditor::~MEditor()
{
    // The loop is left before anything else, so it cannot call into a view that is being
    // destroyed. After a cut-off the adapter is null and there is nothing left to unregister from.
    LeaveHostLoop();
    if (adapter != nullptr)
        adapter->UnregisterView(*this);
}

void MAudioPluginVST3Adapter::MEditor::CutOffFromAdapter()
{
    LeaveHostLoop();
    // From here Window() gives null and the view's calls fail early instead of touching the
    // adapter.
    adapter = nullptr;
}

void MAudioPluginVST3Adapter::MEditor::LeaveHostLoop()
{
    // Reached from several places, at times more than once for the same view and also for one that
    // was never attached, so Detach has to accept a view it does not hold.
    MVST3EditorRunLoop::Detach(this);
}

// Null when the view is cut off, when there is no plug-in, or while its window is not created. A
// non-null result therefore also proves adapter and GetPlugin() non-null, which callers rely on
// without testing again.
MControl* MAudioPluginVST3Adapter::MEditor::Window() const
{
    MAudioPlugin* const plugin = adapter != nullptr ? adapter->GetPlugin() : nullptr;
    return plugin != nullptr ? plugin->pluginWindow : nullptr;
}

tresult PLUGIN_API MAudioPluginVST3Adapter::MEditor::queryInterface(TUID const iid, void** obj)
{
    if (obj == nullptr)
        return kInvalidArgument;
    // Each of these returns at once on a match, with a reference added for the caller and the
    // pointer cast to that interface's own base. Other identifiers go on to CPluginView.
    QUERY_INTERFACE(iid, obj, IParameterFinder::iid, IParameterFinder)
    QUERY_INTERFACE(iid, obj, IPlugView::iid, IPlugView)
    QUERY_INTERFACE(iid, obj, IPlugViewContentScaleSupport::iid, IPlugViewContentScaleSupport)
    return CPluginView::queryInterface(iid, obj);
}

bool MAudioPluginVST3Adapter::MEditor::isTypeOf(FClassID name, bool askBaseClass) const
{
    if (name == nullptr)
        return false;
    if (classIDsEqual(name, "MEditor"))
        return true;
    // Base classes are matched by name, so a change of base class needs a change here. With
    // askBaseClass false only "MEditor" itself matches.
    return askBaseClass && (classIDsEqual(name, "CPluginView") || classIDsEqual(name, "FObject"));
}

tresult PLUGIN_API MAudioPluginVST3Adapter::MEditor::isPlatformTypeSupported(FIDString type)
{
    return MVST3EditorDetail::IsX11Type(type) ? kResultTrue : kResultFalse;
}

tresult PLUGIN_API MAudioPluginVST3Adapter::MEditor::attached(void* parent, FIDString type)
{
    if (adapter == nullptr)
        return kResultFalse;
    MAudioPluginVST3Adapter& owner = *adapter;
    // Comes after the null test because the scope writes to the adapter's counters on entry and
    // again on exit.
    DepthScope depth(owner);
    MAudioPlugin* const plugin = owner.GetPlugin();
    if (plugin == nullptr || parent == nullptr || !MVST3EditorDetail::IsX11Type(type))
        return kResultFalse;
    bool raised = false;
    tresult result = kResultFalse;
    MCatchAll("MAudioPluginVST3Adapter::MEditor::attached",
              [&]
              {
                  // Leaving here keeps kResultFalse as the result, and raised stays false, so
                  // nothing is lowered below.
                  if (!plugin->CreatePluginWindow())
                      return;
                  // Requests the window makes while it is placed stay here.
                  if (owner.viewResizeDepth <= 0)
                  {
                      // A depth above 0 makes ChangeEditorSize refuse. Entered at 0, the depth is
                      // 1 during placement and 0 afterwards; entered at 1, it stays 1, because
                      // raised remembers whether this call did the raising.
                      ++owner.viewResizeDepth;
                      raised = true;
                  }
                  plugin->CreatePluginSystemWindow(false);
                  MControl& window = *plugin->pluginWindow;
                  // The host may have told its scale before any window existed;
                  // setContentScaleFactor kept it for this moment. It is applied once the system
                  // window is made and before the window is sized and shown.
                  if (contentScale > 0.0 && MWindows::EnableHDPI)
                      if (MX11WindowDescriptor* const d = MWindowSystemX11::GetDescriptor(window))
                          d->SetContentScale(contentScale);
                  window.SetSystemParent(parent, nullptr);
                  plugin->SetPluginWindowDisplayed(true);
                  plugin->ActualisePluginWindowSize(true);
                  window.Show();
                  attachedToHost = true;
                  // Joined last, so the host's loop starts driving the view when the window is
                  // already parented, sized and shown.
                  MVST3EditorRunLoop::Attach(this, MVST3EditorDetail::HostLoop(owner.plugFrame));
                  result = kResultOk;
              });
    if (raised)
        owner.viewResizeDepth = std::max(0, owner.viewResizeDepth - 1);
    return result;
}

tresult PLUGIN_API MAudioPluginVST3Adapter::MEditor::removed()
{
    // These two steps come before the adapter test, so a view that was already cut off is detached
    // as well.
    LeaveHostLoop();
    attachedToHost = false;
    if (adapter == nullptr)
        return kResultFalse;
    DepthScope depth(*adapter);
    MCatchAll("MAudioPluginVST3Adapter::MEditor::removed",
              [&]
              {
                  if (Window() != nullptr)
                      adapter->GetPlugin()->SetPluginWindowDisplayed(false);
              });
    return kResultFalse;
}

// Common path of key presses and releases; press tells them apart.
tresult MAudioPluginVST3Adapter::MEditor::ForwardKey(char16 key, int16 keyCode, int16 modifiers, bool press)
{
    MControl* const window = Window();
    if (window == nullptr)
        return kResultFalse;
    DepthScope depth(*adapter);
    bool taken = false;
    MCatchAll("MAudioPluginVST3Adapter::MEditor::onKey",
              [&]
              {
                  MX11WindowDescriptor* const d = MWindowSystemX11::GetDescriptor(*window);
                  std::uint32_t const keysym = MForwardedKey::Keysym(key, keyCode);
                  // A keysym of 0 means the key has no X11 counterpart here. The key then counts
                  // as not taken, and kResultFalse leaves it to the host.
                  if (d != nullptr && d->ViewObject != nullptr && keysym != 0)
                      taken = d->ViewObject->ProcessForwardedKey(keysym, MForwardedKey::Flags(modifiers), press);
              });
    return taken ? kResultTrue : kResultFalse;
}

tresult PLUGIN_API MAudioPluginVST3Adapter::MEditor::onKeyDown(char16 key, int16 keyCode, int16 modifiers)
{
    return ForwardKey(key, keyCode, modifiers, true);
}

tresult PLUGIN_API MAudioPluginVST3Adapter::MEditor::onKeyUp(char16 key, int16 keyCode, int16 modifiers)
{
    return ForwardKey(key, keyCode, modifiers, false);
}

tresult PLUGIN_API MAudioPluginVST3Adapter::MEditor::getSize(ViewRect* size)
{
    if (adapter == nullptr || size == nullptr)
        return kResultFalse;
    DepthScope depth(*adapter);
    tresult result = kResultFalse;
    MCatchAll("MAudioPluginVST3Adapter::MEditor::getSize",
              [&]
              {
                  MAudioPlugin* const plugin = adapter->GetPlugin();
                  // A host may ask for the size before it attaches the view, so the window is
                  // created here when needed. The rectangle starts at 0,0, which makes its right
                  // and bottom edges the width and height in host units.
                  if (plugin != nullptr && plugin->CreatePluginWindow())
                  {
                      MVector2DT<int> const host =
                          MEditorSize::Reported(MEditorSize::OfWindow(*plugin->pluginWindow), MEditorSize::HostFactor);
                      *size = ViewRect(0, 0, host.x, host.y);
                  }
                  result = kResultOk;
              });
    return result;
}

tresult PLUGIN_API MAudioPluginVST3Adapter::MEditor::onSize(ViewRect* newSize)
{
    MControl* const window = Window();
    if (window == nullptr || newSize == nullptr)
        return kResultFalse;
    MAudioPluginVST3Adapter& owner = *adapter;
    DepthScope depth(owner);
    // Window() was not null, so the plug-in exists and can be dereferenced.
    MAudioPlugin& plugin = *owner.GetPlugin();
    // A size that arrives while the window is not marked as displayed is ignored: neither the
    // window nor the stored settings change.
    if (!plugin.GetShared().windowDisplayed)
        return kResultFalse;
    MCatchAll("MAudioPluginVST3Adapter::MEditor::onSize",
              [&]
              {
                  MVector2DT<int> const size =
                      MEditorSize::ToControl({newSize->getWidth(), newSize->getHeight()}, MEditorSize::HostFactor);
                  // The host is resizing the view, on its own or answering
                  // the window's request: the window takes the size as it
                  // is and does not ask it back.
                  window->AcceptHostResize(size);
                  // Follows AcceptHostResize so that the settings are stored with the new size
                  // already in place.
                  plugin.StoreGUISettings();
                  window->Invalidate();
              });
    return kResultFalse;
}

tresult PLUGIN_API MAudioPluginVST3Adapter::MEditor::setFrame(IPlugFrame* frame)
{
    // The loop may have been borrowed from the frame the host is now taking back, so it is left
    // before the pointer is dropped.
    if (frame == nullptr)
        LeaveHostLoop();
    // The frame is kept in the adapter, where attached looks for a run loop and ChangeEditorSize
    // sends its requests.
    if (adapter != nullptr)
        adapter->plugFrame = frame;
    return kResultFalse;
}

tresult PLUGIN_API MAudioPluginVST3Adapter::MEditor::checkSizeConstraint(ViewRect* rect)
{
    MControl* const window = Window();
    if (window == nullptr || rect == nullptr)
        return kResultFalse;
    DepthScope depth(*adapter);
    tresult result = kResultFalse;
    MCatchAll(
        "MAudioPluginVST3Adapter::MEditor::checkSizeConstraint",
        [&]
        {
            double const factor = MEditorSize::HostFactor;
            MVector2DT<int> const minimum = MEditorSize::ToHost(window->MinimalSize, factor);
            // The minimum is applied in host units, then the window's own resize rules in control
            // units. With a minimum of 400 by 300, a wish for 350 by 500 becomes 400 by 500 before
            // ModifyResize sees it.
            MVector2DT<int> const wanted{std::max(rect->getWidth(), minimum.x), std::max(rect->getHeight(), minimum.y)};
            MVector2DT<int> const adjusted =
                MEditorSize::ToHost(window->ModifyResize(MEditorSize::ToControl(wanted, factor)), factor);
            // The top left corner stays put. With left at 10 and an adjusted width of 400, right
            // becomes 410.
            rect->right = rect->left + adjusted.x;
            rect->bottom = rect->top + adjusted.y;
            result = kResultOk;
        });
    return result;
}

tresult PLUGIN_API MAudioPluginVST3Adapter::MEditor::findParameter(int32 xPos, int32 yPos, ParamID& resultTag)
{
    MControl* const window = Window();
    if (window == nullptr)
        return kResultFalse;
    DepthScope depth(*adapter);
    tresult result = kResultFalse;
    MCatchAll("MAudioPluginVST3Adapter::MEditor::findParameter",
              [&]
              {
                  MVector2DT<int> const at = MEditorSize::ToControl({xPos, yPos}, MEditorSize::HostFactor);
                  MControl* const control = window->ControlDirectlyAtPos(at, 0);
                  MParameter* const parameter =
                      control != nullptr ? MParameter::GetParameterByControl(*control) : nullptr;
                  // On a miss resultTag is left untouched and the result stays kResultFalse.
                  if (parameter == nullptr)
                      return;
                  int const index = adapter->GetPlugin()->GetParameterIndex(*parameter);
                  // A parameter's index serves as its VST identifier, so an index outside the
                  // current count must not be handed out as a tag.
                  if (index < 0 || index >= adapter->ReadParameterCount())
                      return;
                  resultTag = static_cast<ParamID>(index);
                  result = kResultOk;
              });
    return result;
}

tresult PLUGIN_API MAudioPluginVST3Adapter::MEditor::setContentScaleFactor(ScaleFactor factor)
{
    // Written as a negation so that NaN is refused too: it fails every comparison, whereas a test
    // for factor <= 0 would let it through.
    if (!(factor > 0.0f))
        return kInvalidArgument;
    // Stored before the window is looked for, since attached applies the value to a window made
    // later.
    contentScale = factor;
    MControl* const window = Window();
    // Without a window the stored value is enough for success. With HDPI support off the answer is
    // kResultFalse, whether or not there is a window.
    if (window == nullptr || !MWindows::EnableHDPI)
        return MWindows::EnableHDPI ? kResultOk : kResultFalse;
    DepthScope depth(*adapter);
    MCatchAll("MAudioPluginVST3Adapter::MEditor::setContentScaleFactor",
              [&]
              {
                  MWindowSystem* const system = MWindows::GetWindowSystem();
                  MX11WindowDescriptor* const d = MWindowSystemX11::GetDescriptor(*window);
                  // No descriptor to scale yet; the call still succeeds, as attached will use the
                  // stored factor.
                  if (system == nullptr || d == nullptr)
                      return;
                  d->SetContentScale(contentScale);
                  system->UpdateDPIFactor(*window);
              });
    return kResultOk;
}

// ---------------------------------------------------------------------------
// The adapter's side

IPlugView* PLUGIN_API MAudioPluginVST3Adapter::createView(FIDString name)
{
    if (name == nullptr || std::strcmp(name, ViewType::kEditor) != 0)
        return nullptr;
    DepthScope depth(*this);
    MEditor* view = nullptr;
    // The constructor registers the view with this adapter. If construction fails, view stays null
    // and the host gets no editor.
    MCatchAll("MAudioPluginVST3Adapter::createView", [&] { view = new MEditor(*this); });
    return view;
}

bool MAudioPluginVST3Adapter::ChangeEditorSize(MVector2DT<int> size)
{
    // The host is handling the previous request and calls back.
    if (resizeRequestInProgress)
        return true;
    MAudioPlugin* const plugin = GetPlugin();
    // This test must follow the one for a running request. While the host handles resizeView both
    // guards are up and a nested call gets true; during attached only the depth is raised, and the
    // call gets false.
    if (plugin == nullptr || plugin->pluginWindow == nullptr || viewResizeDepth > 0)
        return false;
    ++viewResizeDepth;
    bool answer = false;
    MCatchAll("MAudioPluginVST3Adapter::ChangeEditorSize",
              [&]
              {
                  if (plugFrame == nullptr)
                      return;
                  MVector2DT<int> const host = MEditorSize::ToHost(size, MEditorSize::HostFactor);
                  ViewRect rect(0, 0, host.x, host.y);
                  resizeRequestInProgress = true;
                  if (resizeRequestsAllowed)
                  {
                      auto* const view = dynamic_cast<MEditor*>(currentView);
                      plugFrame->resizeView(view, &rect);
                  }
                  resizeRequestInProgress = false;
                  // True means that a frame was there, not that the host agreed: the result of
                  // resizeView is not read.
                  answer = true;
              });
    // Repeated because the body can end before its own reset. Left set, the flag would make every
    // later request return true without asking the host.
    resizeRequestInProgress = false;
    viewResizeDepth = std::max(0, viewResizeDepth - 1);
    return answer;
}

void MAudioPluginVST3Adapter::TouchAutomation(int index, MSystemEventParams& event)
{
    MCatchAll("MAudioPluginVST3Adapter::TouchAutomation",
              [&]
              {
                  MAudioPlugin* const plugin = GetPlugin();
                  if (plugin == nullptr || plugin->pluginWindow == nullptr)
                      return;
                  if (index < 0 || index >= ReadParameterCount())
                      return;
                  // A press begins no gesture (the first value sent does),
                  // but the release ends the one the values began, as the
                  // user lets go: without it the host would hear the end
                  // only when the idle timer gives the gesture up.
                  if (event.type == MSystemEventParams::LeftRelease)
                  {
                      // Handled before the view and handler are looked at, so a gesture also ends
                      // when no menu could be opened.
                      RemoveAutomationParameter(index);
                      return;
                  }
                  // The current view is kept as an MViewLink; the cast gives null when there is
                  // none or it is of another kind, and then no menu opens.
                  auto* const view = dynamic_cast<MEditor*>(currentView);
                  if (componentHandler == nullptr || view == nullptr)
                      return;
                  bool const modifiers =
                      (event.flags & (MSystemEventParams::FlagCommand | MSystemEventParams::FlagOption |
                                      MSystemEventParams::FlagShift)) != 0;
                  // A middle press opens the menu with or without modifiers. If RightClickDefault
                  // is false, a plain right press opens it and Shift with a right press does not;
                  // if it is true, the reverse holds.
                  bool const opens =
                      event.type == MSystemEventParams::MiddlePress ||
                      (event.type == MSystemEventParams::RightPress && modifiers == MWindows::RightClickDefault);
                  if (!opens)
                      return;
                  // Context menus need the host's IComponentHandler3. The smart pointer holds the
                  // queried reference until the body ends, and is empty when the host lacks the
                  // interface.
                  FUnknownPtr<IComponentHandler3> handler(componentHandler);
                  if (!handler)
                      return;
                  ParamID id = static_cast<ParamID>(index);
                  IContextMenu* const menu = handler->createContextMenu(view, &id);
                  if (menu == nullptr)
                      return;
                  // The event is marked as used only once a menu exists; the returns above leave
                  // it as it came.
                  event.type = MSystemEventParams::TypeNone;
                  auto* const target = new MPluginContextMenuTarget(*this, index);
                  MList<MAudioPlugin::MPluginMenuItem, 0> entries;
                  plugin->GetParameterRClickMenu(index, entries);
                  for (int i = 0; i < entries.GetCount(); ++i)
                  {
                      MAudioPlugin::MPluginMenuItem const& entry = *entries[i];
                      IContextMenuItem item = {};
                      // A negative id stands for a separator, which needs no name or tag. Any
                      // other id becomes the tag that executeMenuItem later passes back to the
                      // plug-in.
                      if (entry.id < 0)
                          item.flags = IContextMenuItem::kIsSeparator;
                      else
                      {
                          MVST3EditorDetail::MenuName(entry.text, item.name);
                          item.tag = entry.id;
                      }
                      menu->addItem(item, target);
                  }
                  // Gives up the creator's reference after the last addItem; from here the target
                  // lives by the references the menu holds for its items.
                  target->release();
                  menu->popup(event.pos.x, event.pos.y);
                  // Returns the reference that createContextMenu handed over, once popup is done
                  // with the menu.
                  menu->release();
              });
}

// ---------------------------------------------------------------------------

MPluginContextMenuTarget::MPluginContextMenuTarget(MAudioPluginVST3Adapter& owner, int parameterIndex)
    : adapter(owner), index(parameterIndex)
{
}

tresult PLUGIN_API MPluginContextMenuTarget::executeMenuItem(int32 tag)
{
    MCatchAll("MPluginContextMenuTarget::executeMenuItem",
              [&]
              {
                  // The tag is the entry's id from the menu, and index is the parameter the menu
                  // was opened for.
                  if (MAudioPlugin* const plugin = adapter.GetPlugin())
                      plugin->ProcessParameterRClickMenu(index, tag, nullptr);
              });
    return kResultOk;
}

tresult PLUGIN_API MPluginContextMenuTarget::queryInterface(TUID const iid, void** obj)
{
    if (obj == nullptr)
        return kInvalidArgument;
    QUERY_INTERFACE(iid, obj, IContextMenuTarget::iid, IContextMenuTarget)
    return FObject::queryInterface(iid, obj);
}

bool MPluginContextMenuTarget::isTypeOf(FClassID name, bool askBaseClass) const
{
    if (name == nullptr)
        return false;
    if (classIDsEqual(name, "MPluginContextMenuTarget"))
        return true;
    // As in the view, the base is matched by name and only when the caller asks for base classes.
    return askBaseClass && classIDsEqual(name, "FObject");
}
