// Pass 1 of the compiler: the tokenizer. Token codes are shared by the parser,
// the syntax tree and the interpreter's operator dispatch.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace bk {

enum TokenCode : int32_t {
  kTokEnd = -2,
  kTokInvalid = -1,
  kTokIdentifier = 0,
  kTokNumber = 1,
  kTokString = 2,
  kTokConstant = 5,
  kTokFunction = 6,
  kTokVariable = 7,
  kTokBegin = 11,
  kTokBlockEnd = 12,
  kTokIf = 13,
  kTokThen,
  kTokElse,
  kTokWhile,
  kTokDo,
  kTokFor,
  kTokUntil,
  kTokRepeat,
  kTokExit,
  kTokBreak,
  kTokContinue,
  kTokWith,
  kTokReturn,
  kTokSwitch,
  kTokCase,
  kTokDefault,
  kTokVar,
  kTokGlobalvar,  // 30
  kTokAssign = 101,
  kTokAddAssign,
  kTokSubAssign,
  kTokMulAssign,
  kTokDivAssign,  // 105
  kTokOpen = 106,
  kTokClose,
  kTokSemicolon,
  kTokComma,
  kTokLBracket,
  kTokRBracket,
  kTokDot,
  kTokColon,  // 113
  kTokOrAssign = 114,
  kTokAndAssign,
  kTokXorAssign,
  kOpAnd = 201,
  kOpOr,
  kOpNot,
  kOpLess,
  kOpLessEqual,
  kOpEqual,
  kOpNotEqual,
  kOpGreaterEqual,
  kOpGreater,
  kOpAdd,
  kOpSub,
  kOpMul,
  kOpDivide,
  kOpDiv,
  kOpMod,
  kOpXor,
  kOpBitOr,
  kOpBitAnd,
  kOpBitXor,
  kOpBitNot,
  kOpShiftLeft,
  kOpShiftRight  // 222
};

struct RToken1 {
  int32_t kind = kTokEnd;
  std::string text;
  int32_t position = 0;  // 1-based
};

struct RCompileError {
  bool set = false;
  int32_t position = 0;
  std::string message;
  void Report(int32_t pos, std::string msg) {
    if (set) return;
    set = true;
    position = pos;
    message = std::move(msg);
  }
};

// Tokenizes plain source text; false with the error filled on an invalid character.
bool Tokenize(std::string_view text, std::vector<RToken1>& tokens, RCompileError& error);
// The value of a number token's text.
double NumberValue(std::string_view text);

}  // namespace bk
