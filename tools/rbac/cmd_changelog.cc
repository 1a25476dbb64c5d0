// rbac changelog: the release notes of a new pair of permission databases — what each role gained
// and lost, area by area, in sentences an auditor reads.  Every sentence renders one change of
// diff's own computation (compute_diff); nothing here asks the library or reads a row itself.
#include <strings.h>

#include <algorithm>
#include <map>

#include "diff_model.h"
#include "tool.h"

namespace rbac_tool {
namespace {

// The headings of the notes that belong to no functional area: the role itself before the areas,
// the others after them.
constexpr const char *kRoleHeading = "The role";
// These headings double as the "area" values of the JSON output and as the texts heading_rank
// compares.
constexpr const char *kSnmpHeading = "SNMP objects";
constexpr const char *kClassHeading = "Classes and properties";
// Also takes the commands for which the model gives no area.
constexpr const char *kOtherHeading = "Other questions";

// A text as inline code in Markdown: its bytes made printable, fenced by enough backticks.
std::string code(const std::string &text) {
  std::string shown = printable(text);
  // A text holding a backtick gets a double fence with a space on each side, so that a backtick at
  // its start or end does not run into the fence: a`b becomes `` a`b ``.
  if (shown.find('`') == std::string::npos) return "`" + shown + "`";
  return "`` " + shown + " ``";
}

// The verdict of an answer diff shows ("yes-with-privilege (cell-grants)" -> "yes-with-privilege").
std::string verdict_of(const std::string &answer) { return answer.substr(0, answer.find(" (")); }
// Everything else counts as not running, including "-" for no row and "error". A command that goes
// from "-" to "yes" is therefore told as one the role may now run.
bool runs(const std::string &verdict) { return verdict == "yes" || verdict == "yes-with-privilege"; }

// One note: a sentence about one role, under one heading.
struct Note {
  std::string heading;  // a functional area, or one of the headings above
  std::string kind;     // "command", "SNMP", "class", "help", "role"
  std::string change;   // "gained", "lost", "changed", "added", "removed"
  std::string subject;  // what the note is about, as diff names it
  // The answers as diff shows them, reason in parentheses included, whereas a command's sentence
  // uses the bare verdict. "-" stands for no row; both are empty in a note about the role itself.
  std::string before, after;
  std::string sentence;
};

// Drops the given number of leading words and keeps the rest whole, inner spaces included:
// "command foo bar" with 1 gives "foo bar". A subject with no more words than that gives an empty
// string.
std::string after_word(const std::string &subject, std::size_t words) {
  std::size_t at = 0;
  for (std::size_t i = 0; i < words && at != std::string::npos; ++i) {
    at = subject.find(' ', at);
    if (at != std::string::npos) ++at;
  }
  return at == std::string::npos ? std::string() : subject.substr(at);
}

// The map is keyed by the whole subject, "command foo" and not "foo". A missing entry and an empty
// area both fall under the last heading.
std::string area_of(const DiffModel &model, const std::string &command_subject) {
  auto it = model.areas.find(command_subject);
  return it == model.areas.end() || it->second.empty() ? std::string(kOtherHeading) : it->second;
}

// The sentence for a command's answer that changed from `before` to `after` (verdicts, "-" for
// no row); `why` ends it, for a row one side only has.
std::string command_sentence(const std::string &role, const std::string &command, const std::string &before,
                             const std::string &after, const std::string &why) {
  // The tail carries the full stop, so each sentence below ends with it and adds none of its own.
  // With the reason "a new command" it is " (a new command).".
  std::string c = code(command), tail = why.empty() ? "." : " (" + why + ").";
  // Has to come before the other cases: runs() is false for "error", so a change from "yes" to
  // "error" would otherwise be told as a lost permission.
  if (before == "error" || after == "error")
    return role + " could not be asked whether it may run " + c + " (old: " + before + ", new: " + after +
           ")" + tail;
  if (!runs(before) && runs(after))
    return role + " may now run " + c + (after == "yes-with-privilege" ? " with privilege" : "") + tail;
  if (runs(before) && !runs(after)) return role + " may no longer run " + c + tail;
  if (before == "yes" && after == "yes-with-privilege")
    return role + " now runs " + c + " with privilege" + tail;
  if (before == "yes-with-privilege" && after == "yes")
    return role + " now runs " + c + " without privilege" + tail;
  // A change between two verdicts that both keep the command from running ends here, for example
  // one kind of refusal turning into another.
  return role + ": the answer for " + c + " changed from " + before + " to " + after + tail;
}

// A note for one answer that changed (diff's "answer" lines); none for a subject it cannot name.
std::optional<Note> note_of(const DiffModel &model, const DiffChange &c) {
  // Change, subject and both answers are copied as they are; the start of the subject then picks
  // the branch that fills in kind, heading and sentence.
  Note n{"", "", c.change, c.subject, c.before, c.after, ""};
  const std::string &who = c.who;
  if (c.subject.rfind("command ", 0) == 0) {
    n.kind = "command";
    n.heading = area_of(model, c.subject);
    // No reason is passed, since this command's answer changed between two sides. Rows that one
    // side lacks get their reason in notes_of.
    n.sentence = command_sentence(who, after_word(c.subject, 1), c.before == "-" ? "-" : verdict_of(c.before),
                                  c.after == "-" ? "-" : verdict_of(c.after), "");
    return n;
  }
  if (c.subject.rfind("SNMP ", 0) == 0) {
    n.kind = "SNMP";
    n.heading = kSnmpHeading;
    // Any SNMP subject that is not a read is worded as a write.
    std::string how = c.subject.rfind("SNMP read ", 0) == 0 ? "read" : "write";
    // Two words are dropped here, "SNMP" and the operation, where the other subjects drop one.
    std::string object = code(after_word(c.subject, 2));
    if (c.change == "gained")
      n.sentence = who + " may now " + how + " SNMP object " + object + ".";
    else if (c.change == "lost")
      n.sentence = who + " may no longer " + how + " SNMP object " + object + ".";
    else
      n.sentence = who + ": " + how + " of SNMP object " + object + " changed from " + c.before + " to " +
                   c.after + ".";
    return n;
  }
  if (c.subject.rfind("class ", 0) == 0) {
    n.kind = "class";
    n.heading = kClassHeading;
    std::string cls = code(after_word(c.subject, 1));
    if (c.change == "gained")
      n.sentence = who + " may now access class " + cls + " (" + c.after + ").";
    else if (c.change == "lost")
      n.sentence = who + " may no longer access class " + cls + " (it had " + c.before + ").";
    else
      n.sentence = who + "'s access to class " + cls + " changed from " + c.before + " to " + c.after + ".";
    return n;
  }
  if (c.subject.rfind("help ", 0) == 0) {
    n.kind = "help";
    std::string command = after_word(c.subject, 1);
    // The areas are keyed by command subjects, so "help foo" is looked up as "command foo" and
    // lands under the same heading as that command's own notes.
    n.heading = area_of(model, "command " + command);
    // There are two wordings only: each change other than "lost" reads as now shown.
    n.sentence = who + "'s help listing " + (c.change == "lost" ? "no longer shows " : "now shows ") +
                 code(command) + ".";
    return n;
  }
  // Takes each subject that starts with none of the four prefixes above, so every answer change
  // yields a note and a new kind of subject still appears, in general words.
  n.kind = "other";
  n.heading = kOtherHeading;
  n.sentence = who + ": " + code(c.subject) + " changed from " + c.before + " to " + c.after + ".";
  return n;
}

// The notes' headings in order: the functional areas as the library names them, any other area
// by name, then SNMP objects, classes and the rest.
std::pair<int, std::string> heading_rank(const std::string &heading) {
  // The pair is compared number first and then text, so -1 puts the role's own note ahead of the
  // areas, which count from 0.
  if (heading == kRoleHeading) return {-1, ""};
  std::span<const char *const> areas = names::areas();
  // Case is ignored when matching, so an area stored in another case still takes its place in the
  // library's order.
  for (std::size_t i = 0; i < areas.size(); ++i)
    if (strcasecmp(areas[i], heading.c_str()) == 0) return {static_cast<int>(i), ""};
  if (heading == kSnmpHeading) return {1001, ""};
  if (heading == kClassHeading) return {1002, ""};
  if (heading == kOtherHeading) return {1003, ""};
  // Areas the library does not name share rank 1000, after the named ones and before the fixed
  // headings at 1001 to 1003. The name in the second half then orders them among themselves.
  return {1000, heading};
}

// Each role's notes, roles in the order diff first names them, notes in diff's order.
struct RoleNotes {
  std::string role;
  std::vector<Note> notes;
};

struct Notes {
  std::vector<RoleNotes> roles;
  std::vector<std::string> stored;  // the rows, cells and rules that changed, one sentence each
};

// Goes through the changes once and sends each to the roles it concerns, to the stored sentences,
// or to both. A role gets its place at its first note, which keeps the roles in diff's order.
Notes notes_of(const DiffModel &model) {
  Notes out;
  std::map<std::string, std::size_t> at;
  // Finds or creates a role's list. The map holds an index and not a pointer because out.roles may
  // move its elements when it grows; for the same reason the returned reference must be used at
  // once and not kept across another call.
  auto mine = [&](const std::string &role) -> std::vector<Note> & {
    auto [it, fresh] = at.emplace(role, out.roles.size());
    if (fresh) out.roles.push_back({role, {}});
    return out.roles[it->second].notes;
  };
  for (const DiffChange &c : model.changes) {
    if (c.section == "role") {
      // Joins the lines of the change for the parentheses that end the sentence: two lines a and b
      // give "(a; b)".
      std::string detail;
      for (const std::string &l : c.lines) detail += (detail.empty() ? "" : "; ") + l;
      mine(c.subject).push_back({kRoleHeading, "role", c.change, c.subject, "", "",
                                 c.subject +
                                     (c.change == "added" ? " is a new role" : " is no longer a role") +
                                     " (" + detail + ")."});
    } else if (c.section == "answer") {
      if (std::optional<Note> n = note_of(model, c)) mine(c.who).push_back(std::move(*n));
    } else if (c.section == "row") {
      out.stored.push_back("Row of " + code(c.who) + " " + c.change + ": " + code(c.subject) + ".");
      // A row that only one side has is one stored sentence, but it also matters to each role that
      // may run the command. Answers are matched by subject and direction, and those that do not
      // let the command run are skipped, so a new command a role may not use adds nothing to its
      // notes.
      for (const RowAnswer &a : model.row_answers) {
        if (a.subject != c.subject || a.change != c.change || !runs(verdict_of(a.answer))) continue;
        std::string command = after_word(a.subject, 1);
        bool added = a.change == "added";
        // The side without the row is shown as "-". For an added row answered "yes" the note is
        // "gained", from "-" to "yes", and its sentence ends in "(a new command)."
        Note n{area_of(model, a.subject),
               "command",
               added ? "gained" : "lost",
               a.subject,
               added ? "-" : a.answer,
               added ? a.answer : "-",
               ""};
        n.sentence = command_sentence(a.who, command, added ? "-" : verdict_of(a.answer),
                                      added ? verdict_of(a.answer) : "-",
                                      added ? "a new command" : "the command was removed");
        mine(a.who).push_back(std::move(n));
      }
    } else if (c.section == "cell") {
      // Cells and rules add only a stored sentence, with no note for a role.
      out.stored.push_back(code(c.who) + " " + code(c.subject) + " changed from " + printable(c.before) +
                           " to " + printable(c.after) + ".");
    } else if (c.section == "rule") {
      out.stored.push_back("The library now reads " + code(c.subject) + " as " + printable(c.after) +
                           " (it read " + printable(c.before) + ").");
    }
  }
  for (RoleNotes &r : out.roles)
    std::stable_sort(r.notes.begin(), r.notes.end(), [](const Note &a, const Note &b) {
      // The sort puts notes of one area next to each other, which both writers need: they open a
      // new heading whenever it differs from the one before. Being stable, it keeps diff's order
      // inside an area.
      return heading_rank(a.heading) < heading_rank(b.heading);
    });
  return out;
}

// Describes one side's files, separated by commas. Each entry must have both keys, because
// indexing a constant JSON object does not create a missing one; a file without a hash carries
// null.
std::string side_line(const Json &files) {
  std::string out;
  for (const auto &[name, f] : files.items()) {
    out += (out.empty() ? "" : ", ") + name + " " + code(f["path"].get<std::string>());
    if (!f["sha256"].is_null()) out += " (sha256 " + f["sha256"].get<std::string>() + ")";
  }
  return out;
}

void print_markdown(std::FILE *out, const DiffModel &model, const Notes &notes) {
  std::fprintf(out, "# Permission changes\n\n");
  std::fprintf(out, "- Old: %s\n", side_line(model.header["old"]["files"]).c_str());
  std::fprintf(out, "- New: %s\n", side_line(model.header["new"]["files"]).c_str());
  std::string settings;
  for (const Json &s : model.header["settings"])
    settings += (settings.empty() ? "" : " ") + s.get<std::string>();
  std::fprintf(out, "- Settings: %s\n", settings.empty() ? "none" : code(settings).c_str());
  // The header is written even when nothing changed, so the notes still record which files and
  // settings were compared.
  if (model.changes.empty()) {
    std::fprintf(out, "\nNo changes.\n");
    return;
  }
  for (const RoleNotes &r : notes.roles) {
    std::fprintf(out, "\n## %s\n", printable(r.role).c_str());
    std::string heading;
    for (const Note &n : r.notes) {
      // The second test gives the first note of a role its heading in any case, since the
      // remembered heading starts out empty for each role.
      if (n.heading != heading || &n == &r.notes.front())
        std::fprintf(out, "\n### %s\n\n", printable(n.heading).c_str());
      heading = n.heading;
      std::fprintf(out, "- %s\n", printable(n.sentence).c_str());
    }
  }
  if (!notes.stored.empty()) {
    std::fprintf(out, "\n## Stored values\n\n");
    for (const std::string &s : notes.stored) std::fprintf(out, "- %s\n", printable(s).c_str());
  }
}

Json notes_json(const DiffModel &model, const Notes &notes) {
  Json roles = Json::array();
  for (const RoleNotes &r : notes.roles) {
    Json areas = Json::array();
    for (const Note &n : r.notes) {
      // Only the last area is compared, which suffices because the notes are sorted by area. The
      // test for an empty array must come first, as there is no last element to read yet.
      if (areas.empty() || areas.back()["area"] != n.heading)
        areas.push_back({{"area", n.heading}, {"notes", Json::array()}});
      areas.back()["notes"].push_back({{"kind", n.kind},
                                       {"change", n.change},
                                       {"subject", n.subject},
                                       {"old", n.before},
                                       {"new", n.after},
                                       {"sentence", n.sentence}});
    }
    roles.push_back({{"role", r.role}, {"areas", areas}});
  }
  // "changed" is taken from the model's changes and not from the notes, the same source the exit
  // status uses.
  return {{"old", model.header["old"]},
          {"new", model.header["new"]},
          {"settings", model.header["settings"]},
          {"roles", roles},
          {"stored", notes.stored},
          {"changed", !model.changes.empty()}};
}

// Settles the format before any comparison starts, so a wrong option costs no work. It then
// computes the model, turns it into notes once, and writes them in one of the two forms.
int run_changelog(const Args &args, Io &io) {
  std::string format = args.value("format") ? *args.value("format") : args.json() ? "json" : "markdown";
  if (format != "markdown" && format != "json")
    return usage_error(io, "--format is markdown or json, not " + quote(format));
  // An explicit format wins in the line that chooses it, so a contradiction has to be caught here:
  // --json with --format markdown is refused, --json with --format json is accepted.
  if (args.json() && format != "json") return usage_error(io, "give one of --json and --format");
  DiffModel model;
  int status = kExitYes;
  // On failure compute_diff has set the status to return; on success that variable is not used
  // again.
  if (!compute_diff("changelog", args, io, &model, &status)) return status;
  Notes notes = notes_of(model);
  if (format == "json")
    print_json(io.out, notes_json(model, notes));
  else
    print_markdown(io.out, model, notes);
  // Tested after the notes are written, so the reader still gets what could be computed, while the
  // exit status reports the error ahead of whether anything changed.
  if (model.errors) {
    warn(io,
         "some questions could not be answered (\"could not be asked\" above, or in either side's answers)");
    return kExitError;
  }
  if (model.no_group) return kExitError;
  return model.changes.empty() ? kExitYes : kExitNo;
}

const Registration kChangelog({
    "changelog",
    "[OLD NEW]",
    "write release notes: what each role gained and lost",
    "Computes what 'rbac diff' computes of the two sides, and tells it as release notes,\n"
    "role by role and, within a role, functional area by functional area: each command\n"
    "and option it may now run (with privilege, when the grant raises the process to user\n"
    "id 0) or may no longer run, a new or removed command it may run, each SNMP object it\n"
    "may now or no longer read or write, each class of its permission listing, and what\n"
    "its help listing shows.  A role added or removed is one note.  The rows, cells and\n"
    "rules whose stored values changed follow under \"Stored values\".\n"
    "\n"
    "OLD NEW, the four database options, --group, --old-group, --new-group and the\n"
    "simulator settings are those of 'rbac diff'.  --format markdown (the default) or\n"
    "json (also --json): one document with each role's notes by area, each note's change,\n"
    "subject, old and new answer and its sentence.",
    [] {
      // Starts from diff's own list, so both commands take the same options for naming the sides,
      // and adds the format.
      std::vector<Option> options = diff_side_options();
      options.push_back({"format", "FORMAT", "markdown or json"});
      return options;
    }(),
    kPrintsData | kAsksAsEveryCaller | kTwoSides,
    0,
    2,
    "0 nothing changed, 1 something changed, 2 a side cannot be read, a question could\n"
    "not be answered, or a role column of either side has no group.",
    run_changelog,
    Complete::kFiles,
    Complete::kFiles,
});

}  // namespace
}  // namespace rbac_tool
