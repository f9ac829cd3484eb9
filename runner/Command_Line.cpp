/*
 * Parses the runner's arguments into options, help and version flags, and an error message, and
 * holds the usage text. Words are taken left to right as options until the first word that is not
 * an option, which becomes the game path. From then on, or after "--", every word is a game
 * parameter. Parsing stops at the first error, so only that one is reported.
 */
#include "runner/Command_Line.h"

#include <charconv>

namespace bk {
namespace {

// Only a number filling the whole text is accepted. "12" passes, while "12a", " 12", "+12" and the
// empty string fail, since from_chars takes no leading whitespace or plus sign.
template <class T>
bool ParseNumber(const std::string& text, T& value) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size();
}

}  // namespace

const char* CommandLineUsage() {
  return "usage: bkrun [OPTIONS] [GAME] [--] [PARAMETER...]\n"
         "\n"
         "Plays GAME: a game executable or a bare game file. Without GAME the game appended\n"
         "to this program is played. Words after GAME or after\n"
         "\"--\" are the game's own parameters.\n"
         "\n"
         "  --headless             no window, no audio device; steps run on a virtual clock\n"
         "  --frames N             end the game after step N\n"
         "  --input FILE           apply scripted input from FILE\n"
         "  --record FILE          record the input of a windowed run into FILE\n"
         "  --screenshot STEP:FILE save the frame drawn in step STEP as PNG (repeatable)\n"
         "  --seed N               seed the random generator with N\n"
         "  --audio-out FILE.wav   headless: mix all sound of the run into FILE.wav\n"
         "  --secure               secure mode for this run\n"
         "  --allow-exec           headless: let the game start programs\n"
         "  --save-dir DIR         saved games go to DIR when the working folder is read-only\n"
         "  --                     ends the options; the game's own parameters follow\n"
         "  --help                 show this text\n"
         "  --version              show the version\n"
         "\n"
         "Exit status: 0 the game ended normally, 1 a fatal error ended it, 2 start-up\n"
         "failed, 64 bad command line.\n";
}

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine cl;
  // Advances i past the value so the loop does not see it again. At the last word it sets the
  // error and returns null instead, and every caller checks for null before use.
  auto value_of = [&](size_t& i, const std::string& option) -> const std::string* {
    if (i + 1 >= args.size()) {
      cl.error = option + " needs a value";
      return nullptr;
    }
    return &args[++i];
  };
  bool options_ended = false;
  for (size_t i = 0; i < args.size() && cl.error.empty(); ++i) {
    const std::string& arg = args[i];
    if (options_ended || !cl.options.game_path.empty()) {
      // Every word after the game, or after "--", is the game's own.
      cl.options.game_parameters.push_back(arg);
    } else if (arg.size() < 2 || arg[0] != '-') {
      // A word that does not start with '-', or is '-' alone, is the game path. Options written
      // after it, such as --help, therefore go to the game.
      cl.options.game_path = arg;
    } else if (arg == "--") {
      options_ended = true;
    } else if (arg == "--secure") {
      cl.options.secure = true;
    } else if (arg == "--allow-exec") {
      cl.options.allow_exec = true;
    } else if (arg == "--help" || arg == "-h") {
      cl.help = true;
    } else if (arg == "--version") {
      cl.version = true;
    } else if (arg == "--headless") {
      cl.options.headless = true;
    } else if (arg == "--frames") {
      // Zero is accepted; a negative or non-numeric value is an error. The message is built only
      // when v is non-null.
      if (const std::string* v = value_of(i, arg);
          v && (!ParseNumber(*v, cl.options.frames) || cl.options.frames < 0))
        cl.error = "--frames needs a whole number of steps, not '" + *v + "'";
    } else if (arg == "--input") {
      if (const std::string* v = value_of(i, arg)) cl.options.input_file = *v;
    } else if (arg == "--record") {
      if (const std::string* v = value_of(i, arg)) cl.options.record_file = *v;
    } else if (arg == "--screenshot") {
      if (const std::string* v = value_of(i, arg)) {
        // The first colon splits the text, so the file name may itself hold colons.
        // "3:C:/shot.png" gives step 3 and file "C:/shot.png", while "0:a.png" and "5:" are
        // rejected.
        size_t colon = v->find(':');
        int64_t step = 0;
        if (colon == std::string::npos || colon + 1 >= v->size() ||
            !ParseNumber(v->substr(0, colon), step) || step < 1) {
          cl.error = "--screenshot needs STEP:FILE with a step from 1, not '" + *v + "'";
        } else {
          cl.options.screenshots.emplace_back(step, v->substr(colon + 1));
        }
      }
    } else if (arg == "--save-dir") {
      if (const std::string* v = value_of(i, arg)) cl.options.save_dir = *v;
    } else if (arg == "--audio-out") {
      if (const std::string* v = value_of(i, arg)) cl.options.audio_out = *v;
    } else if (arg == "--seed") {
      if (const std::string* v = value_of(i, arg)) {
        int64_t seed = 0;
        // Both signed and unsigned 32-bit values are accepted and stored modulo 2^32, so -1
        // becomes 4294967295. Anything below -2147483648 or above 4294967295 is an error.
        if (!ParseNumber(*v, seed) || seed < INT32_MIN || seed > UINT32_MAX)
          cl.error = "--seed needs a 32-bit whole number, not '" + *v + "'";
        else
          cl.options.seed = uint32_t(seed);
      }
    } else {
      // Reached by any other word of two or more characters starting with '-', such as "-x".
      cl.error = "unknown option " + arg;
    }
  }
  return cl;
}

}  // namespace bk
