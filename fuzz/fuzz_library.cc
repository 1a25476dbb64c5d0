// The whole library under structure-aware fuzzing.  Each input describes small permission
// databases (rows of cli, mof, snmp and udrole with values from small alphabets, or a table left
// out, or a file that is empty, not a database or missing), the platform's settings and the
// environment, and a few questions; every family of the interface is then asked each question
// twice, first on fresh connections, then on the open ones.  What must always hold:
//   - no crash, no leak, no read outside a text (the sanitizers);
//   - every listing, cursor and option map can be freed as documented, and a listing that fails
//     leaves its outputs alone where the header says so;
//   - the same answer twice;
//   - no grant of a command whose matching rows all request nothing ("N", empty or NULL), to a
//     caller judged by requested access (anyone but service execution and remote-domain callers),
//     and no such row in a help walk.
#include <fcntl.h>
#include <fuzzer/FuzzedDataProvider.h>
#include <grp.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "db/db.h"
#include "fuzz_db.h"
#include "kestos_sim.h"
#include "rbac.h"
#include "schema.h"

namespace {

// ---- Alphabets (nullptr: SQL NULL, or a null argument) ----

template <class T, std::size_t N>
T pick(FuzzedDataProvider &in, const T (&from)[N]) {
  // The upper bound is inclusive, hence N - 1. An input that has run out of bytes draws 0, so the
  // first entry of each alphabet is its default: for kRowCommands that is "portshow".
  return from[in.ConsumeIntegralInRange<std::size_t>(0, N - 1)];
}

constexpr const char *kRowCommands[] = {"portshow", "zonecfg", "cfgsave", "it's", ""};
constexpr const char *kOptions[] = {"", "-a", "all", "x'y", nullptr};
constexpr const char *kClasses[] = {"Port", "Zone", "Q's", "", nullptr};
constexpr const char *kProperties[] = {"", "Speed", "Member", nullptr};
// Three kinds of entry count as requesting nothing in requests_nothing: "N", the empty text and
// null. "I" and "o" count as a request there, because only the first character is compared, and
// only with an upper-case "N".
constexpr const char *kModes[] = {"N", "O", "M", "OM", "MO", "I", "", nullptr, "o"};
constexpr const char *kFlags[] = {"Y", "N", "", "y", "Yes", nullptr};
constexpr const char *kRemote[] = {"Allowed", "Denied", "A", "xAx", "", nullptr};
constexpr const char *kAdNames[] = {"N/A",        "SwitchMember",   "PortMember", "Allowed",
                                    "Disallowed", "PhysFabricOnly", "Special",    "AD0Disallowed",
                                    "AD0Only",    "allowed",        "",           nullptr};
constexpr const char *kVfNames[] = {"N/A",  "BASE_SWITCH_ONLY", "DEFAULT_SWITCH_ONLY", "ALL_SWITCHES", "",
                                    nullptr};
constexpr const char *kContextNames[] = {
    "N/A", "DISALLOWED", "VF_CONTEXT", "CHASSIS_CONTEXT", "PERMIT_BOTH_CONTEXT", "DEPRECATED", "", nullptr};
constexpr const char *kAreas[] = {"Zoning", "PortConfig", "Security", "zoning", "", nullptr};
constexpr const char *kAnalytics[] = {"Available", "NotAvailable", "A", "", nullptr};
constexpr const char *kFamilies[] = {"portTable", "zoneTable", "it's", ""};
// These texts meet the numbers of kNominatorValues in pick_question, so a question can hit a row
// by its decimal form. 4294967295 is the largest 32-bit unsigned value and does not fit a signed
// int.
constexpr const char *kNominators[] = {"", "0", "5", "4294967295", nullptr};

// Roles as the platform names them; the fuzz run's group file (tests/support/group) gives them
// their ids: built-in up to 700, user-defined from 701 (udrole columns Role1, Role2, Role5).
constexpr const char *kRoles[] = {"fabadmin",  "basicuser",  "root",      "auditor",
                                  "udr_first", "udr_second", "udr_tenth", "remotedomain_lab",
                                  "nosuch",    "",           "'OM'",      nullptr};
// Through base_lower, "PortShow" and "/sbin/zonecfg" reach the generated rows "portshow" and
// "zonecfg"; "nosuch" matches no generated row.
constexpr const char *kQueryCommands[] = {"portshow", "zonecfg",       "cfgsave", "it's", "",
                                          "PortShow", "/sbin/zonecfg", "nosuch",  nullptr};
// "No_Such" is well formed but names no column of cli, while "x y" is not a plain identifier, so
// the two take different error paths of rbac_oxli_get.
constexpr const char *kOxliColumns[] = {"AG_Available", "Hidden", "Standby_Available",
                                        "No_Such",      "x y",    "Version"};
constexpr const char *kHelpColumns[] = {"Role1", "Role2", "Role9", "x y"};
// By the rule Role<id - 700>, 701, 702 and 705 own the generated columns Role1, Role2 and Role5,
// and 710 asks for Role10, which write_dynamic does not create. For INT_MIN the subtraction of 700
// has no result in an int.
constexpr int kRoleIds[] = {701, 702, 705, 710, 700, 0, -5, INT_MIN};

// ---- The databases of one input ----

struct CliRow {
  // Each pointer refers to a string literal of the alphabets or is null, so rows can be copied
  // freely and own nothing.
  const char *cmd, *opt, *cls, *prop, *requested, *privileged, *remote, *analytics, *ad, *vf, *context, *ag,
      *hidden, *area;
};

// The cli rows that a check could read from the file on disk, kept so that ask_everything can tell
// which grants are forbidden. It must match the file: a row listed here but absent there, or the
// reverse, would make the invariants judge the wrong data.
struct Model {
  std::vector<CliRow> cli;
};

// A NULL, empty or "N..." request: no role may run the row.
bool requests_nothing(const char *requested) {
  // The null test has to come first, since the other two read the first character.
  return requested == nullptr || requested[0] == '\0' || requested[0] == 'N';
}

// In the first two shapes the generated SQL is run; the last three ignore it. kNoMainTable leaves
// out one table, which write_static draws and which is udrole in write_dynamic.
enum class Shape { kTables, kNoMainTable, kEmptyFile, kGarbage, kMissing };

// Draws 0 to 11 give intact tables, so twelve of the sixteen values lead past the open errors into
// the permission rules, and one value each goes to the other shapes.
Shape pick_shape(FuzzedDataProvider &in) {
  switch (in.ConsumeIntegralInRange(0, 15)) {
    case 12:
      return Shape::kNoMainTable;
    case 13:
      return Shape::kEmptyFile;
    case 14:
      return Shape::kGarbage;
    case 15:
      return Shape::kMissing;
    default:
      return Shape::kTables;
  }
}

// Takes over a text made by sqlite3_mprintf, which must go back through sqlite3_free, not free.
// Null means SQLite had no memory; aborting there keeps a half-written database from being
// compared with a full model.
void append(std::string &sql, char *piece) {
  if (piece == nullptr) std::abort();
  sql += piece;
  sqlite3_free(piece);
}

// Writes `sql` as the database at `path`, or damages it as `shape` says.
void write_file(const char *path, Shape shape, const std::string &sql) {
  // The file of the previous input must go first, or its tables would collide with the new ones.
  // The result is ignored because there may be no file yet.
  unlink(path);
  if (shape == Shape::kMissing) return;
  // SQLite takes a file of zero bytes for a database without tables, so kEmptyFile fails at the
  // first query for a table, whereas the text of kGarbage is rejected as not being a database.
  if (shape == Shape::kEmptyFile || shape == Shape::kGarbage) {
    FILE *f = std::fopen(path, "w");
    if (f == nullptr) std::abort();
    if (shape == Shape::kGarbage) std::fputs("this is not an SQLite database, not even close\n", f);
    std::fclose(f);
    return;
  }
  sqlite3 *conn = nullptr;
  std::string all = "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; BEGIN;" + sql + "COMMIT;";
  char *err = nullptr;
  if (sqlite3_open(path, &conn) != SQLITE_OK ||
      sqlite3_exec(conn, all.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
    // When the open itself fails, sqlite3_exec has not run and err is still null, hence the empty
    // text.
    std::fprintf(stderr, "cannot write %s: %s\n", path, err ? err : "");
    std::abort();
  }
  sqlite3_close(conn);
}

// Builds the SQL text and the matching Model side by side from the same draws, then writes the
// file. For the empty, garbage and missing shapes the rows are still drawn and then discarded, so
// these shapes use up as much input as kTables and the bytes behind them keep their meaning.
Model write_static(FuzzedDataProvider &in) {
  Model m;
  Shape shape = pick_shape(in);
  std::string sql;
  int drop = shape == Shape::kNoMainTable ? in.ConsumeIntegralInRange(0, 2) : -1;  // cli, mof or snmp
  // mof's role columns are Root, fabadmin and basicuser; snmp's Nominator is declared TEXT.
  rbac_test::Schema schema = rbac_test::Schema::static_db()
                                 .roles("mof", {"Root", "fabadmin", "basicuser"})
                                 .column_type("snmp", "Nominator", "TEXT");
  if (drop >= 0) schema.without_table(drop == 0 ? "cli" : drop == 1 ? "mof" : "snmp");
  sql += schema.sql();
  if (drop != 0) {
    // The column list fixes the order of the values below: twelve drawn values, the constant help
    // text, two more drawn values, then three constants, 18 in all. A column added here needs its
    // value at the same place in the format string.
    std::string insert =
        schema.insert("cli", {"Command_Name", "Option", "MOF_Class", "MOF_Property", "Requested_Access_Mode",
                              "RBAC_Privileged_Mode", "Remote_Domain_Execution", "Analytics_Mode_Available",
                              "AD_Type", "VF_Type", "CONTEXT_Type", "AG_Available", "Help", "Hidden",
                              "Functional_Area", "Standby_Available", "Platform_Type", "Version"});
    for (int n = in.ConsumeIntegralInRange(0, 8); n > 0; --n) {
      // The elements of a braced list are evaluated from left to right, so which draw feeds which
      // field is fixed. The order must follow the members of CliRow, as they all have the same
      // type and a swap would compile.
      CliRow r{pick(in, kRowCommands), pick(in, kOptions), pick(in, kClasses),      pick(in, kProperties),
               pick(in, kModes),       pick(in, kFlags),   pick(in, kRemote),       pick(in, kAnalytics),
               pick(in, kAdNames),     pick(in, kVfNames), pick(in, kContextNames), pick(in, kFlags),
               pick(in, kFlags),       pick(in, kAreas)};
      // Nothing prevents duplicates: two rows may share command and option and differ in the
      // access they request. only_requests_nothing allows for that.
      m.cli.push_back(r);
      // %Q adds the quotes, doubles any quote inside and writes a bare NULL for a null pointer:
      // "it's" becomes 'it''s'. With %s such a value would break the statement, and a null could
      // not be told from a text.
      append(sql, sqlite3_mprintf("%s(%Q,%Q,%Q,%Q,%Q,%Q,%Q,%Q,%Q,%Q,%Q,%Q,'help',%Q,%Q,'Y','all','1');",
                                  insert.c_str(), r.cmd, r.opt, r.cls, r.prop, r.requested, r.privileged,
                                  r.remote, r.analytics, r.ad, r.vf, r.context, r.ag, r.hidden, r.area));
    }
  }
  if (drop != 1) {
    // Without a column list the values follow the table's own columns: class, property, then the
    // three role columns set up above.
    std::string insert = schema.insert("mof");
    for (int n = in.ConsumeIntegralInRange(0, 5); n > 0; --n)
      append(sql,
             sqlite3_mprintf("%s(%Q,%Q,%Q,%Q,%Q);", insert.c_str(), pick(in, kClasses), pick(in, kProperties),
                             pick(in, kModes), pick(in, kModes), pick(in, kModes)));
  }
  if (drop != 2) {
    std::string insert = schema.insert("snmp");
    for (int n = in.ConsumeIntegralInRange(0, 4); n > 0; --n)
      append(sql, sqlite3_mprintf("%s(%Q,%Q,%Q,%Q,%Q,%Q,%Q);", insert.c_str(), pick(in, kFamilies),
                                  pick(in, kNominators), pick(in, kClasses), pick(in, kProperties),
                                  pick(in, kContextNames), pick(in, kAdNames), pick(in, kAdNames)));
  }
  write_file(db::paths::kStaticDb, shape, sql);
  // No cli row can be read from an empty, garbage or missing file, so the model must not claim
  // one. With kNoMainTable it stays: if cli was dropped it is empty already, and if mof or snmp
  // was dropped the cli rows are still on disk and still forbid a grant.
  if (shape != Shape::kTables && shape != Shape::kNoMainTable) m.cli.clear();
  return m;
}

// Returns no model, because the no-grant rule is decided by the cli rows alone: whatever udrole
// holds, a row that requests nothing may not be granted. For kNoMainTable the SQL stays empty and
// the file has no udrole table.
void write_dynamic(FuzzedDataProvider &in) {
  Shape shape = pick_shape(in);
  std::string sql;
  if (shape != Shape::kNoMainTable) {
    rbac_test::Schema schema = rbac_test::Schema::dynamic_db().roles("udrole", {"Role1", "Role2", "Role5"});
    sql += schema.sql();
    std::string insert = schema.insert("udrole");
    for (int n = in.ConsumeIntegralInRange(0, 5); n > 0; --n)
      append(sql,
             sqlite3_mprintf("%s('c',%Q,%Q,'1',%Q,%Q,%Q);", insert.c_str(), pick(in, kClasses),
                             pick(in, kProperties), pick(in, kModes), pick(in, kModes), pick(in, kModes)));
  }
  write_file(db::paths::kDynamicDb, shape, sql);
}

// ---- The platform and the environment ----

struct Caller {
  // What the invariants need to know about the caller; the pointer refers to an entry of kRoles or
  // is null for a caller without a role name.
  const char *role;
  bool service_execution;  // SVCEXEC_FLAG is "1"
  bool remote_env;         // ROLE_ID begins with "remotedomain"
};

// The environment outlives an input, so a null value has to remove the variable actively.
// Otherwise the next input would be judged under a setting it did not draw.
void set_env(const char *name, const char *value) {
  if (value != nullptr)
    setenv(name, value, 1);
  else
    unsetenv(name);
}

// Puts the simulated platform and the environment into the drawn state and returns the part the
// invariants depend on. The reset comes first so that fields not set here, such as the fabric ids
// of the other switch instances, do not carry over from the previous input.
Caller set_platform(FuzzedDataProvider &in) {
  static constexpr int kFids[] = {1, 128, 200, -1};
  static constexpr int kAdCodes[] = {0, 1, 254, 255, 300};
  static constexpr int kSecLocks[] = {0, -1, 3};
  static constexpr const char *kCurrentVf[] = {nullptr, "-1", "0", "1", "128", "255", "abc"};
  static constexpr const char *kRoleId[] = {nullptr, "remotedomain", "remotedomainX", "remote", "admin"};
  static constexpr const char *kSvcExec[] = {nullptr, "1", "01"};
  static constexpr const char *kChassisRole[] = {nullptr, "0", "701", "-1", "x"};
  Caller c{pick(in, kRoles), false, false};
  kestos_sim::reset();
  kestos_sim::update([&](kestos_sim::State &s) {
    if (c.role != nullptr)
      s.role = c.role;
    else
      s.role.reset();
    s.board_model = in.ConsumeBool() ? 157 : 0;
    s.vf_enabled = in.ConsumeBool();
    s.my_switch = in.ConsumeIntegralInRange(0, 2);
    s.base_switch = in.ConsumeIntegralInRange(0, 1);
    // Indexed by my_switch, which must therefore be drawn first. my_switch runs to 2 but
    // base_switch only to 1, so instance 2 is never the base switch.
    s.fid[s.my_switch] = pick(in, kFids);
    s.ad_code = pick(in, kAdCodes);
    // Inputs that run out of bytes read zeros: the common state comes first.
    s.ad_activated = !in.ConsumeBool();
    s.ad_created = !in.ConsumeBool();
    s.ad_feature_active = in.ConsumeBool();
    s.ad_disallowed = in.ConsumeBool();
    s.switch_access = in.ConsumeBool() ? 0 : 4;
    if (!in.ConsumeBool())
      s.gid_roles = {{701, "udr_first"}, {702, "udr_second"}, {705, "remotedomain_lab"}, {0, "root"}};
    s.sec_lock_result = pick(in, kSecLocks);
    s.setuid_result = in.ConsumeBool();
    s.assert_result = in.ConsumeBool();
  });
  // Both values are held in locals because they are used twice, for the environment and for the
  // flags of Caller; drawing again would give unrelated values.
  const char *svcexec = pick(in, kSvcExec);
  const char *role_id = pick(in, kRoleId);
  set_env("CURRENT_VF", pick(in, kCurrentVf));
  set_env("ROLE_ID", role_id);
  set_env("SVCEXEC_FLAG", svcexec);
  set_env("CHASSIS_ROLEID", pick(in, kChassisRole));
  // The whole text must be "1": the drawn "01" does not count as service execution.
  c.service_execution = svcexec != nullptr && std::strcmp(svcexec, "1") == 0;
  // 12 is the length of "remotedomain", so "remotedomainX" counts and "remote" does not.
  c.remote_env = role_id != nullptr && std::strncmp(role_id, "remotedomain", 12) == 0;
  return c;
}

// ---- Questions and answers ----

struct Question {
  // One set of arguments shared by all the calls of a pass. It is not changed between the two
  // passes, since their answers are compared.
  const char *cmd, *opt, *column, *help_column, *family, *cls;
  char optchar;
  int role_id, mode, shortcut, chassis, chassis_objects, init;
  unsigned nominator, area;
  std::vector<std::string> props;
  bool long_map_name;
};

Question pick_question(FuzzedDataProvider &in) {
  static constexpr char kOptChars[] = {'\0', 'a', 'x'};
  static constexpr unsigned kNominatorValues[] = {0, 5, 4294967295u};
  static constexpr int kModeValues[] = {1, 2, 3, 0, 4};  // read, write, both, and out of range
  Question q{};
  q.cmd = pick(in, kQueryCommands);
  q.opt = pick(in, kOptions);
  q.column = pick(in, kOxliColumns);
  q.help_column = pick(in, kHelpColumns);
  // kFamilies has no null entry, so the null argument comes in here, for one draw in eight.
  q.family = in.ConsumeIntegralInRange(0, 7) != 7 ? pick(in, kFamilies) : nullptr;
  q.cls = pick(in, kClasses);
  q.optchar = pick(in, kOptChars);
  q.role_id = pick(in, kRoleIds);
  q.mode = pick(in, kModeValues);
  q.shortcut = in.ConsumeBool();
  q.chassis = in.ConsumeBool();
  q.chassis_objects = in.ConsumeBool();
  // Runs one past the accepted maximum of 4, so that 5 is refused; area below does the same with
  // 12 against 11.
  q.init = in.ConsumeIntegralInRange(0, 5);
  q.nominator = pick(in, kNominatorValues);
  q.area = in.ConsumeIntegralInRange(0u, 12u);
  for (int n = in.ConsumeIntegralInRange(0, 3); n > 0; --n) {
    const char *p = pick(in, kProperties);
    // A std::string cannot be built from a null pointer, so a null draw is replaced by a real
    // property name.
    q.props.push_back(p != nullptr ? p : "Member");
  }
  q.long_map_name = in.ConsumeIntegralInRange(0, 15) == 15;
  return q;
}

// Everything one pass answered, as texts, in order.
using Answers = std::vector<std::string>;

// The message goes to standard error because standard output is silenced for the whole run. The
// abort makes libFuzzer report the input as a crash and save it.
void fail(const char *what, const std::string &detail) {
  std::fprintf(stderr, "invariant broken: %s: %s\n", what, detail.c_str());
  std::abort();
}

// The quotes keep a null apart from an empty text ('') and mark where a text ends, which the
// search for shown rows in ask_everything relies on.
std::string text(const char *s) { return s != nullptr ? "'" + std::string(s) + "'" : "(null)"; }

// The listing's records; checks that rbac_val_clean empties them and may be called twice.
void take_listing(Answers &a, const char *name, int rc, rbac_val_t *vals, int nvals, rbac_val_t *untouched) {
  // The result code is recorded before anything else, so even a listing that handed back nothing
  // takes part in the comparison of the passes.
  a.push_back(std::string(name) + " " + std::to_string(rc));
  // `untouched` is the address of the sentinel on ask_listing's stack, which must not be cleaned
  // or freed. rbac_perms_class_query passes null instead, so there a null result ends here and any
  // block is released below, whatever the result code.
  if (vals == untouched) return;
  if (vals == nullptr) {
    if (nvals != 0 && rc == RBAC_OK) fail(name, "no records but a count");
    return;
  }
  // The texts are copied into the answers before rbac_val_clean frees them.
  for (int i = 0; i < nvals; ++i)
    a.push_back(text(vals[i].class_name) + "/" + text(vals[i].property) + "/" + text(vals[i].role) + "=" +
                std::to_string(vals[i].mode));
  if (rbac_val_clean(vals, nvals) != RBAC_OK) fail(name, "rbac_val_clean refused the listing");
  for (int i = 0; i < nvals; ++i)
    if (vals[i].class_name || vals[i].property || vals[i].role) fail(name, "rbac_val_clean left a text");
  // All texts are null by now, so this second call has nothing to free; if it freed one again, the
  // address sanitizer would stop the run. The block itself is still ours and goes to free.
  rbac_val_clean(vals, nvals);
  std::free(vals);
}

// Listings that write their outputs only on RBAC_OK.
template <class F>
void ask_listing(Answers &a, const char *name, F call) {
  // The library cannot hand out the address of this local record, and -12345 is no valid count, so
  // any write to the outputs shows in the two tests after the call.
  rbac_val_t sentinel{};
  rbac_val_t *vals = &sentinel;
  int nvals = -12345;
  int rc = call(&vals, &nvals);
  if (rc != RBAC_OK && (vals != &sentinel || nvals != -12345)) fail(name, "outputs written on failure");
  if (rc == RBAC_OK && vals == &sentinel) fail(name, "RBAC_OK without outputs");
  take_listing(a, name, rc, vals, nvals, &sentinel);
}

// A help walk to its end: each command handed back, and the result that ended it.
template <class F>
Answers walk(F step) {
  // Drives either help function through `step`. Each entry reads "<rc> <pos> <command> <option>",
  // for example "0 3 'portshow' '-a'", a form that ask_everything searches, so the two must change
  // together.
  Answers out;
  rbac_cli_help_t help{};
  int pos = 0;
  // A model has at most 8 cli rows, so 64 steps are more than a finished walk needs; the bound
  // stops one whose position does not advance.
  for (int n = 0; n < 64; ++n) {
    int rc = step(&help, &pos);
    // Must be read before the cursor is freed, which sets command_name to null.
    bool got = rc == RBAC_OK && help.command_name != nullptr;
    out.push_back(std::to_string(rc) + " " + std::to_string(pos) + " " + text(help.command_name) + " " +
                  text(help.option));
    // Called whatever the result was, as a step that failed while counting later rows may have
    // filled the cursor and its table.
    rbac_cli_free_help(&help);
    if (!got) break;
    if (help.command_name != nullptr || help.table != nullptr)
      fail("help", "rbac_cli_free_help left the cursor set");
  }
  rbac_cli_free_help(&help);
  return out;
}

// Runs `call` with standard error sent to /dev/null (the chassis calls report there).
template <class F>
int quietly(F call) {
  // `call` must return normally: a fail inside it would print its message to /dev/null, and the
  // saved descriptor would not be restored.
  std::fflush(stderr);
  int saved = dup(STDERR_FILENO);
  int null_fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
  dup2(null_fd, STDERR_FILENO);
  int rc = call();
  dup2(saved, STDERR_FILENO);
  // Both descriptors are closed on each call; each pass comes through here twice, so a leak would
  // soon use up the process's limit.
  close(saved);
  close(null_fd);
  return rc;
}

// The name under which the command checks look up `cmd`, worked out independently of the library:
// "/sbin/zonecfg" gives "zonecfg" and "PortShow" gives "portshow". A lone "/" has no last
// component and stays as it is.
std::string base_lower(const char *cmd) {
  std::string s(cmd);
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  std::size_t slash = s.rfind('/');
  if (slash != std::string::npos && s.size() > 1) s = s.substr(slash + 1);
  // The cast to unsigned char is needed because tolower is undefined for negative values other
  // than EOF, which a signed char may hold.
  for (char &ch : s) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return s;
}

// The generated cli rows a check of `cmd` (already as looked up) and `opt` reads: with `any`, all
// of the command's rows; else the row of that option ("" for none).  True when there is at least
// one and every one requests nothing.
bool only_requests_nothing(const Model &m, const std::string &cmd, const char *opt, bool any) {
  bool found = false;
  for (const CliRow &r : m.cli) {
    if (r.cmd == nullptr || cmd != r.cmd) continue;
    // A row whose option is NULL equals no text in SQL, so it is passed over here even when the
    // question has no option, which stands for the empty text. With `any` such rows count as well.
    if (!any && (r.opt == nullptr || std::strcmp(r.opt, opt != nullptr ? opt : "") != 0)) continue;
    // One matching row that does request access can justify a grant. With "portshow" "-a" present
    // once as "N" and once as "O", the answer is false and no invariant applies.
    if (!requests_nothing(r.requested)) return false;
    found = true;
  }
  // False without a matching row: a command that is not in the table is outside this rule.
  return found;
}

// Gives -1 for a null role, an unknown group or a failed lookup. getgrnam_r returns 0 with a null
// `found` when there is no such group, so both have to be tested. -1 is below RBAC_UDROLE_BASE, so
// such roles are not taken for user-defined ones.
int gid_of(const char *role) {
  if (role == nullptr) return -1;
  struct group gr, *found = nullptr;
  char buf[4096];
  return getgrnam_r(role, &gr, buf, sizeof buf, &found) == 0 && found != nullptr
             ? static_cast<int>(found->gr_gid)
             : -1;
}

// Only RBAC_OK breaks the rule; a refusal or any error code is acceptable, since the platform or a
// damaged database may stop the call earlier.
void no_grant(const char *name, int rc, const Question &q) {
  if (rc == RBAC_OK)
    fail("a command whose rows request nothing was granted",
         std::string(name) + " " + text(q.cmd) + " " + text(q.opt));
}

// Asks every family once; returns what it answered.
Answers ask_everything(const Model &m, const Caller &c, const Question &q) {
  // Answers are compared by position, so each value recorded must depend on nothing but the
  // databases, platform and question.
  Answers a;
  auto put = [&a](const char *name, int rc) { a.push_back(std::string(name) + " " + std::to_string(rc)); };

  // Connections and the lock.
  put("rbac_init", rbac_init(static_cast<unsigned>(q.init)));
  put("rbac_check_init", rbac_check_init(static_cast<unsigned>(q.init)));
  // Only whether there is a record is noted: its address may differ between the passes, and so may
  // the descriptor number from rbac_db_lock below.
  put("rbac_get_db", rbac_get_db() != nullptr);
  put("rbac_get_dyn_db", rbac_get_dyn_db() != nullptr);
  for (int exclusive : {0, 1}) {
    int fd = rbac_db_lock(exclusive);
    put("rbac_db_lock", fd >= 0);
    // Must come before the next round: a thread that asks again while holding the lock would wait
    // for itself until the time limit.
    rbac_db_unlock(fd);
  }

  // Commands.
  bool judged_by_request = !c.service_execution && !c.remote_env && c.role != nullptr && c.role[0] != '\0';
  // For the zero character this is the empty text, which selects the row without option, as
  // rbac_cli_optchar_check does.
  char optchar_text[2] = {q.optchar, '\0'};
  int rc = rbac_cli_opt_check(q.cmd, q.opt);
  put("rbac_cli_opt_check", rc);
  if (q.cmd != nullptr && judged_by_request && only_requests_nothing(m, base_lower(q.cmd), q.opt, false))
    no_grant("rbac_cli_opt_check", rc, q);
  rc = rbac_cli_cmd_check(q.cmd);
  put("rbac_cli_cmd_check", rc);
  if (q.cmd != nullptr && judged_by_request && only_requests_nothing(m, base_lower(q.cmd), nullptr, false))
    no_grant("rbac_cli_cmd_check", rc, q);
  rc = rbac_cli_optchar_check(q.cmd, q.optchar);
  put("rbac_cli_optchar_check", rc);
  if (q.cmd != nullptr && judged_by_request &&
      only_requests_nothing(m, base_lower(q.cmd), optchar_text, false))
    no_grant("rbac_cli_optchar_check", rc, q);
  using AnyCheck = int (*)(const char *) noexcept;
  struct Named {
    const char *name;
    AnyCheck fn;
  };
  for (Named any : {Named{"rbac_cli_any_opt_check", rbac_cli_any_opt_check},
                    Named{"rbac_cli_cmd_any_option_check", rbac_cli_cmd_any_option_check}}) {
    rc = any.fn(q.cmd);
    put(any.name, rc);
    // These calls may be granted through any option, so every row of the command has to request
    // nothing before a grant is wrong.
    if (q.cmd != nullptr && judged_by_request && only_requests_nothing(m, base_lower(q.cmd), nullptr, true))
      no_grant(any.name, rc, q);
  }
  put("rbac_api_check", rbac_api_check());
  rc = rbac_udrole_check_permission(q.role_id, q.cmd, q.opt);
  put("rbac_udrole_check_permission", rc);
  // The name is compared as given, because this call neither lower-cases nor strips a path;
  // "PortShow" matches no row here. The role comes from role_id, so the platform's role name and
  // the service flag are not part of the condition.
  if (q.cmd != nullptr && !c.remote_env && only_requests_nothing(m, q.cmd, q.opt, false))
    no_grant("rbac_udrole_check_permission", rc, q);

  // Context attributes and handlers.
  put("rbac_vf_type_get", rbac_vf_type_get(q.cmd, q.opt));
  put("rbac_switch_type_get", rbac_switch_type_get(q.cmd, q.opt));
  put("rbac_ad_type_get", rbac_ad_type_get(q.cmd, q.opt));
  put("rbac_ag_get", rbac_ag_get(q.cmd, q.opt));
  put("rbac_oxli_get", rbac_oxli_get(q.cmd, q.opt, q.column));
  put("rbac_context_type_handler", rbac_context_type_handler(q.cmd, q.opt));
  put("rbac_vf_type_handler", rbac_vf_type_handler(q.cmd, q.opt));
  put("rbac_switch_type_handler", rbac_switch_type_handler(q.cmd, q.opt));
  put("rbac_ad_type_handler", rbac_ad_type_handler(q.cmd, q.opt));
  put("rbac_oxli_type_handler", rbac_oxli_type_handler(q.cmd, q.opt));
  put("rbac_ag_handler", rbac_ag_handler(q.cmd, q.opt));
  {
    rbac_opt_ctx_map map;
    // Zeroing meets the precondition that entries is null and count 0 before the first call, and
    // leaves an empty command name when the question has none.
    std::memset(&map, 0, sizeof map);
    if (q.long_map_name)
      std::memset(map.cmd, 'a', sizeof map.cmd);  // no NUL in the 256 bytes
    else if (q.cmd != nullptr)
      std::snprintf(map.cmd, sizeof map.cmd, "%s", q.cmd);
    put("rbac_get_option_context_map", rbac_get_option_context_map(&map));
    put("rbac_get_option_context_map count", map.count);
    // The walk relies on the null pointer that ends the list, not on count. entries itself may
    // still be null, for instance when the name without a NUL was refused.
    for (int i = 0; map.entries != nullptr && map.entries[i] != nullptr; ++i) {
      a.push_back(std::string(map.entries[i]->option) + "=" + std::to_string(map.entries[i]->context));
      std::free(map.entries[i]);
    }
    std::free(map.entries);
  }
  // Never re-executes: no argument vector (the role and context tests still run).
  put("set_chassis_context", quietly([&] { return set_chassis_context(q.cmd, q.opt, 0, nullptr); }));
  put("rbac_set_chassis_context", quietly([&] { return rbac_set_chassis_context(q.cmd, 0, nullptr); }));

  // SNMP.
  put("rbac_snmp_check", rbac_snmp_check(q.family, q.nominator, q.mode, q.shortcut));
  put("rbac_snmp_context_get", rbac_snmp_context_get(q.family, q.nominator));
  put("rbac_snmp_ad_type_get", rbac_snmp_ad_type_get(q.family, q.nominator, q.mode));
  put("rbac_snmp_context_handler",
      rbac_snmp_context_handler(q.family, q.nominator, q.chassis, q.chassis_objects));
  put("rbac_snmp_ad_type_handler", rbac_snmp_ad_type_handler(q.family, q.nominator, q.mode));

  // Classes.
  a.push_back(text(rbac_mode_str(static_cast<unsigned>(q.mode))));
  {
    // rbac_props_t wants char *, so the names are copied to leave the question intact for the
    // second pass. The pointers taken next stay valid only while this vector is neither resized
    // nor moved.
    std::vector<std::string> names = q.props;
    std::vector<char *> pointers;
    for (std::string &n : names) pointers.push_back(n.data());
    // 77 marks results the library has not written, since the check stops at the first property
    // that is not granted; -9 in `failed` does the same for the index. Both are recorded with the
    // answers.
    std::vector<int> results(names.size(), 77);
    rbac_props_t props{static_cast<int>(names.size()), pointers.data(), results.data()};
    put("rbac_props_init", rbac_props_init(&props));
    int failed = -9;
    put("rbac_class_check",
        rbac_class_check(q.cls, names.empty() ? nullptr : &props, static_cast<unsigned>(q.mode), &failed));
    for (int r : results) a.push_back(std::to_string(r));
    a.push_back(std::to_string(failed));
    put("rbac_props_clean", rbac_props_clean(&props));
  }

  // Listings.
  ask_listing(a, "rbac_role_retrieve", [](rbac_val_t **v, int *n) { return rbac_role_retrieve(v, n); });
  ask_listing(a, "rbac_class_retrieve", [](rbac_val_t **v, int *n) { return rbac_class_retrieve(v, n); });
  ask_listing(a, "rbac_perms_role_query",
              [&](rbac_val_t **v, int *n) { return rbac_perms_role_query(c.role, v, n); });
  {
    // May leave records behind on some failures: whatever it hands back is freed.
    rbac_val_t *vals = nullptr;
    int nvals = 0;
    int qrc = rbac_perms_class_query(q.cls, &vals, &nvals);
    take_listing(a, "rbac_perms_class_query", qrc, vals, nvals, nullptr);
  }
  put("rbac_val_clean null", rbac_val_clean(nullptr, 1));

  // Help walks.
  bool walk_judged_by_request =
      c.role == nullptr || std::strncmp(c.role, "remotedomain", 12) != 0 || gid_of(c.role) > RBAC_UDROLE_BASE;
  Answers builtin = walk([&](rbac_cli_help_t *h, int *p) { return rbac_cli_next_help_get(h, p, q.area); });
  Answers udrole =
      walk([&](rbac_cli_help_t *h, int *p) { return rbac_udrole_get_help(q.help_column, h, p, q.area); });
  for (const Answers *w : {&builtin, &udrole}) {
    // A remote-domain role is judged by Remote_Domain_Execution instead, so the first walk is
    // skipped for it, unless its group id is above 700 and the walk goes through udrole. The
    // second walk names its column itself and is checked for every caller.
    if (w == &builtin && !walk_judged_by_request) continue;
    for (const CliRow &r : m.cli) {
      if (!requests_nothing(r.requested) || r.cmd == nullptr || r.opt == nullptr) continue;
      // A command handed back whose every row of that option requests nothing.
      if (!only_requests_nothing(m, r.cmd, r.opt, false)) continue;
      // For "portshow" with "-a" this is " 'portshow' '-a'", the tail of a walk entry. The
      // position before it is unknown, so only the tail is compared; the leading "0 " restricts
      // the match to commands handed back with RBAC_OK. The size test guards the unsigned
      // subtraction.
      std::string shown = " " + text(r.cmd) + " " + text(r.opt);
      for (const std::string &step : *w)
        if (step.size() > shown.size() &&
            step.compare(step.size() - shown.size(), shown.size(), shown) == 0 && step.rfind("0 ", 0) == 0)
          fail("a help walk showed a row that requests nothing", step);
    }
  }
  a.insert(a.end(), builtin.begin(), builtin.end());
  a.insert(a.end(), udrole.begin(), udrole.end());
  return a;
}

}  // namespace

// libFuzzer calls this once, before the first input. The private directory has to be entered
// before any database is written or opened, because the fixed paths are relative to it.
extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  rbac_fuzz::enter_private_root();
  rbac_fuzz::silence_stdout();  // refusal lines and listing errors
  return 0;
}

// Turns one input into two databases, a platform state and one or two questions, and compares two
// passes over each question. The order of the draws gives the bytes their meaning, so moving one
// changes what saved inputs test.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  FuzzedDataProvider in(data, size);
  rbac_close();
  Model model = write_static(in);
  write_dynamic(in);
  unlink(db::paths::kLockFile);
  Caller caller = set_platform(in);
  for (int n = in.ConsumeIntegralInRange(1, 2); n > 0; --n) {
    Question q = pick_question(in);
    Answers fresh = ask_everything(model, caller, q);
    // Runs on the connections and prepared statements the first pass left open, so a statement not
    // reset properly or state kept between calls shows up as a different answer.
    Answers again = ask_everything(model, caller, q);
    if (fresh != again) {
      for (std::size_t i = 0; i < fresh.size() && i < again.size(); ++i)
        if (fresh[i] != again[i])
          fail("the same question answered twice differently", fresh[i] + " / " + again[i]);
      // Reached when one list is the beginning of the other, as when a walk or listing gave extra
      // entries at the end.
      fail("the same question answered twice differently", "different lengths");
    }
    // The next question's first pass needs fresh connections, and the next input replaces the
    // database files, which should happen with none of them open.
    rbac_close();
  }
  kestos_sim::clear_calls();
  return 0;
}
