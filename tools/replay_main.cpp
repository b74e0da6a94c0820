// dentaku-replay: plays a script of key clicks and typing on the calculator
// and prints what the display shows after each event, with every box shown.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "calc/cp932.h"
#include "calc/format_settings.h"
#include "headless_target.h"
#include "replay_script.h"
#include "target_factory.h"

namespace {

constexpr const char* kUsage =
    "usage: dentaku-replay [--registers] [--decimal-separator C] [--headless] [SCRIPT]\n"
    "Reads the script from SCRIPT, or from standard input without it.\n";

struct Options {
  bool registers = false;
  bool headless = false;
  std::optional<char> separator;
  const char* script = nullptr;
};

bool ParseOptions(int argc, char** argv, Options* options) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--registers") {
      options->registers = true;
    } else if (arg == "--headless") {
      options->headless = true;
    } else if (arg == "--decimal-separator" && i + 1 < argc) {
      const std::string c = argv[++i];
      if (c.size() != 1 || static_cast<unsigned char>(c[0]) >= 0x80) {
        std::cerr << "dentaku-replay: the decimal separator must be one ASCII character\n";
        return false;
      }
      options->separator = c[0];
    } else if (arg == "--help" || arg == "-h") {
      std::cout << kUsage;
      std::exit(0);
    } else if (arg.size() > 1 && arg[0] == '-') {
      std::cerr << "dentaku-replay: unknown option " << arg << "\n" << kUsage;
      return false;
    } else if (!options->script) {
      options->script = argv[i];
    } else {
      std::cerr << kUsage;
      return false;
    }
  }
  return true;
}

void PrintRegisters(const replay::Target& target) {
  double r[4];
  target.Registers(r);
  std::printf("registers: %.17g %.17g %.17g %.17g\n", r[0], r[1], r[2], r[3]);
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, &options)) return 2;

  std::ifstream file;
  if (options.script) {
    file.open(options.script, std::ios::binary);
    if (!file) {
      std::cerr << "dentaku-replay: cannot open " << options.script << "\n";
      return 2;
    }
  }
  std::optional<replay::ScriptError> error;
  const std::vector<replay::Event> events =
      replay::ParseScript(options.script ? file : std::cin, &error);
  if (error) {
    std::cerr << "dentaku-replay: line " << error->line << ": " << error->message << "\n";
    return 2;
  }

  replay::Target::Observer observer{
      [](const std::string& notice) { std::printf("notice: %s\n", calc::Utf8FromCp932(notice).c_str()); },
      [](const std::string& text) { std::printf("error: %s\n", calc::Utf8FromCp932(text).c_str()); }};
  std::unique_ptr<replay::Target> target =
      options.headless ? std::make_unique<replay::HeadlessTarget>(observer)
                       : replay::MakeDefaultTarget(argc, argv, observer);
  // Set after the target exists: a window reads the locale when it starts.
  if (options.separator) calc::DecimalSeparator = *options.separator;

  for (const replay::Event& event : events) {
    if (event.kind == replay::Event::Kind::Click)
      target->Click(event.key);
    else
      target->Type(calc::Cp932FromUtf8(event.text));
    std::printf("display: %s\n", calc::Utf8FromCp932(target->DisplayText()).c_str());
    if (options.registers) PrintRegisters(*target);
  }
  return std::fflush(stdout) == 0 ? 0 : 1;
}
