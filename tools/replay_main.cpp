// dentaku-replay: plays a script of key clicks and typing on the calculator
// and prints what the display shows after each event, with every box shown.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "calc/engine/calculator.h"
#include "calc/runtime/cp932.h"
#include "calc/runtime/format_settings.h"
#include "dentaku_version.h"
#include "headless_target.h"
#include "replay_script.h"
#include "target_factory.h"

namespace {

// The Qt platforms that can drive the real window; the first is WindowTarget's
// default.
constexpr std::string_view kPlatforms[] = {"offscreen", "wayland", "xcb"};

// The platforms' names joined by `between`, the last two by `last`.
std::string PlatformNames(std::string_view between, std::string_view last) {
  std::string names;
  for (size_t i = 0; i < std::size(kPlatforms); ++i) {
    // The word is picked from what follows it: with three names, i = 1 takes `between` since 2 is
    // not 3, and i = 2 takes `last`. So ", " and " or " give "offscreen, wayland or xcb".
    if (i > 0) names += i + 1 == std::size(kPlatforms) ? last : between;
    names += kPlatforms[i];
  }
  return names;
}

// Takes the platforms from kPlatforms, so a name added there shows up here, in the help and in the
// check in ParseOptions together.
std::string Usage() {
  return "usage: dentaku-replay [--registers] [--decimal-separator C] [--headless]\n"
         "                      [--platform " +
         PlatformNames("|", "|") +
         "] [SCRIPT]\n"
         "       dentaku-replay --help | --version\n";
}

// The help, with the display's limit as the engine has it.
std::string HelpText() {
  std::string help =
      "Plays a script of clicks and typing on the calculator and prints what the\n"
      "display shows after each event, with the text of every box shown.\n"
      "Reads the script from SCRIPT, or from standard input without it.\n"
      "\n"
      "Options:\n"
      "  --registers            after each display line, print the four registers:\n"
      "                         accumulator, pending operation, entry value, point state\n"
      "  --decimal-separator C  read and write numbers with the ASCII character C\n"
      "  --headless             run the engine alone instead of the real window\n"
      "  --platform NAME        the Qt platform that runs the real window, one of\n"
      "                         " +
      PlatformNames(", ", " or ") +
      " (the first is the default);\n"
      "                         one that cannot start ends the replay with status 2,\n"
      "                         nothing else is tried\n"
      "  --help                 print this help and exit\n"
      "  --version              print the version and exit\n"
      "\n"
      "Script, one event a line (UTF-8):\n"
      "  0-9 . + - × ÷ = AC     click the key with that caption; * and / also\n"
      "                         stand for × and ÷\n"
      "  type TEXT              click into the display, select all of it and type\n"
      "                         TEXT, everything after the first space; typing stops\n";
  // The number comes from the constant that TForm1 passes to SetMaxLength, so the help follows the
  // window's limit when that changes.
  help += "                         at " + std::to_string(calc::kDisplayMaxBytes) +
          " bytes of code page 932\n";
  help +=
      "  type                   with no TEXT: click into the display, select all of\n"
      "                         it and delete it; the next key's click finds the\n"
      "                         display empty, and leaving it puts 0 there\n"
      "  # ...                  a comment; blank lines are skipped too\n"
      "  #! OPTIONS             the options the script is played with, as if given\n"
      "                         on the command line: --registers, --decimal-separator C\n"
      "\n"
      "Output: \"display: TEXT\" after each event, \"registers: A P E S\" with\n"
      "--registers, \"notice: TEXT\" and \"error: TEXT\" for each box.\n"
      "Exit status: 0 when the script was played, 2 on a bad option or script line\n"
      "or a platform that cannot start.\n";
  return help;
}

// Prints to standard output and ends the program, with status 1 if the text
// could not be written.
[[noreturn]] void PrintAndExit(const std::string& text) {
  // Flushed before the test below: text still in the buffer has not failed yet, and a full disk
  // would go unnoticed.
  std::cout << text << std::flush;
  std::exit(std::cout ? 0 : 1);
}

// Filled by two calls of ParseOptions, first with the command line, then with the script's own
// words. An unset platform reaches the factory as null, an unset separator leaves
// calc::DecimalSeparator as it is, and an unset script means standard input.
struct Options {
  bool registers = false;
  bool headless = false;
  std::optional<std::string> platform;
  std::optional<char> separator;
  std::optional<std::string> script;
};

// The command line's arguments, or (`from_script`) the words of a script's
// "#! " lines, which may say only how the script is read and shown.
bool ParseOptions(const std::vector<std::string>& args, bool from_script, Options* options) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const bool for_scripts = arg == "--registers" || arg == "--decimal-separator";
    // Tested before any option acts, so "--help" in a script is refused instead of printing the
    // help and ending the program, and a bare word cannot pass as a script name.
    if (from_script && !for_scripts) {
      std::cerr << "dentaku-replay: a script's \"#!\" line holds --registers and "
                   "--decimal-separator C only, not "
                << arg << "\n";
      return false;
    }
    if (arg == "--registers") {
      options->registers = true;
    } else if (arg == "--headless") {
      options->headless = true;
    } else if (arg == "--decimal-separator") {
      // Checked before ++i steps onto the value, which would otherwise read past the end. The
      // value is taken as it stands, even when it begins with a dash.
      if (i + 1 == args.size()) {
        std::cerr << "dentaku-replay: --decimal-separator needs a character\n" << Usage();
        return false;
      }
      const std::string& c = args[++i];
      // The size counts bytes: "," passes with one, while "×" has two in UTF-8 and fails, as does
      // an empty argument. The second test stops a lone byte from 0x80 up; without the cast, such
      // a byte is negative where char is signed and would pass.
      if (c.size() != 1 || static_cast<unsigned char>(c[0]) >= 0x80) {
        std::cerr << "dentaku-replay: the decimal separator must be one ASCII character\n";
        return false;
      }
      options->separator = c[0];
    } else if (arg == "--platform") {
      if (i + 1 == args.size()) {
        std::cerr << "dentaku-replay: --platform needs a name\n" << Usage();
        return false;
      }
      options->platform = args[++i];
    } else if (arg == "--help" || arg == "-h") {
      PrintAndExit(Usage() + "\n" + HelpText());
    } else if (arg == "--version") {
      PrintAndExit(std::string("dentaku-replay ") + dentaku::kVersion + "\n");
    } else if (arg.size() > 1 && arg[0] == '-') {
      std::cerr << "dentaku-replay: unknown option " << arg << "\n" << Usage();
      return false;
    } else if (!options->script) {
      // A lone "-" lands here too, since the option test above wants more than one character. It
      // is then opened as a file of that name; standard input is read only when no name is given.
      options->script = arg;
    } else {
      std::cerr << "dentaku-replay: one script at most\n" << Usage();
      return false;
    }
  }
  // Judged after the loop, so that --headless and --platform clash in either order. In the second
  // call these tests pass again, because a script's words can change neither option.
  if (options->platform) {
    if (options->headless) {
      std::cerr
          << "dentaku-replay: --platform chooses where the window runs, and --headless runs none\n";
      return false;
    }
    // An exact match, case included. A build without the window accepts the same names here; its
    // MakeDefaultTarget then throws StartError, which ends in status 2 as well.
    if (std::find(std::begin(kPlatforms), std::end(kPlatforms), *options->platform) ==
        std::end(kPlatforms)) {
      std::cerr << "dentaku-replay: unknown platform " << *options->platform
                << " (" << PlatformNames(", ", " or ") << ")\n";
      return false;
    }
  }
  return true;
}

void PrintRegisters(const replay::Target& target) {
  const calc::Calculator& c = target.Registers();
  // Seventeen significant digits tell any two doubles apart, so a difference in the last bit
  // shows: 0.1 prints as 0.10000000000000001. The order is that of "A P E S" in the help.
  std::printf("registers: %.17g %.17g %.17g %.17g\n", c.Accumulator, c.PendingOp, c.EntryValue,
              c.PointState);
}

}  // namespace

// Options, script and the script's options are all checked before a target exists, so bad input
// ends with status 2 before a window opens or an event is played.
int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(std::vector<std::string>(argv + 1, argv + argc), false, &options)) return 2;

  std::ifstream file;
  if (options.script) {
    file.open(*options.script, std::ios::binary);
    if (!file) {
      std::cerr << "dentaku-replay: cannot open " << *options.script << "\n";
      return 2;
    }
  }
  std::optional<replay::ScriptError> error;
  std::vector<std::string> script_options;
  // The whole script is parsed before the first event: a bad last line leaves no half-played
  // output behind. `file` is unopened when no script was named, and is not read then.
  const std::vector<replay::Event> events =
      replay::ParseScript(options.script ? file : std::cin, &script_options, &error);
  if (error) {
    std::cerr << "dentaku-replay: line " << error->line << ": " << error->message << "\n";
    return 2;
  }
  // Runs on the same Options, so the script has the last word: with "," on the command line and
  // "." in the script, "." is used. --registers can only be switched on, from either side.
  if (!ParseOptions(script_options, true, &options)) return 2;

  // Called while Click or Type is still running, so a box's line comes out before the "display:"
  // line of the event that opened it. It captures nothing, so the target may keep a copy for as
  // long as it likes.
  const replay::Target::Observer observer = [](calc::BoxKind kind, const std::string& text) {
    std::printf("%s: %s\n", kind == calc::BoxKind::Notice ? "notice" : "error",
                calc::Utf8FromCp932(text).c_str());
  };
  std::unique_ptr<replay::Target> target;
  try {
    target = options.headless
                 ? std::make_unique<replay::HeadlessTarget>(observer)
                 : replay::MakeDefaultTarget(argc, argv,
                                             options.platform ? options.platform->c_str() : nullptr,
                                             observer);
  } catch (const replay::StartError& failure) {
    // Reached when a target reports its failure by exception. A fatal message from Qt while its
    // platform starts ends the process in FilterQtMessages instead, with the same status 2.
    std::cerr << "dentaku-replay: " << failure.what() << "\n";
    return 2;
  }
  // Set after the target exists: a window reads the locale when it starts.
  if (options.separator) calc::DecimalSeparator = *options.separator;

  for (const replay::Event& event : events) {
    // Scripts and output are UTF-8 while targets take and give code page 932, so text is converted
    // on the way in here and on the way out below.
    if (event.kind == replay::Event::Kind::Click) target->Click(event.key);
    else target->Type(calc::Cp932FromUtf8(event.text));
    std::printf("display: %s\n", calc::Utf8FromCp932(target->DisplayText()).c_str());
    if (options.registers) PrintRegisters(*target);
  }
  // Flushed before Finish, which may end the process without returning and lose what is still
  // buffered. A flush that fails turns the status into 1, and Finish needs that status in case it
  // is the one to exit.
  const int status = std::fflush(stdout) == 0 ? 0 : 1;
  target->Finish(status);
  return status;
}
