// The trace: a sink sees every step of its own thread's calls and nothing of another's, a traced
// call answers exactly as an untraced one (the same result, elevation, events and printed lines),
// and each row read carries its database, table and ROWID, where the table has ROWIDs.
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <variant>
#include <vector>

#include "authz/authz.h"
#include "fixture.h"
#include "statement_log.h"

namespace {

// The kind of a record, as its place among the record types.
template <class S>
std::size_t kind() {
  // The number comes from a default-built S placed in the variant, so no test holds a literal
  // index and reordering the record types leaves them right.
  return trace::Record(S{}).index();
}

// A flattened copy of one record. It owns its strings because a record may only borrow its texts,
// which can be gone once record() has returned, while the tests look at them after the call.
struct Seen {
  std::size_t kind;
  std::string table, database;
  long long number;  // a result's code
  // When this is false, rowid means nothing: the record is not a row, or its table has no ROWIDs.
  bool has_rowid;
  long long rowid;
  std::vector<std::string> columns;
};

class Recorder final : public trace::Sink {
 public:
  void record(const trace::Record &r) override {
    // Starts with the kind and empty values. A record holds a single alternative, so at most one
    // of the two branches below adds to them, and other kinds stay empty.
    Seen s{r.index(), "", "", 0, false, 0, {}};
    if (const auto *row = std::get_if<trace::RowStep>(&r)) {
      s.table = trace::table_name(row->table);
      s.database = trace::database_name(row->database);
      s.has_rowid = row->has_rowid;
      s.rowid = row->rowid;
      // Keeps the column names in the order the row gives them; the cell values are not kept.
      for (int i = 0; i < row->nvalues; ++i) s.columns.push_back(row->values[i].column_name());
    }
    if (const auto *result = std::get_if<trace::ResultStep>(&r)) s.number = result->code;
    seen.push_back(s);
  }
  // Filters by kind as well as by table, because other kinds leave the table name empty. The rows
  // stay in the order they were read.
  std::vector<Seen> rows(const std::string &table) const {
    std::vector<Seen> out;
    for (const Seen &s : seen)
      if (s.kind == kind<trace::RowStep>() && s.table == table) out.push_back(s);
    return out;
  }
  // In the order reported, so front() and back() are the first and last step of what was traced.
  std::vector<Seen> seen;
};

// mof and cli of the built-in join; udrole, without ROWIDs in one variant, for role 701.
std::string static_sql() {
  // Row order matters here. The cli inserts give filler ROWID 1, portcfg 2 and portcfg speed 3;
  // the mof inserts give Switch 1, Port 2 and Port Speed 3. Tests below compare these numbers, so
  // a row added in front of another shifts what they expect.
  rbac_test::Schema s = rbac_test::Schema::static_db();
  // insert() yields the statement up to its values, so the same text is put before each row's
  // tuple below.
  std::string cli =
      s.insert("cli", {"Command_Name", "Option", "MOF_Class", "MOF_Property", "Requested_Access_Mode",
                       "RBAC_Privileged_Mode", "Remote_Domain_Execution", "Analytics_Mode_Available",
                       "AD_Type", "CONTEXT_Type", "AG_Available"});
  std::string mof = s.insert("mof", {"Class", "Property", "Root"});
  return s.sql() + cli + "('filler', '', 'Port', '', 'O', 'N', 'Allowed', 'A', 'Allowed', 'N/A', 'Y');" +
         cli + "('portcfg', '', 'Port', '', 'M', 'Y', 'Allowed', 'A', 'Allowed', 'N/A', 'Y');" + cli +
         "('portcfg', 'speed', 'Port', 'Speed', 'M', 'N', 'Allowed', 'A', 'Allowed', 'N/A', 'Y');" + mof +
         "('Switch', '', 'OM');" + mof + "('Port', '', 'OM');" + mof + "('Port', 'Speed', 'O');";
}

// Takes the schema as a parameter so that both variants hold identical udrole rows. A difference
// in the answers can then come only from the table's form.
std::string dynamic_sql(const rbac_test::Schema &s) {
  std::string udrole = s.insert("udrole", {"Class_Name", "Class", "Property", "Class_ID", "Role1"});
  return s.sql() + udrole + "('Switch', 'Switch', '', '1', 'OM');" + udrole +
         "('Port', 'Port', '', '2', 'OM');";
}
std::string dynamic_sql() { return dynamic_sql(rbac_test::Schema::dynamic_db()); }
std::string dynamic_sql_without_rowids() {
  return dynamic_sql(rbac_test::Schema::dynamic_db().without_rowid("udrole"));
}

class TraceTest : public rbac_test::RbacTest {
 protected:
  void SetUp() override {
    RbacTest::SetUp();
    write_static(static_sql());
    write_dynamic(dynamic_sql());
  }
};

TEST_F(TraceTest, RowsCarryDatabaseTableAndRowid) {
  set_role("root");
  Recorder r;
  {
    // The inner block ends the scope before the recorder is examined, so the checks below see a
    // finished trace.
    trace::Scope scope(&r);
    EXPECT_EQ(rbac_cli_cmd_check("portcfg"), RBAC_OK);
  }
  std::vector<Seen> cli = r.rows("cli"), mof = r.rows("mof");
  // An ASSERT, since the checks below index element 0, which an empty vector does not have. The
  // size also shows that the speed row, ROWID 3, is not read for a question without an option.
  ASSERT_EQ(cli.size(), 1u);
  ASSERT_EQ(mof.size(), 1u);
  EXPECT_EQ(cli[0].database, "static");
  EXPECT_TRUE(cli[0].has_rowid);
  EXPECT_EQ(cli[0].rowid, 2) << "the row of portcfg without option";
  EXPECT_EQ(mof[0].rowid, 2) << "the Port class row";
  // The statement reads the ROWID too, but it must not turn up among the columns: it travels in
  // the record's own field.
  EXPECT_EQ(mof[0].columns, (std::vector<std::string>{"Class", "Property", "Root"}));
  ASSERT_FALSE(r.seen.empty());
  // The entry comes first and the result last. The tool's traced_reason relies on this ending, as
  // it keeps the last matching result.
  EXPECT_EQ(r.seen.front().kind, kind<trace::EntryStep>());
  EXPECT_EQ(r.seen.back().kind, kind<trace::ResultStep>());
  EXPECT_EQ(r.seen.back().number, RBAC_OK);
}

// A traced question runs the same platform calls, prints the same lines and answers the same as
// an untraced one; only the statements differ, by the ROWIDs they also read.
TEST_F(TraceTest, ATracedCallAnswersAsAnUntracedOne) {
  struct Question {
    const char *role, *cmd, *opt;
  };
  // A question with and without an option, a user-defined role, a command that has no cli row, and
  // another role. A null opt means no option is given.
  const Question questions[] = {
      {"root", "portcfg", nullptr}, {"root", "portcfg", "speed"},      {"udr_first", "portcfg", nullptr},
      {"root", "nosuch", nullptr},  {"basicuser", "portcfg", nullptr},
  };
  for (const Question &q : questions) {
    set_role(q.role);
    // Runs both checks once and returns everything to be compared. The recorder exists in either
    // case, so the scope is the sole difference between the two runs.
    auto ask = [&q](bool traced) {
      Recorder r;
      // The simulator's list of calls carries over from one run to the next. Clearing it here
      // makes the two lists comparable, whichever of the two runs is evaluated first.
      kestos_sim::clear_calls();
      int rc = 0;
      rbac_test::Output out = rbac_test::capture([&] {
        std::optional<trace::Scope> scope;
        // An empty optional leaves tracing off. A filled one ends with the captured block, before
        // the recorder goes.
        if (traced) scope.emplace(&r);
        rc = rbac_cli_opt_check(q.cmd, q.opt);
        // Folds both results into one number, so that the tuple compares them together: results 1
        // and 2 would give 12.
        rc = rc * 10 + rbac_context_type_handler(q.cmd, q.opt);
      });
      return std::make_tuple(rc, kestos_sim::calls(), out.out, out.err);
    };
    EXPECT_EQ(ask(true), ask(false)) << q.role << " " << q.cmd;
  }
}

TEST_F(TraceTest, ATableWithoutRowidsAnswersTheSameWithTheRowidUnknown) {
  // Replaces the dynamic database written by SetUp with the same rows in a table without ROWIDs.
  write_dynamic(dynamic_sql_without_rowids());
  set_role("udr_first");
  EXPECT_EQ(rbac_cli_cmd_check("portcfg"), RBAC_OK) << "untraced";
  Recorder r;
  {
    trace::Scope scope(&r);
    EXPECT_EQ(rbac_cli_cmd_check("portcfg"), RBAC_OK) << "traced";
  }
  std::vector<Seen> udrole = r.rows("udrole");
  // Of the two udrole rows just the one for Port is read, since Port is the class portcfg names in
  // cli.
  ASSERT_EQ(udrole.size(), 1u);
  EXPECT_EQ(udrole[0].database, "dynamic");
  EXPECT_FALSE(udrole[0].has_rowid);
  // A StatementStep reports a statement that failed. None may appear, so a missing ROWID must not
  // reach the sink as a failure.
  for (const Seen &s : r.seen) EXPECT_NE(s.kind, kind<trace::StatementStep>()) << "no statement failed";
}

TEST_F(TraceTest, ASinkSeesOnlyItsOwnThread) {
  set_role("root");
  Recorder mine;
  // Stays in force to the end of the test, so this thread does have a sink while the other one
  // runs. That is what gives the check of on() in the other thread its meaning.
  trace::Scope scope(&mine);
  std::thread other([] {
    EXPECT_FALSE(trace::on()) << "another thread's sink is not this thread's";
    EXPECT_EQ(rbac_cli_cmd_check("portcfg"), RBAC_OK);
    rbac_close();
  });
  // Joining first means the other thread's call is complete and nothing can still be adding to the
  // recorder when it is read.
  other.join();
  EXPECT_TRUE(mine.seen.empty()) << "the other thread's steps went nowhere";
  // The same call on this thread must be recorded. Without this, an empty recorder above could
  // just mean that the sink never worked.
  EXPECT_EQ(rbac_cli_cmd_check("portcfg"), RBAC_OK);
  EXPECT_FALSE(mine.seen.empty());
}

TEST(TraceScope, NestedScopesPutBackTheSinkBefore) {
  Recorder outer, inner;
  EXPECT_FALSE(trace::on());
  {
    trace::Scope a(&outer);
    {
      trace::Scope b(&inner);
      trace::print("inner", 1);
    }
    // The inner scope has ended, so this record must reach the outer sink again.
    trace::print("outer", 1);
  }
  EXPECT_FALSE(trace::on());
  // With no sink in force the record is dropped. The sizes below would be 2 if it had reached
  // either recorder.
  trace::print("nobody", 1);
  // One record each also shows that the inner scope does not pass its records on to the outer
  // sink.
  ASSERT_EQ(inner.seen.size(), 1u);
  ASSERT_EQ(outer.seen.size(), 1u);
}

// Keeps the rule outcomes the library reports (they borrow no texts).
class Outcomes final : public trace::Sink {
 public:
  // Whole records are copied without their texts being duplicated. That holds for the kinds listed
  // here; a kind that borrows texts would leave dangling pointers in seen.
  void record(const trace::Record &r) override {
    if (std::holds_alternative<trace::FabricStep>(r) || std::holds_alternative<trace::AdCodeStep>(r) ||
        std::holds_alternative<trace::MembershipStep>(r) || std::holds_alternative<trace::SwitchStep>(r) ||
        std::holds_alternative<trace::AggregationStep>(r) || std::holds_alternative<trace::BoardStep>(r))
      seen.push_back(r);
  }
  template <class S>
  std::vector<S> all() const {
    std::vector<S> out;
    for (const trace::Record &r : seen)
      if (const S *s = std::get_if<S>(&r)) out.push_back(*s);
    return out;
  }
  std::vector<trace::Record> seen;
};

// A command for each admin-domain and logical-switch rule the outcomes rest on.
std::string rule_rows() {
  // Meant to follow static_sql(), whose three cli rows come first: member becomes ROWID 4 and the
  // two split rows 5 and 6. The split inserts name fewer columns and leave the rest to the table.
  rbac_test::Schema s = rbac_test::Schema::static_db();
  return s.insert("cli", {"Command_Name", "Option", "MOF_Class", "MOF_Property", "Requested_Access_Mode",
                          "RBAC_Privileged_Mode", "Remote_Domain_Execution", "Analytics_Mode_Available",
                          "AD_Type", "CONTEXT_Type", "AG_Available"}) +
         "('member', '', 'Port', '', 'O', 'N', 'Allowed', 'A', 'SwitchMember', 'N/A', 'Y');" +
         // ROWIDs 5 and 6: the first row refuses every caller kind; the second grants a user-defined
         // role without a udrole row and allows a remote-domain caller with privilege.
         s.insert("cli", {"Command_Name", "Option", "MOF_Class", "MOF_Property", "Requested_Access_Mode",
                          "RBAC_Privileged_Mode", "Remote_Domain_Execution"}) +
         "('split', '', 'Port', '', 'N', 'N', 'Denied');" +
         s.insert("cli", {"Command_Name", "Option", "MOF_Class", "MOF_Property", "Requested_Access_Mode",
                          "RBAC_Privileged_Mode", "Remote_Domain_Execution"}) +
         "('split', 'x', 'Port', 'Speed', 'M', 'Y', 'Allowed');";
}

class TraceOutcomes : public TraceTest {
 protected:
  void SetUp() override {
    TraceTest::SetUp();
    // Writes the static database again with the extra rows after the basic ones, so ROWIDs 1 to 3
    // keep their meaning from static_sql().
    write_static(static_sql() + rule_rows());
    set_role("root");
  }
  template <class F>
  Outcomes ask(F &&f) {
    Outcomes o;
    // Declared after o, so the scope ends before o does and the sink pointer cannot outlive its
    // target. The results are copied out to the caller, who needs no scope to read them.
    trace::Scope scope(&o);
    rbac_test::capture([&] { f(); });
    return o;
  }
};

TEST_F(TraceOutcomes, TheFabricCheckReportsLivenessAndTheCallersFabric) {
  // With CURRENT_VF at 5, fabric 5 is live and the caller's, 7 is live but another's, and 200 and
  // 0 are not live.
  struct Case {
    int fid;
    bool live, matches;
  } cases[] = {{5, true, true}, {7, true, false}, {200, false, false}, {0, false, false}};
  rbac_test::ScopedEnv vf("CURRENT_VF", "5");
  for (const Case &c : cases) {
    kestos_sim::update([&c](kestos_sim::State &s) {
      s.vf_enabled = 1;
      s.fid = {{0, c.fid}};
    });
    Outcomes o = ask([] { rbac_context_type_handler("portcfg", nullptr); });
    std::vector<trace::FabricStep> f = o.all<trace::FabricStep>();
    ASSERT_EQ(f.size(), 1u) << c.fid;
    EXPECT_EQ(f[0].fid, c.fid);
    EXPECT_EQ(f[0].live, c.live) << c.fid;
    // For 200 and 0 a false matches_caller means that no comparison took place, not that the
    // fabrics differed; compared tells the two apart.
    EXPECT_EQ(f[0].compared, c.live) << "only a live fabric is compared with the caller's";
    EXPECT_EQ(f[0].matches_caller, c.matches) << c.fid;
    EXPECT_EQ(f[0].caller_vf, 5);
  }
}

TEST_F(TraceOutcomes, AnAdminDomainCodeAboveTheLastCountsAsAd0) {
  // 255 is the highest code that counts as itself. 256 is one above it, and -1 covers a negative
  // answer.
  struct Case {
    int code;
    unsigned counted;
    bool above;
  } cases[] = {{0, 0, false}, {5, 5, false}, {255, 255, false}, {256, 0, true}, {-1, 0, true}};
  for (const Case &c : cases) {
    kestos_sim::update([&c](kestos_sim::State &s) { s.ad_code = c.code; });
    Outcomes o = ask([] { rbac_context_type_handler("portcfg", nullptr); });
    std::vector<trace::AdCodeStep> a = o.all<trace::AdCodeStep>();
    ASSERT_EQ(a.size(), 1u) << c.code;
    // The step holds the code as unsigned, so -1 becomes the largest unsigned value. It therefore
    // lands above the last code just as 256 does.
    EXPECT_EQ(a[0].code, static_cast<unsigned>(c.code));
    EXPECT_EQ(a[0].counted_as, c.counted) << c.code;
    // Codes 0 and 256 both count as 0; this flag separates a real 0 from a fallback.
    EXPECT_EQ(a[0].above_last, c.above) << c.code;
  }
}

TEST_F(TraceOutcomes, MembershipIsTheLibrarysTestOfTheSwitchAccess) {
  for (int access : {4, 3, 0}) {
    kestos_sim::update([access](kestos_sim::State &s) { s.switch_access = access; });
    Outcomes o = ask([] { rbac_context_type_handler("member", nullptr); });
    std::vector<trace::MembershipStep> m = o.all<trace::MembershipStep>();
    ASSERT_EQ(m.size(), 1u) << access;
    // Checks the step against the answer it carries as meaning membership, and the next line pins
    // that answer to 4. Access 3 is no member, so the test is for equality and not for a lower
    // bound.
    EXPECT_EQ(m[0].member, access == m[0].member_answer) << access;
    EXPECT_EQ(m[0].member, access == 4) << access;
  }
}

// portcfg has two rows: an any-option question chooses between them, a single option does not.
TEST_F(TraceOutcomes, TheRuleThatChoseAmongRowsNamesTheDecidingRow) {
  int rc = -1;
  Outcomes any = ask([&rc] { rc = rbac_cli_any_opt_check("portcfg"); });
  EXPECT_EQ(rc, RBAC_OK);
  std::vector<trace::AggregationStep> a = any.all<trace::AggregationStep>();
  ASSERT_EQ(a.size(), 1u);
  EXPECT_EQ(a[0].rule, trace::Aggregation::kFirstPrivilegedGrant);
  // The ROWID below has meaning only when this flag is set, so the test stops here otherwise.
  ASSERT_TRUE(a[0].has_rowid);
  EXPECT_EQ(a[0].deciding_rowid, 2) << "the row without option grants with privilege";

  // This question reads row 2 alone, so no aggregation may be reported even though the command has
  // two rows.
  Outcomes one = ask([&rc] { rc = rbac_cli_cmd_check("portcfg"); });
  EXPECT_EQ(rc, RBAC_OK);
  EXPECT_TRUE(one.all<trace::AggregationStep>().empty()) << "one row: nothing to choose";
}

// A user-defined role and a remote-domain caller read their rows in the library's own loop: the
// rule is reported with the row it stopped at, or the last row when none decided early.
TEST_F(TraceOutcomes, UserDefinedAndRemoteDomainQuestionsNameTheirDecidingRow) {
  struct Case {
    const char *role, *role_id, *cmd;
    int rc;
    trace::Aggregation rule;
    long long decider;
  } cases[] = {
      {"udr_first", nullptr, "portcfg", RBAC_OK, trace::Aggregation::kFirstGrant, 2},
      // The second row has no udrole row: it grants, and it decides, after a comparison that refused.
      {"udr_first", nullptr, "split", RBAC_OK, trace::Aggregation::kFirstGrant, 6},
      {"root", "remotedomain", "portcfg", RBAC_OK, trace::Aggregation::kFirstPrivilegedAllowance, 2},
      {"root", "remotedomain", "split", RBAC_OK, trace::Aggregation::kFirstPrivilegedAllowance, 6},
      {"root", "remotedomain", "filler", RBAC_OK, trace::Aggregation::kFirstPrivilegedAllowance, 1},
  };
  // For split, row 5 refuses both callers and row 6 decides. For portcfg, row 2 already decides
  // and row 3 is not needed. filler has a single row without privilege, so nothing stops the loop
  // early and its last row, 1, is named.
  for (const Case &c : cases) {
    set_role(c.role);
    // Lives for one turn of the loop, so a remote-domain ROLE_ID does not carry over into the next
    // case.
    rbac_test::ScopedEnv role_id("ROLE_ID", c.role_id);
    int rc = -1;
    Outcomes o = ask([&] { rc = rbac_cli_any_opt_check(c.cmd); });
    EXPECT_EQ(rc, c.rc) << c.role << " " << c.cmd;
    std::vector<trace::AggregationStep> a = o.all<trace::AggregationStep>();
    ASSERT_EQ(a.size(), 1u) << c.role << " " << c.cmd;
    EXPECT_EQ(a[0].rule, c.rule) << c.cmd;
    ASSERT_TRUE(a[0].has_rowid) << c.cmd;
    EXPECT_EQ(a[0].deciding_rowid, c.decider) << c.role << " " << c.cmd;
  }
}

TEST(TraceNames, EveryTableIsIndexedByItsEnum) {
  // An entry out of place would give one reason the name or meaning of another. A new enumerator
  // needs its table entry at the same position.
  for (std::size_t i = 0; i < std::size(trace::kReasons); ++i)
    EXPECT_EQ(static_cast<std::size_t>(trace::kReasons[i].reason), i);
  for (std::size_t i = 0; i < std::size(trace::kCalls); ++i)
    EXPECT_EQ(static_cast<std::size_t>(trace::kCalls[i].call), i);
  // The loops above check positions only; these samples check that the text at a position is the
  // right one.
  EXPECT_STREQ(trace::call_name(trace::Call::kScfGetFid), "scf_get_fid");
  EXPECT_STREQ(trace::env_name(trace::Env::kCurrentVf), "CURRENT_VF");
  EXPECT_EQ(trace::column_of("AD_Type"), trace::Column::kAdType);
  EXPECT_EQ(trace::column_of("Root"), trace::Column::kRoot);
  EXPECT_EQ(trace::column_of("zoneadmin"), trace::Column::kOther) << "a role's column has no fixed name";
  EXPECT_STREQ(trace::reason_meaning(trace::Reason::kCellGrants), "the role's cell contains the requested access");
}

// A platform answer's meaning is read by its call's rule: the same answer means different things
// for different calls.
TEST(TraceNames, APlatformAnswerMeansWhatItsCallsReadingSays) {
  // For the role call the text decides: an empty name has a meaning, while a real name gives "".
  // The fabric number has no reading of its own, so it gives "" too.
  struct Case {
    trace::Call call;
    long long answer;
    const char *text;
    const char *meaning;
  } cases[] = {
      {trace::Call::kScfGetVf, 1, nullptr, "virtual fabrics are enabled: rbac_vf_type_handler decides"},
      {trace::Call::kScfGetVf, 0, nullptr, "virtual fabrics are off: rbac_ad_type_handler decides"},
      {trace::Call::kAdIsCreated, 1, nullptr, "it still exists"},
      {trace::Call::kAdIsCreated, 2, nullptr, "it no longer exists"},
      {trace::Call::kAdFeatureActive, 0, nullptr, "no admin domains are configured"},
      {trace::Call::kAdFeatureActive, 1, nullptr, "admin domains are configured"},
      {trace::Call::kGepsRole, 0, "", "the caller has no role name"},
      {trace::Call::kGepsRole, 0, "zoneadmin", ""},
      {trace::Call::kGetMySwitch, 7, nullptr, "this process's switch instance"},
      {trace::Call::kScfGetFid, 5, nullptr, ""},
  };
  for (const Case &c : cases)
    EXPECT_STREQ(trace::answer_meaning(c.call, c.answer, c.text), c.meaning)
        << trace::call_name(c.call) << " = " << c.answer;
}

TEST(TraceNames, EveryReasonHasItsOwnName) {
  std::set<std::string> names;
  // Runs up to kCount, which must stay the last enumerator. insert() reports false for a name
  // already in the set, so two reasons that share a name fail here.
  for (int r = 0; r < static_cast<int>(trace::Reason::kCount); ++r)
    EXPECT_TRUE(names.insert(trace::reason_name(static_cast<trace::Reason>(r))).second) << r;
  EXPECT_STREQ(trace::reason_name(trace::Reason::kCellGrants), "cell-grants");
  EXPECT_STREQ(trace::reason_name(trace::Reason::kAgRefused), "ag-refused");
}

}  // namespace
