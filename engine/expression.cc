/*
 * Public entry points for expressions. AssignExpr compiles text into a heap CompiledExpr that the
 * caller owns and frees with ReleaseExpr. EvaluateExpr runs it and returns a pointer to a result
 * laid out by type_code, and SEvaluate turns that result into text. CheckExpr compiles once to
 * validate an index key or a condition and returns an error code, while other helpers read type,
 * width and field reads out of a compiled program. Pending errors in the shared last-error slot
 * are cleared at set points, so a code reflects the current call.
 */
#include "engine/expression.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

#include "engine/dates.h"
#include "engine/engine_state.h"
#include "engine/error.h"
#include "engine/error_codes.h"
#include "engine/expr_machine.h"
#include "engine/expr_parser.h"
#include "engine/hooks.h"
#include "engine/mdx_format.h"
#include "support/numbers.h"

namespace sv {
namespace {


// Sets the engine's blank_at_eof flag for the object's lifetime and restores the earlier value on
// destruction, also when an exception unwinds.
class BlankAtEof {
 public:
  BlankAtEof() : previous_(Engine().blank_at_eof) { Engine().blank_at_eof = true; }
  ~BlankAtEof() { Engine().blank_at_eof = previous_; }

 private:
  bool previous_;
};

std::string_view TrimTrailingBlanks(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// Right-aligned in `width`, rounded to `decimals`; wider numbers in full.
std::string FormatNumber(double v, int width, int decimals) {
  // Non-finite values bypass fixed-point formatting and print in the form std::to_chars gives,
  // e.g. inf.
  std::string text;
  if (std::isfinite(v)) {
    text.resize(FixedTextCapacity(decimals));
    text.resize(FixedPointText(v, decimals, text.data()));
  } else {
    char buf[32];
    text.assign(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
  }
  // Padding only: a value wider than width keeps all its characters, so 12345.67 with width 6
  // stays 8 characters.
  if (text.size() < static_cast<size_t>(width)) text.insert(0, width - text.size(), ' ');
  return text;
}

bool Admits(CompiledExpr* e) {
  // No expression, or one that is not logical, admits every record.
  if (!e || e->type_code != expr::kTypeL) return true;
  // A logical result is a 32-bit integer, and any nonzero value is true.
  return *static_cast<const int32_t*>(EvaluateExpr(e)) != 0;
}

void Release(CompiledExpr* e) { ReleaseExpr(e); }

}  // namespace

CompiledExpr* AssignExpr(std::string_view text) {
  // An expression-range error left by an earlier call is cleared first, so after a failure here
  // LastErrorCode reflects this compile.
  int pending = LastErrorCode();
  if (pending >= err::kFirstExpr && pending <= err::kLastExpr) ClearLastError();
  std::unique_ptr<CompiledExpr> e;
  try {
    // source keeps the text as given, before the parser cuts it at a NUL.
    e = std::make_unique<CompiledExpr>();
    e->source.assign(text);
    // Compile has already reported the error, and the unique_ptr frees the partly built
    // expression.
    if (!expr::Compile(text, *e)) return nullptr;
  } catch (const std::bad_alloc&) {
    e.reset();
    ReportError(err::kNoMemory, " [AssignExpr]");
    return nullptr;
  }
  // Ownership passes to the caller, who releases it with ReleaseExpr.
  return e.release();
}

const void* EvaluateExpr(CompiledExpr* expr) {
  if (!expr) return nullptr;
  // A division by zero of an earlier run must not mark this one.
  if (LastErrorCode() == err::kDivideByZero) ClearLastError();
  // Runs with the engine's current blank_at_eof flag, which BlankAtEof can set around a call.
  return expr::Run(*expr, Engine().blank_at_eof);
}

std::string SEvaluate(CompiledExpr* expr) {
  if (!expr) {
    ReportError(err::kNotAssigned, "Possibly AssignExpr has not been called [SEvaluate]");
    return {};
  }
  const void* r = EvaluateExpr(expr);
  switch (expr->type_code) {
    case expr::kTypeC:
    case expr::kTypeM:
      // Character and memo results are read as result_length bytes, not up to a terminator.
      return std::string(static_cast<const char*>(r), expr->result_length);
    case expr::kTypeD:
      // Dates come back as a double and are formatted by DtoC.
      return DtoC(*static_cast<const double*>(r));
    case expr::kTypeL:
      return *static_cast<const int32_t*>(r) ? ".T." : ".F.";
    default:
      // After a division by zero, a numeric result shows as length asterisks, e.g. ten of them for
      // width 10.
      if (LastErrorCode() == err::kDivideByZero) return std::string(expr->length, '*');
      return FormatNumber(*static_cast<const double*>(r), expr->length, expr->decimals);
  }
}

// Takes the pointer by reference and nulls it, so the caller's variable no longer points at the
// freed object.
void ReleaseExpr(CompiledExpr*& expr) {
  delete expr;
  expr = nullptr;
}

int CheckExpr(std::string_view text, bool is_key) {
  // Trailing blanks count neither toward emptiness nor toward the key length limit.
  std::string_view t = TrimTrailingBlanks(text);
  int code = 0;
  if (t.empty()) {
    code = err::kEmptyExpr;
  } else if (is_key && t.size() > mdx::kMaxExpr) {
    code = err::kKeyTooLong;
  } else {
    // Errors are suppressed while compiling. The memo pool size is set to 0 so a memo result
    // reserves no pool, and the previous size is restored right after.
    ErrorCheckingOff off;
    int memo = SetMemoPoolSize(0);
    CompiledExpr* e = AssignExpr(t);
    SetMemoPoolSize(memo);
    if (!e) {
      code = LastErrorCode();
    } else if (is_key && (e->type == 'M' || e->type == 'L')) {
      code = err::kKeyType;
    } else if (!is_key && e->type != 'L') {
      code = err::kConditionType;
    }
    ReleaseExpr(e);
  }
  // The check leaves no error behind; the returned code is its only result, and 0 means the
  // expression is valid.
  ClearLastError();
  return code;
}

char ExprType(const CompiledExpr* expr) { return expr ? expr->type : ' '; }
int ExprLength(const CompiledExpr* expr) { return expr ? expr->length : 0; }
int ExprDecimals(const CompiledExpr* expr) { return expr ? expr->decimals : 0; }

const std::string& ExprSource(const CompiledExpr* expr) {
  static const std::string kNone;
  // Returns a static empty string for null, so the reference can always be used.
  return expr ? expr->source : kNone;
}

size_t ExprResultLength(const CompiledExpr* expr) { return expr ? expr->result_length : 0; }

namespace {

// The field of the current table that instruction i reads: a field read
// takes the number pushed just before it. 0 when i reads no such field.
int FieldReadAt(const std::vector<expr::Instruction>& p, size_t i) {
  // Aliased reads carry argc 2 and are not counted.
  const int op = p[i].opcode;
  if (op < expr::kTokFieldC || op > expr::kTokFieldM || p[i].argc != 1 || i == 0) return 0;
  const expr::Instruction& push = p[i - 1];
  if (push.opcode != expr::kOpPush || push.type != expr::kTypeN) return 0;
  // The pushed constant is the 1-based field number, as ParsePrimary emits it.
  return static_cast<int>(push.value.number);
}

}  // namespace

// Recognizes an expression made only of plain character fields joined by +, such as A + B + C. It
// lists each field with its length in order and returns false for anything else, including aliased
// fields and literals.
bool JoinedCharacterFields(const CompiledExpr* expr, std::vector<JoinedField>* fields) {
  fields->clear();
  if (expr == nullptr || expr->type_code != expr::kTypeC) return false;
  // The program of such an expression: the first field, then each further
  // field followed by the addition that joins it.
  const std::vector<expr::Instruction>& p = expr->program;
  size_t i = 0;
  while (i < p.size() && p[i].opcode != expr::kOpEnd) {
    // Each step needs a character field read right after its field-number push.
    if (i + 1 >= p.size() || p[i + 1].opcode != expr::kTokFieldC) return false;
    const int field = FieldReadAt(p, i + 1);
    if (field == 0) return false;
    fields->push_back({field, static_cast<int>(p[i + 1].length)});
    i += 2;
    if (fields->size() > 1) {
      // Grouping matters: A + (B + C) puts both additions at the end, so it fails here.
      if (i >= p.size() || p[i].opcode != expr::kOpAddCC) return false;
      ++i;
    }
  }
  // True only when at least one field was found and the loop stopped at kOpEnd.
  return !fields->empty() && i < p.size();
}

// Appends the number of every field read without clearing fields first. It returns false as soon
// as a read is not a plain current-table read, and numbers appended before that point remain.
bool FieldsRead(const CompiledExpr* expr, std::vector<int>* fields) {
  if (expr == nullptr) return false;
  const std::vector<expr::Instruction>& p = expr->program;
  for (size_t i = 0; i < p.size(); ++i) {
    const int op = p[i].opcode;
    if (op < expr::kTokFieldC || op > expr::kTokFieldM) continue;
    const int field = FieldReadAt(p, i);
    if (field == 0) return false;
    fields->push_back(field);
  }
  return true;
}

int SetMemoPoolSize(int size) {
  int old = Switches().memo_pool_size;
  // Negative sizes are stored as 0. The old value is returned so callers can restore it, as
  // CheckExpr does.
  Switches().memo_pool_size = size < 0 ? 0 : size;
  return old;
}

std::string EvaluateInCurrentArea(std::string_view text) {
  // A compile failure gives an empty string, and the error stays reported.
  std::unique_ptr<CompiledExpr> e(AssignExpr(text));
  if (!e) return {};
  // Evaluation runs with blank_at_eof on, and the old value is restored when the function returns.
  BlankAtEof blank;
  return SEvaluate(e.get());
}

// Code that goes through ExprHooks then compiles with AssignExpr, releases through ReleaseExpr and
// filters records with Admits.
void InstallExpressionHooks() {
  ExpressionHooks& h = ExprHooks();
  h.compile = &AssignExpr;
  h.release = &Release;
  h.admits = &Admits;
}

}  // namespace sv
