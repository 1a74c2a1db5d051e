#pragma once
// The whole of a file as bytes in a string, for the loaders that parse text. Nothing when the
// file cannot be opened or is a folder; each caller words that for its own kind of file.
#include <optional>
#include <string>

namespace engine {

std::optional<std::string> ReadWholeFile(const std::string& path);

}  // namespace engine
