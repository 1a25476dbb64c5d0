// The simulated switch platform: every call of src/platform/platform.h, answered from one
// scriptable state and recorded in a call log.
#include "kestos_sim.h"

#include <cerrno>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/platform.h"

namespace kestos_sim {
namespace {

struct Sim {
  std::mutex mu;
  bool seeded = false;
  State state;
  std::vector<Call> log;
};

Sim &sim() {
  static Sim *instance = new Sim;  // never destroyed: platform calls may come during exit
  return *instance;
}

std::string hex(uint32_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%08" PRIx32, v);
  return buf;
}

}  // namespace

std::string text(const char *s) { return s ? s : "(null)"; }

namespace {

bool parse_int(const char *s, int *out) {
  if (s == nullptr || *s == '\0') return false;
  char *end = nullptr;
  errno = 0;
  long v = std::strtol(s, &end, 0);
  if (errno != 0 || *end != '\0' || v < INT32_MIN || v > UINT32_MAX) return false;
  *out = static_cast<int>(v);
  return true;
}

// "k:v,k:v" into a map; values are ints or, for names, texts.
template <class V, class Parse>
bool parse_map(const char *s, std::map<int, V> *out, Parse parse_value) {
  std::string all(s);
  std::size_t pos = 0;
  while (pos <= all.size()) {
    std::size_t comma = all.find(',', pos);
    std::string item = all.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos);
    std::size_t colon = item.find(':');
    if (colon == std::string::npos) return false;
    int key = 0;
    V value{};
    if (!parse_int(item.substr(0, colon).c_str(), &key) ||
        !parse_value(item.substr(colon + 1), &value))
      return false;
    (*out)[key] = value;
    if (comma == std::string::npos) break;
    pos = comma + 1;
  }
  return true;
}

bool seed_locked(State &st, std::string *error) {
  struct IntVar {
    const char *name;
    int State::*field;
  };
  static const IntVar kInts[] = {
      {"KESTOS_SIM_BOARD", &State::board_model},
      {"KESTOS_SIM_VF", &State::vf_enabled},
      {"KESTOS_SIM_SWITCH", &State::my_switch},
      {"KESTOS_SIM_BASE_SWITCH", &State::base_switch},
      {"KESTOS_SIM_AD", &State::ad_code},
      {"KESTOS_SIM_AD_ACTIVATED", &State::ad_activated},
      {"KESTOS_SIM_AD_CREATED", &State::ad_created},
      {"KESTOS_SIM_AD_FEATURE", &State::ad_feature_active},
      {"KESTOS_SIM_AD_DISALLOWED", &State::ad_disallowed},
      {"KESTOS_SIM_SWITCH_ACCESS", &State::switch_access},
      {"KESTOS_SIM_SECLOCK", &State::sec_lock_result},
      {"KESTOS_SIM_SETUID", &State::setuid_result},
      {"KESTOS_SIM_ASSERT", &State::assert_result},
  };
  bool ok = true;
  auto fail = [&](const char *name, const char *value) {
    ok = false;
    if (error) *error += std::string("bad value for ") + name + ": '" + value + "'\n";
  };
  for (const IntVar &v : kInts) {
    const char *s = std::getenv(v.name);
    if (s == nullptr) continue;
    if (!parse_int(s, &(st.*v.field))) fail(v.name, s);
  }
  if (const char *s = std::getenv("KESTOS_SIM_ROLE")) st.role = s;
  if (const char *s = std::getenv("KESTOS_SIM_FID")) {
    int single = 0;
    if (parse_int(s, &single)) {
      st.fid_default = single;
    } else if (!parse_map(s, &st.fid, [](const std::string &v, int *out) {
                 return parse_int(v.c_str(), out);
               })) {
      fail("KESTOS_SIM_FID", s);
    }
  }
  if (const char *s = std::getenv("KESTOS_SIM_GID_ROLES")) {
    if (!parse_map(s, &st.gid_roles, [](const std::string &v, std::string *out) {
          *out = v;
          return !v.empty();
        }))
      fail("KESTOS_SIM_GID_ROLES", s);
  }
  if (const char *s = std::getenv("KESTOS_SIM_LOG")) st.log_path = s;
  if (const char *s = std::getenv("KESTOS_SIM_TRACE")) st.trace_path = s;
  return ok;
}

void append_log(const std::string &path, const std::string &line) {
  if (path.empty()) return;
  if (FILE *f = std::fopen(path.c_str(), "ae")) {
    std::fputs(line.c_str(), f);
    std::fclose(f);
  }
}

// Runs `answer` on the state under the lock, after recording the call.
template <class F>
auto record(std::string fn, std::vector<std::string> args, F answer) {
  Sim &s = sim();
  std::lock_guard<std::mutex> lock(s.mu);
  if (!s.seeded) {
    s.seeded = true;
    std::string error;
    if (!seed_locked(s.state, &error)) std::fprintf(stderr, "kestos_sim: %s", error.c_str());
  }
  if (!s.state.trace_path.empty()) {
    std::string line = fn;
    for (const std::string &a : args) line += " " + a;
    append_log(s.state.trace_path, line + "\n");
  }
  s.log.push_back(Call{std::move(fn), std::move(args)});
  return answer(s.state);
}

// Each record's node handle points at the record itself, so fgetNodeName can tell the instance.
#define R(i) {&g_instance_records[i]}
kestos_fcsw_instance_t g_instance_records[KESTOS_MAX_SWITCHES] = {
    R(0), R(1), R(2), R(3), R(4), R(5), R(6), R(7), R(8), R(9), R(10), R(11), R(12), R(13), R(14), R(15),
};
#undef R

}  // namespace

void reset() {
  Sim &s = sim();
  std::lock_guard<std::mutex> lock(s.mu);
  s.seeded = true;
  s.state = State{};
  s.log.clear();
}

void update(const std::function<void(State &)> &change) {
  Sim &s = sim();
  std::lock_guard<std::mutex> lock(s.mu);
  if (!s.seeded) {
    s.seeded = true;
    seed_locked(s.state, nullptr);
  }
  change(s.state);
}

State state() {
  Sim &s = sim();
  std::lock_guard<std::mutex> lock(s.mu);
  return s.state;
}

std::vector<Call> calls() {
  Sim &s = sim();
  std::lock_guard<std::mutex> lock(s.mu);
  return s.log;
}

std::vector<std::string> call_names() {
  std::vector<std::string> names;
  for (const Call &c : calls()) names.push_back(c.fn);
  return names;
}

std::size_t count(std::string_view fn) {
  std::size_t n = 0;
  for (const Call &c : calls()) n += (c.fn == fn);
  return n;
}

void clear_calls() {
  Sim &s = sim();
  std::lock_guard<std::mutex> lock(s.mu);
  s.log.clear();
}

bool seed_from_env(std::string *error) {
  Sim &s = sim();
  std::lock_guard<std::mutex> lock(s.mu);
  s.seeded = true;
  return seed_locked(s.state, error);
}

}  // namespace kestos_sim

using kestos_sim::record;
using kestos_sim::State;
using kestos_sim::text;

extern "C" {

kestos_fcsw_instance_t *kestos_fcsw_instances[KESTOS_MAX_SWITCHES] = {
#define R(i) &kestos_sim::g_instance_records[i]
    R(0), R(1), R(2), R(3), R(4), R(5), R(6), R(7), R(8), R(9), R(10), R(11), R(12), R(13), R(14), R(15),
#undef R
};

int getMySwitch(void) {
  return record("getMySwitch", {}, [](State &s) { return s.my_switch; });
}
int ls_mgr_get_bs(void) {
  return record("ls_mgr_get_bs", {}, [](State &s) { return s.base_switch; });
}
int scf_get_vf(void) {
  return record("scf_get_vf", {}, [](State &s) { return s.vf_enabled; });
}
int scf_get_fid(int instance) {
  return record("scf_get_fid", {std::to_string(instance)}, [instance](State &s) {
    auto it = s.fid.find(instance);
    return it == s.fid.end() ? s.fid_default : it->second;
  });
}
int geps_ad_code(void) {
  return record("geps_ad_code", {}, [](State &s) { return s.ad_code; });
}
int adIsActivated(uint8_t ad, int how) {
  return record("adIsActivated", {std::to_string(ad), std::to_string(how)},
                [](State &s) { return s.ad_activated; });
}
int adIsCreated(int ad, int how) {
  return record("adIsCreated", {std::to_string(ad), std::to_string(how)},
                [](State &s) { return s.ad_created; });
}
int adFeatureActive(void) {
  return record("adFeatureActive", {}, [](State &s) { return s.ad_feature_active; });
}
int ad_is_disallowed(void) {
  return record("ad_is_disallowed", {}, [](State &s) { return s.ad_disallowed; });
}

// The node name of instance i is 10:00:00:05:1e:00:00:<i>; the record's node handle is the record.
int fgetNodeName(void *node, uint8_t wwn[8]) {
  long index = -1;
  for (int i = 0; i < KESTOS_MAX_SWITCHES; ++i)
    if (node == &kestos_sim::g_instance_records[i]) index = i;
  char arg[32];
  std::snprintf(arg, sizeof arg, "instance %ld", index);
  return record("fgetNodeName", {arg}, [&](State &) {
    const uint8_t name[8] = {0x10, 0, 0, 0x05, 0x1e, 0, 0, static_cast<uint8_t>(index)};
    if (wwn) std::memcpy(wwn, name, sizeof name);
    return index >= 0 ? 0 : -1;
  });
}
int ad_get_switch_access_ng(const uint8_t wwn[8]) {
  char arg[32] = "(null)";
  if (wwn)
    std::snprintf(arg, sizeof arg, "%02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x", wwn[0], wwn[1], wwn[2],
                  wwn[3], wwn[4], wwn[5], wwn[6], wwn[7]);
  return record("ad_get_switch_access_ng", {arg}, [](State &s) { return s.switch_access; });
}
char *getRoleFromGId(int gid) {
  return record("getRoleFromGId", {std::to_string(gid)}, [gid](State &s) -> char * {
    auto it = s.gid_roles.find(gid);
    return it == s.gid_roles.end() ? nullptr : strdup(it->second.c_str());
  });
}
int ipcExit(void) {
  return record("ipcExit", {}, [](State &s) { return s.ipc_exit_result; });
}
int kestos_exit(void) {
  return record("kestos_exit", {}, [](State &s) { return s.kestos_exit_result; });
}
int sysconHwBoardModel(void) {
  return record("sysconHwBoardModel", {}, [](State &s) { return s.board_model; });
}

// The returned text stays valid until the role is next changed.
const char *geps_role(void) {
  return record("geps_role", {}, [](State &s) -> const char * {
    return s.role ? s.role->c_str() : nullptr;
  });
}
int secAcctDbLock(int how) {
  return record("secAcctDbLock", {std::to_string(how)}, [](State &s) { return s.sec_lock_result; });
}
int secAcctDbUnlock(int handle) {
  return record("secAcctDbUnlock", {std::to_string(handle)}, [](State &) { return 0; });
}
int zorv_setuid(int uid) {
  return record("zorv_setuid", {std::to_string(uid)}, [](State &s) { return s.setuid_result; });
}

// The extra integers are read as the code word's top byte announces (0x40 plus their number).
int do_assert(const char *cond, const char *file, uint32_t code, ...) {
  std::vector<std::string> args{text(cond), text(file), kestos_sim::hex(code)};
  unsigned extras = (code >> 24) >= 0x40 ? (code >> 24) - 0x40 : 0;
  va_list ap;
  va_start(ap, code);
  for (unsigned i = 0; i < extras && i < 8; ++i) args.push_back(std::to_string(va_arg(ap, int)));
  va_end(ap);
  std::string line = "assert";
  for (const std::string &a : args) line += " " + a;
  line += "\n";
  return record("do_assert", args, [&](State &s) {
    kestos_sim::append_log(s.log_path, line);
    return s.assert_result;
  });
}

static constexpr uint32_t kHandleMark = 0x6b747300;  // what rasevt_gethndl_internal writes

int rasevt_gethndl_internal(rasevt_hndl_t *hndl) {
  return record("rasevt_gethndl_internal", {}, [hndl](State &) {
    if (hndl == nullptr) return -1;
    for (uint32_t i = 0; i < 8; ++i) hndl->word[i] = kHandleMark + i;
    return 0;
  });
}

// Events the simulator knows the arguments of: 0x5600FD carries one text, the command name.
// The handle argument is recorded as "handle" when it is the one rasevt_gethndl_internal filled.
int rasevt_log2(const char *file, const char *func, int line, const char *component,
                rasevt_hndl_t hndl, int a, int b, int event_id, ...) {
  bool filled = true;
  for (uint32_t i = 0; i < 8; ++i) filled = filled && hndl.word[i] == kHandleMark + i;
  std::vector<std::string> args{text(file),
                                text(func),
                                std::to_string(line),
                                text(component),
                                filled ? "handle" : "unfilled-handle",
                                std::to_string(a),
                                std::to_string(b),
                                kestos_sim::hex(static_cast<uint32_t>(event_id))};
  if (event_id == 0x5600FD) {
    va_list ap;
    va_start(ap, event_id);
    args.push_back(text(va_arg(ap, const char *)));
    va_end(ap);
  }
  std::string logline = "event";
  for (const std::string &arg : args) logline += " " + arg;
  logline += "\n";
  return record("rasevt_log2", args, [&](State &s) {
    kestos_sim::append_log(s.log_path, logline);
    return 0;
  });
}

}  // extern "C"
