// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// An open file descriptor of the operating system, closed when the object goes. Its own header,
// as it needs <unistd.h>, which the plain interfaces keep out of their callers.

#include <unistd.h>

namespace vantorel {

class TFileDescriptor {
 public:
  explicit TFileDescriptor(int fd) : fd_(fd) {}
  ~TFileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  TFileDescriptor(const TFileDescriptor &) = delete;
  TFileDescriptor &operator=(const TFileDescriptor &) = delete;
  int Fd() const { return fd_; }

 private:
  int fd_;
};

}  // namespace vantorel
