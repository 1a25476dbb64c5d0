// The group database as the library's role lookups see it: the system's through the library's own
// lookups, or a group(5) file given in its place.
#include <grp.h>
#include <strings.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>

#include "authz/authz.h"
#include "tool.h"

namespace rbac_tool {

namespace {

bool same_nocase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace

Groups Groups::system() { return Groups(); }

std::optional<Groups> Groups::from_file(const std::string &path, std::string *error) {
  if (std::optional<std::string> problem = not_a_regular_file(path)) {
    *error = "cannot read the group file: " + *problem;
    return std::nullopt;
  }
  std::ifstream in(path);
  if (!in) {
    *error = "cannot read the group file " + path;
    return std::nullopt;
  }
  Groups groups;
  groups.system_ = false;
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (line.empty() || line[0] == '#') continue;
    std::size_t c1 = line.find(':');
    std::size_t c2 = c1 == std::string::npos ? c1 : line.find(':', c1 + 1);
    std::size_t c3 = c2 == std::string::npos ? c2 : line.find(':', c2 + 1);
    std::string gid_text = c3 == std::string::npos ? "" : line.substr(c2 + 1, c3 - c2 - 1);
    char *end = nullptr;
    errno = 0;
    long gid = gid_text.empty() ? -1 : std::strtol(gid_text.c_str(), &end, 10);
    if (c1 == 0 || c3 == std::string::npos || gid < 0 || errno != 0 || *end != '\0') {
      *error = path + ":" + std::to_string(number) + ": not a group line (NAME:PASSWORD:GID:MEMBERS)";
      return std::nullopt;
    }
    groups.entries_.push_back({line.substr(0, c1), gid});
  }
  return groups;
}

std::optional<Group> Groups::by_name(std::string_view name) const {
  if (system_) {
    std::string key(name);
    int gid = authz::rbac_role_gid(key.c_str());
    if (gid < 0) return std::nullopt;
    return Group{key, static_cast<long>(gid)};
  }
  for (const Group &g : entries_)
    if (g.name == name) return g;
  return std::nullopt;
}

std::optional<Group> Groups::by_name_nocase(std::string_view name) const {
  if (auto exact = by_name(name)) return exact;
  if (!system_) {
    for (const Group &g : entries_)
      if (same_nocase(g.name, name)) return g;
    return std::nullopt;
  }
  std::optional<Group> found;
  setgrent();
  while (const struct group *g = getgrent()) {
    if (same_nocase(g->gr_name, name)) {
      found = Group{g->gr_name, static_cast<long>(g->gr_gid)};
      break;
    }
  }
  endgrent();
  return found;
}

std::optional<Group> Groups::by_gid(long gid) const {
  if (system_) {
    char *found = nullptr;
    if (authz::group_name(static_cast<gid_t>(gid), &found) != authz::GroupLookup::kFound) return std::nullopt;
    db::CString owned(found);
    return Group{owned.get(), gid};
  }
  for (const Group &g : entries_)
    if (g.gid == gid) return g;
  return std::nullopt;
}

}  // namespace rbac_tool
