// What `rbac diff` computes of two pairs of databases, for the subcommands that render it: diff
// itself and changelog.  One computation, so a changelog never says what the diff would not.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "tool.h"

namespace rbac_tool {

// One change: a line (who, change, subject, old -> new), or a block (an added or removed role or
// row: one heading naming the cause, with detail lines).
struct DiffChange {
  std::string section;             // "role", "row", "cell", "answer", "rule"
  std::string who;                 // the caller, the table or "rules"
  std::string change;              // "added", "removed", "gained", "lost", "changed"
  std::string subject;             // "command zone-define --add-member", "SNMP write ksSelfTests 1", ...
  std::string before, after;       // lines: the values as stored or answered ("-": not there)
  std::vector<std::string> lines;  // blocks: the detail lines
};

// A caller's answer to a command whose cli row only one side has: the diff tells such a row once,
// by its block; a changelog tells what each caller may run there.
struct RowAnswer {
  std::string who;      // the caller
  std::string change;   // "added" (the new side's row) or "removed" (the old side's)
  std::string subject;  // "command zone-export"
  std::string answer;   // "yes (cell-grants)", "no (cell-refuses)", ...
};

struct DiffModel {
  Json header;                      // {"old": {"files": ...}, "new": {"files": ...}, "settings": [...]}
  std::vector<DiffChange> changes;  // in the order diff shows them
  std::vector<RowAnswer> row_answers;
  // The functional area of each command subject ("command zone-define"), as the new side stores
  // it, else as the old side does.
  std::map<std::string, std::string> areas;
  bool errors = false;    // a question could not be answered
  bool no_group = false;  // a role column of either side has no group (warned)
};

// The two sides named by diff's options and operands (OLD NEW, or --old-static ...), their group
// files (--group, --old-group, --new-group), asked and compared under the simulator settings
// given.  False after reporting a usage error or a side that cannot be read, with *status set;
// `name` is the subcommand's, for its messages.
bool compute_diff(const std::string &name, const Args &args, Io &io, DiffModel *model, int *status);

// The side options diff and changelog share.
const std::vector<Option> &diff_side_options();

}  // namespace rbac_tool
