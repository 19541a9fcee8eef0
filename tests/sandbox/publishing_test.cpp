// The walk-through of docs/publishing.md, run as it stands: a page that no longer works fails here.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "base/files.h"
#include "base/pattern.h"
#include "base/scope_exit.h"
#include "base/text.h"
#include "support/engine_test.h"
#include "support/program/program.h"

namespace torvane {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// The page's shell blocks, in order.
std::vector<std::string> Blocks(const std::string& page) {
    std::vector<std::string> blocks;
    const Pattern block(R"re((?ms)^```sh\n(.*?)^```$)re");
    const std::string text = Files::ReadText(page);
    for (const auto& match : block.FindAll(text)) blocks.emplace_back(match[1]);
    return blocks;
}

// A port that no one listens on now. It lies below the range from which the kernel hands out the ports of other tests'
// servers and of every outgoing connection, so that none of those can take it before nginx does.
int FreePort() {
    int low = 32768;
    std::ifstream("/proc/sys/net/ipv4/ip_local_port_range") >> low;
    std::mt19937 random(std::random_device{}());
    for (int attempt = 0; attempt < 100; ++attempt) {
        const int port = low > 2048 ? std::uniform_int_distribution(std::max(1024, low - 10000), low - 1)(random) : 0;
        const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{.sin_family = AF_INET,
                            .sin_port = htons(static_cast<uint16_t>(port)),
                            .sin_addr = {htonl(INADDR_LOOPBACK)},
                            .sin_zero = {}};
        socklen_t length = sizeof address;
        const bool bound = bind(socket, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
                           getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) == 0;
        close(socket);
        if (bound) return ntohs(address.sin_port);
    }
    ADD_FAILURE() << "no free port";
    return 0;
}

TEST(PublishingPage, ItsCommandsPublishAGameThatAPhoneStartsFrom) {
    if (std::system("command -v nginx >/dev/null && command -v openssl >/dev/null") != 0) {
        GTEST_SKIP() << "the page needs nginx and openssl";
    }
    // The walk-through uses the smoke test of the page on releases.
    std::string smoke;
    for (const std::string& block : Blocks(TORVANE_ROOT "/docs/releases.md")) {
        if (block.starts_with("smoke() {")) smoke += block + "\n";
    }
    ASSERT_THAT(smoke, HasSubstr("smoke()"));
    const std::vector<std::string> blocks = Blocks(TORVANE_ROOT "/docs/publishing.md");
    ASSERT_THAT(blocks, Not(IsEmpty()));
    const std::string port = "port=" + std::to_string(FreePort());
    std::string commands = smoke, smokeCall;
    for (const std::string& block : blocks) {
        commands += block + "\n";
        if (block.starts_with("smoke ")) smokeCall = block;
    }
    ASSERT_THAT(commands, HasSubstr("port=8443"));
    commands = ReplaceAll(commands, "port=8443", port);

    // The web server's workers run as another user, and must reach the folder as they would a site's.
    const TempFolder folder;
    std::filesystem::permissions(folder.Path(), std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                                                    std::filesystem::perms::group_exec |
                                                    std::filesystem::perms::others_read |
                                                    std::filesystem::perms::others_exec);
    folder.Write("walk-through.sh", "set -euo pipefail\n" + commands);
    const ScopeExit stopServer([&] {
        if (Files::Exists(folder / "nginx.pid")) {
            if (const auto pid = ParseInteger<pid_t>(Trim(Files::ReadText(folder / "nginx.pid")))) kill(*pid, SIGTERM);
        }
    });

    const std::string bin = Files::FolderOf(TORVANE_PROGRAM);
    Program walk({"sh", "-c", "cd \"$0\" && exec bash walk-through.sh", folder.Path()},
                 {"PATH=" + bin + ":" TORVANE_ROOT "/scripts:" + std::getenv("PATH")});
    EXPECT_FALSE(walk.WaitFor(std::string_view("\0", 1), 240)) << "the walk-through did not end";
    ASSERT_EQ(walk.Finish(), 0) << walk.Output();

    const std::string phone = Files::ReadText(folder / "phone.log");
    EXPECT_THAT(phone, HasSubstr("[Game] ready"));
    EXPECT_THAT(phone, Not(HasSubstr("[error]")));
    EXPECT_FALSE(Files::Exists(folder / "nginx.pid")) << "nginx was left running";

    // With the site gone the phone meets the configuration's retry dialog, and the smoke test fails instead of waiting.
    folder.Write("smoke.sh",
                 "set -euo pipefail\n" + smoke + ReplaceAll(blocks.front(), "port=8443", port) + "\n" + smokeCall);
    Program failing({"sh", "-c", "cd \"$0\" && exec bash smoke.sh", folder.Path()},
                    {"PATH=" + bin + ":" + std::getenv("PATH")});
    EXPECT_TRUE(failing.WaitFor("A dialog waits for a confirm", 30)) << failing.Output();
    EXPECT_EQ(failing.Finish(), 1) << failing.Output();
    EXPECT_THAT(failing.Output(), HasSubstr("[UpdateTip]"));
}

}  // namespace
}  // namespace torvane
