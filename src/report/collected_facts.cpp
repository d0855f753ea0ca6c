/*
 * Builds the system description from a fixed allow-list. Each entry pairs a title with a reader
 * that takes FactSources and returns a value or nothing. Files are read relative to
 * FactSources::root, and environment lookups go through FactSources::environment when it is set.
 * CollectFacts calls the readers in the list's order and leaves out those that return nothing.
 * SessionFactSources holds one shared, mutable FactSources with the version already filled in.
 */
#include "report/collected_facts.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

#ifndef TRAVLEX_VERSION
// Used when the build supplies no version string.
#define TRAVLEX_VERSION "unknown"
#endif

namespace travlex {
namespace {

using Fact = std::optional<std::string>;

constexpr std::size_t kLargestFactFile = 1 << 20;

// A small text file under the root, or nothing.
Fact ReadFile(const FactSources& s, std::string_view relative) {
  std::ifstream in(s.root / relative, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text;
  char buffer[4096];
  // Reading stops once the text reaches the limit, so it can end up to one buffer past it. A short
  // read at end of file still appends its bytes, and only a stream that has gone bad discards the
  // text.
  while (text.size() < kLargestFactFile && in.read(buffer, sizeof buffer).gcount() > 0) {
    text.append(buffer, static_cast<std::size_t>(in.gcount()));
  }
  if (in.bad()) return std::nullopt;
  return text;
}

std::string_view Trim(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  // For example, " x y \n" becomes "x y"; text made only of blanks becomes empty.
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

Fact NonEmpty(std::string_view text) {
  text = Trim(text);
  return text.empty() ? Fact{} : Fact{std::string(text)};
}

Fact FileLine(const FactSources& s, std::string_view relative) {
  const Fact text = ReadFile(s, relative);
  // Only the first line counts; npos from find makes substr take the whole text.
  return text ? NonEmpty(std::string_view(*text).substr(0, text->find('\n'))) : Fact{};
}

// The value after "key" and a separator on the first line that has it.
Fact KeyedValue(std::string_view text, std::string_view key, char separator) {
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    const std::string_view line = text.substr(at, end - at);
    const std::size_t sep = line.find(separator);
    // Keys are compared trimmed, so "model name\t: X" matches "model name" and yields "X".
    if (sep != std::string_view::npos && Trim(line.substr(0, sep)) == key) return NonEmpty(line.substr(sep + 1));
    at = end + 1;
  }
  return std::nullopt;
}

std::size_t CountKeys(std::string_view text, std::string_view key) {
  std::size_t n = 0;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    const std::string_view line = text.substr(at, end - at);
    const std::size_t sep = line.find(':');
    // In cpuinfo, each listed processor begins with a "processor" line, so the count is the number
    // of those lines.
    if (sep != std::string_view::npos && Trim(line.substr(0, sep)) == key) ++n;
    at = end + 1;
  }
  return n;
}

Fact Unquoted(Fact value) {
  // PRETTY_NAME="Example OS 1" becomes Example OS 1; a mismatched or lone quote is kept.
  if (value && value->size() >= 2 && (value->front() == '"' || value->front() == '\'') &&
      value->back() == value->front()) {
    return NonEmpty(std::string_view(*value).substr(1, value->size() - 2));
  }
  return value;
}

Fact Environment(const FactSources& s, std::string_view name) {
  // An injected lookup replaces getenv entirely; from getenv, a variable set to the empty string
  // counts as unset.
  if (s.environment) return s.environment(name);
  const char* v = std::getenv(std::string(name).c_str());
  return v && *v ? Fact{v} : Fact{};
}

Fact OperatingSystem(const FactSources& s) {
  Fact text = ReadFile(s, "etc/os-release");
  if (!text) text = ReadFile(s, "usr/lib/os-release");
  return text ? Unquoted(KeyedValue(*text, "PRETTY_NAME", '=')) : Fact{};
}

Fact Kernel(const FactSources& s) {
  const Fact name = FileLine(s, "proc/sys/kernel/ostype");
  const Fact release = FileLine(s, "proc/sys/kernel/osrelease");
  // If either file is missing, the other is returned alone, or nothing if both are missing.
  if (!name || !release) return release ? release : name;
  return *name + " " + *release;
}

Fact Architecture(const FactSources& s) { return FileLine(s, "proc/sys/kernel/arch"); }

Fact ProcessorModel(const FactSources& s) {
  const Fact text = ReadFile(s, "proc/cpuinfo");
  return text ? KeyedValue(*text, "model name", ':') : Fact{};
}

Fact ProcessorCount(const FactSources& s) {
  const Fact text = ReadFile(s, "proc/cpuinfo");
  const std::size_t n = text ? CountKeys(*text, "processor") : 0;
  return n ? Fact{std::to_string(n)} : Fact{};
}

Fact Memory(const FactSources& s) {
  const Fact text = ReadFile(s, "proc/meminfo");
  const Fact total = text ? KeyedValue(*text, "MemTotal", ':') : Fact{};
  // meminfo gives kibibytes, for example "16318480 kB", which becomes 16318480 / 1024 = 15936 MiB,
  // rounded down. A value without the kB unit, or with no leading digits, yields nothing.
  if (!total || !total->ends_with(" kB")) return std::nullopt;
  char* end = nullptr;
  const unsigned long long kib = std::strtoull(total->c_str(), &end, 10);
  if (end == total->c_str()) return std::nullopt;
  return std::to_string(kib / 1024) + " MiB";
}

Fact Term(const FactSources& s) { return Environment(s, "TERM"); }
Fact ColorTerm(const FactSources& s) { return Environment(s, "COLORTERM"); }

Fact Size(const FactSources& s) {
  if (!s.terminalSize) return std::nullopt;
  return std::to_string(s.terminalSize->columns) + "x" + std::to_string(s.terminalSize->rows);
}

Fact EveryKey(const FactSources& s) {
  if (!s.reportsEveryKey) return std::nullopt;
  return *s.reportsEveryKey ? "yes" : "no";
}

// The locale that decides the character set: the first of these set.
Fact Locale(const FactSources& s) {
  // The order is the C locale precedence: LC_ALL overrides LC_CTYPE, which overrides LANG.
  for (const std::string_view name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    if (Fact v = Environment(s, name)) return v;
  }
  return std::nullopt;
}

Fact Version(const FactSources& s) { return NonEmpty(s.version); }
Fact ExecutableSha256(const FactSources& s) { return s.executableSha256; }

// The allow-list: every fact ZEPT.MD may carry, and where it comes from.
struct FactReader {
  std::string_view title;
  Fact (*read)(const FactSources&);
};
// Only these readers feed the report, and their order here is the order of the facts.
constexpr FactReader kAllowedFacts[] = {
    {"Operating system", OperatingSystem},
    {"Kernel", Kernel},
    {"Architecture", Architecture},
    {"Processor", ProcessorModel},
    {"Processors", ProcessorCount},
    {"Memory", Memory},
    {"Terminal (TERM)", Term},
    {"Colours (COLORTERM)", ColorTerm},
    {"Terminal size", Size},
    {"Terminal reports every key", EveryKey},
    {"Locale", Locale},
    {"TRAVLEX version", Version},
    {"Executable SHA-256", ExecutableSha256},
};

}  // namespace

std::vector<CollectedFact> CollectFacts(const FactSources& sources) {
  std::vector<CollectedFact> facts;
  for (const FactReader& f : kAllowedFacts) {
    if (Fact value = f.read(sources)) facts.push_back({std::string(f.title), std::move(*value)});
  }
  return facts;
}

FactSources& SessionFactSources() {
  // A function-local static is built once, on the first call, and fields set through the returned
  // reference stay for later callers.
  static FactSources sources{.version = std::string(TravlexVersion())};
  return sources;
}

std::string_view TravlexVersion() { return TRAVLEX_VERSION; }

}  // namespace travlex
