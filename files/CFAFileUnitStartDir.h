// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Where the open and save dialogs of test programs start: in the examples folder beside the
// program, or else in the program's own directory, when the user may write there (a copied
// folder, a build), else where a program was last opened or saved, else in the user's home
// directory.

#include <string>

namespace vantorel {

struct TStartDirChoice {
  std::string programDir;            // the program's directory
  bool programDirWritable = false;   // the user may make files there
  std::string lastUsedDir;           // where a program was last opened or saved; empty: none
  std::string homeDir;               // the user's home directory
  bool examplesDirWritable = false;  // the user may make files in programDir's examples/
};

// The directory the dialogs start in, ending in '/' (as given when it is empty).
std::string StartDirOf(const TStartDirChoice &choice);

// The choice as the file system stands now: whether the user may make files in programDir and
// in its examples folder, and lastUsedDir only while it is still a directory.
TStartDirChoice LookUpStartDirChoice(const std::string &programDir, const std::string &lastUsedDir,
                                     const std::string &homeDir);

// The directory part of a file's path, ending in '/'; empty for a bare name.
std::string DirectoryOfFile(const std::string &path);

}  // namespace vantorel
