// File-name parts as the engine forms them: the folder part ends at the last
// '/', and an extension is a '.' in the last part.
#ifndef SV_SUPPORT_FILE_NAMES_H_
#define SV_SUPPORT_FILE_NAMES_H_

#include <string>
#include <string_view>

namespace sv {

// True when the last part of `name` has a '.'. The folder part ends at the
// last of `separators` (index names also take '\' and ':').
bool HasExtension(std::string_view name, std::string_view separators = "/");
// `name` + "." + `ext` when it has no extension, else `name` unchanged.
std::string WithDefaultExtension(std::string_view name, std::string_view ext);
// `name` with its extension, if any, replaced by `dot_ext` (".MDX").
std::string ReplaceExtension(std::string_view name, std::string_view dot_ext);
// The last part of the path, extension included.
std::string FileNameOf(std::string_view path);
// The last part of the path without its extension.
std::string BaseNameOf(std::string_view path);

}  // namespace sv

#endif  // SV_SUPPORT_FILE_NAMES_H_
