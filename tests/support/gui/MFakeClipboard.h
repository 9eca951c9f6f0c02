#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "clipboard/MClipboard.h"
#include "runtime/MException.h"
#include "text/MEncoding.h"

// An in-process clipboard of one flavour for the tests of MClipboard's
// layers: installed while it lives. Get answers the stored bytes for an
// equal type name, "Clipboard is empty." for another and "System clipboard
// is empty." while nothing was put; a failure text set beforehand is
// thrown by the next call instead.
class MFakeClipboard final : public MClipboard::System
{
public:
    MFakeClipboard() { MClipboard::SetSystem(this); }
    ~MFakeClipboard() override { MClipboard::SetSystem(nullptr); }
    MFakeClipboard(MFakeClipboard const&) = delete;
    MFakeClipboard& operator=(MFakeClipboard const&) = delete;

    void Set(MStringT<60> const& type, MBuffer const& data) override
    {
        ThrowIfFailing();
        this->type = Name(type);
        bytes.assign(data.GetData(), data.GetData() + data.GetSize());
        filled = true;
    }
    void Get(MStringT<60> const& type, MBuffer& data) override
    {
        ThrowIfFailing();
        if (!filled)
            throw MException(MStringT<60>(MClipboard::SystemEmpty));
        if (Name(type) != this->type)
            throw MException(MStringT<60>(MClipboard::Empty));
        data.Allocate((long long)bytes.size());
        if (!bytes.empty())
            std::memcpy(data.GetData(), bytes.data(), bytes.size());
    }

    static std::string Name(MStringT<60> const& text)
    {
        std::string out;
        for (int i = 0; i < text.GetLength(); ++i)
            out += char(text[i]);
        return out;
    }

    std::string type;
    std::vector<std::uint8_t> bytes;
    bool filled = false;
    // Thrown (once) by the next call when not empty.
    std::string failure;

private:
    void ThrowIfFailing()
    {
        if (failure.empty())
            return;
        std::string const text = failure;
        failure.clear();
        throw MException(MEncoding::UTF8Codec::DecodeText(text.data(), (long long)text.size()));
    }
};
