// The logging configuration from XML: arbitrary text is loaded as the configuration document and
// its "logger" section handed to BkLoggerManager::Configure; every logger then logs at every level
// and the manager shuts down. The levels must be the ones the elements name (the last element of a
// name wins), file handlers must have opened their files, and nothing may leak. File handlers
// write into a scratch folder of this run, whatever folder the input names.
#include "BkFuzzCheck.h"
#include "BkLogHandlerFactory.h"
#include "BkLoggerManager.h"
#include "BkXmlDocument.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string g_scratch;

int ExpectedLevel(const char* text) {
  static const char* const kNames[] = {"TRACE", "DEBUG", "INFO", "WARN", "ERROR", "FATAL", "OFF"};
  std::string upper(text);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (int i = 0; i < 7; ++i) {
    if (upper == kNames[i]) return i + 1;
  }
  return BK_LOG_INFO;
}

bool EmptyScratch() {
  std::error_code ec;
  return fs::is_empty(g_scratch, ec);
}

void ClearScratch() {
  std::error_code ec;
  for (const fs::directory_entry& entry : fs::directory_iterator(g_scratch, ec)) {
    fs::remove_all(entry.path(), ec);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_scratch = "/tmp/bk-fuzz-log-" + std::to_string(getpid());
  fs::create_directories(g_scratch);
  std::atexit([] {
    std::error_code ec;
    fs::remove_all(g_scratch, ec);
  });
  // Console handlers write to the standard output; the fuzzer reports on the error stream.
  const int null = open("/dev/null", O_WRONLY);
  BK_FUZZ_CHECK(null >= 0 && dup2(null, STDOUT_FILENO) == STDOUT_FILENO);
  close(null);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  BkXmlDocument document;
  if (!document.LoadFromString(text.c_str())) return 0;
  BkDataSection* section = document.GetSection("logger");
  if (!section) return 0;

  int rootLevel = BK_LOG_OFF;
  std::map<std::string, int> levels;
  bool anyFile = false;
  for (BkDataSection* logger = section->FirstChild(""); logger; logger = section->NextChild("")) {
    const int level = ExpectedLevel(logger->GetAttribute("level", "info"));
    if (std::strcmp(logger->GetName(), "default") == 0) {
      rootLevel = level;
    } else if (*logger->GetName()) {
      levels[logger->GetName()] = level;
    }
    for (BkDataSection* h = logger->FirstChild("file"); h; h = logger->NextChild("file")) {
      h->SetAttribute("dir", (g_scratch + "/").c_str());
      anyFile = true;
    }
  }

  std::vector<BkLogHandlerFactory*> factories;
  BkLoggerManager::Configure("fuzz", section, factories);

  BkLoggerImpl* root = BkLoggerManager::GetRootLogger();
  BK_FUZZ_CHECK(root->GetLevel() == rootLevel);
  BK_FUZZ_CHECK(*root->GetName() == '\0');
  BK_FUZZ_CHECK(anyFile != EmptyScratch());

  std::vector<BkLoggerImpl*> loggers = {root, BkLoggerManager::GetLogger("socket")};
  for (const auto& named : levels) {
    BkLoggerImpl* logger = BkLoggerManager::GetLogger(named.first.c_str());
    BK_FUZZ_CHECK(logger->GetLevel() == named.second);
    BK_FUZZ_CHECK(named.first == logger->GetName());
    loggers.push_back(logger);
  }
  if (levels.count("socket") == 0) BK_FUZZ_CHECK(loggers[1]->GetLevel() == rootLevel);
  for (BkLoggerImpl* logger : loggers) {
    for (int level = BK_LOG_TRACE; level <= BK_LOG_FATAL; ++level) logger->Log(level, "record");
  }

  BkLoggerManager::Shutdown();
  BK_FUZZ_CHECK(BkLoggerManager::GetRootLogger()->GetLevel() == BK_LOG_OFF);
  BkLoggerManager::Shutdown();
  ClearScratch();
  return 0;
}
