/*
 * Parses the simulator's command line into ProgramOptions with CLI11, and supplies the help text
 * and the folder and file names derived from the options. DefineOptions registers every option on
 * an OptionTable. Its readers convert and range-check each value the moment CLI11 meets it, and
 * write it straight into ProgramOptions or its device Config. ParseOptions first runs the
 * arguments through OptionTable::prepare, which enforces this program's own reading of '=', flags
 * and '--'. It then hands what is left to CLI11 in reverse order and, if the parse stops, asks
 * OptionTable::error for the first fault in command-line order.
 */
#include "sim/options.h"

#include <CLI/CLI.hpp>
#include <cerrno>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <set>

#include "serial/port_names.h"

namespace devsim {

namespace {

const char* const Help = R"(Usage: tarvik-devsim [OPTION]...
Plays a device in bootloader mode on a pseudo-terminal, linked into the ports folder as
COM<n>. Prints "tarvik-devsim: COM<n> -> /dev/pts/<m>" once the port is ready, then answers
the host until SIGTERM or SIGINT (or its hang-up fault), writes the files asked for, removes
the link and exits 0. Bad option values exit 2.

Numbers are decimal, or hexadecimal with 0x. Probe bytes are hexadecimal.

Device:
  --chip LIST            chip code(s), e.g. 0x48 or 0x48,0xFD,0x42 (default 0x48). With
                         several, one device after another: a probe that comes after the
                         current device received a data block starts the next device
                         (see --unplug-after for devices swapped by hand).
                         0xFC-0xFE are 16-bit chips (address unit 2, two-byte length field);
                         all other codes are PIC18 chips (address unit 1, one-byte length)
  --version N            bootloader version (default 5)
  --board N              board id (default 2)
  --prep N               preparation code (default 0)
  --no-vrecord           identify with the chip code and K only (old bootloader)
  --rrecord              send the R record after the identification (versions 8 to 31)
  --rtext TEXT           R record text, at most 24 characters (implies --rrecord)
  --skip START:LENGTH    R record skip range in device addresses (implies --rrecord)
  --probes LIST          probe bytes answered (default C2,C5,C6)
  --answer-after N       ignore the first N probes (default 0)
  --unplug-after MS      a device that received data leaves the line MS milliseconds after
                         its last frame (it answers nothing more); the next device is
                         plugged in --plug-gap later; the last one stays away
  --plug-gap MS          time without a device between two (default 500)
  --replay FILE          play the device side of a headless tool's --trace file: answer the
                         host's k-th write with what the traced device sent after it, at the
                         same delays (refusals, late and missing answers included)

Port:
  --port COM<n>          link name; an existing link of that name is replaced (default:
                         the first COM<n> that is free or a stale link)
  --ports-dir DIR        ports folder (default $TARVIK_PORTS_DIR, else
                         $XDG_CONFIG_HOME/tarvik/ports, else ~/.config/tarvik/ports);
                         created if missing

Time model:
  --line-rate            model line and write times: each byte takes 11 bits at the baud
                         rate both ways (95.486 us at 115200), bytes queue on each direction,
                         a frame is handled when its last byte has arrived plus its write
                         time, then its answer takes its own line time. Without it, answers
                         go out as soon as their frame is complete
  --baud N               line rate for the byte time (default 115200)
  --block-write-us N     PIC18 64-byte block write (default 2800: the self-timed write cycle
                         TIW of the PIC18 data sheets, 2 ms in older families, 2.8 ms in the
                         K-series)
  --wide-block-write-us N
                         16-bit chip 256-byte block, one row (default 2000: row write time
                         TRW 1.32-1.74 ms in the PIC24/dsPIC33 data sheets plus loading the
                         row latches; page erases not modelled)
  --eeprom-write-us N    EEPROM byte (default 4000: erase/write cycle TDEW, 4 ms typical)
  The report's physical limit is the line time of every byte both ways plus the write time
  of every stored block and EEPROM byte plus injected late delays: the time a host that
  answers at once would need. It is reported with or without --line-rate.

Faults (frames are numbered from 1 per device; only data blocks, the final block and
EEPROM frames count, and the re-send of a refused frame keeps its number; a fault
written D@K... applies to device D only, e.g. --refuse 2@3:1):
  --refuse K:N           answer N to frame K N times, then take it
  --drop K               store frame K but answer nothing
  --late K:MS            answer frame K MS milliseconds late
  --late-all MS          answer every numbered frame MS milliseconds late
  --late-entry MS        answer the programming-mode entry command MS milliseconds late
  --garbage K:N          send N stray bytes (none of K, N, V, R) before each answer to frame K
  --silent-after K       after answering frame K, answer and store nothing more (probes
                         included)
  --hangup-after K       after answering frame K, close the pty and exit (K 0: right after
                         the identification)
  --split-answers US     send the bytes of every answer US microseconds apart
  --stream-after K       from frame K on (0: from the host's first byte) send a stray byte
                         (none of K, N, V, R) every 500 us, without end
  --cut-identification N send only the first N bytes of the identification
  --rrecord-promise N    the R record's length byte says N, whatever is sent

Output (with several devices, device k writes FILE.k):
  --load FILE            start device 1 with the memory of an earlier --dump (Intel HEX)
  --dump FILE            Intel HEX: flash by byte offset, EEPROM at 0xF00000 + address
  --dump-bin FILE        flash as a flat binary from 0, 0xFF in holes
  --transcript FILE      JSON lines, one per frame, written as frames come
  --report FILE          JSON object at exit: frames, bytesToDevice, bytesFromDevice,
                         physicalLimitUs, sessionUs (first byte in to last byte either way)
  --help                 this text
)";

// A number from min to max: decimal, or hexadecimal after 0x (with hexOnly hexadecimal
// either way). A leading zero means nothing: "010" is ten.
std::optional<long long> ParseInteger(const std::string& text, long long min, long long max,
                                      bool hexOnly = false) {
  if (text.empty()) return std::nullopt;
  int base = 10;
  std::string digits = text;
  // '0x' alone is not taken as a prefix; strtoll then stops at the x, and the text fails.
  if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
    base = 16;
    digits = digits.substr(2);
  } else if (hexOnly) {
    // With hexOnly, a bare 'C2' is 194, the same as '0xC2'.
    base = 16;
  }
  // strtoll would skip a leading space and accept a sign, so these are refused here: '-0', '+5'
  // and ' 5' fail even though their numbers are in range.
  if (digits.empty() || digits[0] == '-' || digits[0] == '+' || digits[0] == ' ') return std::nullopt;
  errno = 0;
  char* end = nullptr;
  const long long value = std::strtoll(digits.c_str(), &end, base);
  // errno catches overflow, *end a trailing character as in '12k', and the range check a number
  // like 300 where 255 is the maximum.
  if (errno != 0 || *end != '\0' || value < min || value > max) return std::nullopt;
  return value;
}

// Always returns at least one part, empty ones included: '' gives one empty part, and 'C2,,C6'
// gives three, whose empty middle ParseInteger then refuses.
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (true) {
    const size_t at = text.find(separator, start);
    // When at is npos, the subtraction still yields a length past the end, so substr takes the
    // rest.
    parts.push_back(text.substr(start, at - start));
    if (at == std::string::npos) return parts;
    start = at + 1;
  }
}

// A trailing comma, as in 'C2,', leaves an empty last part, so the whole list fails.
std::optional<std::vector<uint8_t>> ParseByteList(const std::string& text, bool hexOnly) {
  std::vector<uint8_t> bytes;
  for (const std::string& part : Split(text, ',')) {
    std::optional<long long> b = ParseInteger(part, 0, 255, hexOnly);
    if (!b) return std::nullopt;
    bytes.push_back(static_cast<uint8_t>(*b));
  }
  return bytes;
}

// "[D@]K" or "[D@]K:N": the device, the frame number and, if wanted, the second number.
std::optional<Fault> ParseFault(FaultKind kind, const std::string& text, bool withAmount) {
  Fault f;
  f.kind = kind;
  std::string rest = text;
  const size_t at = rest.find('@');
  // '2@3:1' gives device 2, then rest '3:1' for frame 3 and amount 1; without '@', f.device keeps
  // the value a default Fault has.
  if (at != std::string::npos) {
    std::optional<long long> device = ParseInteger(rest.substr(0, at), 1, 255);
    if (!device) return std::nullopt;
    f.device = static_cast<int>(*device);
    rest = rest.substr(at + 1);
  }
  const std::vector<std::string> parts = Split(rest, ':');
  // The parts must match the option's form exactly: '3:1' is refused for --drop, '3' for --refuse,
  // and '3:1:2' for both.
  if (parts.size() != (withAmount ? 2u : 1u)) return std::nullopt;
  // A hang-up may come right after the identification: frame 0.
  std::optional<long long> frame =
      ParseInteger(parts[0], kind == FaultKind::HangUp ? 0 : 1, 1000000000);
  if (!frame) return std::nullopt;
  f.frame = static_cast<int>(*frame);
  if (withAmount) {
    std::optional<long long> amount = ParseInteger(parts[1], 0, 1000000000);
    if (!amount) return std::nullopt;
    // Only Late reads its amount as milliseconds, stored as microseconds: '4:250' sets delayUs to
    // 250000. The other kinds store the amount as a count.
    if (kind == FaultKind::Late) {
      f.delayUs = *amount * 1000;
    } else {
      f.count = static_cast<int>(*amount);
    }
  }
  return f;
}

bool IsComName(const std::string& name) {
  // 'COM' plus one to three digits.
  if (name.size() < 4 || name.size() > 6) return false;
  for (int i = 0; i < 3; ++i) {
    // Clearing bit 0x20 folds lower-case letters onto upper-case, so 'com7' and 'Com7' pass; no
    // other character maps onto C, O or M.
    if ((name[i] & ~0x20) != "COM"[i]) return false;
  }
  std::optional<long long> n = ParseInteger(name.substr(3), 1, 999);
  // Refusing a leading '0' keeps out 'COM07', and also any '0x' form such as 'COM0x5', which
  // ParseInteger would read as hexadecimal.
  return n && name[3] != '0';
}

// The options on a CLI11 parser. A value is read by its option's reader the moment CLI11
// meets it, so values take effect in command-line order (faults keep that order, and a
// repeated option's last value stands), and the first value a reader refuses ends the parse.
class OptionTable {
 public:
  explicit OptionTable(CLI::App* app) : app_(app) {}

  // An option with a value; `take` stores a good value and returns false for a bad one.
  void value(const std::string& name, const char* expected,
             std::function<bool(const std::string&)> take) {
    // expected_ tells prepare which options take a value, and gives error the text for a missing
    // one.
    expected_[name] = expected;
    // trigger_on_parse runs the reader as soon as CLI11 meets the option, not after the whole
    // parse. A false return makes CLI11 stop with a parse error, and error then reports badValue_
    // instead of CLI11's message.
    app_->add_option(name, [this, name, expected, take](const CLI::results_t& values) {
          if (take(values.front())) return true;
          badValue_ = "bad value '" + values.front() + "' for " + name + ": expected " + expected;
          return false;
        })
        ->trigger_on_parse();
  }

  // A number from min to max.
  void number(const std::string& name, const char* expected, long long min, long long max,
              std::function<void(long long)> set) {
    // set runs only for a number in range, so a refused value leaves the field as it was.
    value(name, expected, [min, max, set](const std::string& v) {
      const std::optional<long long> n = ParseInteger(v, min, max);
      if (n) set(*n);
      return n.has_value();
    });
  }

  // The field takes the value even when it is empty, but the empty value is refused and ends the
  // parse.
  void text(const std::string& name, std::string* field) {
    value(name, "a file name", [field](const std::string& v) {
      *field = v;
      return !v.empty();
    });
  }

  void fault(const std::string& name, const char* expected, FaultKind kind, bool withAmount,
             std::vector<Fault>* faults) {
    value(name, expected, [kind, withAmount, faults](const std::string& v) {
      const std::optional<Fault> f = ParseFault(kind, v, withAmount);
      if (f) faults->push_back(*f);
      return f.has_value();
    });
  }

  void flag(const std::string& name, std::function<void()> set) {
    // flags_ lets prepare refuse '--help=1' and the like before CLI11 sees it.
    flags_.insert(name);
    app_->add_flag_callback(name, std::move(set));
  }

  // CLI11 reads three forms otherwise than this program always has: "--name=" is "--name"
  // without its value there (it would take the next argument as the value), "--flag=VALUE"
  // may set a flag, and "--" ends the options. Here "=" always brings a value, possibly
  // empty, a flag takes none, and "--" is a word like any other. Returns the arguments to
  // give CLI11: all of them, or those before the first one refused here, whose error is
  // then set (CLI11 may still find an earlier one).
  std::vector<std::string> prepare(const std::vector<std::string>& args, std::string* error) const {
    std::vector<std::string> out;
    for (size_t i = 0; i < args.size(); ++i) {
      const std::string& arg = args[i];
      // Without '=', eq is npos and name is the whole argument.
      const size_t eq = arg.find('=');
      const std::string name = arg.substr(0, eq);
      // '--' is refused as an unknown option, so it never ends the options for CLI11; the
      // arguments before it are still parsed.
      if (arg == "--") {
        *error = UnknownOption(arg);
        return out;
      }
      if (flags_.count(name) != 0 && eq != std::string::npos) {
        *error = name + " takes no value";
        return out;
      }
      out.push_back(arg);
      // Flags and unknown words pass as they are; the unknown ones are what error later finds in
      // remaining().
      if (expected_.count(name) == 0) continue;
      // '--rtext --x' gives --rtext the value '--x': the next argument goes with its option
      // whatever it looks like, so CLI11 cannot read it as an option.
      if (eq == std::string::npos && i + 1 < args.size()) {
        out.push_back(args[++i]);  // the value, whatever it looks like
      } else if (eq != std::string::npos && eq + 1 == arg.size()) {
        out.back() = name;  // and its empty value
        out.push_back("");
      }
    }
    return out;
  }

  // The first thing wrong, in command-line order, once CLI11 has stopped on `args`.
  std::string error(const CLI::App& app, const std::vector<std::string>& args,
                    const CLI::ParseError& stopped) const {
    // An unknown option is reported before a bad value.
    const std::vector<std::string> unknown = app.remaining();
    if (!unknown.empty()) return UnknownOption(unknown.front());
    if (!badValue_.empty()) return badValue_;
    // The only other stop: an option at the end without its value.
    const auto option = args.empty() ? expected_.end() : expected_.find(args.back());
    // A value option that is the last argument had no value, since prepare pairs every other value
    // option with the argument after it. '--port=COM3' as the last argument is not a key of
    // expected_, so it does not match here.
    if (option != expected_.end()) return option->first + " needs a value: " + option->second;
    return stopped.what();
  }

 private:
  static std::string UnknownOption(const std::string& arg) {
    return "unknown option '" + arg + "' (see --help)";
  }

  CLI::App* app_;
  std::map<std::string, std::string> expected_;  // options with a value: what a good one is
  std::set<std::string> flags_;
  std::string badValue_;
};

// Each reader writes straight into ProgramOptions or its device Config, so a later repeat of an
// option overwrites the earlier value, while fault options append.
void DefineOptions(OptionTable* t, ProgramOptions* o) {
  Config* d = &o->device;
  // --chip reads decimal or 0x numbers, while --probes reads hexadecimal only: '48' is chip 48 but
  // probe 0x48.
  t->value("--chip", "a list of chip codes 0-255, e.g. 0x48,0xFD", [d](const std::string& v) {
    const std::optional<std::vector<uint8_t>> chips = ParseByteList(v, false);
    if (chips) d->chips = *chips;
    return chips.has_value();
  });
  t->number("--version", "a number 0-255", 0, 255, [d](long long n) { d->version = static_cast<uint8_t>(n); });
  t->number("--board", "a number 0-255", 0, 255, [d](long long n) { d->board = static_cast<uint8_t>(n); });
  t->number("--prep", "a number 0-255", 0, 255, [d](long long n) { d->preparation = static_cast<uint8_t>(n); });
  t->flag("--no-vrecord", [d] { d->vRecord = false; });
  t->flag("--rrecord", [d] { d->rRecord = true; });
  t->value("--rtext", "at most 24 characters", [d](const std::string& v) {
    // The text is stored and --rrecord implied before the length check; a text of 25 characters
    // still fails the whole parse.
    d->rText = v;
    d->rRecord = true;
    return v.size() <= 24;
  });
  t->value("--skip", "START:LENGTH, each 0-65535", [d](const std::string& v) {
    // '0x100:32' sets skipStart 256 and skipLength 32; any number of parts other than two is
    // refused.
    const std::vector<std::string> parts = Split(v, ':');
    if (parts.size() != 2) return false;
    const std::optional<long long> start = ParseInteger(parts[0], 0, 65535);
    const std::optional<long long> length = ParseInteger(parts[1], 0, 65535);
    if (!start || !length) return false;
    d->skipStart = static_cast<uint16_t>(*start);
    d->skipLength = static_cast<uint16_t>(*length);
    d->rRecord = true;
    return true;
  });
  t->value("--probes", "a list of hexadecimal bytes, e.g. C2,C5,C6", [d](const std::string& v) {
    const std::optional<std::vector<uint8_t>> probes = ParseByteList(v, true);
    if (probes) d->probes = *probes;
    return probes.has_value();
  });
  t->number("--answer-after", "a number of probes 0-1000000", 0, 1000000,
            [d](long long n) { d->answerAfterProbes = static_cast<int>(n); });
  t->number("--unplug-after", "milliseconds 0-1000000", 0, 1000000,
            [d](long long ms) { d->unplugAfterUs = ms * 1000; });
  t->number("--plug-gap", "milliseconds 0-1000000", 0, 1000000, [d](long long ms) { d->plugGapUs = ms * 1000; });
  t->text("--replay", &o->replay);

  t->value("--port", "COM<n> with n from 1 to 999", [o](const std::string& v) {
    // IsComName refuses names such as 'COM0' and 'COM1000'.
    o->port = v;
    return IsComName(v);
  });
  t->value("--ports-dir", "a folder", [o](const std::string& v) {
    o->portsDir = v;
    return !v.empty();
  });

  t->flag("--line-rate", [d] { d->timeModel = true; });
  t->number("--baud", "a baud rate 50-100000000", 50, 100000000,
            [d](long long n) { d->byteUs = BitsPerByte * 1e6 / static_cast<double>(n); });
  t->number("--block-write-us", "microseconds 0-100000000", 0, 100000000,
            [d](long long us) { d->pic18BlockWriteUs = us; });
  t->number("--wide-block-write-us", "microseconds 0-100000000", 0, 100000000,
            [d](long long us) { d->wideBlockWriteUs = us; });
  t->number("--eeprom-write-us", "microseconds 0-100000000", 0, 100000000,
            [d](long long us) { d->eepromByteWriteUs = us; });

  std::vector<Fault>* faults = &d->faults;
  t->fault("--refuse", "[D@]K:N", FaultKind::Refuse, true, faults);
  t->fault("--drop", "[D@]K", FaultKind::Drop, false, faults);
  t->fault("--late", "[D@]K:MS", FaultKind::Late, true, faults);
  t->number("--late-all", "milliseconds 0-1000000", 0, 1000000,
            [faults](long long ms) { faults->push_back({FaultKind::Late, 0, 0, 1, ms * 1000}); });
  t->number("--late-entry", "milliseconds 0-1000000", 0, 1000000, [d](long long ms) { d->entryLateUs = ms * 1000; });
  t->fault("--garbage", "[D@]K:N", FaultKind::Garbage, true, faults);
  t->fault("--silent-after", "[D@]K", FaultKind::Silent, false, faults);
  t->fault("--hangup-after", "[D@]K", FaultKind::HangUp, false, faults);
  t->number("--split-answers", "microseconds 0-1000000", 0, 1000000, [d](long long us) { d->splitAnswersUs = us; });
  t->number("--stream-after", "a frame number 0-1000000000", 0, 1000000000,
            [d](long long k) { d->streamAfterFrame = static_cast<int>(k); });
  t->number("--cut-identification", "a number of bytes 1-64", 1, 64,
            [d](long long n) { d->cutIdentification = static_cast<int>(n); });
  t->value("--rrecord-promise", "a length 1-255 (implies --rrecord)", [d](const std::string& v) {
    const std::optional<long long> n = ParseInteger(v, 1, 255);
    if (n) d->rRecordPromise = static_cast<int>(*n);
    d->rRecord = true;
    return n.has_value();
  });

  t->text("--load", &o->load);
  t->text("--dump", &o->dumpHex);
  t->text("--dump-bin", &o->dumpBin);
  t->text("--transcript", &o->transcript);
  t->text("--report", &o->report);
  t->flag("--help", [o] { o->help = true; });
}

}  // namespace

std::string HelpText() { return Help; }

ParsedOptions ParseOptions(const std::vector<std::string>& args) {
  ParsedOptions result;
  CLI::App app;
  app.set_help_flag();  // --help is an option of ours, and the help text our own
  OptionTable table(&app);
  DefineOptions(&table, &result.options);
  std::string refused;
  // A word that prepare refuses only cuts the list short; its error counts only if CLI11 finds
  // nothing wrong before it.
  const std::vector<std::string> given = table.prepare(args, &refused);
  // CLI11's vector form of parse takes the arguments last first, popping them from the back.
  std::vector<std::string> reversed(given.rbegin(), given.rend());  // as CLI11 takes them
  try {
    app.parse(reversed);
  } catch (const CLI::ParseError& stopped) {
    result.error = table.error(app, given, stopped);
    return result;
  }
  result.error = refused;
  // The parse succeeds only when CLI11 took everything and prepare refused nothing.
  result.ok = refused.empty();
  return result;
}

std::string PortsFolder(const std::string& option) {
  // An empty option leaves the choice to PortsDirectory; the caller treats an empty result as
  // having no folder.
  if (option.empty()) return PortsDirectory();
  // Trailing slashes are removed but a lone '/' stays: '/tmp/ports//' becomes '/tmp/ports'.
  std::string dir = option;
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return dir;
}

std::string DeviceFileName(const std::string& name, int device, int deviceCount) {
  // With three devices and 'dump.hex', device 2 writes 'dump.hex.2'; a single device keeps the
  // name as given.
  return deviceCount > 1 ? name + "." + std::to_string(device) : name;
}

}  // namespace devsim
