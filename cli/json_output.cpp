// Writing JSON documents with the library, the long ones an element at a time.
#include "cli/json_output.h"

#include "cli/checked_output.h"

// Turns JSON values into ASCII text and prints a long document piece by piece. The constructor
// opens the object and its array, add() writes one element, and finish() must come last, or the
// document stays unclosed.
std::string json_text(const nlohmann::ordered_json& value, int indent)
{
    return value.dump(indent, ' ', true, nlohmann::ordered_json::error_handler_t::replace);
}

json_array_document::json_array_document(const nlohmann::ordered_json& head, const std::string& key)
{
    print_out("{\n");
    for (const auto& [name, value] : head.items())
        print_out("  %s: %s,\n", json_text(name, -1).c_str(),
                     json_text(value, -1).c_str());
    print_out("  %s: [", json_text(key, -1).c_str());
}

void json_array_document::add(const nlohmann::ordered_json& element)
{
    // The comma goes before an element, since add() cannot know whether another follows.
    print_out("%s\n    %s", first_ ? "" : ",", json_text(element, -1).c_str());
    first_ = false;
}

void json_array_document::finish()
{
    print_out("%s", first_ ? "]\n}\n" : "\n  ]\n}\n");
}
