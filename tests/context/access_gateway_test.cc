// Access-gateway mode: the marker file of this switch instance and the command's AG_Available.
#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "context_fixture.h"

namespace {

using context_test::CliRow;
using context_test::ContextTest;
using context_test::Names;
using context_test::run;

const char kRefusal[] = "Error: This command is not supported in AG mode\n";

std::string marker(int instance) {
  return std::string(db::paths::kAgMarker) + "." + std::to_string(instance);
}

class AgTest : public ContextTest {
 protected:
  void TearDown() override {
    for (int i : markers_) rbac_test::remove_file(marker(i));
    ContextTest::TearDown();
  }
  void place_marker(int instance) {
    int fd = open(marker(instance).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0) << marker(instance);
    close(fd);
    markers_.push_back(instance);
  }
  static void on_instance(int instance) {
    kestos_sim::update([instance](kestos_sim::State &s) { s.my_switch = instance; });
  }

 private:
  std::vector<int> markers_;
};

TEST_F(AgTest, WithoutMarkerEveryCommandRunsAndTheDatabaseIsNotRead) {
  write_cli({CliRow{"tool", "", "N/A", "N/A", "N/A", "N"}});
  rbac_close();
  for (const char *cmd : {"tool", "missing", static_cast<const char *>(nullptr)}) {
    auto r = run([&] { return rbac_ag_handler(cmd, nullptr); });
    EXPECT_EQ(r.rc, 1);
    EXPECT_EQ(r.output.out, "");
    EXPECT_EQ(r.calls, Names{"getMySwitch"});
  }
  EXPECT_EQ(pthread_getspecific(db::rbac_db_key), nullptr) << "a connection was opened";
}

TEST_F(AgTest, MarkerOfAnotherInstanceDoesNotCount) {
  write_cli({CliRow{"tool", "", "N/A", "N/A", "N/A", "N"}});
  place_marker(1);
  on_instance(0);
  rbac_close();
  auto r = run([] { return rbac_ag_handler("tool", nullptr); });
  EXPECT_EQ(r.rc, 1);
  EXPECT_EQ(r.output.out, "");
  EXPECT_EQ(pthread_getspecific(db::rbac_db_key), nullptr);
  on_instance(1);
  r = run([] { return rbac_ag_handler("tool", nullptr); });
  EXPECT_EQ(r.rc, 0);
  EXPECT_EQ(r.output.out, kRefusal);
}

struct AgCase {
  const char *name;
  bool has_row;
  const char *ag;
  const char *opt;
  int rc;
  const char *out;
};
void PrintTo(const AgCase &c, std::ostream *os) { *os << c.name; }

const AgCase kAg[] = {
    {"available_y", true, "Y", nullptr, 1, ""},
    {"available_yes", true, "Yes", "-x", 1, ""},
    {"lower_case_y", true, "y", nullptr, 0, kRefusal},
    {"not_available", true, "N", nullptr, 0, kRefusal},
    {"empty", true, "", "-x", 0, kRefusal},
    {"null", true, nullptr, nullptr, 0, kRefusal},
    {"no_row", false, nullptr, "-x", 0, kRefusal},
};

class AgMarkerTest : public AgTest, public ::testing::WithParamInterface<AgCase> {};

TEST_P(AgMarkerTest, AvailabilityDecides) {
  const AgCase &c = GetParam();
  if (c.has_row)
    write_cli({CliRow{"tool", c.opt ? c.opt : "", "N/A", "N/A", "N/A", c.ag}});
  else
    write_cli({CliRow{"tool", "--other", "N/A", "N/A", "N/A", "Y"}});
  on_instance(3);
  place_marker(3);
  auto r = run([&] { return rbac_ag_handler("tool", c.opt); });
  EXPECT_EQ(r.rc, c.rc);
  EXPECT_EQ(r.output.out, c.out);
  EXPECT_EQ(r.output.err, "");
  EXPECT_EQ(r.calls, Names{"getMySwitch"});
}

INSTANTIATE_TEST_SUITE_P(AccessGateway, AgMarkerTest, ::testing::ValuesIn(kAg), rbac_test::case_name<AgCase>);

// A failed lookup counts as not available; its own result is not shown.
TEST_F(AgTest, LookupFailureRefuses) {
  write_cli({CliRow{"tool", "", "N/A", "N/A", "N/A", "Y"}});
  place_marker(0);
  auto r = run([] { return rbac_ag_handler(nullptr, nullptr); });
  EXPECT_EQ(r.rc, 0);
  EXPECT_EQ(r.output.out, kRefusal);
  write_static(schema_without_attributes().sql());
  r = run([] { return rbac_ag_handler("tool", nullptr); });
  EXPECT_EQ(r.rc, 0);
  EXPECT_EQ(r.output.out, kRefusal);
}

TEST_F(AgTest, MarkerIsSeenAsSoonAsItAppearsOrGoes) {
  write_cli({CliRow{"tool", "", "N/A", "N/A", "N/A", "N"}});
  EXPECT_EQ(run([] { return rbac_ag_handler("tool", nullptr); }).rc, 1);
  place_marker(0);
  EXPECT_EQ(run([] { return rbac_ag_handler("tool", nullptr); }).rc, 0);
  rbac_test::remove_file(marker(0));
  EXPECT_EQ(run([] { return rbac_ag_handler("tool", nullptr); }).rc, 1);
}

}  // namespace
