// The group database as the library's role lookups see it: the system's through the library's own
// lookups, or a group(5) file given in its place.
#include <dlfcn.h>
#include <grp.h>
#include <strings.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>

#include "authz/authz.h"
#include "db/db.h"
#include "rbac.h"
#include "tool.h"

namespace rbac_tool {

namespace {

bool same_nocase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// The group file installed in place of the system's group database (--group), or none.  Set once,
// before the first lookup, and never changed after: the lookups below read it without a lock.
std::optional<Groups> &installed() {
  static std::optional<Groups> groups;
  return groups;
}

}  // namespace

Groups Groups::system() { return installed() ? *installed() : Groups(); }

bool install_group_file(const std::string &path, std::string *error) {
  std::optional<Groups> groups = Groups::from_file(path, error);
  if (!groups) return false;
  installed() = std::move(groups);
  return true;
}

const Groups *installed_group_file() { return installed() ? &*installed() : nullptr; }

std::string Groups::gid_roles() const {
  std::string out;
  for (const Group &g : entries_) {
    if (g.name.find_first_of(",:") != std::string::npos) continue;  // the variable's separators
    out += (out.empty() ? "" : ",") + std::to_string(g.gid) + ":" + g.name;
  }
  return out;
}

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

std::vector<std::string> role_columns_without_group(const DatabaseFile &static_db,
                                                    const DatabaseFile &dynamic_db, const Groups &groups) {
  std::vector<std::string> out;
  std::vector<std::vector<Cell>> columns;
  std::string error;
  // The mof role columns follow Class and Property; the library finds a role's column by the
  // group's name, ignoring case, and needs the group's id.
  if (static_db.query("SELECT name FROM pragma_table_info('" + std::string(schema::kMof) + "') LIMIT -1 OFFSET 2;",
                      &columns, &error) == SQLITE_OK)
    for (const auto &row : columns)
      if (!row.empty() && row[0] && !groups.by_name_nocase(*row[0]))
        out.push_back("role column " + quote(std::string(schema::kMof) + "." + *row[0]) +
                      " has no group of that name here: no caller has this role, and the answers for it " +
                      "are not those of a switch whose group database has it (give its group file with --group)");
  columns.clear();
  if (dynamic_db.query("SELECT name FROM pragma_table_info('" + std::string(schema::kUdrole) + "');", &columns,
                       &error) == SQLITE_OK)
    for (const auto &row : columns) {
      long long id = -1;
      if (row.empty() || !row[0] || !schema::role_column_id(row[0]->c_str(), &id) || id <= RBAC_UDROLE_BASE)
        continue;
      if (!groups.by_gid(static_cast<long>(id)))
        out.push_back("role column " + quote(std::string(schema::kUdrole) + "." + *row[0]) + " has no group with id " +
                      std::to_string(id) +
                      " here: the user-defined role is not listed or asked about (give the switch's group " +
                      "file with --group)");
    }
  return out;
}

}  // namespace rbac_tool

// ---- The group database the embedded library sees ------------------------------------------
// The library looks groups up with getgrnam_r and getgrgid_r.  The program defines both, so that
// its embedded copy finds the groups of an installed group file (--group) exactly as it finds the
// system's; with none installed each passes the lookup on to the next definition (the C library's,
// or a preloaded group service's).
namespace {

template <class Fn>
Fn next_definition(const char *name) {
  return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

// Fills *result as the C library does, the name copied into buf; ERANGE when buf is too small.
int fill_group(const rbac_tool::Group &g, struct group *gr, char *buf, std::size_t size, struct group **result) {
  std::size_t need = g.name.size() + 1 + 1 + sizeof(char *);  // name, empty password, member list end
  std::size_t align = alignof(char *);
  if (size < need + align) {
    *result = nullptr;
    return ERANGE;
  }
  char *members_at = buf + ((reinterpret_cast<std::uintptr_t>(buf) + align - 1) / align * align -
                            reinterpret_cast<std::uintptr_t>(buf));
  char **members = reinterpret_cast<char **>(members_at);
  members[0] = nullptr;
  char *text = members_at + sizeof(char *);
  std::memcpy(text, g.name.c_str(), g.name.size() + 1);
  char *password = text + g.name.size() + 1;
  *password = '\0';
  gr->gr_name = text;
  gr->gr_passwd = password;
  gr->gr_gid = static_cast<gid_t>(g.gid);
  gr->gr_mem = members;
  *result = gr;
  return 0;
}

}  // namespace

extern "C" int getgrnam_r(const char *name, struct group *gr, char *buf, std::size_t size, struct group **result) {
  using Next = int (*)(const char *, struct group *, char *, std::size_t, struct group **);
  if (const rbac_tool::Groups *file = rbac_tool::installed_group_file()) {
    std::optional<rbac_tool::Group> g = name != nullptr ? file->by_name(name) : std::nullopt;
    if (!g) {
      *result = nullptr;
      return 0;
    }
    return fill_group(*g, gr, buf, size, result);
  }
  static Next next = next_definition<Next>("getgrnam_r");
  if (next == nullptr) {
    *result = nullptr;
    return ENOENT;
  }
  return next(name, gr, buf, size, result);
}

extern "C" int getgrgid_r(gid_t gid, struct group *gr, char *buf, std::size_t size, struct group **result) {
  using Next = int (*)(gid_t, struct group *, char *, std::size_t, struct group **);
  if (const rbac_tool::Groups *file = rbac_tool::installed_group_file()) {
    std::optional<rbac_tool::Group> g = file->by_gid(static_cast<long>(gid));
    if (!g) {
      *result = nullptr;
      return 0;
    }
    return fill_group(*g, gr, buf, size, result);
  }
  static Next next = next_definition<Next>("getgrgid_r");
  if (next == nullptr) {
    *result = nullptr;
    return ENOENT;
  }
  return next(gid, gr, buf, size, result);
}
