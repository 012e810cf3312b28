// Whose signal counts: only the unique name that owns the service's name now, and, for a
// service that broadcasts, only what nobody addressed to us (another local user can address
// any signal to our connection, past every match rule).
#include <gtest/gtest.h>

#include <string>

#include "session/linux/bus_sender.h"

namespace {

using session::Delivery;

struct WordCase {
  const char* what;
  const char* sender;
  const char* destination;  // null: a broadcast
  const char* owner;        // "": nobody owns the name
  Delivery delivery;
  bool believed;
};

const WordCase kCases[] = {
    {"the owner's broadcast", ":1.4", nullptr, ":1.4", Delivery::Broadcast, true},
    {"the owner's broadcast, empty destination", ":1.4", "", ":1.4", Delivery::Broadcast, true},
    {"the owner, addressed to us", ":1.4", ":1.9", ":1.4", Delivery::Broadcast, false},
    {"another connection, addressed to us", ":1.7", ":1.9", ":1.4", Delivery::Broadcast, false},
    {"another connection's broadcast", ":1.7", nullptr, ":1.4", Delivery::Broadcast, false},
    {"the well-known name itself as sender", "org.freedesktop.login1", nullptr, ":1.4", Delivery::Broadcast, false},
    {"nobody owns the name", ":1.4", nullptr, "", Delivery::Broadcast, false},
    {"no sender at all", nullptr, nullptr, ":1.4", Delivery::Broadcast, false},
    {"a sender that starts like the owner", ":1.40", nullptr, ":1.4", Delivery::Broadcast, false},
    {"addressed by the owner, where it addresses", ":1.4", ":1.9", ":1.4", Delivery::ToUs, true},
    {"broadcast by the owner, where it addresses", ":1.4", nullptr, ":1.4", Delivery::ToUs, true},
    {"addressed by another, where the owner addresses", ":1.7", ":1.9", ":1.4", Delivery::ToUs, false},
};

class OwnersWordTest : public ::testing::TestWithParam<WordCase> {};

TEST_P(OwnersWordTest, BelievesOnlyTheOwner) {
  const WordCase& c = GetParam();
  EXPECT_EQ(session::IsOwnersWord(c.sender, c.destination, c.owner, c.delivery), c.believed) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Senders, OwnersWordTest, ::testing::ValuesIn(kCases));

}  // namespace
