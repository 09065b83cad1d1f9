// The client against the real region server on its fixed port.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "ProgramTestSupport.h"

extern char** environ;

namespace {

bool Accepting(unsigned short port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return ok;
}

class LookoutZonekeepTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string why = EglUnavailableReason();
        if (!why.empty()) GTEST_SKIP() << why;
        // The port may still be held by a program outside this test run.
        for (int i = 0; i < 1000 && Accepting(50001); ++i) usleep(100000);
        ASSERT_FALSE(Accepting(50001)) << "port 50001 stays taken";
        char* argv[] = {const_cast<char*>(ZONEKEEP_PROGRAM), nullptr};
        ASSERT_EQ(posix_spawn(&m_server, ZONEKEEP_PROGRAM, nullptr, nullptr, argv, environ), 0);
        for (int i = 0; i < 200 && !Accepting(50001); ++i) usleep(50000);
        ASSERT_TRUE(Accepting(50001)) << "Zonekeep does not listen on 50001";
    }
    void TearDown() override {
        if (m_server <= 0) return;
        kill(m_server, SIGTERM);
        int status = 0;
        waitpid(m_server, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "Zonekeep ended with " << status;
    }
    pid_t m_server = 0;
};

TEST_F(LookoutZonekeepTest, PlayerArrivesAndTheFrameShowsTheScene) {
    const std::string png = TempPath("zonekeep.png");
    std::remove(png.c_str());
    const ProgramRun run = StartProgram(LOOKOUT_PROGRAM, {Setting("LOOKOUT_OFFSCREEN", "1"),
                                                          Setting("LOOKOUT_FRAMES", "60"), Setting("LOOKOUT_PNG", png)});
    ASSERT_EQ(run.status, 0) << run.errors;
    Picture picture;
    ASSERT_TRUE(picture.Load(png));
    ExpectClientScene(picture);
    // The own player stands in the middle of the picture, below the point the camera looks at.
    EXPECT_GT(picture.Count(0.4, 0.5, 0.6, 0.75, 0xFFD38227, 2), 50);
}

}  // namespace
