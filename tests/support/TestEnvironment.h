// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace vantorel::test {

// Makes the process safe for tests: no system serial port is ever listed, Qt draws offscreen
// unless told otherwise, and XDG_RUNTIME_DIR (so the virtual ports' directory) is a fresh
// private 0700 directory that is removed again at exit, as is XDG_CONFIG_HOME (its "config"),
// where the program keeps its settings: neither they nor the user's own data files reach a test.
void PrepareEnvironment();

// The private directory made by PrepareEnvironment, ending in '/'.
const std::string &PrivateDir();

// A new empty directory inside PrivateDir(), ending in '/'.
std::string MakeTempDir(const std::string &prefix);

}  // namespace vantorel::test
