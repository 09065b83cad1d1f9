// Several threads log through the file, console and remote handlers at once, every record with a
// date of its own: each line must carry its own record's date, whatever the other threads format.
#include "BkConsoleLogHandler.h"
#include "BkFileLogHandler.h"
#include "BkIOReactor.h"
#include "BkLoggerImpl.h"
#include "BkPatternLayout.h"
#include "BkRemoteLogHandler.h"
#include "LogTestSupport.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kThreads = 8;
// All of them fit into the remote handler's queue.
constexpr int kRecordsPerThread = 1000;
const int64_t kStart = UtcTime(2012, 3, 7, 9, 5, 7);

// Each handler formats the date its own way, so a text cached for one is wrong for the others.
const char* const kFileDate = "%Y-%m-%d %H:%M:%S";
const char* const kConsoleDate = "%H:%M:%S %d.%m.%Y";
const char* const kRemoteDate = "%d/%m/%Y %H-%M-%S";

std::string Pattern(const char* dateFormat) { return std::string("$D{") + dateFormat + "} $S"; }

// Neighbouring records of one thread, and the records the threads handle at the same moment,
// differ in day and second.
int64_t RecordTime(int thread, int index) { return kStart + ((thread * 5 + index) % 13) * 86401; }

std::string Message(int thread, int index) {
  return "t" + std::to_string(thread) + "-" + std::to_string(index);
}

std::string DateText(const char* format, int64_t time) {
  const time_t t = static_cast<time_t>(time);
  struct tm utc = {};
  gmtime_r(&t, &utc);
  char text[128] = {};
  strftime(text, sizeof text, format, &utc);
  return text;
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t from = 0;
  for (std::size_t end; (end = text.find('\n', from)) != std::string::npos; from = end + 1) {
    lines.push_back(text.substr(from, end - from));
  }
  return lines;
}

// Every record appears once, as "<its date> <its message>".
void ExpectEachRecordWithItsDate(const std::vector<std::string>& lines, const char* dateFormat,
                                 const char* handler) {
  std::set<std::string> expected;
  for (int thread = 0; thread < kThreads; ++thread) {
    for (int index = 0; index < kRecordsPerThread; ++index) {
      expected.insert(DateText(dateFormat, RecordTime(thread, index)) + " " +
                      Message(thread, index));
    }
  }
  int wrong = 0;
  for (const std::string& line : lines) {
    if (expected.erase(line) == 0 && ++wrong <= 3) ADD_FAILURE() << handler << ": " << line;
  }
  EXPECT_EQ(wrong, 0) << handler;
  EXPECT_TRUE(expected.empty()) << handler << ": " << expected.size() << " records missing";
}

// Standard output goes to a file for the scope, below the streams' buffers.
class RedirectedStdout {
public:
  RedirectedStdout() : m_path(m_dir.Path() + "/stdout") {
    std::cout.flush();
    std::fflush(stdout);
    m_saved = dup(STDOUT_FILENO);
    const int fd = open(m_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    dup2(fd, STDOUT_FILENO);
    close(fd);
  }
  ~RedirectedStdout() { Restore(); }
  RedirectedStdout(const RedirectedStdout&) = delete;
  RedirectedStdout& operator=(const RedirectedStdout&) = delete;

  // Restores standard output and returns what was written.
  std::string Restore() {
    if (m_saved >= 0) {
      std::cout.flush();
      std::fflush(stdout);
      dup2(m_saved, STDOUT_FILENO);
      close(m_saved);
      m_saved = -1;
    }
    return ReadFile(m_path);
  }

private:
  TempDir m_dir;
  std::string m_path;
  int m_saved = -1;
};

// The lines of the log frames read from fd until `count` have come; the reactor writes them.
std::vector<std::string> ReceiveRemoteLines(BkIOReactor& reactor, int fd, std::size_t count) {
  std::string input;
  std::vector<std::string> lines;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (lines.size() < count && std::chrono::steady_clock::now() < deadline) {
    reactor.Dispatch(true);
    pollfd ready = {fd, POLLIN, 0};
    if (poll(&ready, 1, 10) <= 0) continue;
    char chunk[65536];
    const ssize_t got = read(fd, chunk, sizeof chunk);
    if (got <= 0) break;
    input.append(chunk, static_cast<std::size_t>(got));
    // A frame: length and opcode (16 bits each, little-endian), the program name and the line,
    // each ending in a zero byte.
    while (input.size() >= 2) {
      const std::size_t length = static_cast<unsigned char>(input[0]) |
                                 static_cast<std::size_t>(static_cast<unsigned char>(input[1]))
                                     << 8;
      if (length < 4 || input.size() < length) break;
      const std::string body = input.substr(4, length - 4);
      const std::size_t nameEnd = body.find('\0');
      const std::string line = body.substr(nameEnd + 1, body.size() - nameEnd - 2);
      lines.push_back(line.substr(0, line.find('\n')));
      input.erase(0, length);
    }
  }
  return lines;
}

TEST(LogHandlerThreadsTest, EveryLineCarriesItsOwnRecordsDate) {
  TempDir dir;
  BkPatternLayout* fileLayout = new BkPatternLayout;
  fileLayout->SetProperty("format", Pattern(kFileDate));
  BkFileLogHandler file(fileLayout, dir.Path(), "Zonekeep", LOG_POLICY_SINGLE);
  BkConsoleLogHandler console;
  console.SetFormat(Pattern(kConsoleDate));
  BkIOReactor reactor;
  ASSERT_TRUE(reactor.Initialize());
  BkRemoteLogHandler remote(&reactor, "Zonekeep");
  remote.SetFormat(Pattern(kRemoteDate));
  // The remote handler keeps its queue without a lock, as on the loop thread: the threads take
  // turns on it, each formatting alongside the others' work in the other handlers.
  std::mutex remoteTurn;
  BkLoggerImpl logger;

  RedirectedStdout out;
  std::atomic<int> ready{0};
  std::vector<std::thread> threads;
  for (int thread = 0; thread < kThreads; ++thread) {
    threads.emplace_back([&, thread] {
      for (++ready; ready < kThreads;) std::this_thread::yield();
      for (int index = 0; index < kRecordsPerThread; ++index) {
        const BkLogRecord record =
            MakeRecord(&logger, BK_LOG_INFO, Message(thread, index), RecordTime(thread, index));
        file.Handle(record);
        console.Handle(record);
        std::lock_guard<std::mutex> turn(remoteTurn);
        remote.Handle(record);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  const std::string consoleText = out.Restore();

  int pair[2];
  // Non-blocking, as the socket layer expects of the descriptors it is given.
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, pair), 0);
  BkRemoteLogSession session(&reactor, &remote);
  ASSERT_TRUE(session.Open(static_cast<unsigned int>(pair[0]), 0));  // sends the queue
  const std::size_t records = static_cast<std::size_t>(kThreads) * kRecordsPerThread;
  const std::vector<std::string> remoteLines = ReceiveRemoteLines(reactor, pair[1], records);
  close(pair[1]);

  ExpectEachRecordWithItsDate(SplitLines(ReadFile(dir.Path() + "/Zonekeep.log")), kFileDate,
                              "file");
  ExpectEachRecordWithItsDate(SplitLines(consoleText), kConsoleDate, "console");
  ExpectEachRecordWithItsDate(remoteLines, kRemoteDate, "remote");
}

}  // namespace
