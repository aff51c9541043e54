#include "startup/program_info.h"

#include "core/door_state.h"
#include "startup/door_options.h"

namespace door {

std::string helpText(const VariantProfile& profile) {
  const std::string& p = profile.program;
  return "Usage: " + p +
         " [/C | /C=RATE] [--drop-file PATH] [--log PATH] [--utf8]\n"
         "       " +
         p + " --check [OPTIONS] | --resend [--log PATH] | --help | --version\n" + profile.title +
         ", a BBS door for archive restore requests (man " + p +
         ").\n"
         "  /C, /C=RATE       lock the serial rate at 19200, or at RATE\n"
         "  --drop-file PATH  the drop file, in place of KVRN.CFG's first item\n"
         "  --log PATH        append one line per event of the visit to PATH\n"
         "  --utf8            the caller's terminal takes UTF-8, not code page 437\n"
         "  --check           check the door directory, print one line an item, exit\n"
         "  --resend          hand UNSENT.LOG's requests to KVRN3.BAT again, exit\n"
         "  --help, -h, -?, --version, -V  print this text, or the version, and exit\n"
         "The door directory (names in any letter case):\n"
         "  KVRN.CFG   drop file, port (COM1..COM9, COM0 local, a device path), BBS name\n"
         "             (read after \"Returning you to the \"), idle limit, minutes allowed\n"
         "  MAIN.MNU   four menu lines, the menu prompt, the two request questions\n"
         "  HELP.INF   the help text (choice 1)\n"
         "  files.lst  the list of archived files (choice 2)\n"
         "  KVRN3.BAT  run for each restore request with NAME PORT RATE [NOTE]\n"
         "  PENDQ.DAT  written by the door while a request is handed over\n"
         "  UNSENT.LOG each request KVRN3.BAT did not take, for --resend\n"
         "Drop file by name: DOOR32.SYS, DOOR.SYS, DORINFOn.DEF, else a 128-byte record.\n"
         "KVRN_COM1..9: the ports' devices. COMSPEC runs KVRN3.BAT, else its #! line,\n"
         "else /bin/sh. KVRN_HANGUP_GRACE: seconds it may go on after the door (300).\n"
         "TERM: the operator's screen is drawn on ANSI terminals, else plain lines.\n";
}

std::string versionText(const VariantProfile& profile) {
  return profile.program + " (" + profile.title + ") " KVRN_VERSION "\n";
}

std::optional<std::string> informationAsked(const VariantProfile& profile,
                                            const std::vector<std::string>& arguments) {
  DoorOptions options;
  try {
    options = parseDoorOptions(arguments);
  } catch (const OptionError&) {
    return std::nullopt;
  }
  if (options.help) return helpText(profile);
  if (options.version) return versionText(profile);
  return std::nullopt;
}

}  // namespace door
