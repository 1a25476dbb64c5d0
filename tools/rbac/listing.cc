// The library's listings and the help walk, copied out of the records the library hands back and
// released exactly as the header says.
#include <strings.h>

#include <climits>
#include <cstdlib>

#include "db/db.h"
#include "rbac.h"
#include "tool.h"

namespace rbac_tool {

namespace {

Cell cell(const char *text) { return text != nullptr ? Cell(text) : Cell(); }

// Calls one listing function, copies its records and releases them: rbac_val_clean over the
// records counted, then free of the block.  On failure the library leaves the outputs as they
// were (null) unless it says otherwise, so a null block is simply not there to release.
Listing listed(const std::function<int(rbac_val_t **, int *)> &call) {
  Listing listing;
  rbac_val_t *vals = nullptr;
  int nvals = 0;
  listing.printed = capture_stdout([&] { listing.result = call(&vals, &nvals); });
  if (vals != nullptr) {
    for (int i = 0; i < nvals; ++i)
      listing.records.push_back(
          {cell(vals[i].class_name), cell(vals[i].property), cell(vals[i].role), vals[i].mode});
    rbac_val_clean(vals, nvals);
    std::free(vals);
  }
  return listing;
}

}  // namespace

Listing list_roles() {
  return listed([](rbac_val_t **v, int *n) { return rbac_role_retrieve(v, n); });
}

Listing list_classes() {
  return listed([](rbac_val_t **v, int *n) { return rbac_class_retrieve(v, n); });
}

Listing list_role_perms(const std::string &role) {
  return listed([&role](rbac_val_t **v, int *n) { return rbac_perms_role_query(role.c_str(), v, n); });
}

Listing list_class_perms(const std::string &class_name) {
  return listed(
      [&class_name](rbac_val_t **v, int *n) { return rbac_perms_class_query(class_name.c_str(), v, n); });
}

int listing_failed(int result, const std::vector<std::string> &printed, Io &io) {
  for (const std::string &line : printed) warn(io, "the library printed " + quote(line));
  return fail(io, "the listing failed: " + result_name(result),
              {{"result", result}, {"result_name", result_name(result)}, {"printed", printed}});
}

// "--area": 0 to 11, or the name of a functional area (letter case aside).
std::optional<unsigned> parse_area(const std::string &text) {
  if (!text.empty() && text.find_first_not_of("0123456789") == std::string::npos) {
    long n = text.size() > 2 ? LONG_MAX : std::strtol(text.c_str(), nullptr, 10);
    if (n < schema::kAreaCount) return static_cast<unsigned>(n);
    return std::nullopt;
  }
  unsigned index = 1;
  for (const char *name : names::areas()) {
    if (strcasecmp(name, text.c_str()) == 0) return index;
    ++index;
  }
  return std::nullopt;
}

// "1 Diagnostics, 2 Zoning, ..." broken into lines of at most `width` characters.
std::string area_list(std::size_t width) {
  std::string out, line;
  unsigned index = 1;
  for (const char *name : names::areas()) {
    std::string item = std::to_string(index) + " " + name + (index < names::areas().size() ? "," : ".");
    ++index;
    if (!line.empty() && line.size() + 1 + item.size() > width) {
      out += line + "\n";
      line.clear();
    }
    line += (line.empty() ? "" : " ") + item;
  }
  return out + line;
}

bool area_from(const Args &args, unsigned *area, std::string *error) {
  *area = 0;
  const std::string *given = args.value("area");
  if (given == nullptr) return true;
  std::optional<unsigned> parsed = parse_area(*given);
  if (!parsed) {
    *error = "no functional area " + quote(*given) + " (0 for all; " + area_list() + ")";
    return false;
  }
  *area = *parsed;
  return true;
}

std::optional<unsigned> parse_mode(const std::string &text) {
  if (text == "read" || text == "O" || text == "1") return 1u;
  if (text == "write" || text == "M" || text == "2") return 2u;
  if (text == "both" || text == "OM" || text == "3") return 3u;
  return std::nullopt;
}

std::string mode_letters(int mode) {
  const char *letters = mode >= 0 ? rbac_mode_str(static_cast<unsigned>(mode)) : nullptr;
  return letters != nullptr ? letters : "?";
}

HelpListing list_help(unsigned area) {
  HelpListing listing;
  rbac_cli_help_t help{};
  int pos = 0;
  for (;;) {
    int before = pos;
    int rc = 0;
    std::vector<std::string> printed =
        capture_stdout([&] { rc = rbac_cli_next_help_get(&help, &pos, area); });
    listing.printed.insert(listing.printed.end(), printed.begin(), printed.end());
    if (rc != RBAC_OK || help.command_name == nullptr) {
      listing.result = rc;
      break;
    }
    listing.entries.push_back({cell(help.command_name), cell(help.option), cell(help.help),
                               cell(help.standby_available), cell(help.platform_type), cell(help.version),
                               cell(help.analytics_mode_available), cell(help.privileged_mode)});
    rbac_cli_free_help(&help);
    // Each command handed back moves the position on; a walk that did not would never end.
    if (pos <= before) {
      listing.stuck = true;
      break;
    }
  }
  rbac_cli_free_help(&help);
  return listing;
}

}  // namespace rbac_tool
