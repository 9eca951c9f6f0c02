/*
 * Stores an exception's texts and code, and passes reports of unexpected exceptions to one
 * process-wide observer, held in an atomic so that any thread may report while another replaces
 * it.
 */
#include "runtime/MException.h"

#include <atomic>

// The code is split into two bytes that GetCode joins again: 257 becomes area 1 and kind 1.
MException::MException(MStringT<60> const& theMessage, unsigned short code)
    : message(theMessage), kind(static_cast<std::uint8_t>(code & 0xff)), area(static_cast<std::uint8_t>(code >> 8))
{
}

MException::MException(MStringT<60> const& theOtherText, MStringT<60> const& theMessage, unsigned short code)
    : otherText(theOtherText), message(theMessage), kind(static_cast<std::uint8_t>(code & 0xff)),
      area(static_cast<std::uint8_t>(code >> 8))
{
}

MException::~MException() = default;

namespace
{

std::atomic<MFatalExceptionObserver> FatalExceptionObserver{nullptr};

} // namespace

// The observer is loaded once, so the pointer tested is the one called.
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
