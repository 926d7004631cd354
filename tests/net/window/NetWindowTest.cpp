// Two copies of the program in real windows on one virtual X server, playing duels over the network: the
// mouse plays the host's board, the keyboard the guest's. One duel is played until a board overflows, one ends
// with the host closing its window, and one is set up through the lobby's panel.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>

#include "engine/store/KeyValueStore.hpp"
#include "support/GameFixture.hpp"

namespace mergeduel {

namespace {

using test::Capture;
// Two programs start and play: a minute before a broken run gives up.
bool Eventually(const std::function<bool()>& ok, std::chrono::seconds limit = std::chrono::seconds(60)) {
  return test::Eventually(ok, limit);
}

using namespace std::chrono_literals;

class NetWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::system("command -v Xvfb >/dev/null && command -v xdotool >/dev/null") != 0) {
      GTEST_SKIP() << "Xvfb or xdotool is not installed";
    }
    std::istringstream started(
        Capture("f=$(mktemp); Xvfb -displayfd 3 -screen 0 1200x1300x24 -nolisten tcp 3>\"$f\" >/dev/null 2>&1 & "
                "echo $!; for i in $(seq 100); do [ -s \"$f\" ] && break; sleep 0.1; done; cat \"$f\"; rm -f \"$f\""));
    std::string number;
    started >> xvfb_ >> number;
    ASSERT_FALSE(number.empty()) << "Xvfb did not start";
    display_ = ":" + number;
  }
  void TearDown() override {
    for (const int pid : {host_, guest_}) {
      if (pid > 0 && kill(pid, 0) == 0) kill(pid, SIGKILL);
    }
    if (xvfb_ > 0) kill(xvfb_, SIGTERM);
  }

  std::string X(const std::string& cmd) const {
    return Capture("DISPLAY=" + display_ + " timeout 10 " + cmd + " 2>/dev/null");
  }
  int Start(const std::string& name, const std::string& args) {
    return std::stoi(Capture("cd '" + dir.path().string() + "' && DISPLAY=" + display_ +
                             " SDL_AUDIODRIVER=dummy env -u SDL_VIDEODRIVER '" + MERGEDUEL_BINARY +
                             "' --mute --data-dir " + name + "-data --trace " + name + ".jsonl --screenshot " + name +
                             ".png " + args + " >" + name + ".out 2>" + name + ".err & echo $!"));
  }
  std::string Window(int pid) const {
    std::string window;
    Eventually([&] {
      window = X("xdotool search --onlyvisible --pid " + std::to_string(pid));
      return !window.empty() && window.find('\n') == std::string::npos;
    });
    return window;
  }
  std::string Read(const std::string& file) const { return test::Slurp(dir.path() / file); }
  // For a failure: whether the side still runs, what it wrote on standard error and how its trace ends.
  std::string Report(const std::string& side) const {
    const std::string trace = Read(side + ".jsonl");
    return side + (kill(side == "host" ? host_ : guest_, 0) == 0 ? " runs" : " is gone") + "; its errors:\n" +
           Read(side + ".err") + "its trace ends:\n" + trace.substr(trace.size() > 1500 ? trace.size() - 1500 : 0);
  }
  // The port a program hosts on, once it has written the line that names it to `file`.
  std::string HostPort(const std::string& file, const std::string& pattern) const {
    const std::regex line(pattern + " ([0-9]+)");
    std::smatch port;
    std::string text;  // what `port` points into
    if (!Eventually([&] {
          text = Read(file);
          return std::regex_search(text, port, line);
        })) {
      return "";
    }
    return port[1];
  }
  // Finds the two programs' windows and sets them side by side, the host's on the left.
  void PlaceWindows() {
    hostWindow = Window(host_);
    guestWindow = Window(guest_);
    ASSERT_FALSE(hostWindow.empty());
    ASSERT_FALSE(guestWindow.empty());
    X("xdotool windowmove " + hostWindow + " 0 0");
    X("xdotool windowmove " + guestWindow + " 600 0");
  }
  // A host and a guest started from the command line, their windows side by side, the duel begun.
  void StartDuel() {
    host_ = Start("host", "--host 0");
    const std::string port = HostPort("host.out", "hosting on port");
    ASSERT_FALSE(port.empty()) << Read("host.err");
    guest_ = Start("guest", "--join 127.0.0.1:" + port);
    ASSERT_NO_FATAL_FAILURE(PlaceWindows());
    ASSERT_TRUE(TraceHas("guest", R"("event":"netstart")")) << Read("guest.err");
  }
  // Presses the Lobby button under the boards, at the window's 540 x 1140, until the lobby comes: it takes
  // presses once the banners have slid in.
  bool BackToTheLobby(const std::string& window, const std::string& side) {
    return Eventually([&] {
      X("xdotool mousemove --window " + window + " 270 1000 click 1");
      std::this_thread::sleep_for(500ms);
      return Read(side + ".jsonl").find(R"("event":"scene","name":"LobbyScene")") != std::string::npos;
    });
  }
  bool TraceHas(const std::string& side, const std::string& text) const {
    return Eventually([&] { return Read(side + ".jsonl").find(text) != std::string::npos; });
  }

  test::TempDir dir;
  int xvfb_ = -1;
  std::string display_;
  int host_ = -1, guest_ = -1;
  std::string hostWindow, guestWindow;
};

TEST_F(NetWindowTest, MouseOnOneKeysOnTheOtherToTheBannersAndBackToTheLobby) {
  ASSERT_NO_FATAL_FAILURE(StartDuel());

  // The guest plays the right board with the keys: hold Right, then drop.
  X("xdotool windowfocus --sync " + guestWindow);
  X("xdotool keydown Right sleep 0.3 keyup Right sleep 0.1 key space");
  // The host plays the left board with the mouse: press on it, drag, let go.
  X("xdotool mousemove 130 520 sleep 0.1 mousedown 1 sleep 0.3 mousemove 90 520 sleep 0.3 mouseup 1");
  for (const std::string side : {"host", "guest"}) {
    EXPECT_TRUE(TraceHas(side, R"("event":"drop","id":1,"player":true)")) << side;
    EXPECT_TRUE(TraceHas(side, R"("event":"drop","id":2,"player":false)")) << side;
  }

  // The host closes its window: the guest hears it left, wins, and its banners show.
  kill(host_, SIGTERM);
  EXPECT_TRUE(TraceHas("guest", R"("event":"netend","reason":"left")"));
  EXPECT_TRUE(TraceHas("guest", R"("winner":"right")"));
  EXPECT_TRUE(TraceHas("guest", R"("event":"result","player":false,"win":true)"));
  EXPECT_TRUE(BackToTheLobby(guestWindow, "guest")) << Read("guest.jsonl");
  kill(guest_, SIGTERM);
  EXPECT_TRUE(Eventually([&] { return kill(guest_, 0) != 0; })) << "the guest did not quit";
}

TEST_F(NetWindowTest, PlayedUntilABoardOverflowsBothShowTheBannersAndGoBackToTheLobby) {
  // The host's rules make the match: under the "???" merge rule pieces stay on the board, so boards fill
  // within a minute or two of quick drops.
  std::filesystem::create_directories(dir.path() / "host-data");
  eng::KeyValueStore::Open(dir.path() / "host-data" / "settings.db", "settings")->SetInt("Merge", 3);
  ASSERT_NO_FATAL_FAILURE(StartDuel());

  // The host taps its board with the mouse while the guest drops with Space, as fast as each is let, until
  // both have seen a board overflow.
  X("xdotool windowfocus --sync " + guestWindow);
  const auto ended = [&](const std::string& side) {
    return Read(side + ".jsonl").find(R"("event":"gameover")") != std::string::npos;
  };
  EXPECT_TRUE(Eventually(
      [&] {
        X("xdotool mousemove 130 520 click 1 sleep 0.15 key space sleep 0.15 mousemove 200 520 click 1 sleep 0.15 "
          "key space sleep 0.15");
        return ended("host") && ended("guest");
      },
      300s))
      << Read("guest.err");

  // Both machines saw the same end, and it was an overflow: neither side left or went.
  const auto results = [&](const std::string& side) {
    const std::string trace = Read(side + ".jsonl");
    const std::regex line(R"("event":"result","player":(true|false),"win":(true|false))");
    std::string found;
    for (std::sregex_iterator m(trace.begin(), trace.end(), line), end; m != end; ++m) {
      found += (*m)[1].str() + "/" + (*m)[2].str() + " ";
    }
    return found;
  };
  const std::string hostResults = results("host");
  EXPECT_TRUE(hostResults == "true/true false/false " || hostResults == "true/false false/true ") << hostResults;
  EXPECT_EQ(results("guest"), hostResults);
  for (const std::string side : {"host", "guest"}) {
    EXPECT_EQ(Read(side + ".jsonl").find(R"("event":"netend")"), std::string::npos) << side;
  }

  for (const auto& [window, side] : {std::pair{hostWindow, "host"}, std::pair{guestWindow, "guest"}}) {
    EXPECT_TRUE(BackToTheLobby(window, side)) << Report(side);
  }
  for (const int pid : {host_, guest_}) kill(pid, SIGTERM);
  EXPECT_TRUE(Eventually([&] { return kill(host_, 0) != 0 && kill(guest_, 0) != 0; })) << "a side did not quit";
}

TEST_F(NetWindowTest, TheLobbysPanelHostsAndJoinsATypedAddress) {
  host_ = Start("host", "");
  guest_ = Start("guest", "");
  ASSERT_NO_FATAL_FAILURE(PlaceWindows());
  // A first start shows the how-to-play pages: Escape closes them.
  for (const auto& [w, side] : {std::pair{hostWindow, "host"}, std::pair{guestWindow, "guest"}}) {
    ASSERT_TRUE(TraceHas(side, R"("event":"howto","page":1)")) << side;
    X("xdotool windowfocus --sync " + w);
    X("xdotool key Escape");
    ASSERT_TRUE(TraceHas(side, R"("event":"howto","page":0)")) << side;
  }
  std::this_thread::sleep_for(500ms);
  // Versus, then "Friend (network)", at the window's 540 x 1140.
  const auto openPanel = [&](const std::string& w, const std::string& side) {
    X("xdotool mousemove --window " + w + " 270 685 click 1");
    ASSERT_TRUE(TraceHas(side, R"("name":"Main_VS_mode")"));
    std::this_thread::sleep_for(800ms);
    X("xdotool mousemove --window " + w + " 270 917 click 1");
    ASSERT_TRUE(TraceHas(side, R"("name":"Main_Net")"));
    std::this_thread::sleep_for(800ms);
  };
  openPanel(hostWindow, "host");
  X("xdotool mousemove --window " + hostWindow + " 270 380 click 1");  // Host
  const std::string hostPort = HostPort("host.jsonl", "network: hosting on port");
  ASSERT_FALSE(hostPort.empty()) << Read("host.jsonl");

  openPanel(guestWindow, "guest");
  X("xdotool windowfocus --sync " + guestWindow);
  X("xdotool type --delay 40 127.0.0.1:" + hostPort);
  X("xdotool mousemove --window " + guestWindow + " 270 610 click 1");  // Join
  for (const std::string side : {"host", "guest"}) {
    EXPECT_TRUE(TraceHas(side, R"("event":"scene","name":"FriendBattleGameScene")")) << side;
    EXPECT_TRUE(TraceHas(side, R"("event":"netstart")")) << side;
  }
  kill(guest_, SIGTERM);
  EXPECT_TRUE(TraceHas("host", R"("event":"netend","reason":"left")"));
  kill(host_, SIGTERM);
  EXPECT_TRUE(Eventually([&] { return kill(host_, 0) != 0; })) << "the host did not quit";
}

}  // namespace

}  // namespace mergeduel
