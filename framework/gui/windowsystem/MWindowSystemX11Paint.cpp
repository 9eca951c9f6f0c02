// The X11 window system's painting: repaint areas, the paint of a window
// into its back buffer or OpenGL layer, the picture put into the view, and
// screenshots.
#include "windowsystem/MWindowSystemX11.h"

#include "core/MControl.h"
#include "core/MWindows.h"
#include "linux/MX11Image.h"
#include "windowsystem/MWindowSystemX11Detail.h"
#include "windowsystem/MX11OpenGLLayer.h"

void MWindowSystemX11::DrawResizeRect(MControl&, int, int, int, int, char) {}

void MWindowSystemX11::Invalidate(MControl& window, MRectT<int> rect)
{
    MX11WindowDescriptor* const d = GetDescriptor(window);
    if (d == nullptr)
        return;
    MRectT<int> const whole = X11Detail::Whole(window);
    MRectT<int> const area = window.Has(X11Detail::CF::FullRepaint) ? whole : X11Detail::Intersection(rect, whole);
    if (area.IsEmpty())
        return;
    d->Pending = X11Detail::Union(d->Pending, area);
    Wake();
}

void MWindowSystemX11::Update(MControl& window)
{
    MX11WindowDescriptor* const d = GetDescriptor(window);
    if (d == nullptr || d->Pending.IsEmpty())
        return;
    MRectT<int> const area = d->Pending;
    d->Pending = MRectT<int>(0, 0, -1, -1);
    PaintWindow(window, area);
    if (connection != nullptr)
        connection->Flush();
}

void MWindowSystemX11::PaintPending()
{
    std::vector<MX11WindowDescriptor*> const list = descriptors;
    for (MX11WindowDescriptor* d : list)
    {
        if (std::find(descriptors.begin(), descriptors.end(), d) == descriptors.end())
            continue; // gone with a window an earlier paint closed
        if (d->Control == nullptr || d->View == 0 || d->Pending.IsEmpty())
            continue;
        MRectT<int> const area = d->Pending;
        d->Pending = MRectT<int>(0, 0, -1, -1);
        PaintWindow(*d->Control, area);
    }
}

void MWindowSystemX11::PaintWindow(MControl& window, MRectT<int> rect)
{
    MX11WindowDescriptor* const d = GetDescriptor(window);
    if (d == nullptr)
        return;
    MRectT<int> const whole = X11Detail::Whole(window);
    if (whole.IsEmpty())
        return;
    if (MWindows::EnableGPU != 0 && d->View != 0)
    {
        if (d->Layer == nullptr && !d->OpenGLTried)
        {
            // No context: this view paints in software.
            d->OpenGLTried = true;
            d->Layer.reset(MX11OpenGLLayer::Create(window, *this));
            if (d->ViewObject != nullptr)
                d->ViewObject->OpenGLLayer = d->Layer.get();
        }
        if (d->Layer != nullptr)
        {
            d->OpenGLInitialized = true;
            d->PaintingOpenGL = true;
            bool const painted = d->Layer->Paint(d->View, d->OpenGLDrawer);
            d->PaintingOpenGL = false;
            if (painted)
                return;
        }
    }
    if (d->BackBuffer.Width != whole.GetWidth() || d->BackBuffer.Height != whole.GetHeight() ||
        d->BackBuffer.Pixels == nullptr)
    {
        d->BackBuffer.Create({whole.GetWidth(), whole.GetHeight()});
        d->BitmapDrawer.Bitmap = &d->BackBuffer;
        window.InvalidateControl();
        rect = whole;
    }
    window.PerformPaintDispatch();
    if (d->View != 0 && d->image != nullptr)
        d->image->Put(d->View, d->gc, d->BackBuffer.Pixels, d->BackBuffer.Width, d->BackBuffer.Height,
                      X11Detail::Intersection(rect, whole));
}

MDrawer* MWindowSystemX11::GetDrawer(MControl& window)
{
    MX11WindowDescriptor* const d = GetDescriptor(window);
    if (d == nullptr)
        return nullptr;
    if (d->PaintingOpenGL)
        return &d->OpenGLDrawer;
    MDrawer& drawer = d->BitmapDrawer;
    drawer.SetClipRect({0, 0, drawer.GetWidth() - 1, drawer.GetHeight() - 1});
    return &drawer;
}

char MWindowSystemX11::GetScreenshot(MControl& window, MBitmap& bitmap)
{
    window.Invalidate();
    window.Update();
    window.Invalidate();
    window.Update();
    MX11WindowDescriptor* const d = GetDescriptor(window);
    if (d == nullptr)
        return 0;
    MRectT<int> const whole = X11Detail::Whole(window);
    // What PaintWindow shows through the OpenGL layer is not in the back
    // buffer (there is none, or one left from before the layer).
    bool const throughLayer = MWindows::EnableGPU != 0 && d->View != 0 && d->Layer != nullptr;
    if (!throughLayer && d->BackBuffer.Pixels != nullptr && d->BackBuffer.Width == whole.GetWidth() &&
        d->BackBuffer.Height == whole.GetHeight())
        bitmap = d->BackBuffer;
    else
    {
        // The screenshot is one software paint of the whole window, into
        // the bitmap alone, so that a window shown through OpenGL stays
        // without a back buffer.
        if (whole.IsEmpty())
            return 0;
        bitmap.Create({whole.GetWidth(), whole.GetHeight()});
        MBitmap* const kept = d->BitmapDrawer.Bitmap;
        d->BitmapDrawer.Bitmap = &bitmap;
        window.InvalidateControl();
        window.PerformPaintDispatch();
        d->BitmapDrawer.Bitmap = kept;
    }
    bitmap.SetAlpha(255);
    return 1;
}
