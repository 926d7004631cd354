// Two copies of the program in real windows on one virtual X server, playing one duel over the network: the
// mouse plays the host's board, the keyboard the guest's; the host closes its window, the guest wins with the
// banners and goes back to the lobby with its Lobby button.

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
  bool TraceHas(const std::string& side, const std::string& text) const {
    return Eventually([&] { return Read(side + ".jsonl").find(text) != std::string::npos; });
  }

  test::TempDir dir;
  int xvfb_ = -1;
  std::string display_;
  int host_ = -1, guest_ = -1;
};

TEST_F(NetWindowTest, MouseOnOneKeysOnTheOtherToTheBannersAndBackToTheLobby) {
  host_ = Start("host", "--host 0");
  std::smatch port;
  const std::regex line("hosting on port ([0-9]+)");
  std::string out;  // what `port` points into
  ASSERT_TRUE(Eventually([&] {
    out = Read("host.out");
    return std::regex_search(out, port, line);
  })) << Read("host.err");
  const std::string hostPort = port[1];
  guest_ = Start("guest", "--join 127.0.0.1:" + hostPort);
  const std::string hostWindow = Window(host_), guestWindow = Window(guest_);
  ASSERT_FALSE(hostWindow.empty());
  ASSERT_FALSE(guestWindow.empty());
  X("xdotool windowmove " + hostWindow + " 0 0");
  X("xdotool windowmove " + guestWindow + " 600 0");
  ASSERT_TRUE(TraceHas("guest", R"("event":"netstart")")) << Read("guest.err");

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
  // The Lobby button under the boards, at the window's 540 x 1140: back to the lobby. It takes presses once
  // the banners have slid in, so it is pressed until the lobby comes.
  EXPECT_TRUE(Eventually([&] {
    X("xdotool mousemove --window " + guestWindow + " 270 1000 click 1");
    std::this_thread::sleep_for(500ms);
    return Read("guest.jsonl").find(R"("event":"scene","name":"LobbyScene")") != std::string::npos;
  })) << Read("guest.jsonl");
  kill(guest_, SIGTERM);
  EXPECT_TRUE(Eventually([&] { return kill(guest_, 0) != 0; })) << "the guest did not quit";
}

TEST_F(NetWindowTest, TheLobbysPanelHostsAndJoinsATypedAddress) {
  host_ = Start("host", "");
  guest_ = Start("guest", "");
  const std::string hostWindow = Window(host_), guestWindow = Window(guest_);
  ASSERT_FALSE(hostWindow.empty());
  ASSERT_FALSE(guestWindow.empty());
  X("xdotool windowmove " + hostWindow + " 0 0");
  X("xdotool windowmove " + guestWindow + " 600 0");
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
  std::smatch port;
  const std::regex line("network: hosting on port ([0-9]+)");
  std::string trace;  // what `port` points into
  ASSERT_TRUE(Eventually([&] {
    trace = Read("host.jsonl");
    return std::regex_search(trace, port, line);
  })) << Read("host.jsonl");
  const std::string hostPort = port[1];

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
