// A client in another process that is killed outright: the server must
// report the connection lost. The test program runs itself as the child, with
// the server's port in BX_NETLIB_CHILD_PORT; the child connects over loopback
// and waits (at most 60 s) to be killed.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "peer_wait.h"
#include "platform/netlib/message_ids.h"
#include "platform/netlib/peer.h"

extern char** environ;

namespace {

constexpr const char* kChildPortVariable = "BX_NETLIB_CHILD_PORT";

// Runs before the test program's main when started as the child.
int RunAsChildWhenAsked() {
    const char* port = std::getenv(kChildPortVariable);
    if (!port) return 0;
    netlib::Peer* client = netlib::CreatePeer();
    if (!client->Startup(1, 0, 0, 1) || !client->Connect("127.0.0.1", static_cast<uint16_t>(std::atoi(port))) ||
        !WaitFor(client, netlib::ID_CONNECTION_REQUEST_ACCEPTED)) {
        _exit(2);
    }
    std::this_thread::sleep_for(std::chrono::seconds(60));
    _exit(3);
}
const int g_childMode = RunAsChildWhenAsked();

}  // namespace

TEST(PeerProcess, AKilledClientProcessIsReportedLost) {
    std::unique_ptr<netlib::Peer> server(netlib::CreatePeer());
    ASSERT_TRUE(server->Startup(8, 7, 0, 1));
    server->SetTimeoutTime(2000);

    std::string portSetting = std::string(kChildPortVariable) + "=" + std::to_string(server->GetLocalPort());
    std::vector<char*> env;
    for (char** e = environ; *e; ++e) env.push_back(*e);
    env.push_back(portSetting.data());
    env.push_back(nullptr);
    char self[] = "/proc/self/exe";
    char filter[] = "--gtest_list_tests";  // the child never reaches the tests
    char* argv[] = {self, filter, nullptr};
    pid_t child = 0;
    ASSERT_EQ(posix_spawn(&child, "/proc/self/exe", nullptr, nullptr, argv, env.data()), 0);

    bool joined = WaitFor(server.get(), netlib::ID_NEW_INCOMING_CONNECTION);
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(joined);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_TRUE(WaitFor(server.get(), netlib::ID_CONNECTION_LOST));
    EXPECT_EQ(server->GetConnectionCount(), 0);
    EXPECT_EQ(g_childMode, 0);
}
