// A duel over the network between two real programs on 127.0.0.1, headless, each with an input file for its
// own board: what both machines compute, what a recording replays, and how a match ends when the other side
// dies, drifts apart or runs another build.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "engine/store/KeyValueStore.hpp"
#include "support/GameFixture.hpp"
#include "support/UdpRelay.hpp"

extern char** environ;

namespace mergeduel {

namespace {

using namespace std::chrono_literals;

// Nothing here asserts a time: the limits only keep a broken run from hanging the suite.
constexpr auto kGenerous = 120s;

// One copy of the program, its standard output and error in files of `dir`.
class Program {
 public:
  Program(const std::filesystem::path& dir, const std::string& name, const std::vector<std::string>& args,
          const std::vector<std::string>& env = {})
      : out_(dir / (name + ".out")), err_(dir / (name + ".err")) {
    std::vector<std::string> words{MERGEDUEL_BINARY};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    std::vector<std::string> envWords(env);
    for (char** e = environ; *e; ++e) envWords.emplace_back(*e);
    std::vector<char*> envp;
    for (auto& w : envWords) envp.push_back(w.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    posix_spawn_file_actions_addopen(&actions, 1, out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int rc = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) pid_ = -1;
  }
  ~Program() {
    if (pid_ > 0 && !status_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // The exit status, or none when the program ran past the limit (it is killed then).
  std::optional<int> Wait(std::chrono::seconds limit = kGenerous) {
    if (status_) return status_;
    const auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until) {
      int raw = 0;
      if (waitpid(pid_, &raw, WNOHANG) == pid_) {
        status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
        return status_;
      }
      std::this_thread::sleep_for(10ms);
    }
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    status_ = -1;
    return std::nullopt;
  }
  void Kill() {
    kill(pid_, SIGKILL);
    Wait();
  }
  // The port a host printed ("mergeduel: hosting on port P"), once it has.
  std::uint16_t HostPort() {
    const std::regex line("hosting on port ([0-9]+)");
    const auto until = std::chrono::steady_clock::now() + kGenerous;
    while (std::chrono::steady_clock::now() < until) {
      std::smatch m;
      const std::string text = test::Slurp(out_);
      if (std::regex_search(text, m, line)) return static_cast<std::uint16_t>(std::stoi(m[1]));
      std::this_thread::sleep_for(10ms);
    }
    return 0;
  }
  std::string err() const { return test::Slurp(err_); }

 private:
  std::filesystem::path out_, err_;
  pid_t pid_ = -1;
  std::optional<int> status_;
};

// Each side picks up, aims and drops with the keys, so both boards move and the
// inputs of both cross the network.
constexpr const char* kHostInput =
    "20 key Left\n40 key Space\n90 keydown Right\n110 keyup Right\n112 key Space\n"
    "200 key A\n230 key Space\n300 key D\n320 key Space\n";
constexpr const char* kGuestInput =
    "30 key Right\n50 key Space\n130 keydown Left\n160 keyup Left\n162 key Space\n"
    "250 key Left\n270 key Space\n340 key Right\n350 key Space\n";

class NetDuelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::ofstream(P("host.txt")) << kHostInput;
    std::ofstream(P("guest.txt")) << kGuestInput;
    // Each player chose another picture: character 3 in variant 5 hosts, 6 in variant 2 joins.
    for (const auto& [side, character, variant] : {std::tuple{"host", 3, 5}, std::tuple{"guest", 6, 2}}) {
      std::filesystem::create_directories(P(std::string(side) + "-data"));
      auto save = eng::KeyValueStore::Open(P(std::string(side) + "-data") / "save.db", "save");
      save->SetInt("ProfileImageName", character);
      save->SetInt("ProfileImageNb", variant);
    }
  }
  std::filesystem::path P(const std::string& name) const { return dir.path() / name; }
  static std::vector<std::string> Side(const std::string& side, const std::string& frames) {
    return {"--headless", "--input",       side + ".txt", "--frames",    frames,
            "--trace",    side + ".jsonl", "--data-dir",  side + "-data"};
  }
  std::vector<std::string> Host(const std::string& frames, std::vector<std::string> more = {}) const {
    auto args = Side("host", frames);
    args.insert(args.begin(), {"--host", "0", "--seed", "7"});
    args.insert(args.end(), more.begin(), more.end());
    return args;
  }
  static std::vector<std::string> Guest(std::uint16_t port, const std::string& frames,
                                        std::vector<std::string> more = {}) {
    auto args = Side("guest", frames);
    args.insert(args.begin(), {"--join", "127.0.0.1:" + std::to_string(port)});
    args.insert(args.end(), more.begin(), more.end());
    return args;
  }
  test::TempDir dir;
};

struct Route {
  const char* name;
  bool relay;
};
void PrintTo(const Route& route, std::ostream* os) { *os << route.name; }

class NetDuelRouteTest : public NetDuelTest, public ::testing::WithParamInterface<Route> {};

TEST_P(NetDuelRouteTest, BothTracesAndTheReplayOfTheRecordingAreTheSame) {
  Program host(dir.path(), "host", Host("600"));
  const std::uint16_t hostPort = host.HostPort();
  ASSERT_NE(hostPort, 0) << host.err();
  std::unique_ptr<::test::UdpRelay> relay;
  if (GetParam().relay) relay = std::make_unique<::test::UdpRelay>(::test::RelaySettings{hostPort, 0, 150, 0, 3});
  Program guest(dir.path(), "guest", Guest(relay ? relay->port() : hostPort, "600", {"--record", "match.rec"}));
  ASSERT_EQ(host.Wait(), 0) << host.err();
  ASSERT_EQ(guest.Wait(), 0) << guest.err();

  const std::string trace = test::Slurp(P("host.jsonl"));
  EXPECT_EQ(trace, test::Slurp(P("guest.jsonl")));
  // Both machines show the host's picture on the left board and the guest's on the right.
  EXPECT_NE(trace.find(R"("event":"netstart","delay":)"), std::string::npos) << trace;
  EXPECT_NE(trace.find(R"("left":"035","right":"062")"), std::string::npos) << trace;
  // Both people's drops are in it: each side's input reached both machines.
  EXPECT_NE(trace.find(R"("event":"drop","id":1,"player":true)"), std::string::npos) << trace;
  EXPECT_NE(trace.find(R"("event":"drop","id":2,"player":false)"), std::string::npos) << trace;

  Program replay(dir.path(), "replay",
                 {"--headless", "--replay-net", "match.rec", "--trace", "replay.jsonl", "--data-dir", "replay-data"});
  ASSERT_EQ(replay.Wait(), 0) << replay.err();
  EXPECT_EQ(test::Slurp(P("replay.jsonl")), trace);
}

INSTANTIATE_TEST_SUITE_P(Routes, NetDuelRouteTest,
                         ::testing::Values(Route{"Direct", false}, Route{"DelayedAndReordered", true}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(NetDuelTest, TheOneWhoStaysWinsWhenTheOtherIsKilled) {
  Program host(dir.path(), "host", Host("100000000"));
  const std::uint16_t port = host.HostPort();
  ASSERT_NE(port, 0) << host.err();
  Program guest(dir.path(), "guest", Guest(port, "100000000"));
  // Well into the match before the guest dies.
  const auto until = std::chrono::steady_clock::now() + kGenerous;
  while (test::Slurp(P("host.jsonl")).find(R"("event":"drop")") == std::string::npos &&
         std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(10ms);
  }
  guest.Kill();
  ASSERT_EQ(host.Wait(), 0) << host.err();
  EXPECT_NE(host.err().find("the guest is gone: nothing heard for 5 s; the left board wins"), std::string::npos)
      << host.err();
  const std::string trace = test::Slurp(P("host.jsonl"));
  EXPECT_NE(trace.find(R"("event":"netend","reason":"gone")"), std::string::npos) << trace;
  EXPECT_NE(trace.find(R"("winner":"left")"), std::string::npos);
  EXPECT_NE(trace.find(R"("event":"gameover","playerWins":true)"), std::string::npos);
}

TEST_F(NetDuelTest, ADifferentChecksumStopsBothSidesOutOfSync) {
  Program host(dir.path(), "host", Host("600"), {"MERGEDUEL_NET_SKEW_CHECKSUM=1"});
  const std::uint16_t port = host.HostPort();
  ASSERT_NE(port, 0) << host.err();
  Program guest(dir.path(), "guest", Guest(port, "600"));
  EXPECT_EQ(host.Wait(), 1);
  EXPECT_EQ(guest.Wait(), 1);
  for (const std::string side : {"host", "guest"}) {
    const std::string err = side == "host" ? host.err() : guest.err();
    EXPECT_NE(err.find("network: Out of sync at frame 74; both sides' inputs are in " + side + ".jsonl.inputs"),
              std::string::npos)
        << err;
    EXPECT_NE(test::Slurp(P(side + ".jsonl")).find(R"("event":"netend","reason":"outofsync","frame":74)"),
              std::string::npos);
    // The input log replays: a bug report carries the whole match.
    Program replay(dir.path(), side + "-replay",
                   {"--headless", "--replay-net", side + ".jsonl.inputs", "--data-dir", side + "-replay-data"});
    EXPECT_EQ(replay.Wait(), 0) << replay.err();
  }
}

TEST_F(NetDuelTest, AnotherBuildIsRefusedOnBothSides) {
  Program host(dir.path(), "host", Host("600"), {"MERGEDUEL_NET_FAKE_BUILD=mergeduel 0.0.9"});
  const std::uint16_t port = host.HostPort();
  ASSERT_NE(port, 0) << host.err();
  Program guest(dir.path(), "guest", Guest(port, "600"));
  EXPECT_EQ(host.Wait(), 3);
  EXPECT_EQ(guest.Wait(), 3);
  EXPECT_NE(host.err().find(R"(mergeduel: network: the builds differ: this game is "mergeduel 0.0.9", the other)"),
            std::string::npos)
      << host.err();
  EXPECT_NE(guest.err().find(R"(the other "mergeduel 0.0.9"; both players need the same build)"), std::string::npos)
      << guest.err();
}

TEST_F(NetDuelTest, TheLobbysHostThatRefusesStillTellsAGuestBehindADelayWhatDiffers) {
  // The lobby's Host, from an input file; it runs until the test has seen the refusal.
  std::ofstream(P("lobby.txt")) << "5 tap VersusButton\n20 tap NetworkButton\n40 tap HostButton\n";
  Program host(dir.path(), "host",
               {"--headless", "--input", "lobby.txt", "--frames", "100000000", "--trace", "host.jsonl", "--data-dir",
                "host-data"});
  const std::regex hosting("network: hosting on port ([0-9]+)");
  std::smatch port;
  std::string err;  // what `port` points into
  ASSERT_TRUE(test::Eventually(
      [&] {
        err = host.err();
        return std::regex_search(err, port, hosting);
      },
      kGenerous))
      << err;
  // Every datagram late by up to 150 ms and a fifth of them lost: the host's hello is often still on its
  // way, or lost and due again, when the guest's reaches the host and is refused.
  ::test::UdpRelay relay(::test::RelaySettings{static_cast<std::uint16_t>(std::stoi(port[1])), 0, 150, 0.2, 1});
  Program guest(dir.path(), "guest", Guest(relay.port(), "600"), {"MERGEDUEL_NET_FAKE_BUILD=mergeduel 0.0.9"});
  EXPECT_EQ(guest.Wait(), 3);
  EXPECT_NE(guest.err().find(R"(network: the builds differ: this game is "mergeduel 0.0.9", the other "mergeduel )"),
            std::string::npos)
      << guest.err() << host.err();
  EXPECT_TRUE(test::Eventually(
      [&] {
        return host.err().find(R"(the other "mergeduel 0.0.9"; both players need the same build)") != std::string::npos;
      },
      kGenerous))
      << host.err();
  host.Kill();
}

TEST_F(NetDuelTest, AnInputFileJoinsByTypingTheAddressIntoTheLobbysField) {
  Program host(dir.path(), "host", Host("600"));
  const std::uint16_t port = host.HostPort();
  ASSERT_NE(port, 0) << host.err();
  const std::string typed = "40 text \"127.0.0.1:" + std::to_string(port) + "\"\n";
  std::ofstream(P("lobby.txt")) << "5 tap VersusButton\n20 tap NetworkButton\n" << typed << "45 tap JoinButton\n";
  // The lobby runs headless at full speed: many frames pass before the handshake is through. The match
  // ends when the host's frames do.
  Program guest(dir.path(), "guest",
                {"--headless", "--input", "lobby.txt", "--frames", "100000000", "--trace", "guest.jsonl", "--data-dir",
                 "guest-data", "--record", "guest.rec"});
  ASSERT_EQ(host.Wait(), 0) << host.err();
  ASSERT_EQ(guest.Wait(), 0) << guest.err();
  const std::string trace = test::Slurp(P("guest.jsonl"));
  EXPECT_NE(trace.find(R"("event":"netstart")"), std::string::npos) << trace;
  // The host's drop came over: the two programs played one match.
  EXPECT_NE(trace.find(R"("event":"drop","id":1,"player":true)"), std::string::npos) << trace;
  // What was typed is in the recording, as it was typed.
  EXPECT_NE(test::Slurp(P("guest.rec")).find(typed), std::string::npos) << test::Slurp(P("guest.rec"));
}

// The host leaves through the leave dialog: both machines take it in the same frame and go back to the
// lobby, where nothing of the duel's screen is left to update.
TEST_F(NetDuelTest, LeavingThroughTheDialogTakesBothMachinesToTheLobby) {
  std::ofstream(P("host.txt")) << "20 key Space\n200 key Escape\n280 tap LeaveButton\n";
  std::ofstream(P("guest.txt")) << "30 key Return\n";
  Program host(dir.path(), "host", Host("500"));
  const std::uint16_t port = host.HostPort();
  ASSERT_NE(port, 0) << host.err();
  Program guest(dir.path(), "guest", Guest(port, "500"));
  ASSERT_EQ(host.Wait(), 0) << host.err();
  ASSERT_EQ(guest.Wait(), 0) << guest.err();
  // The frame both went back in (only the host heard its own press of the button).
  const auto back = [&](const std::string& side) {
    const std::string trace = test::Slurp(P(side + ".jsonl"));
    std::smatch m;
    const bool found =
        std::regex_search(trace, m, std::regex(R"(\{"frame":([0-9]+),"event":"scene","name":"LobbyScene")"));
    EXPECT_NE(trace.find("network: this side left"), std::string::npos) << side << ": " << trace;
    return found ? m[1].str() : "never";
  };
  EXPECT_NE(back("host"), "never");
  EXPECT_EQ(back("guest"), back("host"));
}

}  // namespace

}  // namespace mergeduel
