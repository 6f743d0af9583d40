/*
 * Compiles an expression's text into a postfix instruction program together with its result type,
 * width, decimals and buffer sizes. Parser pulls tokens from Scanner one at a time through Look
 * and Shift and parses by precedence climbing through ParseExpr, ParseUnary, ParsePrimary and
 * ParseCall. Each instruction is emitted after its operands, and types are checked against
 * kSignatures or BinaryOpcode as soon as the operands are parsed. Two counters run alongside:
 * depth_ bounds nesting, and the simulated stack_ sizes the runtime stack. Any error is reported
 * once and unwinds with Abort, which Compile turns into false.
 */
#include "engine/expr_parser.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "engine/engine_state.h"
#include "engine/error.h"
#include "engine/error_codes.h"
#include "engine/expr_scanner.h"

namespace sv::expr {
namespace {

// Message texts passed to Fail, which wraps them with a window of the source text.
constexpr char kSyntaxError[] = "Syntax error";
constexpr char kStackOverflow[] = "Parser_stack_overflow";

// Thrown after a compile error has been reported; Compile catches it.
struct Abort {};

// Argument types and result of a function; MAX and MIN are checked apart.
struct Signature {
  // Token code the scanner gives the function name; SignatureOf searches by it.
  int token;
  const char* name;
  // min_args and max_args bound the comma-separated arguments ParseCall accepts; args gives the
  // required type of each position in order.
  int min_args;
  int max_args;
  int args[4];
  // Result type; for MAX and MIN, ParseCall replaces it with the type of the first argument.
  int result;
};

// Short aliases so the table rows stay readable.
constexpr int C = kTypeC, N = kTypeN, L = kTypeL, D = kTypeD;

constexpr Signature kSignatures[] = {
    {kTokAbs, "ABS", 1, 1, {N}, N},
    {kTokAsc, "ASC", 1, 1, {C}, N},
    {kTokAt, "AT", 2, 2, {C, C}, N},
    {kTokCdow, "CDOW", 1, 1, {D}, C},
    {kTokChr, "CHR", 1, 1, {N}, C},
    {kTokCmonth, "CMONTH", 1, 1, {D}, C},
    {kTokCtod, "CTOD", 1, 1, {C}, D},
    {kTokDate, "DATE", 0, 0, {}, D},
    {kTokDay, "DAY", 1, 1, {D}, N},
    {kTokDeleted, "DELETED", 0, 0, {}, L},
    {kTokDow, "DOW", 1, 1, {D}, N},
    {kTokDtoc, "DTOC", 1, 1, {D}, C},
    {kTokDtos, "DTOS", 1, 1, {D}, C},
    {kTokIif, "IIF", 3, 3, {L, C, C}, C},
    {kTokInt, "INT", 1, 1, {N}, N},
    {kTokLeft, "LEFT", 2, 2, {C, N}, C},
    {kTokLen, "LEN", 1, 1, {C}, N},
    {kTokLower, "LOWER", 1, 1, {C}, C},
    {kTokLtrim, "LTRIM", 1, 1, {C}, C},
    {kTokMax, "MAX", 2, 2, {}, N},
    {kTokMin, "MIN", 2, 2, {}, N},
    {kTokMod, "MOD", 2, 2, {N, N}, N},
    {kTokMonth, "MONTH", 1, 1, {D}, N},
    {kTokRecno, "RECNO", 0, 0, {}, N},
    {kTokReplicate, "REPLICATE", 2, 2, {C, N}, C},
    {kTokRight, "RIGHT", 2, 2, {C, N}, C},
    {kTokRound, "ROUND", 2, 2, {N, N}, N},
    {kTokRtrim, "RTRIM", 1, 1, {C}, C},
    {kTokSoundex, "SOUNDEX", 1, 1, {C}, C},
    {kTokSpace, "SPACE", 1, 1, {N}, C},
    {kTokStr, "STR", 1, 3, {N, N, N}, C},
    {kTokStuff, "STUFF", 4, 4, {C, N, N, C}, C},
    {kTokSubstr, "SUBSTR", 3, 3, {C, N, N}, C},
    {kTokTrim, "TRIM", 1, 1, {C}, C},
    {kTokUpper, "UPPER", 1, 1, {C}, C},
    {kTokVal, "VAL", 1, 1, {C}, N},
    {kTokYear, "YEAR", 1, 1, {D}, N},
};

// Linear search of kSignatures; nullptr means the token names no function, which IsFunctionToken
// relies on.
const Signature* SignatureOf(int token) {
  for (const Signature& s : kSignatures) {
    if (s.token == token) return &s;
  }
  return nullptr;
}

// Binding of an infix operator token; 0 for any other token.
int Precedence(int token) {
  // Higher binds tighter, and zero ends the loop in ParseExpr. Example: in A = B + 1 * C, * (7)
  // binds first, then + (6), and = (3) last.
  switch (token) {
    case '^':
      return 8;
    case '*':
    case '/':
      return 7;
    case '+':
    case '-':
      return 6;
    case '<':
    case '>':
    case kTokLessEqual:
    case kTokGreaterEqual:
      return 5;
    case kTokContains:
    case kTokExactEqual:
      return 4;
    case '=':
    case kTokNotEqual:
      return 3;
    case kTokAnd:
      return 2;
    case kTokOr:
      return 1;
    default:
      return 0;
  }
}

// Spelling used in type mismatch messages; '^' names both spellings because the scanner turns **
// into '^'.
const char* OperatorName(int token) {
  switch (token) {
    case '+':
      return "+";
    case '-':
      return "-";
    case '*':
      return "*";
    case '/':
      return "/";
    case '^':
      return "** or ^";
    case '=':
      return "=";
    case kTokContains:
      return "$";
    case kTokExactEqual:
      return "==";
    case '>':
      return ">";
    case '<':
      return "<";
    case kTokNotEqual:
      return "<>";
    case kTokLessEqual:
      return "<=";
    case kTokGreaterEqual:
      return ">=";
    case kTokOr:
      return ".OR.";
    case kTokAnd:
      return ".AND.";
    default:
      return "";
  }
}

// Opcode and result type of `l op r`; opcode 0 for a type mismatch.
int BinaryOpcode(int op, int l, int r, int& result) {
  // Comparisons and logical operators yield a logical result unless a case below sets another.
  result = kTypeL;
  // Comparison helper: both sides must share one type, and a zero argument means that type cannot
  // use this operator, e.g. logicals with < or >.
  auto pick = [&](int n, int d, int c, int lg) {
    if (l != r) return 0;
    if (l == N) return n;
    if (l == D) return d;
    if (l == C) return c;
    if (l == L) return lg;
    return 0;
  };
  switch (op) {
    case '+':
      // + adds numbers, moves a date by a number in either order, or joins two strings.
      if (l == N && r == N) return result = N, kOpAddNN;
      if (l == N && r == D) return result = D, kOpAddND;
      if (l == D && r == N) return result = D, kOpAddDN;
      if (l == C && r == C) return result = C, kOpAddCC;
      return 0;
    case '-':
      if (l == N && r == N) return result = N, kOpSubNN;
      if (l == D && r == N) return result = D, kOpSubDN;
      // A date minus a date gives a number, while a date minus a number stays a date.
      if (l == D && r == D) return result = N, kOpSubDD;
      if (l == C && r == C) return result = C, kOpSubCC;
      return 0;
    case '*':
      return l == N && r == N ? (result = N, kOpMul) : 0;
    case '/':
      return l == N && r == N ? (result = N, kOpDiv) : 0;
    case '^':
      return l == N && r == N ? (result = N, kOpPow) : 0;
    case '=':
      return pick(kOpEqN, kOpEqD, kOpEqC, kOpEqL);
    case kTokContains:
      return l == C && r == C ? kOpContains : 0;
    case kTokExactEqual:
      return l == C && r == C ? kOpExactEqC : 0;
    case '>':
      return pick(kOpGtN, kOpGtD, kOpGtC, 0);
    case '<':
      return pick(kOpLtN, kOpLtD, kOpLtC, 0);
    case kTokNotEqual:
      return pick(kOpNeN, kOpNeD, kOpNeC, kOpNeL);
    case kTokLessEqual:
      return pick(kOpLeN, kOpLeD, kOpLeC, 0);
    case kTokGreaterEqual:
      return pick(kOpGeN, kOpGeD, kOpGeC, 0);
    case kTokOr:
      return l == L && r == L ? kOpOr : 0;
    case kTokAnd:
      return l == L && r == L ? kOpAnd : 0;
    default:
      return 0;
  }
}

bool IsFunctionToken(int code) { return SignatureOf(code) != nullptr; }

// Letter stored in CompiledExpr::type; any type other than C, N, L or D is reported as M.
char TypeLetter(int type) {
  switch (type) {
    case kTypeC:
      return 'C';
    case kTypeN:
      return 'N';
    case kTypeL:
      return 'L';
    case kTypeD:
      return 'D';
    default:
      return 'M';
  }
}

// Takes the token's offset from the first token of its group, so both the plain and the aliased
// field tokens must run in C, N, L, D, M order to match kTypes.
int FieldType(int token) {
  static const int kTypes[] = {kTypeC, kTypeN, kTypeL, kTypeD, kTypeM};
  int i = token >= kTokAliasC ? token - kTokAliasC : token - kTokFieldC;
  return kTypes[i];
}

// One Parser compiles one text into one CompiledExpr; Compile builds it and calls Parse once.
class Parser {
 public:
  Parser(std::string_view text, CompiledExpr& out) : text_(text), scanner_(text), out_(out) {
    // Cuts at the first NUL, as the Scanner does, so the error window shows the same text the
    // scanner read.
    size_t zero = text_.find('\0');
    if (zero != std::string_view::npos) text_ = text_.substr(0, zero);
  }

  void Parse() {
    // A minimum precedence of 1 admits every binary operator at the top level.
    int type = ParseExpr(1);
    // Anything left after a full expression, such as the second 1 in "1 1", is a syntax error.
    if (Look().code != kTokEnd) Fail(kSyntaxError);
    // The end instruction carries the result type and leaves the simulated stack unchanged.
    Emit({kOpEnd, 0, type, 0, {}}, 0);
    Finish(type);
  }

 private:
  // Reads a token only when none is pending, so repeated calls return the same token until Shift
  // consumes it. The returned reference is overwritten by the next read.
  const Token& Look() {
    if (!have_) {
      tok_ = scanner_.Next();
      have_ = true;
    }
    return tok_;
  }

  // Pushes the lookahead onto the (counted) parse stack.
  void Shift() {
    // Counts the token instead of storing it; the limit bounds how deeply the input nests, for
    // example through parentheses.
    if (depth_ >= kParserStackSize) Fail(kStackOverflow);
    ++depth_;
    have_ = false;
  }

  // Replaces `symbols` counted symbols by one. For example, operand, operator and operand become
  // one expression, so depth drops by 2.
  void Reduce(int symbols) { depth_ -= symbols - 1; }

  // An operator is reduced only on a token that can follow an expression;
  // on any other the parse fails first.
  void NeedFollow() {
    // Called after an operand has been parsed. In "-A B", the name B that follows the operand A
    // fails here.
    int code = Look().code;
    if (Precedence(code) > 0 || code == ')' || code == ',' || code == kTokEnd) return;
    Fail(kSyntaxError);
  }

  [[noreturn]] void Fail(const std::string& what) {
    // The window is placed by the scanner's last read position.
    std::string detail = "Error in expression : " + what + "\r\n" +
                         ErrorWindow(text_, scanner_.last_read()) + "\r\n [AssignExpr]";
    ReportError(err::kCompile, detail);
    // Unwinds the whole recursive descent at once; Compile catches Abort and returns false.
    throw Abort{};
  }

  [[noreturn]] void FailMemory(const char* where) {
    ReportError(err::kNoMemory, where);
    throw Abort{};
  }

  // stack_change is the net effect on the evaluation stack when the instruction runs, e.g. -1 for
  // a binary operator that pops two values and pushes one. The peak sizes out_.stack in Finish.
  void Emit(const Instruction& ins, int stack_change) {
    try {
      out_.program.push_back(ins);
    } catch (const std::bad_alloc&) {
      // Reports the failure and aborts; FailMemory never returns.
      FailMemory(" [PARSER/SStackCheck]");
    }
    stack_ += stack_change;
    max_stack_ = std::max(max_stack_, stack_);
  }

  // Field numbers and area numbers are also pushed through here as numeric constants.
  void EmitNumber(double v) {
    Instruction ins{kOpPush, 0, kTypeN, 0, {}};
    ins.value.number = v;
    Emit(ins, 1);
  }

  // The right operand is parsed with prec + 1, so an operator of equal precedence ends it and
  // chains group to the left. For example, 8 - 3 - 2 groups as (8 - 3) - 2 = 3, and 2 ^ 3 ^ 2 as
  // (2 ^ 3) ^ 2.
  int ParseExpr(int min_prec) {
    int lhs = ParseUnary();
    for (;;) {
      int op = Look().code;
      int prec = Precedence(op);
      if (prec == 0 || prec < min_prec) return lhs;
      Shift();
      int rhs = ParseExpr(prec + 1);
      NeedFollow();
      int result = 0;
      // The type check comes after both operands' code is emitted, so the operator instruction
      // follows them in postfix order.
      int opcode = BinaryOpcode(op, lhs, rhs, result);
      if (opcode == 0) {
        Fail(std::string("PARSER:Type mismatch in expression \"") + OperatorName(op) + "\"");
      }
      Emit({opcode, 2, result, 0, {}}, -1);
      // Replaces lhs, operator and rhs with one expression in the count.
      Reduce(3);
      // The combined type becomes the left operand of any following operator, e.g. A + B followed
      // by a comparison.
      lhs = result;
    }
  }

  int ParseUnary() {
    // Prefix operators nest by recursion and bind tighter than any binary operator. In -2 ^ 2, the
    // minus applies to 2 before ^, giving (-2) ^ 2 = 4.
    int op = Look().code;
    if (op != kTokNot && op != '-' && op != '+') return ParsePrimary();
    Shift();
    int operand = ParseUnary();
    NeedFollow();
    Reduce(2);
    if (op == kTokNot) {
      if (operand != kTypeL) Fail("PARSER:Type mismatch in expression \".NOT.\"");
      Emit({kOpNot, 1, kTypeL, 0, {}}, 0);
      return kTypeL;
    }
    if (operand != kTypeN) {
      Fail(op == '-' ? "PARSER:Type mismatch in expression \"Unary -\""
                     : "PARSER:Type mismatch in expression \"Unary +\"");
    }
    // Unary plus only checks the type and emits nothing.
    if (op == '-') Emit({kOpNegate, 1, kTypeN, 0, {}}, 0);
    return kTypeN;
  }

  int ParsePrimary() {
    // t refers to the pending token, so each branch copies what it needs before Shift lets the
    // next Look replace it.
    const Token& t = Look();
    int code = t.code;
    if (code == kTokNumber) {
      double v = t.number;
      Shift();
      EmitNumber(v);
      return kTypeN;
    }
    if (code == kTokString) {
      std::string text = t.text;
      Shift();
      EmitLiteral(text);
      return kTypeC;
    }
    if (code == kTokTrue || code == kTokFalse) {
      Shift();
      Instruction ins{kOpPush, 0, kTypeL, 0, {}};
      ins.value.logical = code == kTokTrue ? 1 : 0;
      Emit(ins, 1);
      return kTypeL;
    }
    // Plain and aliased field tokens form one contiguous range from kTokFieldC to kTokAliasM, with
    // the aliased ones starting at kTokAliasC.
    if (code >= kTokFieldC && code <= kTokAliasM) {
      int field = t.field;
      int area = t.area;
      uint32_t length = static_cast<uint32_t>(t.length);
      Shift();
      // The field number, and for an aliased field also the area number, are pushed as operands of
      // the field read. FieldReadAt in expression.cc relies on the field number being the
      // instruction just before a plain read.
      EmitNumber(field);
      int argc = 1;
      if (code >= kTokAliasC) {
        EmitNumber(area);
        argc = 2;
      }
      int type = FieldType(code);
      // Pops argc numbers and pushes the field's value; the field length travels in the
      // instruction.
      Emit({code, argc, type, length, {}}, 1 - argc);
      return type;
    }
    if (code == '(') {
      Shift();
      int type = ParseExpr(1);
      // A missing ')' is a syntax error; the parentheses themselves emit no code.
      if (Look().code != ')') Fail(kSyntaxError);
      Shift();
      Reduce(3);
      return type;
    }
    if (IsFunctionToken(code)) return ParseCall(code);
    // Any other token, such as an unknown name or a stray ')', cannot start an operand.
    Fail(kSyntaxError);
  }

  void EmitLiteral(const std::string& text) {
    // The length counts the text's bytes without the terminator.
    Instruction ins{kOpPush, 0, kTypeC, static_cast<uint32_t>(text.size()), {}};
    try {
      auto copy = std::make_unique<char[]>(text.size() + 1);
      std::memcpy(copy.get(), text.data(), text.size());
      copy[text.size()] = '\0';
      // The instruction keeps a raw pointer while out_.literals owns the buffer. Moving the
      // unique_ptr keeps the same buffer, so the pointer stays valid as long as out_ does.
      ins.value.text = copy.get();
      out_.literals.push_back(std::move(copy));
    } catch (const std::bad_alloc&) {
      FailMemory(" [AssignExpr()]");
    }
    Emit(ins, 1);
  }

  int ParseCall(int token) {
    // Never null here, since ParsePrimary calls this only after IsFunctionToken succeeds.
    const Signature& sig = *SignatureOf(token);
    Shift();
    if (Look().code != '(') Fail(kSyntaxError);
    Shift();
    int types[4] = {};
    int n = 0;
    // Functions without arguments still need an empty pair, as in DATE().
    if (sig.max_args == 0) {
      if (Look().code != ')') Fail(kSyntaxError);
      Shift();
    } else {
      types[n++] = ParseExpr(1);
      for (;;) {
        int code = Look().code;
        // A comma is accepted only while fewer than max_args arguments have been read, and ')'
        // only once min_args have been read. STR(X) and STR(X, 10, 2) pass, while STR(X, 10, 2, 1)
        // fails at the third comma.
        if (code == ',' && n < sig.max_args) {
          Shift();
          types[n++] = ParseExpr(1);
          continue;
        }
        if (code == ')' && n >= sig.min_args) {
          Shift();
          break;
        }
        Fail(kSyntaxError);
      }
    }
    // The name, '(' and ')' plus n arguments and n - 1 commas make 2n + 2 symbols, e.g. 6 for
    // LEFT(A, 3); an empty call has 3.
    Reduce(n == 0 ? 3 : 2 * n + 2);
    int result = sig.result;
    bool ok = true;
    // MAX and MIN take two numbers or two dates and return the type of the first. Every other
    // function must match args position by position and returns the table's result type.
    if (token == kTokMax || token == kTokMin) {
      ok = types[0] == types[1] && (types[0] == kTypeN || types[0] == kTypeD);
      result = types[0];
    } else {
      for (int i = 0; i < n; ++i) ok = ok && types[i] == sig.args[i];
    }
    if (!ok) Fail(std::string("PARSER:Type mismatch in function \"") + sig.name + "\"");
    // Pops n arguments and pushes the result; a call with no arguments pushes one value.
    Emit({token, n, result, 0, {}}, 1 - n);
    return result;
  }

  // Sizing comes from the scanner state left by the tokens read and from the engine switches.
  void Finish(int type) {
    const EngineSwitches& sw = Switches();
    out_.type_code = type;
    out_.type = TypeLetter(type);
    // A negative length from the scanner counts as zero.
    int length = std::max(0, scanner_.current_length());
    int decimals = scanner_.current_decimals();
    uint32_t pool = scanner_.pool_need();
    if (type == kTypeM) pool = static_cast<uint32_t>(std::max(0, sw.memo_pool_size));
    // The pool size is capped at 0xFFFF before any length derives from it.
    pool = std::min<uint32_t>(pool, 0xFFFF);
    out_.pool_size = pool;
    out_.decimals = 0;
    switch (type) {
      case kTypeC:
        // A character result gets a fixed length only when the pool holds exactly one string plus
        // its terminator. A single 10-character field needs a pool of 11, giving length 10;
        // joining two such fields needs 22, giving 0.
        out_.length = static_cast<uint16_t>(pool == static_cast<uint32_t>(length) + 1 ? length : 0);
        break;
      case kTypeN: {
        // Decimals outside 0 to 18 fall back to the default. A length shorter than the decimals
        // plus 2 is replaced by dec + 11, so 2 decimals with no field length give 13.
        int dec = decimals >= 0 && decimals <= 18 ? decimals : sw.default_decimals;
        if (length < dec + 2) length = 0;
        if (length == 0) length = dec + 11;
        out_.length = static_cast<uint16_t>(length);
        out_.decimals = static_cast<uint8_t>(dec);
        break;
      }
      case kTypeD:
        out_.length = 8;
        break;
      case kTypeL:
        out_.length = 1;
        break;
      default:
        // Memo and any other type take the pool size as their length.
        out_.length = static_cast<uint16_t>(pool);
        break;
    }
    try {
      // Sized to the deepest point the simulated stack reached, with at least one slot.
      out_.stack.resize(static_cast<size_t>(std::max(1, max_stack_)));
    } catch (const std::bad_alloc&) {
      FailMemory(" [PARSER/WStackCheck]");
    }
    if (pool > 0 || type == kTypeM) {
      try {
        // Allocates kPoolSlack bytes beyond the computed need; a memo result always gets a pool,
        // even when its size is zero.
        out_.pool.reset(new char[pool + kPoolSlack]);
      } catch (const std::bad_alloc&) {
        FailMemory(" [AssignExpr]");
      }
      // The pool starts as an empty string.
      out_.pool[0] = '\0';
    }
  }

  std::string_view text_;
  Scanner scanner_;
  CompiledExpr& out_;
  // Pending lookahead token, valid while have_ is true.
  Token tok_;
  bool have_ = false;
  // Shift compares this counted depth with kParserStackSize.
  int depth_ = 1;  // the start state
  // Simulated evaluation stack depth and its peak, both kept by Emit.
  int stack_ = 0;
  int max_stack_ = 0;
};

}  // namespace

// Shows up to 50 characters before p and 51 from the window's start, in brackets, with ... where
// the text is cut. For p = 120 the window starts at 70, shows characters 70 to 120 after "[...",
// and ends "...]" when the text is longer than 121 characters.
std::string ErrorWindow(std::string_view text, int p) {
  if (p < 0) p = 0;
  size_t start = p < 50 ? 0 : static_cast<size_t>(p - 50);
  std::string w = start == 0 ? "[" : "[...";
  // Clamped so substr never starts past the end, where it would throw.
  start = std::min(start, text.size());
  w += text.substr(start, 51);
  w += text.size() > start + 51 ? "...]" : "]";
  return w;
}

// Returns false after the error has been reported; out may already hold part of a program by then.
bool Compile(std::string_view text, CompiledExpr& out) {
  try {
    Parser(text, out).Parse();
    return true;
  } catch (const Abort&) {
    return false;
  }
}

}  // namespace sv::expr
