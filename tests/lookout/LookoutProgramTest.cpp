// The program itself, started as a person would, against a stand-in region server.
#include <fcntl.h>
#include <png.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "FakeRegionServer.h"
#include "GfxContext.h"
#include "GpuTestSupport.h"
#include "SessionTestSupport.h"

extern char** environ;

namespace {

struct ProgramRun {
    int status = -1;
    std::string errors;
};

// Starts the program with extra environment settings and waits at most 60 s for it.
ProgramRun Start(const std::string& program, const std::vector<std::string>& settings) {
    const std::string errFile = testing::TempDir() + "lookout_stderr.txt";
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.push_back(*e);
    env.insert(env.end(), settings.begin(), settings.end());
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(&e[0]);
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char*> argv = {const_cast<char*>(program.c_str()), nullptr};
    pid_t pid = 0;
    ProgramRun run;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) return run;
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    for (int waited = 0; waitpid(pid, &status, WNOHANG) == 0; ++waited) {
        if (waited == 6000) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            ADD_FAILURE() << "the program did not end";
        }
        usleep(10000);
    }
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::ifstream in(errFile);
    std::ostringstream text;
    text << in.rdbuf();
    run.errors = text.str();
    return run;
}

std::string Setting(const char* name, const std::string& value) { return std::string(name) + "=" + value; }

std::vector<BkPacket> PlayerAndTwoOthers() {
    return {Report(kOwnPlayer, 21, BkVector3(0, 0, 0), BkVector3()),
            Report(kEntityEntered, 3, BkVector3(-30, 10, 40), BkVector3(0, 1, 0)),
            Report(kEntityEntered, 5, BkVector3(40, 30, 80), BkVector3(0, -1, 0))};
}

struct Picture {
    unsigned width = 0, height = 0;
    std::vector<png_byte> rgb;
    bool Load(const std::string& file) {
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_file(&image, file.c_str())) return false;
        image.format = PNG_FORMAT_RGB;
        rgb.resize(PNG_IMAGE_SIZE(image));
        width = image.width;
        height = image.height;
        return png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) != 0;
    }
    // Pixels of the region within tolerance of the colour.
    int Count(double left, double top, double right, double bottom, uint32_t colour, int tolerance) const {
        int count = 0;
        for (unsigned y = static_cast<unsigned>(top * height); y < bottom * height; ++y) {
            for (unsigned x = static_cast<unsigned>(left * width); x < right * width; ++x) {
                const png_byte* p = &rgb[(y * width + x) * 3];
                const uint32_t argb = 0xFF000000u | (p[0] << 16) | (p[1] << 8) | p[2];
                if (ColourNear(argb, colour, tolerance)) ++count;
            }
        }
        return count;
    }
};

class LookoutProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        IGfxContext* probe = CreateEglOffscreenContext(16, 16);
        if (!probe) GTEST_SKIP() << "no EGL surfaceless OpenGL 3.3 context on this machine: " << GfxGetLastError();
        delete probe;
    }
    // What every picture of the running client shows.
    void ExpectScene(const Picture& p) {
        // The text display: dark glyphs in the top-left corner, nothing of it further right.
        EXPECT_GT(p.Count(0, 0, 0.2, 0.08, 0xFF000000, 60), 40);
        // The ground: the tile and its grid lines.
        EXPECT_GT(p.Count(0, 0.5, 1, 1, 0xFF8F9A6B, 2), 1000);
        EXPECT_GT(p.Count(0, 0.5, 1, 1, 0xFF4E5A3A, 2), 100);
        // Entity meshes in their fill colour and their labels in the label colour times the quad's.
        EXPECT_GT(p.Count(0, 0, 1, 1, 0xFFD38227, 2), 100);
        EXPECT_GT(p.Count(0, 0, 1, 1, 0xFFAE4206, 6), 50);
    }
    const std::string m_program = LOOKOUT_PROGRAM;
};

TEST_F(LookoutProgramTest, OffScreenRunRequestsAPlayerAndDrawsTheScene) {
    FakeRegionServer server(PlayerAndTwoOthers());
    const std::string png = testing::TempDir() + "lookout_offscreen.png";
    std::remove(png.c_str());
    const ProgramRun run = Start(m_program, {Setting("LOOKOUT_OFFSCREEN", "1"), Setting("LOOKOUT_FRAMES", "30"),
                                      Setting("LOOKOUT_PNG", png), Setting("LOOKOUT_PORT", std::to_string(server.Port()))});
    ASSERT_EQ(run.status, 0) << run.errors;
    const std::vector<BkPacket> received = server.Received();
    ASSERT_GE(received.size(), 1u);
    EXPECT_EQ(received[0].Opcode(), kRequestPlayer);
    ASSERT_EQ(received[0].Size(), 1u);
    EXPECT_EQ(received[0].Content()[0], 1);
    Picture picture;
    ASSERT_TRUE(picture.Load(png));
    ExpectScene(picture);
}

TEST_F(LookoutProgramTest, RealWindowUnderXvfbRendersAndQuitsOnEscape) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
    FakeRegionServer server(PlayerAndTwoOthers());
    const std::string png = testing::TempDir() + "lookout_window.png";
    std::remove(png.c_str());
    // Under the leak checker the X11 and GLX libraries report what they keep after SDL unloads
    // them; the off-screen run above checks the program's own memory.
    const std::string line = "LOOKOUT_FRAMES=30 LOOKOUT_PNG=" + png + " LOOKOUT_PORT=" + std::to_string(server.Port()) +
                             " ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -s '-screen 0 1024x768x24' " + m_program;
    const int status = std::system(line.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    EXPECT_FALSE(server.Received().empty());
    Picture picture;
    ASSERT_TRUE(picture.Load(png));
    EXPECT_EQ(picture.width, 1024u / 10 * 7);
    EXPECT_EQ(picture.height, 768u / 10 * 8);
    ExpectScene(picture);
}

TEST_F(LookoutProgramTest, StartUpFailuresSayWhyAndExitWithOne) {
    // A program folder of its own whose resource files the cases break.
    const std::string dir = testing::TempDir() + "lookout_broken/";
    const std::string res = std::string(LOOKOUT_RES_DIR);
    ASSERT_EQ(std::system(("rm -rf " + dir + " && mkdir -p " + dir + "res && cp " + m_program + " " + dir).c_str()), 0);
    struct Case {
        const char* name;
        const char* prepare;  // shell command run in the copy's res/ folder
        const char* message;
    };
    const Case cases[] = {
        {"missing mesh", "rm -f plane.x", "Can't load the entity mesh: res/plane.x"},
        {"broken mesh", "echo 'not a mesh' > plane.x", "Can't load the entity mesh: res/plane.x"},
        {"shader with an unknown instruction", "printf 'vs_1_1\\ndcl_position v0\\nexp oPos, v0\\n' > MeshObject.vs",
         "Can't assemble the entity shader: res/MeshObject.vs: line 3: unsupported instruction 'exp'"},
        {"missing ground", "rm -f bk.bmp", "Can't load the ground texture: res/bk.bmp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(std::system(("cp " + res + "/* " + dir + "res/ && cd " + dir + "res && " + c.prepare).c_str()), 0);
        FakeRegionServer server({});
        const ProgramRun run = Start(dir + "Lookout", {Setting("LOOKOUT_OFFSCREEN", "1"),
                                                Setting("LOOKOUT_PORT", std::to_string(server.Port()))});
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.errors.find(c.message), std::string::npos) << run.errors;
    }
    // Nobody listening.
    unsigned short closedPort = 0;
    {
        FakeRegionServer gone({});
        closedPort = gone.Port();
    }
    const ProgramRun run = Start(m_program, {Setting("LOOKOUT_OFFSCREEN", "1"), Setting("LOOKOUT_PORT", std::to_string(closedPort))});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.errors.find("连接服务器失败！"), std::string::npos) << run.errors;
}

}  // namespace
