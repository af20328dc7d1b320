// Trace lines with user-supplied names: within the 256-unit buffer, the line
// end kept, no surrogate pair split.
#include "FuzzSupport.h"
#include "platform/TraceText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::vector<QString> affixes = {QStringLiteral("BrowserProcess, user - "),
                                               QStringLiteral("user - "), QStringLiteral("\r\n"),
                                               QString(100, QLatin1Char('p')), QStringLiteral("\U0001F3AE")};
  static const std::vector<QString> values = {QString(50, QLatin1Char('u')), QString(50, QChar(0x7528)),
                                              QStringLiteral("\U0001F3AE\U0001F3AE\U0001F3AE\U0001F3AE"),
                                              QString(1, QChar(0xd83c)), QString(1, QChar(0xdfae))};
  FuzzedDataProvider p(data, size);
  // Raw input: prefix, suffix, then the value (which may hold line feeds).
  static const std::vector<QString> tokens = [] {
    std::vector<QString> t = affixes;
    t.insert(t.end(), values.begin(), values.end());
    return t;
  }();
  const QStringList texts = fuzz::Texts(p, 3, tokens, 24);
  const QString& prefix = texts[0];
  const QString& suffix = texts[1];
  const QString& value = texts[2];
  const QString line = BoundedTraceText(prefix, value, suffix);
  const std::string detail = "prefix " + fuzz::Show(prefix) + " value " + fuzz::Show(value) + " suffix " +
                             fuzz::Show(suffix) + " line " + fuzz::Show(line);

  FUZZ_CHECK(line.size() <= 255, detail);
  if (prefix.size() + suffix.size() > 255) {
    // Affixes that do not fit leave no room for the value at all.
    FUZZ_CHECK(line == (prefix + suffix).left(255), detail);
    return 0;
  }
  FUZZ_CHECK(line.startsWith(prefix) && line.endsWith(suffix), detail);
  const QString kept = line.mid(prefix.size(), line.size() - prefix.size() - suffix.size());
  FUZZ_CHECK(value.left(kept.size()) == kept, detail);
  const qsizetype room = 255 - prefix.size() - suffix.size();
  if (value.size() <= room) {
    FUZZ_CHECK(kept == value, detail);
  } else {
    // Cut at the room, or one less to keep a pair whole.
    FUZZ_CHECK(kept.size() == room || kept.size() == room - 1, detail);
    FUZZ_CHECK(kept.size() == room || value[room - 1].isHighSurrogate(), detail);
    FUZZ_CHECK(!(value[kept.size()].isLowSurrogate() && !kept.isEmpty() && kept.back().isHighSurrogate()),
               detail);
  }
  return 0;
}
