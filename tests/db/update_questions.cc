#include "update_questions.h"

#include <cstdlib>
#include <string>

#include "authz/authz.h"
#include "fixture.h"
#include "kestos_sim.h"
#include "rbac.h"
#include "small_db.h"

namespace update_test {

namespace {

// Cells of one length, each granting other letters.  Versions 0 to 15 give Zone and Cfg a
// different pair each, so that a connection left on any older version answers differently.
constexpr const char *kCells[] = {"OM", "ON", "MN", "NN"};
const char *zone_cell(int v) { return kCells[v % 4]; }
const char *cfg_cell(int v) { return kCells[(v / 4) % 4]; }
// Role2's cells (udr_first's column while its group id is 702): never Role1's of the same version.
const char *zone_cell2(int v) { return kCells[(v + 1) % 4]; }
const char *cfg_cell2(int v) { return kCells[(v / 4 + 2) % 4]; }

rbac_test::Schema dynamic_schema() { return rbac_test::Schema::dynamic_db().roles("udrole", {"Role1", "Role2"}); }

// cli and snmp, the same in every version.
std::string cli_and_snmp(const rbac_test::Schema &s) {
  return db_test::cli_rows(s) +
         " ('zoneshow','','Zone','','O','N','A','A','Allowed','ALL_SWITCHES','PERMIT_BOTH_CONTEXT','Y','N','"
         "Zoning','h','Y','all','1'),"
         " ('zoneshow','-a','Zone','','M','Y','A','A','Allowed','ALL_SWITCHES','PERMIT_BOTH_CONTEXT','Y','N',"
         "'Zoning','h','Y','all','1'),"
         " ('cfgsave','','Cfg','','M','Y','A','A','Allowed','ALL_SWITCHES','PERMIT_BOTH_CONTEXT','Y','N','"
         "Zoning','h','Y','all','1');" +
         s.insert("snmp") +
         "('zoneEntry', 1, 'Zone', '', 'PERMIT_BOTH_CONTEXT', 'Allowed', 'Allowed'),"
         " ('cfgEntry', 1, 'Cfg', '', 'PERMIT_BOTH_CONTEXT', 'Allowed', 'Allowed');";
}

std::string line(const char *family, const char *role, int rc) {
  return std::string(family) + " " + role + " " + std::to_string(rc) + "\n";
}

// What one question did besides answering: the lines it printed and every platform call it made
// (its audit events and elevation among them), in order.  Clears the call log for the next.
std::string effects_of(const rbac_test::Output &printed) {
  std::string out;
  if (!printed.out.empty()) out += "  printed: " + printed.out + "|\n";
  if (!printed.err.empty()) out += "  printed on stderr: " + printed.err + "|\n";
  for (const kestos_sim::Call &c : kestos_sim::calls()) {
    out += "  call " + c.fn;
    for (const std::string &a : c.args) out += " " + a;
    out += "\n";
  }
  kestos_sim::clear_calls();
  return out;
}

// One question: its result line, then its effects.
template <class Ask>
std::string asked(const char *family, const char *role, Ask ask) {
  int rc = 0;
  rbac_test::Output printed = rbac_test::capture([&] { rc = ask(); });
  return line(family, role, rc) + effects_of(printed);
}

std::string text(const char *t) { return t == nullptr ? "(null)" : t; }

std::string listing(const char *family, const char *role, int rc, rbac_val_t *vals, int nvals) {
  std::string out = line(family, role, rc);
  for (int i = 0; rc == RBAC_OK && i < nvals; ++i)
    out += "  " + text(vals[i].class_name) + "/" + text(vals[i].property) + " " + text(vals[i].role) + " " +
           std::to_string(vals[i].mode) + "\n";
  if (vals != nullptr) {
    rbac_val_clean(vals, nvals);
    std::free(vals);
  }
  return out;
}

// The whole walk: every command handed back, then the result that ended it, then what the walk
// printed and called.
std::string help_walk(const char *role) {
  std::string out;
  rbac_test::Output printed = rbac_test::capture([&] {
    int pos = 0;
    for (int n = 0; n < 100; ++n) {
      rbac_cli_help_t help{};
      int rc = rbac_cli_next_help_get(&help, &pos, 0);
      bool more = rc == RBAC_OK && help.command_name != nullptr;
      out += more ? "  " + text(help.command_name) + " " + text(help.option) + "\n"
                  : line("help_end", role, rc);
      rbac_cli_free_help(&help);
      if (!more) break;
    }
  });
  return line("help", role, 0) + out + effects_of(printed);
}

// The caller's role; udr_first's elevations fail (zorv_setuid answers 1), so that they print.
void set_role(const char *role) {
  kestos_sim::update([role](kestos_sim::State &s) {
    s.role = role;
    s.setuid_result = std::string(role) == "udr_first" ? 1 : 0;
  });
}

}  // namespace

std::string static_sql(int v) {
  rbac_test::Schema s = db_test::static_schema();
  return s.sql() + s.insert("mof") + "('Zone','','OM','" + zone_cell(v) + "'), ('Cfg','','OM','" +
         cfg_cell(v) + "');" + cli_and_snmp(s);
}

std::string dynamic_sql(int v) {
  rbac_test::Schema s = dynamic_schema();
  return s.sql() + s.insert("udrole") + "('z','Zone','',1,'" + zone_cell(v) + "','" + zone_cell2(v) +
         "'), ('c','Cfg','',2,'" + cfg_cell(v) + "','" + cfg_cell2(v) + "');";
}

std::string static_update_sql(int v) {
  return std::string("UPDATE mof SET fabadmin=CASE Class WHEN 'Zone' THEN '") + zone_cell(v) + "' ELSE '" +
         cfg_cell(v) + "' END;";
}

std::string dynamic_update_sql(int v) {
  return std::string("UPDATE udrole SET Role1=CASE Class WHEN 'Zone' THEN '") + zone_cell(v) + "' ELSE '" +
         cfg_cell(v) + "' END, Role2=CASE Class WHEN 'Zone' THEN '" + zone_cell2(v) + "' ELSE '" +
         cfg_cell2(v) + "' END;";
}

std::string group_text(int g) {
  bool swapped = g % 2 != 0, other_members = (g / 2) % 2 != 0, long_members = (g / 4) % 2 != 0;
  std::string fabadmin_members = other_members ? "ann,bob" : "cyd,dee";
  // Over 64 KiB of members: one line longer than the C library's first buffers.
  for (int i = 0; long_members && i < 8000; ++i) fabadmin_members += ",member" + std::to_string(i % 10);
  return "# groups of the update test\nroot:x:0:\nfabadmin:x:600:" + fabadmin_members + "\nudr_first:x:" +
         (swapped ? "702" : "701") + ":ann\nudr_second:x:" + (swapped ? "701" : "702") + ":\n";
}

std::string ask_questions() {
  std::string out;
  kestos_sim::clear_calls();
  for (const char *role : {"fabadmin", "udr_first", "udr_second"}) {
    set_role(role);
    out += line("gid", role, authz::rbac_role_gid(role));
    out += asked("command", role, [] { return rbac_cli_cmd_check("zoneshow"); });
    out += asked("command_cfgsave", role, [] { return rbac_cli_cmd_check("cfgsave"); });
    out += asked("option", role, [] { return rbac_cli_opt_check("zoneshow", "-a"); });
    out += asked("udrole", role, [] { return rbac_udrole_check_permission(701, "cfgsave", nullptr); });
    out += asked("snmp_read", role, [] { return rbac_snmp_check("zoneEntry", 1, 1, 0); });
    out += asked("snmp_write", role, [] { return rbac_snmp_check("zoneEntry", 1, 2, 0); });
    out += asked("snmp_cfg", role, [] { return rbac_snmp_check("cfgEntry", 1, 1, 0); });
    out += asked("class_zone_m", role, [] { return rbac_class_check("Zone", nullptr, 2, nullptr); });
    out += asked("class_cfg_o", role, [] { return rbac_class_check("Cfg", nullptr, 1, nullptr); });
    for (const char *family : {"perms_role", "perms_class"}) {
      rbac_val_t *vals = nullptr;
      int nvals = 0, rc = 0;
      rbac_test::Output printed = rbac_test::capture([&] {
        rc = family[6] == 'r' ? rbac_perms_role_query(role, &vals, &nvals) : rbac_perms_class_query("Cfg", &vals, &nvals);
      });
      out += listing(family, role, rc, vals, nvals) + effects_of(printed);
    }
    out += help_walk(role);
  }
  return out;
}

}  // namespace update_test
