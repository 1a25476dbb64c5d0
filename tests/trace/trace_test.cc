// The trace: a sink sees every step of its own thread's calls and nothing of another's, a traced
// call answers exactly as an untraced one (the same result, elevation, events and printed lines),
// and each row read carries its database, table and ROWID, where the table has ROWIDs.
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "authz/authz.h"
#include "fixture.h"
#include "statement_log.h"

namespace {

struct Seen {
  trace::Step step;
  std::string name, table, database;
  long long number;
  bool has_rowid;
  long long rowid;
  std::vector<std::string> columns;
};

class Recorder final : public trace::Sink {
 public:
  void step(const trace::Event &e) override {
    Seen s{e.step,
           e.name ? e.name : "",
           e.table ? e.table : "",
           trace::database_name(e.database),
           e.number,
           e.has_rowid,
           e.rowid,
           {}};
    for (int i = 0; i < e.nvalues; ++i) s.columns.push_back(e.values[i].column);
    seen.push_back(s);
  }
  std::vector<Seen> rows(const std::string &table) const {
    std::vector<Seen> out;
    for (const Seen &s : seen)
      if (s.step == trace::Step::kRow && s.table == table) out.push_back(s);
    return out;
  }
  std::vector<Seen> seen;
};

// mof and cli of the built-in join; udrole, without ROWIDs in one variant, for role 701.
std::string static_sql() {
  rbac_test::Schema s = rbac_test::Schema::static_db();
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
    trace::Scope scope(&r);
    EXPECT_EQ(rbac_cli_cmd_check("portcfg"), RBAC_OK);
  }
  std::vector<Seen> cli = r.rows("cli"), mof = r.rows("mof");
  ASSERT_EQ(cli.size(), 1u);
  ASSERT_EQ(mof.size(), 1u);
  EXPECT_EQ(cli[0].database, "static");
  EXPECT_TRUE(cli[0].has_rowid);
  EXPECT_EQ(cli[0].rowid, 2) << "the row of portcfg without option";
  EXPECT_EQ(mof[0].rowid, 2) << "the Port class row";
  EXPECT_EQ(mof[0].columns, (std::vector<std::string>{"Class", "Property", "Root"}));
  ASSERT_FALSE(r.seen.empty());
  EXPECT_EQ(r.seen.front().step, trace::Step::kCall);
  EXPECT_EQ(r.seen.back().step, trace::Step::kResult);
  EXPECT_EQ(r.seen.back().number, RBAC_OK);
}

// A traced question runs the same platform calls, prints the same lines and answers the same as
// an untraced one; only the statements differ, by the ROWIDs they also read.
TEST_F(TraceTest, ATracedCallAnswersAsAnUntracedOne) {
  struct Question {
    const char *role, *cmd, *opt;
  };
  const Question questions[] = {
      {"root", "portcfg", nullptr}, {"root", "portcfg", "speed"},      {"udr_first", "portcfg", nullptr},
      {"root", "nosuch", nullptr},  {"basicuser", "portcfg", nullptr},
  };
  for (const Question &q : questions) {
    set_role(q.role);
    auto ask = [&q](bool traced) {
      Recorder r;
      kestos_sim::clear_calls();
      int rc = 0;
      rbac_test::Output out = rbac_test::capture([&] {
        std::optional<trace::Scope> scope;
        if (traced) scope.emplace(&r);
        rc = rbac_cli_opt_check(q.cmd, q.opt);
        rc = rc * 10 + rbac_context_type_handler(q.cmd, q.opt);
      });
      return std::make_tuple(rc, kestos_sim::calls(), out.out, out.err);
    };
    EXPECT_EQ(ask(true), ask(false)) << q.role << " " << q.cmd;
  }
}

TEST_F(TraceTest, ATableWithoutRowidsAnswersTheSameWithTheRowidUnknown) {
  write_dynamic(dynamic_sql_without_rowids());
  set_role("udr_first");
  EXPECT_EQ(rbac_cli_cmd_check("portcfg"), RBAC_OK) << "untraced";
  Recorder r;
  {
    trace::Scope scope(&r);
    EXPECT_EQ(rbac_cli_cmd_check("portcfg"), RBAC_OK) << "traced";
  }
  std::vector<Seen> udrole = r.rows("udrole");
  ASSERT_EQ(udrole.size(), 1u);
  EXPECT_EQ(udrole[0].database, "dynamic");
  EXPECT_FALSE(udrole[0].has_rowid);
  for (const Seen &s : r.seen) EXPECT_NE(s.step, trace::Step::kStatement) << "no statement failed";
}

TEST_F(TraceTest, ASinkSeesOnlyItsOwnThread) {
  set_role("root");
  Recorder mine;
  trace::Scope scope(&mine);
  std::thread other([] {
    EXPECT_FALSE(trace::on()) << "another thread's sink is not this thread's";
    EXPECT_EQ(rbac_cli_cmd_check("portcfg"), RBAC_OK);
    rbac_close();
  });
  other.join();
  EXPECT_TRUE(mine.seen.empty()) << "the other thread's steps went nowhere";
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
    trace::print("outer", 1);
  }
  EXPECT_FALSE(trace::on());
  trace::print("nobody", 1);
  ASSERT_EQ(inner.seen.size(), 1u);
  ASSERT_EQ(outer.seen.size(), 1u);
}

TEST(TraceNames, EveryReasonHasItsOwnName) {
  std::set<std::string> names;
  for (int r = 0; r < static_cast<int>(trace::Reason::kCount); ++r)
    EXPECT_TRUE(names.insert(trace::reason_name(static_cast<trace::Reason>(r))).second) << r;
  EXPECT_STREQ(trace::reason_name(trace::Reason::kCellGrants), "cell-grants");
  EXPECT_STREQ(trace::reason_name(trace::Reason::kAgRefused), "ag-refused");
}

}  // namespace
