// rbac test: a decision table run against the library.  Each case names a caller, a question, the
// platform's settings and the answer expected; each is asked as check, snmp and class ask, with
// the library's trace on, so that a failing case is shown with the explanation of its answer and
// the rows no case read are named by their ROWIDs.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "authz/authz.h"
#include "db/db.h"
#include "rbac.h"
#include "tool.h"

namespace rbac_tool {
namespace {

// ---- The cases file ------------------------------------------------------------------------------

enum class Kind { kCommand, kSnmp, kClass };

// What one name of a row names: one name, every name of its kind the databases hold (*), each
// name of a set ({a,b}), or, for a command, every command of a functional area (@AREA).  A row
// whose names are not all plain names stands for one question per combination.
struct Names {
  // The default, kName with an empty list, also stands for a position the row leaves out, such as
  // the option of 'check COMMAND'. expand therefore takes a missing position for a plain one, and
  // whether it was given has to be read from the case itself, for instance from question.option.
  enum class Form { kName, kEvery, kSet, kArea };
  Form form = Form::kName;
  std::vector<std::string> names;  // kSet: each name
  unsigned area = 0;               // kArea: 1 to 11
};

// Begins as one parsed row; expand copies it into one Case for each question the row stands for,
// so settings and expected answer travel along. kind tells which of the question fields count, and
// the others keep their defaults. In a row with patterns the plain fields, such as family, hold
// the pattern's text until expand puts a real name there.
struct Case {
  int line = 0;
  std::string text;  // the line as written, blanks at its ends trimmed
  std::string role;  // "-": no role; "remotedomain": the remote-domain caller
  Kind kind = Kind::kCommand;
  Question question;   // kCommand
  std::string family;  // kSnmp
  unsigned nominator = 0;
  int shortcut = 0, chassis = 0, chassis_objects = 0;
  std::string class_name;  // kClass
  std::optional<std::string> property;
  unsigned mode = 1;  // kSnmp, kClass
  // Kept as an Args so that the row's settings can be looked up with has and value, just as
  // command-line options are, and handed to with_sim_settings whole.
  Args settings;
  std::optional<std::string> want_answer, want_reason;
  bool negated = false;  // "not ...": any answer but the one stated passes

  // The row's names as written; each expanded question has plain names only.
  Names role_names, command_names, option_names, family_names, nominator_names, class_names, property_names;
  std::vector<std::string> fields;  // the row's fields, trimmed
  bool expanded = false;            // one question of a row that stands for many
  std::string row_text;             // expanded: the row as written
  bool no_question = false;         // a row that stands for no question at all
};

// A text of blanks alone gives an empty string. The carriage return is in the set so that a file
// with CRLF line ends reads the same as one with bare newlines.
std::string trimmed(const std::string &text) {
  std::size_t a = text.find_first_not_of(" \t\r");
  if (a == std::string::npos) return "";
  std::size_t b = text.find_last_not_of(" \t\r");
  return text.substr(a, b - a + 1);
}

const char *const kAnswers[] = {"yes", "yes-with-privilege", "no", "error"};

// Compares against the library's own reason names up to kCount, so a reason added to the
// enumeration before kCount is accepted in a cases file without a change here.
bool is_reason_name(const std::string &word) {
  for (int i = 0; i < static_cast<int>(trace::Reason::kCount); ++i)
    if (word == trace::reason_name(static_cast<trace::Reason>(i))) return true;
  return false;
}

// The line split at each '|' outside double quotes; false for a quote left open.
bool split_fields(const std::string &line, std::vector<std::string> *fields) {
  // Starts with one empty field for characters to be appended to, so a line without a bar gives
  // one field and "a|" gives two, the second one empty.
  fields->assign(1, "");
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    // Inside quotes a backslash and the character after it are copied as a pair, so \" does not
    // close the quote. The backslash stays in the field because words_of reads the field again and
    // undoes the escape there.
    if (quoted && c == '\\' && i + 1 < line.size()) {
      fields->back() += c;
      fields->back() += line[++i];
      continue;
    }
    if (c == '"') quoted = !quoted;
    if (c == '|' && !quoted)
      fields->emplace_back();
    else
      fields->back() += c;
  }
  return !quoted;
}

// The words of one field: blanks between words; a word in double quotes may hold anything, with
// \" and \\ for a quote and a backslash, and may be empty ("").  *quoted, when given, tells for
// each word whether it was quoted (a quoted word is always a plain name).
std::vector<std::string> words_of(const std::string &field, std::vector<bool> *quoted = nullptr) {
  std::vector<std::string> words;
  if (quoted != nullptr) quoted->clear();
  std::size_t i = 0;
  while (i < field.size()) {
    if (field[i] == ' ' || field[i] == '\t') {
      ++i;
      continue;
    }
    std::string word;
    // Recorded before the word is read, one flag for each word, so both vectors keep the same
    // length and order. Without the flags a quoted "*" could not be told from the pattern * once
    // its quotes are gone.
    if (quoted != nullptr) quoted->push_back(field[i] == '"');
    if (field[i] == '"') {
      for (++i; i < field.size() && field[i] != '"'; ++i) {
        // Steps over the backslash and takes the next character as it is, so \" adds a quote to
        // the word instead of ending it.
        if (field[i] == '\\' && i + 1 < field.size()) ++i;
        word += field[i];
      }
      ++i;
    } else {
      while (i < field.size() && field[i] != ' ' && field[i] != '\t') word += field[i++];
    }
    // The word is added even when it is empty: that is how "" becomes an empty name. An unquoted
    // word has at least one character, since blanks were skipped above.
    words.push_back(std::move(word));
  }
  return words;
}

// Leaves *out untouched when it returns false. Digits are checked first because strtoul would take
// a sign or leading blanks, and the UINT_MAX test refuses a number that the cast to unsigned would
// cut short. Leading zeros are accepted: "007" gives 7.
bool parse_nominator(const std::string &text, unsigned *out) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
  errno = 0;
  unsigned long v = std::strtoul(text.c_str(), nullptr, 10);
  if (errno != 0 || v > UINT_MAX) return false;
  *out = static_cast<unsigned>(v);
  return true;
}

// Whether an unquoted word names more than one thing: *, {a,b}, and for a command @AREA.
bool is_pattern(const std::string &word, bool quoted, bool command = false) {
  // The empty test has to come first, as front and back need at least one character. The @ form
  // counts in a command's place alone, so @x as an option or a role is a plain name.
  if (quoted || word.empty()) return false;
  return word == "*" || (word.front() == '{' && word.back() == '}') || (command && word.front() == '@');
}

// The names one word names; false with *error for an empty set member or an unknown area.
bool names_of(const std::string &word, bool quoted, bool command, Names *out, std::string *error) {
  *out = Names{};
  // A word that is no pattern is taken as written, and so is a quoted one: "*" in quotes names
  // something called *.
  if (!is_pattern(word, quoted, command)) {
    out->names = {word};
    return true;
  }
  if (word == "*") {
    // names stays empty here: the list comes from the catalog later, in expand, so parsing a row
    // needs no database.
    out->form = Names::Form::kEvery;
    return true;
  }
  if (word.front() == '@') {
    std::optional<unsigned> area = parse_area(word.substr(1));
    // Area 0 is refused together with names parse_area does not know, as the areas a row may name
    // run from 1 to 11.
    if (!area || *area == 0) {
      std::vector<std::string> known;
      for (const char *a : names::areas()) known.push_back(a);
      *error = unknown_name("functional area", word.substr(1), known) + "; an area is 1 to 11 or its name";
      return false;
    }
    out->form = Names::Form::kArea;
    out->area = *area;
    return true;
  }
  out->form = Names::Form::kSet;
  // Drops the braces and cuts at each comma. An empty piece is refused, which covers {}, {a,,b}
  // and {a,}. A name given twice is kept twice, so {a,a} asks the same question two times.
  std::string inside = word.substr(1, word.size() - 2);
  std::size_t start = 0;
  while (true) {
    std::size_t comma = inside.find(',', start);
    std::string name = inside.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    if (name.empty()) {
      *error = "a set is names between commas, without blanks: {auditor,zoneadmin} (not " + quote(word) + ")";
      return false;
    }
    out->names.push_back(name);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return true;
}

// Checks the number of words first, then the names, and fills in the Question last. The entry
// decides which library call is made: check with one name gives kNoOption, with two kOption,
// check-any gives kAny and check-char kOptChar. For a pattern, q.command and q.option hold its
// text until expand replaces them.
bool parse_command_question(const std::vector<std::string> &w, const std::vector<bool> &quoted, Case *c,
                            std::string *error) {
  const std::string &kind = w[0];
  std::size_t n = w.size();
  c->kind = Kind::kCommand;
  Question &q = c->question;
  // The order of the tests guards the indexing: w[2] is looked at just after n has proved to be 3.
  // A pattern passes whatever its length, so {a,b} gets through here although it has five
  // characters.
  if (n < 2 || (kind == "check" && n > 3) || (kind == "check-any" && n != 2) ||
      (kind == "check-char" && (n != 3 || (w[2].size() != 1 && !is_pattern(w[2], quoted[2]))))) {
    *error = "a command question is 'check COMMAND [OPTION]', 'check-any COMMAND' or 'check-char COMMAND C'";
    return false;
  }
  if (!names_of(w[1], quoted[1], true, &c->command_names, error)) return false;
  if (n == 3 && !names_of(w[2], quoted[2], false, &c->option_names, error)) return false;
  // The members of a set are held to one character here, so {a,bc} is refused because of bc. For *
  // the list is still empty and the loop does nothing; expand then keeps the one-character options
  // out of the command's list.
  if (kind == "check-char")
    for (const std::string &o : c->option_names.names)
      if (o.size() != 1) {
        *error = "check-char takes one-character options, not " + quote(o);
        return false;
      }
  q.command = w[1];
  if (kind == "check-any") {
    q.entry = Entry::kAny;
  } else if (kind == "check-char") {
    q.entry = Entry::kOptChar;
    q.option = w[2];
  } else if (n == 3) {
    q.entry = Entry::kOption;
    q.option = w[2];
  } else {
    q.entry = Entry::kNoOption;
  }
  return true;
}

// Mode and object number are read before the shape is judged, each behind its own length test, so
// one usage message covers a short row, a bad number and a bad mode. The remaining words are flags
// in no fixed order, and repeating one has no further effect.
bool parse_snmp_question(const std::vector<std::string> &w, const std::vector<bool> &quoted, Case *c,
                         std::string *error) {
  std::size_t n = w.size();
  c->kind = Kind::kSnmp;
  std::optional<unsigned> mode = n >= 4 ? parse_mode(w[3]) : std::nullopt;
  bool nominators = n >= 3 && names_of(w[2], quoted[2], false, &c->nominator_names, error);
  // Each member of a set has to be a number. c->nominator is left at the last one read, which
  // counts for a plain name; for a set or * expand writes it anew in each question.
  if (nominators)
    for (const std::string &v : c->nominator_names.names) nominators = nominators && parse_nominator(v, &c->nominator);
  // Mode 3 is both, which a class question may ask; an SNMP object is asked for reading or for
  // writing, so it is refused here.
  if (n < 4 || !nominators || !mode || *mode == 3) {
    *error = "an SNMP question is 'snmp FAMILY NOMINATOR read|write [chassis] [chassis-objects] [shortcut]'";
    return false;
  }
  if (!names_of(w[1], quoted[1], false, &c->family_names, error)) return false;
  c->family = w[1];
  c->mode = *mode;
  for (std::size_t i = 4; i < n; ++i) {
    if (w[i] == "chassis")
      c->chassis = 1;
    else if (w[i] == "chassis-objects")
      c->chassis_objects = 1;
    else if (w[i] == "shortcut")
      c->shortcut = 1;
    else {
      *error = "an SNMP question takes chassis, chassis-objects and shortcut, not " + quote(w[i]);
      return false;
    }
  }
  return true;
}

bool parse_class_question(const std::vector<std::string> &w, const std::vector<bool> &quoted, Case *c,
                          std::string *error) {
  std::size_t n = w.size();
  c->kind = Kind::kClass;
  // The mode is the last word, so its position depends on whether a property is given: 'class C
  // read' has it at index 2, 'class C P read' at index 3.
  std::optional<unsigned> mode = n >= 3 ? parse_mode(w[n - 1]) : std::nullopt;
  if (n < 3 || n > 4 || !mode) {
    *error = "a class question is 'class CLASS [PROPERTY] read|write|both'";
    return false;
  }
  if (!names_of(w[1], quoted[1], false, &c->class_names, error)) return false;
  if (n == 4 && !names_of(w[2], quoted[2], false, &c->property_names, error)) return false;
  c->class_name = w[1];
  // Left unset when the row names no property. That differs from a property written as "", which
  // is set and empty, and ask_class passes the two to the library differently.
  if (n == 4) c->property = w[2];
  c->mode = *mode;
  return true;
}

bool parse_question(const std::vector<std::string> &w, const std::vector<bool> &quoted, Case *c,
                    std::string *error) {
  // Guards w[0] below: a question field of blanks alone gives no words.
  if (w.empty()) {
    *error = "no question";
    return false;
  }
  const std::string &kind = w[0];
  if (kind == "check" || kind == "check-any" || kind == "check-char")
    return parse_command_question(w, quoted, c, error);
  if (kind == "snmp") return parse_snmp_question(w, quoted, c, error);
  if (kind == "class") return parse_class_question(w, quoted, c, error);
  *error = "a question begins with check, check-any, check-char, snmp or class, not " + quote(kind);
  return false;
}

// Each word is matched against the options the simulator offers, so a new simulator option works
// here at once. role is left out of both the search and the suggestions, because the caller is
// named by the row's first field.
bool parse_settings(const std::vector<std::string> &w, Case *c, std::string *error) {
  for (const std::string &word : w) {
    // Without '=' find gives npos, and substr then takes the whole word as the name. The word is
    // cut at the first '=', so a value may hold more of them: a=b=c is the setting a with the
    // value b=c.
    std::size_t eq = word.find('=');
    std::string name = word.substr(0, eq);
    const Option *found = nullptr;
    for (const Option &o : sim_options())
      if (o.name == name && name != "role") found = &o;
    if (found == nullptr) {
      std::vector<std::string> names;
      for (const Option &o : sim_options())
        if (o.name != "role") names.push_back(o.name);
      *error = unknown_name("setting", name, names);
      return false;
    }
    // Compares two yes-or-no facts: whether the option takes a value and whether the word has an
    // '='. vf alone and svcexec=1 are both refused, while vf= passes with an empty value.
    if ((found->value != nullptr) != (eq != std::string::npos)) {
      *error = found->value ? "setting " + quote(name) + " needs a value (" + name + "=" + found->value + ")"
                            : "setting " + quote(name) + " takes no value";
      return false;
    }
    c->settings.add_option(name, eq == std::string::npos ? std::string() : word.substr(eq + 1));
  }
  return true;
}

// Reads up to three parts in a fixed order: not, an answer, a reason. 'no context-refused' sets
// both expectations and 'context-refused' the reason alone. A word left over is an error, and so
// is not standing by itself, since at least one of the two has to be set for expected_text to have
// something to print.
bool parse_expected(const std::vector<std::string> &w, Case *c, std::string *error) {
  std::size_t i = 0;
  if (i < w.size() && w[i] == "not") {
    c->negated = true;
    ++i;
  }
  if (i < w.size() && std::find(std::begin(kAnswers), std::end(kAnswers), w[i]) != std::end(kAnswers))
    c->want_answer = w[i++];
  if (i < w.size() && is_reason_name(w[i])) c->want_reason = w[i++];
  if (i != w.size() || (!c->want_answer && !c->want_reason)) {
    *error = "the expected answer is yes, yes-with-privilege, no or error, and/or a reason name (" +
             std::string(i < w.size() ? "not " + quote(w[i]) : "none given") + ")";
    return false;
  }
  return true;
}

// One line: ROLE | QUESTION | [SETTINGS |] EXPECTED.  False with *error for a malformed line.
bool parse_case(const std::string &line, Case *c, std::string *error) {
  std::vector<std::string> fields;
  if (!split_fields(line, &fields)) {
    *error = "a double quote is not closed";
    return false;
  }
  if (fields.size() != 3 && fields.size() != 4) {
    *error = "a case is ROLE | QUESTION | [SETTINGS |] EXPECTED";
    return false;
  }
  std::vector<bool> quoted;
  std::vector<std::string> role = words_of(fields[0], &quoted);
  if (role.size() != 1) {
    *error = !role.empty() && role[0].front() == '{' && !quoted[0]
                 ? "a set of roles is written without blanks: {auditor,zoneadmin}"
                 : "the role is one word (a role, remotedomain, - for no role, * or {a,b})";
    return false;
  }
  if (!names_of(role[0], quoted[0], false, &c->role_names, error)) return false;
  c->role = role[0];
  // Kept so that expand can repeat the settings and the expected answer as written when it spells
  // out each question of the row.
  for (const std::string &f : fields) c->fields.push_back(trimmed(f));
  // words_of refills quoted, so the flags of the role have to be used before this call; from here
  // on they describe the words of the question.
  std::vector<std::string> question = words_of(fields[1], &quoted);
  // Stops at the first part that fails, so *error tells of the leftmost problem. With three fields
  // there are no settings, and fields.back() is the third field; with four it is the fourth.
  return parse_question(question, quoted, c, error) &&
         (fields.size() == 3 || parse_settings(words_of(fields[2]), c, error)) &&
         parse_expected(words_of(fields.back()), c, error);
}

// ---- The names the databases hold ------------------------------------------------------------------

// The names the cases may name, read once from the databases the tool is pointed at.  A list that
// cannot be read is none: its names are then neither expanded (the row cannot be run) nor checked
// (the library's answer stands).
class Catalog {
 public:
  // The list is read on the first call, and roles_read_ is set before the attempt, so a listing
  // that failed is not tried again for each case. roles_ then stays without a value, which the
  // callers take as "cannot be checked".
  const std::optional<std::vector<std::string>> &roles() {
    if (!roles_read_) {
      roles_read_ = true;
      RoleListing listing = list_every_role();
      if (listing.result == RBAC_OK) {
        roles_.emplace();
        for (const CallerRole &r : listing.roles) roles_->push_back(r.name);
      }
    }
    return roles_;
  }
  const std::optional<std::vector<std::string>> &commands() { return once(commands_, known_commands); }
  const std::optional<std::vector<std::string>> &classes() { return once(classes_, known_classes); }
  const std::optional<std::vector<std::string>> &families() { return once(families_, known_families); }
  const std::optional<std::vector<std::string>> &options(const std::string &command) {
    return of(options_, command, known_options);
  }
  const std::optional<std::vector<std::string>> &properties(const std::string &class_name) {
    return of(properties_, class_name, known_properties);
  }
  const std::optional<std::vector<std::string>> &nominators(const std::string &family) {
    return of(nominators_, family, family_nominators);
  }
  // The same cache as of(), keyed by the area's number. The reference returned stays valid while
  // further areas are added, because a std::map does not move its elements.
  const std::optional<std::vector<std::string>> &area(unsigned area) {
    auto it = areas_.find(area);
    if (it == areas_.end()) it = areas_.emplace(area, known_commands_of_area(area)).first;
    return it->second;
  }

 private:
  using List = std::optional<std::vector<std::string>>;
  // Two levels of optional carry two facts: an empty slot has not been read yet, and a slot
  // holding an empty List was read and could not be listed. The second is remembered too, so a
  // failed read is not repeated.
  const List &once(std::optional<List> &slot, List (*read)()) {
    if (!slot) slot = read();
    return *slot;
  }
  // Caches one list for each key, failures included. Callers hold the returned reference while
  // they look up other keys, which works because inserting into a std::map leaves existing
  // elements in place.
  const List &of(std::map<std::string, List> &cache, const std::string &key, List (*read)(const std::string &)) {
    auto it = cache.find(key);
    if (it == cache.end()) it = cache.emplace(key, read(key)).first;
    return it->second;
  }
  bool roles_read_ = false;
  List roles_;
  std::optional<List> commands_, classes_, families_;
  std::map<std::string, List> options_, properties_, nominators_;
  std::map<unsigned, List> areas_;
};

bool contains(const std::vector<std::string> &list, const std::string &name) {
  return std::find(list.begin(), list.end(), name) != list.end();
}

// The reasons the library gives for a name the databases lack.  A case that expects one of them
// states that its name is absent, and is not held to name what the databases hold.
bool is_absence_reason(const std::string &reason) {
  for (trace::Reason r : {trace::Reason::kNoRow, trace::Reason::kNoGroup, trace::Reason::kNoRoleColumn,
                          trace::Reason::kBadRoleName})
    if (reason == trace::reason_name(r)) return true;
  return false;
}

// Whether the case asks as a caller whose role the databases need not hold: no role, the
// remote-domain caller, a service execution, or a ROLE_ID that makes the caller remote.
bool caller_needs_no_role(const Case &c) {
  if (c.role == "-" || c.role == remote_domain_caller().name || c.settings.has("svcexec")) return true;
  // A role-id setting exempts the case just when it names a remote domain; with another value the
  // row's role is still held to be one the databases have.
  const std::string *id = c.settings.value("role-id");
  return id != nullptr && authz::is_remote_domain_name(id->c_str());
}

// "\"zone-define\" has no option \"--renam\" (did you mean \"--rename\"?)"
std::string lacks(const std::string &owner, const std::string &kind, const std::string &name,
                  const std::vector<std::string> &known) {
  // An empty entry stands for a row without an option or a property; it is left out so that it
  // cannot turn up as a suggestion.
  std::vector<std::string> named;
  for (const std::string &k : known)
    if (!k.empty()) named.push_back(k);
  std::string text = owner + " has no " + kind + " " + quote(name);
  std::vector<std::string> near = nearest_names(name, named);
  if (!near.empty()) {
    text += " (did you mean ";
    // Picks the separator by position: nothing before the first name, " or " before the last, a
    // comma between the others. Three names read as a, b or c, and two as a or b.
    for (std::size_t i = 0; i < near.size(); ++i) text += (i == 0 ? "" : i + 1 == near.size() ? " or " : ", ") + quote(near[i]);
    text += "?)";
  }
  return text;
}

// What the case names that the databases do not hold, one message each; none for a case that
// expects the reason of an absent name.
std::vector<std::string> unknown_names(const Case &c, Catalog &catalog) {
  std::vector<std::string> unknown;
  // With not, the case says the reason should be a different one, which states no absence, so its
  // names are checked like those of other cases.
  if (!c.negated && c.want_reason && is_absence_reason(*c.want_reason)) return unknown;
  if (!caller_needs_no_role(c))
    if (const auto &roles = catalog.roles(); roles && !contains(*roles, c.role))
      unknown.push_back(unknown_name("role", c.role, *roles));
  switch (c.kind) {
    case Kind::kCommand: {
      // The list is searched under looked_up_name, the same form expand uses to fetch a command's
      // options, so both agree on which command is meant.
      std::string name = looked_up_name(c.question.command);
      const auto &commands = catalog.commands();
      if (!commands) break;
      if (!contains(*commands, name)) {
        unknown.push_back(unknown_name("command", name, *commands));
        // An unknown command ends the check here, since a second message about its option would
        // add nothing. The SNMP and class branches do the same for an unknown family or class.
        break;
      }
      const char *option = c.question.permission_option();
      if (option == nullptr) break;
      if (const auto &options = catalog.options(name); options && !contains(*options, option))
        unknown.push_back(lacks(quote(name), "option", option, *options));
      break;
    }
    case Kind::kSnmp: {
      const auto &families = catalog.families();
      if (!families) break;
      if (!contains(*families, c.family)) {
        unknown.push_back(unknown_name("SNMP family", c.family, *families));
        break;
      }
      const auto &nominators = catalog.nominators(c.family);
      // An empty entry in the list is a row without a number, which serves the whole family, so
      // any number is then accepted. Otherwise the number has to be in the list, compared as
      // decimal text.
      if (!nominators || contains(*nominators, "") || contains(*nominators, std::to_string(c.nominator))) break;
      std::string listed;
      for (const std::string &n : *nominators) listed += (listed.empty() ? "" : ", ") + n;
      unknown.push_back("SNMP family " + quote(c.family) + " has no object " + std::to_string(c.nominator) +
                        " (its objects: " + listed + ")");
      break;
    }
    case Kind::kClass: {
      const auto &classes = catalog.classes();
      if (!classes) break;
      if (!contains(*classes, c.class_name)) {
        unknown.push_back(unknown_name("class", c.class_name, *classes));
        break;
      }
      if (!c.property) break;
      if (const auto &properties = catalog.properties(c.class_name); properties && !contains(*properties, *c.property))
        unknown.push_back(lacks("class " + quote(c.class_name), "property", *c.property, *properties));
      break;
    }
  }
  return unknown;
}

// ---- Rows that stand for many questions -------------------------------------------------------------

std::string unaligned(const std::string &text);

// A name as a case writes it: in double quotes when it would not read back as the same plain name.
std::string case_word(const std::string &name) {
  // is_pattern is asked as if the name stood in a command's place, so a leading @ is quoted
  // everywhere. That is stricter than a role or an option needs, but one rule then fits every
  // position.
  bool plain = !name.empty() && !is_pattern(name, false, true) && name != "not";
  for (char ch : name) plain = plain && ch != ' ' && ch != '\t' && ch != '|' && ch != '"' && ch != '#' && ch != '\\';
  if (plain) return name;
  std::string out = "\"";
  // The reverse of what words_of does: a"b is written "a\"b" and reads back as a"b.
  for (char ch : name) {
    if (ch == '"' || ch == '\\') out += '\\';
    out += ch;
  }
  return out + "\"";
}

// The question of a case with plain names, as a row would write it.
std::string question_text(const Case &c) {
  // Builds the text from the plain fields and not from the row, since a row with patterns names no
  // single question. The parts come in the order the parsers expect, so the result can be pasted
  // into a cases file as a question.
  std::string text;
  switch (c.kind) {
    case Kind::kCommand:
      text = std::string(c.question.entry == Entry::kAny       ? "check-any"
                         : c.question.entry == Entry::kOptChar ? "check-char"
                                                               : "check") +
             " " + case_word(c.question.command);
      if (c.question.option) text += " " + case_word(*c.question.option);
      return text;
    case Kind::kSnmp:
      // Mode 1 is read, and what remains is write, because parse_snmp_question refuses the third
      // mode.
      text = "snmp " + case_word(c.family) + " " + std::to_string(c.nominator) + (c.mode == 1 ? " read" : " write");
      if (c.chassis) text += " chassis";
      if (c.chassis_objects) text += " chassis-objects";
      if (c.shortcut) text += " shortcut";
      return text;
    case Kind::kClass:
      text = "class " + case_word(c.class_name);
      if (c.property) text += " " + case_word(*c.property);
      return text + (c.mode == 1 ? " read" : c.mode == 2 ? " write" : " both");
  }
  return text;
}

// The names one position stands for: the name, the set, or every name `every` lists; false with
// *error when that list cannot be read.
bool each_name(const Names &n, const std::optional<std::vector<std::string>> *every, const std::string &what,
               std::vector<std::string> *out, std::string *error) {
  // A name or a set comes from the row itself, so it works even when the databases cannot be
  // listed. Whether the names exist is checked later, by unknown_names.
  if (n.form == Names::Form::kName || n.form == Names::Form::kSet) {
    *out = n.names;
    return true;
  }
  // The pointer may be null, and the list it points to may be without a value; both mean there is
  // nothing to expand from. An empty list is not an error: it gives no names, and the row may end
  // up standing for no question.
  if (every == nullptr || !*every) {
    *error = "the " + what + " cannot be listed from the databases";
    return false;
  }
  *out = **every;
  return true;
}

// The SNMP objects a family's rows ask: each nominator they list, and for a row without one (which
// serves every nominator) the first number no other row of the family lists.  A nominator that is
// no number cannot be asked (lint reports such rows).
std::vector<std::string> nominators_to_ask(const std::vector<std::string> &listed) {
  std::vector<std::string> out;
  for (const std::string &n : listed) {
    unsigned number = 0;
    if (!n.empty()) {
      if (parse_nominator(n, &number)) out.push_back(n);
      continue;
    }
    // Searches the whole list, including entries that come later, for the lowest number not taken,
    // so that the question falls to the row without a number. For the entries "", "0" and "1" the
    // result is 2, 0, 1.
    unsigned free = 0;
    while (contains(listed, std::to_string(free))) ++free;
    out.push_back(std::to_string(free));
  }
  return out;
}

// The questions `row` stands for, each a case with plain names, in the order role, command (or
// family, class), option (or nominator, property); the row itself when its names are all plain.
// False with *error when a list of names cannot be read.
bool expand(const Case &row, Catalog &catalog, std::vector<Case> *out, std::string *error) {
  // All seven positions are tested whatever the row's kind. Those the kind does not use keep the
  // default form, which is plain, so they cannot make a row look like a pattern.
  const Names *all[] = {&row.role_names,      &row.command_names, &row.option_names,   &row.family_names,
                        &row.nominator_names, &row.class_names,   &row.property_names};
  bool plain = true;
  for (const Names *n : all) plain = plain && n->form == Names::Form::kName;
  if (plain) {
    // The row goes in unchanged, with expanded still false, so reports show it as an ordinary case
    // and not as a group of questions.
    out->push_back(row);
    return true;
  }
  std::vector<std::string> roles;
  if (!each_name(row.role_names, &catalog.roles(), "roles", &roles, error)) return false;
  // Each first name with the second names it stands for.
  std::vector<std::pair<std::string, std::vector<std::optional<std::string>>>> pairs;
  // Resolves the option, object or property of one first name. A position the row leaves out gives
  // a single entry without a value, so the loops below still make one question for it; an empty
  // list gives none. every points at a list the caller has already filtered.
  auto second = [&](const Names &n, bool given, const std::optional<std::vector<std::string>> *every,
                    const std::string &what, std::vector<std::optional<std::string>> *names) {
    if (!given) {
      names->push_back(std::nullopt);
      return true;
    }
    std::vector<std::string> list;
    if (!each_name(n, every, what, &list, error)) return false;
    for (std::string &l : list) names->push_back(std::move(l));
    return true;
  };
  switch (row.kind) {
    case Kind::kCommand: {
      std::vector<std::string> commands;
      // Both branches point into the catalog, whose lists stay where they are while the loop below
      // asks it for options.
      const auto *every = row.command_names.form == Names::Form::kArea ? &catalog.area(row.command_names.area)
                                                                       : &catalog.commands();
      if (!each_name(row.command_names, every, "commands", &commands, error)) return false;
      for (const std::string &command : commands) {
        // Has no value unless the command's options could be read, so that each_name reports the
        // failure for *. The empty name, a row without an option, is dropped, and for check-char
        // so is each option longer than one character.
        std::optional<std::vector<std::string>> options;
        if (const auto &known = catalog.options(looked_up_name(command))) {
          options.emplace();
          for (const std::string &o : *known)
            if (!o.empty() && (row.question.entry != Entry::kOptChar || o.size() == 1)) options->push_back(o);
        }
        std::vector<std::optional<std::string>> names;
        if (!second(row.option_names, row.question.option.has_value(), &options, "options of " + quote(command), &names))
          return false;
        pairs.push_back({command, std::move(names)});
      }
      break;
    }
    case Kind::kSnmp: {
      std::vector<std::string> families;
      if (!each_name(row.family_names, &catalog.families(), "SNMP families", &families, error)) return false;
      for (const std::string &family : families) {
        std::optional<std::vector<std::string>> objects;
        // The numbers to ask are not simply the listed ones: nominators_to_ask replaces an empty
        // entry by a free number and drops text that is no number. If the family cannot be read,
        // objects stays without a value and * fails.
        if (const auto &listed = catalog.nominators(family)) objects = nominators_to_ask(*listed);
        std::vector<std::optional<std::string>> names;
        if (!second(row.nominator_names, true, &objects, "objects of " + quote(family), &names)) return false;
        pairs.push_back({family, std::move(names)});
      }
      break;
    }
    case Kind::kClass: {
      std::vector<std::string> classes;
      if (!each_name(row.class_names, &catalog.classes(), "classes", &classes, error)) return false;
      for (const std::string &cls : classes) {
        std::optional<std::vector<std::string>> properties;
        // Filtered like the options of a command: no value when the class cannot be read, and the
        // empty name left out.
        if (const auto &known = catalog.properties(cls)) {
          properties.emplace();
          for (const std::string &p : *known)
            if (!p.empty()) properties->push_back(p);
        }
        std::vector<std::optional<std::string>> names;
        if (!second(row.property_names, row.property.has_value(), &properties, "properties of " + quote(cls), &names))
          return false;
        pairs.push_back({cls, std::move(names)});
      }
      break;
    }
  }
  // Fields 0 and 1 are the role and the question, which are written anew for each question. For a
  // row with settings vf=1 and the expected answer no, rest becomes " | vf=1 | no".
  std::string rest;  // the settings and the expected answer, as written
  for (std::size_t i = 2; i < row.fields.size(); ++i) rest += " | " + row.fields[i];
  // out already holds the questions of earlier rows, so comparing with this size is what tells
  // whether the present row added any.
  std::size_t before = out->size();
  // One question for each role with each pair of names. Two roles with one command of three
  // options and another of one make 2 * (3 + 1) = 8 questions, those of the first role first.
  for (const std::string &role : roles)
    for (const auto &[first, seconds] : pairs)
      for (const std::optional<std::string> &second_name : seconds) {
        Case c = row;
        c.role = role;
        c.expanded = true;
        c.row_text = row.text;
        switch (c.kind) {
          case Kind::kCommand:
            c.question.command = first;
            c.question.option = second_name;
            break;
          case Kind::kSnmp:
            c.family = first;
            // The result needs no check: the names come from a set the parser has already read as
            // numbers, or from nominators_to_ask, which keeps numbers alone. An SNMP row has its
            // object given, so the default "0" is not reached.
            parse_nominator(second_name.value_or("0"), &c.nominator);
            break;
          case Kind::kClass:
            c.class_name = first;
            c.property = second_name;
            break;
        }
        c.text = unaligned(case_word(role) + " | " + question_text(c) + rest);
        out->push_back(std::move(c));
      }
  // A pattern that matches nothing still yields one marked case, so the row shows up as a failure
  // instead of vanishing from the report. run_test depends on this as well, since it reads
  // cases.back() after each expansion.
  if (out->size() == before) {
    Case c = row;
    c.expanded = true;
    c.no_question = true;
    c.row_text = row.text;
    out->push_back(std::move(c));
  }
  return true;
}

// ---- Asking ----------------------------------------------------------------------------------------

struct Outcome {
  // What one question gave, in a form shared by the three kinds, so that judging, reporting and
  // coverage need not know which was asked. The traces are shared with the step answers they come
  // from and stay alive after those are gone, as touch reads them later.
  std::string answer, reason;
  std::vector<std::string> explanation;                  // the answer told from the trace
  std::vector<std::shared_ptr<const KeptTrace>> traces;  // the library's records of each call
};

// A newline at the end adds no empty last line, but empty lines in between are kept: "a\n\nb\n"
// gives a, an empty line and b.
std::vector<std::string> lines_of(const std::string &text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t nl = text.find('\n', start);
    lines.push_back(text.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  return lines;
}

// Asks the library and then has explain work out the reason from the answer. A yes is split in
// two: yes-with-privilege when elevates finds that the call raises privileges, else yes. The other
// verdicts keep their usual names, so the answers are the words listed in kAnswers.
Outcome ask_command(const Question &q) {
  Outcome o;
  LibraryAnswer a = ask_library(q);
  Explanation e = explain(q, a);
  o.answer =
      a.verdict == Verdict::kYes ? (elevates(a) ? "yes-with-privilege" : "yes") : verdict_name(a.verdict);
  o.reason = e.reason;
  char *text = nullptr;
  std::size_t size = 0;
  // print_explanation writes to a stream, so it is given one in memory. text and size can be
  // relied on once the stream is closed, which is why fclose comes before the string is built.
  if (std::FILE *out = open_memstream(&text, &size)) {
    print_explanation(out, q, e, a);
    std::fclose(out);
    o.explanation = lines_of(std::string(text, size));
  }
  // The buffer of open_memstream belongs to the caller. If the stream could not be opened, text is
  // still null and free does nothing.
  std::free(text);
  for (const StepAnswer &s : a.steps) o.traces.push_back(s.trace);
  return o;
}

// What a call's trace tells: the call, its result and reason, one line a step, and what it printed.
std::vector<std::string> told(const StepAnswer &c) {
  std::vector<std::string> lines = {c.call + " = " + result_name(c.result) + " (" +
                                    trace::reason_name(c.reason) + ")"};
  for (std::string &l : step_lines(*c.trace)) lines.push_back(std::move(l));
  for (const std::string &p : c.printed) lines.push_back("  prints      " + quote(p));
  return lines;
}

// One call of an SNMP or class question; a permission check (snmp, class) or a rule (the
// handlers), its reason that of the last result it traced.
StepAnswer traced_call(StepKind kind, std::string text, const std::function<int()> &ask) {
  return ask_step(kind, std::move(text), ask, true);
}

// The calls asked in order, all of them as the SNMP agent asks; the first that does not say yes
// decides, else the first.
Outcome outcome_of(const std::string &question, const std::vector<StepAnswer> &calls) {
  Outcome o;
  // calls has to hold at least one entry. With the verdicts yes, no, error the second call
  // decides, and its reason is the one reported; when all say yes, the reason is that of the
  // first.
  const StepAnswer *decider = &calls.front();
  for (const StepAnswer &c : calls)
    if (c.verdict != Verdict::kYes) {
      decider = &c;
      break;
    }
  o.answer = verdict_name(decider->verdict);
  o.reason = trace::reason_name(decider->reason);
  o.explanation.push_back("question: " + question);
  for (const StepAnswer &c : calls) {
    o.explanation.emplace_back();
    for (std::string &l : told(c)) o.explanation.push_back(std::move(l));
    o.traces.push_back(c.trace);
  }
  o.explanation.emplace_back();
  o.explanation.push_back("answer: " + o.answer + " (" + o.reason + ")");
  return o;
}

// Makes the same three calls as 'rbac snmp', in the same order, but with their traces kept. The
// permission check has a step kind of its own; the two handlers are asked as context steps. All
// three run even after a refusal, so the explanation and the coverage hold the rows each of them
// read.
Outcome ask_snmp(const Case &c) {
  const char *fam = c.family.c_str();
  int mode = static_cast<int>(c.mode);
  std::string object = quote(c.family) + ", " + std::to_string(c.nominator);
  std::vector<StepAnswer> calls;
  calls.push_back(traced_call(
      StepKind::kPermission,
      "rbac_snmp_check(" + object + ", " + std::to_string(mode) + ", " + std::to_string(c.shortcut) + ")",
      [&] { return rbac_snmp_check(fam, c.nominator, mode, c.shortcut); }));
  calls.push_back(
      traced_call(StepKind::kContext,
                  "rbac_snmp_context_handler(" + object + ", " + std::to_string(c.chassis) + ", " +
                      std::to_string(c.chassis_objects) + ")",
                  [&] { return rbac_snmp_context_handler(fam, c.nominator, c.chassis, c.chassis_objects); }));
  calls.push_back(traced_call(StepKind::kContext,
                              "rbac_snmp_ad_type_handler(" + object + ", " + std::to_string(mode) + ")",
                              [&] { return rbac_snmp_ad_type_handler(fam, c.nominator, mode); }));
  return outcome_of(
      std::string("may the caller ") + (mode == 1 ? "read" : "write") + " SNMP object " + object + "?",
      calls);
}

Outcome ask_class(const Case &c) {
  // The library's list takes names as char pointers, so the property is copied into a string that
  // may be written to. prop, names and results have to live until the call below is done, because
  // list merely points at them.
  std::string prop = c.property.value_or("");
  char *names[] = {prop.data()};
  int results[] = {0};
  rbac_props_t list{1, names, results};
  int failed_index = -1;
  std::string what = quote(c.class_name) + (c.property ? ", [" + quote(prop) + "]" : ", NULL");
  std::vector<StepAnswer> calls;
  calls.push_back(traced_call(
      StepKind::kPermission, "rbac_class_check(" + what + ", " + std::to_string(c.mode) + ")", [&] {
        // Without a property a null list is passed, which asks about the class as a whole. A
        // property written as "" is passed as a list of one empty name.
        return rbac_class_check(c.class_name.c_str(), c.property ? &list : nullptr, c.mode, &failed_index);
      }));
  return outcome_of(std::string("may the caller ") +
                        (c.mode == 1   ? "read"
                         : c.mode == 2 ? "write"
                                       : "read and write") +
                        " class " + quote(c.class_name) + (c.property ? " property " + quote(prop) : "") +
                        "?",
                    calls);
}

// Asks the case's question as its caller under its settings.
bool ask(const Case &c, Outcome *o, std::string *error) {
  return with_sim_settings(
      c.settings,
      [&] {
        // The caller is set anew for each question, inside the settings, so nothing of the case
        // before it decides who is asking. The remote-domain caller needs the second argument
        // because its name alone would be taken for a role.
        if (c.role == "-")
          sim_pose_as(std::nullopt, false);
        else
          sim_pose_as(c.role, c.role == remote_domain_caller().name);
        // Set after the pose, so that the row's role-id is what stands when the question is asked.
        // The last argument of setenv lets it replace a value already there.
        if (const std::string *id = c.settings.value("role-id"))
          setenv(trace::env_name(trace::Env::kRoleId), id->c_str(), 1);
        switch (c.kind) {
          case Kind::kCommand:
            *o = ask_command(c.question);
            break;
          case Kind::kSnmp:
            *o = ask_snmp(c);
            break;
          case Kind::kClass:
            *o = ask_class(c);
            break;
        }
      },
      error);
}

// Whether the answer is the one expected (with "not", any other); a case that names what the
// databases do not hold fails whatever the answer.
bool passed(const Case &c, const Outcome &o, const std::vector<std::string> &unknown) {
  // An expectation the row leaves out matches anything, and not turns the result round. For 'not
  // no context-refused' both parts have to match for the case to fail, so a no for another reason
  // passes.
  bool as_stated = (!c.want_answer || *c.want_answer == o.answer) && (!c.want_reason || *c.want_reason == o.reason);
  return as_stated != c.negated && unknown.empty() && !c.no_question;
}

std::string expected_text(const Case &c) {
  std::string text;
  // One of the two is set in each case parse_expected lets through, so the reason can be read
  // whenever the answer is missing.
  if (c.want_answer && c.want_reason)
    text = *c.want_answer + " (" + *c.want_reason + ")";
  else
    text = c.want_answer ? *c.want_answer : "(" + *c.want_reason + ")";
  return c.negated ? "not " + text : text;
}

// Why the case failed besides its answer, one line each: the names it names that the databases
// do not hold, or that its row stands for no question.
std::vector<std::string> failure_notes(const Case &c, const std::vector<std::string> &unknown) {
  std::vector<std::string> notes = unknown;
  if (c.no_question) notes.push_back("the row stands for no question: nothing in the databases matches its names");
  return notes;
}

// ---- Coverage --------------------------------------------------------------------------------------

struct TableCoverage {
  // When problem is set, rows and untouched are empty because nothing could be read, and not
  // because the table is fully covered. Readers of this struct have to look at problem first, as
  // coverage_line and the check in run_test do.
  std::string database, table;
  std::vector<int64_t> rows;       // every ROWID of the table
  std::vector<int64_t> untouched;  // those no case read
  std::string problem;             // why the table's rows cannot be listed
};

std::vector<TableCoverage> coverage(const std::set<std::tuple<std::string, std::string, int64_t>> &touched) {
  // These names are half of the key looked up in touched. They have to come from
  // trace::database_name, as in touch, or no row would match and the whole table would count as
  // untouched.
  const char *static_db = trace::database_name(db::Database::kStatic);
  const char *dynamic_db = trace::database_name(db::Database::kDynamic);
  struct Where {
    const char *database, *table;
    const char *(*path)();
  };
  const Where kTables[] = {{static_db, schema::kCli, db::paths::static_db},
                           {static_db, schema::kMof, db::paths::static_db},
                           {static_db, schema::kSnmp, db::paths::static_db},
                           {dynamic_db, schema::kUdrole, db::paths::dynamic_db}};
  std::vector<TableCoverage> all;
  for (const Where &w : kTables) {
    TableCoverage t{w.database, w.table, {}, {}, {}};
    std::string error;
    std::unique_ptr<DatabaseFile> db = DatabaseFile::open(w.path(), &error);
    std::vector<std::vector<Cell>> rows;
    // If the file could not be opened, error already holds the reason and the query is skipped, so
    // one branch serves both failures. The loop below then finds no rows, and the other tables are
    // still reported.
    if (!db || db->query("SELECT ROWID FROM " + std::string(w.table) + " ORDER BY ROWID;", &rows, &error) !=
                   SQLITE_OK)
      t.problem = error;
    for (const auto &r : rows) {
      int64_t id = std::strtoll(r[0].value_or("0").c_str(), nullptr, 10);
      t.rows.push_back(id);
      if (!touched.count({w.database, w.table, id})) t.untouched.push_back(id);
    }
    all.push_back(std::move(t));
  }
  return all;
}

// ---- Reports ---------------------------------------------------------------------------------------

struct Result {
  // Points into the cases vector of run_test, which must not grow or go away while results are in
  // use.
  const Case *c;
  Outcome o;
  bool pass;
  // Stays 0 for a row that stands for no question, as nothing is asked for it.
  double seconds = 0;                // how long asking took
  std::vector<std::string> unknown;  // what the case names that the databases do not hold
};

// The case's line without its alignment: runs of blanks outside double quotes made one blank, and
// none beside a '|' ("auditor | check zone-define | no").
std::string unaligned(const std::string &text) {
  std::string out;
  // blank remembers that blanks were seen without writing them. One blank is put out when the next
  // character arrives, so a run shrinks to one and blanks at the end vanish. "a  |  check   b"
  // becomes "a | check b".
  bool quoted = false, blank = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (quoted) {
      out += c;
      // Copies an escaped character along with its backslash, so that \" does not end the quoted
      // part and the blanks after it stay as they are.
      if (c == '\\' && i + 1 < text.size())
        out += text[++i];
      else if (c == '"')
        quoted = false;
      continue;
    }
    if (c == ' ' || c == '\t') {
      blank = true;
      continue;
    }
    if (c == '|') {
      // Writes its own blank before the bar and leaves one pending after it, whether or not the
      // row had any. At the very start there is no blank before it.
      out += out.empty() ? "|" : " |";
      blank = true;
      continue;
    }
    if (blank && !out.empty()) out += ' ';
    blank = false;
    out += c;
    if (c == '"') quoted = true;
  }
  return out;
}

// Fixed notation with six decimals, so that a very short time is not written with an exponent:
// 0.0000125 seconds comes out as a plain decimal fraction.
std::string seconds_text(double seconds) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.6f", seconds);
  return buffer;
}

// Goes through printable first and escapes afterwards, so the result can stand in an attribute as
// well as between tags. a<"b" becomes a&lt;&quot;b&quot;. Text that is already escaped must not be
// passed in again, or its & would be escaped a second time.
std::string xml_text(const std::string &text) {
  std::string out;
  for (char ch : printable(text)) {
    switch (ch) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += ch;
    }
  }
  return out;
}

// untouched is a part of rows, so the subtraction cannot go below zero: 10 rows with 3 untouched
// read as "7 of 10 rows touched", followed by the three ROWIDs.
std::string coverage_line(const TableCoverage &t) {
  if (!t.problem.empty()) return t.database + " " + t.table + ": the rows cannot be listed: " + t.problem;
  return t.database + " " + t.table + ": " + std::to_string(t.rows.size() - t.untouched.size()) + " of " +
         std::to_string(t.rows.size()) + " rows touched" +
         (t.untouched.empty() ? "" : "; untouched: " + rowid_list(t.untouched));
}

// Builds the whole document in memory and hands it over in one piece, so an existing report is not
// left half overwritten. errors is 0 because a question that cannot be asked ends the run before
// any report is made; what remains are cases that passed or failed.
bool write_junit(const std::string &path, const std::string &suite, const std::vector<Result> &results,
                 const std::vector<TableCoverage> &tables, const std::vector<std::string> &more_coverage,
                 int failures, std::string *error) {
  std::ostringstream out;
  double total = 0;
  for (const Result &r : results) total += r.seconds;
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << "<testsuites name=\"rbac test\" tests=\"" << results.size() << "\" failures=\"" << failures
      << "\" time=\"" << seconds_text(total) << "\">\n"
      << "  <testsuite name=\"" << xml_text(suite) << "\" tests=\"" << results.size() << "\" failures=\""
      << failures << "\" errors=\"0\" time=\"" << seconds_text(total) << "\">\n";
  for (const Result &r : results) {
    out << "    <testcase classname=\"" << xml_text(suite) << "\" name=\"" << r.c->line << ": "
        << xml_text(unaligned(r.c->text)) << "\" time=\"" << seconds_text(r.seconds) << "\"";
    if (r.pass) {
      out << "/>\n";
      continue;
    }
    // The notes appear twice on purpose: in the message attribute, joined by semicolons for tools
    // that show one line, and again in the body, one to a line, ahead of the explanation.
    std::string notes;
    for (const std::string &n : failure_notes(*r.c, r.unknown)) notes += n + "; ";
    out << ">\n      <failure message=\"" << xml_text(notes) << "expected " << xml_text(expected_text(*r.c))
        << ", answered " << xml_text(r.c->no_question ? "nothing" : r.o.answer + " (" + r.o.reason + ")") << "\">";
    if (r.c->expanded) out << "row " << r.c->line << ": " << xml_text(unaligned(r.c->row_text)) << "\n";
    for (const std::string &n : failure_notes(*r.c, r.unknown)) out << xml_text(n) << "\n";
    for (const std::string &l : r.o.explanation) out << xml_text(l) << "\n";
    out << "</failure>\n    </testcase>\n";
  }
  // Coverage belongs to the run and to no single case, so it goes into the output of the suite and
  // does not change the number of failures.
  out << "    <system-out>";
  for (const TableCoverage &t : tables) out << xml_text(coverage_line(t)) << "\n";
  for (const std::string &l : more_coverage) out << xml_text(l) << "\n";
  out << "</system-out>\n  </testsuite>\n</testsuites>\n";
  return write_file_atomically(path, out.str(), error);
}

// Opens the cases file at `path`; false after reporting on io when it cannot be read.
bool open_cases(const std::string &path, Io &io, std::ifstream *in, int *status) {
  // Tested before opening, because opening something like a FIFO could wait without end for a
  // writer.
  if (std::optional<std::string> problem = not_a_regular_file(path)) {
    *status = fail(io, "cannot read the cases: " + *problem);
    return false;
  }
  in->open(path);
  if (!*in) {
    *status = fail(io, "cannot read the cases " + quote(path) + ": " + std::strerror(errno));
    return false;
  }
  return true;
}

// The cases of the file `path` open as `in`; false after reporting on io when a line is
// malformed (every malformed line is named).
bool read_cases(std::ifstream &in, const std::string &path, Io &io, std::vector<Case> *cases, int *status) {
  std::vector<std::string> malformed;
  std::string line;
  // The count goes up in the loop header, so the lines skipped by continue are counted too and the
  // numbers match those an editor shows.
  for (int number = 1; std::getline(in, line); ++number) {
    std::string text = trimmed(line);
    // A # starts a comment at the beginning of a line alone; further on it is part of the case.
    if (text.empty() || text[0] == '#') continue;
    Case c;
    c.line = number;
    c.text = text;
    std::string error;
    if (!parse_case(text, &c, &error))
      malformed.push_back(path + ":" + std::to_string(number) + ": " + error);
    else
      cases->push_back(std::move(c));
  }
  if (malformed.empty()) return true;
  // Warns about each malformed line but the last, which goes through fail so that the command ends
  // with one error and its status. The return above makes sure there is at least one.
  for (std::size_t i = 0; i + 1 < malformed.size(); ++i) warn(io, malformed[i]);
  *status = fail(io, malformed.back(), {{"malformed", malformed}});
  return false;
}

// Every row with a ROWID the outcome's calls read, as (database, table, ROWID).
using Touched = std::set<std::tuple<std::string, std::string, int64_t>>;
void touch(const Outcome &o, Touched *touched) {
  for (const auto &kept : o.traces)
    for (const trace::Record &record : kept->records)
      if (const auto *row = std::get_if<trace::RowStep>(&record); row != nullptr && row->has_rowid)
        touched->insert({trace::database_name(row->database), trace::table_name(row->table), row->rowid});
}

// "commands: 98 of 100 touched; untouched: fw-commit, ha-sync", at most twelve names shown.
std::string name_coverage_line(const NameCoverage &n) {
  if (!n.problem.empty()) return n.kind + ": the names cannot be listed: " + n.problem;
  std::string line = n.kind + ": " + std::to_string(n.names.size() - n.untouched.size()) + " of " +
                     std::to_string(n.names.size()) + " touched";
  // A few names say what is missing; the JSON document lists them all.
  constexpr std::size_t kShown = 12;
  // Lists at most twelve names and then counts the others: with 15 untouched the line ends in "and
  // 3 more".
  for (std::size_t i = 0; i < n.untouched.size() && i < kShown; ++i)
    line += (i == 0 ? "; untouched: " : ", ") + n.untouched[i];
  if (n.untouched.size() > kShown) line += " and " + std::to_string(n.untouched.size() - kShown) + " more";
  return line;
}

// What --changed-from found: the changed rows, and which of them a case read.
struct Changes {
  // rows and read run in parallel: read[i] belongs to rows[i], and changes_from fills one entry
  // for each row.
  std::string from;
  std::vector<ChangedRow> rows;
  std::vector<bool> read;  // for each row: read by a case (removed rows: never)
  std::size_t unread = 0;  // changed rows still in the databases that no case read
};

// Says "read by no case" without looking, so it may be called just for rows whose read flag is
// false, as changes_lines does.
std::string changed_line(const ChangedRow &r) {
  std::string where = r.database + " " + r.table + " " + std::to_string(r.rowid) + " " + r.key + ": ";
  if (r.removed) return where + "removed (no case can read it)";
  return where + (r.added ? "added" : "changed") + ", read by no case";
}

std::vector<std::string> changes_lines(const Changes &ch) {
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < ch.rows.size(); ++i)
    if (!ch.read[i]) lines.push_back(changed_line(ch.rows[i]));
  // Removed rows are counted apart, because no case can read what is gone. Five rows with one
  // removed and two of the others unread give "4 rows changed or added, 2 read by no case; 1
  // removed".
  std::size_t removed = 0;
  for (const ChangedRow &r : ch.rows) removed += r.removed ? 1 : 0;
  lines.push_back(std::to_string(ch.rows.size() - removed) + " rows changed or added, " +
                  std::to_string(ch.unread) + " read by no case; " + std::to_string(removed) + " removed");
  return lines;
}

// Writes the whole run as one document. Some keys appear only when they have something to say: not
// for a negated expectation, row for a question from a pattern, unknown for notes, explanation for
// a failed question that was asked, and changed_from when an older directory was given. A consumer
// has to treat their absence as normal.
void print_json_report(Io &io, std::size_t rows, bool any_expanded, const std::vector<Result> &results,
                       const std::vector<TableCoverage> &tables, const std::vector<NameCoverage> &names,
                       const std::optional<Changes> &changes, int failures, bool all_covered) {
  Json list = Json::array();
  for (const Result &r : results) {
    Json expected = {{"answer", json_cell(r.c->want_answer)}, {"reason", json_cell(r.c->want_reason)}};
    if (r.c->negated) expected["not"] = true;
    Json item = {{"line", r.c->line}, {"case", r.c->text}};
    if (r.c->expanded) item["row"] = r.c->row_text;
    item["role"] = r.c->role;
    item["expected"] = expected;
    // Null tells a consumer that nothing was asked; the outcome of such a row holds empty strings,
    // which could be taken for an answer.
    item["answer"] = r.c->no_question ? Json(nullptr) : Json(r.o.answer);
    item["reason"] = r.c->no_question ? Json(nullptr) : Json(r.o.reason);
    item["passed"] = r.pass;
    std::vector<std::string> notes = failure_notes(*r.c, r.unknown);
    // Holds the notes of failure_notes, so besides unknown names it also carries the message of a
    // row that stands for no question.
    if (!notes.empty()) item["unknown"] = notes;
    if (!r.pass && !r.c->no_question) item["explanation"] = r.o.explanation;
    list.push_back(item);
  }
  Json cov = Json::array();
  for (const TableCoverage &t : tables)
    cov.push_back({{"database", t.database},
                   {"table", t.table},
                   {"rows", t.rows.size()},
                   {"untouched", t.untouched},
                   {"problem", t.problem.empty() ? Json(nullptr) : Json(t.problem)}});
  Json by_name = Json::array();
  for (const NameCoverage &n : names)
    by_name.push_back({{"kind", n.kind},
                       {"names", n.names.size()},
                       {"untouched", n.untouched},
                       {"problem", n.problem.empty() ? Json(nullptr) : Json(n.problem)}});
  Json document = {{"cases", list}};
  // Without patterns the number of rows equals count, so rows is added just when the two can
  // differ.
  if (any_expanded) document["rows"] = rows;
  document["count"] = results.size();
  // failures counts entries of results, so the difference cannot go below zero.
  document["passed"] = results.size() - static_cast<std::size_t>(failures);
  document["failed"] = failures;
  document["coverage"] = cov;
  document["coverage_by_name"] = by_name;
  document["covered"] = all_covered;
  if (changes) {
    Json changed = Json::array();
    for (std::size_t i = 0; i < changes->rows.size(); ++i) {
      const ChangedRow &r = changes->rows[i];
      changed.push_back({{"database", r.database},
                         {"table", r.table},
                         {"rowid", r.rowid},
                         {"key", r.key},
                         {"change", r.removed ? "removed" : r.added ? "added" : "changed"},
                         {"read", changes->read[i]}});
    }
    document["changed_from"] = {{"from", changes->from}, {"rows", changed}, {"unread", changes->unread}};
  }
  print_json(io.out, document);
}

// Prints the failing cases in full first, then one block for each row with patterns, then
// coverage, changes and the totals. A failed question of such a row therefore appears twice: with
// its explanation at the top and as a FAIL line in its block.
void print_text_report(Io &io, const std::string &path, std::size_t rows, bool any_expanded,
                       const std::vector<Result> &results, const std::vector<TableCoverage> &tables,
                       const std::vector<NameCoverage> &names, const std::optional<Changes> &changes,
                       int failures) {
  for (const Result &r : results) {
    if (r.pass) continue;
    std::fprintf(io.out, "FAIL %s:%d: %s\n", path.c_str(), r.c->line, printable(r.c->text).c_str());
    if (r.c->expanded && !r.c->no_question)
      std::fprintf(io.out, "  row       %s\n", printable(unaligned(r.c->row_text)).c_str());
    for (const std::string &n : failure_notes(*r.c, r.unknown)) std::fprintf(io.out, "  names     %s\n", n.c_str());
    if (r.c->no_question) {
      std::fprintf(io.out, "\n");
      continue;
    }
    std::fprintf(io.out, "  expected  %s\n  answered  %s (%s)\n", expected_text(*r.c).c_str(),
                 r.o.answer.c_str(), r.o.reason.c_str());
    for (const std::string &l : r.o.explanation)
      std::fprintf(io.out, "  |%s%s\n", l.empty() ? "" : " ", printable(l).c_str());
    std::fprintf(io.out, "\n");
  }
  // Each row that stands for many questions, with every question it asked and its answer.
  for (std::size_t i = 0; i < results.size();) {
    const Case *row = results[i].c;
    if (!row->expanded || row->no_question) {
      ++i;
      continue;
    }
    // The questions of one row lie side by side, since expand adds them together and results keep
    // that order. Their shared line number marks the block, which runs from i up to but not
    // including end.
    std::size_t end = i, row_failed = 0;
    while (end < results.size() && results[end].c->line == row->line) row_failed += results[end++].pass ? 0 : 1;
    std::fprintf(io.out, "%s:%d: %s: %zu questions, %zu passed, %zu failed\n", path.c_str(), row->line,
                 printable(unaligned(row->row_text)).c_str(), end - i, end - i - row_failed, row_failed);
    for (; i < end; ++i)
      std::fprintf(io.out, "  %-4s  %s  (%s %s)\n", results[i].pass ? "ok" : "FAIL",
                   printable(results[i].c->text).c_str(), results[i].o.answer.c_str(), results[i].o.reason.c_str());
  }
  std::fprintf(io.out, "coverage:\n");
  for (const TableCoverage &t : tables) std::fprintf(io.out, "  %s\n", coverage_line(t).c_str());
  for (const NameCoverage &n : names) std::fprintf(io.out, "  %s\n", name_coverage_line(n).c_str());
  if (changes) {
    std::fprintf(io.out, "changed from %s:\n", printable(changes->from).c_str());
    for (const std::string &l : changes_lines(*changes)) std::fprintf(io.out, "  %s\n", l.c_str());
  }
  if (any_expanded)
    std::fprintf(io.out, "%zu cases, %zu questions: %zu passed, %d failed\n", rows, results.size(),
                 results.size() - static_cast<std::size_t>(failures), failures);
  else
    std::fprintf(io.out, "%zu cases: %zu passed, %d failed\n", results.size(), results.size() - failures,
                 failures);
}

// --changed-from DIR: the rows that differ between DIR/db, DIR/dynamic (checked to be files before
// any case ran) and the databases under test; false after reporting on io when they cannot be
// compared.
bool changes_from(const std::string &dir, const Touched &touched, Io &io, Changes *out, int *status) {
  std::string old_static = dir + "/db", old_dynamic = dir + "/dynamic";
  std::string error;
  out->from = dir;
  if (!changed_rows(old_static, old_dynamic, &out->rows, &error)) {
    *status = fail(io, "cannot compare with the older databases: " + error);
    return false;
  }
  for (const ChangedRow &r : out->rows) {
    // A removed row is left out before the lookup, because its ROWID may since have gone to a
    // different row, and a read of that one would be taken for a read of the old.
    bool read = !r.removed && touched.count({r.database, r.table, r.rowid}) > 0;
    out->read.push_back(read);
    if (!read && !r.removed) ++out->unread;
  }
  return true;
}

// Runs in stages that need each other's results: read all rows, expand them to questions, ask each
// one, work out coverage from the rows the answers read, and report. Malformed lines and names
// that cannot be listed end the run before the first question, so a report covers either the whole
// file or nothing.
int run_test(const Args &args, Io &io) {
  const std::string &path = args.operands()[0];
  std::ifstream in;
  int status = kExitYes;
  if (!open_cases(path, io, &in, &status)) return status;
  // A trial pose that shows whether callers can be simulated at all. Which caller it sets does not
  // matter, as ask sets one for each question.
  if (!sim_pose_as(std::nullopt, false))
    return fail(io,
                "a decision test poses as each case's caller: it needs the simulated platform of a "
                "development build");
  std::vector<Case> rows;
  if (!read_cases(in, path, io, &rows, &status)) return status;
  if (const std::string *from = args.value("changed-from"))
    for (const std::string &p : {*from + "/db", *from + "/dynamic"})
      if (std::optional<std::string> problem = database_file_problem(p))
        return fail(io, "cannot compare with the older databases: " + *problem, {{"path", p}});
  // One catalog serves both the expansion and the check of names, so a list is read from the
  // databases once for the whole run.
  Catalog catalog;
  std::vector<Case> cases;
  bool any_expanded = false;
  for (const Case &row : rows) {
    std::string error;
    // On success expand has added at least one case, so cases.back() on the following line is a
    // question of this row. Its flag stands for the whole row, as the questions of a row are
    // either all expanded or none.
    if (!expand(row, catalog, &cases, &error)) return fail(io, path + ":" + std::to_string(row.line) + ": " + error);
    any_expanded = any_expanded || cases.back().expanded;
  }
  std::vector<Result> results;
  Touched touched;
  int failures = 0;
  for (const Case &c : cases) {
    // c refers to an element of cases, which is complete by now, so the address kept in the result
    // stays valid until the report is written.
    Result r{&c, {}, false, 0, {}};
    // Counts as a failure without being asked; no trace is kept, so it adds nothing to the
    // coverage.
    if (c.no_question) {
      failures += 1;
      results.push_back(std::move(r));
      continue;
    }
    r.unknown = unknown_names(c, catalog);
    // Marks where the failed statements of this question begin. It is taken after unknown_names,
    // so a statement that failed while names were being read stays on the list even when the case
    // goes on to pass.
    std::size_t failed_before = failed_statements().size();
    std::string error;
    // The steady clock is not moved by changes to the system time, so the difference cannot be
    // negative.
    auto started = std::chrono::steady_clock::now();
    // False means the question could not be put under its settings, which is no answer to compare,
    // so the run ends here and not with a failed case.
    if (!ask(c, &r.o, &error)) return fail(io, path + ":" + std::to_string(c.line) + ": " + error);
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    r.pass = passed(c, r.o, r.unknown);
    // A failed statement is the answer of a case that expects the error, not a failure of the run.
    if (r.pass && r.o.answer == "error") failed_statements().resize(failed_before);
    failures += r.pass ? 0 : 1;
    // Failed cases count as well: coverage asks which rows were read, not whether the answer was
    // the expected one.
    touch(r.o, &touched);
    results.push_back(std::move(r));
  }
  std::vector<TableCoverage> tables = coverage(touched);
  // Gets a function to ask with, so it need not know how the rows read are stored. A command or
  // object counts as touched when this says yes for one of its rows.
  std::vector<NameCoverage> names = name_coverage(
      [&](const std::string &database, const std::string &table, int64_t rowid) {
        return touched.count({database, table, rowid}) > 0;
      });
  bool all_covered = true;
  // A table that could not be listed counts as not covered, so --require-coverage cannot succeed
  // on rows nobody was able to count.
  for (const TableCoverage &t : tables) all_covered = all_covered && t.problem.empty() && t.untouched.empty();
  for (const NameCoverage &n : names) all_covered = all_covered && n.problem.empty() && n.untouched.empty();
  std::optional<Changes> changes;
  if (const std::string *from = args.value("changed-from")) {
    changes.emplace();
    // Compared before anything is reported, so a failure here leaves neither a JUnit file nor a
    // report on the output.
    if (!changes_from(*from, touched, io, &*changes, &status)) return status;
  }

  // Written ahead of the main report: if FILE cannot be written, the command ends with the error
  // and prints no report that might be taken for a finished run.
  if (const std::string *junit = args.value("junit")) {
    std::vector<std::string> more;
    for (const NameCoverage &n : names) more.push_back(name_coverage_line(n));
    if (changes)
      for (const std::string &l : changes_lines(*changes)) more.push_back("changed from " + changes->from + ": " + l);
    std::string error;
    if (!write_junit(*junit, path, results, tables, more, failures, &error)) return fail(io, error);
  }
  if (args.json())
    print_json_report(io, rows.size(), any_expanded, results, tables, names, changes, failures, all_covered);
  else
    print_text_report(io, path, rows.size(), any_expanded, results, tables, names, changes, failures);
  if (failures > 0) return kExitNo;
  // An unread changed row fails the run without a further option, since asking for --changed-from
  // is asking for this check. Removed rows are not in unread and so do not count.
  if (changes && changes->unread > 0) return kExitNo;
  // The condition is the whole expression before the question mark: full coverage decides the
  // status just when it was asked for, and otherwise gaps are merely reported.
  return args.has("require-coverage") && !all_covered ? kExitNo : kExitYes;
}

// The option names have to match the strings run_test looks up, and the reason and answer words in
// the help are those parse_expected accepts. run_test reads operand 0 without a check, so it
// relies on CASES having been given.
const Registration kTest({
    "test",
    "CASES",
    "run a decision table: expected answers, with the rows no case read",
    "Runs the cases of the file CASES, one a line:\n"
    "\n"
    "  ROLE | QUESTION | [SETTINGS |] EXPECTED\n"
    "\n"
    "ROLE is a role as --role takes it, remotedomain for a remote-domain caller, or - for\n"
    "a caller without a role.  QUESTION is one of\n"
    "  check COMMAND [OPTION]    as 'rbac check' asks (permission, context, access gateway)\n"
    "  check-any COMMAND         with any of its options (rbac_cli_any_opt_check)\n"
    "  check-char COMMAND C      with a one-character option (rbac_cli_optchar_check)\n"
    "  snmp FAMILY NOMINATOR read|write [chassis] [chassis-objects] [shortcut]\n"
    "                            as 'rbac snmp' asks (the three calls of the agent)\n"
    "  class CLASS [PROPERTY] read|write|both    as 'rbac class' asks\n"
    "SETTINGS are simulator settings without their dashes, NAME=VALUE or a flag's NAME\n"
    "(vf=1 current-vf=20 fid=20 ad=5 ad-feature=1 ag=1 board=157 svcexec role-id=...),\n"
    "over those given on the command line.  EXPECTED is yes, yes-with-privilege, no or\n"
    "error, then, or instead, the reason 'rbac explain' ends with (cell-grants,\n"
    "context-refused, ...).  Words are separated by blanks; a word in double quotes may\n"
    "hold blanks, '|' and '#', or be empty (\"\"), with \\\" and \\\\ inside.  Lines that begin\n"
    "with '#' and blank lines are left out.\n"
    "\n"
    "Strict names: a case whose role, command, option, SNMP family or object, class or\n"
    "property names nothing in the databases fails, with the nearest names, whatever\n"
    "the answer; a case that expects the reason an absent name gets (no-row, no-group,\n"
    "no-role-column, bad-role-name) states the absence and is not held to it.\n"
    "\n"
    "A row may stand for many questions.  Unquoted, * is every name of its place (every\n"
    "role; every command; every option of the command, the row without option aside;\n"
    "every family, object of the family, class, or property of the class), {a,b,c} is\n"
    "each name of the set (no blanks), and @AREA in a command's place is every command\n"
    "of a functional area (its name or number).  EXPECTED may begin with not: any other\n"
    "answer passes.  Each question is asked and reported on its own:\n"
    "  auditor | check * | not yes-with-privilege\n"
    "  {auditor,zoneadmin} | check @Firmware | not yes-with-privilege\n"
    "\n"
    "Each failing case is shown with the explanation of its answer, from the library's\n"
    "trace, and each row that stands for many questions with the answer of each.  Then\n"
    "the coverage: the rows of cli, mof, snmp (static) and udrole (dynamic), by ROWID,\n"
    "that no case's question read, and the commands and mof objects (Class.Property)\n"
    "none of whose rows a case read.  With --changed-from OLD, the rows that differ\n"
    "between OLD/db, OLD/dynamic and the databases under test (matched by command and\n"
    "option, family and nominator, class and property) that no case read.",
    {
        {"junit", "FILE", "also write the results as JUnit XML to FILE (written whole, then\nrenamed over FILE; a symbolic link there is replaced, not followed)"},
        {"require-coverage", nullptr, "exit 1 when a row, command or object was read by no case"},
        {"changed-from", "OLD", "name the rows changed since OLD/db and OLD/dynamic (a directory,\nas diff takes it) that no case read; exit 1 when there are any"},
    },
    kPrintsData | kAsksAsEveryCaller,
    1,
    1,
    "0 every case passed, 1 a case failed (or, with --require-coverage, a row was\n"
    "read by no case; with --changed-from, a changed row), 2 the cases cannot be read,\n"
    "a line is malformed, a row's names cannot be listed, the older databases cannot\n"
    "be read, or a statement failed that no case expected.",
    run_test,
    Complete::kFiles,
});

}  // namespace
}  // namespace rbac_tool
