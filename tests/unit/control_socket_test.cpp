// The relay's control socket never waits for a client: a slow, silent or
// crowding client costs it nothing, and each request has a deadline.
#include "relay/control_socket.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <cstring>

#include "support/test_pc.h"

namespace travlex {
namespace {

using Clock = ControlServer::Clock;
using namespace std::chrono_literals;

// The zeroed address and the limit of sun_path size minus one keep the path terminated; a failed
// connect is only a non-fatal expectation, so the descriptor is returned anyway.
UniqueFd ConnectTo(const std::filesystem::path& path) {
  UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
  EXPECT_EQ(::connect(fd.get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  return fd;
}

void Send(const UniqueFd& fd, std::string_view bytes) {
  // MSG_NOSIGNAL makes a send to a closed peer return an error instead of raising SIGPIPE; the
  // whole buffer must go out in one call.
  ASSERT_EQ(::send(fd.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
}

std::string Receive(const UniqueFd& fd) {
  char buf[64];
  // MSG_DONTWAIT returns at once, so an answer that has not arrived yet, or an error, reads as an
  // empty string.
  const ssize_t n = ::recv(fd.get(), buf, sizeof buf, MSG_DONTWAIT);
  return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
}

class ControlSocket : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    listen = ListenControl(dir.path() / "zept.sock", error);
    ASSERT_TRUE(listen.valid()) << error;
  }
  // One turn of the relay's loop: poll without waiting, then serve.
  std::vector<ControlRequest> turn(ControlServer& server, Clock::time_point now) {
    // The vector from pollFds must be the one polled and then handed to serve, which acts on its
    // revents; the zero timeout keeps a turn from blocking.
    std::vector<pollfd> fds = server.pollFds();
    ::poll(fds.data(), fds.size(), 0);
    return server.serve(fds, now);
  }
  test::TempDir dir;
  UniqueFd listen;
};

TEST_F(ControlSocket, ASlowClientNeverHoldsTheRelayAndIsDroppedAtItsDeadline) {
  ControlServer server(listen.get());
  // Times given to the server are built from t0 rather than read from the clock, so the test
  // drives the deadlines itself.
  const Clock::time_point t0 = Clock::now();
  UniqueFd slow = ConnectTo(dir.path() / "zept.sock");
  EXPECT_TRUE(turn(server, t0).empty());
  ASSERT_EQ(server.pending(), 1u);
  // A byte now and then: every turn comes back at once with nothing done.
  for (int i = 1; i <= 3; ++i) {
    Send(slow, "S");
    const auto before = Clock::now();
    // Turns at t0 plus 500, 1000 and 1500 ms must each take under 100 ms of real time.
    EXPECT_TRUE(turn(server, t0 + i * 500ms).empty());
    EXPECT_LT(Clock::now() - before, 100ms) << "the relay waited for the client";
  }
  // With 500 ms left at t0+1500ms, the deadline counts from t0, when the client was accepted, not
  // from its last byte.
  EXPECT_EQ(server.msUntilDeadline(t0 + 1500ms), 500);
  // Meanwhile another client is served in full.
  UniqueFd quick = ConnectTo(dir.path() / "zept.sock");
  Send(quick, "STATE\n");
  std::vector<ControlRequest> done = turn(server, t0 + 1600ms);
  // The quick client connected after the last turn, so the first turn may only accept it.
  if (done.empty()) done = turn(server, t0 + 1600ms);  // accepted, then read
  ASSERT_EQ(done.size(), 1u);
  EXPECT_EQ(done[0].line, "STATE");
  AnswerControl(done[0], "waiting");
  EXPECT_EQ(Receive(quick), "waiting\n");
  // The whole request had two seconds, however it dribbled.
  Send(slow, "T");
  // The slow client is dropped at t0 plus kRequestDeadline even though it sent a byte in this
  // turn; after that, -1 means no client is pending.
  EXPECT_TRUE(turn(server, t0 + ControlServer::kRequestDeadline).empty());
  EXPECT_EQ(server.pending(), 0u);
  EXPECT_EQ(server.msUntilDeadline(t0 + 3s), -1);
}

TEST_F(ControlSocket, ALineCutIntoPiecesIsGatheredAndRubbishIsDropped) {
  ControlServer server(listen.get());
  const Clock::time_point t0 = Clock::now();
  UniqueFd client = ConnectTo(dir.path() / "zept.sock");
  turn(server, t0);
  for (const char* piece : {"RESI", "DENT ", "7778"}) {
    Send(client, piece);
    EXPECT_TRUE(turn(server, t0).empty());
  }
  Send(client, "\n");
  const std::vector<ControlRequest> done = turn(server, t0);
  ASSERT_EQ(done.size(), 1u);
  EXPECT_EQ(done[0].line, "RESIDENT 7778");

  UniqueFd flood = ConnectTo(dir.path() / "zept.sock");
  turn(server, t0);
  // 300 bytes without a newline are more than the server takes as one line, so the client is
  // dropped in that same turn.
  Send(flood, std::string(300, 'x'));
  EXPECT_TRUE(turn(server, t0).empty());
  EXPECT_EQ(server.pending(), 0u) << "a line longer than any request is refused";

  UniqueFd gone = ConnectTo(dir.path() / "zept.sock");
  turn(server, t0);
  Send(gone, "NA");
  gone.reset();
  EXPECT_TRUE(turn(server, t0).empty());
  EXPECT_EQ(server.pending(), 0u) << "a client that hung up is forgotten";
}

TEST_F(ControlSocket, ACrowdOfIdleClientsCannotLockOutTheNext) {
  ControlServer server(listen.get());
  const Clock::time_point t0 = Clock::now();
  std::vector<UniqueFd> idle;
  // After one turn exactly kMaxClients idle clients are pending, yet the next client's line must
  // still be served within two turns.
  for (std::size_t i = 0; i < ControlServer::kMaxClients + 2; ++i) {
    idle.push_back(ConnectTo(dir.path() / "zept.sock"));
  }
  turn(server, t0);
  EXPECT_EQ(server.pending(), ControlServer::kMaxClients);
  UniqueFd client = ConnectTo(dir.path() / "zept.sock");
  Send(client, "NAME\n");
  std::vector<ControlRequest> done = turn(server, t0);
  if (done.empty()) done = turn(server, t0);
  ASSERT_EQ(done.size(), 1u);
  EXPECT_EQ(done[0].line, "NAME");
}

TEST(ControlFolder, AFolderNotPrivateToTheUserIsExplained) {
  const struct {
    bool isDirectory;
    unsigned owner, mode;
    const char* says;  // empty: accepted
  } cases[] = {
      {true, 1000, 0700, ""},
      {true, 0, 0700, "belongs to "},
      {true, 1000, 0755, "is open to others: make it private (chmod 700 /tmp/travlex-1000) or remove it."},
      {true, 1000, 0701, "is open to others"},
      {false, 1000, 0600, "is not a folder: remove it"},
  };
  for (const auto& c : cases) {
    const std::string problem = PrivateFolderProblem("/tmp/travlex-1000", c.isDirectory, c.owner, c.mode, 1000);
    // An empty says marks an accepted case; the 0701 case shows that a lone bit for others already
    // counts as open.
    if (*c.says == '\0') {
      EXPECT_EQ(problem, "") << c.mode;
    } else {
      EXPECT_NE(problem.find(c.says), std::string::npos) << problem;
      // rfind from position 0 matches only at the start, so the message must begin with the
      // folder's name.
      EXPECT_EQ(problem.rfind("/tmp/travlex-1000", 0), 0u) << "names the folder: " << problem;
    }
  }
  // Whose it is, and what to do about it.
  const std::string other = PrivateFolderProblem("/tmp/travlex-1000", true, 0, 0700, 1000);
  EXPECT_NE(other.find("uid 0"), std::string::npos) << other;
  EXPECT_NE(other.find("not to you"), std::string::npos) << other;
  EXPECT_NE(other.find("XDG_RUNTIME_DIR"), std::string::npos) << other;
}

}  // namespace
}  // namespace travlex
