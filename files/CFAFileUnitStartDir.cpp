// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/CFAFileUnitStartDir.h"

#include <unistd.h>

#include <filesystem>
#include <system_error>

namespace vantorel {
namespace {

std::string WithSeparator(std::string dir) {
  if (!dir.empty() && dir.back() != '/') dir += '/';
  return dir;
}

bool IsDirectory(const std::string &dir) {
  std::error_code error;
  return !dir.empty() && std::filesystem::is_directory(dir, error);
}

}  // namespace

std::string StartDirOf(const TStartDirChoice &choice) {
  if (choice.programDirWritable) return WithSeparator(choice.programDir);
  if (!choice.lastUsedDir.empty()) return WithSeparator(choice.lastUsedDir);
  return WithSeparator(choice.homeDir);
}

TStartDirChoice LookUpStartDirChoice(const std::string &programDir, const std::string &lastUsedDir,
                                     const std::string &homeDir) {
  TStartDirChoice choice;
  choice.programDir = programDir;
  // Making a file takes writing and searching the directory.
  choice.programDirWritable =
      IsDirectory(programDir) && access(programDir.c_str(), W_OK | X_OK) == 0;
  if (IsDirectory(lastUsedDir)) choice.lastUsedDir = lastUsedDir;
  choice.homeDir = homeDir;
  return choice;
}

std::string DirectoryOfFile(const std::string &path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace vantorel
