// Lower case from the C library's Unicode tables, through a locale object of our own.
#include <locale.h>

#include <cwctype>

#include "archive/name_text.h"

wchar_t lower_case(wchar_t c)
{
    // Never the process's locale, which is "C" in both programs and lowers only ASCII.
    static const locale_t unicode = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
    if (unicode)
        return static_cast<wchar_t>(::towlower_l(static_cast<wint_t>(c), unicode));
    return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c;
}
