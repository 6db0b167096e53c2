// The program's licence, the text of the LICENSE file at the top of the sources.
#pragma once

extern const char licence_text[];
