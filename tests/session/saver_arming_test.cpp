// When the idle watcher starts its next saver and when it kills a stuck one, from the events
// it sees: each case a run of events, then what the watcher may do.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

#include "session/linux/idle/saver_arming.h"

namespace {

constexpr std::uint64_t kMs = 1000;

struct Event {
  enum Kind { Started, Ended, Move, Press, Reset } kind;
  std::uint64_t atMs;
};

struct ArmingCase {
  std::string name;
  std::vector<Event> events;
  bool armed;
  std::uint64_t killAtMs;  // SaverArming::kNever: no kill pending
  bool wantsPresses;
  bool wantsMoves;
};

class SaverArmingTest : public ::testing::TestWithParam<ArmingCase> {};

TEST_P(SaverArmingTest, Decides) {
  SaverArming arming;
  for (const Event& e : GetParam().events) {
    const std::uint64_t at = e.atMs * kMs;
    switch (e.kind) {
      case Event::Started: arming.started(at); break;
      case Event::Ended: arming.ended(at); break;
      case Event::Move: arming.input(at, false); break;
      case Event::Press: arming.input(at, true); break;
      case Event::Reset: arming.idleReset(at); break;
    }
  }
  EXPECT_EQ(arming.armed(), GetParam().armed);
  const std::uint64_t expected =
      GetParam().killAtMs == SaverArming::kNever ? SaverArming::kNever : GetParam().killAtMs * kMs;
  EXPECT_EQ(arming.killAt(), expected);
  EXPECT_EQ(arming.wantsPresses(), GetParam().wantsPresses);
  EXPECT_EQ(arming.wantsMoves(), GetParam().wantsMoves);
}

constexpr std::uint64_t kNever = SaverArming::kNever;
using E = Event;

INSTANTIATE_TEST_SUITE_P(
    Events, SaverArmingTest,
    // Each: the events, then armed, when a kill is due, and whether keys and clicks, and
    // moves, are looked for.
    ::testing::Values(
        // A watcher started in a session already idle starts a saver at once.
        ArmingCase{"fresh", {}, true, kNever, false, false},
        ArmingCase{"running", {{E::Started, 0}}, false, kNever, true, true},
        // A key ends it: seen under its grabs, it arms the next idle period.
        ArmingCase{"key then end", {{E::Started, 0}, {E::Press, 3000}, {E::Ended, 3100}}, true, kNever, false, false},
        // The key's news may come after the end was reaped.
        ArmingCase{"end then key", {{E::Started, 0}, {E::Ended, 3100}, {E::Press, 3105}}, true, kNever, false, false},
        // Ended by itself with nobody there (a locker came, the screen blanked): no next saver
        // until input, whatever its status.
        ArmingCase{"ends alone", {{E::Started, 0}, {E::Ended, 400}}, false, kNever, true, true},
        ArmingCase{"ends alone, a move later",
                   {{E::Started, 0}, {E::Ended, 400}, {E::Move, 60000}},
                   true,
                   kNever,
                   false,
                   false},
        // The saver's own reset of the X server's idle time, while it runs or reported just
        // after its quick end, is nobody's input.
        ArmingCase{"own reset", {{E::Started, 0}, {E::Reset, 300}}, false, kNever, true, true},
        ArmingCase{
            "own reset after its end", {{E::Started, 0}, {E::Ended, 300}, {E::Reset, 310}}, false, kNever, true, true},
        ArmingCase{"own reset, settle's edge",
                   {{E::Started, 0}, {E::Ended, 300}, {E::Reset, 1299}},
                   false,
                   kNever,
                   true,
                   true},
        // A client's reset once the saver is long gone ("xset s reset", a player's heartbeat).
        ArmingCase{
            "client reset later", {{E::Started, 0}, {E::Ended, 300}, {E::Reset, 1300}}, true, kNever, false, false},
        ArmingCase{"client reset after a failed start",
                   {{E::Started, 0}, {E::Ended, 0}, {E::Reset, 5000}},
                   true,
                   kNever,
                   false,
                   false},
        // A stuck saver: killed 2 s after the first key or click, moves alone never (they end
        // no saver); after the first move only keys and clicks are looked for.
        ArmingCase{"stuck after a key", {{E::Started, 0}, {E::Press, 5000}}, true, 7000, false, false},
        ArmingCase{"second key keeps the first time",
                   {{E::Started, 0}, {E::Press, 5000}, {E::Press, 6500}},
                   true,
                   7000,
                   false,
                   false},
        ArmingCase{"moves only", {{E::Started, 0}, {E::Move, 5000}}, true, kNever, true, false},
        ArmingCase{
            "move, then a click", {{E::Started, 0}, {E::Move, 5000}, {E::Press, 8000}}, true, 10000, false, false},
        ArmingCase{"ended in time", {{E::Started, 0}, {E::Press, 5000}, {E::Ended, 5200}}, true, kNever, false, false},
        // A press between savers kills nothing; the next saver starts with no kill pending.
        ArmingCase{
            "press while none runs", {{E::Started, 0}, {E::Ended, 100}, {E::Press, 5000}}, true, kNever, false, false},
        ArmingCase{"next saver",
                   {{E::Started, 0}, {E::Press, 500}, {E::Ended, 600}, {E::Started, 9000}},
                   false,
                   kNever,
                   true,
                   true}),
    [](const ::testing::TestParamInfo<ArmingCase>& info) {
      std::string name;
      for (char c : info.param.name) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return name;
    });

}  // namespace
