#include "support/gui/MTestTexturedStyle.h"

#include "resources/MResourceLibrary.h"
#include "streams/MMemoryStream.h"
#include "xml/MXmlItem.h"

MTestTexturedStyle::MTestTexturedStyle()
{
    SetResourceLibrary(*new MResourceLibrary());
    for (int i = 0; i < 5; ++i)
        MainColors[i] = MColor(127, 127, 127, 255);
    ResizeFactor = 1.0;
    Metrics[MStyleMetrics::AutoColorInvertLimit] = 128;
    Metrics[MStyleMetrics::AutoColorInvertPhysical] = 255;
}

void MTestTexturedStyle::AddImage(MStringT<60> const& name, MBitmap const& image)
{
    AddItem(name, TgaBytes(image));
}

std::string MTestTexturedStyle::TgaBytes(MBitmap const& image)
{
    std::string bytes(18, '\0');
    bytes[2] = 2;
    bytes[12] = static_cast<char>(image.Width & 0xFF);
    bytes[13] = static_cast<char>(image.Width >> 8);
    bytes[14] = static_cast<char>(image.Height & 0xFF);
    bytes[15] = static_cast<char>(image.Height >> 8);
    bytes[16] = 32;
    bytes[17] = 0x28;
    for (int y = 0; y < image.Height; ++y)
        for (int x = 0; x < image.Width; ++x)
        {
            MColor const c = image.PixelAt(x, y);
            bytes += static_cast<char>(c.B);
            bytes += static_cast<char>(c.G);
            bytes += static_cast<char>(c.R);
            bytes += static_cast<char>(c.A);
        }
    return bytes;
}

void MTestTexturedStyle::AddItem(MStringT<60> const& name, std::string const& bytes)
{
    GetResources().AddResource(name, bytes.data(), static_cast<long long>(bytes.size()));
}

std::unique_ptr<MXmlItem> MTestTexturedStyle::ParseXml(std::string const& text)
{
    std::string quoted = text;
    for (char& c : quoted)
        if (c == '\'')
            c = '"';
    MMemoryStream stream;
    stream.Write(quoted.data(), static_cast<long long>(quoted.size()));
    stream.Seek(0, MStream::FromStart);
    auto item = std::make_unique<MXmlItem>();
    item->LoadXML(stream);
    return item;
}

MStyle::Info MTestTexturedStyle::GetInfo() const
{
    Info info;
    info.ID = "MTestTexturedStyle";
    info.Description = "The textured style's painters without a description";
    return info;
}

bool MTestTexturedStyle::PaintBackground(MControl&, MDrawer&)
{
    return true;
}

int MTestTexturedStyle::GetCaptionHeight(MControlType::Enum, MCaptionType::Enum, char)
{
    return 0;
}

MVector2DT<int> MTestTexturedStyle::GetBorderSize(MControlType::Enum, char)
{
    return Border;
}
