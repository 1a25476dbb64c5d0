// explain tells the library's own answer: for every reason a question can end with, a small
// fixture where the library reaches it, and there the explanation's results, verdicts and reason
// are the ones the library returned, step by step, and its trace ends with the same result.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <set>

#include "db/embedded.h"
#include "fixture.h"
#include "tool.h"

namespace {

using rbac_tool::Entry;
using rbac_tool::Question;

// cli with the columns the checks read; `extra_columns` replaces CONTEXT_Type and AG_Available.
std::string cli_table(const std::string &rows, const std::string &extra_columns = "") {
  // The INSERT statements in this file name no columns, so values match these columns by position:
  // ten fixed ones, then two more. A replacement for `extra_columns` must also declare exactly
  // two, as lookup-failed does with NOT_CONTEXT and AG_Available, or the twelve values would no
  // longer fit the table.
  return "CREATE TABLE cli (Command_Name TEXT, Option TEXT, MOF_Class TEXT, MOF_Property TEXT,"
         " Requested_Access_Mode TEXT, RBAC_Privileged_Mode TEXT, Remote_Domain_Execution TEXT,"
         " Analytics_Mode_Available TEXT, AD_Type TEXT, VF_Type TEXT, " +
         std::string(extra_columns.empty() ? "CONTEXT_Type TEXT, AG_Available TEXT" : extra_columns) + ");" +
         rows;
}

// Cases fill the members by position and stop at the last one they change; the rest keep these
// defaults, an unprivileged "O" request on class Zone. Changing `ag` therefore means spelling out
// all eleven members. There is no member for the analytics column, which is why analytics-refused
// writes its own INSERT.
struct CliRow {
  const char *cmd, *opt = "", *cls = "Zone", *prop = "", *req = "O", *priv = "N", *remote = "Allowed",
                   *ad = "Allowed", *vf = "ALL_SWITCHES", *ctx = "PERMIT_BOTH_CONTEXT", *ag = "Y";
};

// Fields are pasted between single quotes as they are, so none may contain a single quote. Rows go
// in by list order, which the remote-allowed case counts on: its fact "cli:2" is the second row of
// its list.
std::string rows(std::initializer_list<CliRow> list) {
  std::string out;
  for (const CliRow &r : list)
    out += std::string("INSERT INTO cli VALUES ('") + r.cmd + "', '" + r.opt + "', '" + r.cls + "', '" +
           r.prop + "', '" + r.req + "', '" + r.priv + "', '" + r.remote + "', 'Available', '" + r.ad +
           "', '" + r.vf + "', '" + r.ctx + "', '" + r.ag + "');";
  // The analytics column is the literal 'Available' in rows built here, so no case made from
  // CliRow can be refused for analytics.
  return out;
}

// The role columns are limited to fabadmin, zoneadmin and auditor, so asking as basicuser ends in
// "no such column". On Zone/Cfg zoneadmin has "M" and auditor "O": the same request for "M" is
// granted to the first and refused to the second. Changing a cell changes the expected results of
// several cases.
const char *const kMof =
    "CREATE TABLE mof (Class TEXT, Property TEXT, Root TEXT, fabadmin TEXT, zoneadmin TEXT, auditor TEXT);"
    "INSERT INTO mof VALUES ('Zone', '', 'OM', 'OM', 'OM', 'O');"
    "INSERT INTO mof VALUES ('Zone', 'Cfg', 'OM', 'OM', 'M', 'O');"
    "INSERT INTO mof VALUES ('Port', '', 'OM', 'OM', 'O', 'N');";

// There are rows for Zone and for Zone/Cfg but none for Port. The udrole-no-row case needs that
// gap: its command portshow asks about class Port, and a row for it here would change the reason
// reached.
const char *const kUdrole =
    "CREATE TABLE udrole (Class_Name TEXT, Class TEXT, Property TEXT, Class_ID INTEGER, Role1 TEXT, Role2 "
    "TEXT);"
    "INSERT INTO udrole VALUES ('z', 'Zone', '', 1, 'O', 'OM');"
    "INSERT INTO udrole VALUES ('zc', 'Zone', 'Cfg', 1, 'N', 'OM');";

// Both tables go into the one static database. A case that needs a different cli layout joins kMof
// and cli_table itself.
std::string with(std::initializer_list<CliRow> list) { return std::string(kMof) + cli_table(rows(list)); }

// Filled by position, so a new member belongs at the end with a default, or the rows in cases()
// shift.
struct Case {
  // Serves three purposes: the reason some step must report, the entry looked up by
  // EveryReasonIsReached, and the test's name once its dashes are replaced. It must therefore
  // match the text of trace::reason_name exactly and occur once in the table.
  const char *name;  // the reason reached
  std::string static_sql;
  const char *role;  // null: no role
  Question question;
  // The length matters as much as the values, because a refusal ends the questions. {RBAC_EDENIED}
  // means one step was asked, {RBAC_OK, RBAC_EDENIED} two, and {RBAC_OK, RBAC_OK, 1} all three,
  // the last being 1 or 0 for the access-gateway answer.
  std::vector<int> results;  // per step asked
  // Left empty, it matches any text, since a search for "" succeeds at position 0; bad-role-name
  // relies on this and so checks no wording.
  const char *fact = "";     // a text some fact must hold
  // The default is a function that does nothing rather than an empty std::function, which would
  // throw when called. The test body can then pass it on without checking.
  std::function<void(kestos_sim::State &)> platform = [](kestos_sim::State &) {};
  // Only SVCEXEC_FLAG, ROLE_ID and CURRENT_VF are looked up by the test body; a pair with another
  // name has no effect until it is added there.
  std::vector<std::pair<const char *, const char *>> env = {};
  bool ag_marker = false;
};

Question plain(const char *cmd) { return {cmd, std::nullopt, Entry::kNoOption}; }

std::vector<Case> cases() {
  // Shared by many cases. The bare zoneset asks "O" on Zone without privilege, while --cfg asks
  // "M" on Zone/Cfg with privilege, so one table serves grants and refusals depending on role and
  // option.
  const std::string one = with({{"zoneset"}, {"zoneset", "--cfg", "Zone", "Cfg", "M", "Y"}});
  // Builds a platform setter with virtual fabrics on and the given fabric id. The id is captured
  // by value because the setter runs long after this call has returned.
  auto vf = [](int current_fid) {
    return [current_fid](kestos_sim::State &s) {
      s.vf_enabled = 1;
      s.fid_default = current_fid;
    };
  };
  // Because the members are positional, a case that sets `env` or `ag_marker` must first write out
  // a platform function that does nothing, and one that sets only the marker also needs an empty
  // `{}` for `env`.
  return {
      {"service-execution",
       with({{"nosuch", "", "Nowhere"}}),
       nullptr,
       plain("nosuch"),
       {RBAC_OK, RBAC_OK, 1},
       "SVCEXEC_FLAG \"1\"",
       [](kestos_sim::State &) {},
       {{"SVCEXEC_FLAG", "1"}}},
      {"cell-grants",
       one,
       "zoneadmin",
       {"/usr/bin/ZoneSet", std::string("--cfg"), Entry::kOption},
       {RBAC_OK, RBAC_OK, 1},
       "the lower-case base name of \"/usr/bin/ZoneSet\""},
      {"udrole-no-row",
       with({{"portshow", "", "Port"}}),
       "udr_second",
       plain("portshow"),
       {RBAC_OK, RBAC_OK, 1},
       "udrole has no row for class \"Port\", property \"\""},
      {"remote-allowed",
       with({{"rd", "", "Zone", "", "O", "N", "Denied"}, {"rd", "-a", "Zone", "", "O", "Y"}}),
       "zoneadmin",
       {"rd", std::nullopt, Entry::kAny},
       {RBAC_OK, RBAC_OK, 1},
       "cli:2",
       [](kestos_sim::State &) {},
       {{"ROLE_ID", "remotedomain"}}},
      {"no-role", one, nullptr, plain("zoneset"), {RBAC_ENOROLE}, "geps_role() = NULL"},
      {"no-group", one, "ghost_without_group", plain("zoneset"), {RBAC_ENOROLE}, "no group named"},
      {"no-row",
       one,
       "zoneadmin",
       plain("nosuch"),
       {RBAC_ENOENT},
       "no cli row for \"nosuch\" without option"},
      {"no-mof-row",
       with({{"ghostcmd", "", "Ghost"}}),
       "zoneadmin",
       plain("ghostcmd"),
       {RBAC_ENOENT},
       "no mof row for Class \"Ghost\""},
      {"requested-none",
       with({{"retired", "", "Zone", "", "N"}}),
       "root",
       plain("retired"),
       {RBAC_EDENIED},
       "asks for no access"},
      {"cell-refuses",
       one,
       "auditor",
       {"zoneset", std::string("--cfg"), Entry::kOption},
       {RBAC_EDENIED},
       "mof.auditor \"O\" does not contain the requested \"M\": refused"},
      {"remote-refused",
       with({{"rd", "", "Zone", "", "O", "Y", "Denied"}}),
       "ghost_without_group",
       plain("rd"),
       {RBAC_EDENIED},
       "does not begin with \"A\": refused",
       [](kestos_sim::State &) {},
       {{"ROLE_ID", "remotedomain_x"}}},
      {"analytics-refused",
       std::string(kMof) +
           cli_table("INSERT INTO cli VALUES ('an', '', 'Zone', '', 'O', 'N', 'Allowed', "
                     "'NotAvailable', 'Allowed', 'ALL_SWITCHES', 'PERMIT_BOTH_CONTEXT', 'Y');"),
       "zoneadmin",
       plain("an"),
       {RBAC_EDENIED},
       "not available on the analytics platform",
       [](kestos_sim::State &s) { s.board_model = 157; }},
      {"lock-not-obtained",
       one,
       "udr_first",
       plain("zoneset"),
       {RBAC_ELOCK},
       "secAcctDbLock(0) = -1",
       [](kestos_sim::State &s) { s.sec_lock_result = -1; }},
      {"no-role-column", one, "basicuser", plain("zoneset"), {RBAC_EDB}, "no such column: basicuser"},
      {"bad-role-name", one, "'OM'", plain("zoneset"), {RBAC_EDB}},
      {"database-error",
       std::string(kMof) +
           "CREATE TABLE cli (Command_Name TEXT, Option TEXT, MOF_Class TEXT, MOF_Property TEXT);",
       "zoneadmin",
       plain("zoneset"),
       {RBAC_EDB},
       "no such column: Analytics_Mode_Available",
       [](kestos_sim::State &s) { s.board_model = 157; }},
      {"remote-domain",
       one,
       "zoneadmin",
       plain("zoneset"),
       {RBAC_OK, RBAC_OK, 1},
       "a remote-domain caller: no context rule applies",
       [](kestos_sim::State &) {},
       {{"ROLE_ID", "remotedomain"}}},
      {"context-allows",
       with({{"vc", "", "Zone", "", "O", "N", "Allowed", "Allowed", "ALL_SWITCHES", "VF_CONTEXT"}}),
       "zoneadmin",
       plain("vc"),
       {RBAC_OK, RBAC_OK, 1},
       "ALL_SWITCHES: no logical-switch restriction",
       [](kestos_sim::State &s) {
         // The fabric id has to equal CURRENT_VF, here 20. With 0 the answer would be
         // fabric-deleted and with 21 fabric-changed, as the cases below show, and the context
         // rule would not be the reason.
         s.vf_enabled = 1;
         s.fid_default = 20;
       },
       {{"CURRENT_VF", "20"}}},
      {"context-unavailable",
       one,
       "zoneadmin",
       plain("zoneset"),
       {RBAC_OK, RBAC_EDENIED},
       "CURRENT_VF unset",
       vf(128)},
      {"context-refused",
       with({{"lc", "", "Zone", "", "O", "N", "Allowed", "Allowed", "ALL_SWITCHES", "vf_context"}}),
       "zoneadmin",
       plain("lc"),
       {RBAC_OK, RBAC_EDENIED},
       "is none of the rule names",
       vf(128),
       {{"CURRENT_VF", "255"}}},
      {"fabric-deleted",
       one,
       "zoneadmin",
       plain("zoneset"),
       {RBAC_OK, RBAC_EDENIED},
       "not a live fabric id",
       vf(0),
       {{"CURRENT_VF", "20"}}},
      {"fabric-changed",
       one,
       "zoneadmin",
       plain("zoneset"),
       {RBAC_OK, RBAC_EDENIED},
       "not the caller's fabric 20",
       vf(21),
       {{"CURRENT_VF", "20"}}},
      {"switch-refused",
       with({{"bb", "", "Zone", "", "O", "N", "Allowed", "Allowed", "BASE_SWITCH_ONLY", "VF_CONTEXT"}}),
       "zoneadmin",
       plain("bb"),
       {RBAC_OK, RBAC_EDENIED},
       "not the base switch",
       [](kestos_sim::State &s) {
         // Fabric id 20 agrees with CURRENT_VF, so the fabric checks pass and the refusal comes
         // from BASE_SWITCH_ONLY.
         s.vf_enabled = 1;
         s.fid_default = 20;
         // Only the base switch is moved, to instance 1; the caller's own instance is left as the
         // fixture has it, so the two differ.
         s.base_switch = 1;
       },
       {{"CURRENT_VF", "20"}}},
      {"ad-inactive",
       one,
       "zoneadmin",
       plain("zoneset"),
       {RBAC_OK, RBAC_EDENIED},
       "it no longer exists",
       [](kestos_sim::State &s) {
         // Both flags are cleared because the expected fact speaks of a domain that no longer
         // exists, not merely of one that is inactive.
         s.ad_activated = 0;
         s.ad_created = 0;
       }},
      {"ad-refused",
       with({{"a0", "", "Zone", "", "O", "N", "Allowed", "AD0Only"}}),
       "zoneadmin",
       plain("a0"),
       {RBAC_OK, RBAC_EDENIED},
       "AD0Only: only in AD0",
       [](kestos_sim::State &s) { s.ad_code = 5; }},
      {"lookup-failed",
       std::string(kMof) +
           cli_table("INSERT INTO cli VALUES ('nc', '', 'Zone', '', 'O', 'N', 'A', 'A', 'Allowed', "
                     "'ALL_SWITCHES', 'Y', 'Y');",
                     "NOT_CONTEXT TEXT, AG_Available TEXT"),
       "zoneadmin",
       plain("nc"),
       {RBAC_OK, RBAC_EDB},
       "no such column: CONTEXT_Type",
       vf(128),
       {{"CURRENT_VF", "255"}}},
      {"no-ag-marker", one, "zoneadmin", plain("zoneset"), {RBAC_OK, RBAC_OK, 1}, "does not exist"},
      {"ag-available",
       one,
       "zoneadmin",
       plain("zoneset"),
       {RBAC_OK, RBAC_OK, 1},
       "AG_Available \"Y\" begins with \"Y\"",
       [](kestos_sim::State &) {},
       {},
       true},
      {"ag-refused",
       with({{"noag", "", "Zone", "", "O", "N", "Allowed", "Allowed", "ALL_SWITCHES", "PERMIT_BOTH_CONTEXT",
              "N"}}),
       "zoneadmin",
       plain("noag"),
       {RBAC_OK, RBAC_OK, 0},
       "not available in access-gateway mode",
       [](kestos_sim::State &) {},
       {},
       true},
  };
}

// Puts each fact on a line of its own as "kind: text", across all steps. The checks search this
// text, and failures print it, so a mismatch shows the whole explanation.
std::string all_facts(const rbac_tool::Explanation &e) {
  std::string out;
  for (const auto &s : e.steps)
    for (const auto &f : s.facts) out += "  " + f.kind + ": " + f.text + "\n";
  return out;
}

// The suffix is the switch instance. No case in this file selects another instance, so the marker
// of instance 0 is the one that counts.
std::string marker() { return std::string(db::paths::ag_marker()) + ".0"; }

class Explain : public rbac_test::RbacTest, public ::testing::WithParamInterface<Case> {
 protected:
  // A marker left behind would turn a later no-ag-marker case into an ag-available one. For cases
  // that made none, unlink just fails, and that result is ignored.
  void TearDown() override {
    unlink(marker().c_str());
    RbacTest::TearDown();
  }
};

TEST_P(Explain, TellsTheLibrarysAnswer) {
  // Databases, role, platform, environment and marker must all be in place before ask_library,
  // since the answer depends on each of them.
  const Case &c = GetParam();
  write_static(c.static_sql);
  write_dynamic(kUdrole);
  set_role(c.role);
  kestos_sim::update(c.platform);
  // Held until the end of the test body, so the variables keep their values while the library is
  // asked and the explanation is built.
  std::vector<std::unique_ptr<rbac_test::ScopedEnv>> env;
  for (const char *name : {"SVCEXEC_FLAG", "ROLE_ID", "CURRENT_VF"}) {
    // A variable the case does not list is passed as null instead of being skipped. The
    // context-unavailable case lists none and expects the fact "CURRENT_VF unset".
    const char *value = nullptr;
    for (const auto &e : c.env)
      if (std::string(e.first) == name) value = e.second;
    env.push_back(std::make_unique<rbac_test::ScopedEnv>(name, value));
  }
  // Only the file's existence matters, so it is created empty and closed at once.
  if (c.ag_marker) close(open(marker().c_str(), O_WRONLY | O_CREAT, 0644));

  rbac_tool::LibraryAnswer a = rbac_tool::ask_library(c.question);
  rbac_tool::Explanation e = rbac_tool::explain(c.question, a);
  std::string facts = all_facts(e);

  std::vector<int> returned, told;
  for (const auto &s : a.steps) returned.push_back(s.result);
  for (const auto &s : e.steps) told.push_back(s.result);
  // Two comparisons keep the causes apart: this one fails when the library's answer differs from
  // the table, the next when the explanation differs from the library.
  EXPECT_EQ(returned, c.results) << facts;
  EXPECT_EQ(told, returned);
  EXPECT_EQ(e.verdict, a.verdict);
  // Any step may carry the reason, since a case can end later than its first step: context-refused
  // is granted by the command check and refused in the second step.
  bool reached = false;
  for (const auto &s : e.steps) reached = reached || s.reason == c.name;
  EXPECT_TRUE(reached) << c.name << " is the reason of no step:\n" << facts;
  // Stops at the shorter list. A difference in length has already been reported above by an
  // EXPECT, which does not end the test.
  for (std::size_t i = 0; i < a.steps.size() && i < e.steps.size(); ++i) {
    EXPECT_EQ(e.steps[i].verdict, a.steps[i].verdict);
    EXPECT_EQ(e.steps[i].reason, trace::reason_name(a.steps[i].reason));
    // The trace ends with the entry point's own result.
    std::optional<long long> traced;
    // Later matches overwrite earlier ones, so `traced` ends as the code of the last result record
    // naming this step's call. Records for other functions, or with a null function, are passed
    // over.
    for (const trace::Record &r : a.steps[i].trace->records)
      if (const auto *result = std::get_if<trace::ResultStep>(&r);
          result != nullptr && result->function != nullptr && result->function == a.steps[i].call)
        traced = result->code;
    // Must be an ASSERT, because the next line reads the optional.
    ASSERT_TRUE(traced) << a.steps[i].call << " left no result in the trace";
    EXPECT_EQ(*traced, a.steps[i].result) << a.steps[i].call;
    EXPECT_EQ(e.steps[i].printed, a.steps[i].printed) << a.steps[i].call;
  }
  EXPECT_NE(facts.find(c.fact), std::string::npos) << c.fact << "\nin:\n" << facts;
  std::size_t events = 0;
  for (const auto &s : e.steps)
    events += std::count_if(s.facts.begin(), s.facts.end(), [](const auto &f) { return f.kind == "event"; });
  // Fails in both directions: an event the explanation leaves out, and an event fact for which the
  // simulator saw no call.
  EXPECT_EQ(kestos_sim::count("rasevt_log2"), events) << "one audit fact per event raised";
  // Elevation is read from the first step, the command check, and must be true exactly when the
  // simulator saw a user id change.
  EXPECT_EQ(kestos_sim::count("zorv_setuid") > 0, e.steps.front().elevation);
}

INSTANTIATE_TEST_SUITE_P(Reasons, Explain, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case> &p) {
                           // GoogleTest accepts only letters, digits and underscores in these
                           // names, so "cell-grants" becomes "cell_grants".
                           std::string name = p.param.name;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

// The table above reaches every reason a command question can end with; the two left are
// reached here: a missing command name, and a static database that cannot be opened.
TEST(ExplainReasons, EveryReasonIsReached) {
  // Collects only the names in the table; that each case really reaches its reason is proved by
  // the parameterized test above.
  std::set<std::string> reached;
  for (const Case &c : cases()) reached.insert(c.name);
  // Starts at 1, leaving out the enumerator with value 0, and stops before kCount. A reason added
  // to the enum fails here until it gets a case or joins the exceptions below.
  for (int r = 1; r < static_cast<int>(trace::Reason::kCount); ++r) {
    std::string name = trace::reason_name(static_cast<trace::Reason>(r));
    if (name == "bad-argument" || name == "no-connection") continue;
    EXPECT_TRUE(reached.count(name)) << name << " has no case";
  }
}

class ExplainFailures : public rbac_test::RbacTest {};

TEST_F(ExplainFailures, ArgumentAndConnectionFailuresCarryTheirReasons) {
  std::shared_ptr<const rbac_tool::KeptTrace> kept =
      rbac_tool::record_trace([] { EXPECT_EQ(rbac_cli_cmd_check(nullptr), RBAC_EINVAL); });
  // Ends the test on an empty trace, since calling back() on an empty container is undefined.
  ASSERT_FALSE(kept->records.empty());
  const auto *result = std::get_if<trace::ResultStep>(&kept->records.back());
  ASSERT_NE(result, nullptr) << "the trace ends with the result";
  EXPECT_EQ(result->reason, trace::Reason::kBadArgument);

  // A directory where the static database should be: it cannot be opened.
  rbac_test::remove_file(db::paths::kStaticDb);
  // mkdir fails while a file still has this name, hence the removal before it.
  ASSERT_EQ(mkdir(db::paths::kStaticDb, 0755), 0);
  set_role("zoneadmin");
  rbac_tool::LibraryAnswer a = rbac_tool::ask_library(plain("zoneset"));
  // Removed before the first ASSERT on the answer, so a failure below cannot leave a directory
  // where later tests write their database.
  rmdir(db::paths::kStaticDb);
  rbac_tool::Explanation e = rbac_tool::explain(plain("zoneset"), a);
  ASSERT_EQ(a.steps.size(), 1u);
  EXPECT_EQ(a.steps[0].result, RBAC_ENOCONN);
  EXPECT_EQ(e.reason, "no-connection");
}

// With real or effective user id 99 a privileged grant leaves the user id alone, and the
// explanation says which id kept it.
TEST(ExplainPrivilege, UserId99IsNeverRaised) {
  // Either id alone must be enough to prevent the change, so each is tried with the other at 0.
  for (auto ids : {std::pair<uid_t, uid_t>{99, 0}, std::pair<uid_t, uid_t>{0, 99}}) {
    rbac_test::ScopedUids uids(ids.first, ids.second);
    rbac_test::make_path_dirs();
    // Drops connections this thread may still hold from an earlier test, so that the library opens
    // the files written below.
    rbac_close();
    kestos_sim::reset();
    // The row is privileged and asks "O", which zoneadmin's "OM" on Zone grants. The user id is
    // thus the only thing that can hold back the elevation.
    rbac_test::write_database(db::paths::kStaticDb, with({{"p", "", "Zone", "", "O", "Y"}}));
    rbac_test::write_database(db::paths::kDynamicDb, kUdrole);
    kestos_sim::update([](kestos_sim::State &s) { s.role = "zoneadmin"; });
    rbac_tool::LibraryAnswer a = rbac_tool::ask_library(plain("p"));
    rbac_tool::Explanation e = rbac_tool::explain(plain("p"), a);
    // The grant itself stands; only the user id change is left out.
    EXPECT_EQ(e.steps.front().result, RBAC_OK);
    EXPECT_FALSE(e.steps.front().elevation);
    EXPECT_NE(all_facts(e).find(ids.first == 99 ? "the real user id is 99" : "the effective user id is 99"),
              std::string::npos)
        << all_facts(e);
    EXPECT_EQ(kestos_sim::count("zorv_setuid"), 0u);
    rbac_close();
  }
}

// Pointed at other database files, the embedded library grants as it would, but reports the
// elevation instead of making it.
TEST(ExplainPrivilege, OtherDatabasesOnlyReportTheElevation) {
  rbac_test::make_path_dirs();
  rbac_close();
  kestos_sim::reset();
  // A path other than the fixed one is what makes this a redirected database; the same rows at the
  // fixed path would not test the reporting.
  std::string dir = std::string(db::paths::kStaticDb) + ".elsewhere";
  rbac_test::write_database(dir, with({{"p", "", "Zone", "", "O", "Y"}}));
  db::embedded::set_databases(dir.c_str(), nullptr);
  kestos_sim::update([](kestos_sim::State &s) { s.role = "zoneadmin"; });
  rbac_tool::LibraryAnswer a = rbac_tool::ask_library(plain("p"));
  rbac_tool::Explanation e = rbac_tool::explain(plain("p"), a);
  // The order matters: connections are closed, the library is pointed back at its fixed path, and
  // only then is the file deleted. Without the second step later tests would ask a database that
  // is gone.
  rbac_close();
  db::embedded::set_databases(db::paths::kStaticDb, nullptr);
  rbac_test::remove_file(dir);
  EXPECT_EQ(a.steps.front().result, RBAC_OK);
  EXPECT_EQ(e.reason, "cell-grants");
  EXPECT_EQ(kestos_sim::count("zorv_setuid"), 0u) << "no user id change for another database";
  EXPECT_NE(all_facts(e).find("would be raised to user id 0"), std::string::npos) << all_facts(e);
}

}  // namespace

namespace {

// One thread may ask of one pair of databases, then of another: pointing the embedded library
// elsewhere closes the thread's connections, so the second answer is the second database's.
TEST(EmbeddedDatabases, EachPointingIsAskedOfItsOwnFiles) {
  rbac_test::make_path_dirs();
  rbac_close();
  kestos_sim::reset();
  kestos_sim::update([](kestos_sim::State &s) { s.role = "auditor"; });
  std::string grants = std::string(db::paths::kStaticDb) + ".grants";
  std::string refuses = std::string(db::paths::kStaticDb) + ".refuses";
  rbac_test::write_database(grants, with({{"p", "", "Zone", "", "O"}}));   // auditor "O": granted
  rbac_test::write_database(refuses, with({{"p", "", "Zone", "", "M"}}));  // auditor "O": refused
  // No rbac_close stands between the two questions on purpose: set_databases alone must make the
  // second one reach the other file. A connection kept open would answer RBAC_OK again.
  db::embedded::set_databases(grants.c_str(), nullptr);
  EXPECT_EQ(rbac_cli_cmd_check("p"), RBAC_OK);
  db::embedded::set_databases(refuses.c_str(), nullptr);
  EXPECT_EQ(rbac_cli_cmd_check("p"), RBAC_EDENIED);
  db::embedded::set_databases(db::paths::kStaticDb, nullptr);
  // Confirms that naming the fixed path counts as not redirected, so the tests that follow run
  // against the usual files.
  EXPECT_FALSE(db::paths::redirected());
  rbac_close();
  rbac_test::remove_file(grants);
  rbac_test::remove_file(refuses);
}

}  // namespace
