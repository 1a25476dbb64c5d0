// explain never disagrees with check: over every command and option of the sample database, for
// every sample role and for platform settings that reach every rule, the explanation worked out
// from the rows and the platform gives the same results and the same printed lines, step by step,
// as the library itself.  Runs with the sample's groups as the system's (see CMakeLists.txt).
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>

#include "fixture.h"
#include "tool.h"

namespace {

using rbac_tool::Entry;
using rbac_tool::Question;

void copy_file(const std::string &from, const std::string &to) {
  std::ifstream in(from, std::ios::binary);
  std::ofstream out(to, std::ios::binary | std::ios::trunc);
  out << in.rdbuf();
  ASSERT_TRUE(in.good() || in.eof()) << from;
  ASSERT_TRUE(out.good()) << to;
}

// One platform and environment setting: the simulator's state and the caller's variables.
struct Setting {
  const char *name;
  std::function<void(kestos_sim::State &)> platform;
  const char *current_vf;  // null: unset
  const char *role_id;
  const char *svcexec;
  bool ag_marker;
  bool reaches_every_role;  // asked for every role, not only for one of each kind
};

const Setting kSettings[] = {
    {"plain", [](kestos_sim::State &) {}, nullptr, nullptr, nullptr, false, true},
    {"vf_chassis", [](kestos_sim::State &s) { s.vf_enabled = 1; }, "255", nullptr, nullptr, false, true},
    {"vf_fabric_on_a_logical_switch",
     [](kestos_sim::State &s) {
       s.vf_enabled = 1;
       s.my_switch = 1;
       s.base_switch = 0;
       s.fid[1] = 20;
     },
     "20", nullptr, nullptr, false, false},
    {"vf_without_current_vf", [](kestos_sim::State &s) { s.vf_enabled = 1; }, nullptr, nullptr, nullptr,
     false, false},
    {"vf_fabric_deleted",
     [](kestos_sim::State &s) {
       s.vf_enabled = 1;
       s.fid_default = 0;
     },
     "7", nullptr, nullptr, false, false},
    {"vf_fabric_changed", [](kestos_sim::State &s) { s.vf_enabled = 1; }, "7", nullptr, nullptr, false,
     false},
    {"ad5_configured_disallowing_without_the_switch",
     [](kestos_sim::State &s) {
       s.ad_code = 5;
       s.ad_feature_active = 1;
       s.ad_disallowed = 1;
       s.switch_access = 0;
     },
     nullptr, nullptr, nullptr, false, false},
    {"ad255", [](kestos_sim::State &s) { s.ad_code = 255; }, nullptr, nullptr, nullptr, false, false},
    {"ad_deactivated", [](kestos_sim::State &s) { s.ad_activated = 0; }, nullptr, nullptr, nullptr, false,
     false},
    {"ad_deleted",
     [](kestos_sim::State &s) {
       s.ad_activated = 0;
       s.ad_created = 0;
     },
     nullptr, nullptr, nullptr, false, false},
    {"access_gateway", [](kestos_sim::State &) {}, nullptr, nullptr, nullptr, true, false},
    {"analytics_board", [](kestos_sim::State &s) { s.board_model = 157; }, nullptr, nullptr, nullptr, false,
     true},
    {"remote_domain", [](kestos_sim::State &) {}, nullptr, "remotedomain", nullptr, false, true},
    {"service_execution_in_chassis", [](kestos_sim::State &s) { s.vf_enabled = 1; }, "255", nullptr, "1",
     false, false},
    {"security_lock_refused", [](kestos_sim::State &s) { s.sec_lock_result = -1; }, nullptr, nullptr, nullptr,
     false, true},
};

// The sample's roles, and callers the platform gives no usable role.
const char *const kSampleRoles[] = {"root",    "fabadmin", "switchadmin", "zoneadmin", "secadmin",
                                    "auditor", "netops",   "storageops",  "helpdesk"};
const std::optional<std::string> kOtherRoles[] = {std::nullopt, std::string(""), std::string("ghost"),
                                                  std::string("nobody")};

class ExplainAgreesWithCheck : public rbac_test::RbacTest {
 protected:
  void SetUp() override {
    RbacTest::SetUp();
    rbac_test::make_path_dirs();
    copy_file(RBAC_SAMPLE_DB_DIR "/db", db::paths::kStaticDb);
    copy_file(RBAC_SAMPLE_DB_DIR "/dynamic", db::paths::kDynamicDb);
    std::string error;
    sdb_ = rbac_tool::Database::open(db::paths::kStaticDb, &error);
    ASSERT_TRUE(sdb_) << error;
    ddb_ = rbac_tool::Database::open(db::paths::kDynamicDb, &error);
    ASSERT_TRUE(ddb_) << error;
    std::string missing;
    ASSERT_TRUE(rbac_tool::platform::available(&missing)) << missing;
    questions_ = sample_questions();
  }
  void TearDown() override {
    unlink(marker().c_str());
    sdb_.reset();
    ddb_.reset();
    rbac_test::remove_file(db::paths::kStaticDb);
    rbac_test::remove_file(db::paths::kDynamicDb);
    RbacTest::TearDown();
  }

  static std::string marker() { return std::string(db::paths::kAgMarker) + ".0"; }

  // Every cli row with its option (the row without option as the command without option), every
  // command with any option, the one-letter options through the character entry point, and the
  // names a tool passes: a path in upper case, a command not in the database.
  std::vector<Question> sample_questions() {
    std::vector<Question> out;
    std::vector<std::vector<rbac_tool::Cell>> rows;
    std::string error;
    EXPECT_EQ(sdb_->query("SELECT Command_Name, Option FROM cli ORDER BY ROWID;", &rows, &error), SQLITE_OK)
        << error;
    std::set<std::string> commands;
    for (const auto &r : rows) {
      const std::string cmd = r[0].value_or(""), opt = r[1].value_or("");
      if (commands.insert(cmd).second) out.push_back({cmd, std::nullopt, Entry::kAny});
      if (opt.empty())
        out.push_back({cmd, std::nullopt, Entry::kNoOption});
      else
        out.push_back({cmd, opt, opt.size() == 1 ? Entry::kOptChar : Entry::kOption});
    }
    EXPECT_GE(commands.size(), 150u);
    out.push_back({"/usr/bin/ZONE-DEFINE", std::string("--rename"), Entry::kOption});
    out.push_back({"/fabos/cliexec/Support-Bundle", std::nullopt, Entry::kAny});
    out.push_back({"no-such-command", std::nullopt, Entry::kNoOption});
    out.push_back({"zone-define", std::string("--no-such-option"), Entry::kOption});
    out.push_back({"zone-define", std::string(""), Entry::kOption});
    return out;
  }

  void apply(const Setting &s, const std::optional<std::string> &role) {
    kestos_sim::reset();
    kestos_sim::update([&](kestos_sim::State &st) {
      s.platform(st);
      st.role = role;
    });
    auto set = [](const char *name, const char *value) {
      if (value)
        setenv(name, value, 1);
      else
        unsetenv(name);
    };
    set("CURRENT_VF", s.current_vf);
    set("ROLE_ID", s.role_id);
    set("SVCEXEC_FLAG", s.svcexec);
    unlink(marker().c_str());
    if (s.ag_marker) {
      int fd = open(marker().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ASSERT_GE(fd, 0);
      close(fd);
    }
  }

  // Asks every question of the sample under one setting and role; counts what disagrees.
  void compare_all(const Setting &setting, const std::optional<std::string> &role) {
    apply(setting, role);
    for (const Question &q : questions_) {
      rbac_tool::Explanation e = rbac_tool::explain(q, *sdb_, ddb_.get());
      kestos_sim::clear_calls();
      rbac_tool::LibraryAnswer a = rbac_tool::ask_library(q);
      // What the library did besides answering: the user id change and the audit events.
      bool elevated = kestos_sim::count("zorv_setuid") > 0;
      std::size_t events = kestos_sim::count("rasevt_log2");
      std::size_t events_explained = 0;
      for (const auto &s : e.steps)
        for (const auto &f : s.facts) events_explained += f.kind == "event";
      ++asked_;
      reasons_.insert(e.reason);
      for (const auto &s : e.steps) step_reasons_.insert(s.reason);
      std::string where = std::string(setting.name) + ", role " + (role ? "\"" + *role + "\"" : "none") +
                          ": " + q.permission_call() + " " + q.describe();
      bool same = e.steps.size() == a.steps.size() && e.verdict == a.verdict;
      for (std::size_t i = 0; same && i < e.steps.size(); ++i)
        same = e.steps[i].result == a.steps[i].result && e.steps[i].printed == a.steps[i].printed &&
               e.steps[i].call == a.steps[i].call && e.steps[i].verdict == a.steps[i].verdict;
      std::vector<std::string> said = rbac_tool::disagreements(e, a);
      // The comparison the subcommand makes must see every difference this one sees.
      if (!same && said.empty()) ADD_FAILURE() << where << ": disagreements() missed a difference";
      bool effects = e.steps.front().elevation == elevated && events == events_explained;
      if ((!same || !effects) && ++failures_ <= 20) {
        std::string detail;
        if (e.steps.front().elevation != elevated)
          detail += std::string("\n  user id raised: library ") + (elevated ? "yes" : "no") + ", explain " +
                    (e.steps.front().elevation ? "yes" : "no");
        if (events != events_explained)
          detail += "\n  audit events: library " + std::to_string(events) + ", explain " +
                    std::to_string(events_explained);
        for (const std::string &d : said) detail += "\n  " + d;
        if (e.verdict != a.verdict)
          detail += std::string("\n  answer: library ") + verdict_name(a.verdict) + ", explain " +
                    verdict_name(e.verdict);
        ADD_FAILURE() << where << detail;
      }
    }
    kestos_sim::clear_calls();
  }

  std::unique_ptr<rbac_tool::Database> sdb_, ddb_;
  std::vector<Question> questions_;
  std::size_t asked_ = 0, failures_ = 0;
  std::set<std::string> reasons_, step_reasons_;
};

TEST_F(ExplainAgreesWithCheck, OverTheWholeSampleForEveryRoleAndSetting) {
  for (const Setting &s : kSettings) {
    if (s.reaches_every_role) {
      for (const char *role : kSampleRoles) compare_all(s, std::string(role));
      for (const auto &role : kOtherRoles) compare_all(s, role);
    } else {
      // Settings of the context and the access gateway: the permission step does not depend on
      // them, so a role of each kind and access suffices.
      for (const char *role : {"root", "zoneadmin", "auditor", "netops", "helpdesk"})
        compare_all(s, std::string(role));
    }
  }
  EXPECT_EQ(failures_, 0u) << "of " << asked_ << " questions";
  std::printf("%zu questions asked of the library and explained\n", asked_);

  // The matrix reaches every way a step can end, or the agreement would prove less than it claims.
  for (const char *reason :
       {"cell-grants", "cell-refuses", "requested-none", "no-row", "no-role", "no-group", "no-role-column",
        "analytics-refused", "remote-allowed", "remote-refused", "lock-not-obtained", "service-execution"})
    EXPECT_TRUE(reasons_.count(reason)) << "no question ended with " << reason;
  for (const char *reason : {"context-allows", "context-refused", "context-unavailable", "fabric-deleted",
                             "fabric-changed", "switch-refused", "ad-inactive", "ad-refused", "remote-domain",
                             "no-ag-marker", "ag-available", "ag-refused"})
    EXPECT_TRUE(step_reasons_.count(reason)) << "no step ended with " << reason;
}

}  // namespace
