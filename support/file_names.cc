/*
 * Splits file names by the positions of the last '.' and the last separator, without touching the
 * file system. ExtensionDot is the shared rule: a '.' before the last separator belongs to a
 * folder, so "a.b/c" has no extension while "a/b.c" has one at index 3.
 */
#include "support/file_names.h"

namespace sv {
namespace {

// Where the extension's '.' is, or npos.
size_t ExtensionDot(std::string_view name, std::string_view separators) {
  const size_t dot = name.find_last_of('.');
  if (dot == std::string_view::npos) return dot;
  const size_t slash = name.find_last_of(separators);
  return slash != std::string_view::npos && dot < slash ? std::string_view::npos : dot;
}

}  // namespace

bool HasExtension(std::string_view name, std::string_view separators) {
  return ExtensionDot(name, separators) != std::string_view::npos;
}

std::string WithDefaultExtension(std::string_view name, std::string_view ext) {
  std::string out(name);
  if (!HasExtension(name)) {
    out += '.';
    out += ext;
  }
  return out;
}

std::string ReplaceExtension(std::string_view name, std::string_view dot_ext) {
  // With no extension, substr(0, npos) keeps the whole name and dot_ext is appended.
  return std::string(name.substr(0, ExtensionDot(name, "/"))) + std::string(dot_ext);
}

std::string FileNameOf(std::string_view path) {
  const size_t slash = path.find_last_of('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string BaseNameOf(std::string_view path) {
  const std::string name = FileNameOf(path);
  // A name with no '.' gives npos, so the whole file name is kept.
  return name.substr(0, name.find_last_of('.'));
}

}  // namespace sv
