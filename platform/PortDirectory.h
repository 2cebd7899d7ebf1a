// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The port directory: where a virtual tester announces its pseudo-terminal as a symbolic link
// `<dir>/<port name>` -> /dev/pts/N. The directory is trusted only while it is a real directory
// (not a link) that belongs to the user and that no one else may write to; a link in it is
// followed only to a terminal device.

#include <string>
#include <vector>

namespace vantorel {

// $VANTOREL_PORT_DIR when set and not empty, else $XDG_RUNTIME_DIR/vantorel-ports, else
// /tmp/vantorel-ports-<uid>. No trailing '/'.
std::string PortDirectoryPath();

struct TPortDirectoryStatus {
  bool Ok = false;
  std::string Text;  // why the directory cannot be used; empty when Ok
};

// Whether dir may be used: it exists, is a directory itself (not a link), belongs to the
// calling user and is not writable by group or others.
TPortDirectoryStatus CheckPortDirectory(const std::string &dir);
// Makes dir with mode 0700 when missing (its parent must exist), then checks it.
TPortDirectoryStatus PreparePortDirectory(const std::string &dir);

struct TVirtualPort {
  std::string Name;      // the link's name, e.g. vtester-1234
  std::string LinkPath;  // dir + "/" + Name: what is opened and shown in the port list
  std::string Target;    // the terminal device the link resolves to
};

// The virtual ports announced in dir, ordered by name (digit runs compare as numbers, so
// vtester-99 comes before vtester-100). Left out: everything when dir cannot be trusted; names
// beginning with '.' (links being made); entries that are not links; dangling links; links to
// anything but a terminal device.
std::vector<TVirtualPort> ListVirtualPorts(const std::string &dir);

// The order of port names: byte order, except that runs of digits compare by their value.
bool PortNameLess(const std::string &a, const std::string &b);

}  // namespace vantorel
