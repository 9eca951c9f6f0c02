#include "support/gui/MControlTestRig.h"

#include <filesystem>

#include "core/MWindows.h"
#include "events/MEvent.h"
#include "files/MPathFormat.h"
#include "fonts/MFont.h"
#include "streams/MFileStream.h"

MControlTestRig::FontSystem::FontSystem()
{
    MFont::Init();
}

MControlTestRig::FontSystem::~FontSystem()
{
    MFont::Close();
}

MControlTestRig::MControlTestRig(MVector2DT<int> size)
{
    Bitmap.Create(size);
    Drawer.Bitmap = &Bitmap;
    Drawer.Style = &gui.style;
    gui.system.drawer = &Drawer;
    Window = std::make_unique<MControl>(gui.root, MStringT<60>("Rig"));
    Window->Set(MControl::ControlFlag::AutoSize, false);
    Window->Size = size;
}

MControlTestRig::~MControlTestRig()
{
    Window.reset();
    gui.system.drawer = nullptr;
}

char const* MControlTestRig::DejaVuSansPath()
{
    return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
}

bool MControlTestRig::LoadFonts()
{
    return LoadFonts(gui.style);
}

bool MControlTestRig::LoadFonts(MTestStyle& style)
{
    if (!std::filesystem::exists(DejaVuSansPath()))
        return false;
    for (int i = 0; i < MStdFont::Count; ++i)
    {
        MFileStream file(MPathText::Decode(DejaVuSansPath()), 1u << MStream::OpenRead);
        style.Fonts[i].LoadFile(file, i == MStdFont::Bold, 0, -12.0, 0.0);
    }
    return true;
}

void MControlTestRig::Initialize()
{
    gui.GiveSystemWindow(*Window);
    Window->Set(MControl::ControlFlag::Initialized, true);
    Window->InitializeAllControls();
}

void MControlTestRig::Paint()
{
    Bitmap.Fill(Clear);
    Window->PerformPaintDispatch();
}

MColor MControlTestRig::Pixel(int x, int y) const
{
    std::size_t const at = (std::size_t(y) * std::size_t(Bitmap.Width) + std::size_t(x)) * 4;
    return MColor(Bitmap.Pixels[at], Bitmap.Pixels[at + 1], Bitmap.Pixels[at + 2], Bitmap.Pixels[at + 3]);
}

int MControlTestRig::Inject(MSystemEventParams const& event)
{
    return Window->EventDispatcher(event);
}

int MControlTestRig::Inject(MSystemEventParams::Type type, MVector2DT<int> pos, std::uint8_t flags)
{
    MSystemEventParams event;
    event.type = type;
    event.pos = pos;
    event.flags = flags;
    return Inject(event);
}

void MControlTestRig::Advance(std::int64_t milliseconds)
{
    gui.loop.Advance(milliseconds);
}

int MControlTestRig::Pump()
{
    int const queued = MEventProcessor::Global.GetQueuedCount();
    MEventProcessor::Global.ExecuteEvents();
    return queued;
}
