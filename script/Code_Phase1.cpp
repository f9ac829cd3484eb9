/*
 * Turns source text into tokens carrying 1-based positions, and gives the value of a number
 * token's text. Tokenize pads the text with three spaces so that lookahead past the last real
 * character reads a space. It skips whitespace and both comment forms, then emits identifiers or
 * keyword codes, numbers, strings and symbols. Every successful run ends with a kTokEnd token, and
 * a run fails only on a character that starts no token.
 */
#include "script/Code_Phase1.h"

namespace bk {

namespace {

// Underscore counts as a letter, so identifiers may start with it; digits are allowed only after
// the first character.
bool IsLetter(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}
bool IsDigit(unsigned char c) {
  return c >= '0' && c <= '9';
}
bool IsHex(unsigned char c) {
  return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

struct Keyword {
  std::string_view text;
  int32_t code;
};
// Matched by exact, case-sensitive comparison after the whole identifier is read, so "and" yields
// the same code as "&&" while "ending" stays an identifier.
constexpr Keyword kKeywords[] = {
    {"begin", kTokBegin},
    {"end", kTokBlockEnd},
    {"if", kTokIf},
    {"then", kTokThen},
    {"else", kTokElse},
    {"while", kTokWhile},
    {"do", kTokDo},
    {"for", kTokFor},
    {"until", kTokUntil},
    {"repeat", kTokRepeat},
    {"exit", kTokExit},
    {"break", kTokBreak},
    {"continue", kTokContinue},
    {"with", kTokWith},
    {"return", kTokReturn},
    {"switch", kTokSwitch},
    {"case", kTokCase},
    {"default", kTokDefault},
    {"var", kTokVar},
    {"globalvar", kTokGlobalvar},
    {"and", kOpAnd},
    {"or", kOpOr},
    {"not", kOpNot},
    {"div", kOpDiv},
    {"mod", kOpMod},
    {"xor", kOpXor},
};

struct Symbol2 {
  char a, b;
  int32_t code;
};
// Pairs are tried before single characters, so "<=" is one token rather than "<" then "="; both
// "<>" and "!=" give kOpNotEqual.
constexpr Symbol2 kSymbols2[] = {
    {':', '=', kTokAssign},    {'+', '=', kTokAddAssign}, {'-', '=', kTokSubAssign},
    {'*', '=', kTokMulAssign}, {'/', '=', kTokDivAssign}, {'&', '&', kOpAnd},
    {'|', '|', kOpOr},         {'<', '=', kOpLessEqual},  {'=', '=', kOpEqual},
    {'!', '=', kOpNotEqual},   {'<', '>', kOpNotEqual},   {'>', '=', kOpGreaterEqual},
    {'|', '=', kTokOrAssign},  {'&', '=', kTokAndAssign}, {'^', '=', kTokXorAssign},
    {'<', '<', kOpShiftLeft},  {'>', '>', kOpShiftRight}, {'^', '^', kOpXor},
};

int32_t Symbol1(char c) {
  switch (c) {
    case '{':
      return kTokBegin;
    case '}':
      return kTokBlockEnd;
    case '=':
      return kTokAssign;
    case '(':
      return kTokOpen;
    case ')':
      return kTokClose;
    case '[':
      return kTokLBracket;
    case ']':
      return kTokRBracket;
    case ';':
      return kTokSemicolon;
    case ':':
      return kTokColon;
    case ',':
      return kTokComma;
    case '<':
      return kOpLess;
    case '>':
      return kOpGreater;
    case '+':
      return kOpAdd;
    case '-':
      return kOpSub;
    case '*':
      return kOpMul;
    case '/':
      return kOpDivide;
    case '!':
      return kOpNot;
    case '.':
      return kTokDot;
    case '|':
      return kOpBitOr;
    case '&':
      return kOpBitAnd;
    case '^':
      return kOpBitXor;
    case '~':
      return kOpBitNot;
    default:
      return kTokInvalid;
  }
}

}  // namespace

bool Tokenize(std::string_view source, std::vector<RToken1>& tokens, RCompileError& error) {
  std::string text(source);
  // The kTokEnd position counts the padding: source "x" becomes 4 bytes, and its end token gets
  // position 5.
  text += "   ";
  const size_t n = text.size();
  auto at = [&](size_t i) -> unsigned char { return i < n ? (unsigned char)text[i] : 0; };
  size_t i = 0;
  tokens.clear();
  // Each round skips bytes below 33, which covers space, tab and line breaks, then reads one
  // comment or one token.
  for (;;) {
    while (i < n && at(i) < 33) ++i;
    if (i >= n) {
      tokens.push_back(RToken1{kTokEnd, "", int32_t(i + 1)});
      return true;
    }
    unsigned char c = at(i);
    if (c == '/' && at(i + 1) == '/') {
      while (i < n && at(i) != '\r' && at(i) != '\n') ++i;
      if (i < n) ++i;
      continue;
    }
    if (c == '/' && at(i + 1) == '*') {
      while (i < n && !(at(i) == '*' && at(i + 1) == '/')) ++i;
      // An unterminated block comment runs to the end of the text, and the jump past its closing
      // pair is clamped to n.
      i += 2;
      if (i > n) i = n;
      continue;
    }
    size_t start = i;
    RToken1 tok;
    tok.position = int32_t(start + 1);
    if (IsLetter(c)) {
      while (i < n && (IsLetter(at(i)) || IsDigit(at(i)))) ++i;
      tok.text = text.substr(start, i - start);
      tok.kind = kTokIdentifier;
      for (const Keyword& k : kKeywords)
        if (k.text == tok.text) {
          tok.kind = k.code;
          break;
        }
    } else if (IsDigit(c) || c == '$' || (c == '.' && IsDigit(at(i + 1)))) {
      tok.kind = kTokNumber;
      if (c == '$') {
        ++i;
        while (i < n && IsHex(at(i))) ++i;
      } else {
        while (i < n && (IsDigit(at(i)) || at(i) == '.')) ++i;
      }
      tok.text = text.substr(start, i - start);
    } else if (c == '"' || c == '\'') {
      ++i;
      // There are no escapes: a string ends at the next quote of the same kind, so "it's" holds an
      // apostrophe. Without a closing quote, the string takes the rest of the text.
      size_t end = text.find(char(c), i);
      if (end == std::string::npos) {
        tok.text = text.substr(i);
        i = n;
      } else {
        tok.text = text.substr(i, end - i);
        i = end + 1;
      }
      tok.kind = kTokString;
    } else {
      tok.kind = kTokInvalid;
      if (i + 1 < n) {
        for (const Symbol2& s : kSymbols2)
          if (char(c) == s.a && text[i + 1] == s.b) {
            tok.kind = s.code;
            i += 2;
            break;
          }
      }
      if (tok.kind == kTokInvalid) {
        tok.kind = Symbol1(char(c));
        if (tok.kind == kTokInvalid) {
          // RCompileError keeps only the first report, and tokenizing stops here.
          error.Report(tok.position, "Unexpected symbol.");
          return false;
        }
        ++i;
      }
      tok.text = text.substr(start, i - start);
    }
    tokens.push_back(std::move(tok));
  }
}

// Reads leniently and ignores characters it does not expect: "$1F" gives 31. "1.2.3" gives 1.23,
// because the later dot only repeats the switch to fraction digits.
double NumberValue(std::string_view text) {
  double value = 0;
  bool hex = false, fraction = false;
  double scale = 1;
  for (char ch : text) {
    unsigned char c = (unsigned char)ch;
    if (c == '$') {
      hex = true;
      continue;
    }
    if (hex) {
      int d = IsDigit(c)               ? c - '0'
              : (c >= 'a' && c <= 'f') ? c - 'a' + 10
              : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                       : -1;
      if (d >= 0) value = value * 16 + d;
      continue;
    }
    if (c == '.') {
      fraction = true;
      continue;
    }
    if (!IsDigit(c)) continue;
    if (!fraction) {
      value = value * 10 + (c - '0');
    } else {
      scale /= 10;
      value += (c - '0') * scale;
    }
  }
  return value;
}

}  // namespace bk
