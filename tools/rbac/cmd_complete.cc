// rbac complete: what may come next on a command line, for the bash and zsh completion scripts
// (tools/rbac/completion/).  The program itself answers, so the completions always match its
// subcommands and options and the databases it reads.
#include <strings.h>

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "db/embedded.h"
#include "tool.h"

namespace rbac_tool {
namespace {

constexpr const char *kFiles = "@files";  // the scripts complete file names for this line

std::vector<std::string> role_names() {
  std::vector<std::string> names;
  for (const CallerRole &r : list_every_role().roles) names.push_back(r.name);
  return names;
}

std::vector<std::string> or_none(std::optional<std::vector<std::string>> names) {
  return names ? std::move(*names) : std::vector<std::string>();
}

std::vector<std::string> candidates(Complete kind, const std::vector<std::string> &operands) {
  switch (kind) {
    case Complete::kNothing:
      break;
    case Complete::kFiles:
      return {kFiles};
    case Complete::kRoles:
      return role_names();
    case Complete::kCommands:
      return or_none(known_commands());
    case Complete::kOptionsOfCommand:
      if (operands.empty()) break;
      return or_none(known_options(looked_up_name(operands[0])));
    case Complete::kClasses:
      return or_none(known_classes());
    case Complete::kPropertiesOfClass:
      if (operands.empty()) break;
      return or_none(known_properties(operands[0]));
    case Complete::kSubcommands:
      return subcommand_names();
    case Complete::kSnmpFamilies:
      return or_none(known_families());
    case Complete::kSnmpObjectsOfFamily:
      if (operands.empty()) break;
      return or_none(known_nominators(operands[0]));
  }
  return {};
}

// The values of one option: by what it names, else files for a FILE, else nothing.
std::vector<std::string> option_values(const Option &o, const std::vector<std::string> &operands) {
  if (o.name == "role") return role_names();
  if (o.name == "class") return candidates(Complete::kClasses, operands);
  if (o.name == "option") return candidates(Complete::kOptionsOfCommand, operands);
  if (o.name == "mode") return {"read", "write", "both"};
  if (o.name == "color") return {"auto", "always", "never"};
  if (o.name == "area") return std::vector<std::string>(names::areas().begin(), names::areas().end());
  if (o.value && std::string(o.value) == "0|1") return {"0", "1"};
  if (o.value && std::string(o.value) == "FILE") return {kFiles};
  return {};
}

const Option *option_named(const std::vector<const Option *> &options, std::string_view word) {
  if (word.compare(0, 2, "--") != 0) return nullptr;
  for (const Option *o : options)
    if (word.substr(2) == o->name) return o;
  return nullptr;
}

// The value of --NAME on the line before word `at` ("--static FILE", "--static=FILE", or bash's
// "--static = FILE"), the last one given; none when absent.
std::optional<std::string> value_on_line(const std::vector<std::string> &words, std::size_t at,
                                         const std::string &name) {
  std::optional<std::string> found;
  std::string flag = "--" + name;
  for (std::size_t i = 2; i < at && i < words.size(); ++i) {
    if (words[i] == "--") break;
    if (words[i].compare(0, flag.size() + 1, flag + "=") == 0) {
      found = words[i].substr(flag.size() + 1);
    } else if (words[i] == flag && i + 1 < at) {
      std::size_t v = words[i + 1] == "=" && i + 2 < at ? i + 2 : i + 1;
      found = words[v];
      i = v;
    }
  }
  return found;
}

// Reads the names from the databases and groups the line names, as the subcommand will: a file
// that is not there (still being typed) is passed over.
void use_files_on_line(const std::vector<std::string> &words, std::size_t at) {
  std::optional<std::string> paths[2] = {value_on_line(words, at, "static"), value_on_line(words, at, "dynamic")};
  for (std::optional<std::string> &p : paths)
    if (p && not_a_regular_file(*p).has_value()) p.reset();
  for (std::optional<std::string> &p : paths) {
    mode_t type = 0;
    if (p && db::embedded::regular_file(p->c_str(), &type) != 0) p.reset();
  }
  if (paths[0] || paths[1])
    db::embedded::set_databases(paths[0] ? paths[0]->c_str() : nullptr, paths[1] ? paths[1]->c_str() : nullptr);
  std::optional<std::string> group = value_on_line(words, at, "group");
  std::string error;
  if (group && !installed_group_file()) install_group_file(*group, &error);  // unreadable: the system's
}

std::vector<std::string> complete(const std::vector<std::string> &words, std::size_t at) {
  std::string current = at < words.size() ? words[at] : "";
  if (at <= 1) {
    std::vector<std::string> all = subcommand_names();
    all.push_back("--help");
    all.push_back("--version");
    return all;
  }
  const Subcommand *sub = find_subcommand(words[1]);
  if (sub == nullptr) return {};
  std::vector<const Option *> options = accepted_options(*sub);
  use_files_on_line(words, at);

  // The operands before the word, with the options and their values passed over.
  std::vector<std::string> operands;
  bool ended = false;
  for (std::size_t i = 2; i < at && i < words.size(); ++i) {
    const std::string &w = words[i];
    if (!ended && w == "--") {
      ended = true;
    } else if (!ended && !w.empty() && w[0] == '-') {
      const Option *o = option_named(options, w);
      if (o && o->value && i + 1 < at) ++i;
      if (o && o->value && i + 1 < at && words[i] == "=") ++i;  // bash splits "--role=x" at the "="
    } else if (w != "=") {
      operands.push_back(w);
    }
  }

  const std::string &previous = words[at - 1];
  const Option *value_of = option_named(options, previous);
  if (previous == "=" && at >= 3) value_of = option_named(options, words[at - 2]);
  if (!ended && value_of && value_of->value) return option_values(*value_of, operands);
  if (!ended && !current.empty() && current[0] == '-') {
    std::size_t eq = current.find('=');
    if (eq != std::string::npos) {  // "--role=zo" as one word (zsh)
      const Option *o = option_named(options, current.substr(0, eq));
      std::vector<std::string> values;
      if (o && o->value)
        for (const std::string &v : option_values(*o, operands))
          values.push_back(v == kFiles ? v : current.substr(0, eq + 1) + v);
      return values;
    }
    std::vector<std::string> names;
    for (const Option *o : options) names.push_back("--" + o->name);
    names.push_back("--help");
    return names;
  }
  if (sub->max_operands >= 0 && static_cast<int>(operands.size()) >= sub->max_operands) return {};
  return candidates(operands.empty() ? sub->first_operand : sub->later_operands, operands);
}

int run_complete(const Args &args, Io &io) {
  const std::vector<std::string> &given = args.operands();
  const std::string &index = given[0];
  if (index.empty() || index.size() > 4 || index.find_first_not_of("0123456789") != std::string::npos)
    return usage_error(io, "CWORD is the number of the word to complete, not " + quote(index));
  std::size_t at = std::strtoul(index.c_str(), nullptr, 10);
  std::vector<std::string> words(given.begin() + 1, given.end());
  std::string current = at < words.size() ? words[at] : "";
  if (current == "=") current.clear();  // bash's word for the cursor right after "--role="
  // An empty name (a command's row without option) is no candidate: the shell would offer a blank.
  for (const std::string &c : complete(words, at))
    if (!c.empty() && (c == kFiles || c.compare(0, current.size(), current) == 0))
      std::fprintf(io.out, "%s\n", c.c_str());
  return kExitYes;
}

const Registration kComplete({
    "complete",
    "CWORD WORD...",
    "print what may come next on a command line (for shell completion)",
    "Prints, one per line, what may stand as word number CWORD (the program's name is\n"
    "word 0) of the command line WORD...: subcommands, options, and the names the\n"
    "databases hold (roles, commands and their options, classes and their properties,\n"
    "SNMP families and their objects, functional areas), read from the files that\n"
    "--static, --dynamic and --group on the line name.  A line \"@files\" asks for file names.  The completion scripts\n"
    "for bash and zsh call it; give the words after '--'.",
    {},
    0,
    1,
    -1,
    "0 always, 2 a malformed CWORD.",
    run_complete,
});

}  // namespace
}  // namespace rbac_tool
