// The seed corpora of the chunk-file targets, written by the seed tool.
#pragma once

#include <filesystem>

void save_chunk_seeds(const std::filesystem::path& root);
