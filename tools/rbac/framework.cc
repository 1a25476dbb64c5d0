// The subcommand framework: registration, command-line parsing (CLI11), help texts, errors and the
// run.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "db/db.h"
#include "db/embedded.h"
#include "tool.h"

#ifndef RBAC_TOOL_VERSION
#define RBAC_TOOL_VERSION "unknown"
#endif

namespace rbac_tool {

namespace {

std::vector<Subcommand> &registry() {
  static std::vector<Subcommand> subcommands;
  return subcommands;
}

const Option kJsonOption{"json", nullptr, "print the result as JSON"};

// The settings that name the caller; a subcommand that asks as every caller in turn sets them itself.
bool names_the_caller(const Option &o) {
  return o.name == "role" || o.name == "role-id" || o.name == "svcexec";
}

bool takes_sim_settings(const Subcommand &sub) {
  return (sub.flags & (kAsksLibrary | kAsksAsEveryCaller)) != 0;
}

// Subcommands that take --static, --dynamic and --group.
bool takes_databases(const Subcommand &sub) { return takes_sim_settings(sub) || (sub.flags & kReadsDatabases); }

// Whether the framework points the library at the files and the groups given: not for a
// subcommand that names two sides itself.
bool points_the_library(const Subcommand &sub) { return takes_databases(sub) && !(sub.flags & kTwoSides); }

// Installs --group's file as the group database; in a development build the simulated platform
// names each group id's role from the same file, as on a switch (unless KESTOS_SIM_GID_ROLES says
// otherwise).  False with *error set when the file cannot be read.
bool use_groups(const Args &args, std::string *error) {
  const std::string *file = args.value("group");
  if (file == nullptr) return true;
  if (!install_group_file(*file, error)) return false;
  if (simulated_platform() && std::getenv("KESTOS_SIM_GID_ROLES") == nullptr)
    setenv("KESTOS_SIM_GID_ROLES", installed_group_file()->gid_roles().c_str(), 1);
  return true;
}

// Warns about every role column of the databases in use that no group serves; true when there
// was one.  Databases that cannot be opened are left to the subcommand, which reports them.
bool warn_roles_without_group(Io &io) {
  std::string error;
  std::unique_ptr<DatabaseFile> sdb = DatabaseFile::open(db::paths::static_db(), &error);
  std::unique_ptr<DatabaseFile> ddb = sdb ? DatabaseFile::open(db::paths::dynamic_db(), &error) : nullptr;
  if (!sdb || !ddb) return false;
  std::vector<std::string> problems = role_columns_without_group(*sdb, *ddb, Groups::system());
  for (const std::string &p : problems) warn(io, p);
  return !problems.empty();
}

// The private lock: a directory of this process's own (mode 0700, made by mkdtemp) holding the
// lock file (mode 0600), both removed at exit by the process that made them (diff's and the
// matrix's workers leave with _exit, and a fork's copy of this note is not theirs to act on).
struct PrivateLock {
  std::string dir, file;
  pid_t owner = 0;
};
PrivateLock g_private_lock;

extern "C" void remove_private_lock() {
  if (g_private_lock.owner != getpid()) return;
  unlink(g_private_lock.file.c_str());
  rmdir(g_private_lock.dir.c_str());
}

// Makes the embedded library lock a file of its own instead of the switch's lock file, which
// guards the switch's databases, not the copies the tool was pointed at: a build host may have no
// such file, or one the tool may not create or lock.  False with *error set.
bool use_private_lock(std::string *error) {
  if (g_private_lock.owner == getpid()) return true;
  const char *tmpdir = std::getenv("TMPDIR");
  std::string templ =
      std::string(tmpdir != nullptr && tmpdir[0] == '/' ? tmpdir : "/tmp") + "/rbac-lock.XXXXXX";
  if (mkdtemp(templ.data()) == nullptr) {
    *error = "cannot make a directory for the tool's own lock file: " + std::string(std::strerror(errno));
    return false;
  }
  std::string file = templ + "/lock";
  int fd = open(file.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
  if (fd < 0) {
    *error = "cannot make the tool's own lock file: " + std::string(std::strerror(errno));
    rmdir(templ.c_str());
    return false;
  }
  close(fd);
  g_private_lock = {templ, file, getpid()};
  std::atexit(remove_private_lock);
  db::embedded::set_lock_file(g_private_lock.file.c_str());
  return true;
}

// Points the embedded library at the databases given with --static and --dynamic.  Each must be
// a regular file that exists (db::embedded::open_read_only refuses anything else too).  False with
// *error set, and *usage true when the file is missing (a slip of the command line).
bool use_databases(const Args &args, std::string *error, bool *usage) {
  const std::string *given[] = {args.value("static"), args.value("dynamic")};
  for (const std::string *path : given) {
    if (path == nullptr) continue;
    if (std::optional<std::string> problem = database_file_problem(*path)) {
      *error = *problem;
      *usage = problem->rfind("no database file", 0) == 0;
      return false;
    }
  }
  db::embedded::set_databases(given[0] ? given[0]->c_str() : nullptr, given[1] ? given[1]->c_str() : nullptr);
  return !db::paths::redirected() || use_private_lock(error);
}

std::vector<const Option *> sim_options_of(const Subcommand &sub) {
  std::vector<const Option *> all;
  if (!takes_sim_settings(sub)) return all;
  for (const Option &o : sim_options())
    if ((sub.flags & kAsksLibrary) || !names_the_caller(o)) all.push_back(&o);
  return all;
}

std::string option_label(const Option &o) {
  std::string label = "--" + o.name;
  if (o.value) label += std::string(" ") + o.value;
  return label;
}

// "  --name VALUE   help", continuation lines of the help indented under its first line.
void print_options(std::FILE *out, const std::vector<const Option *> &options) {
  std::size_t width = 0;
  for (const Option *o : options) width = std::max(width, option_label(*o).size());
  width = std::min<std::size_t>(width, 26);
  for (const Option *o : options) {
    std::string label = option_label(*o);
    std::string line = "  " + label;
    if (label.size() > width) {
      std::fprintf(out, "%s\n", line.c_str());
      line = "  " + std::string(width, ' ');
    } else {
      line += std::string(width - label.size(), ' ');
    }
    std::string help = o->help;
    std::size_t start = 0;
    bool first = true;
    while (start <= help.size()) {
      std::size_t nl = help.find('\n', start);
      std::string part = help.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
      if (first)
        std::fprintf(out, "%s  %s\n", line.c_str(), part.c_str());
      else
        std::fprintf(out, "  %s  %s\n", std::string(width, ' ').c_str(), part.c_str());
      first = false;
      if (nl == std::string::npos) break;
      start = nl + 1;
    }
  }
}

void print_program_help(std::FILE *out) {
  std::fprintf(out,
               "Usage: rbac SUBCOMMAND [OPTIONS] [ARGUMENTS]\n"
               "       rbac --help | --version\n"
               "\n"
               "Asks librbac whether a caller may do something, and checks the permission\n"
               "databases the library reads.\n"
               "\n"
               "Subcommands:\n");
  std::size_t width = 0;
  for (const Subcommand &s : registry()) width = std::max(width, s.name.size());
  for (const Subcommand &s : registry())
    std::fprintf(out, "  %-*s  %s\n", static_cast<int>(width), s.name.c_str(), s.summary.c_str());
  std::fprintf(out,
               "\n"
               "Run 'rbac help SUBCOMMAND' for the options of a subcommand.\n"
               "\n"
               "Databases (fixed paths of the embedded library; --static and --dynamic\n"
               "point the subcommands that ask the library at other files):\n"
               "  static   %s\n"
               "  dynamic  %s\n",
               db::paths::fixed_static_db(), db::paths::fixed_dynamic_db());
  if (simulated_platform())
    std::fprintf(out,
                 "\n"
                 "This is a development build: the library asks the simulated platform, and the\n"
                 "subcommands that ask the library take its settings (--role, --vf, --fid, ...).\n");
  std::fprintf(out,
               "\n"
               "Exit status: 0 yes or nothing found, 1 no or problems found, 2 error.\n");
}

void print_subcommand_help(std::FILE *out, const Subcommand &sub) {
  std::fprintf(out, "Usage: rbac %s [OPTIONS]%s%s\n\n", sub.name.c_str(), sub.operands.empty() ? "" : " ",
               sub.operands.c_str());
  if (!sub.description.empty()) std::fprintf(out, "%s\n\n", sub.description.c_str());
  std::vector<const Option *> own;
  for (const Option &o : sub.options) own.push_back(&o);
  if (takes_databases(sub)) {
    for (const Option &o : database_options()) own.push_back(&o);
    if (!(sub.flags & kTwoSides)) own.push_back(&group_option());
  }
  if (sub.flags & kPrintsData) own.push_back(&kJsonOption);
  static const Option kHelp{"help", nullptr, "show this help and exit"};
  own.push_back(&kHelp);
  std::fprintf(out, "Options:\n");
  print_options(out, own);
  std::vector<const Option *> sim = sim_options_of(sub);
  if (!sim.empty()) {
    std::fprintf(out, "\nSimulated platform (development build; each sets a KESTOS_SIM_* variable):\n");
    print_options(out, sim);
  }
  if (!sub.exit_status.empty()) std::fprintf(out, "\nExit status: %s\n", sub.exit_status.c_str());
}

std::string where(const Io &io) { return io.subcommand.empty() ? "rbac" : "rbac " + io.subcommand; }

// The arguments before "--": where a request for help or JSON may stand.
std::vector<std::string> option_words(int argc, char **argv) {
  std::vector<std::string> words;
  for (int i = 2; i < argc && std::strcmp(argv[i], "--") != 0; ++i) words.push_back(argv[i]);
  return words;
}

bool asks_for(const std::vector<std::string> &words, std::initializer_list<const char *> names) {
  for (const std::string &w : words)
    for (const char *n : names)
      if (w == n) return true;
  return false;
}

struct Parsed {
  Args args;
  bool help = false;
  std::string error;  // a usage error; empty when the words parse
};

// Parses the words after the subcommand's name with CLI11: `--name VALUE`, `--name=VALUE`,
// flags, operands anywhere, "--" ending the options, the last value of a repeated option winning.
Parsed parse(const Subcommand &sub, const std::vector<const Option *> &accepted, int argc, char **argv) {
  Parsed parsed;
  CLI::App app("", "rbac " + sub.name);
  app.set_help_flag();  // the framework prints its own help
  app.allow_extras();   // unknown options are collected, to be named in the framework's words
  bool help = false;
  app.add_flag("-h,--help", help);
  std::vector<std::string> operands;
  app.add_option("operands", operands);
  std::vector<std::pair<const Option *, CLI::Option *>> options;
  for (const Option *o : accepted) {
    CLI::Option *opt = o->value ? app.add_option("--" + o->name)
                                      ->expected(1)
                                      ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast)
                                : app.add_flag("--" + o->name)->disable_flag_override();
    options.emplace_back(o, opt);
  }

  // CLI11 reads "--name=" as "--name" and takes the next word as its value; an empty value is
  // meant, as "--role=" (an empty role name) says.  CLI11 wants the words last first.
  std::vector<std::string> words;
  bool ended = false;
  for (int i = 2; i < argc; ++i) {
    std::string word = argv[i];
    if (word == "--") ended = true;
    bool empty_value = false;
    if (!ended && word.size() > 3 && word.compare(0, 2, "--") == 0 && word.find('=') == word.size() - 1) {
      std::string name = word.substr(2, word.size() - 3);
      for (const Option *o : accepted)
        if (o->name == name && o->value) empty_value = true;
    }
    if (empty_value) {
      words.push_back(word.substr(0, word.size() - 1));
      words.emplace_back();
    } else {
      words.push_back(std::move(word));
    }
  }
  std::reverse(words.begin(), words.end());

  std::vector<std::string> before_end = option_words(argc, argv);
  try {
    app.parse(words);
  } catch (const CLI::ArgumentMismatch &e) {
    if (asks_for(before_end, {"-h", "--help"})) {
      parsed.help = true;
      return parsed;
    }
    // The message names the option first, with or without its dashes ("--value: 1 required TEXT
    // missing", "flag was given a disallowed flag override").
    std::string what = e.what();
    for (const Option *o : accepted) {
      std::string flag = "--" + o->name;
      for (const std::string &named : {flag, o->name}) {
        if (what.compare(0, named.size(), named) != 0 || what.size() == named.size() ||
            (what[named.size()] != ':' && what[named.size()] != ' '))
          continue;
        parsed.error = o->value ? "option '" + flag + "' needs a value (" + o->value + ")"
                                : "option '" + flag + "' takes no value";
        return parsed;
      }
    }
    parsed.error = what;
    return parsed;
  } catch (const CLI::ParseError &e) {
    if (asks_for(before_end, {"-h", "--help"})) {
      parsed.help = true;
      return parsed;
    }
    parsed.error = e.what();
    return parsed;
  }
  if (help) {
    parsed.help = true;
    return parsed;
  }
  for (const std::string &extra : app.remaining()) {
    if (extra == "--") continue;  // CLI11 keeps the end of the options among what it did not use
    parsed.error = "unknown option '" + extra.substr(0, extra.find('=')) + "'";
    return parsed;
  }
  for (const auto &[o, opt] : options) {
    if (opt->count() == 0) continue;
    parsed.args.add_option(o->name, o->value ? opt->results().back() : std::string());
  }
  for (std::string &operand : operands) parsed.args.add_operand(std::move(operand));
  return parsed;
}

int run_help(const Args &args, Io &io) {
  if (args.operands().empty()) {
    print_program_help(io.out);
    return kExitYes;
  }
  const std::string &name = args.operands()[0];
  const Subcommand *sub = find_subcommand(name);
  if (sub == nullptr) return usage_error(io, unknown_name("subcommand", name, subcommand_names()));
  print_subcommand_help(io.out, *sub);
  return kExitYes;
}

const Registration kHelp({
    "help",
    "[SUBCOMMAND]",
    "show the help of the program or of one subcommand",
    "Shows what 'rbac --help' shows, or, given SUBCOMMAND, what 'rbac SUBCOMMAND --help'\n"
    "shows.  The commands the caller's role may run are listed by 'rbac commands'.",
    {},
    0,
    0,
    1,
    "0 shown, 2 no such subcommand.",
    run_help,
    Complete::kSubcommands,
});

}  // namespace

Registration::Registration(Subcommand subcommand) {
  auto &all = registry();
  auto at = std::lower_bound(all.begin(), all.end(), subcommand.name,
                             [](const Subcommand &s, const std::string &name) { return s.name < name; });
  all.insert(at, std::move(subcommand));
}

const std::vector<Option> &database_options() {
  static const std::vector<Option> options = {
      {"static", "FILE", std::string("the static database (default ") + db::paths::fixed_static_db() + ")"},
      {"dynamic", "FILE",
       std::string("the dynamic database (default ") + db::paths::fixed_dynamic_db() + ")"},
  };
  return options;
}

const Option &group_option() {
  static const Option option{"group", "FILE",
                             "look roles up in this group(5) file instead of the system's\ngroup database"};
  return option;
}

const Subcommand *find_subcommand(std::string_view name) {
  for (const Subcommand &s : registry())
    if (s.name == name) return &s;
  return nullptr;
}

std::vector<std::string> subcommand_names() {
  std::vector<std::string> names;
  for (const Subcommand &s : registry()) names.push_back(s.name);
  return names;
}

std::vector<const Option *> accepted_options(const Subcommand &sub) {
  std::vector<const Option *> all;
  for (const Option &o : sub.options) all.push_back(&o);
  if (takes_databases(sub)) {
    for (const Option &o : database_options()) all.push_back(&o);
    if (!(sub.flags & kTwoSides)) all.push_back(&group_option());
  }
  if (sub.flags & kPrintsData) all.push_back(&kJsonOption);
  for (const Option *o : sim_options_of(sub)) all.push_back(o);
  return all;
}

bool Args::has(std::string_view name) const {
  for (const auto &o : options_)
    if (o.first == name) return true;
  return false;
}

const std::string *Args::value(std::string_view name) const {
  const std::string *found = nullptr;
  for (const auto &o : options_)
    if (o.first == name) found = &o.second;
  return found;
}

void warn(Io &io, const std::string &message) {
  std::fprintf(io.err, "%s: %s\n", where(io).c_str(), message.c_str());
}

int fail(Io &io, const std::string &message, const Json &details) {
  warn(io, message);
  if (io.json) {
    Json error = {{"subcommand", io.subcommand}, {"message", message}};
    for (const auto &[key, value] : details.items()) error[key] = value;
    print_json(io.out, {{"error", error}});
  }
  return kExitError;
}

int usage_error(Io &io, const std::string &message) {
  fail(io, message, {{"usage", true}});
  std::fprintf(io.err, "Try '%s --help'.\n", where(io).c_str());
  return kExitError;
}

int run_program(int argc, char **argv, Io io) {
  if (argc < 2) {
    print_program_help(io.err);
    return kExitError;
  }
  std::string first = argv[1];
  if (first == "--help" || first == "-h") {
    print_program_help(io.out);
    return kExitYes;
  }
  if (first == "--version") {
    std::fprintf(io.out, "rbac %s\n", RBAC_TOOL_VERSION);
    return kExitYes;
  }
  if (!first.empty() && first[0] == '-') return usage_error(io, "unknown option '" + first + "'");
  const Subcommand *sub = find_subcommand(first);
  if (sub == nullptr) {
    std::vector<std::string> near = nearest_names(first, subcommand_names());
    return usage_error(io, "unknown subcommand '" + first + "'" +
                               (near.empty() ? "" : " (did you mean '" + near.front() + "'?)"));
  }
  io.subcommand = sub->name;
  io.json = (sub->flags & kPrintsData) && asks_for(option_words(argc, argv), {"--json"});

  std::vector<const Option *> accepted = accepted_options(*sub);
  Parsed parsed = parse(*sub, accepted, argc, argv);
  if (parsed.help) {
    print_subcommand_help(io.out, *sub);
    return kExitYes;
  }
  if (!parsed.error.empty()) {
    // The role-filtered listing was `rbac help` before it became `rbac commands`.
    if (sub->name == "help" && parsed.error.compare(0, 14, "unknown option") == 0)
      parsed.error += "; the commands a role may run are listed by 'rbac commands'";
    // A command's own option begins with a dash too: say how to ask about it.
    bool asks_about_options = std::any_of(accepted.begin(), accepted.end(),
                                          [](const Option *o) { return o->name == "option" && o->value; });
    if (asks_about_options && parsed.error.compare(0, 16, "unknown option '") == 0) {
      std::string given = parsed.error.substr(16, parsed.error.find('\'', 16) - 16);
      parsed.error += "; a command's option that begins with a dash is given as --option " + given +
                      ", or after --";
    }
    return usage_error(io, parsed.error);
  }
  const Args &args = parsed.args;
  int n = static_cast<int>(args.operands().size());
  if (n < sub->min_operands || (sub->max_operands >= 0 && n > sub->max_operands)) {
    std::string what = sub->max_operands == 0 ? "takes no arguments" : "expects " + sub->operands;
    return usage_error(io, what);
  }

  // The settings and the databases must be in place before the first library call, which the
  // subcommand makes.
  SimScope sim;
  bool roles_without_group = false;
  if (points_the_library(*sub)) {
    std::string error;
    bool usage = false;
    if (!use_databases(args, &error, &usage)) return usage ? usage_error(io, error) : fail(io, error);
    if (!use_groups(args, &error)) return fail(io, error);
    roles_without_group = warn_roles_without_group(io);
  }
  // Both sides of a diff are always other databases than the switch's.
  if (sub->flags & kTwoSides) {
    std::string error;
    if (!use_private_lock(&error)) return fail(io, error);
  }
  if (takes_sim_settings(*sub)) {
    std::string error;
    if (!sim.apply(args, &error)) return usage_error(io, error);
  }
  if (sub->flags & kAsksLibrary) warn_unknown_caller(args, io);
  int status = takes_sim_settings(*sub) ? run_watching_statements(*sub, args, io) : sub->run(args, io);
  // Answers given without a role's group are not the switch's answers.
  if (roles_without_group && status != kExitError) status = kExitError;
  // A subcommand that did not account for a stopped statement itself has no answer either.
  if (statement_limit_reached() && status != kExitError) {
    warn(io, statement_limit_message());
    return kExitError;
  }
  return status;
}

}  // namespace rbac_tool
