// On Windows a view whose bytes cannot be read any more (a network share or removable drive
// gone) raises EXCEPTION_IN_PAGE_ERROR. A guarded view is replaced by zeros at the same addresses,
// its file is marked, and the faulting read runs again.
#include <windows.h>

#include <cstdint>

#include "io/view_fault_handler.h"

namespace {

LONG CALLBACK on_in_page_error(EXCEPTION_POINTERS* exception)
{
    const EXCEPTION_RECORD* record = exception->ExceptionRecord;
    if (record->ExceptionCode != EXCEPTION_IN_PAGE_ERROR || record->NumberParameters < 2)
        return EXCEPTION_CONTINUE_SEARCH;
    const auto address = static_cast<std::uintptr_t>(record->ExceptionInformation[1]);
    const guarded_view view = guarded_view_at(address);
    if (!view.mark)
        return EXCEPTION_CONTINUE_SEARCH;
    // A part of a view cannot be replaced, so the whole view goes; the view's owner sees that
    // UnmapViewOfFile no longer applies and frees the zeros instead.
    void* base = reinterpret_cast<void*>(view.begin);
    const auto length = static_cast<SIZE_T>(view.end - view.begin);
    if (!::UnmapViewOfFile(base))
        return EXCEPTION_CONTINUE_SEARCH;
    if (::VirtualAlloc(base, length, MEM_RESERVE | MEM_COMMIT, PAGE_READONLY) != base)
        return EXCEPTION_CONTINUE_SEARCH; // the addresses were taken meanwhile: as unguarded
    view.mark->store(true, std::memory_order_release);
    return EXCEPTION_CONTINUE_EXECUTION;
}

} // namespace

void install_view_fault_handler()
{
    ::AddVectoredExceptionHandler(1, on_in_page_error);
}
