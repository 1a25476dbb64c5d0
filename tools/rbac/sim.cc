// Simulator settings: in development builds the library asks the simulated platform, which seeds
// its state from KESTOS_SIM_* variables at the process's first platform call.  Each setting here
// is one option that sets one variable before the subcommand runs.  A switch build has none of
// them: the tool then asks the real platform about the real caller.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "authz/authz.h"
#include "db/db.h"
#include "tool.h"

#if defined(RBAC_TOOL_WITH_SIM)
#include "kestos_sim.h"
#endif

namespace rbac_tool {

#if defined(RBAC_TOOL_WITH_SIM)

namespace {

// Turns simulator options into environment variables, an access-gateway marker file and simulated
// platform state, or does nothing in a switch build. One table drives it all: the option list, the
// check of each value, the variables set by apply, and those saved and restored around a call. A
// SimScope owns the marker it created and removes it when destroyed, so it must outlive the work
// that depends on it. The environment and the simulated state are shared by the whole process, so
// with_sim_settings puts both back after its call.
enum class Form { kText, kInt, kBool, kInstance, kFid, kGidRoles, kFlag, kAg };

struct Setting {
  const char *option;
  const char *value;     // placeholder in the help; null for a flag
  const char *variable;  // the variable it sets; null for --ag
  Form form;
  const char *help;
};

// Row order is both the order of the option list and the order of checking, so with two bad values
// the earlier row is the one reported. A row with a null variable must have the form kAg, because
// apply passes the variable of every other form to setenv.
const Setting kSettings[] = {
    {"role", "NAME", "KESTOS_SIM_ROLE", Form::kText,
     "the caller's role as the platform reports it; an empty\nNAME is an empty role name; absent: no role"},
    {"board", "N", "KESTOS_SIM_BOARD", Form::kInt, "hardware board model (157: the analytics platform)"},
    {"vf", "0|1", "KESTOS_SIM_VF", Form::kBool, "virtual fabrics disabled (0) or enabled (1)"},
    {"fid", "N|I:N,...", "KESTOS_SIM_FID", Form::kFid,
     "fabric id of every switch instance, or of instance I\n(default 128)"},
    {"switch", "N", "KESTOS_SIM_SWITCH", Form::kInstance, "this process's switch instance, 0 to 15"},
    {"base-switch", "N", "KESTOS_SIM_BASE_SWITCH", Form::kInstance, "the base switch's instance, 0 to 15"},
    {"ad", "N", "KESTOS_SIM_AD", Form::kInt, "current admin-domain number"},
    {"ad-activated", "0|1", "KESTOS_SIM_AD_ACTIVATED", Form::kBool, "the admin domain is active (default 1)"},
    {"ad-created", "0|1", "KESTOS_SIM_AD_CREATED", Form::kBool, "the admin domain exists (default 1)"},
    {"ad-feature", "0|1", "KESTOS_SIM_AD_FEATURE", Form::kBool, "admin domains are configured (default 0)"},
    {"ad-disallowed", "0|1", "KESTOS_SIM_AD_DISALLOWED", Form::kBool,
     "the admin domain refuses Disallowed operations"},
    {"switch-access", "N", "KESTOS_SIM_SWITCH_ACCESS", Form::kInt,
     "switch-membership answer (4: the switch is in the domain)"},
    {"ag", "0|1", nullptr, Form::kAg,
     "access-gateway mode of this switch instance: 1 creates the\nmarker file for this run, 0 requires it "
     "to be absent"},
    {"seclock", "N", "KESTOS_SIM_SECLOCK", Form::kInt,
     "result of the security-account lock (negative: not taken)"},
    {"setuid", "N", "KESTOS_SIM_SETUID", Form::kInt, "result of the user id change (0: success)"},
    {"gid-roles", "GID:NAME,...", "KESTOS_SIM_GID_ROLES", Form::kGidRoles,
     "role names the platform gives group ids (chassis roles)"},
    {"sim-log", "FILE", "KESTOS_SIM_LOG", Form::kText, "append assertion reports and audit events to FILE"},
    // The caller's own environment, as the switch's login and service shells set it.
    {"role-id", "TEXT", trace::env_name(trace::Env::kRoleId), Form::kText,
     "ROLE_ID of the caller (\"remotedomain\": a remote-domain caller)"},
    {"current-vf", "N", trace::env_name(trace::Env::kCurrentVf), Form::kInt, "CURRENT_VF of the caller: the virtual fabric it works in"},
    {"svcexec", nullptr, trace::env_name(trace::Env::kSvcexecFlag), Form::kFlag, "run as a service execution (SVCEXEC_FLAG=1)"},
};

bool parse_int(const std::string &text, long *out) {
  // Without this test empty text would pass as 0: strtol converts nothing and leaves end on the
  // terminating null.
  if (text.empty()) return false;
  errno = 0;
  char *end = nullptr;
  long v = std::strtol(text.c_str(), &end, 10);
  // The range test matters where long is wider than int: 2147483648 converts without an error
  // there but is refused here. The end test refuses trailing text such as "12x".
  if (errno != 0 || *end != '\0' || v < INT_MIN || v > INT_MAX) return false;
  *out = v;
  return true;
}

// "K:V,K:V", K an integer and V checked by `value_ok`.
template <class Check>
bool parse_pairs(const std::string &text, Check value_ok) {
  std::size_t pos = 0;
  while (true) {
    // For "0:128,1:20" the first comma is at 5, giving the item "0:128"; pos then becomes 6 and
    // the last item is "1:20". A trailing comma leaves an empty item, which has no colon and fails
    // the whole text.
    std::size_t comma = text.find(',', pos);
    std::string item = text.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos);
    std::size_t colon = item.find(':');
    long key;
    if (colon == std::string::npos || !parse_int(item.substr(0, colon), &key) ||
        !value_ok(item.substr(colon + 1)))
      return false;
    if (comma == std::string::npos) return true;
    pos = comma + 1;
  }
}

bool valid(Form form, const std::string &value) {
  long n;
  switch (form) {
    case Form::kText:
    case Form::kFlag:
      return true;
    case Form::kInt:
      return parse_int(value, &n);
    case Form::kBool:
    case Form::kAg:
      return value == "0" || value == "1";
    case Form::kInstance:
      return parse_int(value, &n) && n >= 0 && n <= 15;
    case Form::kFid:
      // A plain number such as "128" is accepted here; "0:128" stops the integer parse at the
      // colon and goes on to the pair form.
      if (parse_int(value, &n)) return true;
      return parse_pairs(value, [](const std::string &v) {
        long fid;
        return parse_int(v, &fid);
      });
    case Form::kGidRoles:
      return parse_pairs(value, [](const std::string &v) { return !v.empty(); });
  }
  return false;
}

// Makes each parent in turn: "/a/b" gives "/a", then "/a/b". Starting at 1 skips the empty prefix
// before a leading slash. Results of mkdir are ignored since a directory may exist already; if one
// is still lacking, opening the marker in apply reports it.
void make_dirs(const std::string &dir) {
  for (std::size_t i = 1; i <= dir.size(); ++i)
    if (i == dir.size() || dir[i] == '/') mkdir(dir.substr(0, i).c_str(), 0755);
}

}  // namespace

bool simulated_platform() { return true; }

const std::vector<Option> &sim_options() {
  static const std::vector<Option> options = [] {
    std::vector<Option> all;
    for (const Setting &s : kSettings) {
      std::string help = s.help;
      if (s.variable) help += std::string(" (") + s.variable + ")";
      all.push_back({s.option, s.value, help});
    }
    return all;
  }();
  return options;
}

// Settings take effect row by row, so on failure those before the bad one stay set;
// with_sim_settings undoes them for its callers.
bool SimScope::apply(const Args &args, std::string *error) {
  const std::string *ag = nullptr;
  for (const Setting &s : kSettings) {
    const std::string *value = args.value(s.option);
    if (value == nullptr) continue;
    // A flag passes any value, so the null placeholder of a flag row never reaches the message
    // below.
    if (!valid(s.form, *value)) {
      *error = "invalid value " + quote(*value) + " for --" + s.option + " (" + s.value + ")";
      return false;
    }
    if (s.form == Form::kAg) {
      // Held until the loop ends, because the marker's name depends on the switch instance that
      // another option may set.
      ag = value;
      continue;
    }
    setenv(s.variable, s.form == Form::kFlag ? "1" : value->c_str(), 1);
  }
  if (ag == nullptr) return true;

  // The library tests whether the marker of the switch instance exists; the instance is the one
  // the simulated platform will report.
  const char *instance = std::getenv("KESTOS_SIM_SWITCH");
  // With --switch 3 the loop has already set the variable, so the marker name ends in ".3"; unset
  // or unparsable text gives ".0".
  long n = 0;
  if (instance != nullptr && !parse_int(instance, &n)) n = 0;
  std::string marker = std::string(db::paths::ag_marker()) + "." + std::to_string(n);
  struct stat st;
  bool exists = stat(marker.c_str(), &st) == 0;
  if (*ag == "0") {
    if (exists) {
      *error = "--ag 0: the access-gateway marker " + marker + " exists; remove it first";
      return false;
    }
    return true;
  }
  if (exists) return true;  // already in access-gateway mode; leave the file to its owner
  make_dirs(marker.substr(0, marker.rfind('/')));
  // O_EXCL makes the open fail if the file appeared since the stat, so marker_ is set only for a
  // file this scope created, and the destructor cannot remove another owner's.
  int fd = open(marker.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) {
    *error = "cannot create the access-gateway marker " + marker + ": " + std::strerror(errno);
    return false;
  }
  close(fd);
  marker_ = marker;
  return true;
}

SimScope::~SimScope() {
  if (!marker_.empty()) unlink(marker_.c_str());
}

bool sim_pose_as(const std::optional<std::string> &role, bool remote_domain) {
  // Changes the live state directly, as the role variable is read only when the state is seeded.
  // An empty optional means no role, which differs from an empty role name.
  kestos_sim::update([&role](kestos_sim::State &s) { s.role = role; });
  if (remote_domain)
    setenv(trace::env_name(trace::Env::kRoleId), authz::kRemoteDomainPrefix, 1);
  else
    unsetenv(trace::env_name(trace::Env::kRoleId));
  return true;
}

bool with_sim_settings(const Args &settings, const std::function<void()> &call, std::string *error) {
  // The variables the settings may change, as they are now.
  std::vector<std::pair<const char *, std::optional<std::string>>> saved;
  for (const Setting &s : kSettings)
    if (s.variable != nullptr) {
      // The value is copied because a later setenv may invalidate the pointer getenv returned.
      const char *v = std::getenv(s.variable);
      saved.emplace_back(s.variable, v != nullptr ? std::optional<std::string>(v) : std::nullopt);
    }
  kestos_sim::State before = kestos_sim::state();
  bool ok = true;
  {
    SimScope scope;  // removes an access-gateway marker it made when the call is done
    if (!scope.apply(settings, error)) {
      // The state may have been seeded long before, so it must be seeded again for the new
      // variables to count.
      ok = false;
    } else if (!kestos_sim::seed_from_env(error)) {
      ok = false;
    } else {
      call();
    }
  }
  // Runs after failures too. A variable that was unset is unset again rather than set to empty
  // text, since the two can mean different things.
  for (const auto &[variable, value] : saved) {
    if (value)
      setenv(variable, value->c_str(), 1);
    else
      unsetenv(variable);
  }
  kestos_sim::update([&before](kestos_sim::State &s) { s = before; });
  return ok;
}

#else  // a switch build: the real platform answers

bool simulated_platform() { return false; }

const std::vector<Option> &sim_options() {
  static const std::vector<Option> none;
  return none;
}

bool SimScope::apply(const Args &, std::string *) { return true; }

SimScope::~SimScope() = default;

// False tells the caller that no other role was assumed.
bool sim_pose_as(const std::optional<std::string> &, bool) { return false; }

bool with_sim_settings(const Args &, const std::function<void()> &call, std::string *) {
  call();
  return true;
}

#endif

}  // namespace rbac_tool
