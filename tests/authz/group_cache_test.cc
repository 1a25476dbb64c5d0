// The group cache, against a group file the test writes: this binary's nss_wrapper reads the
// relocated group file that the library watches.  Changes to the file are seen by the next
// lookup and the next check; repeated lookups are answered from the cache only while
// nsswitch.conf names files alone and the file has settled.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "authz/authz.h"
#include "fixture.h"

namespace {

constexpr const char *kGroups =
    "root:x:0:\n"
    "fabadmin:x:600:\n"
    "zoneadmin:x:610:\n"
    "udr_first:x:701:\n"
    "udr_second:x:702:\n";

// zonecreate: fabadmin's mof cell grants it; user-defined role 701 (Role1) may not, 702 may.
std::string static_sql() {
  rbac_test::Schema s = rbac_test::Schema::static_db();
  return s.sql() +
         s.insert("cli", {"Command_Name", "Option", "MOF_Class", "MOF_Property", "Requested_Access_Mode",
                          "RBAC_Privileged_Mode", "Remote_Domain_Execution", "Analytics_Mode_Available"}) +
         "('zonecreate', '', 'Zone', '', 'M', 'N', 'Allowed', 'Available');" +
         s.insert("mof", {"Class", "Property", "Root", "fabadmin", "zoneadmin"}) +
         "('Zone', '', 'OM', 'OM', 'O');";
}
// Role columns for 701, 702 and 710.
std::string dynamic_sql() {
  rbac_test::Schema s = rbac_test::Schema::dynamic_db().roles("udrole", {"Role1", "Role2", "Role10"});
  return s.sql() + s.insert("udrole") + "('z', 'Zone', '', 1, 'O', 'OM', 'OM');";
}

// Far enough in the past that the file counts as settled; each rewrite moves it on by a second,
// so that nss_wrapper (which compares whole seconds) reads it again too.
time_t g_file_time = 0;

void set_time(const char *path, time_t t) {
  timespec times[2] = {{t, 0}, {t, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, path, times, 0), 0) << path;
}

// Writes `text` into the file in place (same inode), then dates it.
void write_in_place(const char *path, const std::string &text, time_t t) {
  int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0) << path;
  ASSERT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  close(fd);
  set_time(path, t);
}

// Writes `text` to a new file renamed over the old one (a new inode), then dates it.
void replace(const char *path, const std::string &text, time_t t) {
  std::string tmp = std::string(path) + ".new";
  write_in_place(tmp.c_str(), text, t);
  ASSERT_EQ(rename(tmp.c_str(), path), 0);
}

void write_groups(const std::string &text) { write_in_place(db::paths::kGroupFile, text, ++g_file_time); }

// The library looks at nsswitch.conf again within a second; the test does not wait for it.
void write_nsswitch(const std::string &text) {
  write_in_place(db::paths::kNsswitch, text, ++g_file_time);
  authz::group_sources_changed();
}

std::string name_of(gid_t gid) {
  char *name = nullptr;
  authz::GroupLookup g = authz::group_name(gid, &name);
  std::string out = g == authz::GroupLookup::kFound ? name : g == authz::GroupLookup::kMissing ? "<none>" : "<no memory>";
  std::free(name);
  return out;
}

class GroupCacheTest : public rbac_test::RbacTest {
 protected:
  void SetUp() override {
    RbacTest::SetUp();
    ASSERT_STREQ(getenv("NSS_WRAPPER_GROUP"), db::paths::kGroupFile)
        << "this binary's group database is the file the library watches";
    if (g_file_time == 0) g_file_time = time(nullptr) - 10000;
    write_nsswitch("passwd: files\ngroup: files\n");
    write_groups(kGroups);
    write_static(static_sql());
    write_dynamic(dynamic_sql());
  }
  void TearDown() override {
    RbacTest::TearDown();
    rbac_test::remove_file(db::paths::kGroupFile);
    rbac_test::remove_file(db::paths::kNsswitch);
  }

  // Looks `role` up twice: true when the second lookup came from the cache.
  static bool second_lookup_cached(const char *role) {
    authz::rbac_role_gid(role);
    unsigned long long hits = authz::group_cache_hits();
    authz::rbac_role_gid(role);
    return authz::group_cache_hits() == hits + 1;
  }

  // Each role's group id, group 701's name, and the command check of zonecreate as each role.
  static std::vector<std::string> answers() {
    std::vector<std::string> out;
    for (const char *role : {"fabadmin", "zoneadmin", "udr_first", "udr_second"}) {
      set_role(role);
      out.push_back(std::string(role) + " gid=" + std::to_string(authz::rbac_role_gid(role)) +
                    " check=" + std::to_string(rbac_cli_cmd_check("zonecreate")));
    }
    out.push_back("701=" + name_of(701));
    out.push_back("702=" + name_of(702));
    kestos_sim::clear_calls();
    return out;
  }
};

TEST_F(GroupCacheTest, RepeatedLookupsOfBothKindsComeFromTheCache) {
  EXPECT_TRUE(second_lookup_cached("fabadmin"));
  name_of(701);
  unsigned long long hits = authz::group_cache_hits();
  EXPECT_EQ(name_of(701), "udr_first");
  EXPECT_EQ(authz::group_cache_hits(), hits + 1);
}

TEST_F(GroupCacheTest, FailedLookupsAreNeverKept) {
  EXPECT_FALSE(second_lookup_cached("nosuchrole"));
  unsigned long long hits = authz::group_cache_hits();
  EXPECT_EQ(name_of(799), "<none>");
  EXPECT_EQ(name_of(799), "<none>");
  EXPECT_EQ(authz::group_cache_hits(), hits);
}

TEST_F(GroupCacheTest, AFileWrittenMomentsAgoIsReadAfreshEveryTime) {
  write_in_place(db::paths::kGroupFile, kGroups, time(nullptr));
  EXPECT_FALSE(second_lookup_cached("fabadmin"));
  EXPECT_EQ(authz::rbac_role_gid("fabadmin"), 600);
}

// With no entry kept, a lookup takes the group file's state from the descriptor it reads: its
// answer is kept for that version (the next lookup's look at the path agrees), unless that
// version was written moments ago, and a later version is seen.
TEST_F(GroupCacheTest, TheFirstAnswerOfAnEmptyCacheIsKeptForTheVersionItRead) {
  struct Case {
    const char *name;
    bool written_now;
    bool cached;
  };
  for (const Case &c : {Case{"settled", false, true}, Case{"written_moments_ago", true, false}}) {
    if (c.written_now)
      write_in_place(db::paths::kGroupFile, kGroups, time(nullptr));
    else
      write_groups(kGroups);
    // A changed file empties the cache; a failed lookup keeps nothing.
    EXPECT_EQ(authz::rbac_role_gid("nosuchrole"), -1) << c.name;
    EXPECT_EQ(second_lookup_cached("fabadmin"), c.cached) << c.name;
    EXPECT_EQ(authz::rbac_role_gid("fabadmin"), 600) << c.name;
  }
  // Rewritten in place keeping its size: the kept answer is not used for it.
  write_groups("root:x:0:\nfabadmin:x:601:\nzoneadmin:x:610:\nudr_first:x:701:\nudr_second:x:702:\n");
  EXPECT_EQ(authz::rbac_role_gid("nosuchrole"), -1);
  EXPECT_TRUE(second_lookup_cached("fabadmin"));
  EXPECT_EQ(authz::rbac_role_gid("fabadmin"), 601);
  write_groups(kGroups);
  EXPECT_EQ(authz::rbac_role_gid("fabadmin"), 600);
}

struct ChangeCase {
  const char *name;
  void (*change)();
  std::vector<std::string> want;
};

const ChangeCase kChanges[] = {
    {"role_moved_to_a_user_defined_group",
     [] {
       write_groups("root:x:0:\nfabadmin:x:600:\nzoneadmin:x:710:\nudr_first:x:701:\nudr_second:x:702:\n");
     },
     {"fabadmin gid=600 check=0", "zoneadmin gid=710 check=0", "udr_first gid=701 check=-1",
      "udr_second gid=702 check=0", "701=udr_first", "702=udr_second"}},
    {"group_removed",
     [] { write_groups("root:x:0:\nfabadmin:x:600:\nzoneadmin:x:610:\nudr_first:x:701:\n"); },
     {"fabadmin gid=600 check=0", "zoneadmin gid=610 check=-1", "udr_first gid=701 check=-1",
      "udr_second gid=-1 check=-7", "701=udr_first", "702=<none>"}},
    // Two ids swapped: the same size, the same inode.
    {"rewritten_in_place_keeping_its_size",
     [] {
       write_groups("root:x:0:\nfabadmin:x:600:\nzoneadmin:x:610:\nudr_first:x:702:\nudr_second:x:701:\n");
     },
     {"fabadmin gid=600 check=0", "zoneadmin gid=610 check=-1", "udr_first gid=702 check=0",
      "udr_second gid=701 check=-1", "701=udr_second", "702=udr_first"}},
    // The same size and the same time, but another file.
    {"replaced_keeping_size_and_time",
     [] {
       struct stat st;
       ASSERT_EQ(stat(db::paths::kGroupFile, &st), 0);
       replace(db::paths::kGroupFile,
               "root:x:0:\nfabadmin:x:600:\nzoneadmin:x:610:\nudr_first:x:702:\nudr_second:x:701:\n",
               st.st_mtim.tv_sec);
     },
     {"fabadmin gid=600 check=0", "zoneadmin gid=610 check=-1", "udr_first gid=702 check=0",
      "udr_second gid=701 check=-1", "701=udr_second", "702=udr_first"}},
};

class GroupChangeTest : public GroupCacheTest, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(GroupChangeTest, TheNextCheckSeesTheChange) {
  const ChangeCase &c = GetParam();
  const std::vector<std::string> before = {"fabadmin gid=600 check=0",
                                           "zoneadmin gid=610 check=-1",
                                           "udr_first gid=701 check=-1",
                                           "udr_second gid=702 check=0",
                                           "701=udr_first",
                                           "702=udr_second"};
  EXPECT_EQ(answers(), before);
  unsigned long long hits = authz::group_cache_hits();
  EXPECT_EQ(answers(), before);
  EXPECT_GT(authz::group_cache_hits(), hits) << "the warm answers came from the cache";
  c.change();
  EXPECT_EQ(answers(), c.want);
  EXPECT_EQ(answers(), c.want);
}

INSTANTIATE_TEST_SUITE_P(Changes, GroupChangeTest, ::testing::ValuesIn(kChanges),
                         rbac_test::case_name<ChangeCase>);

struct SourceCase {
  const char *name;
  const char *nsswitch;
  bool cached;
};

// Longer than the first read's page: the entry that decides comes after it.
const std::string kPastTheFirstPage = "#" + std::string(6000, ' ') + "\ngroup: files ldap\n";

const SourceCase kSources[] = {
    {"files_alone", "group: files\n", true},
    {"files_with_an_action", "group:\tfiles [SUCCESS=merge]\n", true},
    {"other_source_commented_out", "# group: ldap\ngroup: files # sss\n", true},
    {"files_then_ldap", "group: files ldap\n", false},
    {"sss_first", "group: sss files\n", false},
    {"compat", "group: compat\n", false},
    {"systemd_after_an_action", "group: files [NOTFOUND=return] systemd\n", false},
    {"no_group_entry", "passwd: files\n", false},
    {"other_database_only", "groupx: files\nnetgroup: files\n", false},
    {"blanks_before_the_colon", "  group \t: files\n", true},
    {"carriage_returns", "group: files\r\n", true},
    {"action_never_closed", "group: files [NOTFOUND=return", true},
    {"a_longer_word", "group: filesx\n", false},
    {"a_shorter_word", "group: file\n", false},
    {"decided_past_the_first_page", kPastTheFirstPage.c_str(), false},
};

class GroupSourceTest : public GroupCacheTest, public ::testing::WithParamInterface<SourceCase> {};

TEST_P(GroupSourceTest, OnlyGroupsFromFilesAloneAreCached) {
  const SourceCase &c = GetParam();
  write_nsswitch(c.nsswitch);
  EXPECT_EQ(second_lookup_cached("fabadmin"), c.cached);
  EXPECT_EQ(authz::rbac_role_gid("fabadmin"), 600) << "the answer is the same either way";
}

INSTANTIATE_TEST_SUITE_P(Sources, GroupSourceTest, ::testing::ValuesIn(kSources),
                         rbac_test::case_name<SourceCase>);

TEST_F(GroupCacheTest, ChangingNsswitchConfStopsTheCache) {
  EXPECT_TRUE(second_lookup_cached("fabadmin"));
  write_nsswitch("group: files ldap\n");
  EXPECT_FALSE(second_lookup_cached("fabadmin"));
  rbac_test::remove_file(db::paths::kNsswitch);
  authz::group_sources_changed();
  EXPECT_FALSE(second_lookup_cached("fabadmin")) << "no nsswitch.conf: no cache";
}

}  // namespace
