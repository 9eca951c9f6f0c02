#include "runtime/MException.h"

#include <atomic>

MException::MException(MStringT<60> const& message, unsigned short code)
    : mMessage(message), mKind(static_cast<std::uint8_t>(code & 0xff)), mArea(static_cast<std::uint8_t>(code >> 8))
{
}

MException::MException(MStringT<60> const& otherText, MStringT<60> const& message, unsigned short code)
    : mOtherText(otherText), mMessage(message), mKind(static_cast<std::uint8_t>(code & 0xff)),
      mArea(static_cast<std::uint8_t>(code >> 8))
{
}

MException::~MException() = default;

namespace
{

std::atomic<MFatalExceptionObserver> FatalExceptionObserver{nullptr};

} // namespace

void MFATALEXCEPTION(MStringT<60> const& text) noexcept
{
    // Deliberately no log, no dialog and no termination.
    if (MFatalExceptionObserver observer = FatalExceptionObserver.load(std::memory_order_acquire))
        observer(text);
}

MFatalExceptionObserver MSetFatalExceptionObserver(MFatalExceptionObserver observer) noexcept
{
    return FatalExceptionObserver.exchange(observer, std::memory_order_acq_rel);
}

void MReportUnexpectedException(char const* place) noexcept
{
    try
    {
        MStringT<60> text("SYSTEM EXCEPTION! ");
        text << place;
        MFATALEXCEPTION(text);
    }
    catch (...)
    {
        // Out of memory while building the text: there is nothing left to say.
    }
}
