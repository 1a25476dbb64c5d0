#include "update_questions.h"

#include <cstdlib>
#include <string>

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

// The whole walk: every command handed back, then the result that ended it.
std::string help_walk(const char *role) {
  std::string out;
  int pos = 0;
  for (int n = 0; n < 100; ++n) {
    rbac_cli_help_t help{};
    int rc = rbac_cli_next_help_get(&help, &pos, 0);
    bool more = rc == RBAC_OK && help.command_name != nullptr;
    out +=
        more ? "  " + text(help.command_name) + " " + text(help.option) + "\n" : line("help_end", role, rc);
    rbac_cli_free_help(&help);
    if (!more) break;
  }
  return line("help", role, 0) + out;
}

void set_role(const char *role) {
  kestos_sim::update([role](kestos_sim::State &s) { s.role = role; });
}

}  // namespace

std::string static_sql(int v) {
  rbac_test::Schema s = db_test::static_schema();
  return s.sql() + s.insert("mof") + "('Zone','','OM','" + zone_cell(v) + "'), ('Cfg','','OM','" +
         cfg_cell(v) + "');" + cli_and_snmp(s);
}

std::string dynamic_sql(int v) {
  rbac_test::Schema s = db_test::dynamic_schema();
  return s.sql() + s.insert("udrole") + "('z','Zone','',1,'" + zone_cell(v) + "'), ('c','Cfg','',2,'" +
         cfg_cell(v) + "');";
}

std::string static_update_sql(int v) {
  return std::string("UPDATE mof SET fabadmin=CASE Class WHEN 'Zone' THEN '") + zone_cell(v) + "' ELSE '" +
         cfg_cell(v) + "' END;";
}

std::string dynamic_update_sql(int v) {
  return std::string("UPDATE udrole SET Role1=CASE Class WHEN 'Zone' THEN '") + zone_cell(v) + "' ELSE '" +
         cfg_cell(v) + "' END;";
}

std::string ask_questions() {
  std::string out;
  for (const char *role : {"fabadmin", "udr_first"}) {
    set_role(role);
    out += line("command", role, rbac_cli_cmd_check("zoneshow"));
    out += line("command_cfgsave", role, rbac_cli_cmd_check("cfgsave"));
    out += line("option", role, rbac_cli_opt_check("zoneshow", "-a"));
    out += line("udrole", role, rbac_udrole_check_permission(701, "cfgsave", nullptr));
    out += line("snmp_read", role, rbac_snmp_check("zoneEntry", 1, 1, 0));
    out += line("snmp_write", role, rbac_snmp_check("zoneEntry", 1, 2, 0));
    out += line("snmp_cfg", role, rbac_snmp_check("cfgEntry", 1, 1, 0));
    out += line("class_zone_m", role, rbac_class_check("Zone", nullptr, 2, nullptr));
    out += line("class_cfg_o", role, rbac_class_check("Cfg", nullptr, 1, nullptr));
    rbac_val_t *vals = nullptr;
    int nvals = 0;
    int rc = rbac_perms_role_query(role, &vals, &nvals);
    out += listing("perms_role", role, rc, vals, nvals);
    vals = nullptr;
    nvals = 0;
    rc = rbac_perms_class_query("Cfg", &vals, &nvals);
    out += listing("perms_class", role, rc, vals, nvals);
    out += help_walk(role);
  }
  return out;
}

}  // namespace update_test
