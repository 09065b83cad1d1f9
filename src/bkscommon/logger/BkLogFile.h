#pragma once

#include <string>

// A log file opened for appending. Only a regular file is taken: a FIFO, a device or a directory
// under the log's name is refused like a file that cannot be opened, and opening never blocks.
class BkLogFile {
public:
  BkLogFile() = default;
  ~BkLogFile() { Close(); }
  BkLogFile(const BkLogFile&) = delete;
  BkLogFile& operator=(const BkLogFile&) = delete;

  // Creates a missing file and continues an existing one; false when path is no regular file or
  // cannot be opened.
  bool Open(const std::string& path);
  bool IsOpen() const { return m_fd >= 0; }
  // Writes the whole text at the end of the file at once; a failed write is not reported.
  void Write(const std::string& text);
  void Close();

private:
  int m_fd = -1;
};
