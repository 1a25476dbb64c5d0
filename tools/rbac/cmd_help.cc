// rbac help: the help listing of the switch's shell, filtered by the caller's role.
#include <strings.h>

#include <climits>
#include <cstdlib>

#include "tool.h"

namespace rbac_tool {
namespace {

// "--area": 0 to 11, or the name of a functional area (letter case aside).
std::optional<unsigned> parse_area(const std::string &text) {
  // Text of digits alone is taken as a number and is not tried as a name. Anything else, the empty
  // string and "-1" included, goes to the name comparison.
  if (!text.empty() && text.find_first_not_of("0123456789") == std::string::npos) {
    // More than two digits are not converted: LONG_MAX stands in and fails the test below, so
    // strtol cannot overflow. "03" therefore gives 3, while "003" is refused.
    long n = text.size() > 2 ? LONG_MAX : std::strtol(text.c_str(), nullptr, 10);
    if (n <= 11) return static_cast<unsigned>(n);
    return std::nullopt;
  }
  // Names count from 1, because 0 means all areas; run_help subtracts the 1 again when it looks a
  // name up.
  unsigned index = 1;
  for (const char *name : names::areas()) {
    if (strcasecmp(name, text.c_str()) == 0) return index;
    ++index;
  }
  return std::nullopt;
}

// "1 Diagnostics, 2 Zoning, ..." broken into lines of at most `width` characters.
std::string area_list(std::size_t width = 1000) {
  std::string out, line;
  unsigned index = 1;
  for (const char *name : names::areas()) {
    // The eleventh item ends the list with a period, so the number here has to follow the length
    // of names::areas().
    std::string item = std::to_string(index) + " " + name + (index < 11 ? "," : ".");
    ++index;
    // The 1 is the joining space. At width 20, "1 Diagnostics," (14) and "2 Zoning," (9) would
    // make 24, so the second starts a new line. An item longer than the width gets a line to
    // itself, without an empty line before it.
    if (!line.empty() && line.size() + 1 + item.size() > width) {
      out += line + "\n";
      line.clear();
    }
    line += (line.empty() ? "" : " ") + item;
  }
  return out + line;
}

int run_help(const Args &args, Io &io) {
  unsigned area = 0;
  if (const std::string *given = args.value("area")) {
    std::optional<unsigned> parsed = parse_area(*given);
    if (!parsed) {
      std::fprintf(io.err, "rbac help: no functional area %s (0 for all; %s)\nTry 'rbac help --help'.\n",
                   quote(*given).c_str(), area_list().c_str());
      return kExitError;
    }
    area = *parsed;
  }
  // The walk is finished before anything is printed, so the column width and the count are known,
  // and a failure can be told in the JSON as well.
  HelpListing listing = list_help(area);
  // A stuck walk counts as failed even when its result is 0.
  bool failed = listing.result != 0 || listing.stuck;
  if (args.json()) {
    JsonWriter json(io.out);
    json.begin_object();
    json.key("area").number(area);
    json.key("area_name");
    if (area == 0)
      json.null();
    else
      json.string(names::areas()[area - 1]);
    json.key("result").number(listing.result);
    json.key("result_name").string(result_name(listing.result));
    json.key("complete").boolean(!failed);
    json.key("commands").begin_array();
    for (const HelpEntry &e : listing.entries) {
      json.begin_object();
      json.key("command").string_or_null(e.command);
      json.key("option").string_or_null(e.option);
      json.key("help").string_or_null(e.help);
      json.key("standby_available").string_or_null(e.standby);
      json.key("platform_type").string_or_null(e.platform);
      json.key("version").string_or_null(e.version);
      json.key("analytics_mode_available").string_or_null(e.analytics);
      json.key("privileged_mode").string_or_null(e.privileged);
      json.end_object();
    }
    json.end_array();
    json.key("count").number(static_cast<int64_t>(listing.entries.size()));
    json.end_object();
    json.finish();
  } else {
    // Measured on the printable form, since that is what gets padded; the raw text may differ in
    // length. A missing command counts as empty.
    std::size_t width = 0;
    for (const HelpEntry &e : listing.entries)
      width = std::max(width, printable(e.command.value_or("")).size());
    for (const HelpEntry &e : listing.entries)
      std::fprintf(io.out, "%-*s  %s\n", static_cast<int>(width), printable(e.command.value_or("")).c_str(),
                   printable(e.help.value_or("")).c_str());
  }
  // Checked after the output, so the commands found before the failure are still shown. The
  // message goes to the error stream and leaves the JSON document whole. A stuck walk is reported
  // first, whatever its result.
  if (listing.stuck) {
    std::fprintf(io.err, "rbac help: the walk handed a command back without moving on; stopped there\n");
    return kExitError;
  }
  if (listing.result != 0) {
    listing_failed("help", listing.result, listing.printed, io);
    return kExitError;
  }
  return kExitYes;
}

// area_list(80) runs while this object is constructed, so names::areas() has to be usable during
// static initialization.
const Registration kHelp({
    "help",
    "",
    "list the commands the caller's role may run, as the shell's help does",
    "Lists, one line each with its help text, the commands the caller's role may run,\n"
    "through the help listing's walk (rbac_cli_next_help_get, which hands user-defined\n"
    "roles on to rbac_udrole_get_help): the static database's cli rows in ROWID order,\n"
    "hidden rows left out.  A command is shown once, through its first row the role may\n"
    "use; for a user-defined role once per class and property of its rows, as the walk\n"
    "hands it back.  The walk stops at the first ROWID without a row.  A command handed\n"
    "back whose RBAC_Privileged_Mode is \"Y\" raises this process to user id 0, as it\n"
    "does the shell.\n"
    "\n"
    "Functional areas (--area):\n" +
        area_list(80),
    {
        {"area", "N|NAME",
         "one functional area, by number or name (letter case aside);\n0, the default, lists all"},
    },
    kPrintsData | kAsksLibrary,
    0,
    0,
    "0 listed, 2 the walk failed (the commands listed before are shown).",
    run_help,
});

}  // namespace
}  // namespace rbac_tool
