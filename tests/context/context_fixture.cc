#include "context_fixture.h"

#include <sys/stat.h>
#include <unistd.h>

namespace context_test {

std::string literal(const char *text) {
  if (text == nullptr) return "NULL";
  std::string out = "'";
  for (const char *p = text; *p; ++p) {
    if (*p == '\'') out += '\'';
    out += *p;
  }
  return out + "'";
}

void ContextTest::write_cli(std::initializer_list<CliRow> rows) { write_cli(std::vector<CliRow>(rows)); }

void ContextTest::write_cli(const std::vector<CliRow> &rows) {
  rbac_test::Schema s = schema();
  std::string sql = s.sql();
  for (const CliRow &r : rows)
    sql += s.insert("cli", {"Command_Name", "Option", "AD_Type", "VF_Type", "CONTEXT_Type", "AG_Available",
                            kOxliColumn}) +
           "(" + literal(r.cmd) + "," + literal(r.opt) + "," + literal(r.ad) + "," + literal(r.vf) + "," +
           literal(r.ctx) + "," + literal(r.ag) + "," + literal(r.oxli) + ");";
  write_static(sql);
}

void ContextTest::make_static_unopenable() {
  rbac_close();
  rbac_test::remove_file(db::paths::kStaticDb);
  ASSERT_EQ(mkdir(db::paths::kStaticDb, 0755), 0);
  unopenable_ = true;
}

void ContextTest::TearDown() {
  RbacTest::TearDown();
  if (unopenable_) rmdir(db::paths::kStaticDb);
}

}  // namespace context_test
