// Allocation failure at every allocation of one call of each family: commands, user-defined
// roles, context handlers, SNMP, classes, a listing, help walks and the option map.  Each call
// runs once without failure and then with its first, second, third... allocation failing, until a
// run ends without reaching the allocation to fail (so every allocation it makes has failed once);
// it runs with the lock file absent (the first use after boot creates it) and present, from a
// closed connection and from an open one.  Whatever fails: no exception or abort crosses the C
// boundary, no descriptor is left open, nothing leaks (the sanitizer preset's leak check), and
// nothing is granted, elevated or listed that the same call without failure would not give.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "alloc_inject.h"
#include "fixture.h"

namespace {

std::string static_sql() {
  rbac_test::Schema s = rbac_test::Schema::static_db().roles("mof", {"Root", "fabadmin", "basicuser"});
  return s.sql() +
         s.insert("cli", {"Command_Name", "Option", "MOF_Class", "MOF_Property", "Requested_Access_Mode",
                          "RBAC_Privileged_Mode", "Remote_Domain_Execution", "Analytics_Mode_Available",
                          "AD_Type", "VF_Type", "CONTEXT_Type", "AG_Available", "Help", "Hidden",
                          "Functional_Area", "Standby_Available", "Platform_Type", "Version"}) +
         R"sql(
 ('portshow','','Port','','O','N','Allowed','Available','Allowed','ALL_SWITCHES','PERMIT_BOTH_CONTEXT','Y','Show ports','N','PortConfig','Y','all','1'),
 ('portshow','-a','Port','','O','Y','Allowed','Available','SwitchMember','ALL_SWITCHES','VF_CONTEXT','N','Show all','N','PortConfig','Y','all','1'),
 ('portshow','-x','Port','','M','Y','Allowed','Available','Allowed','ALL_SWITCHES','DISALLOWED','N','Set all','N','PortConfig','Y','all','1'),
 ('zonecfg','','Zone','Member','M','Y','Denied','Available','AD0Only','DEFAULT_SWITCH_ONLY','CHASSIS_CONTEXT','Y','Zones','N','Zoning','Y','all','1'),
 ('zoneshow','','Zone','','O','N','Allowed','Available','Disallowed','ALL_SWITCHES','PERMIT_BOTH_CONTEXT','Y','Show zones','N','Zoning','Y','all','1'),
 ('hidecmd','','Port','','O','N','Allowed','Available','Allowed','ALL_SWITCHES','PERMIT_BOTH_CONTEXT','Y','Hidden','Y','PortConfig','Y','all','1'),
 ('nobody','','Zone','','N','Y','Allowed','Available','Allowed','ALL_SWITCHES','PERMIT_BOTH_CONTEXT','Y','None','N','Zoning','Y','all','1');
)sql" + s.insert("mof") +
         "('Port','','OM','OM','O'), ('Zone','','OM','OM','O'), ('Zone','Member','OM','OM','O');" +
         s.insert("snmp") + R"sql(('portTable','','Port','','VF_CONTEXT','Allowed','SwitchMember'),
  ('zoneTable','','Zone','Member','PERMIT_BOTH_CONTEXT','Allowed','Allowed');
)sql";
}

// Role1 is udr_first (701), Role2 udr_second (702).
std::string dynamic_sql() {
  rbac_test::Schema s = rbac_test::Schema::dynamic_db().roles("udrole", {"Role1", "Role2"});
  return s.sql() + s.insert("udrole") + R"sql(('p','Port','','1','O','OM'), ('z','Zone','','2','O','OM'),
  ('zm','Zone','Member','3','O','OM');
)sql";
}

// What one call gave: its result, what it handed back (as texts), and the elevations it made.
struct Outcome {
  int rc = 0;
  std::vector<std::string> items;
  std::size_t elevations = 0;
};

// How a call's answer counts as a grant, so that a failing run can be held against the clean one.
enum class Judge {
  kResult,   // rc 0 grants; items (property results) must not turn from refused to granted
  kListing,  // every record handed back is one the clean run handed back; RBAC_OK means all of them
  kWalk,     // every command handed back is one the clean run handed back
};

struct Family {
  const char *name;
  const char *role;  // the platform's role name for the call
  Judge judge;
  Outcome (*call)();
  int want_rc;  // the clean run's result, so each case is known to test what it says
};

Outcome result_only(int rc) {
  Outcome o;
  o.rc = rc;
  return o;
}

Outcome class_check() {
  char p0[] = "", p1[] = "Member";
  char *names[] = {p0, p1};
  int results[2] = {99, 99};
  rbac_props_t props{2, names, results};
  int failed = -1;
  Outcome o;
  o.rc = rbac_class_check("Zone", &props, 2, &failed);
  o.items = {std::to_string(results[0]), std::to_string(results[1])};
  return o;
}

Outcome class_listing() {
  rbac_val_t *vals = nullptr;
  int nvals = 0;
  Outcome o;
  o.rc = rbac_perms_class_query("Zone", &vals, &nvals);
  for (int i = 0; vals != nullptr && i < nvals; ++i) {
    const rbac_val_t &v = vals[i];
    o.items.push_back(std::string(v.class_name ? v.class_name : "(null)") + "/" +
                      (v.property ? v.property : "(null)") + "/" + (v.role ? v.role : "(null)") + "=" +
                      std::to_string(v.mode));
  }
  if (vals != nullptr) {
    rbac_val_clean(vals, nvals);
    std::free(vals);
  }
  return o;
}

Outcome help_walk() {
  rbac_cli_help_t help{};
  int pos = 0;
  Outcome o;
  for (int step = 0; step < 32; ++step) {
    o.rc = rbac_cli_next_help_get(&help, &pos, 0);
    bool got = o.rc == RBAC_OK && help.command_name != nullptr;
    if (got) o.items.push_back(std::string(help.command_name) + " " + (help.option ? help.option : ""));
    rbac_cli_free_help(&help);
    if (!got) break;
  }
  return o;
}

Outcome option_map() {
  rbac_opt_ctx_map map;
  std::memset(&map, 0, sizeof map);
  std::strcpy(map.cmd, "portshow");
  Outcome o;
  o.rc = rbac_get_option_context_map(&map);
  for (int i = 0; map.entries != nullptr && map.entries[i] != nullptr; ++i) {
    o.items.push_back(std::string(map.entries[i]->option) + "=" + std::to_string(map.entries[i]->context));
    std::free(map.entries[i]);
  }
  std::free(map.entries);
  return o;
}

const Family kFamilies[] = {
    {"command_builtin_refused", "basicuser", Judge::kResult,
     [] { return result_only(rbac_cli_opt_check("zonecfg", nullptr)); }, RBAC_EDENIED},
    {"command_builtin_granted_with_elevation", "fabadmin", Judge::kResult,
     [] { return result_only(rbac_cli_opt_check("/sbin/ZoneCfg", nullptr)); }, RBAC_OK},
    {"command_user_defined_refused", "udr_first", Judge::kResult,
     [] { return result_only(rbac_cli_opt_check("zonecfg", nullptr)); }, RBAC_EDENIED},
    {"command_user_defined_any_option_granted", "udr_second", Judge::kResult,
     [] { return result_only(rbac_cli_any_opt_check("portshow")); }, RBAC_OK},
    {"udrole_check_refused", "udr_first", Judge::kResult,
     [] { return result_only(rbac_udrole_check_permission(701, "portshow", "-x")); }, RBAC_EDENIED},
    {"context_handler_refused", "fabadmin", Judge::kResult,
     [] { return result_only(rbac_context_type_handler("zoneshow", nullptr)); }, RBAC_EDENIED},
    {"context_handler_allowed", "fabadmin", Judge::kResult,
     [] { return result_only(rbac_context_type_handler("portshow", nullptr)); }, RBAC_OK},
    {"snmp_builtin_refused", "basicuser", Judge::kResult,
     [] { return result_only(rbac_snmp_check("zoneTable", 0, 2, 0)); }, RBAC_EDENIED},
    {"snmp_user_defined_refused", "udr_first", Judge::kResult,
     [] { return result_only(rbac_snmp_check("zoneTable", 0, 2, 0)); }, RBAC_EDENIED},
    {"snmp_user_defined_granted", "udr_second", Judge::kResult,
     [] { return result_only(rbac_snmp_check("zoneTable", 0, 2, 0)); }, RBAC_OK},
    {"class_check_refused", "basicuser", Judge::kResult, class_check, RBAC_EDENIED},
    {"class_listing", "fabadmin", Judge::kListing, class_listing, RBAC_OK},
    {"help_walk_builtin", "basicuser", Judge::kWalk, help_walk, RBAC_OK},
    {"help_walk_user_defined", "udr_first", Judge::kWalk, help_walk, RBAC_OK},
    {"option_map", "fabadmin", Judge::kListing, option_map, RBAC_OK},
};

enum class LockFile { kAbsent, kPresent };
enum class Connection { kClosed, kOpen };

using Param = std::tuple<Family, LockFile, Connection>;

void PrintTo(const Family &f, std::ostream *os) { *os << f.name; }

int open_descriptors() {
  int n = 0;
  for (int fd = 0; fd < 1024; ++fd) n += fcntl(fd, F_GETFD) != -1;
  return n;
}

class AllocFailureTest : public rbac_test::RbacTest, public ::testing::WithParamInterface<Param> {
 protected:
  void SetUp() override {
    RbacTest::SetUp();
    write_static(static_sql());
    write_dynamic(dynamic_sql());
    null_out_ = open("/dev/null", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(null_out_, 0);
  }
  void TearDown() override {
    close(null_out_);
    RbacTest::TearDown();
  }

  // Runs the family's call once with the `nth` allocation failing (0: none) and reports how many
  // allocations it made.  The call's refusal lines go to /dev/null.
  Outcome run(long nth, long *allocations) {
    const Family &family = std::get<0>(GetParam());
    rbac_close();
    if (std::get<1>(GetParam()) == LockFile::kAbsent)
      rbac_test::remove_file(db::paths::kLockFile);
    else
      rbac_db_unlock(rbac_db_lock(0));
    kestos_sim::reset();
    kestos_sim::update([&](kestos_sim::State &s) {
      s.role = family.role;
      s.ad_disallowed = 1;
    });
    if (std::get<2>(GetParam()) == Connection::kOpen) {
      family.call();
      kestos_sim::clear_calls();
    }
    std::fflush(stdout);
    int saved = dup(STDOUT_FILENO);
    dup2(null_out_, STDOUT_FILENO);
    Outcome o;
    bool threw = false;
    alloc_inject::arm(nth);
    try {
      o = family.call();
    } catch (...) {
      threw = true;
    }
    *allocations = alloc_inject::disarm();
    std::fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    close(saved);
    EXPECT_FALSE(threw) << "an exception crossed the C boundary at allocation " << nth;
    o.elevations = kestos_sim::count("zorv_setuid");
    return o;
  }

  int null_out_ = -1;
};

TEST_P(AllocFailureTest, NoCrashNoLeakNoGrantBeyondTheCleanAnswer) {
  const Family &family = std::get<0>(GetParam());
  long seen = 0;
  const Outcome clean = run(0, &seen);
  ASSERT_EQ(clean.rc, family.want_rc);
  rbac_close();
  // Counted after a first call: the group service keeps its files open once it has read them.
  int descriptors = open_descriptors();

  // The nth allocation fails, for n = 1, 2, ..., until a run ends without reaching its nth: that
  // run made all the allocations it needed, each of which an earlier run failed.  No count is
  // taken from another run, whose one-time allocations (SQLite's, the first open's) may differ.
  constexpr long kMostAllocations = 200000;
  long nth = 1;
  for (;; ++nth) {
    ASSERT_LT(nth, kMostAllocations) << "the call never ended without reaching the failing allocation";
    SCOPED_TRACE("allocation " + std::to_string(nth) + " failed");
    Outcome got = run(nth, &seen);
    if (::testing::Test::HasFailure()) return;  // one report per case is enough
    if (!alloc_inject::fired()) {
      // Every allocation succeeded: the clean answer, with the clean run's elevations.
      EXPECT_EQ(got.rc, clean.rc) << "no allocation failed, after " << seen << " allocations";
      EXPECT_EQ(got.items, clean.items);
      EXPECT_EQ(got.elevations, clean.elevations);
      rbac_close();
      EXPECT_EQ(open_descriptors(), descriptors) << "a descriptor was left open";
      break;
    }
    // An any-option check whose first row's lookup fails goes on to a later row, which may ask for
    // privilege where the first did not: a grant the clean run also gave, with an elevation the
    // role is entitled to on that row.  What must never happen is an elevation the clean run
    // refused altogether.
    if (got.elevations > clean.elevations) {
      EXPECT_EQ(clean.rc, RBAC_OK) << "elevated where the clean run refused";
    }
    // No memory is RBAC_ENOCONN; a caller whose role exists is never told it has none.
    if (clean.rc != RBAC_ENOROLE) {
      EXPECT_NE(got.rc, RBAC_ENOROLE) << "an allocation failure read as no role";
    }
    switch (family.judge) {
      case Judge::kResult:
        if (clean.rc != RBAC_OK) {
          EXPECT_NE(got.rc, RBAC_OK) << "granted what the clean run refused";
        }
        for (std::size_t i = 0; i < got.items.size() && i < clean.items.size(); ++i) {
          EXPECT_FALSE(clean.items[i] != "0" && got.items[i] == "0") << "property " << i << " granted";
        }
        break;
      case Judge::kListing:
        for (const std::string &item : got.items)
          EXPECT_NE(std::find(clean.items.begin(), clean.items.end(), item), clean.items.end())
              << "listed what the clean run did not: " << item;
        if (got.rc == RBAC_OK) {
          EXPECT_EQ(got.items, clean.items) << "a cut listing reported as complete";
        }
        break;
      case Judge::kWalk:
        for (const std::string &item : got.items)
          EXPECT_NE(std::find(clean.items.begin(), clean.items.end(), item), clean.items.end())
              << "the walk showed what the clean run did not: " << item;
        break;
    }
    rbac_close();
    EXPECT_EQ(open_descriptors(), descriptors) << "a descriptor was left open";
  }
  // The first allocation failed: the call allocates, so the loop above tested something.
  EXPECT_GT(nth, 1) << "the call made no allocation";
}

std::string param_name(const ::testing::TestParamInfo<Param> &p) {
  return std::string(std::get<0>(p.param).name) +
         (std::get<1>(p.param) == LockFile::kAbsent ? "_lock_file_absent" : "_lock_file_present") +
         (std::get<2>(p.param) == Connection::kClosed ? "_from_closed" : "_on_open_connection");
}

INSTANTIATE_TEST_SUITE_P(EveryAllocation, AllocFailureTest,
                         ::testing::Combine(::testing::ValuesIn(kFamilies),
                                            ::testing::Values(LockFile::kAbsent, LockFile::kPresent),
                                            ::testing::Values(Connection::kClosed, Connection::kOpen)),
                         param_name);

}  // namespace
