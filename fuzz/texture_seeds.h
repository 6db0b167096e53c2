// The seed corpora of the texture targets, written by the seed tool.
#pragma once

#include <filesystem>

void save_texture_seeds(const std::filesystem::path& root);
