#include "files/CFAFileUnitDisk.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace vantorel {
namespace {

// Closes the descriptor and, unless released, removes the temporary file.
class TTempFile {
 public:
  TTempFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  ~TTempFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!path_.empty()) ::unlink(path_.c_str());
  }
  TTempFile(const TTempFile &) = delete;
  TTempFile &operator=(const TTempFile &) = delete;

  int Fd() const { return fd_; }
  const std::string &Path() const { return path_; }
  // Closes the descriptor; false (errno set) when the close reports a late write error.
  bool Close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }
  void Keep() { path_.clear(); }

 private:
  int fd_;
  std::string path_;
};

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

std::string TempNameFor(const std::string &path) {
  static std::atomic<unsigned> counter{0};
  return path + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
}

}  // namespace

bool ReplaceFileContents(const std::string &path, std::string_view bytes, std::string &error) {
  auto fail = [&error] {
    error = std::strerror(errno);
    return false;
  };
  struct stat existing {};
  const bool exists = ::stat(path.c_str(), &existing) == 0;
  if (exists && !S_ISREG(existing.st_mode)) {
    errno = S_ISDIR(existing.st_mode) ? EISDIR : EINVAL;
    return fail();
  }

  int fd = -1;
  std::string tempPath;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    tempPath = TempNameFor(path);
    fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) return fail();
  }
  if (fd < 0) return fail();
  TTempFile temp(fd, tempPath);

  if (exists && ::fchmod(temp.Fd(), existing.st_mode & 07777) != 0) return fail();
  if (!WriteAll(temp.Fd(), bytes)) return fail();
  if (::fsync(temp.Fd()) != 0) return fail();
  if (!temp.Close()) return fail();
  if (::rename(temp.Path().c_str(), path.c_str()) != 0) return fail();
  temp.Keep();
  return true;
}

}  // namespace vantorel
