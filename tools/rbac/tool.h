// What the pieces of the rbac tool offer each other: the subcommand framework, output helpers
// (quoting, JSON, tables), the simulator settings of development builds, the library's name lists,
// read-only access to the databases, the group database, the names the databases hold, the
// questions asked of the library with its trace, asking as every caller, and the lint checks.
//
// The tool embeds the library (rbac_embedded): it asks through include/rbac.h and follows each
// answer through the library's own trace (src/trace), so an explanation can never tell another
// story than the answer.  Paths, rule names and constants come from the library's headers; the
// databases are read directly (read-only) only where the tool must show or check the data itself,
// or list the names a question may name.  In development builds, who and matrix pose as each
// caller through the simulator's control interface (sim/kestos_sim.h), the same platform state the
// settings seed.
#ifndef RBAC_TOOL_TOOL_H
#define RBAC_TOOL_TOOL_H

#include <sqlite3.h>
#include <sys/types.h>

#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "trace/trace.h"

namespace rbac_tool {

// ---- Exit status -----------------------------------------------------------------------------
inline constexpr int kExitYes = 0;    // answered yes, or nothing to report
inline constexpr int kExitNo = 1;     // answered no, or problems found
inline constexpr int kExitError = 2;  // the question could not be answered

// ---- Output ----------------------------------------------------------------------------------
// A value in double quotes for messages: quotes, backslashes and control characters escaped (so a
// database value can never move the terminal's cursor or fake a line), "NULL" for a null value.
std::string quote(std::string_view text);
std::string quote_cell(const std::optional<std::string> &text);
// A database text for a table cell or a listing line: as it is, but with control characters
// escaped as quote() escapes them, so a value can never move the terminal's cursor.
std::string printable(std::string_view text);

// The names of `known` nearest to `name` (letter case aside), nearest first, at most three; none
// when no name is near enough to be a likely slip of the keyboard.
std::vector<std::string> nearest_names(std::string_view name, const std::vector<std::string> &known);
// `unknown role "nosuchrole" (did you mean "zoneadmin"?)`: the kind of name, the name quoted, and
// the nearest of the known names when there are any.
std::string unknown_name(std::string_view kind, std::string_view name, const std::vector<std::string> &known);

// The name of a library result code: "RBAC_OK", "RBAC_EDENIED", ..., "SQLite code 5" for a
// positive code, "result -9" for anything else.
std::string result_name(int rc);

// JSON documents are nlohmann::ordered_json values (members keep the order they were added in).
using Json = nlohmann::ordered_json;
// A database value as JSON: its text, or null.
Json json_cell(const std::optional<std::string> &text);
// Writes one document, indented by two blanks and ended by a newline.  Bytes that are not valid
// UTF-8 become U+FFFD, so the output is always valid JSON.
void print_json(std::FILE *out, const Json &document);

// A readable table: a header line and one line per row, columns padded to their widest cell.
class TextTable {
 public:
  explicit TextTable(std::vector<std::string> headers) : headers_(std::move(headers)) {}
  void add(std::vector<std::string> row) { rows_.push_back(std::move(row)); }
  void print(std::FILE *out) const;

 private:
  std::vector<std::string> headers_;
  std::vector<std::vector<std::string>> rows_;
};

// ---- Subcommands -----------------------------------------------------------------------------
// One option of a subcommand: `--name VALUE`, `--name=VALUE`, or a flag `--name` when value is null.
struct Option {
  std::string name;   // without the leading dashes
  const char *value;  // the value's placeholder in the help ("FILE"), or null for a flag
  std::string help;
};

// The options and operands given to one subcommand.
class Args {
 public:
  bool has(std::string_view name) const;
  // The last value given for the option, or null.
  const std::string *value(std::string_view name) const;
  const std::vector<std::string> &operands() const { return operands_; }
  bool json() const { return has("json"); }

  void add_option(std::string name, std::string value) {
    options_.push_back({std::move(name), std::move(value)});
  }
  void add_operand(std::string operand) { operands_.push_back(std::move(operand)); }

 private:
  std::vector<std::pair<std::string, std::string>> options_;
  std::vector<std::string> operands_;
};

// Where a subcommand writes, and what the framework knows of the run: the subcommand's name (empty
// before one is chosen) and whether it was asked for JSON.
struct Io {
  std::FILE *out;
  std::FILE *err;
  std::string subcommand;
  bool json = false;
};

// Reports an error that ends the subcommand: "rbac SUBCOMMAND: MESSAGE" on io.err and, with --json,
// one document {"error": {"subcommand", "message", ...details}} on io.out, so that a program
// reading the output always gets a JSON object.  Returns kExitError.
int fail(Io &io, const std::string &message, const Json &details = Json::object());
// A usage error: as fail, then "Try 'rbac SUBCOMMAND --help'." on io.err.
int usage_error(Io &io, const std::string &message);
// A line on io.err that does not end the subcommand: "rbac SUBCOMMAND: MESSAGE".
void warn(Io &io, const std::string &message);

// Subcommands that print data take --json; subcommands that ask the library take the simulator
// settings (development builds only); subcommands that ask as every caller in turn take the
// settings without those that name the caller (--role, --role-id, --svcexec).
inline constexpr unsigned kPrintsData = 1u << 0;
inline constexpr unsigned kAsksLibrary = 1u << 1;
inline constexpr unsigned kAsksAsEveryCaller = 1u << 2;
// Subcommands that read the databases through the library without asking as a caller (roles,
// classes, perms) take --static, --dynamic and --group as those that ask do.  A subcommand that
// compares two sides (diff) names each side's files and groups itself: the framework then points
// the library at nothing and checks no group.
inline constexpr unsigned kReadsDatabases = 1u << 3;
inline constexpr unsigned kTwoSides = 1u << 4;

// The completions of one operand or option value, for the shell completion scripts.
enum class Complete {
  kNothing,
  kFiles,
  kRoles,
  kCommands,
  kOptionsOfCommand,  // the options of the command that the first operand names
  kClasses,
  kPropertiesOfClass,  // the properties of the class that the first operand names
  kSubcommands,
  kSnmpFamilies,
  kSnmpObjectsOfFamily,  // the object numbers of the family that the first operand names
};

struct Subcommand {
  std::string name;
  std::string operands;     // synopsis of the operands ("COMMAND [OPTION]"), empty for none
  std::string summary;      // one line for `rbac --help`
  std::string description;  // what `rbac help NAME` says before the options
  std::vector<Option> options;
  unsigned flags = 0;
  int min_operands = 0, max_operands = 0;  // max -1: any number
  std::string exit_status;                 // what 0, 1 and 2 mean for this subcommand
  int (*run)(const Args &, Io &) = nullptr;
  // What the shell completes for the first operand, and for the later ones.
  Complete first_operand = Complete::kNothing, later_operands = Complete::kNothing;
};

// --static FILE and --dynamic FILE: the databases to read instead of those at the fixed paths.
// Every subcommand that asks the library takes them (the embedded library is pointed at the files,
// and then only reports the elevations it would make); lint reads the files itself.
const std::vector<Option> &database_options();
// --group FILE: the group(5) file whose groups the embedded library's role lookups see instead of
// the system's, taken by every subcommand that takes the database options.
const Option &group_option();

// Adds a subcommand to the program; each subcommand's file holds one static Registration.
class Registration {
 public:
  explicit Registration(Subcommand subcommand);
};

// The subcommands, by name; null for an unknown name.
const Subcommand *find_subcommand(std::string_view name);
std::vector<std::string> subcommand_names();
// Every option the subcommand accepts, its own first, then --json and the simulator settings.
std::vector<const Option *> accepted_options(const Subcommand &sub);

// The whole program: parses the command line, applies the simulator settings, runs the subcommand
// and returns the exit status.  Usage errors are reported on io.err with status 2.
int run_program(int argc, char **argv, Io io);

// ---- Simulator settings (development builds) -----------------------------------------------
// Whether this build asks the simulated platform (RBAC_TOOL_WITH_SIM): only then do subcommands that
// ask the library take the settings below.
bool simulated_platform();
// The settings as options, in the order --help lists them; empty in a switch build.
const std::vector<Option> &sim_options();

// Holds what applying the settings changed outside the environment (the access-gateway marker
// file) and undoes it when destroyed.
class SimScope {
 public:
  SimScope() = default;
  SimScope(const SimScope &) = delete;
  SimScope &operator=(const SimScope &) = delete;
  ~SimScope();
  // Sets the KESTOS_SIM_* variables (and the caller's environment variables) for the settings given
  // in args, and creates the access-gateway marker for --ag 1.  Must run before the first library
  // call.  False with *error set when a value is malformed or the marker cannot be made.
  bool apply(const Args &args, std::string *error);

 private:
  std::string marker_;  // the marker this scope created, removed on destruction
};

// The caller, for subcommands that ask as every caller in turn (who, matrix): makes the
// simulated platform report `role` as the caller's role (none: no role) and sets ROLE_ID to
// "remotedomain" for a remote-domain caller, unsetting it otherwise.  False in a switch build,
// where the real platform names the caller and nothing can pose as another.
bool sim_pose_as(const std::optional<std::string> &role, bool remote_domain);

// ---- Name lists ------------------------------------------------------------------------------
// The names the library decodes (its table in src/db), position = code: each rule list opens with
// "N/A"; the eleven functional areas come in the order the help listing's area index selects them
// (index 1 first).
namespace names {
std::span<const char *const> ad_rules();
std::span<const char *const> switch_rules();
std::span<const char *const> context_rules();
std::span<const char *const> areas();
// The name of `code` in `list`, or null when there is none.
const char *name_of(std::span<const char *const> list, long long code);
}  // namespace names

// ---- Databases, read directly ----------------------------------------------------------------
// A value as the library's row callbacks see it: text, or null.  Texts end at the first zero byte,
// as the C strings the callbacks receive do.
using Cell = std::optional<std::string>;

struct Row {
  int64_t rowid = 0;
  std::vector<Cell> cells;
};

struct TableData {
  std::string name;
  std::vector<std::string> columns;  // in table order
  std::vector<std::string> types;    // declared types, as written
  std::vector<Row> rows;             // in ROWID order
  bool has_rowid = true;             // false: the table cannot be read by ROWID
  // Position of a column, compared without regard to ASCII case as SQLite does; -1 when absent.
  int column(std::string_view wanted) const;
};

// Every file the tool reads (a database, a cases file, a group file) must be a regular file, or a
// symbolic link to one: a FIFO, a directory or a device is refused before anything reads it, so
// nothing can block the tool or feed it without end.  None when `path` names a regular file, or
// nothing at all (the caller's own open then reports the missing file); otherwise why not
// ("\"PATH\" is a FIFO, not a regular file", "cannot read \"PATH\": Permission denied").
std::optional<std::string> not_a_regular_file(const std::string &path);
// As not_a_regular_file, for a database given on the command line: "no database file \"PATH\""
// when nothing is there.
std::optional<std::string> database_file_problem(const std::string &path);
// True once a statement was stopped by the step limit (db::embedded::kStatementStepLimit); the
// message that says so.
// A process that asked for this one (diff's sides) hands its stop on with note_statement_limit.
bool statement_limit_reached();
void note_statement_limit();
std::string statement_limit_message();

// Writes `text` to `path` as a whole: into a new file beside it (created with O_EXCL|O_NOFOLLOW,
// mode 0644 less the umask), synced, then renamed over `path`.  A symbolic link at `path` is
// replaced by the file, its target left untouched; a reader never sees half a file.  False with
// *error set when the file cannot be written (the new file is then removed).
bool write_file_atomically(const std::string &path, const std::string &text, std::string *error);

// The SHA-256 of a text, and of a file's contents, in lower-case hexadecimal; none when the file
// cannot be read or is not a regular file.
std::string sha256_text(std::string_view text);
std::optional<std::string> sha256_file(const std::string &path);

// One database file opened read-only as immutable under the step limit (db::embedded::open_read_only):
// never created, never written, no journal rolled back, nothing made beside it.
class DatabaseFile {
 public:
  // Null with *error set when the file is missing, is not a regular file or is not an SQLite
  // database.
  static std::unique_ptr<DatabaseFile> open(const std::string &path, std::string *error);
  ~DatabaseFile();
  DatabaseFile(const DatabaseFile &) = delete;
  DatabaseFile &operator=(const DatabaseFile &) = delete;

  const std::string &path() const { return path_; }
  bool has_table(std::string_view name) const;
  // The table's columns and rows; false with *error on a failed statement.
  bool load(std::string_view table, TableData *out, std::string *error) const;
  // The detail lines of EXPLAIN QUERY PLAN for a statement; false when it cannot be prepared.
  bool plan(const std::string &sql, std::vector<std::string> *details) const;
  // Runs one statement and hands back its rows as texts or nulls, as a row callback receives
  // them.  Returns SQLite's result code (SQLITE_OK on success) with *error set otherwise.
  int query(const std::string &sql, std::vector<std::vector<Cell>> *rows, std::string *error) const;

 private:
  DatabaseFile(sqlite3 *conn, std::string path) : conn_(conn), path_(std::move(path)) {}
  sqlite3 *conn_;
  std::string path_;
};

// The first column of every row of `sql` over the database at `path`, nulls left out; none when
// the database or the statement fails.
std::optional<std::vector<std::string>> first_column(const char *path, const std::string &sql);

// ---- Groups ----------------------------------------------------------------------------------
struct Group {
  std::string name;
  long gid = -1;
};

// The group database the library's role lookups see: the system's (getgrnam and getgrgid), or a
// group(5) file given in its place.
class Groups {
 public:
  static Groups system();
  // Null with *error set when the file cannot be read or holds a malformed line.
  static std::optional<Groups> from_file(const std::string &path, std::string *error);
  std::optional<Group> by_name(std::string_view name) const;
  // A group whose name equals `name` ignoring ASCII case (the case-insensitive way SQLite matches
  // a role's column): the exact name first.
  std::optional<Group> by_name_nocase(std::string_view name) const;
  std::optional<Group> by_gid(long gid) const;
  // "600:fabadmin,701:helpdesk": the groups as KESTOS_SIM_GID_ROLES names the platform's role of
  // each group id (a file's groups only; empty for the system's).
  std::string gid_roles() const;

 private:
  bool system_ = true;
  std::vector<Group> entries_;
};

// Makes the groups of a group(5) file the group database of the whole process: the embedded
// library's lookups (getgrnam_r, getgrgid_r) and Groups::system() answer from it from then on.
// Call before the first lookup.  False with *error set when the file cannot be read.
bool install_group_file(const std::string &path, std::string *error);
// The installed group file, or null when the system's groups are used.
const Groups *installed_group_file();
// One warning for each role column that no group of `groups` serves: a mof column after Class and
// Property that no group's name matches (letter case aside), a udrole column Role<n> with no
// group of id 700 + n.  Such a role is answered as no caller's, unlike on a switch whose group
// database has it.
std::vector<std::string> role_columns_without_group(const DatabaseFile &static_db,
                                                    const DatabaseFile &dynamic_db, const Groups &groups);

// ---- Listings ----------------------------------------------------------------------------------
// A listing as the library hands it, copied out of its records, which are then released as the
// header says (rbac_val_clean, then free).  `result` is the call's result; a listing that fails
// after handing out some records (the class query's user-defined part) keeps those records.
struct ListedRecord {
  Cell class_name, property, role;
  int mode = 0;
};
struct Listing {
  int result = 0;
  std::vector<ListedRecord> records;
  std::vector<std::string> printed;  // what the library printed on standard output
};
Listing list_roles();                                     // rbac_role_retrieve
Listing list_classes();                                   // rbac_class_retrieve
Listing list_role_perms(const std::string &role);         // rbac_perms_role_query
Listing list_class_perms(const std::string &class_name);  // rbac_perms_class_query
// Reports a listing that failed: on io.err the lines the library printed, then the result; with
// --json the error document (result, result_name, printed).  Returns kExitError.
int listing_failed(int result, const std::vector<std::string> &printed, Io &io);
// A functional area given on the command line (--area): 0 to 11, or an area's name, letter case
// aside.  None for anything else.
std::optional<unsigned> parse_area(const std::string &text);
// "1 Diagnostics, 2 Zoning, ..." broken into lines of at most `width` characters.
std::string area_list(std::size_t width = 1000);
// The area that --area selects (0 when it is not given); false with *error for an unknown area.
bool area_from(const Args &args, unsigned *area, std::string *error);
// An access mode given on the command line: "read", "O" or 1; "write", "M" or 2; "both", "OM" or
// 3.  None for anything else.
std::optional<unsigned> parse_mode(const std::string &text);
// The letters of an access mode as the library gives them ("N", "O", "M", "OM"), "?" otherwise.
std::string mode_letters(int mode);

// One command of the help listing, as the walk hands it back.
struct HelpEntry {
  Cell command, option, help, standby, platform, version, analytics, privileged;
};
struct HelpListing {
  int result = 0;  // 0, or the first result that was not 0 (the entries before it stay)
  std::vector<HelpEntry> entries;
  std::vector<std::string> printed;
  bool stuck = false;  // a command was handed back without the position moving on: walk abandoned
};
// The role-filtered walk of rbac_cli_next_help_get over functional area `area` (0: all), the
// cursor released after each command and at the end.
HelpListing list_help(unsigned area);

// ---- Known names ------------------------------------------------------------------------------
// The names the permission databases hold, read directly and read-only from the fixed paths, for
// naming what a question names that the databases do not hold, and for shell completion.  Each is
// none when its database or table cannot be read: the tool then gives no hint and leaves the
// answer to the library.
std::optional<std::vector<std::string>> known_commands();  // cli Command_Name, in ROWID order
std::optional<std::vector<std::string>> known_options(const std::string &command);  // its Option texts
std::optional<std::vector<std::string>> known_classes();  // mof Class, in ROWID order
std::optional<std::vector<std::string>> known_properties(const std::string &class_name);
std::optional<std::vector<std::string>> known_families();  // snmp Family, in ROWID order
std::optional<std::vector<std::string>> known_nominators(const std::string &family);  // its Nominators

// A text as an SQL string literal for the tool's own read-only statements: in single quotes, each
// quote doubled, so no text can end the literal.
std::string sql_text(std::string_view text);

// The name a command's checks look it up by: the lower-case last component of the path.
std::string looked_up_name(std::string_view command);

// Why the static database cannot serve the help walk ("cannot be opened: ...", "is damaged: ...",
// "has no cli table"), or none when it can.  The walk ends quietly at a row it cannot read, so a
// missing or damaged database looks like an empty listing unless the tool looks for itself.
std::optional<std::string> static_database_problem();

// A caller that the tool can pose as: a role of the databases, named as --role takes it.
struct CallerRole {
  std::string name;         // the group's name (a mof column without a group: the column's)
  std::string kind;         // "built-in", "user-defined" or "remote-domain"
  std::string column;       // "mof.Root", "udrole.Role1"; empty for the remote-domain caller
  std::optional<long> gid;  // the group's id; none when no group has the role's name
  std::optional<int> mode;  // built-in roles: the cell of mof's first row, as listed
};
struct RoleListing {
  int result = 0;                              // rbac_role_retrieve's result
  std::vector<std::string> printed;            // what it printed
  std::vector<CallerRole> roles;               // the built-in roles in mof's column order, then the
                                               // user-defined roles of the udrole columns Role<n> whose
                                               // group (id 700 + n) exists, by n
  std::optional<std::string> dynamic_problem;  // why the dynamic database could not be read
};
// The built-in roles as the library lists them (rbac_role_retrieve), each named by the group that
// the library's case-insensitive column lookup matches, and the user-defined roles of the dynamic
// database.
RoleListing list_every_role();
// The remote-domain caller, as who and matrix ask as it: the platform role "remotedomain" with
// ROLE_ID "remotedomain".
CallerRole remote_domain_caller();

// Warns on io.err, before the library is asked, about a --role that names no role of the
// databases (a remote-domain caller and a service execution aside) and about a command or option
// the static database does not hold.  The question is still asked: the library's answer is the
// answer.
struct Question;
void warn_unknown_caller(const Args &args, Io &io);
void warn_unknown_question(const Question &question, Io &io);

// ---- Lint ------------------------------------------------------------------------------------
enum class LintKind {
  kLayout,             // a table or column the library reads is missing or misplaced
  kAdName,             // AD_Type / ADWrite_Type outside the admin-domain rule names
  kSwitchName,         // VF_Type outside the logical-switch rule names
  kContextName,        // CONTEXT_Type outside the execution-context rule names
  kAccessCell,         // an access cell or requested mode outside "N", "O", "M", "OM"
  kNullText,           // NULL where the library reads text
  kOptionWithoutBase,  // option rows without the command's row without option
  kCommandSplit,       // rows of one command not standing together
  kRowidGap,           // ROWIDs that the help walk cannot pass
  kNoMofRow,           // cli or snmp rows whose class and property have no mof row
  kMofRoleNoGroup,     // mof role columns with no group of that name
  kUdroleRoleNoGroup,  // udrole role columns with no group, or not named Role<n>
  kAreaName,           // Functional_Area none of the eleven names
  kSnmpOrder,          // SNMP rows whose use depends on Nominator's declared type
  kMissingIndex,       // an index the library's statements would use is missing
  kDuplicateRow,       // two rows for the same key
  kCommandName,        // Command_Name that no lookup can match (case, path, empty)
  kFlagValue,          // a flag the library's readers would read differently than meant
  kUdroleNoRow,        // class and property without a udrole row: user-defined roles permitted
  kKeyBlank,           // a key (command, option, family, class, property) with blanks at an end
  kUdroleEmpty,        // a udrole table without rows: every user-defined role may run everything
  kReadOnlyElevation,  // a role with no write cell that may run a command with elevation
};
const char *lint_kind_name(LintKind kind);

struct Finding {
  LintKind kind;
  std::string database;  // "static" or "dynamic"
  std::string table;
  std::optional<int64_t> rowid;  // the row the finding is about; none for a table-level finding
  std::vector<int64_t> rowids;   // every row concerned, in ROWID order
  std::string column;            // empty when not about one column
  bool has_value = false;        // value below is the cell's value (null for NULL)
  Cell value;
  std::string message;
};

// Checks both databases against what the library reads, with `groups` as the group database.
// Findings come sorted by database, table, ROWID and kind.
std::vector<Finding> lint(const DatabaseFile &static_db, const DatabaseFile &dynamic_db,
                          const Groups &groups);

// "3-5, 9": ROWIDs in ascending order with runs shortened.
std::string rowid_list(const std::vector<int64_t> &rowids);

// ---- What the library prints ---------------------------------------------------------------
// Runs `call` with the process's standard output sent to a temporary file and hands back the
// lines written there, without their newlines.  The library prints its refusals and errors on
// standard output; catching them keeps the tool's own output (a table, a JSON document) whole and
// lets it show which call printed what.  Standard error is left alone.  When the redirection
// cannot be set up the call still runs, printing straight through, and *captured is false.
std::vector<std::string> capture_stdout(const std::function<void()> &call, bool *captured = nullptr);

// ---- Command questions: check and explain ----------------------------------------------------
// The question a command-line tool on the switch asks before it runs: the permission entry point
// for its command (with an option, without one, with a one-character option, or with any
// option), then the context dispatch, then the access-gateway check.
enum class Entry { kOption, kNoOption, kOptChar, kAny };

struct Question {
  std::string command;                // as a tool passes its name: a path and upper case allowed
  std::optional<std::string> option;  // kOption: the option (may be empty); kOptChar: one character
  Entry entry = Entry::kNoOption;

  // The entry point asked for the permission: "rbac_cli_opt_check", ...
  const char *permission_call() const;
  // The option the permission entry point reads (null: the command without option).
  const char *permission_option() const;
  // The option given to the handlers: the option, or null for the command without option and for
  // an any-option question.
  const char *context_option() const;
  // "zone-define" or "zone-define with option \"--rename\"" or "zone-define with any option".
  std::string describe() const;
};

// The options that pose the question (--option, --optchar, --any), shared by check and explain,
// and the question they pose with the operands COMMAND [OPTION].  False with *error set for a
// malformed question (two options, --optchar not one character, --any with an option).
const std::vector<Option> &question_options();
bool question_from(const Args &args, Question *question, std::string *error);

enum class StepKind { kPermission, kContext, kAccessGateway };
const char *step_title(StepKind kind);  // "permission", "context", "access gateway"

// yes: the step lets the command run; no: it refuses; error: the question could not be answered
// (a lock not taken, a bad argument, no connection, a failed statement).
enum class Verdict { kYes, kNo, kError };
const char *verdict_name(Verdict verdict);  // "yes", "no", "error"
int exit_status(Verdict verdict);           // 0, 1, 2
// The verdict of one step's result.  Permission: 0 yes; RBAC_EDENIED, RBAC_ENOENT, RBAC_ENOROLE
// no; anything else error.  Context: 0 yes, RBAC_EDENIED no, anything else error.  Access gateway:
// 1 yes, 0 no, anything else error.
Verdict step_verdict(StepKind kind, int result);
// A step's result as text: the result code's name, or "1 (may run)" / "0 (refused)" for the
// access-gateway check.
std::string step_result_text(StepKind kind, int result);

// ---- The library's trace ---------------------------------------------------------------------
// A column's name as the library's table writes it, for the tool's own statements.
inline std::string column_name(trace::Column column) {
  return trace::kColumnNames[static_cast<std::size_t>(column)];
}

// The library's records of one call, kept with the texts and fields they borrowed.  Shared, never
// changed once recorded: every copy of an answer reads the same records.
struct KeptTrace {
  std::vector<trace::Record> records;
  std::deque<std::string> texts;                 // what the records' texts point into
  std::deque<std::vector<trace::Field>> fields;  // what the records' rows and keys point into
};

// Records every step the library takes on this thread while it lives, and hands the failed
// statements among them to failed_statements().
class TraceRecorder final : public trace::Sink {
 public:
  TraceRecorder() : scope_(this), kept_(std::make_shared<KeptTrace>()) {}
  void record(const trace::Record &record) override;
  std::shared_ptr<const KeptTrace> kept() const { return kept_; }

 private:
  trace::Scope scope_;
  std::shared_ptr<KeptTrace> kept_;
};

// Runs `call` under a recorder and hands back the records it left.
std::shared_ptr<const KeptTrace> record_trace(const std::function<void()> &call);
// The reason of the last result among `kept`'s records from `function` (null: from any).
trace::Reason traced_reason(const KeptTrace &kept, const char *function);

struct StepAnswer {
  StepKind kind;
  std::string call;  // the library function asked
  int result = 0;
  std::vector<std::string> printed;  // the lines it printed on standard output
  Verdict verdict = Verdict::kYes;
  trace::Reason reason = trace::Reason::kNone;  // the stable reason its trace ends with
  std::shared_ptr<const KeptTrace> trace;       // the library's trace of this call
};

// The library's answer: the steps asked, in order, ending with the first that did not say yes.
struct LibraryAnswer {
  std::vector<StepAnswer> steps;
  Verdict verdict = Verdict::kYes;
};

// The call a step makes, as C: rbac_cli_opt_check("zone-define", "--rename").
std::string call_text(const Question &question, StepKind kind);
// JSON shared by check, explain and who: the question (command, option, any, entry) and the
// library's steps (step, call, result, result_name, verdict, printed).
Json question_json(const Question &question);
Json answer_steps_json(const LibraryAnswer &answer);

// Asks one step of a question, with the trace on and standard output captured; the reason is that
// of the result `call` returns (with `any_result`, of the last result in the trace).
StepAnswer ask_step(StepKind kind, std::string call, const std::function<int()> &ask,
                    bool any_result = false);

// Asks the library the question, as a tool on the switch does, with the trace on.  The permission
// entry points raise the process to user id 0 for a privileged grant and record refusals as audit
// events, exactly as they do for that tool; pointed at other databases (--static, --dynamic) the
// embedded library only reports the elevation.
LibraryAnswer ask_library(const Question &question);
// The question's permission entry point, called as the library is asked; its result.
int ask_permission(const Question &question);

// ---- Explanations --------------------------------------------------------------------------
// One thing an explanation rests on: a step of the library's trace, in words.
struct Fact {
  std::string kind;  // "command", "environment", "platform", "caller", "row", "cell", "rule",
                     // "privilege", "file", "event", "note"
  std::string text;  // the fact in words
  // kind "row": the row read, with the columns the library compared.
  std::string database, table;
  std::optional<int64_t> rowid;
  std::vector<std::pair<std::string, Cell>> values;
  // kind "platform": the call as made and its answer; kind "environment": the variable and value.
  std::string call;
  Cell answer;
};

struct ExplainedStep {
  StepKind kind;
  std::string call;                  // the library function that takes this step
  std::vector<Fact> facts;           // in the order the library came to them
  int result = 0;                    // what the call returned
  std::vector<std::string> printed;  // the lines it printed
  Verdict verdict = Verdict::kYes;
  std::string reason;      // the stable name the library's trace gave
  bool elevation = false;  // the step raised the process to user id 0
};

// Caller kinds: "service-execution", "remote-domain", "user-defined", "built-in", "no-role".
struct Explanation {
  std::string caller_kind;
  std::vector<ExplainedStep> steps;  // as the library's answer: ending with the first not yes
  Verdict verdict = Verdict::kYes;
  std::string reason;  // the deciding step's reason: the first that is not yes, else the permission's
};

// The library's answer told step by step from its trace.
Explanation explain(const Question &question, const LibraryAnswer &answer);
// The records of one call told one line a step, as test shows an SNMP or class question: the
// caller, the rows with their ROWIDs, the cells, the rules, the platform's answers, indented.
std::vector<std::string> step_lines(const KeptTrace &kept);

// ---- Asking as every caller: who and matrix ---------------------------------------------------
// Every caller who and matrix ask as: the roles of list_every_role, then the remote-domain
// caller.  None after reporting on io (a failed role listing, an unreadable dynamic database, a
// switch build, which cannot pose as another caller).
std::optional<std::vector<CallerRole>> every_caller(Io &io);

// One caller's answer to one question, asked as check asks it.
struct CallerAnswer {
  LibraryAnswer answer;
  bool elevated = false;  // the library raised the process to user id 0, or would have (its trace)
};
// Asks each question as each caller in turn (answers[caller][question]), posing the simulated
// platform as the caller first; the caller the settings named is restored afterwards.
std::vector<std::vector<CallerAnswer>> ask_as_each(const std::vector<CallerRole> &callers,
                                                   const std::vector<Question> &questions);

// One caller's answer to one question as a table cell shows it: asked of the same entry points in
// the same order as ask_library, keeping only the verdict, whether the grant elevates, the step
// that decided (the first that did not say yes, else the permission), its result and the reason
// its trace ends with.  Nothing else of the trace is copied, which makes a cell some ten times cheaper than
// a full answer; a cell that needs telling in full is asked again with ask_library.
struct CellAnswer {
  Verdict verdict = Verdict::kYes;
  bool elevated = false;
  StepKind step = StepKind::kPermission;
  int result = 0;
  trace::Reason reason = trace::Reason::kNone;
};
// As ask_as_each, cell by cell ([caller][question]); what the library prints is kept off the
// tool's output.
std::vector<std::vector<CellAnswer>> ask_cells_as_each(const std::vector<CallerRole> &callers,
                                                       const std::vector<Question> &questions);

// One access cell the library compared, as its trace tells: the role's column ("mof.auditor",
// "udrole.Role1"), the role's row it was read from (database, table, ROWID, class and property),
// the cli row that asked (its ROWID), the requested access and privilege, and the decision's reason.
struct ComparedCell {
  std::string column;
  std::string database, table;  // of the role's row: "static" and "mof", or "dynamic" and "udrole"
  std::optional<int64_t> rowid;
  Cell class_name, property;
  Cell cell, requested, privileged;
  std::optional<int64_t> cli_rowid;
  trace::Reason reason = trace::Reason::kNone;
};
// The access cells compared in one call's records, in the order the library compared them.
std::vector<ComparedCell> compared_cells(const KeptTrace &kept);
// The role's cells of the mof and udrole rows among one call's records, as an SNMP check reads
// them (it reports the row, not a comparison): requested, privileged and reason left empty.
std::vector<ComparedCell> role_rows(const KeptTrace &kept);

// ---- Suggestions: explain --suggest ----------------------------------------------------------
// The smallest change of stored cells that would turn a refusal into a permit, checked by asking
// the library again against a changed copy of the databases, and what else the change would
// permit: every command, option and SNMP object that reads the same cell, asked before and after
// as every role the cell's column serves.
struct CellChange {
  std::string database, table;  // "static" "mof" or "dynamic" "udrole"
  int64_t rowid = 0;
  Cell class_name, property;
  std::string column;  // the role's column, as the table names it ("auditor", "Role1")
  Cell before;
  std::string after;
};
// One question that reads the changed cell, asked as one role before and after the change.
struct BlastEntry {
  std::string role;
  bool snmp = false;
  Question question;   // !snmp: the command and option
  std::string family;  // snmp: the object (its family row: the nominator asked)
  unsigned nominator = 0;
  bool family_row = false;  // snmp: the object stands for its family's row (empty Nominator)
  int mode = 1;             // snmp: 1 read, 2 write
  CellAnswer before, after;
};
struct Suggestion {
  // kPermitted: nothing to suggest; kNotACell: the refusal is not caused by a role's cell;
  // kChange: one cell changed (checked below); kNone: a cell refuses, but no change is found.
  enum class Kind { kPermitted, kNotACell, kChange, kNone };
  Kind kind = Kind::kPermitted;
  std::string reason;  // the refusal's reason, as explain named it
  std::string why;     // in words, for kPermitted, kNotACell and kNone
  std::optional<CellChange> change;
  // The question asked again against the changed copy: its verdict, reason and elevation.
  Verdict checked = Verdict::kNo;
  std::string checked_reason;
  bool checked_elevates = false;
  std::vector<std::string> roles;  // the roles the column serves, asked below
  std::vector<BlastEntry> blast;   // every question reading the cell, per role
};
// The suggestion for the question the library answered with `answer` (and `e`, its
// explanation); none with *error set when the copy of the databases cannot be made or read.
std::optional<Suggestion> suggest(const Question &q, const Explanation &e, const LibraryAnswer &answer,
                                  std::string *error);

// An SNMP question as the agent asks it and `rbac snmp` shows it: the three calls, each with its
// result, verdict, reason and trace; the answer is yes when all three permit.
struct SnmpQuestion {
  std::string family;
  unsigned nominator = 0;
  int mode = 1;  // 1 read, 2 write
  int chassis = 0, chassis_objects = 0, shortcut = 0;
  // "SNMP object "ksPortEntry", 5"
  std::string describe() const;
};
struct SnmpAnswer {
  std::vector<StepAnswer> calls;  // kind is unused; call is the call as C, reason its trace's
  Verdict verdict = Verdict::kYes;
  std::string reason;  // the first refusing call's reason, else rbac_snmp_check's
};
SnmpAnswer ask_snmp(const SnmpQuestion &q);
std::optional<Suggestion> suggest_snmp(const SnmpQuestion &q, const SnmpAnswer &answer, std::string *error);
void print_suggestion(std::FILE *out, const Suggestion &s);
Json suggestion_json(const Suggestion &s);

// ---- Failed statements --------------------------------------------------------------------------
// A statement the library reported failing through its trace.  Every subcommand that asks the
// library is run watching for them (run_watching_statements): an answer that rests on a failed
// statement is no answer, so such a run ends with exit status 2, its output kept (with --json,
// inside the error document).  Recorders hand the failures they see to the watch too.
struct FailedStatement {
  int code = 0;  // SQLite's result code
  std::string message;
};
// The failures reported so far in this run; a subcommand that accounts for some itself (a
// decision test that expects an error) removes them.
std::vector<FailedStatement> &failed_statements();
// Runs the subcommand watching for failed statements, as described above.
int run_watching_statements(const Subcommand &sub, const Args &args, Io &io);
// While it lives, the calling thread's sink: hands every failed statement of a library call made
// outside a recorder to failed_statements() and keeps nothing else (a diff side's child takes some
// hundred thousand steps that nothing reads again, and a recorder would copy each).
class StatementWatch final : public trace::Sink {
 public:
  StatementWatch() : scope_(this) {}
  void record(const trace::Record &r) override {
    if (const auto *failed = std::get_if<trace::StatementStep>(&r))
      failed_statements().push_back({failed->code, failed->message != nullptr ? failed->message : ""});
  }

 private:
  trace::Scope scope_;
};

// ---- Shared by test and diff ---------------------------------------------------------------
// Whether the library raised the process to user id 0 for the answer, or would have (pointed at
// other databases, it only reports the elevation), as its trace tells.
bool elevates(const LibraryAnswer &answer);
// The explanation as `rbac explain` prints it.
void print_explanation(std::FILE *out, const Question &q, const Explanation &e, const LibraryAnswer &library);
// Runs `call` with the simulator settings of `settings` over those in effect (a development build
// only), then puts the environment and the simulated platform's state back as they were.  False
// with *error set, and `call` not run, when a value is malformed.
bool with_sim_settings(const Args &settings, const std::function<void()> &call, std::string *error);

// ---- The text form of the databases (dump, load) ------------------------------------------
// One value exactly as SQLite stores it: its storage class and its bytes.
struct DumpValue {
  enum Kind { kNull, kInteger, kReal, kText, kBlob } kind = kNull;
  int64_t integer = 0;
  double real = 0;
  std::string bytes;  // a text's or a blob's bytes, zero bytes and invalid UTF-8 included
};
struct DumpRow {
  std::optional<int64_t> rowid;  // none in a table without ROWIDs
  std::vector<DumpValue> values;
  int line = 0;  // where the text holds it (0 when read from a database)
};
// A table or an index: its name, the table it belongs to, its CREATE statement as SQLite stores
// it, and for a table its columns and rows in ROWID order (key order without ROWIDs).
struct DumpObject {
  std::string type;  // "table" or "index"
  std::string name, table, sql;
  std::vector<std::string> columns;
  std::vector<DumpRow> rows;
  bool has_rowid = true;
  int line = 0;
};
struct DumpDatabase {
  std::string name;  // "static" or "dynamic"
  int64_t user_version = 0, application_id = 0;
  std::vector<DumpObject> objects;  // in the order of sqlite_master's ROWIDs
};
struct Dump {
  std::vector<DumpDatabase> databases;
};
// Reads a database file (opened as DatabaseFile opens it: read-only, immutable, under the step
// limit) whole.  False with *error when it cannot be read, is not UTF-8, or holds what the text
// form does not carry (a view, a trigger, a virtual table, SQLite's own tables).
bool read_database(const std::string &path, DumpDatabase *out, std::string *error);
// The text form: the same databases always give the same text, byte for byte.
std::string render_dump(const Dump &dump);
// Reads the text form; false with *error "SOURCE:LINE: what is wrong".  Every schema statement is
// checked with schema_statement_problem before anything is built.
bool parse_dump(std::string_view text, const std::string &source, Dump *out, std::string *error);
// Why `sql` cannot be the statement of an object of `type` ("table", "index"), or none: it must
// begin as SQLite stores such a statement ("CREATE TABLE ", "CREATE INDEX ", "CREATE UNIQUE INDEX ").
std::optional<std::string> schema_statement_problem(std::string_view type, std::string_view sql);
// Builds a new database file at `path`, which must not exist (created O_EXCL|O_NOFOLLOW): the
// schema statements run under an authorizer that admits creating tables and indexes and nothing
// else, the rows go in through bound values, and the file is read back and must hold `database`
// exactly.  False with *error set, and *error_line (when given) the line of the text whose object
// or row was refused (0 when none is to blame); the caller removes the file.
bool build_database(const std::string &path, const DumpDatabase &database, std::string *error,
                    int *error_line = nullptr);
// ---- Decision tests: what test reads beyond its questions ------------------------------------
// The commands of functional area `area` (1 to 11) in the cli table, by their first ROWID; none
// when the table cannot be read or there is no such area.
std::optional<std::vector<std::string>> known_commands_of_area(unsigned area);
// Every Nominator of the family's snmp rows, in ROWID order, the empty one (which serves every
// nominator) included; none when the table cannot be read.
std::optional<std::vector<std::string>> family_nominators(const std::string &family);

// Whether a case read the row (database "static"/"dynamic", table, ROWID).
using RowTouched = std::function<bool(const std::string &, const std::string &, int64_t)>;
// Coverage by name: "commands" (the cli Command_Names) and "objects" (the mof Class.Property
// names), each touched when a case read any of its rows.
struct NameCoverage {
  std::string kind;
  std::vector<std::string> names;      // in the order of their first row
  std::vector<std::string> untouched;  // those no case read
  std::string problem;                 // why the names cannot be listed
};
std::vector<NameCoverage> name_coverage(const RowTouched &touched);

// A row of cli, mof, snmp or udrole that differs between an older pair of databases and the
// databases at the tool's paths: matched by key (command and option, family and nominator, class
// and property), compared column by column by name.
struct ChangedRow {
  std::string database, table;
  int64_t rowid = 0;  // the row at the tool's paths; a removed row's ROWID in the older database
  std::string key;    // "zone-define --rename", "ksPortEntry 5", "ZoneDatabase.Defined"
  bool added = false;    // no row of that key before
  bool removed = false;  // only in the older database: no case can read it
};
// The changed rows of each table in ROWID order, those removed after the others; false with
// *error when a database or table cannot be read.
bool changed_rows(const std::string &old_static, const std::string &old_dynamic, std::vector<ChangedRow> *changed,
                  std::string *error);

}  // namespace rbac_tool

#endif  // RBAC_TOOL_TOOL_H
