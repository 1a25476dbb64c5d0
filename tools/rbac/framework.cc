// The subcommand framework: registration, command-line parsing, help texts and the run.
#include <sys/stat.h>

#include <algorithm>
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

const Subcommand *find_subcommand(std::string_view name) {
  for (const Subcommand &s : registry())
    if (s.name == name) return &s;
  return nullptr;
}

const Option kJsonOption{"json", nullptr, "print the result as JSON"};

// Every option a subcommand accepts, its own first.
std::vector<const Option *> accepted_options(const Subcommand &sub) {
  std::vector<const Option *> all;
  for (const Option &o : sub.options) all.push_back(&o);
  if (sub.flags & kPrintsData) all.push_back(&kJsonOption);
  if (sub.flags & kAsksLibrary) {
    for (const Option &o : database_options()) all.push_back(&o);
    for (const Option &o : sim_options()) all.push_back(&o);
  }
  return all;
}

// Points the embedded library at the databases given with --static and --dynamic.  Each must be
// a file that exists: the library would otherwise create an empty database in its place.
bool use_databases(const Args &args, std::string *error) {
  const std::string *given[] = {args.value("static"), args.value("dynamic")};
  for (const std::string *path : given) {
    struct stat st;
    if (path != nullptr && (stat(path->c_str(), &st) != 0 || !S_ISREG(st.st_mode))) {
      *error = "no database file " + quote(*path);
      return false;
    }
  }
  db::embedded::set_databases(given[0] ? given[0]->c_str() : nullptr, given[1] ? given[1]->c_str() : nullptr);
  return true;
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
               "Run 'rbac SUBCOMMAND --help' for the options of a subcommand.\n"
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
  if (sub.flags & kAsksLibrary)
    for (const Option &o : database_options()) own.push_back(&o);
  if (sub.flags & kPrintsData) own.push_back(&kJsonOption);
  static const Option kHelp{"help", nullptr, "show this help and exit"};
  own.push_back(&kHelp);
  std::fprintf(out, "Options:\n");
  print_options(out, own);
  if ((sub.flags & kAsksLibrary) && simulated_platform()) {
    std::fprintf(out, "\nSimulated platform (development build; each sets a KESTOS_SIM_* variable):\n");
    std::vector<const Option *> sim;
    for (const Option &o : sim_options()) sim.push_back(&o);
    print_options(out, sim);
  }
  if (!sub.exit_status.empty()) std::fprintf(out, "\nExit status: %s\n", sub.exit_status.c_str());
}

int usage_error(Io &io, const std::string &where, const std::string &message) {
  std::fprintf(io.err, "rbac%s%s: %s\n", where.empty() ? "" : " ", where.c_str(), message.c_str());
  std::fprintf(io.err, "Try 'rbac%s%s --help'.\n", where.empty() ? "" : " ", where.c_str());
  return kExitError;
}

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
  if (!first.empty() && first[0] == '-') return usage_error(io, "", "unknown option '" + first + "'");
  const Subcommand *sub = find_subcommand(first);
  if (sub == nullptr) return usage_error(io, "", "unknown subcommand '" + first + "'");

  std::vector<const Option *> accepted = accepted_options(*sub);
  Args args;
  bool options_done = false;
  for (int i = 2; i < argc; ++i) {
    std::string arg = argv[i];
    if (options_done || arg == "-" || arg.empty() || arg[0] != '-') {
      args.add_operand(arg);
      continue;
    }
    if (arg == "--") {
      options_done = true;
      continue;
    }
    if (arg == "-h" || arg == "--help") {
      print_subcommand_help(io.out, *sub);
      return kExitYes;
    }
    if (arg.compare(0, 2, "--") != 0) return usage_error(io, sub->name, "unknown option '" + arg + "'");
    std::size_t eq = arg.find('=');
    std::string name = arg.substr(2, eq == std::string::npos ? std::string::npos : eq - 2);
    const Option *option = nullptr;
    for (const Option *o : accepted)
      if (o->name == name) option = o;
    if (option == nullptr) return usage_error(io, sub->name, "unknown option '--" + name + "'");
    if (option->value == nullptr) {
      if (eq != std::string::npos)
        return usage_error(io, sub->name, "option '--" + name + "' takes no value");
      args.add_option(name, "");
    } else if (eq != std::string::npos) {
      args.add_option(name, arg.substr(eq + 1));
    } else if (i + 1 < argc) {
      args.add_option(name, argv[++i]);
    } else {
      return usage_error(io, sub->name, "option '--" + name + "' needs a value (" + option->value + ")");
    }
  }
  int n = static_cast<int>(args.operands().size());
  if (n < sub->min_operands || (sub->max_operands >= 0 && n > sub->max_operands)) {
    std::string what = sub->max_operands == 0 ? "takes no arguments" : "expects " + sub->operands;
    return usage_error(io, sub->name, what);
  }

  // The settings and the databases must be in place before the first library call, which the
  // subcommand makes.
  SimScope sim;
  if (sub->flags & kAsksLibrary) {
    std::string error;
    if (!use_databases(args, &error)) return usage_error(io, sub->name, error);
    if (!sim.apply(args, &error)) return usage_error(io, sub->name, error);
  }
  return sub->run(args, io);
}

}  // namespace rbac_tool
