#include "BkLogFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

bool BkLogFile::Open(const std::string& path) {
  Close();
  // O_NONBLOCK keeps a FIFO without a reader from blocking the open; regular files ignore it.
  const int flags = O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  const int fd = open(path.c_str(), flags, 0666);
  if (fd < 0) return false;
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    return false;
  }
  m_fd = fd;
  return true;
}

void BkLogFile::Write(const std::string& text) {
  const char* data = text.data();
  std::size_t left = text.size();
  while (m_fd >= 0 && left > 0) {
    const ssize_t written = write(m_fd, data, left);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    data += written;
    left -= static_cast<std::size_t>(written);
  }
}

void BkLogFile::Close() {
  if (m_fd < 0) return;
  close(m_fd);
  m_fd = -1;
}
