// The name check that keeps every written file inside the destination.
#include "extract/path_component.h"

bool is_single_path_component(std::wstring_view name)
{
    if (name.empty() || name == L"." || name == L"..")
        return false;
    return name.find_first_of(std::wstring_view(L"/\\\0", 3)) == std::wstring_view::npos;
}
