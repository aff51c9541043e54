#include "startup/door_check.h"

#include <algorithm>
#include <array>
#include <memory>
#include <optional>

#include "core/batch_interpreter.h"
#include "core/door_state.h"
#include "core/letter_case.h"
#include "core/minute_limits.h"
#include "core/numbers.h"
#include "core/text_file.h"
#include "device/cp437.h"
#include "platform/errors.h"
#include "platform/hang_up_grace.h"
#include "platform/serial_port.h"
#include "startup/config.h"
#include "startup/door_options.h"
#include "startup/drop_file.h"
#include "startup/drop_record.h"
#include "startup/port_report.h"
#include "startup/serial_setup.h"

namespace door {
namespace {

using Verdict = CheckLine::Verdict;

constexpr std::string_view kCheckOption = "--check";

// MAIN.MNU's line count as a word, as the report names it.
std::string linesWord() {
  static constexpr const char* kWords[] = {"six", "seven", "eight", "nine", "ten"};
  constexpr std::size_t kFirst = 6;
  if (kMenuFileLines < kFirst || kMenuFileLines >= kFirst + std::size(kWords)) {
    return std::to_string(kMenuFileLines);
  }
  return kWords[kMenuFileLines - kFirst];
}
// Enough of a file's start to see how its lines end.
constexpr std::size_t kLookedBytes = 4096;

// A text from a file, by its glyphs and in quotes, so that blanks at its
// ends show and no byte of it acts on the operator's terminal.
std::string quoted(const std::string& cp437) {
  return "\"" + utf8FromCp437(cp437) + "\"";
}

// A text from the machine (a path, a variable): control codes as '?'.
std::string plain(std::string text) {
  std::replace_if(
      text.begin(), text.end(),
      [](char c) { return static_cast<unsigned char>(c) < 32 || c == 127; }, '?');
  return text;
}

// An error inside a check line's sentence: "error 53, File not found".
std::string errorInLine(const RuntimeError& error) {
  return "error " + std::to_string(error.code()) + ", " + errorName(error.code());
}

// A whole number as digits; a fraction with its decimals.
std::string numberShown(float value) {
  std::string text = numberText(value);
  if (!text.empty() && text.front() == ' ') text.erase(0, 1);
  return text;
}

std::optional<float> numberIn(const std::string& text) {
  try {
    return numericValue(text);
  } catch (const RuntimeError&) {
    return std::nullopt;
  }
}

// The shell a batch file without a "#!" line is given, whose syntax the
// check reads as it would.
constexpr char kSystemShell[] = "/bin/sh";

// The names a port may have, for a port that is not there.
const char kPortNames[] =
    "; the port is COM0 (none), COM1 to COM9, a device's path such as /dev/ttyUSB0, or "
    "/dev/stdin for the caller on the door's own terminal";

class DoorCheck {
 public:
  DoorCheck(const VariantProfile& profile, const std::vector<std::string>& arguments,
            const CheckDevices& devices)
      : profile_(profile), arguments_(arguments), devices_(devices) {}

  std::vector<CheckLine> run() {
    add(Verdict::ok, "door directory: " + plain(devices_.facts.currentDirectory()) + " (" +
                         profile_.program + ", " + profile_.title + ")");
    checkOptions();
    checkConfig();
    noteCaseTwins("KVRN.CFG", "KVRN.CFG");
    checkMenu();
    noteCaseTwins("MAIN.MNU", "MAIN.MNU");
    checkDropFile();
    checkPort();
    checkMode();
    checkTextFile("HELP.INF", "the help text, menu choice 1");
    noteCaseTwins("HELP.INF", "HELP.INF");
    checkTextFile("files.lst", "the list of files, menu choice 2");
    noteCaseTwins("files.lst", "files.lst");
    checkBatchFile();
    noteCaseTwins("KVRN3.BAT", "KVRN3.BAT");
    checkHangUpGrace();
    checkHandOff();
    if (options_.logPath) checkLog(*options_.logPath);
    return std::move(lines_);
  }

 private:
  void add(Verdict verdict, std::string text) { lines_.push_back({verdict, std::move(text)}); }

  void checkOptions() {
    try {
      options_ = parseDoorOptions(arguments_);
    } catch (const OptionError& error) {
      add(Verdict::wrong, std::string("options: ") + error.what() + "; the door ends at start-up");
      return;
    }
    lockedRate_ = lockedRateOf(options_.commandTail);
    std::string text = "options:";
    if (!options_.commandTail.empty()) text += " command tail " + quoted(options_.commandTail);
    if (lockedRate_ != 0) text += " (rate locked at " + numberShown(lockedRate_) + ")";
    if (options_.dropFile) text += " --drop-file " + plain(*options_.dropFile);
    if (options_.logPath) text += " --log " + plain(*options_.logPath);
    if (options_.utf8) text += " --utf8";
    if (text == "options:") text += " none besides --check";
    add(Verdict::ok, text);
  }

  void checkConfig() {
    std::unique_ptr<InputFile> file;
    try {
      file = devices_.files.openForReading("KVRN.CFG");
    } catch (const RuntimeError& error) {
      addFileError("KVRN.CFG", error, "the door ends at start-up");
      return;
    }
    TextReader reader(*file);
    const SetupTexts read = readConfigItems(reader);
    const std::vector<std::string>& items = read.texts;
    const int count = static_cast<int>(items.size());
    configItemsRead_ = count;
    for (int i = 0; i < count; ++i) {
      addConfigItem(i, items[i]);
      config_.*kConfigItems[i].text = items[i];
    }
    if (read.stop) addConfigStop(count, *read.stop);
    if (count > 1) portName_ = config_.portName;
    // An allowance not read is empty, which is 0 minutes.
    config_.allowedMinutes = numberIn(config_.allowedMinutesText).value_or(0);
  }

  // The error that stopped the reading at an item (0 for the first).
  void addConfigStop(int index, const RuntimeError& error) {
    const std::string item =
        "KVRN.CFG item " + std::to_string(index + 1) + ", " + kConfigItems[index].name + ": ";
    if (error.code() != kInputPastEnd) {
      add(Verdict::wrong, item + errorInLine(error));
      return;
    }
    add(Verdict::missing, item +
                              (index == 0 ? std::string("the file holds no item")
                                          : "the file ends after item " + std::to_string(index)) +
                              " (error 62 at start-up)");
  }

  void addConfigItem(int index, const std::string& value) {
    const std::string item =
        "KVRN.CFG item " + std::to_string(index + 1) + ", " + kConfigItems[index].name + ": ";
    switch (kConfigItems[index].check) {
      case ConfigItemCheck::dropFile:
        if (options_.dropFile) {
          add(Verdict::ok, item + quoted(value) + ", --drop-file " + plain(*options_.dropFile) +
                               " in its place");
        } else {
          add(Verdict::ok, item + quoted(value));
        }
        return;
      case ConfigItemCheck::asWritten:
        add(Verdict::ok, item + quoted(value));
        return;
      case ConfigItemCheck::bbsName: {
        std::string goodbye = profile_.goodbyeText + value;
        goodbye.erase(0, goodbye.find_first_not_of(' '));
        const std::string reads = item + quoted(value) + ", the goodbye reads " + quoted(goodbye);
        // The goodbye has its own "the" in front of the name.
        if (sameIgnoringCase(value.substr(0, 4), "the ") &&
            profile_.goodbyeText.ends_with("the ")) {
          add(Verdict::wrong, reads + "; leave \"" + value.substr(0, 3) + "\" out of the name");
        } else {
          add(Verdict::ok, reads);
        }
        return;
      }
      case ConfigItemCheck::idleLimit:
        addMinutesItem(item, value, idleLimitProblem(value),
                       " minutes, then a remote caller who leaves a line unfinished is logged "
                       "off");
        return;
      case ConfigItemCheck::allowance:
        addMinutesItem(item, value, allowanceProblem(value), " minutes in the door for a caller");
        return;
    }
  }

  // A number of minutes above 0, or what the visit makes of the value.
  void addMinutesItem(const std::string& item, const std::string& value, const std::string& problem,
                      const char* meaning) {
    if (!problem.empty()) {
      add(Verdict::wrong, item + quoted(value) + problem);
      return;
    }
    add(Verdict::ok, item + quoted(value) + ": " + numberShown(numericValue(value)) + meaning);
  }

  void checkMenu() {
    std::unique_ptr<InputFile> file;
    try {
      file = devices_.files.openForReading("MAIN.MNU");
    } catch (const RuntimeError& error) {
      addFileError("MAIN.MNU", error, "the door ends at start-up");
      return;
    }
    TextReader reader(*file);
    const SetupTexts lines = readMenuFileLines(reader);
    if (lines.stop && lines.stop->code() != kInputPastEnd) {
      add(Verdict::wrong, "MAIN.MNU: " + errorInLine(*lines.stop));
      return;
    }
    const std::size_t read = lines.texts.size();
    if (lines.stop) {
      add(Verdict::wrong, "MAIN.MNU: " + std::to_string(read) + (read == 1 ? " line" : " lines") +
                              ", " + linesWord() + " needed (error 62 at start-up)");
      return;
    }
    const std::string& prompt = lines.texts[kMenuLines];
    add(Verdict::ok, "MAIN.MNU: " + linesWord() + " lines, the menu prompt " + quoted(prompt));
  }

  void checkDropFile() {
    const std::string path = dropFilePathOf(config_, options_);
    if (!options_.dropFile && configItemsRead_ < 1) {
      add(Verdict::missing, "drop file: not known, KVRN.CFG names none");
      return;
    }
    const std::string item = "drop file " + quoted(path) + ": ";
    try {
      checkDropFileName(path);
    } catch (const RuntimeError&) {
      add(Verdict::wrong, item + "no file name (error 64 at start-up)");
      return;
    }
    const DropFileKind& kind = dropFileKind(path);
    try {
      const std::unique_ptr<InputFile> file = devices_.files.openForReading(path);
      std::array<char, 1> first{};
      if (file->readSome(first) == 0 && kind.fromLines == nullptr) {
        add(Verdict::wrong, item + "empty; a visit runs in local mode without a caller's name");
        return;
      }
    } catch (const RuntimeError& error) {
      if (error.code() == kFileNotFound || error.code() == kPathNotFound) {
        checkAbsentDropFile(item, path, kind, error);
      } else {
        add(Verdict::wrong, item + errorInLine(error));
      }
      return;
    }
    CallerFacts caller;
    try {
      caller = readCaller(devices_.files, path);
    } catch (const RuntimeError& error) {
      add(Verdict::wrong,
          item + std::string(kind.shownAs) + ", " + errorInLine(error) + " at start-up");
      return;
    }
    if (!numberIn(caller.baudText)) {
      add(Verdict::wrong, item + std::string(kind.shownAs) + ", the rate " +
                              quoted(caller.baudText) +
                              " is beyond any number (error 6 at start-up)");
      return;
    }
    dropFileRead_ = true;
    baudText_ = rateAfterLock(lockedRate_, caller.baudText);
    std::string text = item + std::string(kind.shownAs);
    if (!caller.node.empty()) text += ", node " + quoted(caller.node);
    text += ", caller " + quoted(unpaddedName(caller.callerName));
    text += caller.graphicsMode == Graphics::ansi ? ", ANSI" : ", plain text";
    text += ", rate " + quoted(caller.baudText);
    if (baudText_ != caller.baudText) text += " (" + quoted(baudText_) + " with the lock)";
    text += minutesLeftText(caller);
    // A caller on the door's own terminal has the screen to himself: the
    // operator's copy is not written there, whatever the display flag says.
    if (caller.sysopDisplay && !callerOnOwnTerminal()) {
      text += ", the operator's screen shows the visit";
    }
    add(Verdict::ok, text);
    noteCaseTwins(path, "drop file " + quoted(path));
  }

  // The minutes a drop file leaves the caller, as the visit takes them.
  std::string minutesLeftText(const CallerFacts& caller) const {
    const std::optional<float>& minutesLeft = caller.minutesLeft;
    if (!minutesLeft) return ", it gives no minutes left (KVRN.CFG's allowance holds)";
    if (*minutesLeft <= 0) {
      return ", " + numberShown(*minutesLeft) +
             " minutes left: the caller has no time, a visit ends during the main screen";
    }
    std::string text = ", " + numberShown(*minutesLeft) + " minutes left";
    if (allowedMinutesFor(config_.allowedMinutes, caller) < config_.allowedMinutes) {
      text += ", which shortens the visit";
    }
    return text;
  }

  // A drop file that is not there. One named by --drop-file is the BBS's,
  // written for each visit (and removed after it by some): what can be
  // told now is whether its directory is there or can be made.
  void checkAbsentDropFile(const std::string& item, const std::string& path,
                           const DropFileKind& kind, const RuntimeError& error) {
    const bool text = kind.fromLines != nullptr;
    const std::string withoutIt = text ? "a visit without it runs in local mode and makes none"
                                       : "a visit without it creates it empty and runs in local "
                                         "mode";
    if (!options_.dropFile) {
      if (!text && error.code() == kPathNotFound) {
        add(Verdict::wrong, item + std::string(kind.shownAs) + ", " + errorInLine(error) +
                                " at start-up: its directory is not there");
      } else {
        add(Verdict::missing, item + "not found; " + withoutIt);
      }
      return;
    }
    const std::string directory = directoryOf(path);
    const std::string there = std::string(kind.shownAs) +
                              ", not there now: the BBS writes it for each visit, into " +
                              plain(directory);
    const std::string seeIt = "; --check run by the BBS shows it (" + withoutIt + ")";
    SetupFacts& facts = devices_.facts;
    if (facts.isDirectory(directory)) {
      add(Verdict::ok, item + there + ", which is there" + seeIt);
      return;
    }
    std::string nearest = directory;
    while (!facts.isDirectory(nearest) && directoryOf(nearest) != nearest) {
      nearest = directoryOf(nearest);
    }
    if (facts.canWriteIn(nearest)) {
      add(Verdict::ok, item + there +
                           ", which is not there yet: the BBS makes it (this user could, in " +
                           plain(nearest) + ")" + seeIt);
    } else {
      add(Verdict::wrong, item + there + ", which is not there, and this user cannot make it in " +
                              plain(nearest) + seeIt);
    }
  }

  // The directory a path's file goes into: "." for a name alone, "/" at the
  // top.
  static std::string directoryOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
  }

  // A second file whose name differs only in letter case: the door reads
  // one of them, the operator may be editing the other.
  void noteCaseTwins(const std::string& name, const std::string& item) {
    const std::vector<std::string> names = devices_.facts.namesIgnoringCase(name);
    if (names.size() < 2) return;
    const std::optional<std::string> read = devices_.files.findFile(name);
    if (!read) return;
    std::string others;
    for (const std::string& other : names) {
      if (other == *read) continue;
      others += (others.empty() ? "" : ", ") + plain(other);
    }
    add(Verdict::wrong, item + ": " + others + (names.size() > 2 ? " are" : " is") +
                            " there too, differing only in letter case; the door reads " +
                            plain(*read));
  }

  bool callerOnOwnTerminal() { return portName_ && devices_.link.isDoorsOwnTerminal(*portName_); }

  void checkPort() {
    if (!portName_) {
      add(Verdict::missing, "port: not known, KVRN.CFG names none");
      return;
    }
    port_ = devices_.link.describePort(*portName_);
    std::string text = "port " + quoted(*portName_);
    if (!port_.device.empty() && port_.device != *portName_)
      text += " (" + plain(port_.device) + ")";
    text += ": ";
    const std::string problem = portProblem(port_);
    if (!problem.empty()) {
      std::string why = plain(problem);
      if (port_.kind == PortFacts::Kind::missing && !port_.problem.empty()) {
        why += " (" + plain(port_.problem) + ")";
      }
      std::string hint = lowerCaseHint(*portName_);
      if (hint.empty() && port_.kind == PortFacts::Kind::missing) hint = kPortNames;
      add(Verdict::wrong, text + why + "; a visit runs in local mode" + hint);
      return;
    }
    switch (port_.kind) {
      case PortFacts::Kind::none:
        text += "no device, local mode";
        break;
      case PortFacts::Kind::serialPort:
        text += port_.carrier ? "a serial port, carrier present" : "a serial port, no carrier";
        break;
      case PortFacts::Kind::pseudoTerminal:
        text += port_.carrier ? "a pseudo-terminal, its far end open (carrier)"
                              : "a pseudo-terminal, its far end closed (no carrier)";
        break;
      default:
        text += port_.carrier ? "a terminal without modem lines, open (carrier)"
                              : "a terminal without modem lines, closed (no carrier)";
        break;
    }
    if (port_.ownTerminal) text += ", the door's own terminal";
    add(Verdict::ok, text);
  }

  // "com1" is a file of that name in the door directory, not the port.
  static std::string lowerCaseHint(const std::string& portName) {
    if (portName.size() != 4 || portName[3] < '0' || portName[3] > '9') return "";
    const std::string upper = upperCase(portName.substr(0, 3));
    if (upper != "COM" || portName.starts_with("COM")) return "";
    return "; write the port in capitals, " + upper + portName[3];
  }

  // The decision a visit makes, test by test, with every reason that holds.
  void checkMode() {
    if (!portName_) return;
    const std::string& portName = *portName_;
    CallerLink& link = devices_.link;
    const bool ownTerminal = link.isDoorsOwnTerminal(portName);
    const LocalModeCauses causes =
        localModeCauses(ownTerminal, ownTerminal || link.carrierPresent(portName),
                        numberIn(baudText_).value_or(0), portName);
    std::vector<std::string> reasons;
    // COM0 never has carrier: the port is reason enough.
    if (causes.noCarrier && !causes.com0) {
      const std::string problem = portProblem(port_);
      reasons.push_back(problem.empty() ? "no carrier on " + quoted(portName)
                                        : quoted(portName) + " " + plain(problem));
    }
    if (causes.noRate) {
      // The BBS's word for the operator's own log-on asks for local mode.
      reasons.push_back(!dropFileRead_ ? "no rate without a drop file"
                        : baudText_ == kLocalRateText
                            ? "the drop file's local log-on (rate LOCAL)"
                            : "the drop file's rate " + quoted(baudText_) + " is no rate");
    }
    if (causes.com0) reasons.push_back("the port is COM0");
    if (!reasons.empty()) {
      std::string text = "mode: local, nothing goes to the port: ";
      for (std::size_t i = 0; i < reasons.size(); ++i) text += (i ? "; " : "") + reasons[i];
      add(Verdict::ok, text);
      return;
    }
    if (ownTerminal) {
      add(Verdict::ok,
          "mode: remote, the caller gets the visit on the door's own terminal, no operator's "
          "screen");
      return;
    }
    const std::string remote = "mode: remote, the caller on " + quoted(portName);
    if (port_.kind == PortFacts::Kind::serialPort && !portSpeed(lineRate(baudText_))) {
      add(Verdict::wrong, remote + ", but a serial port takes no rate " + quoted(baudText_) +
                              " (error 64 at start-up)");
      return;
    }
    add(Verdict::ok, remote + " at " + quoted(baudText_));
  }

  void checkTextFile(const std::string& name, const std::string& use) {
    const std::string item = name + " (" + use + "): ";
    try {
      const std::unique_ptr<InputFile> file = devices_.files.openForReading(name);
      TextReader reader(*file);
      std::size_t lines = 0;
      std::string line;
      while (!reader.atEnd()) {
        reader.readLine(line);
        ++lines;
      }
      add(Verdict::ok, item + std::to_string(lines) + (lines == 1 ? " line" : " lines"));
    } catch (const RuntimeError& error) {
      addFileError(name, error,
                   "the choice ends the visit with error " + std::to_string(error.code()), item);
    }
  }

  void checkBatchFile() {
    const std::string comspec = devices_.facts.variable("COMSPEC");
    std::string start;
    try {
      const std::unique_ptr<InputFile> file = devices_.files.openForReading("KVRN3.BAT");
      start.resize(std::max(kLookedBytes, kInterpreterLineLength));
      start.resize(file->readSome(start));
    } catch (const RuntimeError& error) {
      if (error.code() == kFileNotFound) {
        add(Verdict::missing,
            "KVRN3.BAT: not found; restore requests are taken and kept in "
            "UNSENT.LOG");
      } else {
        add(Verdict::wrong, "KVRN3.BAT: " + errorInLine(error));
      }
      return;
    }
    const std::string file = devices_.files.findFile("KVRN3.BAT").value_or("KVRN3.BAT");
    const BatchInterpreter interpreter = batchInterpreter(comspec, start);
    const bool ownLine = interpreter.kind == BatchInterpreter::Kind::ownLine;
    // A "#!" line's CR is part of the program's name, for the kernel too.
    std::string program = interpreter.program;
    const bool crInOwnLine = ownLine && program.ends_with('\r');
    if (crInOwnLine) program.pop_back();
    const std::string runBy = interpreter.kind == BatchInterpreter::Kind::comspec
                                  ? "COMSPEC's " + plain(program)
                              : ownLine ? "its own line #!" + plain(program)
                                        : program;
    const std::string base = program.substr(program.rfind('/') + 1);
    const bool byShell = base.ends_with("sh");
    if (crInOwnLine || (byShell && start.find('\r') != std::string::npos)) {
      const std::string takes =
          crInOwnLine ? ": the system takes the CR as part of the #! line's program (\"" +
                            plain(program) + "\" and a CR), which is not there"
                      : ", which " + runBy + " takes as part of each command";
      add(Verdict::wrong, "KVRN3.BAT: found, but its lines end in CR LF" + takes +
                              "; give it LF line ends: sed -i 's/\\r$//' " + plain(file));
      return;
    }
    if (ownLine && !devices_.facts.canRun(batchCommand(interpreter, file).front())) {
      add(Verdict::wrong,
          "KVRN3.BAT: found, but it may not be run (no execute permission), "
          "which its #! line needs (chmod +x KVRN3.BAT)");
      return;
    }
    // The kernel takes a "#!" line's program as a path, never from PATH.
    const std::string path =
        ownLine && program.find('/') == std::string::npos ? "./" + program : program;
    if (program.empty() || !devices_.facts.canRun(path)) {
      add(Verdict::wrong, "KVRN3.BAT: found, but " + runBy + " cannot be run");
      return;
    }
    if (program == kSystemShell) {
      const std::string complaint = devices_.facts.shellSyntaxError(program, file);
      if (!complaint.empty()) {
        add(Verdict::wrong, "KVRN3.BAT: found, but " + runBy + " cannot read it: " +
                                plain(complaint) + "; every restore request fails there (exit 2)");
        return;
      }
    }
    add(Verdict::ok, "KVRN3.BAT: found, run by " + runBy);
  }

  // The grace a batch file has after a hang-up, when the variable is set.
  void checkHangUpGrace() {
    const std::string value = devices_.facts.variable(kHangUpGraceVariable);
    if (value.empty()) return;
    const std::string item = std::string(kHangUpGraceVariable) + " " + quoted(value);
    const std::optional<int> seconds = hangUpGraceSeconds(value);
    if (!seconds) {
      add(Verdict::wrong,
          item + " is no whole number of seconds from 0 to " +
              std::to_string(kLongestHangUpGraceSeconds) + ": after a hang-up KVRN3.BAT has the " +
              std::to_string(kDefaultHangUpGraceSeconds) + " seconds of the default");
      return;
    }
    add(Verdict::ok, item + ": after a hang-up KVRN3.BAT has " + std::to_string(*seconds) +
                         " seconds to finish, then it is ended");
  }

  void checkHandOff() {
    checkOwnFile("PENDQ.DAT", "the directory takes it",
                 "a restore request still goes to KVRN3.BAT, and the operator's screen and the "
                 "visit log say PENDQ.DAT was not written");
    checkOwnFile("UNSENT.LOG", "the directory takes it, for the requests KVRN3.BAT does not",
                 "a request KVRN3.BAT does not take is lost, only the system log has it");
  }

  // A file the door writes for itself, never through a symbolic link.
  void checkOwnFile(const std::string& name, const std::string& takesIt,
                    const std::string& otherwise) {
    SetupFacts& facts = devices_.facts;
    if (facts.isLink(name)) {
      add(Verdict::wrong,
          name + ": a symbolic link, which the door never writes through; " + otherwise);
    } else if (!facts.canCreate(name)) {
      add(Verdict::wrong, name + ": the door cannot write it here; " + otherwise);
    } else {
      add(Verdict::ok, name + ": " + takesIt);
    }
  }

  void checkLog(const std::string& path) {
    if (devices_.facts.canCreate(path)) {
      add(Verdict::ok, "log " + plain(path) + ": can be appended to");
    } else {
      add(Verdict::wrong, "log " + plain(path) + ": cannot be written; the visit goes on unlogged");
    }
  }

  void addFileError(const std::string& name, const RuntimeError& error,
                    const std::string& consequence, std::string item = {}) {
    if (item.empty()) item = name + ": ";
    if (error.code() == kFileNotFound) {
      add(Verdict::missing, item + "not found; " + consequence);
    } else {
      add(Verdict::wrong, item + errorInLine(error) + "; " + consequence);
    }
  }

  const VariantProfile& profile_;
  const std::vector<std::string>& arguments_;
  const CheckDevices& devices_;
  std::vector<CheckLine> lines_;

  DoorOptions options_;
  float lockedRate_ = 0;
  DoorConfig config_;
  int configItemsRead_ = 0;
  std::optional<std::string> portName_;
  PortFacts port_;
  bool dropFileRead_ = false;
  std::string baudText_;
};

}  // namespace

bool checkAsked(const std::vector<std::string>& arguments) {
  return std::find(arguments.begin(), arguments.end(), kCheckOption) != arguments.end();
}

std::vector<CheckLine> checkDoorDirectory(const VariantProfile& profile,
                                          const std::vector<std::string>& arguments,
                                          const CheckDevices& devices) {
  return DoorCheck(profile, arguments, devices).run();
}

std::string checkReportText(const std::vector<CheckLine>& lines) {
  std::string text;
  for (const CheckLine& line : lines) {
    switch (line.verdict) {
      case Verdict::ok:
        text += "ok       ";
        break;
      case Verdict::missing:
        text += "missing  ";
        break;
      case Verdict::wrong:
        text += "wrong    ";
        break;
    }
    text += line.text + "\n";
  }
  return text;
}

int checkExitStatus(const std::vector<CheckLine>& lines) {
  return std::all_of(lines.begin(), lines.end(),
                     [](const CheckLine& line) { return line.verdict == Verdict::ok; })
             ? 0
             : 1;
}

int printCheck(const VariantProfile& profile, const std::vector<std::string>& arguments,
               const CheckDevices& devices, const std::function<bool(const std::string&)>& print) {
  const std::vector<CheckLine> lines = checkDoorDirectory(profile, arguments, devices);
  if (!print(checkReportText(lines))) return kCheckFailedStatus;
  return checkExitStatus(lines);
}

}  // namespace door
