#include "BkDataSection.h"
#include "BkFileLogHandler.h"
#include "BkLogHandlerFactory.h"
#include "BkLoggerManager.h"
#include "BkXmlDocument.h"
#include "LogTestSupport.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <initializer_list>
#include <memory>

namespace {

using Attributes = std::initializer_list<std::pair<const char*, const char*>>;

BkDataSection* Element(const char* name, Attributes attributes = {}, const char* text = "",
                       std::initializer_list<BkDataSection*> children = {}) {
  BkDataSection* section = new BkDataSection(name);
  for (const auto& attribute : attributes) section->SetAttribute(attribute.first, attribute.second);
  section->SetValue(text);
  for (BkDataSection* child : children) section->AddChild(child);
  return section;
}

// Makes RecordingHandlers tagged with its tag; counts its own deletions.
class RecordingFactory : public BkLogHandlerFactory {
public:
  RecordingFactory(const char* element, std::string tag, int* deletions)
      : BkLogHandlerFactory("Zonekeep"),
        m_element(element),
        m_tag(std::move(tag)),
        m_deletions(deletions) {}
  ~RecordingFactory() override { ++*m_deletions; }
  const char* GetName() override { return m_element; }
  BkLogHandler* CreateHandler(BkDataSection* element) override {
    return new RecordingHandler(m_tag + ":" + m_name + ":" + element->GetValue(),
                                &handlerDeletions);
  }

  static int handlerDeletions;

private:
  const char* m_element;
  std::string m_tag;
  int* m_deletions;
};

int RecordingFactory::handlerDeletions = 0;

class LoggerManagerTest : public ::testing::Test {
protected:
  void SetUp() override { RecordingFactory::handlerDeletions = 0; }
  void TearDown() override { BkLoggerManager::Shutdown(); }

  // Configures from `section` with one recording factory for element `recorded`.
  void Configure(BkDataSection* section, const char* recorded = "record") {
    m_section.reset(section);
    std::vector<BkLogHandlerFactory*> factories = {
        new RecordingFactory(recorded, "R", &m_factoryDeletions)};
    BkLoggerManager::Configure("Zonekeep", m_section.get(), factories);
  }

  // What a logger's handlers are, by the tags of recording handlers.
  static std::vector<std::string> Journal(BkLogger* logger) {
    std::vector<std::string> journal;
    for (BkLogHandler* handler : static_cast<BkLoggerImpl*>(logger)->GetListeners()) {
      RecordingHandler* recording = dynamic_cast<RecordingHandler*>(handler);
      recording->journal = &journal;
    }
    logger->Log(BK_LOG_INFO, "x");
    return journal;
  }

  std::unique_ptr<BkDataSection> m_section;
  int m_factoryDeletions = 0;
};

TEST(LogLevelParseTest, MatchesLevelNamesInAnyCaseElseInfo) {
  const std::pair<const char*, int> cases[] = {
      {"Debug", 2}, {"DEBUG", 2},  {"debug", 2},  {"trace", 1},  {"info", 3},
      {"Warn", 4},  {"error", 5},  {"FATAL", 6},  {"off", 7},    {"all", 3},
      {"", 3},      {" debug", 3}, {"debug ", 3}, {"verbose", 3}};
  for (const auto& c : cases) EXPECT_EQ(BkParseLogLevel(c.first), c.second) << c.first;
}

TEST(LogPolicyParseTest, CombinesExactWordsElseDaily) {
  const std::pair<const char*, int> cases[] = {
      {"daily,process", 0x12}, {"daily, process", 0x02},
      {"Daily", 0x02},         {"single,weekly", 0x05},
      {"monthly", 0x08},       {"process", 0x10},
      {",,weekly,,", 0x04},    {"", 0x02},
      {"hourly", 0x02},        {"single,daily,weekly,monthly,process", 0x1f}};
  for (const auto& c : cases) EXPECT_EQ(BkParseLogPolicy(c.first), c.second) << c.first;
}

TEST_F(LoggerManagerTest, TheRootLoggerStartsOffWithoutHandlers) {
  BkLoggerImpl* root = BkLoggerManager::GetRootLogger();
  EXPECT_EQ(root, BkLoggerManager::GetRootLogger());
  EXPECT_EQ(root->GetLevel(), BK_LOG_OFF);
  EXPECT_STREQ(root->GetName(), "");
  EXPECT_TRUE(root->GetListeners().empty());
}

TEST_F(LoggerManagerTest, ConfiguresLevelsAndHandlersInDocumentOrder) {
  Configure(Element(
      "logger", {}, "",
      {Element("default", {{"level", "Debug"}}, "",
               {Element("record", {}, "a"), Element("File"), Element("syslog"), Element("remote"),
                Element("record", {}, "b")}),
       Element("socket", {{"level", "warn"}}, "", {Element("record", {}, "c")}), Element("db")}));

  BkLoggerImpl* root = BkLoggerManager::GetRootLogger();
  EXPECT_EQ(root->GetLevel(), BK_LOG_DEBUG);
  EXPECT_EQ(Journal(root), (std::vector<std::string>{"R:Zonekeep:a:x", "R:Zonekeep:b:x"}));

  BkLoggerImpl* socket = BkLoggerManager::GetLogger("socket");
  EXPECT_STREQ(socket->GetName(), "socket");
  EXPECT_EQ(socket->GetLevel(), BK_LOG_WARN);
  EXPECT_EQ(Journal(socket), (std::vector<std::string>{"R:Zonekeep:c:x"}));

  BkLoggerImpl* db = BkLoggerManager::GetLogger("db");
  EXPECT_EQ(db->GetLevel(), BK_LOG_INFO);
  EXPECT_TRUE(db->GetListeners().empty());
  EXPECT_EQ(m_factoryDeletions, 1);
}

TEST_F(LoggerManagerTest, ARootElementWithoutLevelIsInfoAndAnEmptySectionLeavesItOff) {
  Configure(Element("logger"));
  EXPECT_EQ(BkLoggerManager::GetRootLogger()->GetLevel(), BK_LOG_OFF);
  BkLoggerManager::Shutdown();
  Configure(Element("logger", {}, "", {Element("default")}));
  EXPECT_EQ(BkLoggerManager::GetRootLogger()->GetLevel(), BK_LOG_INFO);
}

TEST_F(LoggerManagerTest, TwoDefaultElementsBothConfigureTheRoot) {
  Configure(Element("logger", {}, "",
                    {Element("default", {{"level", "error"}}, "", {Element("record", {}, "1")}),
                     Element("default", {{"level", "trace"}}, "", {Element("record", {}, "2")})}));
  BkLoggerImpl* root = BkLoggerManager::GetRootLogger();
  EXPECT_EQ(root->GetLevel(), BK_LOG_TRACE);
  EXPECT_EQ(Journal(root), (std::vector<std::string>{"R:Zonekeep:1:x", "R:Zonekeep:2:x"}));
}

TEST_F(LoggerManagerTest, ASecondElementOfOneNameReplacesTheFirstLogger) {
  Configure(Element("logger", {}, "",
                    {Element("socket", {{"level", "error"}}, "", {Element("record", {}, "1")}),
                     Element("socket", {{"level", "debug"}}, "", {Element("record", {}, "2")})}));
  BkLoggerImpl* socket = BkLoggerManager::GetLogger("socket");
  EXPECT_EQ(socket->GetLevel(), BK_LOG_DEBUG);
  EXPECT_EQ(Journal(socket), (std::vector<std::string>{"R:Zonekeep:2:x"}));
  BkLoggerManager::Shutdown();
  EXPECT_EQ(RecordingFactory::handlerDeletions, 2);
}

TEST_F(LoggerManagerTest, AnUnknownLoggerIsAStoredCopyOfTheRoot) {
  Configure(Element("logger", {}, "",
                    {Element("default", {{"level", "warn"}}, "", {Element("record", {}, "r")})}));
  BkLoggerImpl* root = BkLoggerManager::GetRootLogger();
  BkLoggerImpl* socket = BkLoggerManager::GetLogger("socket");
  EXPECT_NE(socket, root);
  EXPECT_EQ(socket, BkLoggerManager::GetLogger("socket"));
  EXPECT_STREQ(socket->GetName(), "socket");
  EXPECT_EQ(socket->GetLevel(), BK_LOG_WARN);
  EXPECT_EQ(socket->GetListeners(), root->GetListeners());

  BkLoggerImpl* unnamed = BkLoggerManager::GetLogger("");
  EXPECT_NE(unnamed, root);
  EXPECT_EQ(unnamed, BkLoggerManager::GetLogger(""));
}

TEST_F(LoggerManagerTest, SetLoggerDeletesTheLoggerItReplaces) {
  int deletions = 0;
  RecordingHandler* handler = new RecordingHandler("", &deletions);
  BkLoggerImpl* first = new BkLoggerImpl;
  first->SetName("socket");
  BkLoggerManager::SetLogger(first->GetName(), first);
  BkLoggerImpl* second = new BkLoggerImpl;
  second->AddHandler(handler);
  BkLoggerManager::SetLogger(first->GetName(), second);
  EXPECT_EQ(BkLoggerManager::GetLogger("socket"), second);
  BkLoggerManager::Shutdown();
  EXPECT_EQ(deletions, 0);  // loggers never own their handlers
  delete handler;
}

TEST_F(LoggerManagerTest, SuppliedFactoriesReplaceBuiltInOnesAndAreAllDeleted) {
  m_section.reset(
      Element("logger", {}, "", {Element("default", {}, "", {Element("console", {}, "c")})}));
  std::vector<BkLogHandlerFactory*> factories = {
      new RecordingFactory("console", "early", &m_factoryDeletions),
      new RecordingFactory("console", "late", &m_factoryDeletions),
      new RecordingFactory("unused", "u", &m_factoryDeletions)};
  BkLoggerManager::Configure("Zonekeep", m_section.get(), factories);
  EXPECT_EQ(m_factoryDeletions, 3);
  EXPECT_EQ(Journal(BkLoggerManager::GetRootLogger()),
            (std::vector<std::string>{"late:Zonekeep:c:x"}));
}

TEST_F(LoggerManagerTest, ShutdownDeletesEveryLoggerAndHandler) {
  Configure(Element("logger", {}, "",
                    {Element("default", {}, "", {Element("record")}),
                     Element("socket", {}, "", {Element("record"), Element("record")})}));
  BkLoggerManager::GetLogger("other");
  BkLoggerManager::Shutdown();
  EXPECT_EQ(RecordingFactory::handlerDeletions, 3);
  BkLoggerImpl* root = BkLoggerManager::GetRootLogger();
  EXPECT_EQ(root->GetLevel(), BK_LOG_OFF);
  EXPECT_TRUE(root->GetListeners().empty());
  EXPECT_TRUE(BkLoggerManager::GetLogger("socket")->GetListeners().empty());
}

TEST_F(LoggerManagerTest, TheFileFactoryReadsDirPolicyAndPattern) {
  ScopedLogClock clock(UtcTime(2012, 3, 7, 9, 5, 7));
  TempDir dir;
  Configure(Element(
      "logger", {}, "",
      {Element(
          "default", {}, "",
          {Element("file", {{"dir", dir.Path().c_str()}, {"policy", "daily,process"}}, "<$L> $S"),
           Element("file", {{"dir", dir.Path().c_str()}})})}));
  BkLoggerManager::GetRootLogger()->Log(BK_LOG_WARN, "disk low");
  BkLoggerManager::Shutdown();
  const std::string pid = std::to_string(getpid());
  EXPECT_EQ(dir.Files(), (std::vector<std::string>{"Zonekeep_2012-03-07.log",
                                                   "Zonekeep_2012-03-07_" + pid + ".log"}));
  EXPECT_EQ(ReadFile(dir.Path() + "/Zonekeep_2012-03-07_" + pid + ".log"), "<WARN> disk low\n");
  EXPECT_EQ(ReadFile(dir.Path() + "/Zonekeep_2012-03-07.log"), "09:05:07 [ WARN] : disk low\n");
}

TEST_F(LoggerManagerTest, ConfiguresFromAnXmlDocument) {
  ScopedLogClock clock(UtcTime(2012, 3, 7, 9, 5, 7));
  TempDir dir;
  const std::string xml =
      "<Zonekeep><logger>"
      "<default level='Debug'>"
      "<console>[$L] $S</console><syslog/><File/><remote/>"
      "<file dir='" +
      dir.Path() +
      "' policy='single'/>"
      "</default>"
      "<socket level='off'><console/></socket>"
      "<db level='all'/>"
      "</logger></Zonekeep>";
  BkXmlDocument document;
  ASSERT_TRUE(document.LoadFromString(xml.c_str())) << document.GetLastError();
  BkLoggerManager::Configure("Zonekeep", document.GetSection("logger"));

  BkLoggerImpl* root = BkLoggerManager::GetRootLogger();
  EXPECT_EQ(root->GetLevel(), BK_LOG_DEBUG);
  EXPECT_EQ(root->GetListeners().size(), 2u);
  EXPECT_EQ(BkLoggerManager::GetLogger("socket")->GetLevel(), BK_LOG_OFF);
  EXPECT_EQ(BkLoggerManager::GetLogger("db")->GetLevel(), BK_LOG_INFO);
  {
    CapturedConsole console;
    root->Log(BK_LOG_DEBUG, "loaded");
    BkLoggerManager::GetLogger("socket")->Log(BK_LOG_ERROR, "peer lost");
    EXPECT_EQ(console.Out(), "[DEBUG] loaded\n09:05:07 [ERROR] socket: peer lost\n");
  }
  BkLoggerManager::Shutdown();
  EXPECT_EQ(ReadFile(dir.Path() + "/Zonekeep.log"), "09:05:07 [DEBUG] : loaded\n");
}

}  // namespace
