// Command attribute lookups: one attribute of one command and option, decoded into a code, and the
// execution-context rule of every option row of a command.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

#include "context/context.h"

namespace {

bool no_row(int ncol, char **val) { return val == nullptr || ncol < 1; }

int store_name_code(void *ctx, int ncol, char **val, int (*decode)(const char *)) {
  auto *code = static_cast<int *>(ctx);
  if (code == nullptr) return 1;
  *code = no_row(ncol, val) ? 0 : decode(val[0]);
  return 0;
}

int store_flag(void *ctx, int ncol, char **val, int none) {
  auto *code = static_cast<int *>(ctx);
  if (code == nullptr) return 1;
  if (no_row(ncol, val))
    *code = none;
  else
    *code = schema::starts_with(val[0], schema::kAvailableMark) ? 1 : 2;
  return 0;
}

constexpr int kAgNoRow = 0;
constexpr int kOxliNoRow = 4;

// What rbac_option_context_cb returns to stop its statement.
constexpr int kStopNoRow = -1;
constexpr int kStopNoMemory = -5;
constexpr int kStopBadContext = 1;

// The list starts with 64 slots and doubles; it holds at most capacity - 1 records, so the
// capacity of a list holding `records` is the least such power of two of 64 or more.
constexpr std::size_t kFirstSlots = 64;
std::size_t slots_for(std::size_t records) {
  std::size_t slots = kFirstSlots;
  while (slots - 1 < records) slots *= 2;
  return slots;
}

// The statements of one single-attribute lookup: with an option, and for the row without one,
// and the column they read (kOther: the one the caller names).
struct Statements {
  const char *with_option, *without_option;
  trace::Column column;
};

using context::kContextOption;
constexpr char kContextNoOption[] = "SELECT CONTEXT_Type FROM cli WHERE Command_Name=?  AND Option='';";
constexpr char kVfOption[] = "SELECT VF_Type FROM cli WHERE Command_Name=? AND Option=?;";
constexpr char kVfNoOption[] = "SELECT VF_Type FROM cli WHERE Command_Name=?  AND Option='';";
constexpr char kAdOption[] = "SELECT AD_Type FROM cli WHERE Command_Name=? AND Option=?;";
constexpr char kAdNoOption[] = "SELECT AD_Type FROM cli WHERE Command_Name=? AND Option='';";
constexpr char kAgOption[] = "SELECT AG_Available FROM cli WHERE Command_Name=? AND Option=?;";
constexpr char kAgNoOption[] = "SELECT AG_Available FROM cli WHERE Command_Name=? AND Option='';";
// The caller names the column; it fills the %s once checked.
constexpr char kOxliOption[] = "SELECT %s FROM cli WHERE Command_Name=? AND Option=?;";
constexpr char kOxliNoOption[] = "SELECT %s FROM cli WHERE Command_Name=? AND Option='';";

constexpr Statements kContextType = {kContextOption, kContextNoOption, trace::Column::kContextType};
constexpr Statements kVfType = {kVfOption, kVfNoOption, trace::Column::kVfType};
constexpr Statements kAdType = {kAdOption, kAdNoOption, trace::Column::kAdType};
constexpr Statements kAgAvailable = {kAgOption, kAgNoOption, trace::Column::kAgAvailable};
constexpr Statements kOxli = {kOxliOption, kOxliNoOption, trace::Column::kOther};

constexpr char kOptionContexts[] = "SELECT Option, CONTEXT_Type FROM cli WHERE Command_Name=?;";

// Under the trace, a lookup's callback also reports each row (with the ROWID the statement then
// reads) and the code it decoded.
struct TracedLookup {
  db::RowCallback decode;
  void *code;
  trace::Column column;
  const char *name;  // the caller's column, for kOther
};

int traced_lookup_cb(void *ctx, int ncol, char **val, char **names) {
  auto *t = static_cast<TracedLookup *>(ctx);
  int rc = t->decode(t->code, ncol, val, names);
  if (val == nullptr || ncol < 1) {
    trace::no_rows(db::Database::kStatic, trace::Table::kCli, nullptr, 0);
    if (t->code != nullptr) trace::rule(t->column, nullptr, *static_cast<int *>(t->code), true);
  } else if (t->code != nullptr) {
    int code = *static_cast<int *>(t->code);
    const trace::Field v[] = {{t->column, val[0], t->name}};
    trace::row(db::Database::kStatic, trace::Table::kCli, ncol > 1 ? val[1] : nullptr, v, 1);
    trace::rule(t->column, val[0], code, trace::decoded_by_name(val[0], code));
  }
  return rc;
}

// Reads one attribute of the row of `cmd` (lower-cased base name) and `opt`.  With `column` (the
// caller-named column of rbac_oxli_get, possibly null), the name is checked to be a plain
// identifier after the command name and the connection, and fills the statements' %s.
int lookup(const char *cmd, const char *opt, const Statements &sql, db::RowCallback cb,
           std::optional<const char *> column = std::nullopt) {
  int result = 0;
  rbac_db_t *rec = db::rbac_db_get(db::Database::kStatic);
  if (cmd == nullptr) return RBAC_EINVAL;
  if (rec == nullptr) return RBAC_ENOCONN;
  if (column && !schema::is_plain_identifier(*column)) return RBAC_EINVAL;
  db::CString lowered(authz::rbac_str_tolower(cmd));
  if (!lowered) return RBAC_ENOCONN;
  const char *base = authz::base_name(lowered.get());
  trace::command(base, opt);
  const char *name = column ? *column : nullptr;
  TracedLookup traced{cb, &result, sql.column, name};
  void *ctx = trace::on() ? static_cast<void *>(&traced) : &result;
  if (trace::on()) cb = traced_lookup_cb;
  int rc = opt != nullptr
               ? db::exec_rows(rec->db, "ROWID", cb, ctx, nullptr, {sql.with_option, name}, {base, opt})
               : db::exec_rows(rec->db, "ROWID", cb, ctx, nullptr, {sql.without_option, name}, {base});
  return rc != SQLITE_OK ? RBAC_EDB : result;
}

}  // namespace

namespace context {

int rbac_context_type_cb(void *ctx, int ncol, char **val, char ** /*names*/) {
  return store_name_code(ctx, ncol, val, schema::context_code);
}

int rbac_switch_type_cb(void *ctx, int ncol, char **val, char ** /*names*/) {
  return store_name_code(ctx, ncol, val, schema::vf_code);
}

int rbac_ad_type_cb(void *ctx, int ncol, char **val, char ** /*names*/) {
  return store_name_code(ctx, ncol, val, schema::ad_code);
}

int rbac_ag_available_cb(void *ctx, int ncol, char **val, char ** /*names*/) {
  return store_flag(ctx, ncol, val, kAgNoRow);
}

int rbac_oxli_available_cb(void *ctx, int ncol, char **val, char ** /*names*/) {
  return store_flag(ctx, ncol, val, kOxliNoRow);
}

}  // namespace context

namespace {

// The map being filled and the number of records it holds, counted once when the statement
// starts so that each row appends in constant time.
struct OptionList {
  rbac_opt_ctx_map *map;
  std::size_t records;
};

std::size_t count_records(const rbac_opt_ctx_map &map) {
  std::size_t records = 0;
  if (map.entries != nullptr)
    while (map.entries[records] != nullptr) ++records;
  return records;
}

// One row of rbac_option_context_cb's statement appended to `list` (see that callback).
int append_option(OptionList &list, int ncol, char **val) {
  rbac_opt_ctx_map *map = list.map;
  if (map->entries == nullptr) {
    map->entries = static_cast<rbac_opt_ctx_entry **>(std::calloc(kFirstSlots, sizeof *map->entries));
    if (map->entries == nullptr) return kStopNoMemory;
    list.records = 0;
  }
  if (val == nullptr || ncol < 2) return kStopNoRow;
  const char *option = val[0], *context_type = val[1];
  if (option == nullptr || context_type == nullptr) return 0;

  std::size_t records = list.records;
  std::size_t slots = slots_for(records);
  if (records + 1 == slots) {
    // Full: double, keeping the null slot behind the last record.
    if (slots > SIZE_MAX / 2 / sizeof *map->entries || records + 1 > INT32_MAX) return kStopNoMemory;
    auto *grown =
        static_cast<rbac_opt_ctx_entry **>(std::realloc(map->entries, 2 * slots * sizeof *map->entries));
    if (grown == nullptr) return kStopNoMemory;
    std::memset(grown + slots, 0, slots * sizeof *grown);
    map->entries = grown;
  }

  auto *entry = static_cast<rbac_opt_ctx_entry *>(std::calloc(1, sizeof(rbac_opt_ctx_entry)));
  if (entry == nullptr) return kStopNoMemory;
  std::memcpy(entry->option, option, strnlen(option, sizeof entry->option - 1));
  entry->context = schema::context_code(context_type);
  map->entries[records] = entry;
  list.records = records + 1;
  map->count = static_cast<int>(records + 1);
  return 0;
}

// The map's statement's callback: `ctx` is an OptionList whose count the first call made.
int option_list_cb(void *ctx, int ncol, char **val, char ** /*names*/) {
  return append_option(*static_cast<OptionList *>(ctx), ncol, val);
}

}  // namespace

namespace context {

int rbac_option_context_cb(void *ctx, int ncol, char **val, char ** /*names*/) {
  auto *map = static_cast<rbac_opt_ctx_map *>(ctx);
  if (map == nullptr) return kStopBadContext;
  OptionList list{map, count_records(*map)};
  return append_option(list, ncol, val);
}

int attribute(Attribute which, const char *cmd, const char *opt) {
  switch (which) {
    case Attribute::kContextType:
      return lookup(cmd, opt, kContextType, rbac_context_type_cb);
    case Attribute::kVfType:
      return lookup(cmd, opt, kVfType, rbac_switch_type_cb);
    case Attribute::kAdType:
      return lookup(cmd, opt, kAdType, rbac_ad_type_cb);
    case Attribute::kAgAvailable:
      break;
  }
  return lookup(cmd, opt, kAgAvailable, rbac_ag_available_cb);
}

}  // namespace context

extern "C" {

RBAC_EXPORT int rbac_vf_type_get(const char *cmd, const char *opt) noexcept {
  return context::attribute(context::Attribute::kContextType, cmd, opt);
}

RBAC_EXPORT int rbac_switch_type_get(const char *cmd, const char *opt) noexcept {
  return context::attribute(context::Attribute::kVfType, cmd, opt);
}

RBAC_EXPORT int rbac_ad_type_get(const char *cmd, const char *opt) noexcept {
  return context::attribute(context::Attribute::kAdType, cmd, opt);
}

RBAC_EXPORT int rbac_ag_get(const char *cmd, const char *opt) noexcept {
  return context::attribute(context::Attribute::kAgAvailable, cmd, opt);
}

RBAC_EXPORT int rbac_oxli_get(const char *cmd, const char *opt, const char *column) noexcept {
  return lookup(cmd, opt, kOxli, context::rbac_oxli_available_cb, column);
}

RBAC_EXPORT int rbac_get_option_context_map(rbac_opt_ctx_map *map) noexcept {
  if (map == nullptr) return RBAC_EINVAL;
  rbac_db_t *rec = db::rbac_db_get(db::Database::kStatic);
  if (rec == nullptr) return RBAC_ENOCONN;
  // The name is the caller's fixed field: never read past it.
  if (strnlen(map->cmd, sizeof map->cmd) == sizeof map->cmd) return RBAC_EINVAL;
  db::CString lowered(authz::rbac_str_tolower(map->cmd));
  if (!lowered) return RBAC_ENOCONN;
  // The records an earlier call left are counted once, not again for every row.
  OptionList list{map, count_records(*map)};
  int rc = db::exec(rec->db, option_list_cb, &list, nullptr, {kOptionContexts}, {lowered.get()});
  return rc != SQLITE_OK ? RBAC_EDB : RBAC_OK;
}

}  // extern "C"
