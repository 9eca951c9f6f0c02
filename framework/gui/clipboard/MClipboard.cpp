/*
 * Moves text, raw buffers and XML trees to and from the system clipboard. The overloads build on
 * each other: a tree becomes text, text becomes UTF-16 bytes under TextType, and the bytes go to
 * the System that GetSystem returns, either an installed one or the X11 selection. Reading runs
 * the chain backwards. Selection failures and empty data reach the caller as an MException
 * carrying one of the messages below.
 */
#include "clipboard/MClipboard.h"

#include <cstring>
#include <string>
#include <vector>

#include "core/MWindows.h"
#include "linux/MX11Selection.h"
#include "runtime/MException.h"
#include "streams/MMemoryStream.h"
#include "text/MEncoding.h"
#include "windowsystem/MWindowSystemX11.h"
#include "xml/MXmlItem.h"

char const* const MClipboard::TextType = MX11Selection::TextType;
char const* const MClipboard::ErrorAccessing = "Error accessing system clipboard.";
char const* const MClipboard::ErrorOpening = "Error opening system clipboard.";
char const* const MClipboard::ErrorCopying = "Error copying data to system clipboard.";
char const* const MClipboard::SystemEmpty = "System clipboard is empty.";
char const* const MClipboard::ErrorGetting = "Error getting data from system clipboard.";
char const* const MClipboard::Empty = "Clipboard is empty.";

namespace MClipboardX11
{
MClipboard::System* Installed = nullptr;

// Does not return, which is why the cases that call it in the switches below need no break.
[[noreturn]] void Fail(char const* message)
{
    throw MException(MStringT<60>(message));
}

// The type name as the selection's atom name: UTF-8 of 16-bit text, the
// bytes of 8-bit text.
std::string TypeName(MStringT<60> const& type)
{
    if (type.GetUnits() == nullptr)
        return std::string(type.GetLiteralText(), std::size_t(type.GetLength()));
    MBuffer const bytes = MEncoding::UTF8Codec::EncodeText(type, 0);
    return std::string(reinterpret_cast<char const*>(bytes.GetData()), std::size_t(bytes.GetSize()));
}

// The CLIPBOARD selection of the registry's X11 window system.
class Selection final : public MClipboard::System
{
public:
    // Looks the selection up at each call instead of keeping it, so a window system set up or
    // replaced later is found. A window system of another kind and one without a selection both
    // end in ErrorAccessing.
    static MX11Selection* Find()
    {
        auto* const system = dynamic_cast<MWindowSystemX11*>(MWindows::GetWindowSystem());
        if (system == nullptr)
            Fail(MClipboard::ErrorAccessing);
        MX11Selection* const selection = system->GetSelection();
        if (selection == nullptr)
            Fail(MClipboard::ErrorAccessing);
        return selection;
    }

    void Set(MStringT<60> const& type, MBuffer const& data) override
    {
        MX11Selection* const selection = Find();
        std::vector<std::uint8_t> bytes(data.GetData(), data.GetData() + data.GetSize());
        switch (selection->Set(TypeName(type), std::move(bytes)))
        {
        case MX11Selection::Status::Ok:
            return;
        case MX11Selection::Status::NoWindow:
            Fail(MClipboard::ErrorOpening);
        default:
            Fail(MClipboard::ErrorCopying);
        }
    }

    void Get(MStringT<60> const& type, MBuffer& data) override
    {
        MX11Selection* const selection = Find();
        std::vector<std::uint8_t> bytes;
        switch (selection->Get(TypeName(type), bytes))
        {
        case MX11Selection::Status::Ok:
            break;
        case MX11Selection::Status::NoWindow:
            Fail(MClipboard::ErrorOpening);
        case MX11Selection::Status::NoOwner:
            Fail(MClipboard::SystemEmpty);
        case MX11Selection::Status::NoTarget:
            Fail(MClipboard::Empty);
        default:
            Fail(MClipboard::ErrorGetting);
        }
        data.Allocate((long long)bytes.size());
        // An empty vector may have a null data pointer, which memcpy must not be given even for
        // zero bytes. The empty buffer then makes MClipboard::Get throw Empty.
        if (!bytes.empty())
            std::memcpy(data.GetData(), bytes.data(), bytes.size());
    }
};

Selection TheSelection;
} // namespace MClipboardX11

// Stores the pointer without taking ownership, so the system must outlive its use here. Null
// brings the X11 selection back.
void MClipboard::SetSystem(System* system)
{
    MClipboardX11::Installed = system;
}

MClipboard::System* MClipboard::GetSystem()
{
    return MClipboardX11::Installed != nullptr ? MClipboardX11::Installed : &MClipboardX11::TheSelection;
}

void MClipboard::Set(MStringT<60> type, MBuffer data)
{
    GetSystem()->Set(type, data);
}

void MClipboard::Get(MStringT<60> type, MBuffer& data)
{
    GetSystem()->Get(type, data);
    if (data.GetSize() <= 0)
        MClipboardX11::Fail(Empty);
}

void MClipboard::Set(MStringT<60> const& text)
{
    Set(MStringT<60>(TextType), MEncoding::UTF16Codec::Instance.Encode(text, 1));
}

MStringT<60> MClipboard::Get()
{
    MBuffer buffer;
    Get(MStringT<60>(TextType), buffer);
    // A 0 unit after the bytes, whatever their count, ends the text.
    long long const size = buffer.GetSize() & ~1ll;
    // Five received bytes are cut to 4, and bytes 4 and 5 become the ending zero unit. A single
    // byte is cut to none, which leaves only the ending.
    buffer.Allocate(size + 2);
    buffer.GetData()[size] = 0;
    buffer.GetData()[size + 1] = 0;
    return MEncoding::UTF16Codec::Instance.Decode(buffer);
}

void MClipboard::Set(MXmlItem& tree, char asBase64)
{
    if (asBase64)
    {
        Set(tree.SaveBASE64());
        return;
    }
    // The text XML is UTF-8: read as such, so that characters beyond ASCII
    // come back as themselves (the stream's plain text reading widens bytes).
    MMemoryStream stream;
    tree.SaveXML(stream, 0, 0);
    Set(MEncoding::UTF8Codec::DecodeText(stream.GetData(), stream.GetSize()));
}

// Makes no difference between plain XML and Base64 text: the characters go to Load as UTF-8 or as
// the string's own 8-bit bytes. Text of length zero clears the tree and is not parsed.
void MClipboard::Get(MXmlItem& tree)
{
    MStringT<60> const text = Get();
    if (text.GetLength() == 0)
    {
        tree.Clear();
        return;
    }
    MMemoryStream stream;
    if (text.GetUnits() != nullptr)
    {
        MBuffer const bytes = MEncoding::UTF8Codec::EncodeText(text, 0);
        stream.Write(bytes.GetData(), bytes.GetSize());
    }
    else
        stream.Write(text.GetLiteralText(), text.GetLength());
    // Writing leaves the position behind the last byte, so without this Load would start at the
    // end of the data.
    stream.Seek(0, MStream::FromStart);
    tree.Load(stream);
}
