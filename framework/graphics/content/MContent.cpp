#include "content/MContent.h"

#include <utility>

MContent::MContent(MStringT<60> const& text, unsigned char textFlags) : data(new MContentData(text, textFlags)) {}

MContent::MContent(char const* text, unsigned char textFlags) : MContent(MStringT<60>(text), textFlags) {}

MContent::MContent(MContent const& other) noexcept : data(other.data)
{
    if (data != nullptr)
        data->references.fetch_add(1, std::memory_order_relaxed);
}

MContent::MContent(MContent&& other) noexcept : data(std::exchange(other.data, nullptr)) {}

MContent& MContent::operator=(MContent const& other) noexcept
{
    MContentData* const shared = other.data;
    if (shared != nullptr)
        shared->references.fetch_add(1, std::memory_order_relaxed);
    Release();
    data = shared;
    return *this;
}

MContent& MContent::operator=(MContent&& other) noexcept
{
    if (this != &other)
    {
        Release();
        data = std::exchange(other.data, nullptr);
    }
    return *this;
}

MContent::~MContent()
{
    Release();
}

void MContent::Release() noexcept
{
    if (data != nullptr && data->references.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete data;
    data = nullptr;
}

MStringT<60> MContent::GetText() const
{
    return data != nullptr ? data->text : MStringT<60>();
}

unsigned char MContent::GetTextFlags() const noexcept
{
    return data != nullptr ? data->textFlags : 0;
}
