// explain --suggest: for a refusal, the one stored cell whose change would permit it, and what
// else that change would permit.  Nothing here decides: the cell is the one the library's trace
// names as refusing, the change is checked by asking the library again against a changed copy of
// the databases, and every answer of the blast radius is the library's, asked before and after.
//
// The copy lives in a directory of this process's own (mkdtemp, mode 0700) under TMPDIR, made
// with SQLite's backup from the read-only, immutable connection the tool reads every database
// with: the input files are never opened for writing.  The directory goes when the suggestion is
// made.
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <set>

#include "db/db.h"
#include "db/embedded.h"
#include "rbac.h"
#include "tool.h"

namespace rbac_tool {

namespace {

using trace::Reason;

// Whether a column name can stand in a statement as it is: letters, digits and '_', not first a
// digit.  A role column of another form gets no suggestion rather than a quoted guess.
bool plain_identifier(std::string_view name) {
  if (name.empty() || (name[0] >= '0' && name[0] <= '9')) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  });
}

// The smallest access cell that holds what `cell` grants and also contains `requested`: "O", "M"
// or "OM".  None when the requested access is not one of those three texts.
std::optional<std::string> widened(const Cell &cell, const Cell &requested) {
  if (!requested || (*requested != "O" && *requested != "M" && *requested != "OM")) return std::nullopt;
  std::string have = cell.value_or("");
  bool read = have.find('O') != std::string::npos || requested->find('O') != std::string::npos;
  bool write = have.find('M') != std::string::npos || requested->find('M') != std::string::npos;
  return std::string(read ? "O" : "") + (write ? "M" : "");
}

// A private directory holding the copies of both databases; removed with what is in it.
class Scratch {
 public:
  ~Scratch() {
    for (const std::string &f : files_) unlink(f.c_str());
    if (!dir_.empty()) rmdir(dir_.c_str());
  }
  bool make(std::string *error) {
    const char *tmpdir = std::getenv("TMPDIR");
    std::string templ =
        std::string(tmpdir != nullptr && tmpdir[0] == '/' ? tmpdir : "/tmp") + "/rbac-suggest.XXXXXX";
    if (mkdtemp(templ.data()) == nullptr) {
      *error = "cannot make a directory for the changed copy: " + std::string(std::strerror(errno));
      return false;
    }
    dir_ = templ;
    return true;
  }
  // A file name in the directory, removed with it (and the journal SQLite may leave beside it).
  std::string file(const std::string &name) {
    std::string path = dir_ + "/" + name;
    files_.push_back(path);
    files_.push_back(path + "-journal");
    return path;
  }

 private:
  std::string dir_;
  std::vector<std::string> files_;
};

// A connection, closed on every path.
struct Connection {
  sqlite3 *conn = nullptr;
  ~Connection() { sqlite3_close(conn); }
};

// Copies the database at `from` (opened read-only and immutable) to the new file `to`.
bool copy_database(const std::string &from, const std::string &to, std::string *error) {
  if (std::optional<std::string> problem = database_file_problem(from)) {
    *error = *problem;
    return false;
  }
  Connection source, target;
  int rc = db::embedded::open_read_only(from.c_str(), &source.conn);
  if (rc == SQLITE_OK)
    rc = sqlite3_open_v2(
        to.c_str(), &target.conn,
        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_EXCLUSIVE | SQLITE_OPEN_NOFOLLOW, nullptr);
  if (rc == SQLITE_OK) {
    sqlite3_backup *backup = sqlite3_backup_init(target.conn, "main", source.conn, "main");
    if (backup == nullptr) {
      rc = sqlite3_errcode(target.conn);
    } else {
      rc = sqlite3_backup_step(backup, -1);
      int finished = sqlite3_backup_finish(backup);
      rc = rc == SQLITE_DONE ? finished : rc;
    }
  }
  if (rc != SQLITE_OK) {
    *error = "cannot copy " + quote(from) + ": " + sqlite3_errstr(rc);
    return false;
  }
  return true;
}

// Sets the cell of `change` in the copy at `path`: the column by name (checked plain), the row by
// ROWID, the value bound.  The row must still hold the class and property the trace read.
bool change_cell(const std::string &path, const CellChange &change, std::string *error) {
  Connection copy;
  int rc = sqlite3_open_v2(path.c_str(), &copy.conn, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW, nullptr);
  std::string sql = "UPDATE " + change.table + " SET " + change.column +
                    " = ?1 WHERE rowid = ?2 AND Class IS ?3 AND Property IS ?4;";
  sqlite3_stmt *stmt = nullptr;
  if (rc == SQLITE_OK) rc = sqlite3_prepare_v2(copy.conn, sql.c_str(), -1, &stmt, nullptr);
  if (rc == SQLITE_OK) {
    sqlite3_bind_text(stmt, 1, change.after.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(stmt, 2, change.rowid);
    auto bind = [stmt](int n, const Cell &c) {
      if (c)
        sqlite3_bind_text(stmt, n, c->c_str(), -1, SQLITE_TRANSIENT);
      else
        sqlite3_bind_null(stmt, n);
    };
    bind(3, change.class_name);
    bind(4, change.property);
    rc = sqlite3_step(stmt) == SQLITE_DONE ? SQLITE_OK : sqlite3_errcode(copy.conn);
  }
  sqlite3_finalize(stmt);
  if (rc != SQLITE_OK) {
    *error =
        "cannot change the copy: " + std::string(copy.conn ? sqlite3_errmsg(copy.conn) : sqlite3_errstr(rc));
    return false;
  }
  if (sqlite3_changes(copy.conn) != 1) {
    *error = "the copy has no " + change.table + " row " + std::to_string(change.rowid) +
             " for the class and property read";
    return false;
  }
  return true;
}

// Points the embedded library at other databases and a lock file of the scratch directory while
// it lives, then back at those it read before.
class PointedAt {
 public:
  PointedAt(const std::string &static_db, const std::string &dynamic_db, const std::string &lock)
      : static_(db::paths::static_db()), dynamic_(db::paths::dynamic_db()), lock_(db::paths::lock_file()) {
    db::embedded::set_lock_file(lock.c_str());
    db::embedded::set_databases(static_db.c_str(), dynamic_db.c_str());
  }
  ~PointedAt() {
    db::embedded::set_databases(static_.c_str(), dynamic_.c_str());
    db::embedded::set_lock_file(lock_.c_str());
  }
  PointedAt(const PointedAt &) = delete;
  PointedAt &operator=(const PointedAt &) = delete;

 private:
  std::string static_, dynamic_, lock_;
};

// The questions that read one class and property: every cli row naming them, and every snmp row
// (a family row is asked with the first nominator its family does not list).
struct Readers {
  std::vector<Question> commands;
  struct Object {
    std::string family;
    unsigned nominator = 0;
    bool family_row = false;
  };
  std::vector<Object> objects;
};

std::optional<unsigned> nominator_of(const Cell &c) {
  if (!c || c->empty() || c->size() > 10 || c->find_first_not_of("0123456789") != std::string::npos)
    return std::nullopt;
  unsigned long long n = std::strtoull(c->c_str(), nullptr, 10);
  if (n > 0xFFFFFFFFull) return std::nullopt;
  return static_cast<unsigned>(n);
}

bool readers_of(const CellChange &change, Readers *out, std::string *error) {
  std::unique_ptr<DatabaseFile> sdb = DatabaseFile::open(db::paths::static_db(), error);
  if (!sdb) return false;
  std::string key = " WHERE MOF_Class = " + sql_text(*change.class_name) +
                    " AND MOF_Property = " + sql_text(*change.property) + " ORDER BY rowid;";
  std::vector<std::vector<Cell>> rows;
  if (sdb->query("SELECT Command_Name, Option FROM cli" + key, &rows, error) != SQLITE_OK) return false;
  for (const auto &r : rows) {
    if (r.size() < 2 || !r[0]) continue;
    Question q;
    q.command = *r[0];
    if (r[1] && !r[1]->empty()) {
      q.entry = Entry::kOption;
      q.option = *r[1];
    }
    out->commands.push_back(std::move(q));
  }
  if (!sdb->has_table("snmp")) return true;
  rows.clear();
  if (sdb->query("SELECT Family, Nominator FROM snmp" + key, &rows, error) != SQLITE_OK) return false;
  for (const auto &r : rows) {
    if (r.size() < 2 || !r[0]) continue;
    Readers::Object o{*r[0], 0, false};
    if (std::optional<unsigned> n = nominator_of(r[1])) {
      o.nominator = *n;
    } else if (r[1] && r[1]->empty()) {
      std::vector<std::vector<Cell>> listed;
      if (sdb->query("SELECT Nominator FROM snmp WHERE Family = " + sql_text(*r[0]) + ";", &listed, error) !=
          SQLITE_OK)
        return false;
      std::set<unsigned> taken;
      for (const auto &l : listed)
        if (!l.empty())
          if (std::optional<unsigned> listed_n = nominator_of(l[0])) taken.insert(*listed_n);
      while (taken.count(o.nominator) != 0) ++o.nominator;
      o.family_row = true;
    } else {
      continue;  // a nominator no request can name
    }
    out->objects.push_back(std::move(o));
  }
  return true;
}

// The roles a column serves: the built-in roles of a mof column (matched as the library matches
// it, letter case aside), the user-defined role of a udrole column.
std::vector<CallerRole> roles_of(const std::string &column_key) {
  std::vector<CallerRole> out;
  for (CallerRole &r : list_every_role().roles)
    if (r.column.size() == column_key.size() &&
        strncasecmp(r.column.c_str(), column_key.c_str(), column_key.size()) == 0)
      out.push_back(std::move(r));
  return out;
}

// Puts back, when it goes, the caller the settings named.
class KeepCaller {
 public:
  KeepCaller() {
    if (const char *v = std::getenv(trace::env_name(trace::Env::kRoleId))) role_id_ = v;
    if (const char *v = std::getenv("KESTOS_SIM_ROLE")) role_ = v;
  }
  ~KeepCaller() {
    sim_pose_as(role_, false);
    if (role_id_) setenv(trace::env_name(trace::Env::kRoleId), role_id_->c_str(), 1);
  }

 private:
  std::optional<std::string> role_id_, role_;
};

// rbac_snmp_check for each object and mode, as each role: the one SNMP check that reads the
// cell.  [role][object * 2 + mode - 1].
std::vector<std::vector<CellAnswer>> ask_snmp_as_each(const std::vector<CallerRole> &roles,
                                                      const std::vector<Readers::Object> &objects) {
  std::vector<std::vector<CellAnswer>> out;
  KeepCaller keep;
  capture_stdout([&] {
    for (const CallerRole &role : roles) {
      sim_pose_as(role.name, false);
      std::vector<CellAnswer> row;
      for (const Readers::Object &o : objects)
        for (int mode = 1; mode <= 2; ++mode) {
          CellAnswer a;
          std::shared_ptr<const KeptTrace> kept =
              record_trace([&] { a.result = rbac_snmp_check(o.family.c_str(), o.nominator, mode, 0); });
          a.verdict = a.result == RBAC_OK ? Verdict::kYes
                      : a.result == RBAC_EDENIED || a.result == RBAC_ENOENT || a.result == RBAC_ENOROLE
                          ? Verdict::kNo
                          : Verdict::kError;
          a.reason = traced_reason(*kept, "rbac_snmp_check");
          row.push_back(a);
        }
      out.push_back(std::move(row));
    }
  });
  return out;
}

// Every question of `readers` as every role: commands as check asks them, then the SNMP objects.
struct Answers {
  std::vector<std::vector<CellAnswer>> commands, objects;
};
Answers ask_readers(const std::vector<CallerRole> &roles, const Readers &readers) {
  Answers a;
  a.commands = ask_cells_as_each(roles, readers.commands);
  a.objects = ask_snmp_as_each(roles, readers.objects);
  return a;
}

const StepAnswer *deciding_step(const LibraryAnswer &answer) {
  return answer.steps.empty() ? nullptr : &answer.steps.back();
}

// "yes", "yes with privilege", "no", "error".
std::string answer_words(const CellAnswer &a) {
  if (a.verdict == Verdict::kYes) return a.elevated ? "yes with privilege" : "yes";
  return verdict_name(a.verdict);
}

// "ZoneDatabase.Defined", or "PortStats (the class as a whole)" for a row of empty property.
std::string key_words(const Cell &class_name, const Cell &property) {
  std::string property_text = property.value_or("");
  return printable(class_name.value_or("")) +
         (property_text.empty() ? std::string(" (the class as a whole)") : "." + printable(property_text));
}

// The rest of a suggestion once its change is known: the changed copy, the question asked again
// against it (ask_again fills in what it answered), and the blast radius.
std::optional<Suggestion> with_change(Suggestion s, const CellChange &change, const std::string &column_key,
                                      const std::function<void(Suggestion &)> &ask_again,
                                      std::string *error) {
  s.kind = Suggestion::Kind::kNone;
  if (!plain_identifier(change.column)) {
    s.why = "the role's column " + quote(change.column) + " is not a plain name: no change is suggested";
    return s;
  }

  // The changed copy, and the question asked again against it.
  Scratch scratch;
  if (!scratch.make(error)) return std::nullopt;
  std::string static_copy = scratch.file("static.db"), dynamic_copy = scratch.file("dynamic.db");
  std::string lock = scratch.file("lock");
  if (!copy_database(db::paths::static_db(), static_copy, error) ||
      !copy_database(db::paths::dynamic_db(), dynamic_copy, error) ||
      !change_cell(change.database == "static" ? static_copy : dynamic_copy, change, error))
    return std::nullopt;

  Readers readers;
  if (!readers_of(change, &readers, error)) return std::nullopt;
  std::vector<CallerRole> roles = roles_of(column_key);
  // A switch build cannot pose as another caller: it asks as the caller it runs for.
  if (!simulated_platform()) roles = {CallerRole{"the caller", "", column_key, std::nullopt, std::nullopt}};
  Answers before = ask_readers(roles, readers), later;
  {
    PointedAt copy(static_copy, dynamic_copy, lock);
    ask_again(s);
    later = ask_readers(roles, readers);
  }
  s.kind = Suggestion::Kind::kChange;
  s.change = change;
  for (std::size_t r = 0; r < roles.size(); ++r) {
    s.roles.push_back(roles[r].name);
    for (std::size_t i = 0; i < readers.commands.size(); ++i) {
      BlastEntry b;
      b.role = roles[r].name;
      b.question = readers.commands[i];
      b.before = before.commands[r][i];
      b.after = later.commands[r][i];
      s.blast.push_back(std::move(b));
    }
    for (std::size_t i = 0; i < readers.objects.size(); ++i)
      for (int mode = 1; mode <= 2; ++mode) {
        BlastEntry b;
        b.role = roles[r].name;
        b.snmp = true;
        b.family = readers.objects[i].family;
        b.nominator = readers.objects[i].nominator;
        b.family_row = readers.objects[i].family_row;
        b.mode = mode;
        b.before = before.objects[r][i * 2 + static_cast<std::size_t>(mode - 1)];
        b.after = later.objects[r][i * 2 + static_cast<std::size_t>(mode - 1)];
        s.blast.push_back(std::move(b));
      }
  }
  return s;
}

}  // namespace

std::optional<Suggestion> suggest(const Question &q, const Explanation &e, const LibraryAnswer &answer,
                                  std::string *error) {
  Suggestion s;
  s.reason = e.reason;
  const StepAnswer *decider = deciding_step(answer);
  if (answer.verdict == Verdict::kYes || decider == nullptr) {
    s.kind = Suggestion::Kind::kPermitted;
    s.why = "the caller may run it already: there is nothing to change";
    return s;
  }
  s.kind = Suggestion::Kind::kNotACell;
  if (answer.verdict == Verdict::kError) {
    s.why = "the question could not be answered (" + e.reason + "): no cell change is suggested";
    return s;
  }
  if (decider->kind != StepKind::kPermission) {
    s.why = std::string("the ") + step_title(decider->kind) + " step refuses (" + e.reason + ": " +
            trace::reason_meaning(decider->reason) + "), not a role's cell: no cell change would permit it";
    return s;
  }
  if (decider->reason != Reason::kCellRefuses || !decider->trace) {
    s.why = "the permission is refused by no role's cell (" + e.reason + ": " +
            trace::reason_meaning(decider->reason) + "): no cell change is suggested";
    return s;
  }

  // The refusing cell: the last one compared that refused (the row that decided).
  std::vector<ComparedCell> cells = compared_cells(*decider->trace);
  const ComparedCell *refusing = nullptr;
  for (const ComparedCell &c : cells)
    if (c.reason == Reason::kCellRefuses) refusing = &c;
  s.kind = Suggestion::Kind::kNone;
  std::size_t dot = refusing != nullptr ? refusing->column.find('.') : std::string::npos;
  if (refusing == nullptr || !refusing->rowid || !refusing->class_name || !refusing->property ||
      (refusing->table != "mof" && refusing->table != "udrole") || dot == std::string::npos) {
    s.why = "the library's trace names no stored cell it refused with";
    return s;
  }
  std::optional<std::string> after = widened(refusing->cell, refusing->requested);
  if (!after) {
    s.why = "the requested access " + quote_cell(refusing->requested) +
            " is none of \"O\", \"M\" and \"OM\": no role's cell can be read as granting it";
    return s;
  }
  CellChange change{refusing->database, refusing->table,
                    *refusing->rowid,   refusing->class_name,
                    refusing->property, refusing->column.substr(dot + 1),
                    refusing->cell,     *after};
  return with_change(
      std::move(s), change, refusing->column,
      [&q](Suggestion &checked) {
        LibraryAnswer again = ask_library(q);
        checked.checked = again.verdict;
        checked.checked_reason = explain(q, again).reason;
        checked.checked_elevates = elevates(again);
      },
      error);
}

std::string SnmpQuestion::describe() const {
  return "SNMP object " + quote(family) + ", " + std::to_string(nominator);
}

SnmpAnswer ask_snmp(const SnmpQuestion &q) {
  SnmpAnswer a;
  const char *fam = q.family.c_str();
  std::string object = quote(q.family) + ", " + std::to_string(q.nominator);
  auto call = [&a](StepKind kind, const char *function, const std::function<int()> &ask) {
    a.calls.push_back(ask_step(kind, function, ask));
    const StepAnswer &s = a.calls.back();
    if (a.verdict == Verdict::kYes && s.verdict != Verdict::kYes) {
      a.verdict = s.verdict;
      a.reason = trace::reason_name(s.reason);
    }
  };
  // The access check's refusals (no row, no role) are answers, as rbac snmp reads them; the
  // handlers' are errors but for RBAC_EDENIED.
  call(StepKind::kPermission, "rbac_snmp_check",
       [&] { return rbac_snmp_check(fam, q.nominator, q.mode, q.shortcut); });
  call(StepKind::kContext, "rbac_snmp_context_handler",
       [&] { return rbac_snmp_context_handler(fam, q.nominator, q.chassis, q.chassis_objects); });
  call(StepKind::kContext, "rbac_snmp_ad_type_handler",
       [&] { return rbac_snmp_ad_type_handler(fam, q.nominator, q.mode); });
  if (a.verdict == Verdict::kYes) a.reason = trace::reason_name(a.calls.front().reason);
  return a;
}

std::optional<Suggestion> suggest_snmp(const SnmpQuestion &q, const SnmpAnswer &answer, std::string *error) {
  Suggestion s;
  s.reason = answer.reason;
  const StepAnswer *decider = nullptr;
  for (const StepAnswer &c : answer.calls)
    if (decider == nullptr && c.verdict != Verdict::kYes) decider = &c;
  if (decider == nullptr) {
    s.kind = Suggestion::Kind::kPermitted;
    s.why = "the caller may access it already: there is nothing to change";
    return s;
  }
  s.kind = Suggestion::Kind::kNotACell;
  if (decider->verdict == Verdict::kError) {
    s.why = "the question could not be answered (" + answer.reason + "): no cell change is suggested";
    return s;
  }
  if (decider != &answer.calls.front()) {
    s.why = decider->call + " refuses (" + answer.reason + ": " + trace::reason_meaning(decider->reason) +
            "), not a role's cell: no cell change would permit it";
    return s;
  }
  if (decider->reason != Reason::kCellRefuses || !decider->trace) {
    s.why = "the access is refused by no role's cell (" + answer.reason + ": " +
            trace::reason_meaning(decider->reason) + "): no cell change is suggested";
    return s;
  }
  // The check reads one role's row; its cell refused.
  std::vector<ComparedCell> cells = role_rows(*decider->trace);
  s.kind = Suggestion::Kind::kNone;
  const ComparedCell *refusing = cells.empty() ? nullptr : &cells.back();
  std::size_t dot = refusing != nullptr ? refusing->column.find('.') : std::string::npos;
  if (refusing == nullptr || !refusing->rowid || !refusing->class_name || !refusing->property ||
      dot == std::string::npos) {
    s.why = "the library's trace names no stored cell it refused with";
    return s;
  }
  Cell requested = mode_letters(q.mode);
  std::optional<std::string> after = widened(refusing->cell, requested);
  if (!after) {
    s.why = "the mode " + std::to_string(q.mode) + " asks for no access a cell can grant";
    return s;
  }
  CellChange change{refusing->database, refusing->table,
                    *refusing->rowid,   refusing->class_name,
                    refusing->property, refusing->column.substr(dot + 1),
                    refusing->cell,     *after};
  return with_change(
      std::move(s), change, refusing->column,
      [&q](Suggestion &checked) {
        SnmpAnswer again = ask_snmp(q);
        checked.checked = again.verdict;
        checked.checked_reason = again.reason;
        checked.checked_elevates = false;
      },
      error);
}

namespace {

std::string blast_question(const BlastEntry &b) {
  if (!b.snmp) return b.question.describe();
  return "SNMP " + quote(b.family) + " " + std::to_string(b.nominator) +
         (b.family_row ? " (family row)" : "") + (b.mode == 1 ? " read" : " write");
}

bool newly(const BlastEntry &b) {
  return b.after.verdict == Verdict::kYes &&
         (b.before.verdict != Verdict::kYes || b.after.elevated != b.before.elevated);
}

}  // namespace

void print_suggestion(std::FILE *out, const Suggestion &s) {
  if (s.kind != Suggestion::Kind::kChange || !s.change) {
    std::fprintf(out, "\nsuggestion: none: %s\n", s.why.c_str());
    return;
  }
  const CellChange &c = *s.change;
  std::fprintf(out, "\nsuggestion: change one cell\n");
  std::fprintf(out, "  %-11s  %s:%s:%lld %s, column %s: %s -> %s\n", "cell", c.database.c_str(),
               c.table.c_str(), static_cast<long long>(c.rowid), key_words(c.class_name, c.property).c_str(),
               printable(c.column).c_str(), quote_cell(c.before).c_str(), quote(c.after).c_str());
  std::fprintf(out, "  %-11s  asked again against a changed copy of the databases: %s (%s)%s\n", "checked",
               verdict_name(s.checked), s.checked_reason.c_str(),
               s.checked == Verdict::kYes ? (s.checked_elevates ? ", with privilege" : "")
                                          : "; the change alone does not permit it");
  std::fprintf(out, "\nblast radius: every question that reads %s %s, asked as ", c.table.c_str(),
               (key_words(c.class_name, c.property) + " column " + printable(c.column)).c_str());
  if (s.roles.empty()) {
    std::fprintf(out, "no role: no group serves the column\n");
    return;
  }
  std::string roles;
  for (const std::string &r : s.roles) roles += (roles.empty() ? "" : ", ") + r;
  std::fprintf(out, "%s\n", roles.c_str());
  TextTable table({"role", "question", "before", "after", "change"});
  for (const BlastEntry &b : s.blast)
    table.add({b.role, blast_question(b), answer_words(b.before), answer_words(b.after),
               newly(b)                              ? "newly allowed"
               : b.after.verdict != b.before.verdict ? "changed"
                                                     : ""});
  table.print(out);
}

Json suggestion_json(const Suggestion &s) {
  static const char *const kKinds[] = {"permitted", "not-a-cell", "change", "none"};
  Json doc = {{"kind", kKinds[static_cast<std::size_t>(s.kind)]}, {"reason", s.reason}};
  if (s.kind != Suggestion::Kind::kChange || !s.change) {
    doc["why"] = s.why;
    return doc;
  }
  const CellChange &c = *s.change;
  doc["change"] = {{"database", c.database},
                   {"table", c.table},
                   {"rowid", c.rowid},
                   {"class", json_cell(c.class_name)},
                   {"property", json_cell(c.property)},
                   {"column", c.column},
                   {"before", json_cell(c.before)},
                   {"after", c.after}};
  doc["checked"] = {
      {"answer", verdict_name(s.checked)}, {"reason", s.checked_reason}, {"elevation", s.checked_elevates}};
  doc["roles"] = s.roles;
  Json blast = Json::array();
  auto answer = [](const CellAnswer &a) {
    return Json{{"answer", verdict_name(a.verdict)},
                {"elevation", a.elevated},
                {"reason", trace::reason_name(a.reason)}};
  };
  for (const BlastEntry &b : s.blast) {
    Json entry = {{"role", b.role}};
    if (b.snmp)
      entry["snmp"] = {{"family", b.family},
                       {"nominator", b.nominator},
                       {"family_row", b.family_row},
                       {"mode", b.mode == 1 ? "read" : "write"}};
    else
      entry["question"] = question_json(b.question);
    entry["before"] = answer(b.before);
    entry["after"] = answer(b.after);
    entry["newly_allowed"] = newly(b);
    blast.push_back(entry);
  }
  doc["blast_radius"] = blast;
  return doc;
}

}  // namespace rbac_tool
