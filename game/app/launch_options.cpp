/*
 * Turns the command line into launch options or a single error message. ParseCommandLine first
 * walks the arguments, checking each value on its own, then fills in the start time from the
 * environment, and last checks the combinations, which can only be judged once every option is
 * known. The first problem found ends the parse. ApplyStartTime is a separate step that puts the
 * chosen time on a clock.
 */
#include "game/app/launch_options.h"

#include <charconv>
#include <cstdio>

#include "game/core/data_formater.h"

namespace tf {
namespace {

// Accepts the text only when all of it is one number that fits T. "12x" stops at the x and is
// refused, as are an empty string, a leading space or plus sign, and a number out of range.
template <class T>
bool ParseNumber(const std::string& s, T& out) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size();
}

}  // namespace

std::string Usage() {
  return "usage: tilefall [options]\n"
         "  --help               show this help and exit\n"
         "  --data-dir DIR       where saves and preferences live (default $XDG_DATA_HOME/tilefall)\n"
         "  --asset-dir DIR      content root (default: the build's asset folder)\n"
         "  --headless           no window and no sound; the frame clock runs as fast as it can\n"
         "  --frames N           stop after N frames\n"
         "  --seed S             seed the game's random generator\n"
         "  --now \"yyyy-MM-dd HH:mm:ss\"  start the wall clock at this local time (also TILEFALL_NOW)\n"
         "  --scene NAME         start from the named scene\n"
         "  --screen NAME        show one interface template alone with its sample data\n"
         "                       (Dialogs/YesNoDialog) over a data directory of its own; with\n"
         "                       --data-dir, counters show that player instead of the sample's;\n"
         "                       --screen list prints every template\n"
         "  --level N            start level N\n"
         "  --screenshot FILE    save the last frame as a PNG (with --frames)\n"
         "  --window WxH         window size in pixels (default 540x960)\n"
         "  --lang CODE          interface language\n"
         "  --autoplay           let the computer play\n"
         "  --runs K             autoplay: games to play, with seeds S, S+1, ... (default 1)\n"
         "  --bot NAME           autoplay: how the computer plays: greedy (default), strong or casual\n"
         "  --moves FILE         autoplay: replay the moves in FILE instead of the bot\n"
         "  --record FILE        autoplay: write the moves of the game to FILE\n"
         "  --level-file PATH    play this level file instead of a shipped level\n"
         "  --dump-board         autoplay: print the final grid as JSON after each game\n"
         "  --revive POLICY      autoplay at a failure: never (default), coins (when they cover it)\n"
         "                       or always (coins, else a rewarded advert when one is ready)\n"
         "  --campaign N         autoplay: clear N levels in a row from the saved progress, through\n"
         "                       the dialogs, lives and coins (saved in the data folder)\n";
}

// Options may come in any order, and a repeated one overwrites its earlier value. Failure returns
// no options at all, so a caller never gets a half-filled set.
CliResult ParseCommandLine(const std::vector<std::string>& args, const std::string& nowFromEnvironment) {
  LaunchOptions o;
  o.engine.headless = false;
  o.engine.manualClock = false;
  auto fail = [](std::string msg) { return CliResult{std::nullopt, std::move(msg)}; };
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the next argument as the option's value and advances i, so the main loop does not read
    // it as an option. An argument starting with "--" is not taken: "--frames --headless" fails
    // for want of a value. "-5" is taken, and left to the option's own check. When nothing is
    // taken, v stays empty and the message shows ''.
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0) return false;
      out = args[++i];
      return true;
    };
    std::string v;
    if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--headless") {
      o.engine.headless = true;
      // A headless run also switches to the manual clock, which is how its frames can run as fast
      // as they can.
      o.engine.manualClock = true;
    } else if (a == "--autoplay") {
      o.autoplay = true;
    } else if (a == "--dump-board") {
      o.dumpBoard = true;
    } else if (a == "--bot") {
      if (!value(v) || (v != "greedy" && v != "strong" && v != "casual"))
        return fail("--bot needs 'greedy', 'strong' or 'casual', got '" + v + "'");
      o.bot = v;
    } else if (a == "--revive") {
      if (!value(v) || (v != "never" && v != "coins" && v != "always"))
        return fail("--revive needs 'never', 'coins' or 'always', got '" + v + "'");
      o.revive = v;
    } else if (a == "--moves" || a == "--record" || a == "--level-file") {
      // The empty check catches an explicit "" argument, which value() accepts; later checks read
      // an empty name as option not given.
      if (!value(v) || v.empty()) return fail(a + " needs a file name");
      if (a == "--moves") o.movesFile = v;
      else if (a == "--record") o.recordFile = v;
      else o.levelFile = v;
    } else if (a == "--data-dir" || a == "--asset-dir" || a == "--scene" || a == "--screen" ||
               a == "--screenshot" || a == "--lang") {
      if (!value(v) || v.empty()) return fail(a + " needs a value");
      if (a == "--data-dir") o.engine.dataDir = v;
      else if (a == "--asset-dir") o.engine.assetDir = v;
      else if (a == "--scene") o.scene = v;
      else if (a == "--screen") o.screen = v;
      else if (a == "--screenshot") o.screenshot = v;
      else o.lang = v;
    } else if (a == "--frames" || a == "--level" || a == "--runs" || a == "--campaign") {
      int n = 0;
      // The lower bound depends on the option: "--frames 0" passes, but "--level 0", "--runs 0"
      // and "--campaign 0" are refused. The checks below can therefore read a level or campaign of
      // 0 as not given.
      if (!value(v) || !ParseNumber(v, n) || n < (a == "--frames" ? 0 : 1))
        return fail(a + " needs a " + (a == "--frames" ? "non-negative" : "positive") + " whole number, got '" + v + "'");
      if (a == "--frames") o.frames = n;
      else if (a == "--level") o.level = n;
      else if (a == "--campaign") o.campaign = n;
      else o.runs = n;
    } else if (a == "--seed") {
      uint32_t s = 0;
      // Parsing into an unsigned 32-bit number sets the range: "-1" and "4294967296" are both
      // refused.
      if (!value(v) || !ParseNumber(v, s)) return fail("--seed needs a whole number from 0 to 4294967295, got '" + v + "'");
      o.engine.seed = s;
      // Recorded separately because 0 is a valid seed; App's start-up reads this flag to choose
      // between the given seed and the clock.
      o.engine.hasSeed = true;
    } else if (a == "--now") {
      // A missing value and an unreadable time both become nullopt, so one check covers them.
      auto t = value(v) ? DataFormater::ParseDateTime(v) : std::nullopt;
      if (!t) return fail("--now needs a local time such as \"2026-03-14 09:30:00\", got '" + v + "'");
      o.now = t;
    } else if (a == "--window") {
      int w = 0, h = 0;
      auto x = value(v) ? v.find('x') : std::string::npos;
      // Splits at the first x, so "540x960" gives 540 and 960, while "540x960x2" leaves "960x2"
      // and is refused. Both sides must lie from 64 to 16384 inclusive. The npos test has to come
      // first, as the substr calls rely on a real position.
      if (x == std::string::npos || !ParseNumber(v.substr(0, x), w) || !ParseNumber(v.substr(x + 1), h) ||
          w < 64 || h < 64 || w > 16384 || h > 16384)
        return fail("--window needs WIDTHxHEIGHT such as 540x960, got '" + v + "'");
      o.engine.windowWidth = w;
      o.engine.windowHeight = h;
    } else {
      return fail("unknown option '" + a + "'");
    }
  }
  // --now wins over the environment, which is then not even parsed, so a malformed variable cannot
  // fail a run that gives its own time.
  if (!o.now && !nowFromEnvironment.empty()) {
    o.now = DataFormater::ParseDateTime(nowFromEnvironment);
    if (!o.now)
      return fail(std::string(kNowVariable) + " needs a local time such as \"2026-03-14 09:30:00\", got '" +
                  nowFromEnvironment + "'");
  }
  // A parsed --frames is never negative, so a negative count here means the option was not given,
  // and the run would have no last frame to save.
  if (!o.screenshot.empty() && o.frames < 0) return fail("--screenshot needs --frames N");
  if (!o.screen.empty() && (!o.scene.empty() || o.level > 0 || !o.levelFile.empty() || o.autoplay))
    return fail("--screen cannot be combined with --scene, --level, --level-file or --autoplay");
  // Compares with the defaults instead of noting which options appeared, so "--runs 1" or "--bot
  // greedy" without --autoplay passes, while "--runs 2" is refused.
  const bool autoplayOnly = o.runs != 1 || o.bot != "greedy" || !o.movesFile.empty() || !o.recordFile.empty() ||
                            o.dumpBoard || o.revive != "never" || o.campaign > 0;
  if (autoplayOnly && !o.autoplay)
    return fail("--runs, --bot, --moves, --record, --dump-board, --revive and --campaign need --autoplay");
  if (o.level != 0 && !o.levelFile.empty()) return fail("--level and --level-file cannot both be given");
  if (o.autoplay) {
    if (!o.engine.headless) return fail("--autoplay needs --headless");
    // --bot and --revive are missing from this list because a campaign accepts both.
    if (o.campaign > 0 && (o.level != 0 || !o.levelFile.empty() || !o.movesFile.empty() || !o.recordFile.empty() ||
                           o.runs != 1 || o.dumpBoard))
      return fail("--campaign starts from the saved progress; it takes no --level, --level-file, --moves, "
                  "--record, --runs or --dump-board");
    if (o.campaign == 0 && o.level == 0 && o.levelFile.empty())
      return fail("--autoplay needs --level N, --level-file PATH or --campaign N");
    if (o.level != 0 && !o.levelFile.empty()) return fail("--level and --level-file cannot both be given");
    // One file holds one game's moves, so "--runs 3" with --record is refused.
    if (!o.recordFile.empty() && o.runs != 1) return fail("--record writes one game; use it with --runs 1");
    if (!o.recordFile.empty() && !o.movesFile.empty() && o.recordFile == o.movesFile)
      return fail("--record would overwrite the --moves file");
  }
  return CliResult{o, {}};
}

void ApplyStartTime(eng::WallClock& clock, const eng::LocalDateTime& now) {
  // UseSystem has to come second: in the reverse order, SetFixed would be the clock's last
  // setting.
  clock.SetFixed(clock.FromLocal(now) * 1000);
  clock.UseSystem();
}

}  // namespace tf
