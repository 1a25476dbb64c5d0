// The text form of the permission databases, shared by `rbac dump` and `rbac load`: reading a
// database into it, writing it out, reading it back, and building a database from it.
//
// The text is data.  The only SQL of it that ever runs is each object's CREATE statement, and only
// after it has passed three checks: it must begin as SQLite stores a table's or an index's
// statement ("CREATE TABLE ", "CREATE INDEX ", "CREATE UNIQUE INDEX "), it must be one statement
// (nothing after it), and while it is compiled and run an authorizer refuses every action but
// creating a table or an index in the main database and the bookkeeping that goes with it (so no
// ATTACH, PRAGMA, trigger, view, virtual or temporary table, transaction or SELECT).  The rows are
// inserted by the tool's own statements, names quoted as identifiers, values bound.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "db/embedded.h"
#include "tool.h"

namespace rbac_tool {

namespace {

// ---- Writing ---------------------------------------------------------------------------------

// The length of the valid UTF-8 sequence at text[i] (shortest form, no surrogates, at most
// U+10FFFF), 0 when none begins there; *code is the code point.
std::size_t utf8_sequence(std::string_view text, std::size_t i, uint32_t *code) {
  // Reads bytes as unsigned because char may be signed, and a negative value would break the masks
  // and shifts below.
  auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  unsigned char b = byte(i);
  // The lead byte alone gives the length: 0x41 is 1, 0xE2 is 3, while a stray continuation byte
  // such as 0x80 gives 0 and is rejected together with a sequence cut off by the end of the text.
  std::size_t n = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
  if (n == 0 || i + n > text.size()) return 0;
  uint32_t c = n == 1 ? b : n == 2 ? (b & 0x1Fu) : n == 3 ? (b & 0x0Fu) : (b & 0x07u);
  for (std::size_t k = 1; k < n; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    c = (c << 6) | (byte(i + k) & 0x3Fu);
  }
  // The least code point that needs n bytes, indexed by n, catches overlong forms. The bytes C0 80
  // decode to 0 with n = 2, and 0 is below 0x80, so they are rejected. *code is written on success
  // alone.
  static const uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  if (c < kLeast[n] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  *code = c;
  return n;
}

// Characters that are valid but invisible or that reorder the text around them (C1 controls,
// zero-width characters, line and paragraph separators, bidirectional controls, the byte order
// mark): written as \u{...} so a reviewer sees them.
bool hidden_character(uint32_t c) {
  return (c >= 0x80 && c <= 0x9F) || c == 0x061C || (c >= 0x200B && c <= 0x200F) ||
         (c >= 0x2028 && c <= 0x202E) || (c >= 0x2060 && c <= 0x2069) || c == 0xFEFF;
}

// Writes any byte string as one printable quoted token that tokenize() decodes to the same bytes.
// The named escapes are tested first, then bytes that need \x, then valid but hidden characters,
// and what remains is copied as it stands.
std::string dump_quoted(std::string_view text) {
  static const char kHex[] = "0123456789abcdef";
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size();) {
    unsigned char b = static_cast<unsigned char>(text[i]);
    uint32_t code = 0;
    std::size_t n = utf8_sequence(text, i, &code);
    if (b == '"' || b == '\\') {
      out += '\\';
      out += static_cast<char>(b);
    } else if (b == '\n') {
      out += "\\n";
    } else if (b == '\t') {
      out += "\\t";
    } else if (b == '\r') {
      out += "\\r";
    } else if (n == 0 || b < 0x20 || b == 0x7F) {
      // A byte that begins no valid sequence is written alone and the scan moves on by one, so
      // valid text right after it is still recognised: FF 41 becomes \xffA. Control characters
      // below 0x20 and 0x7F come here too, because tokenize() refuses them raw inside quotes.
      out += "\\x";
      out += kHex[b >> 4];
      out += kHex[b & 15];
      n = 1;
    } else if (hidden_character(code)) {
      char buf[16];
      std::snprintf(buf, sizeof buf, "\\u{%04" PRIX32 "}", code);
      out += buf;
    } else {
      out.append(text.substr(i, n));
    }
    i += n == 0 ? 1 : n;
  }
  return out + "\"";
}

// The shortest of 15, 16 and 17 significant digits that reads back as the same double, with ".0"
// added when it would read as an integer.
std::string real_text(double v) {
  // These spellings are the two words parse_value() accepts for infinities; printf's own "inf"
  // would not be read back.
  if (std::isinf(v)) return v > 0 ? "Inf" : "-Inf";
  char buf[40];
  // Trying the shorter forms first keeps the text readable: 0.1 stops at 15 digits as "0.1", while
  // the sum 0.1 + 0.2 needs 17 and becomes "0.30000000000000004". Seventeen digits are enough for
  // any finite double.
  for (int digits = 15; digits <= 17; ++digits) {
    std::snprintf(buf, sizeof buf, "%.*g", digits, v);
    if (std::strtod(buf, nullptr) == v) break;
  }
  std::string out = buf;
  // The point keeps the kind of the value: 3.0 prints as "3", which parse_value() would take for
  // an integer, so it becomes "3.0". A text with an exponent, such as "1e+300", already reads as a
  // real.
  if (out.find_first_of(".en") == std::string::npos) out += ".0";
  return out;
}

// Gives each kind a form of its own, so that parse_value() restores kind as well as content: 5 is
// an integer, 5.0 a real, "5" a text and x"35" a blob. build_database() relies on this when it
// compares databases by their text.
std::string value_text(const DumpValue &v) {
  switch (v.kind) {
    case DumpValue::kNull:
      return "NULL";
    case DumpValue::kInteger:
      return std::to_string(v.integer);
    case DumpValue::kReal:
      return real_text(v.real);
    case DumpValue::kText:
      return dump_quoted(v.bytes);
    case DumpValue::kBlob: {
      static const char kHex[] = "0123456789abcdef";
      std::string out = "x\"";
      for (unsigned char b : v.bytes) {
        out += kHex[b >> 4];
        out += kHex[b & 15];
      }
      return out + "\"";
    }
  }
  return "NULL";
}

// The statement's lines, each a quoted "sql" line; a statement ending in a newline ends with an
// empty one.
void write_sql(std::string &out, const std::string &sql) {
  // Splits at newlines and keeps an empty last piece: "a\nb\n" gives the lines "a", "b" and "".
  // parse_dump() joins the pieces with newlines again, so dropping the empty one would lose the
  // final newline.
  std::size_t start = 0;
  while (true) {
    std::size_t nl = sql.find('\n', start);
    out += "sql " +
           dump_quoted(std::string_view(sql).substr(start, nl == std::string::npos ? nl : nl - start)) + "\n";
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
}

// ---- Reading a database ----------------------------------------------------------------------

class Stmt {
 public:
  // Keeps the result of compiling instead of reporting it; callers test ok() and take the message
  // from the connection, before another call on that connection replaces it.
  Stmt(sqlite3 *conn, const std::string &sql) {
    rc_ = sqlite3_prepare_v2(conn, sql.c_str(), -1, &stmt_, nullptr);
  }
  ~Stmt() { sqlite3_finalize(stmt_); }
  // The destructor finalizes the statement, so a copy would finalize it twice.
  Stmt(const Stmt &) = delete;
  Stmt &operator=(const Stmt &) = delete;
  sqlite3_stmt *get() const { return stmt_; }
  // The pointer is tested too, because SQLite reports success with a null statement for SQL that
  // is empty or holds nothing but a comment.
  bool ok() const { return rc_ == SQLITE_OK && stmt_ != nullptr; }

 private:
  sqlite3_stmt *stmt_ = nullptr;
  int rc_ = SQLITE_ERROR;
};

// Doubles inner quotes, so a column named a"b becomes "a""b" and stays one identifier whatever
// characters the database's author chose.
std::string identifier(std::string_view name) {
  std::string out = "\"";
  for (char c : name) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

// Fetches the pointer before the length, since sqlite3_column_text() may convert the value and
// sqlite3_column_bytes() then counts the converted form. Copying by length keeps zero bytes inside
// a value. NULL and empty values both give an empty string, so callers that must tell them apart
// look at the column type.
std::string column_bytes(sqlite3_stmt *stmt, int col) {
  const void *data = sqlite3_column_type(stmt, col) == SQLITE_BLOB ? sqlite3_column_blob(stmt, col)
                                                                   : sqlite3_column_text(stmt, col);
  int n = sqlite3_column_bytes(stmt, col);
  return data && n > 0 ? std::string(static_cast<const char *>(data), static_cast<std::size_t>(n))
                       : std::string();
}

// Takes the kind from the stored value, not from the declared type of the column, because SQLite
// lets one column hold values of different types.
DumpValue value_of(sqlite3_stmt *stmt, int col) {
  DumpValue v;
  switch (sqlite3_column_type(stmt, col)) {
    case SQLITE_INTEGER:
      v.kind = DumpValue::kInteger;
      v.integer = sqlite3_column_int64(stmt, col);
      break;
    case SQLITE_FLOAT:
      v.kind = DumpValue::kReal;
      v.real = sqlite3_column_double(stmt, col);
      break;
    case SQLITE_TEXT:
      v.kind = DumpValue::kText;
      v.bytes = column_bytes(stmt, col);
      break;
    case SQLITE_BLOB:
      v.kind = DumpValue::kBlob;
      v.bytes = column_bytes(stmt, col);
      break;
    // SQLITE_NULL ends here and leaves the value as it was constructed, which parse_value()
    // likewise returns for the word NULL.
    default:
      break;
  }
  return v;
}

// An interrupt caused by the statement limit gets the limit's own message, as SQLite would just
// say that it was interrupted. The call must come before anything else uses the connection, or
// sqlite3_errmsg() would describe that later call.
std::string step_error(sqlite3 *conn, int rc) {
  return rc == SQLITE_INTERRUPT && statement_limit_reached() ? statement_limit_message()
                                                             : sqlite3_errmsg(conn);
}

bool read_integer_pragma(sqlite3 *conn, const char *name, int64_t *out, std::string *error) {
  Stmt stmt(conn, std::string("PRAGMA ") + name + ";");
  int rc = stmt.ok() ? sqlite3_step(stmt.get()) : SQLITE_ERROR;
  if (rc != SQLITE_ROW) {
    *error = step_error(conn, rc);
    return false;
  }
  *out = sqlite3_column_int64(stmt.get(), 0);
  return true;
}

// The ROWID under a name no column has taken ("rowid", "_rowid_" or "oid"), empty when every one is.
std::string rowid_name(const std::vector<std::string> &columns) {
  // Compares without regard to case, as SQLite does with column names. In a table with a column
  // "RowID" the name rowid means that column, so "_rowid_" is returned instead.
  for (const char *name : {"rowid", "_rowid_", "oid"}) {
    bool taken = false;
    for (const std::string &c : columns)
      if (sqlite3_stricmp(c.c_str(), name) == 0) taken = true;
    if (!taken) return name;
  }
  return std::string();
}

// Fills in the columns, has_rowid and rows of an object whose name is already set. It appends to
// the columns and rows, so both must be empty on entry.
bool read_table(sqlite3 *conn, DumpObject *table, std::string *error) {
  {
    Stmt info(conn, "SELECT name FROM pragma_table_info(?1) ORDER BY cid;");
    if (!info.ok()) {
      *error = sqlite3_errmsg(conn);
      return false;
    }
    sqlite3_bind_text(info.get(), 1, table->name.data(), static_cast<int>(table->name.size()),
                      SQLITE_TRANSIENT);
    int rc;
    while ((rc = sqlite3_step(info.get())) == SQLITE_ROW)
      table->columns.push_back(column_bytes(info.get(), 0));
    if (rc != SQLITE_DONE) {
      *error = step_error(conn, rc);
      return false;
    }
  }
  // Each name is put in with a leading ", " so that the list can follow the ROWID directly;
  // without a ROWID, substr(2) drops the first separator.
  std::string list;
  for (const std::string &c : table->columns) list += ", " + identifier(c);
  std::string from = " FROM main." + identifier(table->name);
  // A table without ROWIDs is read in key order.
  std::string rowid = rowid_name(table->columns);
  std::unique_ptr<Stmt> stmt;
  if (!rowid.empty()) {
    // Whether the table has ROWIDs is found by trying: for a WITHOUT ROWID table this statement
    // does not compile, and the plain SELECT below replaces it. The ROWID name stays unquoted
    // because SQLite may read an unknown name in double quotes as a string, and the test would
    // then succeed wrongly. If it failed for some other reason, the second SELECT is expected to
    // fail as well and report it.
    stmt = std::make_unique<Stmt>(conn, "SELECT " + rowid + list + from + " ORDER BY " + rowid + ";");
    table->has_rowid = stmt->ok();
  } else {
    table->has_rowid = false;
  }
  if (!table->has_rowid) {
    // Only a WITHOUT ROWID table may lack one: every column named rowid, _rowid_ and oid is refused.
    if (rowid.empty()) {
      *error = "table " + quote(table->name) +
               " has columns named rowid, _rowid_ and oid: its ROWIDs cannot be read";
      return false;
    }
    stmt = std::make_unique<Stmt>(conn, "SELECT " + list.substr(2) + from + ";");
  }
  if (!stmt->ok()) {
    *error = sqlite3_errmsg(conn);
    return false;
  }
  // With a ROWID, result column 0 is the ROWID and the table's column c is at c + 1.
  int skip = table->has_rowid ? 1 : 0;
  int rc;
  while ((rc = sqlite3_step(stmt->get())) == SQLITE_ROW) {
    DumpRow row;
    if (table->has_rowid) row.rowid = sqlite3_column_int64(stmt->get(), 0);
    for (std::size_t c = 0; c < table->columns.size(); ++c)
      row.values.push_back(value_of(stmt->get(), static_cast<int>(c) + skip));
    table->rows.push_back(std::move(row));
  }
  // The loop also ends on an error or an interrupt, so without this test a table read in part
  // would pass for a complete one.
  if (rc != SQLITE_DONE) {
    *error = step_error(conn, rc);
    return false;
  }
  return true;
}

// ---- Reading the text ------------------------------------------------------------------------

struct Token {
  // The kind separates texts that look alike once decoded: the word NULL is the null value, while
  // the quoted "NULL" is a text of four letters.
  enum Kind { kWord, kText, kBlob } kind = kWord;
  std::string text;  // the word, or the decoded bytes
};

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Expects a code point that the caller has already checked for range and surrogates, as tokenize()
// does. For 0x200B the third branch gives E2 80 8B.
void append_utf8(std::string &out, uint32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Splits a line into its tokens: words, "quoted texts" and x"hex" blobs, separated by blanks.
bool tokenize(std::string_view line, std::vector<Token> *tokens, std::string *error) {
  std::size_t i = 0;
  while (i < line.size()) {
    if (line[i] == ' ') {
      ++i;
      continue;
    }
    Token t;
    if (line[i] == '"') {
      t.kind = Token::kText;
      ++i;
      bool closed = false;
      while (i < line.size()) {
        char c = line[i++];
        if (c == '"') {
          closed = true;
          break;
        }
        // dump_quoted() writes these characters as escapes, so a raw one was not written by it; a
        // raw tab, for instance, must be spelled \t. Bytes from 0x80 up are accepted as they come.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
          *error = "a control character inside quotes (write it as an escape)";
          return false;
        }
        if (c != '\\') {
          t.text += c;
          continue;
        }
        // A backslash as the last character leaves the text unclosed, and the test after the loop
        // reports it.
        if (i >= line.size()) break;
        char e = line[i++];
        switch (e) {
          case '\\':
          case '"':
            t.text += e;
            break;
          case 'n':
            t.text += '\n';
            break;
          case 't':
            t.text += '\t';
            break;
          case 'r':
            t.text += '\r';
            break;
          case 'x': {
            // Each position is checked against the end of the line before it is read, so a line
            // cut off after "\x" or "\x4" gives the error and not a read past its end. The byte is
            // appended raw, which is how bytes that are not valid UTF-8 get back into a value.
            int hi = i < line.size() ? hex_digit(line[i]) : -1;
            int lo = i + 1 < line.size() ? hex_digit(line[i + 1]) : -1;
            if (hi < 0 || lo < 0) {
              *error = "\\x needs two hexadecimal digits";
              return false;
            }
            t.text += static_cast<char>(hi * 16 + lo);
            i += 2;
            break;
          }
          case 'u': {
            // Here i is at the opening brace, so close - i is the number of digits plus one and
            // must lie between 2 and 7. For {200B} it is 5: four digits are read and the code
            // becomes 0x200B.
            std::size_t close = line.find('}', i);
            if (i >= line.size() || line[i] != '{' || close == std::string_view::npos || close == i + 1 ||
                close - i > 7) {
              *error = "\\u needs {HEX}, one to six hexadecimal digits";
              return false;
            }
            uint32_t code = 0;
            for (std::size_t k = i + 1; k < close; ++k) {
              int d = hex_digit(line[k]);
              if (d < 0) {
                *error = "\\u needs {HEX}, one to six hexadecimal digits";
                return false;
              }
              code = code * 16 + static_cast<uint32_t>(d);
            }
            if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
              *error = "\\u{...} names no character";
              return false;
            }
            append_utf8(t.text, code);
            i = close + 1;
            break;
          }
          default:
            *error = std::string("unknown escape \\") + printable(std::string(1, e));
            return false;
        }
      }
      if (!closed) {
        *error = "a quoted text without its closing quote";
        return false;
      }
    } else if (line[i] == 'x' && i + 1 < line.size() && line[i + 1] == '"') {
      t.kind = Token::kBlob;
      // A blob has no escapes, so the next quote is its end. The length between the quotes must be
      // even, and x"" is accepted as an empty blob, distinct from NULL.
      std::size_t close = line.find('"', i + 2);
      if (close == std::string_view::npos || (close - i - 2) % 2 != 0) {
        *error = "a blob is x\"HEX\", an even number of hexadecimal digits";
        return false;
      }
      for (std::size_t k = i + 2; k < close; k += 2) {
        int hi = hex_digit(line[k]), lo = hex_digit(line[k + 1]);
        if (hi < 0 || lo < 0) {
          *error = "a blob is x\"HEX\", an even number of hexadecimal digits";
          return false;
        }
        t.text += static_cast<char>(hi * 16 + lo);
      }
      i = close + 1;
    } else {
      std::size_t end = line.find(' ', i);
      if (end == std::string_view::npos) end = line.size();
      t.text = std::string(line.substr(i, end - i));
      i = end;
      // A word ends at a blank, so ab"c d" would be cut inside its quotes; refusing the quote
      // reports the real place of the error.
      if (t.text.find('"') != std::string::npos) {
        *error = "a quote inside a word (" + quote(t.text) + ")";
        return false;
      }
    }
    // Refuses tokens that touch, such as "a""b", which could otherwise be taken for one text with
    // a doubled quote in the manner of SQL.
    if (i < line.size() && line[i] != ' ') {
      *error = "tokens must be separated by blanks";
      return false;
    }
    tokens->push_back(std::move(t));
  }
  return true;
}

bool parse_integer(const std::string &word, int64_t *out) {
  // Twenty characters is the length of -9223372036854775808, the longest 64-bit integer without
  // needless zeros. The digit check below also keeps out the leading blanks and plus sign that
  // strtoll() would accept.
  if (word.empty() || word.size() > 20) return false;
  std::size_t start = word[0] == '-' ? 1 : 0;
  if (start == word.size()) return false;
  for (std::size_t k = start; k < word.size(); ++k)
    if (word[k] < '0' || word[k] > '9') return false;
  // strtoll() reports overflow through errno and does not clear it on success, so an old value
  // would make a good number look bad.
  errno = 0;
  char *end = nullptr;
  long long v = std::strtoll(word.c_str(), &end, 10);
  if (errno != 0 || *end != '\0') return false;
  *out = v;
  return true;
}

bool parse_value(const Token &t, DumpValue *v) {
  *v = DumpValue();
  if (t.kind == Token::kText || t.kind == Token::kBlob) {
    v->kind = t.kind == Token::kText ? DumpValue::kText : DumpValue::kBlob;
    v->bytes = t.text;
    return true;
  }
  if (t.text == "NULL") return true;
  // Integers are tried before reals. A number too large for 64 bits fails here and, having no
  // point or exponent, is refused below as well, so it is not rounded silently to a real.
  if (parse_integer(t.text, &v->integer)) {
    v->kind = DumpValue::kInteger;
    return true;
  }
  if (t.text == "Inf" || t.text == "-Inf") {
    v->kind = DumpValue::kReal;
    v->real = t.text[0] == '-' ? -HUGE_VAL : HUGE_VAL;
    return true;
  }
  // A real: digits with a point or an exponent, nothing else (no hexadecimal, no "nan").
  if (t.text.find_first_not_of("0123456789.eE+-") != std::string::npos ||
      t.text.find_first_of(".eE") == std::string::npos ||
      t.text.find_first_of("0123456789") == std::string::npos)
    return false;
  char *end = nullptr;
  errno = 0;
  double d = std::strtod(t.text.c_str(), &end);
  // Refuses a number that overflows, such as 1e999, since infinity has its own word. ERANGE alone
  // is not enough to refuse: strtod() may set it for very small values too, and real_text() can
  // write those.
  if (*end != '\0' || (errno == ERANGE && std::isinf(d))) return false;
  v->kind = DumpValue::kReal;
  v->real = d;
  return true;
}

bool schema_problem_or_ok(const DumpObject &object, std::string *error) {
  if (std::optional<std::string> problem = schema_statement_problem(object.type, object.sql)) {
    *error = *problem;
    return false;
  }
  return true;
}

// ---- Building a database ---------------------------------------------------------------------

// Admits what compiling and running one CREATE TABLE or CREATE INDEX in the main database takes,
// and nothing else.
int schema_authorizer(void *, int action, const char *a, const char *, const char *database, const char *) {
  // SQLite passes a null database name for actions that belong to no particular database, and
  // these count as main.
  bool main_db = database == nullptr || std::strcmp(database, "main") == 0;
  bool master =
      a != nullptr && (std::strcmp(a, "sqlite_master") == 0 || std::strcmp(a, "sqlite_schema") == 0);
  switch (action) {
    case SQLITE_CREATE_TABLE:
    case SQLITE_CREATE_INDEX:
    case SQLITE_REINDEX:
    case SQLITE_READ:
      return main_db ? SQLITE_OK : SQLITE_DENY;
    // Creating an object makes SQLite write its row into the schema table, and these actions
    // announce that. On any other table they are denied, so the statement cannot change stored
    // rows.
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
    case SQLITE_DELETE:
      return main_db && master ? SQLITE_OK : SQLITE_DENY;
    case SQLITE_FUNCTION:  // in a default, a check or an index's expression; no extension can be loaded
      return SQLITE_OK;
    // This also stops statements that pass the check of their first words: "CREATE TABLE t AS
    // SELECT ..." begins correctly but asks for SQLITE_SELECT, and a temporary table has an action
    // code of its own.
    default:
      return SQLITE_DENY;
  }
}

struct Connection {
  sqlite3 *conn = nullptr;
  // sqlite3_close() does not close a connection that still has unfinalized statements. A
  // Connection must therefore be declared before the Stmt objects that use it, so that they are
  // destroyed first. Closing also rolls back an open transaction, which is how build_database()
  // abandons a failed build.
  ~Connection() { sqlite3_close(conn); }
};

// Runs SQL composed by the tool itself and may run several statements in a row; text from a dump
// goes through create_object() instead.
bool exec_own(sqlite3 *conn, const std::string &sql, std::string *error) {
  char *msg = nullptr;
  if (sqlite3_exec(conn, sql.c_str(), nullptr, nullptr, &msg) == SQLITE_OK) return true;
  *error = msg ? msg : sqlite3_errmsg(conn);
  sqlite3_free(msg);
  return false;
}

bool create_object(sqlite3 *conn, const DumpObject &object, std::string *error) {
  if (!schema_problem_or_ok(object, error)) return false;
  // The authorizer is asked while a statement is compiled, and again if SQLite has to recompile it
  // while running, so it stays set through both prepare and step.
  sqlite3_set_authorizer(conn, schema_authorizer, nullptr);
  sqlite3_stmt *stmt = nullptr;
  const char *tail = nullptr;
  int rc = sqlite3_prepare_v2(conn, object.sql.c_str(), static_cast<int>(object.sql.size()), &stmt, &tail);
  // The tail is what follows the first statement. With "CREATE TABLE a(x); DROP TABLE b" it is not
  // blank, so the statement is not stepped and nothing is created; rc stays SQLITE_OK, which the
  // test below uses to choose its message.
  bool one = rc == SQLITE_OK && stmt != nullptr &&
             std::string_view(tail).find_first_not_of(" \t\n\r") == std::string_view::npos;
  if (rc == SQLITE_OK && stmt != nullptr && one) rc = sqlite3_step(stmt);
  // Copied now because finalizing the statement and the later calls may replace the connection's
  // message.
  std::string message = sqlite3_errmsg(conn);
  sqlite3_finalize(stmt);
  // Must be cleared before the check below, whose SELECT the authorizer would deny, and before
  // insert_rows() fills the table.
  sqlite3_set_authorizer(conn, nullptr, nullptr);
  if (rc == SQLITE_OK && !one) {
    *error =
        "the statement of " + object.type + " " + quote(object.name) + " must be one CREATE statement alone";
    return false;
  }
  if (rc != SQLITE_DONE) {
    *error = "the statement of " + object.type + " " + quote(object.name) + " fails: " + message;
    return false;
  }
  // The statement made exactly the object the text names.
  Stmt check(conn, "SELECT tbl_name FROM main.sqlite_master WHERE type = ?1 AND name = ?2;");
  sqlite3_bind_text(check.get(), 1, object.type.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_text(check.get(), 2, object.name.data(), static_cast<int>(object.name.size()),
                    SQLITE_TRANSIENT);
  if (!check.ok() || sqlite3_step(check.get()) != SQLITE_ROW ||
      (object.type == "index" && column_bytes(check.get(), 0) != object.table)) {
    *error = "the statement of " + object.type + " " + quote(object.name) +
             " creates another object than it names";
    return false;
  }
  return true;
}

// Fills a table that create_object() has just made. It expects what parse_dump() has established:
// each row has one value per column, and either all rows have a ROWID or none has. *row_line is
// set only when a particular row is refused; other errors leave it for the caller to use the
// object's line.
bool insert_rows(sqlite3 *conn, const DumpObject &table, std::string *error, int *row_line) {
  DumpObject made;
  made.name = table.name;
  std::string ignored;
  {
    Stmt info(conn, "SELECT name FROM pragma_table_info(?1) ORDER BY cid;");
    sqlite3_bind_text(info.get(), 1, table.name.data(), static_cast<int>(table.name.size()),
                      SQLITE_TRANSIENT);
    while (info.ok() && sqlite3_step(info.get()) == SQLITE_ROW)
      made.columns.push_back(column_bytes(info.get(), 0));
  }
  // Names and order must both match, because the values are bound by position under the names in
  // the text. The names are read back from the database since the statement alone decides what was
  // created.
  if (made.columns != table.columns) {
    *error =
        "the columns line of table " + quote(table.name) + " does not name the columns its statement creates";
    return false;
  }
  if (table.rows.empty()) return true;
  // The first row speaks for all of them, as parse_dump() refuses a mixture.
  bool with_rowid = table.rows.front().rowid.has_value();
  std::string names, marks;
  if (with_rowid) {
    names = rowid_name(table.columns);
    marks = "?";
    if (names.empty()) {
      *error = "table " + quote(table.name) +
               " has columns named rowid, _rowid_ and oid: its ROWIDs cannot be set";
      return false;
    }
  }
  for (const std::string &c : table.columns) {
    // For columns a and b with ROWIDs this builds (rowid, "a", "b") and (?, ?, ?), so parameter 1
    // is the ROWID and the values start at 2; without ROWIDs they start at 1.
    names += (names.empty() ? "" : ", ") + identifier(c);
    marks += marks.empty() ? "?" : ", ?";
  }
  Stmt insert(conn,
              "INSERT INTO main." + identifier(table.name) + " (" + names + ") VALUES (" + marks + ");");
  if (!insert.ok()) {
    *error = "cannot fill table " + quote(table.name) + ": " + sqlite3_errmsg(conn);
    return false;
  }
  for (const DumpRow &row : table.rows) {
    sqlite3_stmt *s = insert.get();
    // A statement that has been stepped must be reset before new values can be bound to it. On the
    // first row this does nothing.
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    int p = 1;
    if (with_rowid) sqlite3_bind_int64(s, p++, *row.rowid);
    for (const DumpValue &v : row.values) {
      switch (v.kind) {
        case DumpValue::kNull:
          sqlite3_bind_null(s, p);
          break;
        case DumpValue::kInteger:
          sqlite3_bind_int64(s, p, v.integer);
          break;
        case DumpValue::kReal:
          sqlite3_bind_double(s, p, v.real);
          break;
        case DumpValue::kText:
          sqlite3_bind_text64(s, p, v.bytes.data(), v.bytes.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
          break;
        case DumpValue::kBlob:
          // The length is passed explicitly, so zero bytes are kept. An empty std::string still
          // has a non-null data pointer, so x"" is bound as an empty blob; a null pointer would
          // bind NULL.
          sqlite3_bind_blob64(s, p, v.bytes.data(), v.bytes.size(), SQLITE_TRANSIENT);
          break;
      }
      ++p;
    }
    if (sqlite3_step(s) != SQLITE_DONE) {
      *error = "the row cannot be stored in table " + quote(table.name) + ": " + sqlite3_errmsg(conn);
      *row_line = row.line;
      return false;
    }
  }
  return true;
}

}  // namespace

// Compares the exact letters and single blanks, since SQLite normalises the beginning of a
// statement when it stores it. A virtual table is also listed with type "table", but its statement
// begins "CREATE VIRTUAL TABLE" and is refused here. Dump and load both use this check, so they
// accept the same statements.
std::optional<std::string> schema_statement_problem(std::string_view type, std::string_view sql) {
  static const std::string_view kTable = "CREATE TABLE ", kIndex = "CREATE INDEX ",
                                kUnique = "CREATE UNIQUE INDEX ";
  auto begins = [&](std::string_view prefix) { return sql.substr(0, prefix.size()) == prefix; };
  if (type == "table" && begins(kTable)) return std::nullopt;
  if (type == "index" && (begins(kIndex) || begins(kUnique))) return std::nullopt;
  std::string wanted = type == "table" ? "CREATE TABLE" : "CREATE INDEX or CREATE UNIQUE INDEX";
  // Quotes at most the first 40 bytes, which show the wrong beginning without repeating a long
  // statement.
  return "the statement of " + std::string(type) + " must begin " + wanted + " (as SQLite stores it), not " +
         quote(sql.substr(0, 40));
}

// Used both for dumping a database and by build_database() to verify what it wrote. It does not
// set out->name. The objects are handed over at the very end, so a failure leaves out->objects as
// it was, though the two integers may already be set.
bool read_database(const std::string &path, DumpDatabase *out, std::string *error) {
  if (std::optional<std::string> problem = database_file_problem(path)) {
    *error = *problem;
    return false;
  }
  Connection c;
  int rc = db::embedded::open_read_only(path.c_str(), &c.conn);
  if (rc != SQLITE_OK) {
    *error = "cannot open " + quote(path) + ": " + (c.conn ? sqlite3_errmsg(c.conn) : sqlite3_errstr(rc));
    return false;
  }
  // Some callers pass *error itself as the reason; this works because the whole message is built
  // before it is assigned.
  auto fail_with = [&](const std::string &why) {
    *error = quote(path) + ": " + why;
    return false;
  };
  {
    Stmt enc(c.conn, "PRAGMA encoding;");
    rc = enc.ok() ? sqlite3_step(enc.get()) : SQLITE_ERROR;
    if (rc != SQLITE_ROW) return fail_with(step_error(c.conn, rc));
    if (column_bytes(enc.get(), 0) != "UTF-8")
      return fail_with("is encoded in " + column_bytes(enc.get(), 0) +
                       "; the text form carries UTF-8 databases only");
  }
  if (!read_integer_pragma(c.conn, "user_version", &out->user_version, error) ||
      !read_integer_pragma(c.conn, "application_id", &out->application_id, error))
    return fail_with(*error);
  // The order by rowid normally follows the order of creation, which puts a table before its
  // indexes, as load needs when it runs the statements in the order of the text.
  Stmt master(c.conn, "SELECT type, name, tbl_name, sql FROM main.sqlite_master ORDER BY rowid;");
  if (!master.ok()) return fail_with(sqlite3_errmsg(c.conn));
  std::vector<DumpObject> objects;
  while ((rc = sqlite3_step(master.get())) == SQLITE_ROW) {
    DumpObject o;
    o.type = column_bytes(master.get(), 0);
    o.name = column_bytes(master.get(), 1);
    o.table = column_bytes(master.get(), 2);
    bool has_sql = sqlite3_column_type(master.get(), 3) != SQLITE_NULL;
    o.sql = column_bytes(master.get(), 3);
    if (o.type == "index" && !has_sql) continue;  // a UNIQUE or PRIMARY KEY constraint's, made with its table
    if (o.type != "table" && o.type != "index")
      return fail_with("holds the " + o.type + " " + quote(o.name) + ", which the text form does not carry");
    // SQLite reserves this prefix and refuses to create such a table by statement, so load could
    // not rebuild it. A table declared AUTOINCREMENT brings one along, sqlite_sequence, and so
    // makes its database one that cannot be dumped.
    if (sqlite3_strnicmp(o.name.c_str(), "sqlite_", 7) == 0)
      return fail_with("holds SQLite's own table " + quote(o.name) + ", which the text form does not carry");
    if (std::optional<std::string> problem = schema_statement_problem(o.type, o.sql))
      return fail_with(*problem);
    objects.push_back(std::move(o));
  }
  if (rc != SQLITE_DONE) return fail_with(step_error(c.conn, rc));
  // Rows are read after the schema has been listed and checked in full, so an object that cannot
  // be carried is reported before any table is read.
  for (DumpObject &o : objects)
    if (o.type == "table" && !read_table(c.conn, &o, error)) return fail_with(*error);
  out->objects = std::move(objects);
  return true;
}

// The output depends on the contents of the dump alone and leaves out the line numbers kept by the
// parser, so build_database() can compare two dumps by comparing their texts.
std::string render_dump(const Dump &dump) {
  std::string out =
      "# The permission databases as text, written by `rbac dump` and read by `rbac load`;\n"
      "# the format is described in rbac(1), FORMAT.\n"
      "rbac-dump 1\n";
  for (const DumpDatabase &d : dump.databases) {
    out += "\ndatabase " + d.name + "\n";
    out += "user_version " + std::to_string(d.user_version) + "\n";
    out += "application_id " + std::to_string(d.application_id) + "\n";
    for (const DumpObject &o : d.objects) {
      out += "\n" + o.type + " " + dump_quoted(o.name);
      if (o.type == "index") out += " " + dump_quoted(o.table);
      out += "\n";
      write_sql(out, o.sql);
      if (o.type != "table") continue;
      out += "columns";
      for (const std::string &c : o.columns) out += " " + dump_quoted(c);
      out += "\n";
      for (const DumpRow &r : o.rows) {
        // A dash stands for a missing ROWID and keeps the first place filled, so the values always
        // start at the same token.
        out += "row " + (r.rowid ? std::to_string(*r.rowid) : std::string("-"));
        for (const DumpValue &v : r.values) out += " " + value_text(v);
        out += "\n";
      }
    }
  }
  return out;
}

// Reads line by line, with `object` and `stage` recording which lines may come next. Errors carry
// the source and line number, and the first one ends the reading; *out may then hold a part of the
// text and should not be used.
bool parse_dump(std::string_view text, const std::string &source, Dump *out, std::string *error) {
  *out = Dump();
  bool header = false;
  DumpObject *object = nullptr;  // the object whose lines follow
  // The order of these names matters: a row is accepted at kColumns or any later stage, which
  // admits both the first row and those after it.
  enum { kObjectLine, kSql, kColumns, kRows } stage = kObjectLine;
  int number = 0;
  auto fail_at = [&](const std::string &why) {
    *error = source + ":" + std::to_string(number) + ": " + why;
    return false;
  };
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t nl = text.find('\n', start);
    // Requiring a final newline reveals a text that was cut off in the middle of its last line,
    // which might otherwise still parse, with a shortened number for example. The count is raised
    // here since the line has not been counted yet.
    if (nl == std::string_view::npos) return (++number, fail_at("the last line has no newline"));
    std::string_view line = text.substr(start, nl - start);
    start = nl + 1;
    ++number;
    // A comment needs its # in the first column; after a blank it would be read as a keyword and
    // refused.
    if (line.empty() || line[0] == '#') continue;
    std::vector<Token> tokens;
    std::string why;
    if (!tokenize(line, &tokens, &why)) return fail_at(why);
    if (tokens.empty()) continue;
    const Token &key = tokens[0];
    if (key.kind != Token::kWord) return fail_at("a line begins with a keyword");
    const std::string &word = key.text;
    std::size_t args = tokens.size() - 1;
    if (!header) {
      if (word != "rbac-dump" || args != 1 || tokens[1].text != "1")
        return fail_at("the text must begin with the line \"rbac-dump 1\"");
      header = true;
      continue;
    }
    // An object ends at the next keyword that is not its own.
    bool continues = object && ((word == "sql" && (stage == kSql || stage == kObjectLine)) ||
                                (word == "columns" && object->type == "table" && stage == kSql) ||
                                (word == "row" && stage >= kColumns));
    if (object && !continues) {
      // Leaving an object is the moment to see that it is complete: each one needs an sql line,
      // and a table also needs a columns line. An object that the end of the text leaves open gets
      // the same checks after the loop.
      if (stage == kObjectLine) return fail_at("the " + object->type + " above has no sql line");
      if (object->type == "table" && stage == kSql) return fail_at("the table above has no columns line");
      object = nullptr;
    }
    if (word == "database") {
      if (args != 1 || tokens[1].kind != Token::kWord ||
          (tokens[1].text != "static" && tokens[1].text != "dynamic"))
        return fail_at("a database line is \"database static\" or \"database dynamic\"");
      for (const DumpDatabase &d : out->databases)
        if (d.name == tokens[1].text) return fail_at("the " + d.name + " database comes twice");
      out->databases.push_back(DumpDatabase{tokens[1].text, 0, 0, {}});
    } else if (word == "user_version" || word == "application_id") {
      int64_t v = 0;
      if (out->databases.empty() || !out->databases.back().objects.empty())
        return fail_at(word + " belongs after its database line, before the first object");
      // SQLite keeps both numbers as signed 32-bit fields in the file header, so a larger value
      // could not be stored as written.
      if (args != 1 || tokens[1].kind != Token::kWord || !parse_integer(tokens[1].text, &v) ||
          v < INT32_MIN || v > INT32_MAX)
        return fail_at(word + " takes one 32-bit integer");
      (word == "user_version" ? out->databases.back().user_version : out->databases.back().application_id) =
          v;
    } else if (word == "table" || word == "index") {
      if (out->databases.empty()) return fail_at("a " + word + " before the first database line");
      std::size_t wanted = word == "table" ? 1 : 2;
      if (args != wanted || tokens[1].kind != Token::kText || (wanted == 2 && tokens[2].kind != Token::kText))
        return fail_at(word == "table" ? "a table line is: table \"NAME\""
                                       : "an index line is: index \"NAME\" \"TABLE\"");
      DumpDatabase &d = out->databases.back();
      // Tables and indexes share one set of names in SQLite, compared without regard to ASCII
      // case, so table "Users" and index "users" collide.
      for (const DumpObject &o : d.objects)
        if (sqlite3_stricmp(o.name.c_str(), tokens[1].text.c_str()) == 0)
          return fail_at("a second object named " + quote(tokens[1].text));
      DumpObject o;
      o.type = word;
      o.name = tokens[1].text;
      o.table = word == "table" ? o.name : tokens[2].text;
      o.line = number;
      d.objects.push_back(std::move(o));
      // This points into a vector and is valid until the next push_back. That is enough, because a
      // table, index or database line does not continue the object, so the pointer is reset above
      // before the vectors grow.
      object = &d.objects.back();
      stage = kObjectLine;
    } else if (word == "sql") {
      if (!object) return fail_at("an sql line outside a table or an index");
      if (args != 1 || tokens[1].kind != Token::kText) return fail_at("an sql line is: sql \"TEXT\"");
      // The newline goes between pieces and not before the first, for which the stage is still
      // kObjectLine.
      object->sql += (stage == kSql ? "\n" : "") + tokens[1].text;
      stage = kSql;
    } else if (word == "columns") {
      if (!object) return fail_at("a columns line outside a table");
      for (std::size_t k = 1; k < tokens.size(); ++k) {
        if (tokens[k].kind != Token::kText) return fail_at("column names are quoted texts");
        object->columns.push_back(tokens[k].text);
      }
      if (object->columns.empty()) return fail_at("a table has at least one column");
      stage = kColumns;
    } else if (word == "row") {
      if (!object) return fail_at("a row line outside a table");
      // The ROWID or dash counts as an argument, so a table of 3 columns needs 4 and the message
      // subtracts one. A bare "row" has no arguments and must be caught here, before tokens[1] is
      // read.
      if (args != object->columns.size() + 1)
        return fail_at("the row has " + std::to_string(args == 0 ? 0 : args - 1) + " values for " +
                       std::to_string(object->columns.size()) + " columns");
      DumpRow row;
      row.line = number;
      if (tokens[1].kind == Token::kWord && tokens[1].text == "-") {
        row.rowid = std::nullopt;
      } else {
        int64_t id = 0;
        if (tokens[1].kind != Token::kWord || !parse_integer(tokens[1].text, &id))
          return fail_at("a row begins with its ROWID, or \"-\" in a table without ROWIDs");
        row.rowid = id;
      }
      if (!object->rows.empty() && object->rows.front().rowid.has_value() != row.rowid.has_value())
        return fail_at("every row of a table has a ROWID, or none has");
      for (std::size_t k = 2; k < tokens.size(); ++k) {
        DumpValue v;
        if (!parse_value(tokens[k], &v))
          return fail_at("value " + std::to_string(k - 1) +
                         " is none of NULL, an integer, a real, \"text\", x\"blob\"");
        row.values.push_back(std::move(v));
      }
      object->rows.push_back(std::move(row));
      object->has_rowid = object->rows.front().rowid.has_value();
      stage = kRows;
    } else {
      return fail_at("unknown keyword " + quote(word));
    }
  }
  // Errors found at the end of the text are placed on the line after the last one.
  ++number;
  if (!header) return fail_at("the text must begin with the line \"rbac-dump 1\"");
  if (object && stage == kObjectLine) return fail_at("the " + object->type + " at the end has no sql line");
  if (object && object->type == "table" && stage == kSql)
    return fail_at("the table at the end has no columns line");
  for (const char *wanted : {"static", "dynamic"}) {
    bool found = false;
    for (const DumpDatabase &d : out->databases) found = found || d.name == wanted;
    if (!found) return fail_at(std::string("the text has no ") + wanted + " database");
  }
  // Every statement is checked before anything is built, so a refused one is named by its line.
  for (const DumpDatabase &d : out->databases)
    for (const DumpObject &o : d.objects) {
      std::string why;
      if (!schema_problem_or_ok(o, &why)) {
        // Moves the reported position back to the table or index line, as fail_at() reads `number`
        // at the time it is called.
        number = o.line;
        return fail_at(why);
      }
    }
  return true;
}

// Creates the file, fills it in one transaction, then reads it back and compares. *error_line,
// when asked for, is the line of the row or object that failed, and 0 when the failure belongs to
// no line, such as a file that already exists or a difference found by the comparison.
bool build_database(const std::string &path, const DumpDatabase &database, std::string *error,
                    int *error_line) {
  if (error_line) *error_line = 0;
  // The file is made here, new (never through a link), then opened by SQLite, which never follows
  // a link either; nothing else is made beside it (the journal is kept in memory).
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) {
    *error = "cannot create " + quote(path) + ": " + std::strerror(errno);
    return false;
  }
  ::close(fd);
  {
    // The block closes this connection before the file is read back, so the comparison sees what
    // was committed to the file.
    Connection c;
    int rc = sqlite3_open_v2(path.c_str(), &c.conn, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW, nullptr);
    if (rc != SQLITE_OK) {
      *error = "cannot open " + quote(path) + ": " + (c.conn ? sqlite3_errmsg(c.conn) : sqlite3_errstr(rc));
      return false;
    }
    // These settings hold for the whole life of the connection, whereas the authorizer is present
    // only inside create_object(). They matter for the inserts too, where defaults, checks and
    // index expressions from the text are evaluated; an untrusted schema may not call functions
    // SQLite marks as having side effects.
    sqlite3_db_config(c.conn, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(c.conn, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    sqlite3_db_config(c.conn, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
    sqlite3_db_config(c.conn, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(c.conn, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
    sqlite3_limit(c.conn, SQLITE_LIMIT_ATTACHED, 0);
    // The journal mode and synchronous setting must come before BEGIN, as SQLite does not change
    // them inside a transaction. The numbers pasted in are integers turned to text, so they need
    // no quoting.
    if (!exec_own(c.conn,
                  "PRAGMA journal_mode = MEMORY; PRAGMA synchronous = FULL; PRAGMA user_version = " +
                      std::to_string(database.user_version) +
                      "; PRAGMA application_id = " + std::to_string(database.application_id) + "; BEGIN;",
                  error))
      return false;
    // Follows the order of the text, so an index must come after its table. Each table is filled
    // at once, and an index that comes later is built over rows already there; a UNIQUE index with
    // duplicates then fails at the index's own line.
    for (const DumpObject &o : database.objects) {
      int row_line = 0;
      if (!create_object(c.conn, o, error) ||
          (o.type == "table" && !insert_rows(c.conn, o, error, &row_line))) {
        if (error_line) *error_line = row_line ? row_line : o.line;
        return false;
      }
    }
    if (!exec_own(c.conn, "COMMIT;", error)) return false;
  }
  // Read back as dump reads it: the file must hold the text exactly (a value that a column's type
  // would turn into another, a statement SQLite stores otherwise, are refused here).
  DumpDatabase built;
  // read_database() leaves the name empty, and render_dump() prints it, so without this the two
  // texts would always differ.
  built.name = database.name;
  if (!read_database(path, &built, error)) return false;
  Dump wanted, got;
  wanted.databases = {database};
  got.databases = {built};
  // The file is read in ROWID order (in key order without ROWIDs), whatever order the text has.
  auto row_key = [](const DumpRow &r) {
    // Any fixed order will do, as both sides are sorted by the same key; that 10 sorts before 9 as
    // text does no harm.
    std::string key;
    for (const DumpValue &v : r.values) key += value_text(v) + " ";
    return key;
  };
  for (Dump *side : {&wanted, &got})
    for (DumpObject &o : side->databases[0].objects)
      std::stable_sort(o.rows.begin(), o.rows.end(), [&](const DumpRow &a, const DumpRow &b) {
        return a.rowid && b.rowid ? *a.rowid < *b.rowid : row_key(a) < row_key(b);
      });
  // Comparing texts also reveals a changed kind. A text "5" put into an INTEGER column is stored
  // as the integer 5, so one side has row 1 "5" and the other row 1 5, and the load is refused.
  std::string a = render_dump(wanted), b = render_dump(got);
  if (a != b) {
    std::size_t at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
    // The search starts one character before the difference, so that when the difference falls on
    // the newline ending a line, that line is shown and not the next. Everything before `at` is
    // equal on both sides, so the same line start serves both texts.
    std::size_t line_start = a.rfind('\n', at == 0 ? 0 : at - 1);
    line_start = line_start == std::string::npos ? 0 : line_start + 1;
    std::string want_line = a.substr(line_start, a.find('\n', line_start) - line_start);
    std::string got_line = b.substr(line_start, b.find('\n', line_start) - line_start);
    *error = "the " + database.name + " database would not hold the text exactly: " + printable(want_line) +
             " is stored as " + printable(got_line);
    return false;
  }
  return true;
}

}  // namespace rbac_tool
