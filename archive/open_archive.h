// Recognising an SGA archive and its version.
#pragma once

#include <memory>

#include "archive/archive.h"

// Returns the archive or throws std::runtime_error with the reason; never returns empty.
std::shared_ptr<Archive> open_archive(std::shared_ptr<File> file);
