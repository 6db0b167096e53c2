// Lower case from the system's invariant locale, the same whatever the user's language (a
// Turkish 'I' stays 'i').
#include <windows.h>

#include "archive/name_text.h"

wchar_t lower_case(wchar_t c)
{
    if (c < 0x80)
        return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c;
    // A lone surrogate has no case of its own; a pair is left as it is, as on POSIX's tables
    // for the few cased characters beyond U+FFFF.
    if (c >= 0xD800 && c <= 0xDFFF)
        return c;
    wchar_t lower = c;
    if (::LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_LOWERCASE, &c, 1, &lower, 1, nullptr, nullptr,
                        0) != 1)
        return c;
    return lower;
}
