#pragma once

// The operating-system side of saving a test file, kept apart from the format.

#include <string>
#include <string_view>

namespace vantorel {

// Replaces the file at path by bytes: writes a temporary file in the same directory, flushes
// it to disk and renames it over path, so that path always holds either its old or its new
// contents. A file that existed keeps its permission bits; a new one gets 0666 less the umask.
// False when any step fails (the temporary file is removed); error then holds the system's
// words (strerror).
bool ReplaceFileContents(const std::string &path, std::string_view bytes, std::string &error);

}  // namespace vantorel
