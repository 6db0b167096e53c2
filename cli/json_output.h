// tarnwick-cli's JSON output: one document on standard output, written with nlohmann-json.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

// `value` as text: every character beyond ASCII as a \u escape, so that no byte of a name can
// act on a terminal, and a name that is not valid UTF-8 with U+FFFD for the bytes that are not.
std::string json_text(const nlohmann::ordered_json& value, int indent = 2);

// A document whose last member is a long array, written an element at a time so that a listing
// of a million files never lies in memory whole: the members of `head` first, then `key` with
// one element per line.
class json_array_document {
public:
    json_array_document(const nlohmann::ordered_json& head, const std::string& key);
    void add(const nlohmann::ordered_json& element);
    // Ends the array and the document.
    void finish();

private:
    bool first_ = true;
};
