// The single-instance guards (the user's, and the runtime folder's): where their lock files go,
// that no folder another user can reach or made holds them, and what scopes them.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/linux/instance_guard_linux.h"
#include "platform/platform.h"

namespace {

namespace fs = std::filesystem;

enum class Folder { Private, GroupWritable, OthersRuntime, Unset };
enum class Temporary { Fresh, OthersFolder, Link };

struct GuardCase {
  const char* name;
  Folder runtime;
  Temporary temporary;
  bool guarded;        // a second acquisition fails
  const char* where;   // "runtime" or "temporary": the folder that holds the lock file
};

const GuardCase kCases[] = {
    {"private runtime folder", Folder::Private, Temporary::Fresh, true, "runtime"},
    {"runtime folder others may write", Folder::GroupWritable, Temporary::Fresh, true, "temporary"},
    {"runtime folder of another user", Folder::OthersRuntime, Temporary::Fresh, true, "temporary"},
    {"no runtime folder", Folder::Unset, Temporary::Fresh, true, "temporary"},
    {"temporary folder made by another user", Folder::Unset, Temporary::OthersFolder, false, ""},
    {"temporary folder a link", Folder::Unset, Temporary::Link, false, ""},
};

class UserGuardTest : public ::testing::TestWithParam<GuardCase> {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/lumivane-guard-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
  }
  void TearDown() override {
    unsetenv("XDG_RUNTIME_DIR");
    unsetenv("TMPDIR");
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  fs::path root_;
};

TEST_P(UserGuardTest, HeldOnlyWhereNoOtherUserReaches) {
  const GuardCase& c = GetParam();
  const bool root = geteuid() == 0;
  if (!root && (c.runtime == Folder::OthersRuntime || c.temporary == Temporary::OthersFolder)) {
    GTEST_SKIP() << "needs root, to give a folder to another user";
  }
  const fs::path runtime = root_ / "run";
  const fs::path temporary = root_ / "tmp";
  const fs::path own = temporary / ("lumivane-" + std::to_string(geteuid()));
  ASSERT_EQ(mkdir(runtime.c_str(), c.runtime == Folder::GroupWritable ? 0770 : 0700), 0);
  chmod(runtime.c_str(), c.runtime == Folder::GroupWritable ? 0770 : 0700);  // whatever the umask
  if (c.runtime == Folder::OthersRuntime) {
    ASSERT_EQ(chown(runtime.c_str(), 65534, 65534), 0);
  }
  ASSERT_EQ(mkdir(temporary.c_str(), 01777), 0);
  if (c.temporary == Temporary::OthersFolder) {
    ASSERT_EQ(mkdir(own.c_str(), 0700), 0);
    ASSERT_EQ(chown(own.c_str(), 65534, 65534), 0);
  } else if (c.temporary == Temporary::Link) {
    ASSERT_EQ(mkdir((root_ / "elsewhere").c_str(), 0700), 0);
    fs::create_directory_symlink(root_ / "elsewhere", own);
  }
  if (c.runtime != Folder::Unset) setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  setenv("TMPDIR", temporary.c_str(), 1);

  // Each case its own names: a guard lives as long as the process.
  const std::string name = std::string("test-") + std::to_string(getpid()) + "-" + root_.filename().string();
  EXPECT_TRUE(platform::AcquireUserInstanceGuard(name.c_str()));
  EXPECT_EQ(platform::AcquireUserInstanceGuard(name.c_str()), !c.guarded);
  const std::string scoped = name + "-scoped";
  EXPECT_TRUE(platform::AcquireInstanceGuard(scoped.c_str()));
  EXPECT_EQ(platform::AcquireInstanceGuard(scoped.c_str()), !c.guarded) << "the runtime folder's guard";
  const fs::path holder = std::string(c.where) == "runtime" ? runtime : own;
  bool found = false;
  if (*c.where != '\0') {
    for (const auto& entry : fs::directory_iterator(holder)) found = found || entry.path().extension() == ".lock";
    EXPECT_TRUE(found) << "no lock file in " << holder;
  }
  // Nothing written through the link, nor into another user's folder.
  if (c.temporary == Temporary::Link) {
    EXPECT_TRUE(fs::is_empty(root_ / "elsewhere"));
  }
  if (c.temporary == Temporary::OthersFolder) {
    EXPECT_TRUE(fs::is_empty(own));
  }
}

// The runtime folder's guard is one per folder: a lock file in it, or, for a folder that is not
// the user's alone, one in the temporary folder that carries the folder's name.
TEST_F(UserGuardTest, RuntimeGuardIsPerRuntimeFolder) {
  setenv("TMPDIR", root_.c_str(), 1);
  for (const mode_t mode : {0700, 0770}) {
    const std::string tag = std::to_string(mode);
    const fs::path a = root_ / ("a" + tag);
    const fs::path b = root_ / ("b" + tag);
    ASSERT_EQ(mkdir(a.c_str(), mode), 0);
    ASSERT_EQ(mkdir(b.c_str(), mode), 0);
    chmod(a.c_str(), mode);  // whatever the umask
    chmod(b.c_str(), mode);
    const std::string name = "test-per-folder-" + tag + "-" + std::to_string(getpid()) + "-" + root_.filename().string();
    setenv("XDG_RUNTIME_DIR", a.c_str(), 1);
    EXPECT_TRUE(platform::AcquireInstanceGuard(name.c_str())) << tag;
    setenv("XDG_RUNTIME_DIR", b.c_str(), 1);
    EXPECT_TRUE(platform::AcquireInstanceGuard(name.c_str())) << "another runtime folder, mode " << tag;
    setenv("XDG_RUNTIME_DIR", a.c_str(), 1);
    EXPECT_FALSE(platform::AcquireInstanceGuard(name.c_str())) << "the first folder again, mode " << tag;
  }
}

INSTANTIATE_TEST_SUITE_P(Folders, UserGuardTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<GuardCase>& info) {
                           std::string out;
                           for (const char* p = info.param.name; *p != '\0'; ++p) out += std::isalnum(*p) ? *p : '_';
                           return out;
                         });

}  // namespace
