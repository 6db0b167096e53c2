// Writing JSON documents with the library, the long ones an element at a time.
#include "cli/json_output.h"

std::string json_text(const nlohmann::ordered_json& value, int indent)
{
    return value.dump(indent, ' ', true, nlohmann::ordered_json::error_handler_t::replace);
}

json_array_document::json_array_document(std::FILE* out, const nlohmann::ordered_json& head,
                                         const std::string& key)
    : out_(out)
{
    std::fputs("{\n", out_);
    for (const auto& [name, value] : head.items())
        std::fprintf(out_, "  %s: %s,\n", json_text(name, -1).c_str(),
                     json_text(value, -1).c_str());
    std::fprintf(out_, "  %s: [", json_text(key, -1).c_str());
}

void json_array_document::add(const nlohmann::ordered_json& element)
{
    std::fprintf(out_, "%s\n    %s", first_ ? "" : ",", json_text(element, -1).c_str());
    first_ = false;
}

void json_array_document::finish()
{
    std::fputs(first_ ? "]\n}\n" : "\n  ]\n}\n", out_);
}
